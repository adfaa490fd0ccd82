// A fax inside a voice call: a script sends a document or takes a fax on the call it is running
// (the modem leaves voice mode for the line's fax class), and when the script has more to do the
// fax gets its own log book record and the call goes on in voice mode.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace voice {

struct VoiceLine;

// The fax session codes after which a script may go on in voice: no fax connection (15 is taken
// as 18), the remote hung up, no fax answer.
constexpr int32_t kFaxCodeNoConnection = 18;
constexpr int32_t kFaxCodeDisconnected = 20;
constexpr int32_t kFaxCodeNoAnswer = 29;

struct FaxReturnCalls {
    // The fax so far gets its own log book record (the fax's result).
    std::function<void(int result)> endSession;
    // The voice line prepared again: 0, or the failure of a voice command.
    std::function<int()> backToVoice;
};

struct FaxReturn {
    int result;          // the fax result, or the result of preparing voice mode again
    bool goesOnInVoice;  // the script goes on with its next operation
};

// After the fax of a script operation: `sessionCode` (15 becomes 18) is the fax session's code,
// `breakOnError` the script's BreakIfFaxError, `moreOperations` whether an operation follows in
// the program.
FaxReturn ReturnFromFaxInVoiceCall(int result, int32_t& sessionCode, bool breakOnError, bool moreOperations,
                                   const FaxReturnCalls& calls);

// The document (a full path; pages `firstPage` to `lastPage`, 0 the end) is sent on the call in
// progress: 0, 1 with the session code stored, or a port code.
int SendFaxInVoiceCall(VoiceLine& v, const std::string& file, int firstPage, int lastPage);
// The caller's fax is taken on the call in progress into `folder` (empty: the receive folder).
int ReceiveFaxInVoiceCall(VoiceLine& v, const std::string& folder);
// Voice mode again after a fax: the profile, the voice class, the gains and the line device.
int ReturnToVoiceMode(VoiceLine& v);

}  // namespace voice
