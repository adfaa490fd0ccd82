// The calls of a fax line on a Class 1 modem: dialling and call results, waiting for rings and
// caller ID, answer preparation and hang-up, as the fax sessions ask for them. On an engine's line
// (a port of the line's modem) it also shows the session in the line record, takes the line's
// call settings and leaves the caller and the rate for the session's log book record; tests
// derive from it to watch.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "kxdrv32/fax/fax_call.h"
#include "kxdrv32/voice/aon_answer.h"
#include "kxdrv32/voice/aon_voice_line.h"
#include "kxdrv32/voice/call_placement.h"
#include "kxdrv32/voice/voice_call.h"
#include "kxdrv32/voice/voice_line.h"
#include "kxdrv32/voice/wait_for_call.h"

struct LineContext;

namespace voice {

class ModemCallLine : public fax::FaxLine, public WaitLine {
public:
    explicit ModemCallLine(fax::FaxLink& link);
    ~ModemCallLine() override;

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

    void ShowState(int mode, int phase) override;
    void ShowPage(const fax::PageDisplay& page) override;
    void ShowFileName(std::string_view name) override;
    uint32_t RecordFlags() override;
    void ClearRecordFlags() override;
    void CallerIdentified(const CallerId& caller) override;
    void CallerProcessed(const CallerId& caller, const CallerState& state) override;
    int RingLimit(int limit, bool firstRing) override;
    void AnnounceRing(int ring, int limit) override;
    void RingTyped(const std::vector<uint8_t>& cadence, int type) override;
    void CallRinging() override;
    void CallStarts() override;
    void WaitEnds() override;
    int AnswerCall(int answerModeFlags) override;
    int RunAnswerSession(int mode) override;
    int InterruptedState() override;
    void ClearInterruptedState() override;
    bool FollowUpModeSet() override;
    int CommandWhileStopping(std::string_view command, int ticks) override;
    // A fax that an answering script sends or takes keeps the call for the script's next step.
    bool RunsUnderScript() override;
    int Snoop(RingState& ring) override;
    void FileMissing(const std::string& path) override;

    AonSettings aonSettings;
    AnswerMachineSettings machineSettings;
    // The voice work of an AON answer; the voice streaming loops of the line supply it.
    AonLine* aonLine = nullptr;

    // DTMF digits the user left for the call in the line record (taken once).
    virtual std::string TakePendingDtmf();

    // The voice functions of the line's modem; null on a port of another kind.
    VoiceLine* Voice() { return voice_.get(); }
    fax::FaxLink& Link() { return link_; }
    LineContext* Context() { return ctx_; }
    // What a voice call plays and records (the voice-message job fills it).
    VoiceCallJob voiceJob;

protected:
    fax::FaxLink& link_;
    LineContext* ctx_;  // the engine's line whose modem this is; null on a port of another kind
    std::unique_ptr<VoiceLine> voice_;
    std::unique_ptr<VoiceAonLine> voiceAon_;
    std::string callerWindowNumber_;  // the caller the Caller ID window was asked for this call

private:
    // The full phonebook lookup of the caller, beside the call; asked to stop (and joined) when a
    // new caller comes or the call ends. Declared last: it ends before anything it reads.
    void StartLookup(const std::string& number);
    void StartSpeaking();
    // The greetings and concluding phrases of the answers as files of the data folder.
    void FindAnswerFiles();
    std::atomic<bool> lookupBusy_{false};
    std::atomic<bool> speakDone_{false};
    std::jthread lookup_;
    // Speaking the caller on the PC; it waits for the lookup (ends before it) and is stopped with
    // the call.
    std::jthread speak_;
};

// Runs the script program of the line's call. A code the script ended with (its limit of
// operations, a dropped line, a fax answer) becomes the line's session result, which the session's
// end records.
int RunLineScript(fax::FaxLink& link, LineContext* ctx);

}  // namespace voice
