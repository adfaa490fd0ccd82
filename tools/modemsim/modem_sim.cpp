/*
 * Plays a modem in memory. Bytes from the DTE enter through Receive, are handled according to
 * mode_, and the answers collect in output_ until TakeOutput fetches them. Whatever comes later,
 * such as delayed answers, rings, voice audio and scripted faults, waits in timeline_ and runs
 * only when the owner calls Advance; NextEventMs tells when that is due. Entry points such as
 * Receive and Advance lock mutex_, while helpers such as Emit, Record and Schedule expect it held.
 * What happens is noted in a timed transcript, which the Wait methods watch.
 */
#include "tools/modemsim/modem_sim.h"

#include "platform/serial/serial_port.h"
#include "tools/modemsim/at_commands.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <utility>

namespace modemsim {
namespace {

constexpr uint8_t kDle = 0x10;
constexpr uint8_t kEtx = 0x03;
// Characters a command line can hold; a longer line is still read to its end and then answered
// with ERROR.
constexpr size_t kMaxLine = 255;
// The longest time the ring line stays on for one ring; RunRing shortens it when rings follow
// closely.
constexpr int kRingLampMs = 1000;

// The steady clock does not jump when the system time is set, but only differences between its
// values mean anything.
int64_t WallMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != std::toupper(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// The number of a basic command ("S7=30" gives 7 from position 1); -1 when there is none.
int NumberAt(std::string_view text, size_t pos, size_t* end = nullptr) {
    // At most four digits are read, and end then points at the first character left over.
    // "S7=12345" gives 1234 with end on the '5', so a caller that compares end with the size can
    // refuse it. A pos beyond the text gives -1.
    int value = -1;
    size_t i = pos;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - pos < 4) {
        value = (value < 0 ? 0 : value * 10) + (text[i] - '0');
        ++i;
    }
    if (end) *end = i;
    return value;
}

bool IsFaxClass1(std::string_view faxClass) { return faxClass == "1" || faxClass == "1.0"; }

std::string Join(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : std::string(separator)) + item;
    return out;
}

struct NumericCode {
    const char* verbose;
    const char* numeric;
};
// The answers used when verbose_ is off. A result without a row here, such as VCON, is sent as
// text even then.
constexpr NumericCode kNumericCodes[] = {
    {"OK", "0"},    {"CONNECT", "1"},     {"RING", "2"}, {"NO CARRIER", "3"},
    {"ERROR", "4"}, {"NO DIALTONE", "6"}, {"BUSY", "7"}, {"NO ANSWER", "8"},
};

}  // namespace

ModemSim::ModemSim(Model model, Clock clock) : model_(std::move(model)), clock_(std::move(clock)) {
    // Without a clock of its own the sim counts milliseconds from its construction; a clock passed
    // in is used as it is.
    origin_ = clock_ ? 0 : WallMs();
    Reset();
}

int64_t ModemSim::Now() const { return clock_ ? clock_() : WallMs() - origin_; }

// The locking form of Now, for callers outside; code that already holds mutex_ calls Now.
int64_t ModemSim::NowMs() {
    std::lock_guard guard(mutex_);
    return Now();
}

// --- output and transcript ---

void ModemSim::Record(char dir, std::string text) {
    // Every entry wakes the Wait methods, which then check the transcript again.
    transcript_.push_back({Now(), dir, std::move(text)});
    transcriptChanged_.notify_all();
}

void ModemSim::Emit(std::string_view bytes, bool record) {
    // While the modem is muted or gone, bytes are dropped and not kept for later, and the
    // transcript does not show them as sent. Callers pass record as false for echo and bulk data,
    // which would swamp the transcript.
    if (vanished_ || muted_ || bytes.empty()) return;
    output_ += bytes;
    if (record) RecordOutput(bytes);
}

// Lines for the transcript: text between line ends, each DLE event on its own.
void ModemSim::RecordOutput(std::string_view bytes) {
    std::string line;
    auto flush = [&] {
        if (!line.empty()) Record('<', std::exchange(line, {}));
    };
    for (size_t i = 0; i < bytes.size(); ++i) {
        auto c = static_cast<uint8_t>(bytes[i]);
        if (c == '\r' || c == '\n') {
            // Empty pieces are not recorded, so "\r\nOK\r\n" gives the single entry "OK".
            flush();
        } else if (c == kDle && i + 1 < bytes.size()) {
            flush();
            // The byte after a DLE is taken along: 10 52 is recorded as <DLE>R and 10 03 as
            // <DLE>0x03. A DLE that ends the text has no partner and is written as \x10 by the
            // next branch.
            auto code = static_cast<uint8_t>(bytes[++i]);
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X", code);
            Record('<', std::string("<DLE>") + (code >= 0x20 && code < 0x7F ? std::string(1, static_cast<char>(code)) : hex));
        } else if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            line += hex;
        } else {
            line += static_cast<char>(c);
        }
    }
    flush();
}

// Quiet mode and an empty result both give no bytes at all. In numeric mode any text that begins
// with CONNECT shares one code, so "CONNECT 9600" becomes "1" and a CR.
std::string ModemSim::FormatResult(std::string_view result) const {
    if (result.empty() || quiet_) return {};
    if (!verbose_) {
        for (const NumericCode& code : kNumericCodes)
            if (result == code.verbose || (StartsWith(result, "CONNECT") && StartsWith(code.verbose, "CONNECT")))
                return std::string(code.numeric) + "\r";
    }
    return "\r\n" + std::string(result) + "\r\n";
}

// Quiet mode is not looked at here: it silences result codes, while information text still goes
// out.
std::string ModemSim::FormatInfo(std::string_view line) const {
    return verbose_ ? "\r\n" + std::string(line) + "\r\n" : std::string(line) + "\r\n";
}

// --- input ---

void ModemSim::Receive(std::string_view text) {
    Receive(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void ModemSim::Receive(std::span<const uint8_t> bytes) {
    std::lock_guard guard(mutex_);
    if (vanished_ || bytes.empty()) return;
    // A lockedSpeed_ of 0 means no lock. At any other speed than the locked one the whole batch is
    // lost: neither echoed nor kept, only counted in the transcript.
    if (lockedSpeed_ && dteSpeed_ != lockedSpeed_) {
        Record('!', "unheard " + std::to_string(bytes.size()) + " bytes at " + std::to_string(dteSpeed_) + " bit/s");
        return;
    }
    for (uint8_t b : bytes) {
        // busy_ is tested for each byte because a command may set it in the middle of a batch.
        // With a delayed dial, the "AT" in "ATD1\rAT\r" is held until EndBusy plays it back.
        if (busy_)
            heldInput_ += static_cast<char>(b);
        else
            ProcessByte(b);
    }
}

void ModemSim::ProcessByte(uint8_t byte) {
    switch (mode_) {
        case Mode::kCommand: CommandByte(byte); break;
        case Mode::kSendData: SendDataByte(byte); break;
        case Mode::kReceiveData:
            // Any character from the DTE ends a receive and brings the modem back to commands.
            mode_ = Mode::kCommand;
            Record('!', "receive ended by the DTE");
            Emit(FormatResult("OK"));
            break;
        case Mode::kOnline:
            // Online data is stored as it comes, with no escape sequence looked for. A DTR drop
            // brings the modem back to commands when dtrMode_ is 1 to 3.
            data_.push_back(byte);
            ++dataCount_;
            break;
        case Mode::kVoiceReceive: VoiceReceiveByte(byte); break;
        case Mode::kVoiceTransmit: VoiceTransmitByte(byte); break;
    }
}

// Any byte from the DTE ends a voice receive; a DLE takes the byte after it along.
void ModemSim::VoiceReceiveByte(uint8_t byte) {
    if (byte == 0x11 || byte == 0x13) return;  // flow control, not a stop
    // This setting plays a modem that cannot be stopped: the mode stays and the audio goes on.
    if (voiceStop_ == VoiceStop::kNothing) {
        Record('!', "voice stop ignored");
        return;
    }
    mode_ = Mode::kCommand;
    // A stop may be a DLE pair. The DLE ends the receive here, and CommandByte skips its partner,
    // which would otherwise become the first character of the next command line. The voice chunk
    // still on the timeline sees the changed mode and sends nothing.
    swallowNext_ = byte == kDle;
    ++voiceReceivesEnded_;
    Record('!', "voice receive ended by the DTE");
    if (voiceStop_ == VoiceStop::kDleEtxOk) Emit("\x10\x03");
    if (voiceStop_ != VoiceStop::kNothing) Emit(FormatResult("OK"));
}

void ModemSim::VoiceTransmitByte(uint8_t byte) {
    // Storing a greeting uses the same mode as playing audio; a page number of 0 or more tells the
    // two apart.
    if (memoryStorePage_ >= 0) {
        StoreGreetingByte(byte);
        return;
    }
    std::vector<int16_t> samples;
    if (dleSeen_) {
        dleSeen_ = false;
        // A doubled DLE stands for one data byte of that value. ETX or 0x18 after a DLE ends the
        // transmission, and any other code is dropped without being played.
        if (byte == kDle) {
            voiceCodec_.Decode(byte, played_);
        } else if (byte == kEtx || byte == 0x18) {
            mode_ = Mode::kCommand;
            Record('=', std::string(byte == kEtx ? "voice end" : "voice abort") + ", " + std::to_string(dataCount_) +
                            " bytes");
            dataCount_ = 0;
            Emit(FormatResult("OK"));
        }
        return;
    }
    if (byte == kDle) {
        dleSeen_ = true;
        return;
    }
    ++dataCount_;
    voiceCodec_.Decode(byte, played_);
}

// Keeps the bytes of a greeting undecoded, with doubled DLEs reduced to one, until DLE ETX writes
// them to their page. Other DLE codes are dropped.
void ModemSim::StoreGreetingByte(uint8_t byte) {
    if (std::exchange(dleSeen_, false)) {
        if (byte == kDle) {
            memoryStored_.push_back(byte);
        } else if (byte == kEtx) {
            const size_t start = static_cast<size_t>(memoryStorePage_) * kMemoryPageBytes;
            // The image grows to four pages if it was shorter and never shrinks here, so the
            // target page, 0 or 1, lies within it.
            const size_t size = std::max<size_t>(memoryImage_.size(), 4 * kMemoryPageBytes);
            memoryImage_.resize(size);
            // The page is cleared first, so a shorter greeting leaves no tail of the old one. A
            // longer one is cut at the page size, while the transcript still gives the full count.
            std::fill_n(memoryImage_.begin() + static_cast<std::ptrdiff_t>(start), kMemoryPageBytes, 0);
            std::copy_n(memoryStored_.begin(), std::min(memoryStored_.size(), kMemoryPageBytes),
                        memoryImage_.begin() + static_cast<std::ptrdiff_t>(start));
            ++memoryGreetingStores_[memoryStorePage_];
            Record('=', "greeting " + std::to_string(memoryStorePage_) + ", " + std::to_string(memoryStored_.size()) +
                            " bytes");
            // Back to -1, or the next voice transmission would be stored as a greeting instead of
            // played.
            memoryStorePage_ = -1;
            mode_ = Mode::kCommand;
            Emit(FormatResult("OK"));
        }
        return;
    }
    if (byte == kDle) {
        dleSeen_ = true;
        return;
    }
    memoryStored_.push_back(byte);
}

std::vector<uint8_t> ModemSim::MemoryImage() {
    std::lock_guard guard(mutex_);
    return memoryImage_;
}

int ModemSim::MemoryGreetingStores(int page) {
    std::lock_guard guard(mutex_);
    return memoryGreetingStores_[page];
}

ModemSim::Outcome ModemSim::StartVoice(bool receive) {
    Outcome outcome;
    outcome.result = "CONNECT";
    outcome.final = true;
    // A new codec for each transfer, so that nothing carries over from the one before.
    voiceCodec_ = VoiceCodec(voiceFormat_.coding);
    dleSeen_ = false;
    dataCount_ = 0;
    if (receive) {
        // The far end goes on talking while the line does not listen: its sound follows the clock.
        if (callerAudioStartMs_ < 0) callerAudioStartMs_ = Now();
        // The position in the caller's audio follows the time since the first receive: after 500
        // ms at a rate of 8000 it is sample 4000. max keeps it from stepping back when more than
        // that was already sent.
        const size_t now = static_cast<size_t>((Now() - callerAudioStartMs_) * voiceFormat_.rate / 1000);
        callerAudioAt_ = std::max(callerAudioAt_, now);
        mode_ = Mode::kVoiceReceive;
        Event chunk(Kind::kVoiceChunk);
        // A stop followed by a quick new receive can leave the old chunk on the timeline. Its
        // number no longer matches voiceSession_, so SendVoiceChunk drops it and only one chain of
        // chunks runs.
        chunk.number = ++voiceSession_;
        Schedule(Now() + 20, chunk);
    } else {
        mode_ = Mode::kVoiceTransmit;
    }
    return outcome;
}

// 20 ms of the caller's audio (or silence after it) in the voice format, DLE shielded.
void ModemSim::SendVoiceChunk(const Event& chunk) {
    if (mode_ != Mode::kVoiceReceive || chunk.number != voiceSession_) return;
    // 20 ms is a fiftieth of a second: 160 samples at 8000. At least one sample is sent, however
    // low the rate.
    const int samples = std::max(voiceFormat_.rate / 50, 1);
    std::string bytes;
    for (int i = 0; i < samples; ++i) {
        int16_t s = callerAudioAt_ < callerAudio_.size() ? callerAudio_[callerAudioAt_++] : 0;
        std::string one;
        voiceCodec_.Encode(s, one);
        for (char b : one) {
            bytes += b;
            // A data byte that equals DLE is doubled, so the receiver does not take it for the
            // start of an event.
            if (static_cast<uint8_t>(b) == kDle) bytes += b;
        }
    }
    Emit(bytes, false);
    // Each chunk books the next one, counted from the present and not from when it was due. After
    // a late Advance the stream carries on from there and does not catch up in a burst.
    Schedule(Now() + 20, chunk);
}

void ModemSim::CommandByte(uint8_t byte) {
    if (std::exchange(swallowNext_, false)) return;
    // A modem that ignores its input still collects lines, so the transcript can show what was
    // sent to it; it neither echoes nor runs them.
    const bool ignoring = muted_ || deafUntilDtrDrop_;
    if (echo_ && !ignoring) Emit(std::string_view(reinterpret_cast<const char*>(&byte), 1), false);
    // The line ends at the character in S3, which is CR after a reset, so a changed register takes
    // effect at once. A bare line end gets no answer.
    if (byte == sreg_[3]) {
        std::string line = std::exchange(line_, {});
        bool overflow = std::exchange(lineOverflow_, false);
        if (line.empty()) return;
        if (ignoring) {
            Record('>', line);
            Record('!', "ignored");
        } else if (overflow) {
            Record('>', line + "...");
            Emit(FormatResult("ERROR"));
        } else {
            ExecuteLine(line, false);
        }
        return;
    }
    if (byte == sreg_[5]) {
        if (!line_.empty()) line_.pop_back();
        return;
    }
    // Skipping the line feed lets a DTE end its lines with CR LF without the LF opening the next
    // command.
    if (byte == '\n' || byte == 0) return;
    if (line_.size() >= kMaxLine) {
        lineOverflow_ = true;
        return;
    }
    line_ += static_cast<char>(byte);
    // "A/" repeats the last command line at once, without a CR.
    if (line_.size() >= 2 && StartsWithNoCase(line_.substr(line_.size() - 2), "A/") &&
        line_.find_first_not_of(' ') == line_.size() - 2) {
        // line_ is cleared before the repeat, so the "A/" does not stay in front of the next
        // command. With no earlier line lastLine_ holds no AT, and ExecuteLine only records the
        // repeat.
        line_.clear();
        if (ignoring) {
            Record('>', "A/");
            Record('!', "ignored");
        } else {
            ExecuteLine(lastLine_, true);
        }
    }
}

void ModemSim::SendDataByte(uint8_t byte) {
    // Every byte is kept, DLE pairs and the closing DLE ETX included, so DataReceived shows the
    // stream as sent.
    data_.push_back(byte);
    ++dataCount_;
    if (dleSeen_) {
        // The flag is cleared whatever follows, so 10 10 03 is a doubled DLE and a data byte, not
        // the end.
        dleSeen_ = false;
        if (byte == kEtx) EndData("OK");
    } else if (byte == kDle) {
        dleSeen_ = true;
    }
}

void ModemSim::EndData(std::string_view result) {
    mode_ = Mode::kCommand;
    dleSeen_ = false;
    Record('=', "data " + std::to_string(std::exchange(dataCount_, 0)) + " bytes");
    Emit(FormatResult(result));
}

// --- commands ---

void ModemSim::ExecuteLine(const std::string& line, bool repeat) {
    Record('>', repeat ? "A/" : line);
    size_t at = 0;
    while (at + 1 < line.size() && !StartsWithNoCase(std::string_view(line).substr(at), "AT")) ++at;
    // The first "AT" may stand anywhere, so characters before it are skipped: "xxATZ" runs "Z".
    if (at + 1 >= line.size()) return;  // no AT: not a command line
    if (!repeat) lastLine_ = line;
    if (model_.rejectAll) {
        Emit(FormatResult("ERROR"));
        return;
    }
    std::string body = line.substr(at + 2);
    std::string text;
    std::string result = "OK";
    std::string data;
    int delayMs = 0;
    for (const std::string& command : SplitAtCommands(body)) {
        Outcome outcome = Execute(command);
        for (const std::string& info : outcome.info) text += FormatInfo(info);
        delayMs += outcome.delayMs;
        data += outcome.data;
        // The first failure or final outcome ends the line, but what ran before it stays in force.
        // In "ATE0X9S0=1" echo goes off, X9 fails and S0 is never set.
        if (outcome.result != "OK" || outcome.final) {
            result = outcome.result;
            break;
        }
    }
    // The result is formatted after the commands have run, so "ATV0" is already answered with a
    // numeric code and "ATQ1" with nothing.
    text += FormatResult(result);

    const int64_t now = Now();
    // The prefix is compared with the whole normalized body, without its "AT".
    if (floodRings_ > 0 && StartsWith(NormalizeCommand(body), floodPrefix_)) {
        for (int i = 0; i < floodRings_; ++i) Schedule(now + int64_t(i) * floodIntervalMs_, Event(Kind::kOutput, FormatResult("RING")));
        // The answer may not overtake the rings: three rings 100 ms apart come at 0, 100 and 200,
        // so it waits until 300 at least.
        delayMs = std::max(delayMs, floodRings_ * floodIntervalMs_);
        if (!floodAnswer_) {
            text.clear();
            data.clear();
        }
        // The flood happens once; the next matching command is answered normally.
        floodRings_ = 0;
    }
    if (delayMs > 0) {
        // From here until kEndBusy input is held back. Execute may already have switched mode_,
        // yet no byte is handled in the new mode before the answer is out.
        busy_ = true;
        // These events share one due time and must run as booked: text, data, end of busy. This
        // relies on timeline_ keeping entries of equal time in the order they were added.
        Schedule(now + delayMs, Event(Kind::kOutput, text));
        if (!data.empty()) Schedule(now + delayMs, Event(Kind::kData, data));
        Schedule(now + delayMs, Event(Kind::kEndBusy));
    } else {
        Emit(text);
        if (!data.empty()) {
            Emit(data, false);
            Record('=', "data " + std::to_string(data.size()) + " bytes");
        }
    }
}

// Commands that change the sim's state are handled here first, and what is left goes to the
// model's table through Lookup. Some branches do both: they apply their effect and let the table
// choose the answer.
ModemSim::Outcome ModemSim::Execute(const std::string& command) {
    const std::string u = NormalizeCommand(command);
    Outcome ok;
    Outcome error;
    error.result = "ERROR";
    if (u.empty()) return ok;
    const int n = NumberAt(u, 1);
    switch (u[0]) {
        case 'E': if (n > 1) return error; echo_ = n == 1; return ok;
        case 'V': if (n > 1) return error; verbose_ = n == 1; return ok;
        case 'Q': if (n > 1) return error; quiet_ = n == 1; return ok;
        // X, L and M are only checked for range and change nothing.
        case 'X': return n <= 4 ? ok : error;
        case 'L':
        case 'M': return n <= 3 ? ok : error;
        // A reset also hangs up. The commands after it on the line still run, with the default
        // settings.
        case 'Z': Reset(); return ok;
        case 'H':
            if (n == 0) HangUp();
            else if (n == 1) TakeLine("off hook");
            else return error;
            return ok;
        case 'A': return u == "A0" ? Answer() : error;
        // Dial gets the command as typed, so the number is kept with its blanks and letter case.
        case 'D': return Dial(command);
        case 'O': {
            if (!connected_) {
                Outcome none;
                none.result = "NO CARRIER";
                return none;
            }
            // Only the data class goes back online; the other classes stay in the mode they are
            // in.
            mode_ = faxClass_ == "0" ? Mode::kOnline : mode_;
            Outcome online;
            online.result = "CONNECT";
            return online;
        }
        case 'S': {
            size_t end = 0;
            int reg = NumberAt(u, 1, &end);
            if (reg < 0 || reg > 255) return error;
            // A register without '?' or '=' is accepted and changes nothing.
            if (end == u.size()) return ok;
            if (u[end] == '?' && end + 1 == u.size()) {
                char value[8];
                std::snprintf(value, sizeof value, "%03d", sreg_[reg]);
                ok.info.push_back(value);
                return ok;
            }
            size_t valueEnd = 0;
            int value = u[end] == '=' ? NumberAt(u, end + 1, &valueEnd) : -1;
            // For "S7=30" end is 2, the value is read from 3, and valueEnd must be 5, the size.
            // This turns away trailing characters, a missing value, and 256 and above.
            if (value < 0 || value > 255 || valueEnd != u.size()) return error;
            sreg_[reg] = value;
            return ok;
        }
        case '&':
            if (u.size() > 1 && u[1] == 'F') {
                Reset();
                return ok;
            }
            if (u.size() > 1 && u[1] == 'D') {
                int mode = NumberAt(u, 2);
                if (mode < 0 || mode > 3) return error;
                dtrMode_ = mode;
                return ok;
            }
            break;
        default: break;
    }

    if (u == "+FCLASS=?") {
        // A model's own row goes before the list built from its classes.
        if (model_.Find(u, faxClass_)) return Lookup(u);
        ok.info.push_back(Join(model_.classes, ","));
        return ok;
    }
    if (u == "+FCLASS?") {
        ok.info.push_back(faxClass_);
        return ok;
    }
    // "#CLS=" selects a class just as "+FCLASS=" does, unless the model has a row for the exact
    // command; then the row answers and the class stays.
    const bool hashClass = StartsWith(u, "#CLS=") && u != "#CLS=?" && !model_.Find(u, faxClass_);
    if (StartsWith(u, "+FCLASS=") || hashClass) {
        std::string wanted = u.substr(u[0] == '#' ? 5 : 8);
        if (!model_.HasClass(wanted)) return error;
        faxClass_ = wanted;
        return ok;
    }
    // Class 1 data commands: the modulation's number, not the "=?" query, which the table answers.
    for (const char* verb : {"+FTM=", "+FTH=", "+FRM=", "+FRH="}) {
        if (!StartsWith(u, verb) || u.size() == 5 || u[5] == '?') continue;
        if (!IsFaxClass1(faxClass_)) return error;
        // The third character tells receive (+FRM, +FRH) from transmit (+FTM, +FTH). The
        // modulation number itself is not checked.
        if (verb[2] == 'R') return StartReceive("CONNECT");
        mode_ = Mode::kSendData;
        dataCount_ = 0;
        ok.result = "CONNECT";
        return ok;
    }
    for (const char* verb : {"+FTS=", "+FRS="}) {
        if (!StartsWith(u, verb) || u[5] == '?') continue;
        int units = NumberAt(u, 5);
        if (!IsFaxClass1(faxClass_) || units < 0) return error;
        // The number counts units of 10 ms: "+FTS=8" holds the answer, and any further input, back
        // for 80 ms.
        ok.delayMs = units * 10;
        return ok;
    }
    if (const LineDevices* devices = model_.lineDevices ? &*model_.lineDevices : nullptr;
        devices && StartsWith(u, devices->command + "=") && u.substr(devices->command.size() + 1) != "?") {
        const int device = NumberAt(u, devices->command.size() + 1);
        auto kind = devices->kinds.find(device);
        if (faxClass_ != "8" || kind == devices->kinds.end()) return error;
        // The device is remembered for the voice data check below. No answer is given here: the
        // command goes on to the table, so the model needs a row for it or its otherwise result is
        // sent.
        lineDevice_ = device;
        if (kind->second == LineDevice::kOffHook) TakeLine("off hook by line select");
    } else if ((StartsWith(u, "+VLS=") || StartsWith(u, "#VLS=")) && faxClass_ == "8" && NumberAt(u, 5) > 0 &&
               ringingPlan_ != 0) {
        // The V.253 rule: selecting the telephone line in voice class takes a ringing call, as ATA does.
        TakeLine("answered by line select");
    }
    if (u == "+VTX" || u == "+VRX" || u == "#VTX" || u == "#VRX") {
        if (faxClass_ != "8") return error;
        if (model_.lineDevices && !offHook_ && model_.lineDevices->kinds.contains(lineDevice_) &&
            model_.lineDevices->kinds.at(lineDevice_) == LineDevice::kLine) {
            Record('!', "voice data refused: the line is on hook");
            return error;
        }
        // A model with voice formats gets real audio, timed and coded. Without them voice data is
        // handled like a Class 1 transfer, with queued bytes to receive and raw bytes to send.
        if (!model_.voiceFormats.empty()) return StartVoice(u[2] == 'R');
        if (u[2] == 'R') return StartReceive("CONNECT");
        mode_ = Mode::kSendData;
        dataCount_ = 0;
        ok.result = "CONNECT";
        return ok;
    }
    if (StartsWith(u, "+VTS=") || StartsWith(u, "#VTS=")) {
        if (faxClass_ != "8") return error;
        tones_.push_back(u.substr(5));
        // The tone counts as sent even when the table has no row for it, so an ERROR from there
        // becomes OK; other results and delays are kept.
        return Lookup(u).result == "ERROR" ? ok : Lookup(u);
    }
    if (const VoiceFormat* format = model_.FindVoiceFormat(u)) {
        Outcome outcome = Lookup(u);
        // The command needs no reply row, since being listed as a format is enough for OK. If a
        // row exists and refuses it, the earlier format stays in use.
        if (!model_.Find(u, faxClass_)) outcome = ok;
        if (outcome.result == "OK") voiceFormat_ = *format;
        return outcome;
    }
    for (const std::string& base : model_.callerIdCommands) {
        if (!StartsWith(u, base + "=")) continue;
        int value = NumberAt(u, base.size() + 1);
        // A query such as "=?" has no number and goes to the table without switching anything.
        if (value < 0) break;
        Outcome outcome = Lookup(u);
        if (!model_.Find(u, faxClass_)) outcome = ok;
        if (outcome.result == "OK") callerIdOn_ = value != 0;
        return outcome;
    }
    // The memory exists only once SetMemoryImage has given it units. From then on a +M command
    // that gets this far is not looked up in the table.
    if (memoryUnits_ > 0 && StartsWith(u, "+M")) return MemoryCommand(u);
    return Lookup(u);
}

// The message memory: the status line, pages with their checksum in two hex digits, the
// stream of every page in use ended by CR LF, and clearing.
std::string ModemSim::MemoryPage(int page) {
    std::string bytes(kMemoryPageBytes, '\0');
    const size_t start = static_cast<size_t>(page) * kMemoryPageBytes;
    // Bytes beyond the end of the image stay zero, so any page number gives a full page.
    for (size_t i = 0; i < kMemoryPageBytes && start + i < memoryImage_.size(); ++i)
        bytes[i] = static_cast<char>(memoryImage_[start + i]);
    unsigned sum = 0;
    for (char c : bytes) sum += static_cast<uint8_t>(c);
    ++memoryReads_[page];
    // A page marked by CorruptMemoryPage gets a checksum one too high while its bytes stay right.
    // Each read uses up one mark, so with 2 marks the third read is correct again.
    if (int& bad = memoryCorrupt_[page]; bad > 0) {
        --bad;
        ++sum;
    }
    char hex[3];
    // Only the low eight bits count: a sum of 0x1FE is sent as "FE".
    std::snprintf(hex, sizeof hex, "%02X", sum & 0xFF);
    return hex + bytes;
}

ModemSim::Outcome ModemSim::MemoryCommand(const std::string& u) {
    Outcome outcome;
    // One unit holds 32 pages, so with 2 units the pages run from 0 to 63.
    const int pages = memoryUnits_ * 32;
    // The greeting pages 0 (outgoing) and 1 (memory full) hold data while any byte is set.
    auto greetingHeld = [&](int page) {
        const size_t start = static_cast<size_t>(page) * kMemoryPageBytes;
        if (memoryImage_.size() <= start) return 0;
        const auto begin = memoryImage_.begin() + static_cast<std::ptrdiff_t>(start);
        const auto end = begin + static_cast<std::ptrdiff_t>(std::min(kMemoryPageBytes, memoryImage_.size() - start));
        return std::any_of(begin, end, [](uint8_t b) { return b != 0; }) ? 1 : 0;
    };
    if (u == "+MSR=0") {
        char line[64];
        std::snprintf(line, sizeof line, "%d,%d,0,0,0,0,%d,%d", memoryUnits_, memoryCleared_ ? 0 : memoryUsed_,
                      greetingHeld(0), greetingHeld(1));
        outcome.info.push_back(line);
    } else if (u == "+MEU") {
        // Erases the greetings.
        const size_t end = std::min(memoryImage_.size(), 2 * kMemoryPageBytes);
        std::fill_n(memoryImage_.begin(), end, 0);
        Record('!', "greetings erased");
    } else if (StartsWith(u, "+MTP=")) {
        const int page = NumberAt(u, 5);
        if (page < 0 || page >= pages) {
            outcome.result = "ERROR";
            return outcome;
        }
        // The page and its closing OK travel as data, so the result is left empty to avoid a
        // second one, and this OK ignores quiet and numeric mode.
        outcome.result.clear();
        outcome.final = true;
        outcome.data = MemoryPage(page) + "\r\nOK\r\n";
    } else if (u == "+MTM") {
        outcome.result.clear();
        outcome.final = true;
        // The percentage is rounded up to whole pages, and the stream starts at page 4. With 32
        // pages, 10 percent is 3.2, so 4 pages are sent, 4 to 7. At 100 percent the sum of 36 is
        // capped at 32. After clearing, the loop sends no page.
        const int used = memoryCleared_ ? 4 : std::min(pages, (pages * memoryUsed_ + 99) / 100 + 4);
        for (int page = 4; page < used; ++page) outcome.data += MemoryPage(page);
        outcome.data += "\r\nOK\r\n";
    } else if (u == "+MEM") {
        // This empties the whole image, greetings included.
        memoryImage_.clear();
        memoryCleared_ = true;
    } else if (StartsWith(u, "+MVC=")) {
        // A greeting to store: it comes as voice data, up to DLE ETX.
        const int page = NumberAt(u, 5);
        if (page < 0 || page > 1) {
            outcome.result = "ERROR";
            return outcome;
        }
        // Setting the page sends the voice bytes that follow to StoreGreetingByte; memoryStored_
        // must start empty, or an unfinished greeting would be put in front.
        memoryStorePage_ = page;
        memoryStored_.clear();
        voiceCodec_ = VoiceCodec(voiceFormat_.coding);
        dleSeen_ = false;
        dataCount_ = 0;
        mode_ = Mode::kVoiceTransmit;
        outcome.result = "CONNECT";
        outcome.final = true;
    }
    return outcome;
}

void ModemSim::SetMemoryImage(std::vector<uint8_t> image, int units, int usedPercent) {
    std::lock_guard guard(mutex_);
    memoryImage_ = std::move(image);
    memoryUnits_ = units;
    memoryUsed_ = usedPercent;
    memoryCleared_ = false;
}

void ModemSim::CorruptMemoryPage(int page, int times) {
    std::lock_guard guard(mutex_);
    memoryCorrupt_[page] = times;
}

bool ModemSim::MemoryCleared() {
    std::lock_guard guard(mutex_);
    return memoryCleared_;
}

int ModemSim::MemoryPageReads(int page) {
    std::lock_guard guard(mutex_);
    return memoryReads_[page];
}

ModemSim::Outcome ModemSim::Lookup(const std::string& normalized) {
    if (const Reply* reply = model_.Find(normalized, faxClass_)) return FromReply(*reply);
    Outcome outcome;
    outcome.result = model_.otherwise;
    return outcome;
}

ModemSim::Outcome ModemSim::FromReply(const Reply& reply) {
    Outcome outcome;
    outcome.info = reply.lines;
    outcome.result = reply.result;
    // A row without a result ends the line: nothing more is said and the commands after it do not
    // run.
    outcome.final = reply.result.empty();
    outcome.delayMs = reply.delayMs;
    return outcome;
}

ModemSim::Outcome ModemSim::Answer() {
    Outcome outcome;
    outcome.final = true;
    outcome.delayMs = answerDelayMs_;
    const bool ringing = ringingPlan_ != 0;
    // A result set by the scenario goes first, even with no call ringing. Otherwise a ringing call
    // decides, and without one the answer is NO CARRIER.
    if (!answerResult_.empty())
        outcome.result = answerResult_;
    else if (ringing)
        outcome.result = faxClass_ == "8" ? "VCON" : "CONNECT";
    else
        outcome.result = "NO CARRIER";
    if (StartsWith(outcome.result, "CONNECT") || outcome.result == "VCON") {
        // The null pointer keeps the transcript free of a note, since taking the call is what the
        // command is for.
        TakeLine(nullptr);
        connected_ = true;
        // In Class 1 the answering modem sends the first frames: the DTE writes them next.
        if (faxClass_ == "0") mode_ = Mode::kOnline;
        if (IsFaxClass1(faxClass_)) {
            mode_ = Mode::kSendData;
            dataCount_ = 0;
        }
    }
    return outcome;
}

ModemSim::Outcome ModemSim::Dial(const std::string& command) {
    Outcome outcome;
    // The leading D is cut off and the rest kept, so "DT123;" gives "T123;".
    dialled_ = command.substr(1);
    // Dialling takes the line off hook; a dial that stays in command mode (';', or from voice
    // class, where the line tells the rest) keeps it there.
    const bool staysInCommandMode =
        (!dialled_.empty() && dialled_.back() == ';') || (faxClass_ == "8" && dialResult_ == "NO CARRIER");
    if (staysInCommandMode) {
        // Such a dial is answered with OK at once and does not connect. In voice class this holds
        // only while the dial result is NO CARRIER; any other result set by SetDialResult is used
        // there as well.
        offHook_ = true;
        return outcome;
    }
    outcome.final = true;
    outcome.delayMs = dialDelayMs_;
    outcome.result = dialResult_;
    if (StartsWith(dialResult_, "CONNECT") || dialResult_ == "VCON") {
        offHook_ = true;
        connected_ = true;
        if (faxClass_ == "0") mode_ = Mode::kOnline;
        // The calling Class 1 modem listens for the answering side's frames.
        if (IsFaxClass1(faxClass_)) {
            Outcome receive = StartReceive(dialResult_);
            // StartReceive builds an outcome of its own, so the dial delay has to be put in again.
            receive.delayMs = dialDelayMs_;
            return receive;
        }
    } else {
        offHook_ = false;
    }
    return outcome;
}

// With data queued, CONNECT, the data and an OK go out as one answer and the modem stays in
// command mode. With none it waits in receive mode, silent, until the DTE sends a byte.
ModemSim::Outcome ModemSim::StartReceive(std::string_view connect) {
    Outcome outcome;
    outcome.result = std::string(connect);
    outcome.final = true;
    if (receiveData_.empty()) {
        mode_ = Mode::kReceiveData;
        return outcome;
    }
    outcome.data = std::move(receiveData_.front());
    receiveData_.pop_front();
    outcome.data += FormatResult("OK");
    return outcome;
}

// Restores the settings a command line can change and drops the call. The timeline, the message
// memory and the scenario's settings are left alone, so booked rings still come.
void ModemSim::Reset() {
    echo_ = true;
    verbose_ = true;
    quiet_ = false;
    std::fill(std::begin(sreg_), std::end(sreg_), 0);
    // CommandByte reads S3 and S5 for each byte, so lines could not be ended or corrected with
    // these at zero. S0 stays 0, which turns automatic answering off.
    sreg_[3] = '\r';
    sreg_[4] = '\n';
    sreg_[5] = 8;
    sreg_[6] = 2;
    sreg_[7] = 50;
    sreg_[8] = 2;
    sreg_[10] = 14;
    sreg_[12] = 50;
    dtrMode_ = 2;
    faxClass_ = "0";
    callerIdOn_ = false;
    lineDevice_ = 0;
    HangUp();
}

// Off hook: a call that rings is taken by it.
void ModemSim::TakeLine(const char* how) {
    offHook_ = true;
    if (ringingPlan_ == 0) return;
    // The plan's number is kept so that the rings, caller ID and "caller gone" still booked for
    // this call are passed over. connected_ is left as it is; Answer sets it.
    answeredPlan_ = ringingPlan_;
    ringingPlan_ = 0;
    ringLine_ = false;
    if (how) Record('!', how);
}

// Sends nothing itself; a caller that owes the DTE a result emits it. Leaving the voice mode also
// ends the chain of voice chunks.
void ModemSim::HangUp() {
    offHook_ = false;
    connected_ = false;
    mode_ = Mode::kCommand;
    dleSeen_ = false;
}

// --- signals ---

void ModemSim::SetSignals(bool dtr, bool rts, bool brk) {
    std::lock_guard guard(mutex_);
    if (rts != rts_) Record('!', rts ? "rts on" : "rts off");
    if (brk != brk_) Record('!', brk ? "break on" : "break off");
    rts_ = rts;
    brk_ = brk;
    // Only a change of DTR acts, so repeating the same state does not hang up twice. RTS and break
    // are merely noted.
    if (dtr == dtr_) return;
    Record('!', dtr ? "dtr on" : "dtr off");
    dtr_ = dtr;
    if (!dtr) DtrDropped();
}

void ModemSim::DtrDropped() {
    if (deafUntilDtrDrop_) {
        deafUntilDtrDrop_ = false;
        Record('!', "hears again");
    }
    // This must be worked out before HangUp clears the flags it reads.
    const bool inCall = offHook_ || connected_ || mode_ != Mode::kCommand;
    switch (dtrMode_) {
        case 1:
            // Mode 1 leaves the data mode but keeps the call, so connected_ stays set.
            if (mode_ != Mode::kCommand) {
                mode_ = Mode::kCommand;
                Emit(FormatResult("OK"));
            }
            break;
        case 2:
            HangUp();
            // An idle modem says nothing when DTR drops; the OK marks the end of a call or
            // transfer.
            if (inCall) Emit(FormatResult("OK"));
            break;
        case 3: Reset(); break;
        default: break;
    }
}

void ModemSim::SetDteSpeed(uint32_t speed) {
    std::lock_guard guard(mutex_);
    if (speed == dteSpeed_) return;
    dteSpeed_ = speed;
    Record('!', "speed " + std::to_string(speed));
}

uint32_t ModemSim::StatusLines() {
    std::lock_guard guard(mutex_);
    if (vanished_) return 0;
    // CTS and DSR are on as long as the modem exists; a vanished one drops every line.
    return platform::kSerialCts | platform::kSerialDsr | (connected_ ? platform::kSerialDcd : 0) |
           (ringLine_ ? platform::kSerialRing : 0);
}

bool ModemSim::Vanished() {
    std::lock_guard guard(mutex_);
    return vanished_;
}

// --- timeline ---

void ModemSim::Schedule(int64_t atMs, Event event) { timeline_.emplace(atMs, std::move(event)); }

void ModemSim::Advance() {
    std::lock_guard guard(mutex_);
    // The time is read once for the whole pass. Events booked by other events run in the same pass
    // only if they were due by then, so a repeating event cannot keep the loop going forever.
    const int64_t now = Now();
    while (!timeline_.empty() && timeline_.begin()->first <= now) {
        Event event = std::move(timeline_.begin()->second);
        // The event is taken out before it runs, because running it may add new entries to
        // timeline_.
        timeline_.erase(timeline_.begin());
        RunEvent(event);
    }
}

void ModemSim::RunEvent(const Event& event) {
    switch (event.kind) {
        case Kind::kOutput: Emit(event.bytes); break;
        case Kind::kData:
            Emit(event.bytes, false);
            Record('=', "data " + std::to_string(event.bytes.size()) + " bytes");
            break;
        case Kind::kRing: RunRing(event); break;
        case Kind::kRingOff: ringLine_ = false; break;
        case Kind::kCallerId:
            // Both conditions are checked when the event comes due, so a call answered before
            // then, or reports switched off meanwhile, gives no caller ID.
            if (event.plan != answeredPlan_ && callerIdOn_) SendCallerId(event.callerId);
            break;
        case Kind::kCallerGone:
            // An answered call is not ended by the plan's last event.
            if (event.plan == answeredPlan_) break;
            if (ringingPlan_ == event.plan) ringingPlan_ = 0;
            rings_ = 0;
            ringLine_ = false;
            Record('!', "caller gone");
            break;
        case Kind::kGarbage: {
            std::string bytes;
            for (int i = 0; i < event.number; ++i) {
                // Xorshift steps: the bytes follow from the seed alone, so the same seed gives the
                // same garbage.
                garbageSeed_ ^= garbageSeed_ << 13;
                garbageSeed_ ^= garbageSeed_ >> 17;
                garbageSeed_ ^= garbageSeed_ << 5;
                bytes += static_cast<char>(garbageSeed_ & 0xFF);
            }
            Emit(bytes, false);
            Record('!', "garbage " + std::to_string(event.number));
            break;
        }
        case Kind::kMute:
            // Muting works both ways: Emit drops output and CommandByte ignores commands, though
            // the lines are still recorded.
            muted_ = true;
            Record('!', "muted");
            break;
        case Kind::kUnmute:
            muted_ = false;
            Record('!', "unmuted");
            break;
        case Kind::kVanish:
            vanished_ = true;
            Record('!', "vanish");
            break;
        case Kind::kEndBusy: EndBusy(); break;
        case Kind::kVoiceChunk: SendVoiceChunk(event); break;
        case Kind::kHandset:
        case Kind::kHandsetDigit: RunHandset(event); break;
    }
}

void ModemSim::RunHandset(const Event& event) {
    const bool streaming = mode_ == Mode::kVoiceReceive;
    if (event.kind == Kind::kHandsetDigit) {
        const char key = event.bytes[0];
        // Only a running voice receive gets keys as DLE codes inside the audio; in any other mode
        // the key comes as a text result such as "TONE 5".
        if (streaming)
            Emit(model_.dtmfShielded ? std::string{'\x10', '/', '\x10', key, '\x10', '~'} : std::string{'\x10', key});
        else
            Emit(FormatResult(std::string("TONE ") + key));
        return;
    }
    handsetUp_ = event.number != 0;
    Record('!', handsetUp_ ? "handset lifted" : "handset put down");
    if (handsetUp_ && ringingPlan_ != 0) {
        // The telephone took the ringing call.
        answeredPlan_ = ringingPlan_;
        ringingPlan_ = 0;
        ringLine_ = false;
    }
    if (streaming)
        Emit(handsetUp_ ? "\x10H" : "\x10h");
    else
        Emit(FormatResult(handsetUp_ ? "OFHK" : "ONHK"));
}

void ModemSim::EndBusy() {
    busy_ = false;
    // The held bytes are moved out first, because one of them may complete another delayed
    // command. busy_ is then set again, and the bytes left go back to heldInput_ in their order.
    std::string held = std::exchange(heldInput_, {});
    for (char c : held) {
        if (busy_)
            heldInput_ += c;
        else
            ProcessByte(static_cast<uint8_t>(c));
    }
}

void ModemSim::RunRing(const Event& ring) {
    // Rings of a call already taken, and all rings while the line is off hook, pass without a
    // trace.
    if (ring.plan == answeredPlan_ || offHook_) return;
    // A new call starts its count afresh, so S1 and automatic answering count the rings of one
    // call only.
    if (ringingPlan_ != ring.plan) rings_ = 0;
    ringingPlan_ = ring.plan;
    sreg_[1] = ++rings_;
    ringLine_ = true;
    // The ring line goes off after half the interval, within 1 to 1000 ms: 1000 for rings 6000
    // apart, 100 for rings 200 apart. That leaves a gap between rings.
    Schedule(Now() + std::min(kRingLampMs, std::max(1, ring.number / 2)), Event(Kind::kRingOff));
    if (faxClass_ == "8" && model_.voiceRingAsDle)
        Emit("\x10R");
    else
        Emit(FormatResult("RING"));
    if (ring.withCallerId && callerIdOn_ && model_.callerIdStyle == CallerIdStyle::kClip) SendCallerId(ring.callerId);
    // With S0 at 2 the second ring is answered; 0 never answers. The result is sent at once here,
    // without the delay that SetAnswerResult gives to ATA.
    if (sreg_[0] > 0 && rings_ >= sreg_[0]) {
        Outcome outcome = Answer();
        Emit(FormatResult(outcome.result));
    }
}

void ModemSim::SendCallerId(const CallerId& id) {
    if (model_.callerIdStyle == CallerIdStyle::kClip) {
        Emit("\r\n+CLIP: \"" + id.number + "\",129,,,\"" + id.name + "\",0\r\n");
        return;
    }
    std::string text = "\r\nDATE = " + id.date + "\r\nTIME = " + id.time + "\r\nNMBR = " + id.number + "\r\n";
    // The name line is left out when there is no name.
    if (!id.name.empty()) text += "NAME = " + id.name + "\r\n";
    Emit(text);
}

int64_t ModemSim::NextEventMs() {
    std::lock_guard guard(mutex_);
    return timeline_.empty() ? kNever : timeline_.begin()->first;
}

std::string ModemSim::TakeOutput() {
    std::lock_guard guard(mutex_);
    return std::exchange(output_, {});
}

void ModemSim::SetWakeUp(std::function<void()> wakeUp) {
    std::lock_guard guard(mutex_);
    wakeUp_ = std::move(wakeUp);
}

void ModemSim::WakeUp() {
    std::function<void()> wakeUp;
    {
        std::lock_guard guard(mutex_);
        // The callback is copied under the lock and called without it, since it may call back into
        // methods that lock mutex_.
        wakeUp = wakeUp_;
    }
    if (wakeUp) wakeUp();
}

// --- scenario ---

void ModemSim::SendLine(std::string_view text, int afterMs) {
    SendRaw("\r\n" + std::string(text) + "\r\n", afterMs);
}

void ModemSim::SendRaw(std::string_view bytes, int afterMs) {
    {
        // The inner block releases mutex_ before WakeUp, which locks it again. The wake-up matters
        // because the new event may be due before the one the owner is waiting for.
        std::lock_guard guard(mutex_);
        Schedule(Now() + afterMs, Event(Kind::kOutput, std::string(bytes)));
    }
    WakeUp();
}

void ModemSim::SendLineWithoutCr(std::string_view text, int afterMs) { SendRaw(text, afterMs); }

void ModemSim::SendDle(char code, int afterMs) { SendRaw(std::string{static_cast<char>(kDle), code}, afterMs); }

void ModemSim::SendDtmf(std::string_view keys, int afterMs, int gapMs) {
    {
        std::lock_guard guard(mutex_);
        int64_t at = Now() + afterMs;
        // Each key is an event of its own: "12" after 100 with a gap of 50 comes at 100 and 150.
        // The keys are sent whatever mode the modem is in.
        for (char key : keys) {
            std::string bytes = model_.dtmfShielded ? std::string{'\x10', '/', '\x10', key, '\x10', '~'}
                                                    : std::string{'\x10', key};
            Schedule(at, Event(Kind::kOutput, bytes));
            at += gapMs;
        }
    }
    WakeUp();
}

void ModemSim::SendGarbage(int count, int afterMs) {
    {
        std::lock_guard guard(mutex_);
        Event event(Kind::kGarbage);
        event.number = count;
        Schedule(Now() + afterMs, event);
    }
    WakeUp();
}

void ModemSim::LiftHandset(int afterMs) {
    {
        std::lock_guard guard(mutex_);
        Event event(Kind::kHandset);
        event.number = 1;
        Schedule(Now() + afterMs, event);
    }
    WakeUp();
}

void ModemSim::PutDownHandset(int afterMs) {
    {
        std::lock_guard guard(mutex_);
        // The event's number is left at its default, which RunHandset reads as the handset being
        // down.
        Schedule(Now() + afterMs, Event(Kind::kHandset));
    }
    WakeUp();
}

void ModemSim::DialOnHandset(std::string_view digits, int afterMs, int gapMs) {
    {
        std::lock_guard guard(mutex_);
        int64_t at = Now() + afterMs;
        for (char digit : digits) {
            Schedule(at, Event(Kind::kHandsetDigit, std::string(1, digit)));
            at += gapMs;
        }
    }
    WakeUp();
}

bool ModemSim::HandsetUp() {
    std::lock_guard guard(mutex_);
    return handsetUp_;
}

void ModemSim::Ring(const RingPlan& plan) {
    {
        std::lock_guard guard(mutex_);
        // All events of one call carry this number, which lets them recognise whether their own
        // call has been answered.
        const int id = nextPlan_++;
        const int64_t start = Now() + plan.firstAfterMs;
        for (int i = 0; i < plan.rings; ++i) {
            Event ring(Kind::kRing);
            ring.plan = id;
            ring.number = plan.intervalMs;
            ring.withCallerId = plan.withCallerId;
            ring.callerId = plan.callerId;
            // Three rings 6000 ms apart come at 0, 6000 and 12000 after the start, and the caller
            // is gone at 18000, one interval after the last. The cast keeps the product from
            // overflowing int.
            Schedule(start + int64_t(i) * plan.intervalMs, ring);
        }
        // Only the nmbr style has an event of its own, since RunRing sends the clip style with
        // each ring. A negative callerIdAfterMs means half the interval, between the first two
        // rings.
        if (plan.withCallerId && model_.callerIdStyle == CallerIdStyle::kNmbr) {
            Event id_(Kind::kCallerId);
            id_.plan = id;
            id_.callerId = plan.callerId;
            Schedule(start + (plan.callerIdAfterMs >= 0 ? plan.callerIdAfterMs : plan.intervalMs / 2), id_);
        }
        Event gone(Kind::kCallerGone);
        gone.plan = id;
        Schedule(start + int64_t(plan.rings) * plan.intervalMs, gone);
    }
    WakeUp();
}

void ModemSim::Vanish(int afterMs) {
    {
        std::lock_guard guard(mutex_);
        Schedule(Now() + afterMs, Event(Kind::kVanish));
    }
    WakeUp();
}

void ModemSim::SetMute(bool mute, int afterMs) {
    {
        std::lock_guard guard(mutex_);
        Schedule(Now() + afterMs, Event(mute ? Kind::kMute : Kind::kUnmute));
    }
    WakeUp();
}

void ModemSim::MuteUntilDtrDrop() {
    std::lock_guard guard(mutex_);
    // This takes effect at once and stops only the hearing: commands are recorded and ignored,
    // while booked output such as rings is still sent. DtrDropped lifts it.
    deafUntilDtrDrop_ = true;
    Record('!', "deaf until DTR drops");
}

void ModemSim::LockSpeed(uint32_t speed) {
    std::lock_guard guard(mutex_);
    lockedSpeed_ = speed;
}

void ModemSim::FloodRingsOnCommand(std::string_view prefix, int rings, int intervalMs, bool thenAnswer) {
    std::lock_guard guard(mutex_);
    // Normalized because ExecuteLine compares it with a normalized body; it is given without "AT".
    floodPrefix_ = NormalizeCommand(prefix);
    floodRings_ = rings;
    floodIntervalMs_ = intervalMs;
    floodAnswer_ = thenAnswer;
}

void ModemSim::SetDialResult(std::string_view result, int delayMs) {
    std::lock_guard guard(mutex_);
    // A result that begins with CONNECT, or VCON, makes the next dial connect; anything else ends
    // it on hook.
    dialResult_ = result;
    dialDelayMs_ = delayMs;
}

void ModemSim::SetAnswerResult(std::string_view result, int delayMs) {
    std::lock_guard guard(mutex_);
    answerResult_ = result;
    answerDelayMs_ = delayMs;
}

void ModemSim::SetCallerAudio(std::vector<int16_t> samples) {
    std::lock_guard guard(mutex_);
    callerAudio_ = std::move(samples);
    callerAudioAt_ = 0;
    // -1 marks the audio as not started, so its clock begins with the next voice receive and not
    // now.
    callerAudioStartMs_ = -1;
}

void ModemSim::SetVoiceStop(VoiceStop stop) {
    std::lock_guard guard(mutex_);
    voiceStop_ = stop;
}

std::vector<int16_t> ModemSim::PlayedSamples() {
    std::lock_guard guard(mutex_);
    return played_;
}

std::vector<std::string> ModemSim::TonesSent() {
    std::lock_guard guard(mutex_);
    return tones_;
}

int ModemSim::VoiceReceivesEnded() {
    std::lock_guard guard(mutex_);
    return voiceReceivesEnded_;
}

void ModemSim::QueueReceiveData(std::string_view bytes) {
    std::lock_guard guard(mutex_);
    receiveData_.emplace_back(bytes);
}

// --- state ---

bool ModemSim::Echo() {
    std::lock_guard guard(mutex_);
    return echo_;
}

bool ModemSim::Verbose() {
    std::lock_guard guard(mutex_);
    return verbose_;
}

bool ModemSim::Quiet() {
    std::lock_guard guard(mutex_);
    return quiet_;
}

int ModemSim::SRegister(int number) {
    std::lock_guard guard(mutex_);
    return number >= 0 && number < 256 ? sreg_[number] : -1;
}

std::string ModemSim::FaxClass() {
    std::lock_guard guard(mutex_);
    return faxClass_;
}

bool ModemSim::CallerIdOn() {
    std::lock_guard guard(mutex_);
    return callerIdOn_;
}

bool ModemSim::InDataMode() {
    std::lock_guard guard(mutex_);
    // True in every mode but command mode, so waiting to receive and both voice modes count as
    // well.
    return mode_ != Mode::kCommand;
}

bool ModemSim::Connected() {
    std::lock_guard guard(mutex_);
    return connected_;
}

std::string ModemSim::Dialled() {
    std::lock_guard guard(mutex_);
    return dialled_;
}

// --- transcript ---

std::vector<TranscriptEntry> ModemSim::Transcript() {
    std::lock_guard guard(mutex_);
    return transcript_;
}

// Lines come as typed, including ones the modem ignored; a repeat shows as "A/" and not as the
// line it ran.
std::vector<std::string> ModemSim::Commands() {
    std::lock_guard guard(mutex_);
    std::vector<std::string> commands;
    for (const TranscriptEntry& e : transcript_)
        if (e.dir == '>') commands.push_back(e.text);
    return commands;
}

std::vector<std::string> ModemSim::LinesSent() {
    std::lock_guard guard(mutex_);
    std::vector<std::string> lines;
    for (const TranscriptEntry& e : transcript_)
        if (e.dir == '<') lines.push_back(e.text);
    return lines;
}

std::string ModemSim::TranscriptText() {
    std::lock_guard guard(mutex_);
    std::string text;
    for (const TranscriptEntry& e : transcript_)
        text += std::to_string(e.ms) + " " + e.dir + " " + e.text + "\n";
    return text;
}

std::vector<uint8_t> ModemSim::DataReceived() {
    std::lock_guard guard(mutex_);
    // Holds what came in online and in data transfers; audio from a voice transmission is in
    // PlayedSamples instead.
    return data_;
}

bool ModemSim::WaitForCommand(std::string_view prefix, int timeoutMs, int count) {
    std::unique_lock lock(mutex_);
    // The whole transcript is counted at each check, so commands from before the call count too,
    // and count is a total and not a number of new ones. The lock is released while waiting; false
    // means the time ran out.
    return transcriptChanged_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        int seen = 0;
        for (const TranscriptEntry& e : transcript_)
            if (e.dir == '>' && StartsWithNoCase(e.text, prefix)) ++seen;
        return seen >= count;
    });
}

bool ModemSim::WaitForEntry(char dir, std::string_view text, int timeoutMs) {
    std::unique_lock lock(mutex_);
    return transcriptChanged_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        return std::any_of(transcript_.begin(), transcript_.end(), [&](const TranscriptEntry& e) {
            // The text may stand anywhere in the entry and its case matters, unlike the prefix in
            // WaitForCommand.
            return e.dir == dir && e.text.find(text) != std::string::npos;
        });
    });
}

}  // namespace modemsim
