#include "kxdrv32/voice/data_handoff.h"

#include <cstdint>
#include <string>

#include "kxdrv32/fax/fax_call.h"
#include "kxdrv32/fax/fax_results.h"
#include "kxdrv32/voice/line_modes.h"
#include "kxdrv32/voice/voice_line.h"
#include "kxdrv32/voice/voice_profile.h"

namespace voice {
namespace {

constexpr int kConnectLineTicks = 540;
constexpr int kConnectTicks = 720;
constexpr int kAfterFailureTicks = 9;

int Code(VoiceLine& v, int32_t code) {
    v.link.sessionResult = code;
    return fax::kSessionFailed;
}

// Data mode: the line's own data-mode switch when it re-initialises after voice, else the data
// class with the profile's flow control.
int EnterDataMode(VoiceLine& v, LineModes& m) {
    if (v.settings.afterVoiceReInit && !m.initString.empty()) return SwitchToDataMode(m);
    const ChipProfile& chip = v.profile.chip();
    const std::string flow = ProfileText(chip.flowControl, sizeof chip.flowControl);
    v.inVoiceClass = false;
    return LinkCommandOk(v.link, "AT" + flow + "+FCLASS=0");
}

// "ATA" and the modem's answer: 0 on CONNECT, kPortErrorAnswer refused, kPortTimeout, or a port code.
int AnswerAsDataModem(VoiceLine& v) {
    fax::FaxLink& link = v.link;
    if (int r = link.port.SendCommand("ATA")) return r;
    link.lastCommand = "ATA";
    const uint32_t start = link.port.Ticks();
    std::string line;
    while (static_cast<int>(link.port.Ticks() - start) < kConnectTicks) {
        const int r = link.port.ReadResponse(kConnectLineTicks, line);
        if (r == fax::kPortTimeout) break;
        if (r != 0) return r;
        if (line.rfind("CONNECT", 0) == 0) return 0;
        if (line.rfind("NO ", 0) == 0 || line == "ERROR") return fax::kPortErrorAnswer;
    }
    return fax::kPortTimeout;
}

}  // namespace

int HandOffDataCall(VoiceLine& v, LineModes& m, const DataHandoffCalls& calls) {
    fax::FaxLink& link = v.link;
    link.port.Log("Handoff");
    int r = EnterDataMode(v, m);
    if (r == 0) r = AnswerAsDataModem(v);
    if (fax::PortStopped(r)) return r;
    if (r != 0) {
        link.port.Log("!! Handoff: no data connection");
        // A modem still in the answer is stopped by any character.
        const uint8_t blank[] = {' '};
        link.port.WriteBytes(blank);
        std::string ignored;
        link.port.ReadResponse(kAfterFailureTicks, ignored);
        if (v.hangUp) v.hangUp();
        return Code(v, kResultHandoffNoConnection);
    }
    if (calls.takeCall && calls.takeCall()) {
        link.port.Log("Call handed off");
        return Code(v, kResultHandedOff);
    }
    // Nobody takes data calls on this system: the caller is not left connected to nothing.
    link.port.Log("!! Handoff: no data application takes the call");
    if (v.hangUp) v.hangUp();
    return Code(v, kResultHandoffFailed);
}

}  // namespace voice
