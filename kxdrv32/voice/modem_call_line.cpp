#include "kxdrv32/voice/modem_call_line.h"

#include "kxdrv32/fax/class1_frames.h"

namespace voice {

int ModemCallLine::PlaceCall(std::string_view dialString) {
    dialState = DialState{};
    return voice::PlaceCall(link_, *this, dialSettings, dialState, dialString, callType);
}

int ModemCallLine::WaitDialResult(int ticks) { return voice::WaitDialResult(link_, dialState, ticks, "CONNECT"); }

int ModemCallLine::WaitForCall() {
    ringState = RingState{};
    return voice::WaitForCall(link_, *this, waitSettings, ringState, *this);
}

int ModemCallLine::PrepareAnswer() {
    if (waitSettings.answerPrepareCommand.empty()) return 0;
    int r = fax::CommandOk(link_, waitSettings.answerPrepareCommand, 90);
    return r == fax::kPortAbort ? r : 0;
}

int ModemCallLine::HangUp() { return fax::CommandOk(link_, "ATH0", 90); }

int ModemCallLine::SendPendingDtmf() {
    std::string digits = TakePendingDtmf();
    if (digits.empty()) return 0;
    return SendDtmfDigits(link_, dialState, digits);
}

}  // namespace voice
