// The pair mode of the bench: a line with a Class 1 modem behind a pseudo-terminal at each end, so
// that two engines can fax each other. Either end dials, the other rings and answers, and the two
// modems' audio is joined sample for sample until one of them hangs up.
#define SPANDSP_EXPOSE_INTERNAL_STRUCTURES
#include <spandsp.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tools/faxsim/bench.h"
#include "tools/faxsim/identification.h"
#include "tools/faxsim/modem_port.h"

namespace faxsim {
namespace {

constexpr int kEnds = 2;
constexpr const char* kEndNames[kEnds] = {"pty", "peer"};
// Not a call event: the NO CARRIER of a modem that went off hook with nobody calling it.
constexpr int kNoCarrier = -1;

class PairLine {
public:
    explicit PairLine(const BenchOptions& options) : options_(options) {}
    ~PairLine();
    int Run();

private:
    enum class Call { Idle, Ringing, Connected, Over };

    // A call event for one end's modem, held until its line time: the modem asks for the line
    // from within its own command, which the event must not re-enter.
    struct Pending {
        int64_t at;
        int end;
        int event;
    };

    bool SetUp();
    PortLine Line(int end);
    t31_state_t* Modem(int end) const { return ports_[end]->Modem(); }
    void Report(const std::string& line);
    void Later(int64_t delay, int end, int event);

    void Dial(int end, const char* number);
    void Answer(int end);
    void HangUp(int end);
    bool InCall(int end) const;
    // The call is over for both ends; `by` is the end that ended it, or -1.
    void EndCall(const std::string& why, int by);
    void TerminalGone(int end, Clock::time_point now);

    void RunBlock();
    void DeliverDue();
    void Ring();

    BenchOptions options_;
    modemsim::Model model_;
    std::unique_ptr<ModemPort> ports_[kEnds];
    awgn_state_t* noise_[kEnds] = {nullptr, nullptr};  // towards each end, while a signal is on
    bool dropped_[kEnds] = {false, false};             // the end's terminal went and was seen to go

    Call call_ = Call::Idle;
    int caller_ = -1;
    int ringsSent_ = 0;
    int64_t ringAt_ = -1;      // line time of the next ring, or of the caller's NO ANSWER after the last
    int64_t callerIdAt_ = -1;  // line time of the caller-ID lines, between the first two rings
    int64_t lineSamples_ = 0;
    int callsOver_ = 0;
    std::vector<Pending> pending_;
};

PairLine::~PairLine() {
    for (awgn_state_t* noise : noise_)
        if (noise) awgn_free(noise);
}

void PairLine::Report(const std::string& line) { ReportLine(line); }

PortLine PairLine::Line(int end) {
    PortLine line;
    line.dial = [this, end](const char* number) { Dial(end, number); };
    line.answer = [this, end] { Answer(end); };
    line.hangUp = [this, end] { HangUp(end); };
    line.report = [this](const std::string& text) { Report(text); };
    return line;
}

bool PairLine::SetUp() {
    std::string error;
    auto model = LoadLineModel(options_.model, {.callerId = !options_.callerId.empty()}, &error);
    if (!model) {
        std::fprintf(stderr, "faxsim: %s\n", error.c_str());
        return false;
    }
    model_ = std::move(*model);
    for (int end = 0; end < kEnds; ++end) {
        // No fax terminal on this line: the modems' own log is all there is to show.
        const PortOptions port =
            PortOptionsOf(options_, &model_, end == 0 ? options_.link : options_.peerLink, kEndNames[end], options_.verbose >= 1);
        ports_[end] = std::make_unique<ModemPort>(port, Line(end));
        if (!ports_[end]->Open() || !ports_[end]->StartClassOne()) return false;
        if (options_.noiseDbm0) noise_[end] = awgn_init_dbm0(nullptr, 1234567 + 2 * options_.seed + end, *options_.noiseDbm0);
    }
    return true;
}

void PairLine::Later(int64_t delay, int end, int event) { pending_.push_back({lineSamples_ + delay, end, event}); }

void PairLine::Dial(int end, const char* number) {
    Report(std::string("CALL dialled ") + (number ? number : "") + " by " + kEndNames[end]);
    if (call_ != Call::Idle) {
        // The other end is on the line already, dialling or talking: it is busy.
        Report(std::string("CALL busy for ") + kEndNames[end]);
        Later(Samples(1000), end, AT_CALL_EVENT_BUSY);
        return;
    }
    call_ = Call::Ringing;
    caller_ = end;
    ringsSent_ = 0;
    ringAt_ = lineSamples_ + Samples(1000);
}

void PairLine::Answer(int end) {
    if (call_ == Call::Ringing && end != caller_) {
        Report(std::string("CALL answered by ") + kEndNames[end]);
        Report("CALL connected");
        call_ = Call::Connected;
        ringAt_ = callerIdAt_ = -1;
        Later(1, end, AT_CALL_EVENT_ANSWERED);
        Later(1, caller_, AT_CALL_EVENT_CONNECTED);
        return;
    }
    // Off hook with nobody calling: the modem gives up after a while.
    Later(Samples(5000), end, kNoCarrier);
}

// An end on hook that is being rung may go on hook again (ATH, ATZ) without ending the ringing.
bool PairLine::InCall(int end) const {
    return call_ == Call::Connected || (call_ == Call::Ringing && end == caller_);
}

void PairLine::HangUp(int end) {
    if (InCall(end)) EndCall("hangup", end);
}

void PairLine::EndCall(const std::string& why, int by) {
    Report("CALL " + why + (by >= 0 ? std::string(" by ") + kEndNames[by] : ""));
    const bool connected = call_ == Call::Connected;
    call_ = ++callsOver_ >= options_.calls ? Call::Over : Call::Idle;
    caller_ = -1;
    ringAt_ = callerIdAt_ = -1;
    std::erase_if(pending_, [](const Pending& p) {
        return p.event == AT_CALL_EVENT_ANSWERED || p.event == AT_CALL_EVENT_CONNECTED;
    });
    CallResult result;
    result.text = why;
    result.holds = ports_[0]->Holds();
    result.underruns = ports_[0]->Underruns();
    Report(ResultLine(result) + " peer_holds=" + std::to_string(ports_[1]->Holds()) +
           " peer_underruns=" + std::to_string(ports_[1]->Underruns()));
    // The line goes dead at once for the end still on it. The call is over before the event, so
    // the modem going on hook in answer to it is no new hang-up.
    if (connected)
        for (int end = 0; end < kEnds; ++end)
            if (end != by) t31_call_event(Modem(end), AT_CALL_EVENT_HANGUP);
}

// A terminal that closes its end drops the line as a modem does when its DTR goes.
void PairLine::TerminalGone(int end, Clock::time_point now) {
    if (dropped_[end]) return;
    dropped_[end] = true;
    if (InCall(end)) EndCall("line dropped", end);
    t31_call_event(Modem(end), AT_CALL_EVENT_HANGUP);
    ports_[end]->Forget();
    if (call_ != Call::Over) {
        // More calls to come: the line waits for the terminal to open its end again.
        ports_[end]->AwaitTerminal(now);
        dropped_[end] = false;
    }
}

void PairLine::DeliverDue() {
    std::vector<Pending> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->at <= lineSamples_) {
            due.push_back(*it);
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    for (const Pending& p : due) {
        if (p.event == kNoCarrier) {
            // The modem itself has no answer for this case.
            if (!InCall(p.end)) at_put_response_code(&Modem(p.end)->at_state, AT_RESPONSE_CODE_NO_CARRIER);
        } else {
            t31_call_event(Modem(p.end), p.event);
        }
    }
}

void PairLine::Ring() {
    const int callee = 1 - caller_;
    if (callerIdAt_ >= 0 && lineSamples_ >= callerIdAt_) {
        callerIdAt_ = -1;
        Report(ports_[callee]->TellCallerId(options_.callerId) ? "CALL caller-id " + options_.callerId
                                                                : "CALL caller-id off");
    }
    if (ringAt_ < 0 || lineSamples_ < ringAt_) return;
    if (ringsSent_ >= options_.rings) {
        const int caller = caller_;
        EndCall("no answer", -1);
        t31_call_event(Modem(caller), AT_CALL_EVENT_NO_ANSWER);
        return;
    }
    ++ringsSent_;
    Report("CALL ringing " + std::to_string(ringsSent_));
    ringAt_ = lineSamples_ + Samples(6000);
    if (ringsSent_ == 1 && !options_.callerId.empty()) callerIdAt_ = lineSamples_ + Samples(2000);
    // Last: a modem set to answer by itself (ATS0) answers from within the ring.
    t31_call_event(Modem(callee), AT_CALL_EVENT_ALERTING);
}

void PairLine::RunBlock() {
    DeliverDue();
    if (call_ == Call::Ringing) Ring();
    int16_t out[kEnds][kBlock];
    for (int end = 0; end < kEnds; ++end) {
        ports_[end]->CountUnderrun();
        int n = t31_tx(Modem(end), out[end], kBlock);
        std::fill(out[end] + std::max(n, 0), out[end] + kBlock, 0);
    }
    for (int end = 0; end < kEnds; ++end) {
        int16_t* towards = out[1 - end];
        // Without a connection neither end hears the other.
        if (call_ != Call::Connected) std::fill(towards, towards + kBlock, 0);
        if (noise_[end] && HasSignal(towards)) {
            for (int i = 0; i < kBlock; ++i)
                towards[i] = static_cast<int16_t>(std::clamp(towards[i] + awgn(noise_[end]), -32768, 32767));
        }
    }
    for (int end = 0; end < kEnds; ++end) t31_rx(Modem(end), out[1 - end], kBlock);
    lineSamples_ += kBlock;
}

int PairLine::Run() {
    if (!SetUp()) return 1;
    Report("PTY " + ports_[0]->Path());
    Report("PEER " + ports_[1]->Path());
    const std::vector<ModemPort*> ports{ports_[0].get(), ports_[1].get()};
    LineSteps steps;
    steps.stop = [this] {
        if (call_ != Call::Over) EndCall(call_ == Call::Idle ? "no call" : "timeout", -1);
    };
    steps.goOn = [this, &ports](Clock::time_point now) {
        for (int end = 0; end < kEnds; ++end)
            if (ports_[end]->Gone()) TerminalGone(end, now);
        // The last call is over: the line ends once each terminal has closed its end, or has had
        // time to read what it was told last and says nothing more.
        return call_ != Call::Over || !pending_.empty() ||
               !std::all_of(ports.begin(), ports.end(), [now](const ModemPort* port) {
                   return port->Gone() || port->IdleFor(std::chrono::seconds(3), now);
               });
    };
    steps.block = [this] { RunBlock(); };
    return RunLine(ports, options_.speed, options_.timeoutSeconds, lineSamples_, steps);
}

}  // namespace

int RunPairLine(const BenchOptions& options) {
    PairLine line(options);
    return line.Run();
}

}  // namespace faxsim
