// The data-call hand-off: the answering machine found a data modem on the line (its tone, or
// silence with the hand-off's silence rules), so the modem leaves voice mode for data mode and
// answers as a data modem. The connected call then belongs to a data application; where the
// system has none, the call is put back on hook with the hand-off's failure code.
#pragma once

#include <cstdint>
#include <functional>

namespace voice {

struct LineModes;
struct VoiceLine;

// Session codes of the hand-off.
constexpr int32_t kResultHandoffFailed = 114;        // no application took the data call
constexpr int32_t kResultHandoffNoConnection = 116;  // the data connection failed
constexpr int32_t kResultHandedOff = 119;

// What the line offers the hand-off besides its modes.
struct DataHandoffCalls {
    // The data application that takes the connected call: true when it took it. Empty: none.
    std::function<bool()> takeCall;
};

// 1 with the session code (114, 116 or 119) stored, or a port code.
int HandOffDataCall(VoiceLine& v, LineModes& modes, const DataHandoffCalls& calls);

}  // namespace voice
