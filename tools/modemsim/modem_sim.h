// A scripted modem: the AT command interpreter of one model, a timeline of unsolicited lines and
// DLE events, faults to inject, and a transcript of everything for the tests. It knows nothing of
// the link it runs on: a runner feeds it the bytes from the computer (the DTE), takes the bytes
// for it, and lets time pass (pty_modem.h on a pseudo-terminal, fake_modem.h on the fake serial
// port). Every call is safe from any thread.
#pragma once

#include "tools/modemsim/model.h"

#include <condition_variable>
#include <deque>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace modemsim {

struct CallerId {
    std::string date = "0101";  // MMDD
    std::string time = "1200";  // HHMM
    std::string number;
    std::string name;
};

struct RingPlan {
    int rings = 4;
    int intervalMs = 5000;
    int firstAfterMs = 0;
    bool withCallerId = false;
    CallerId callerId;
    int callerIdAfterMs = -1;  // after the first ring; -1: half way to the second
};

// One transcript entry. `dir` is '>' for a command line from the DTE (as typed, without CR), '<'
// for a line or DLE event to the DTE ("OK", "RING", "NMBR = 5551234", "<DLE>d"), '=' for a block
// of data ("data 1234 bytes"), '!' for what happened to the modem ("dtr off", "break on",
// "speed 19200", "garbage 16", "vanish", "muted").
struct TranscriptEntry {
    int64_t ms;
    char dir;
    std::string text;
};

class ModemSim {
public:
    static constexpr int64_t kNever = std::numeric_limits<int64_t>::max();
    using Clock = std::function<int64_t()>;  // milliseconds

    // Without a clock the sim counts wall-clock milliseconds from its construction.
    explicit ModemSim(Model model, Clock clock = {});

    // --- the runner ---
    void Receive(std::span<const uint8_t> bytes);
    void Receive(std::string_view text);
    // Runs what the timeline holds up to now.
    void Advance();
    // Bytes for the DTE since the last take.
    std::string TakeOutput();
    // When Advance has something to do next (kNever for nothing).
    int64_t NextEventMs();
    // The speed the DTE's port runs at; with LockSpeed the modem hears only that speed.
    void SetDteSpeed(uint32_t speed);
    void SetSignals(bool dtr, bool rts, bool brk);
    // platform::kSerial... bits: CTS and DSR while present, DCD while connected, RI while ringing.
    uint32_t StatusLines();
    bool Vanished();
    // Called (with no lock held) whenever the scenario changes, so a runner can look again.
    void SetWakeUp(std::function<void()> wakeUp);
    int64_t NowMs();

    // --- the scenario: times are milliseconds from now ---
    void SendLine(std::string_view text, int afterMs = 0);      // framed with CR LF
    void SendRaw(std::string_view bytes, int afterMs = 0);      // as it stands
    void SendLineWithoutCr(std::string_view text, int afterMs = 0);
    void SendDle(char code, int afterMs = 0);
    void SendDtmf(std::string_view keys, int afterMs = 0, int gapMs = 200);
    void SendGarbage(int count, int afterMs = 0);
    void Ring(const RingPlan& plan);
    // A telephone on the same line: its handset lifted (a ringing call is taken by it: the rings
    // stop) or put down, and digits dialled on it. The modem reports them as "OFHK", "ONHK" and
    // "TONE d" lines in command mode, and as DLE events ('H', 'h', the DTMF key) while it streams
    // voice.
    void LiftHandset(int afterMs = 0);
    void PutDownHandset(int afterMs = 0);
    void DialOnHandset(std::string_view digits, int afterMs = 0, int gapMs = 200);
    bool HandsetUp();
    void Vanish(int afterMs = 0);
    // No answer at all: nothing leaves the modem, echo included, until unmuted.
    void SetMute(bool mute, int afterMs = 0);
    // Deaf to commands until the DTE drops DTR.
    void MuteUntilDtrDrop();
    // The modem hears the DTE only at this speed (0: at any).
    void LockSpeed(uint32_t speed);
    // The next command line that begins with `prefix` (normalized, after AT) is answered by
    // `rings` RING lines `intervalMs` apart, then by its own answer unless `thenAnswer` is false.
    void FloodRingsOnCommand(std::string_view prefix, int rings, int intervalMs, bool thenAnswer = true);
    // What ATD and ATA answer and after how long. By default ATD gives NO CARRIER; ATA gives
    // CONNECT (VCON in voice class) while a call rings and NO CARRIER otherwise.
    void SetDialResult(std::string_view result, int delayMs = 0);
    void SetAnswerResult(std::string_view result, int delayMs = 0);
    // Bytes the next receive command (+FRH, +FRM, +VRX) sends after its CONNECT.
    void QueueReceiveData(std::string_view bytes);

    // A modem with its own message memory (the +M commands): pages of kMemoryPageBytes, `units`
    // of 32 pages, `usedPercent` of them in use as AT+MSR=0 reports it. Pages beyond the image
    // read as zeros. A page may be sent with a wrong checksum the next `times` it is read.
    static constexpr size_t kMemoryPageBytes = 32768;
    void SetMemoryImage(std::vector<uint8_t> image, int units, int usedPercent);
    void CorruptMemoryPage(int page, int times);
    bool MemoryCleared();
    int MemoryPageReads(int page);
    // How often a greeting was stored into greeting page `page` (AT+MVC=page, then its data up to
    // DLE ETX).
    int MemoryGreetingStores(int page);
    std::vector<uint8_t> MemoryImage();

    // --- voice class: +VRX/#VRX streams the caller's audio in the selected voice format, paced
    // by the clock, with the scheduled DLE events among it; +VTX/#VTX takes the engine's samples ---
    // What the far end says, as samples at the format's rate, from the first voice receive on and in
    // real time from then (what it says while the line does not listen is lost); silence follows.
    void SetCallerAudio(std::vector<int16_t> samples);
    // How a voice receive ends when the DTE stops it: DLE ETX then OK, OK only, or not at all (the
    // modem goes on sending).
    enum class VoiceStop { kDleEtxOk, kOkOnly, kNothing };
    void SetVoiceStop(VoiceStop stop);
    // The samples played to the line by the DTE (decoded), since the start.
    std::vector<int16_t> PlayedSamples();
    // The tones and DTMF commands (+VTS, #VTS) received, as typed after the '='.
    std::vector<std::string> TonesSent();
    // The number of voice receives the DTE has stopped.
    int VoiceReceivesEnded();

    // --- what the modem holds ---
    bool Echo();
    bool Verbose();
    bool Quiet();
    int SRegister(int number);
    std::string FaxClass();
    bool CallerIdOn();
    bool InDataMode();
    bool Connected();
    std::string Dialled();  // the last dial string, as typed
    const Model& model() const { return model_; }

    // --- the transcript ---
    std::vector<TranscriptEntry> Transcript();
    std::vector<std::string> Commands();      // the '>' entries
    std::vector<std::string> LinesSent();     // the '<' entries
    std::string TranscriptText();             // one "<ms> <dir> <text>" line per entry
    std::vector<uint8_t> DataReceived();      // every data-mode byte, DLE shielding intact
    // Waits (wall clock) until the transcript holds `count` command lines that begin with
    // `prefix` (case-insensitive), or a '<', '=' or '!' entry containing `text`.
    bool WaitForCommand(std::string_view prefix, int timeoutMs, int count = 1);
    bool WaitForEntry(char dir, std::string_view text, int timeoutMs);

private:
    enum class Mode { kCommand, kSendData, kReceiveData, kOnline, kVoiceReceive, kVoiceTransmit };
    enum class Kind {
        kOutput, kData, kRing, kRingOff, kCallerId, kCallerGone, kGarbage, kMute, kUnmute, kVanish, kEndBusy,
        kVoiceChunk, kHandset, kHandsetDigit
    };
    struct Event {
        explicit Event(Kind k, std::string b = {}) : kind(k), bytes(std::move(b)) {}
        Kind kind;
        std::string bytes;
        int plan = 0;
        int number = 0;
        bool withCallerId = false;
        CallerId callerId;
    };
    // What one command of a line gives.
    struct Outcome {
        std::vector<std::string> info;
        std::string result = "OK";  // anything but OK ends the line; empty for no result code
        bool final = false;         // ends the line even with OK
        int delayMs = 0;
        std::string data;           // bytes that follow the result code (received data)
    };

    int64_t Now() const;
    void Schedule(int64_t atMs, Event event);
    void Record(char dir, std::string text);
    void Emit(std::string_view bytes, bool record = true);
    void RecordOutput(std::string_view bytes);
    std::string FormatResult(std::string_view result) const;
    std::string FormatInfo(std::string_view line) const;
    void ProcessByte(uint8_t byte);
    void CommandByte(uint8_t byte);
    void SendDataByte(uint8_t byte);
    void ExecuteLine(const std::string& line, bool repeat);
    Outcome Execute(const std::string& command);
    Outcome FromReply(const Reply& reply);
    Outcome Answer();
    Outcome Dial(const std::string& command);
    Outcome StartReceive(std::string_view connect);
    Outcome Lookup(const std::string& normalized);
    void Reset();
    void TakeLine(const char* how);
    void HangUp();
    void EndData(std::string_view result);
    void RunEvent(const Event& event);
    void RunRing(const Event& ring);
    void DtrDropped();
    void EndBusy();
    void SendCallerId(const CallerId& id);
    Outcome StartVoice(bool receive);
    void VoiceReceiveByte(uint8_t byte);
    void VoiceTransmitByte(uint8_t byte);
    void SendVoiceChunk(const Event& chunk);
    void RunHandset(const Event& event);
    void WakeUp();

    Model model_;
    Clock clock_;
    int64_t origin_ = 0;
    std::mutex mutex_;
    std::condition_variable transcriptChanged_;
    std::function<void()> wakeUp_;

    // modem state
    bool echo_ = true, verbose_ = true, quiet_ = false;
    int sreg_[256] = {};
    int dtrMode_ = 2;
    std::string faxClass_ = "0";
    bool callerIdOn_ = false;
    Mode mode_ = Mode::kCommand;
    bool offHook_ = false, connected_ = false;
    bool dleSeen_ = false;
    size_t dataCount_ = 0;
    std::string line_;
    bool lineOverflow_ = false;
    std::string lastLine_;
    std::string dialled_;
    bool busy_ = false;
    std::string heldInput_;
    bool dtr_ = true, rts_ = true, brk_ = false;
    uint32_t dteSpeed_ = 0;
    uint32_t lockedSpeed_ = 0;
    bool ringLine_ = false;
    bool handsetUp_ = false;
    int lineDevice_ = 0;  // the device of the voice line select (model.lineDevices)

    // calls
    int nextPlan_ = 1;
    int ringingPlan_ = 0;
    int answeredPlan_ = 0;
    int rings_ = 0;

    // scenario
    bool muted_ = false, deafUntilDtrDrop_ = false, vanished_ = false;
    std::string floodPrefix_;
    int floodRings_ = 0, floodIntervalMs_ = 0;
    bool floodAnswer_ = true;
    std::string dialResult_ = "NO CARRIER";
    std::vector<uint8_t> memoryImage_;
    int memoryUnits_ = 0, memoryUsed_ = 0;
    bool memoryCleared_ = false;
    std::map<int, int> memoryCorrupt_, memoryReads_;
    Outcome MemoryCommand(const std::string& u);
    void StoreGreetingByte(uint8_t byte);
    int memoryStorePage_ = -1;
    std::vector<uint8_t> memoryStored_;
    std::map<int, int> memoryGreetingStores_;
    std::string MemoryPage(int page);
    int dialDelayMs_ = 0;
    std::string answerResult_;
    int answerDelayMs_ = 0;
    std::deque<std::string> receiveData_;
    uint32_t garbageSeed_ = 0x2545F491u;

    // voice
    VoiceFormat voiceFormat_;
    VoiceCodec voiceCodec_;
    std::vector<int16_t> callerAudio_;
    size_t callerAudioAt_ = 0;
    int64_t callerAudioStartMs_ = -1;  // the first voice receive after the sound was set
    int voiceSession_ = 0;
    VoiceStop voiceStop_ = VoiceStop::kDleEtxOk;
    bool swallowNext_ = false;
    std::vector<int16_t> played_;
    std::vector<std::string> tones_;
    int voiceReceivesEnded_ = 0;

    std::multimap<int64_t, Event> timeline_;
    std::string output_;
    std::vector<TranscriptEntry> transcript_;
    std::vector<uint8_t> data_;
};

}  // namespace modemsim
