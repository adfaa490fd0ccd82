#include "tools/faxsim/bench.h"

#define SPANDSP_EXPOSE_INTERNAL_STRUCTURES
#include <spandsp.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tools/faxsim/class2_modem.h"
#include "tools/faxsim/identification.h"
#include "tools/faxsim/modem_port.h"

namespace faxsim {
namespace {

constexpr uint8_t kDle = 0x10, kEtx = 0x03;
// A noise hit: about as loud as the signal, so the bits under it are lost but the receiver keeps
// its hold on the carrier.
constexpr float kHitDbm0 = -20.0f;
// A high-speed signal has ended after this many quiet blocks (200 ms).
constexpr int kQuietBlocksEndSignal = 10;
constexpr char kNearIdent[] = "REFERENCE";  // the sending fax terminal of the reference mode
constexpr int kNearMaxRate = 14400;         // as fast as the Class 1 modem it stands in for

// The rate a DCS commits to, from its rate bits (T.30 bits 11-14); 0 when unreadable.
int DcsRate(const uint8_t* frame, int len) {
    if (len < 5) return 0;
    switch (frame[4] & 0x3C) {
        case 0x00: return 2400;
        case 0x08: return 4800;
        case 0x0C: case 0x2C: return 7200;
        case 0x04: case 0x24: return 9600;
        case 0x28: return 12000;
        case 0x20: return 14400;
        default: return 0;
    }
}

class Bench {
public:
    explicit Bench(const BenchOptions& options);
    ~Bench();
    int Run();

private:
    enum class Call { Idle, Dialling, Ringing, Answering, Connected, Over };
    enum Direction { kToRemote = 0, kToModem = 1 };

    // A burst of loud noise over the training that follows a DCS above the line's cap.
    struct Burst {
        enum { Off, AwaitSilence, AwaitSignal, On } state = Off;
        int64_t left = 0;
    };

    PortLine Line();
    bool SetUpModem();
    void SetUpImpairments();
    fax_state_t* NewTerminal(bool callingParty, const std::string& ident, int maxRate, const char* logTag);
    void StartRemote(bool callingParty);
    bool StartReference();
    void Report(const std::string& line);
    void ReportResult(int completion, const char* text);

    void HeardTerminal(bool first);
    void RunBlock();
    void Impair(int16_t* samples, Direction direction);
    void EndCall(const char* why);
    void TellCallerId();

    // The line as the modem works it: the same for the Class 1 modem and the Class 2 one.
    void Dial(const char* number);
    bool Answer();
    void HangUp();
    void CallEvent(int t31Event, LineEvent event);

    static void PhaseE(t30_state_t*, void* user, int completion);
    static int RefuseInPhaseB(t30_state_t*, void* user, int result);
    static int SmallFramesInPhaseB(t30_state_t*, void* user, int result);
    static void RealTimeFrame(t30_state_t*, void* user, int incoming, const uint8_t* msg, int len);

    BenchOptions options_;
    modemsim::Model model_;
    ModemPort port_;
    int callsOver_ = 0;

    // The port's modem: spandsp's T.31, or the Class 2 / 2.0 modem in its place.
    t31_state_t* modem_ = nullptr;
    Class2Modem* class2_ = nullptr;
    fax_state_t* remote_ = nullptr;
    fax_state_t* near_ = nullptr;  // the reference mode's sending terminal, in the modem's place
    awgn_state_t* noise_[2] = {nullptr, nullptr};
    awgn_state_t* burstNoise_[2] = {nullptr, nullptr};
    awgn_state_t* hitNoise_[2] = {nullptr, nullptr};
    Burst burst_[2];
    // A high-speed signal in progress, for the noise hits: how long it has run, and whether it
    // is the training check after a DCS, which the hits leave alone.
    struct HighSpeedSignal {
        bool on = false;
        bool trainingCheck = false;
        bool trainingCheckNext = false;
        int64_t samples = 0;
        int quietBlocks = 0;
    };
    HighSpeedSignal highSpeed_[2];
    bool Hit(Direction direction, bool signal);

    Call call_ = Call::Idle;
    int64_t lineSamples_ = 0;
    int64_t eventAt_ = -1;  // line time of the next call event (answer, ring, dial result)
    int64_t callerIdAt_ = -1;  // line time of the caller-ID lines, between the first two rings
    int ringsSent_ = 0;
    bool resultReported_ = false;
    bool remoteDone_ = false;
    bool lineCut_ = false;
    bool stalled_ = false;  // the modem takes no more data from the terminal

    // The voice front (--voice).
    bool VoiceCommand(const std::string& line);
    void VoiceData(std::string& input);
    static void CallingToneHeard(void* user, int code, int level, int delay);
    bool voiceClass_ = false;     // the terminal selected voice class
    bool voicePlaying_ = false;   // +VTX: the terminal's samples go nowhere until DLE ETX
    bool voiceDle_ = false;
    bool voiceAnswered_ = false;  // the call was taken in voice class; ATA then starts the fax answer
    bool callingToneTold_ = false;
    modem_connect_tones_rx_state_t* callingTone_ = nullptr;
};

Bench::Bench(const BenchOptions& options)
    : options_(options), port_(PortOptionsOf(options, &model_, options.link, "", options.verbose >= 2), Line()) {}

PortLine Bench::Line() {
    PortLine line;
    line.dial = [this](const char* number) { Dial(number); };
    line.answer = [this] { Answer(); };
    line.hangUp = [this] { HangUp(); };
    line.report = [this](const std::string& text) { Report(text); };
    line.heard = [this](bool first) { HeardTerminal(first); };
    if (options_.voice) {
        // The voice front stands before the fax modem: its commands, and what it plays.
        line.command = [this](const std::string& command) { return VoiceCommand(command); };
        line.data = [this](std::string& input) {
            if (!voicePlaying_) return false;
            VoiceData(input);
            return true;
        };
    }
    return line;
}

Bench::~Bench() {
    if (callingTone_) modem_connect_tones_rx_free(callingTone_);
    if (remote_) fax_free(remote_);
    if (near_) fax_free(near_);
    for (int d = 0; d < 2; ++d) {
        if (noise_[d]) awgn_free(noise_[d]);
        if (burstNoise_[d]) awgn_free(burstNoise_[d]);
        if (hitNoise_[d]) awgn_free(hitNoise_[d]);
    }
}

void Bench::Report(const std::string& line) { ReportLine(line); }

void Bench::ReportResult(int completion, const char* text) {
    if (resultReported_) return;
    resultReported_ = true;
    t30_stats_t stats{};
    const char* farIdent = "";
    if (remote_) {
        t30_state_t* t30 = fax_get_t30_state(remote_);
        t30_get_transfer_statistics(t30, &stats);
        farIdent = t30_get_rx_ident(t30);
    }
    CallResult result;
    result.completion = completion;
    result.text = text ? text : "";
    result.pagesTx = stats.pages_tx;
    result.pagesRx = stats.pages_rx;
    result.rate = stats.bit_rate;
    result.ecm = stats.error_correcting_mode != 0;
    result.farIdent = farIdent ? farIdent : "";
    result.localIdent = options_.ident;
    result.holds = port_.Holds();
    result.underruns = port_.Underruns();
    Report(ResultLine(result));
}

bool Bench::SetUpModem() {
    if (options_.faxClass != "1") {
        Class2Options c2;
        c2.dialect = options_.faxClass == "2" ? FaxDialect::Class2 : FaxDialect::Class20;
        c2.model = &model_;
        c2.errorOn = options_.errorOn;
        const char* tmp = std::getenv("TMPDIR");
        c2.scratchDir = tmp && *tmp ? tmp : "/tmp";
        c2.verbose = options_.verbose >= 2 ? 1 : 0;
        Class2Line line;
        line.dial = [this](const std::string& number) { Dial(number.c_str()); };
        line.answer = [this] { return Answer(); };
        line.hangUp = [this] { HangUp(); };
        line.report = [this](const std::string& text) { Report(text); };
        auto modem = std::make_unique<Class2Modem>(c2, std::move(line));
        class2_ = modem.get();
        port_.UseClassTwo(std::move(modem));
        SetUpImpairments();
        return true;
    }
    if (!port_.StartClassOne()) return false;
    modem_ = port_.Modem();
    SetUpImpairments();
    return true;
}

void Bench::SetUpImpairments() {
    for (int d = 0; d < 2; ++d) {
        int seed = 2 * options_.seed + d;
        if (options_.noiseDbm0) noise_[d] = awgn_init_dbm0(nullptr, 1234567 + seed, *options_.noiseDbm0);
        if (options_.lineCap > 0) burstNoise_[d] = awgn_init_dbm0(nullptr, 7654321 + seed, -8.0f);
        if (options_.hitMs > 0) hitNoise_[d] = awgn_init_dbm0(nullptr, 2345678 + seed, kHitDbm0);
    }
}

// A fax terminal with the bench's capabilities: its modems up to `maxRate`, ECM as the options say.
fax_state_t* Bench::NewTerminal(bool callingParty, const std::string& ident, int maxRate, const char* logTag) {
    fax_state_t* fax = fax_init(nullptr, callingParty ? 1 : 0);
    t30_state_t* t30 = fax_get_t30_state(fax);
    t30_set_tx_ident(t30, ident.c_str());
    int modems = T30_SUPPORT_V27TER;
    if (maxRate >= 7200) modems |= T30_SUPPORT_V29;
    if (maxRate >= 12000) modems |= T30_SUPPORT_V17;
    t30_set_supported_modems(t30, modems);
    t30_set_ecm_capability(t30, options_.ecm ? 1 : 0);
    if (options_.receiverNotReady > 0) t30_set_receiver_not_ready(t30, options_.receiverNotReady);
    int compressions = T30_SUPPORT_T4_1D_COMPRESSION | T30_SUPPORT_T4_2D_COMPRESSION;
    if (options_.ecm) compressions |= T30_SUPPORT_T6_COMPRESSION;
    t30_set_supported_compressions(t30, compressions);
    fax_set_transmit_on_idle(fax, 1);
    if (options_.verbose >= 1) {
        int level = SPAN_LOG_SHOW_SEVERITY | SPAN_LOG_SHOW_PROTOCOL | SPAN_LOG_FLOW;
        span_log_set_level(fax_get_logging_state(fax), level);
        span_log_set_tag(fax_get_logging_state(fax), logTag);
        span_log_set_level(t30_get_logging_state(t30), level);
        span_log_set_tag(t30_get_logging_state(t30), logTag);
    }
    return fax;
}

void Bench::StartRemote(bool callingParty) {
    if (options_.silent) return;
    // A call after another gets a terminal of its own, and its own result.
    if (remote_) fax_free(remote_);
    remoteDone_ = false;
    resultReported_ = false;
    remote_ = NewTerminal(callingParty, options_.ident, options_.maxRate, "remote");
    t30_state_t* t30 = fax_get_t30_state(remote_);
    if (callingParty) {
        t30_set_tx_file(t30, options_.txFile.c_str(), -1, -1);
    } else {
        t30_set_rx_file(t30, options_.rxFile.c_str(), -1);
        // Answering with a document of its own: the remote offers it to be polled.
        if (!options_.reference && !options_.txFile.empty()) t30_set_tx_file(t30, options_.txFile.c_str(), -1, -1);
    }
    t30_set_phase_e_handler(t30, PhaseE, this);
    if (options_.refuse) t30_set_phase_b_handler(t30, RefuseInPhaseB, this);
    else if (options_.ecm64) t30_set_phase_b_handler(t30, SmallFramesInPhaseB, this);
    t30_set_real_time_frame_handler(t30, RealTimeFrame, this);
}

// The near fax terminal calls at once and sends; the remote answers and receives, as it does
// for the engine's call.
bool Bench::StartReference() {
    if (options_.txFile.empty() || access(options_.txFile.c_str(), R_OK) != 0) {
        std::fprintf(stderr, "faxsim: the reference mode needs a readable file to send (--tx)\n");
        return false;
    }
    if (options_.mode != BenchMode::Answer) {
        std::fprintf(stderr, "faxsim: in the reference mode the remote answers (no --mode call)\n");
        return false;
    }
    SetUpImpairments();
    near_ = NewTerminal(true, kNearIdent, kNearMaxRate, "near");
    t30_set_tx_file(fax_get_t30_state(near_), options_.txFile.c_str(), -1, -1);
    StartRemote(false);
    Report("CALL connected");
    call_ = Call::Connected;
    return true;
}

void Bench::Dial(const char* num) {
    Report(std::string("CALL dialled ") + (num ? num : ""));
    if (call_ == Call::Connected && voiceAnswered_ && options_.callerReceives) {
        // A fax sent on the voice call: the caller's fax machine answers it and receives.
        Report("CALL fax send after voice");
        voiceAnswered_ = false;
        call_ = Call::Dialling;
        eventAt_ = lineSamples_ + Samples(500);
    } else if (call_ == Call::Idle && options_.mode == BenchMode::Answer) {
        call_ = Call::Dialling;
        eventAt_ = lineSamples_ + Samples(options_.answerDelayMs);
    } else {
        // Nobody else is on this line: the call it rings with is the only one.
        call_ = Call::Dialling;
        options_.dialResult = DialResult::Busy;
        eventAt_ = lineSamples_ + Samples(1000);
    }
}

// Off hook: true when a call was there to take (or, for the Class 1 modem, may come).
bool Bench::Answer() {
    if (call_ == Call::Ringing) {
        Report("CALL answered");
        StartRemote(true);
        call_ = Call::Connected;
        eventAt_ = lineSamples_ + 1;  // the answer event, outside this callback
        return true;
    }
    if (call_ == Call::Connected && voiceAnswered_) {
        // Taken in voice class: the fax modem answers the caller already on the line.
        Report("CALL fax answer after voice");
        voiceAnswered_ = false;
        eventAt_ = lineSamples_ + 1;
        return true;
    }
    if (call_ == Call::Idle && !class2_) {
        // Off hook with nobody on the line: the modem gives up after a while.
        call_ = Call::Answering;
        eventAt_ = lineSamples_ + Samples(5000);
    }
    return false;
}

void Bench::HangUp() {
    if (call_ == Call::Connected || call_ == Call::Dialling) EndCall("hangup");
}

void Bench::CallEvent(int t31Event, LineEvent event) {
    if (class2_) class2_->Event(event);
    else t31_call_event(modem_, t31Event);
}

void Bench::PhaseE(t30_state_t*, void* user, int completion) {
    Bench& bench = *static_cast<Bench*>(user);
    bench.remoteDone_ = true;
    bench.ReportResult(completion, t30_completion_code_to_str(completion));
}

int Bench::RefuseInPhaseB(t30_state_t*, void*, int) {
    // Any result but T30_ERR_OK makes spandsp's T.30 end the call with DCN.
    return T30_ERR_CALLDROPPED;
}

int Bench::SmallFramesInPhaseB(t30_state_t* t30, void*, int) {
    // spandsp's T.30 always sends frames of 256 octets; from here on it sends frames of 64, and
    // its DCS says so (RealTimeFrame).
    t30->octets_per_ecm_frame = 64;
    return T30_ERR_OK;
}

void Bench::RealTimeFrame(t30_state_t*, void* user, int incoming, const uint8_t* msg, int len) {
    Bench& bench = *static_cast<Bench*>(user);
    if (!incoming && bench.options_.ecm64 && len >= 7 && (msg[2] & 0xFE) == 0x82 && (msg[6] & 0x04)) {
        // spandsp's DCS never sets bit 28 (frames of 64 octets). Its T.30 hands each frame here
        // before it goes to the line, from its own DCS buffer.
        const_cast<uint8_t*>(msg)[6] |= 0x08;
    }
    std::string line = incoming ? "FRAME rx " : "FRAME tx ";
    line += len >= 3 ? t30_frametype(msg[2]) : "short";
    char hex[4];
    for (int i = 0; i < len; ++i) {
        std::snprintf(hex, sizeof hex, " %02x", msg[i]);
        line += hex;
    }
    bench.Report(line);
    if (len >= 3 && (msg[2] & 0xFE) == 0x82) bench.highSpeed_[incoming ? kToRemote : kToModem].trainingCheckNext = true;
    if (bench.options_.lineCap > 0 && len >= 5 && (msg[2] & 0xFE) == 0x82 &&
        DcsRate(msg, len) > bench.options_.lineCap) {
        // The training check follows the DCS in the same direction.
        Burst& burst = bench.burst_[incoming ? kToRemote : kToModem];
        burst.state = Burst::AwaitSilence;
    }
}

void Bench::EndCall(const char* why) {
    Report(std::string("CALL ") + why);
    call_ = Call::Over;
    ++callsOver_;
    eventAt_ = -1;
    if (remote_ && !remoteDone_) t30_terminate(fax_get_t30_state(remote_));
    if (class2_) class2_->Event(LineEvent::Dropped);
    if (!resultReported_) ReportResult(-1, why);
}

// Whether a noise hit falls on this block of a high-speed signal.
bool Bench::Hit(Direction direction, bool signal) {
    HighSpeedSignal& run = highSpeed_[direction];
    bool highSpeed;
    if (direction == kToRemote && modem_ && !class2_) {
        const int type = modem_->modem;
        highSpeed = type == FAX_MODEM_V17_TX || type == FAX_MODEM_V27TER_TX || type == FAX_MODEM_V29_TX;
    } else {
        // A fax terminal keeps the modem it transmits with as a T.30 modem type.
        fax_state_t* terminal = direction == kToRemote ? (class2_ ? class2_->Fax() : near_) : remote_;
        const int type = terminal ? terminal->modems.current_tx_type : T30_MODEM_NONE;
        highSpeed = type == T30_MODEM_V17 || type == T30_MODEM_V27TER || type == T30_MODEM_V29;
    }
    highSpeed = highSpeed && signal;
    if (!highSpeed) {
        // A signal starts with a few quiet blocks (the modem's own pause before its training).
        if (++run.quietBlocks > kQuietBlocksEndSignal) run.on = false;
        return false;
    }
    run.quietBlocks = 0;
    if (!run.on) {
        run.on = true;
        run.samples = 0;
        run.trainingCheck = run.trainingCheckNext;
        run.trainingCheckNext = false;
        if (options_.verbose)
            std::fprintf(stderr, "faxsim: high-speed signal towards the %s at %lld ms%s\n",
                         direction == kToRemote ? "remote" : "modem", static_cast<long long>(lineSamples_ / 8),
                         run.trainingCheck ? " (training check)" : "");
    }
    const int64_t ms = run.samples * 1000 / kSampleRate;
    run.samples += kBlock;
    if (options_.cutMs >= 0 && !run.trainingCheck && ms >= options_.cutMs && !lineCut_) {
        lineCut_ = true;
        Report("CALL cut");
    }
    if (options_.stallMs >= 0 && !run.trainingCheck && ms >= options_.stallMs && !stalled_) {
        stalled_ = true;
        port_.Stall();
        Report("CALL stall");
    }
    if (run.trainingCheck || options_.hitMs <= 0 || ms < options_.hitFromMs) return false;
    return (ms - options_.hitFromMs) % 1000 < options_.hitMs;
}

// The exchange's caller-ID burst comes between the first two rings; a modem shows it as text lines
// only when the terminal switched caller ID on.
void Bench::TellCallerId() {
    Report(port_.TellCallerId(options_.callerId) ? "CALL caller-id " + options_.callerId : "CALL caller-id off");
}

void Bench::Impair(int16_t* samples, Direction direction) {
    bool signal = HasSignal(samples);
    const bool hit = (options_.hitMs > 0 || options_.cutMs >= 0 || options_.stallMs >= 0) && Hit(direction, signal);
    if (lineCut_) {
        std::fill(samples, samples + kBlock, int16_t{0});
        return;
    }
    Burst& burst = burst_[direction];
    if (burst.state == Burst::AwaitSilence && !signal) burst.state = Burst::AwaitSignal;
    if (burst.state == Burst::AwaitSignal && signal) {
        burst.state = Burst::On;
        burst.left = Samples(2000);
        if (options_.verbose)
            std::fprintf(stderr, "faxsim: noise burst towards the %s at %lld ms\n",
                         direction == kToRemote ? "remote" : "modem", static_cast<long long>(lineSamples_ / 8));
    }
    for (int i = 0; i < kBlock; ++i) {
        int value = samples[i];
        if (signal && noise_[direction]) value += awgn(noise_[direction]);
        if (burst.state == Burst::On) value += awgn(burstNoise_[direction]);
        if (hit) value += awgn(hitNoise_[direction]);
        samples[i] = static_cast<int16_t>(std::clamp(value, -32768, 32767));
    }
    if (burst.state == Burst::On && (burst.left -= kBlock) <= 0) {
        burst.state = Burst::Off;
        if (options_.verbose)
            std::fprintf(stderr, "faxsim: noise burst ends at %lld ms\n", static_cast<long long>(lineSamples_ / 8));
    }
}

void Bench::RunBlock() {
    if (callerIdAt_ >= 0 && lineSamples_ >= callerIdAt_ && call_ == Call::Ringing) {
        callerIdAt_ = -1;
        TellCallerId();
    }
    if (eventAt_ >= 0 && lineSamples_ >= eventAt_) {
        eventAt_ = -1;
        switch (call_) {
            case Call::Dialling:
                switch (options_.dialResult) {
                    case DialResult::Connect:
                        Report("CALL connected");
                        StartRemote(false);
                        call_ = Call::Connected;
                        CallEvent(AT_CALL_EVENT_CONNECTED, LineEvent::Connected);
                        break;
                    case DialResult::Busy:
                        CallEvent(AT_CALL_EVENT_BUSY, LineEvent::Busy);
                        EndCall("busy");
                        break;
                    case DialResult::NoAnswer:
                        CallEvent(AT_CALL_EVENT_NO_ANSWER, LineEvent::NoAnswer);
                        EndCall("no answer");
                        break;
                    case DialResult::NoDialtone:
                        CallEvent(AT_CALL_EVENT_NO_DIALTONE, LineEvent::NoDialtone);
                        EndCall("no dialtone");
                        break;
                }
                break;
            case Call::Ringing:
                if (ringsSent_ >= options_.rings) {
                    EndCall("not answered");
                    break;
                }
                ++ringsSent_;
                Report("CALL ringing " + std::to_string(ringsSent_));
                CallEvent(AT_CALL_EVENT_ALERTING, LineEvent::Ring);
                eventAt_ = lineSamples_ + Samples(6000);
                if (ringsSent_ == 1 && !options_.callerId.empty()) callerIdAt_ = lineSamples_ + Samples(2000);
                break;
            case Call::Connected:
                if (!class2_) t31_call_event(modem_, AT_CALL_EVENT_ANSWERED);
                break;
            case Call::Answering:
                // The modem itself has no answer for this case.
                at_put_response_code(&modem_->at_state, AT_RESPONSE_CODE_NO_CARRIER);
                call_ = Call::Idle;
                break;
            default:
                break;
        }
    }

    int16_t fromModem[kBlock];  // from the near end: the modem, or the reference mode's terminal
    int16_t fromRemote[kBlock];
    port_.CountUnderrun();
    int n = class2_ ? class2_->Tx(fromModem, kBlock)
            : modem_ ? t31_tx(modem_, fromModem, kBlock) : fax_tx(near_, fromModem, kBlock);
    std::fill(fromModem + std::max(n, 0), fromModem + kBlock, 0);
    n = remote_ ? fax_tx(remote_, fromRemote, kBlock) : 0;
    std::fill(fromRemote + std::max(n, 0), fromRemote + kBlock, 0);
    if (call_ != Call::Connected) {
        // Without a connection neither end hears the other.
        std::fill(fromModem, fromModem + kBlock, 0);
        std::fill(fromRemote, fromRemote + kBlock, 0);
    }
    Impair(fromModem, kToRemote);
    Impair(fromRemote, kToModem);
    if (remote_) fax_rx(remote_, fromModem, kBlock);
    if (callingTone_ && voiceClass_ && call_ == Call::Connected) modem_connect_tones_rx(callingTone_, fromRemote, kBlock);
    if (class2_) class2_->Rx(fromRemote, kBlock);
    else if (modem_) t31_rx(modem_, fromRemote, kBlock);
    else fax_rx(near_, fromRemote, kBlock);
    lineSamples_ += kBlock;
    // With no terminal to hang up, the reference call ends with the remote's result.
    if (near_ && remoteDone_ && call_ == Call::Connected) EndCall("hangup");
}

void Bench::HeardTerminal(bool first) {
    // The first ring waits for a terminal that is still setting its modem up: one that rang while
    // it did would pass unseen, and its caller ID with it.
    if (call_ == Call::Ringing && ringsSent_ == 0) eventAt_ = lineSamples_ + Samples(1000);
    if (first && options_.mode == BenchMode::Call && call_ == Call::Idle) {
        call_ = Call::Ringing;
        eventAt_ = lineSamples_ + Samples(1000);
    }
}

// The voice commands of a V.253 modem in front of the fax modem: true when the line was one (its
// answer is given). A class change away from voice goes on to the fax modem as a plain
// +FCLASS command.
bool Bench::VoiceCommand(const std::string& line) {
    std::string u;
    for (char c : line)
        if (c != ' ') u += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    at_state_t* at = &modem_->at_state;
    const size_t fclass = u.find("+FCLASS=");
    if (fclass != std::string::npos && u.compare(fclass, 9, "+FCLASS=8") == 0) {
        voiceClass_ = true;
        Report("CALL voice class");
        at_put_response_code(at, AT_RESPONSE_CODE_OK);
        return true;
    }
    // The voice front speaks V.253 only: a command of the '#' family is refused.
    if (u.rfind("AT#", 0) == 0 && !CallerIdSwitchValue(model_, line)) {
        at_put_response_code(at, AT_RESPONSE_CODE_ERROR);
        return true;
    }
    if (!voiceClass_) return false;
    if (fclass != std::string::npos) {
        voiceClass_ = false;
        std::string plain = "AT" + u.substr(fclass) + "\r";
        if (size_t semicolon = plain.find(';'); semicolon != std::string::npos) plain = plain.substr(0, semicolon) + "\r";
        Report("CALL fax class after voice");
        t31_at_rx(modem_, plain.data(), static_cast<int>(plain.size()));
        return true;
    }
    if (u.rfind("AT+VLS=", 0) == 0) {
        if (u.size() > 7 && u[7] != '0' && call_ == Call::Ringing) {
            Report("CALL answered in voice");
            if (!options_.callerReceives) StartRemote(true);
            call_ = Call::Connected;
            voiceAnswered_ = true;
        }
        at_put_response_code(at, AT_RESPONSE_CODE_OK);
        return true;
    }
    if (u == "AT+VTX") {
        voicePlaying_ = true;
        voiceDle_ = false;
        at_put_response_code(at, AT_RESPONSE_CODE_CONNECT);
        return true;
    }
    if (u.rfind("AT+V", 0) == 0) {
        at_put_response_code(at, AT_RESPONSE_CODE_OK);
        return true;
    }
    return false;
}

// What the terminal plays: dropped up to its end (DLE ETX, or DLE CAN to abort), then OK.
void Bench::VoiceData(std::string& input) {
    size_t used = 0;
    bool ended = false;
    for (; used < input.size() && !ended; ++used) {
        const uint8_t c = static_cast<uint8_t>(input[used]);
        if (voiceDle_) {
            voiceDle_ = false;
            ended = c == kEtx || c == 0x18;
        } else if (c == kDle) {
            voiceDle_ = true;
        }
    }
    input.erase(0, used);
    if (ended) {
        voicePlaying_ = false;
        at_put_response_code(&modem_->at_state, AT_RESPONSE_CODE_OK);
    }
}

void Bench::CallingToneHeard(void* user, int code, int, int) {
    Bench& bench = *static_cast<Bench*>(user);
    if (code != MODEM_CONNECT_TONES_FAX_CNG || bench.callingToneTold_ || !bench.voiceClass_) return;
    bench.callingToneTold_ = true;
    bench.Report("CALL calling tone");
    bench.port_.Send(std::string{static_cast<char>(kDle), 'c'});
}

int Bench::Run() {
    if (options_.faxClass != "1" && options_.voice) {
        std::fprintf(stderr, "faxsim: the voice front goes with the Class 1 modem only\n");
        return 1;
    }
    std::string error;
    const LineModelNeeds needs{.classOne = options_.faxClass == "1", .voiceFront = options_.voice,
                               .callerId = !options_.callerId.empty()};
    auto model = LoadLineModel(options_.model, needs, &error);
    if (!model) {
        std::fprintf(stderr, "faxsim: %s\n", error.c_str());
        return 1;
    }
    model_ = std::move(*model);
    if (options_.voice) {
        callingTone_ = modem_connect_tones_rx_init(nullptr, MODEM_CONNECT_TONES_FAX_CNG, CallingToneHeard, this);
    }
    if (options_.mode == BenchMode::Call && options_.txFile.empty() && !options_.callerReceives) {
        std::fprintf(stderr, "faxsim: the call mode needs a file to send (--tx)\n");
        return 1;
    }
    if (options_.reference) {
        if (!StartReference()) return 1;
    } else {
        if (!port_.Open() || !SetUpModem()) return 1;
        Report("PTY " + port_.Path());
    }

    LineSteps steps;
    steps.stop = [this] {
        if (call_ != Call::Over) EndCall(call_ == Call::Idle ? "no call" : "timeout");
    };
    steps.goOn = [this](Clock::time_point now) {
        if (call_ == Call::Over) {
            if (!modem_ && !class2_) return false;  // the reference mode has no terminal to wait for
            if (port_.Gone() || port_.QuietFor(std::chrono::seconds(3), now)) {
                if (callsOver_ >= options_.calls) return false;
                // More calls to come: the line waits for the terminal's next one, and for the
                // terminal itself when it closed its end.
                port_.AwaitTerminal(now);
                call_ = Call::Idle;
            }
        } else if (port_.Gone()) {
            if (call_ == Call::Connected || call_ == Call::Dialling) {
                EndCall("line dropped");
            } else {
                // Closed outside a call (a modem detection opens and closes the port first): the
                // line is held for the terminal's next opening, and its next call is a call.
                port_.Forget();
                port_.AwaitTerminal(now);
            }
        }
        return true;
    };
    steps.block = [this] { RunBlock(); };
    return RunLine({&port_}, options_.speed, options_.timeoutSeconds, lineSamples_, steps);
}

// Text in a report value: quoted, with quotes and backslashes escaped.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += (static_cast<unsigned char>(c) < 0x20) ? '?' : c;
    }
    return out + "\"";
}

}  // namespace

PortOptions PortOptionsOf(const BenchOptions& options, const modemsim::Model* model, const std::string& link,
                          const std::string& name, bool log) {
    PortOptions port;
    port.link = link;
    port.model = model;
    port.xonXoff = options.xonXoff;
    port.txBuffer = options.txBuffer;
    port.errorOn = options.errorOn;
    port.name = name;
    port.log = log;
    return port;
}

void ReportLine(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::string ResultLine(const CallResult& result) {
    char line[512];
    std::snprintf(line, sizeof line,
                  "RESULT completion=%d text=%s pages_tx=%d pages_rx=%d rate=%d ecm=%d far_ident=%s "
                  "local_ident=%s holds=%d underruns=%d",
                  result.completion, Quoted(result.text).c_str(), result.pagesTx, result.pagesRx, result.rate,
                  result.ecm ? 1 : 0, Quoted(result.farIdent).c_str(), Quoted(result.localIdent).c_str(),
                  result.holds, result.underruns);
    return line;
}

bool CallerIdFits(std::string_view number) {
    if (number.empty() || number.size() > 20) return false;
    return std::all_of(number.begin(), number.end(),
                       [](char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == ' '; });
}

int RunBench(const BenchOptions& options) {
    CatchStopSignals();
    if (options.pair) return RunPairLine(options);
    Bench bench(options);
    return bench.Run();
}

}  // namespace faxsim
