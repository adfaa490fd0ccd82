// The calls of a fax line on a Class 1 modem: dialling and call results, waiting for rings and
// caller ID, answer preparation and hang-up, as the fax sessions ask for them. The engine's line
// derives from it for the line record and the window; tests derive from it to watch.
#pragma once

#include <string>

#include "kxdrv32/fax/fax_call.h"
#include "kxdrv32/voice/call_placement.h"
#include "kxdrv32/voice/wait_for_call.h"

namespace voice {

class ModemCallLine : public fax::FaxLine, public WaitLine {
public:
    explicit ModemCallLine(fax::FaxLink& link) : link_(link) {}

    DialSettings dialSettings;
    WaitSettings waitSettings;
    int callType = kCallClass1Fax;
    DialState dialState;
    RingState ringState;

    int PlaceCall(std::string_view dialString) override;
    int WaitDialResult(int ticks) override;
    int DialTimeTicks() override { return dialState.dialTicks; }
    int WaitForCall() override;
    int PrepareAnswer() override;
    int HangUp() override;
    int SendPendingDtmf() override;

    // DTMF digits the user left for the call (taken once).
    virtual std::string TakePendingDtmf() { return {}; }

protected:
    fax::FaxLink& link_;
};

}  // namespace voice
