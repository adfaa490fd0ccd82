// The answering-script interpreter: runs the line's current program operation by operation on the
// call, restarting whenever the caller types a command that compiles, and running the BREAK
// program once when the call breaks off.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/modem/modem_port.h"
#include "kxdrv32/core/session/session_end.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/core/settings/engine_settings.h"
#include "kxdrv32/core/settings/settings_writers.h"
#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/fax/fax_results.h"
#include "kxdrv32/voice/fax_in_voice_call.h"
#include "kxdrv32/voice/script_run.h"
#include "kxdrv32/voice/script_speech.h"
#include "kxdrv32/voice/script_wait_count.h"
#include "kxdrv32/voice/spoken_numbers.h"
#include "kxdrv32/voice/voice_events.h"
#include "platform/codepage/codepage.h"

namespace voice {

namespace {

constexpr int kTicksPerSecond = 18;
constexpr size_t kEventTextChars = 63;
constexpr int kModePlay = 113;   // play mode entry, speed, start and stop around one item
constexpr uint32_t kGreetingMask = 576;
constexpr int kUserStoppedResult = -8;
constexpr int kPortAbortResult = -9999;
// Operations in a row that never wait on the line: far more than any script's menus need between
// two prompts, and few enough that a loop ends within a moment.
constexpr int kMostOpsWithoutWait = 1000;

void Log(LineContext* ctx, const std::string& cp1251Text) { LogText(ctx, platform::Cp1251ToUtf8(cp1251Text)); }

bool EqualNoCase(std::string_view a, std::string_view b) { return platform::Cp1251EqualNoCase(a, b); }

bool IsUserVariable(std::string_view operand) {
    return operand.size() >= 2 && operand[0] == '%' && operand[1] >= '1' && operand[1] <= '9';
}

void ClearProgram(ScriptProgram& p) { std::memset(&p, 0, sizeof p); }

void ShowOperation(LineContext* ctx, int index, int line) {
    if (LineRecord* r = ctx->statusRecord) {
        r->scriptOpIndex = index;
        r->scriptLine = line;
    }
}

int32_t Setting(LineContext* ctx, int32_t LineSettings::*field) {
    return ReadSetting(ctx, [field](const LineSettings& s) { return s.*field; });
}

int32_t RecToneHz() {
    std::lock_guard lock(gEngine.settingsLock);
    return gEngine.settings.recTone > 0 ? gEngine.settings.recTone : 950;
}
int32_t SpeakToneHz() {
    std::lock_guard lock(gEngine.settingsLock);
    return gEngine.settings.speakTone > 0 ? gEngine.settings.speakTone : 1900;
}

std::string Tone(int hz) { return "-" + std::to_string(hz); }

}  // namespace

void SetScriptSessionCode(LineContext* ctx, int32_t code) { ctx->session.resultCode = code; }
int32_t ScriptSessionCode(LineContext* ctx) { return ctx->session.resultCode; }

void AppendEventText(LineContext* ctx, std::string_view text, char separator) {
    std::string& comment = ctx->sessionLog.comment;
    std::string add = platform::Cp1251ToUtf8(text);
    // The separator marks what follows (a code after '=', an INFO text after '/'); only a blank
    // is left out at the start.
    if (!comment.empty() || separator != ' ') comment += separator;
    comment += add;
    comment = platform::Utf8CutToChars(comment, kEventTextChars);
}

int32_t ScriptCallKind(const ScriptState& s) { return s.incomingCall ? kSessionIncoming : kSessionOutgoing; }

// --- The run's shared steps ---

uint32_t ScriptRun::EventMask(bool recordOrWait) {
    uint32_t mask = kMaskKeyCommands | kMaskBusy;
    if (s.incomingCall && s.handoffOn && EqualNoCase(s.sectionName, "START")) mask |= kMaskThirdTone;
    if (s.options & kOptionRecFax) mask |= kMaskCallingTone;
    if (s.options & kOptionSendFax) mask |= kMaskAnswerTone;
    if (recordOrWait && (s.options & kOptionSilenceRecognition)) mask |= kMaskSilence;
    line.SetSoftToneDetection((s.options & kOptionSoftToneDetection) != 0);
    return mask;
}

ScriptFlow ScriptRun::EndWithCode(int32_t code) {
    SetScriptSessionCode(ctx, code);
    result = kRunSessionCode;
    return ScriptFlow::kEnd;
}

ScriptFlow ScriptRun::Poll() { return PollScriptCommand(ctx) == kEventKeyCommand ? ScriptFlow::kRestart : ScriptFlow::kNext; }

void ScriptRun::ItemRecord(int32_t itemResult, int32_t code, bool userVariable) {
    const int32_t saved = ScriptSessionCode(ctx);
    SetScriptSessionCode(ctx, code);
    ctx->session.receivedFile = s.messageFile;
    if (s.pendingEmail) ctx->sessionLog.emailTask = std::move(s.pendingEmail);
    EndSession(ctx, itemResult, ScriptCallKind(s), userVariable ? 0x10000001 : 1);
    SetScriptSessionCode(ctx, code == 0 ? saved : 0);
}

ScriptFlow ScriptRun::SwitchTo(ScriptSlot slot, const char* name) {
    s.Current() = s.Slot(slot);
    PostScriptCommand(ctx, name);
    return ScriptFlow::kRestart;
}

ScriptFlow ScriptRun::VoiceResult(int r, const ScriptOp& op) {
    const bool userVariable = IsUserVariable(op.operand);
    switch (r) {
    case kCompileSessionEnds:  // a typed command ended the session (its code is set)
        result = kRunSessionCode;
        return ScriptFlow::kEnd;
    case 0:
        return ScriptFlow::kNext;
    case kEventKeyCommand:
        return ScriptFlow::kRestart;
    case kEventAnswerTone:
        if (!s.Slot(kSlotSendFax).Empty()) {
            if (!s.spokenItem.empty()) ItemRecord(1, kScriptResultFaxAnswer, userVariable);
            return SwitchTo(kSlotSendFax, "SENDFAX");
        }
        if (userVariable) s.messageFileFlags |= kMessageFileUserVariable;
        return EndWithCode(kScriptResultFaxAnswer);
    case kEventCallingTone:
        if (!s.Slot(kSlotRecFax).Empty()) {
            if (!s.spokenItem.empty()) ItemRecord(1, 0, userVariable);
            return SwitchTo(kSlotRecFax, "RECFAX");
        }
        if (userVariable) s.messageFileFlags |= kMessageFileUserVariable;
        return EndWithCode(kScriptResultFaxCalling);
    case kEventThirdTone:
        if (s.handoffOn) {
            if (line.requestHandoff) line.requestHandoff();
            s.handoffRequested = 1;
            ctx->sessionLog.sentDocument.clear();
            s.messageFile.clear();
            result = kRunHandoff;
            return ScriptFlow::kEnd;
        }
        return EndWithCode(kScriptResultModemAnswer);
    case kEventLineDropped:
        ctx->sessionLog.sentDocument.clear();
        breakCondition = true;
        return EndWithCode(kScriptResultLineDropped);
    default:
        result = r;
        return ScriptFlow::kEnd;
    }
}

std::string_view AfterVerb(const ScriptOp& op) {
    std::string_view src(op.source);
    size_t pos = 0;
    while (pos < src.size() && (src[pos] == ' ' || src[pos] == '\t')) ++pos;
    while (pos < src.size() && src[pos] != ' ' && src[pos] != '\t') ++pos;
    while (pos < src.size() && (src[pos] == ' ' || src[pos] == '\t')) ++pos;
    return src.substr(pos);
}

std::string SecondWord(LineContext* ctx, const ScriptOp& op) {
    std::string_view rest = AfterVerb(op);
    size_t end = rest.find(' ');
    std::string word = ExpandScriptVariables(ctx, rest.substr(0, end), kScriptLineChars + 1);
    if (!word.empty() && word.front() == '"') word.erase(0, 1);
    if (!word.empty() && word.back() == '"') word.pop_back();
    return word;
}

namespace {

// --- The verbs of playing, recording, waiting and flow ---

struct Interpreter : ScriptRun {
    // The beep before a prompt or a recording: kNext, kRestart or kEnd.
    ScriptFlow Beep(int32_t ms) {
        if (ms == 0) return ScriptFlow::kNext;
        line.SetToneLength(ms);
        int r = line.Play(kModePlay, Tone(RecToneHz()), EventMask(false), 0);
        if (r == kEventKeyCommand) return ScriptFlow::kRestart;
        if (r == kEventLineDropped) {
            breakCondition = true;
            result = 0;
            return ScriptFlow::kEnd;
        }
        if (r != 0) {
            result = r;
            return ScriptFlow::kEnd;
        }
        return Poll();
    }

    ScriptFlow AfterPlay(int r, const ScriptOp& op) {
        if ((r == 0 || r == kEventKeyCommand) && !s.spokenItem.empty()) ItemRecord(0, ScriptSessionCode(ctx), IsUserVariable(op.operand));
        return VoiceResult(r, op);
    }

    ScriptFlow Play(ScriptOp& op) {
        const bool lastRec = EqualNoCase(op.operand, "%LastRecFile");
        // SAY's speech keywords come first (%phone is the caller's grouped digits there).
        std::string operand = lastRec || op.opcode == kOpSay ? std::string(op.operand)
                                                             : ExpandScriptVariables(ctx, op.operand, kScriptLineChars + 1);
        std::string path;
        if (op.params[1] == 0 && op.opcode != kOpSay) path = ResolveScriptFilePath(ctx, operand, ScriptPathUse::kRead);
        if (ScriptFlow f = Beep(op.params[0]); f != ScriptFlow::kNext) return f;
        const uint32_t mask = EventMask(false);
        int r = 0;
        if (op.opcode == kOpSay) {
            SpeechFields f = CallSpeechFields(ctx);
            std::string text = ExpandSpeechTemplate(ctx, ScriptUtf8(operand), 512, f);
            text = ScriptUtf8(ExpandScriptVariables(ctx, platform::Utf8ToCp1251(text), kScriptLineChars + 1));
            s.spokenItem = platform::Utf8CutToChars(text, kUserVariableChars);
            r = SpeakTextOnLine(ctx, line, kModePlay, text, mask);
        } else if (op.opcode == kOpSayFile) {
            // A text file is spoken in chunks, a voice file played.
            s.spokenItem = path;
            r = PlayOrSpeakFile(ctx, line, kModePlay, path, mask);
        } else if (op.params[1] != 0) {
            if (SpeechOn(ctx)) {
                SpeechFields f = CallSpeechFields(ctx);
                f.number = ScriptUtf8(operand);
                f.pattern = std::to_string(op.params[1]);
                std::string text = op.params[1] == -1 ? ScriptUtf8(operand) : ExpandSpeechTemplate(ctx, "%Phone", 512, f);
                r = SpeakTextOnLine(ctx, line, kModePlay, text, mask);
            } else {
                std::string digits;
                for (char c : operand)
                    if (c >= '0' && c <= '9') digits += c;
                r = SpeakNumber(ctx, line, "&" + digits, 0, std::to_string(op.params[1]));
            }
        } else {
            // A file that is not there is skipped; one that cannot even be looked at (a link loop,
            // an over-long name) goes to the line, whose play fails with its own error.
            std::error_code ec;
            if (lastRec && (s.lastRecFile.empty() || MessageFileKind(s.lastRecFile) != 1 ||
                            (!std::filesystem::exists(s.lastRecFile, ec) && !ec))) {
                line.StopPlaying();
                return ScriptFlow::kNext;
            }
            if (lastRec) path = s.lastRecFile;
            s.lastPlayedFile = path;
            r = line.Play(kModePlay, path, mask, 0);
        }
        return AfterPlay(r, op);
    }

    bool MessageExists() const {
        std::error_code ec;
        return !s.messageFile.empty() && std::filesystem::exists(s.messageFile, ec);
    }

    void MessageRecord(int32_t itemResult, int32_t code) {
        if (!MessageExists()) return;
        ctx->sessionLog.extraRecordFlags |= static_cast<uint16_t>(s.messageFileFlags);
        ctx->session.pagesReceived = line.RecordedTenths();  // a voice message's length, in tenths
        ItemRecord(itemResult, code, false);
    }

    ScriptFlow Record(ScriptOp& op) {
        std::string operand = ExpandScriptVariables(ctx, op.operand, kScriptLineChars + 1);
        std::string file;
        s.messageFileFlags = 0;
        if (!operand.empty() && operand != "*") {
            file = ResolveScriptFilePath(ctx, operand, ScriptPathUse::kWrite);
            if (file.empty()) return ScriptFlow::kNext;  // refused and logged
            s.messageFileFlags = kMessageFileNamed;
        }
        const int32_t toneLen = Setting(ctx, &LineSettings::recToneLen);
        if (ScriptFlow f = Beep(toneLen > 0 ? toneLen : 0); f != ScriptFlow::kNext) return f;
        const int kind = op.params[1] != 0 ? 65549 : 13;
        std::string written;
        int r = line.Record(kind, file, op.params[0] * kTicksPerSecond, EventMask(true), &written);
        if (!written.empty()) {
            s.messageFile = written;
            s.lastRecFile = written;
        }
        switch (r) {
        case 0:
            MessageRecord(0, 0);
            s.messageFile.clear();
            return ScriptFlow::kNext;
        case kEventAnswerTone:
            // A message shorter than the minimum is already gone (the recorder deletes it).
            if (!s.Slot(kSlotSendFax).Empty()) {
                MessageRecord(1, kScriptResultFaxAnswer);
                return SwitchTo(kSlotSendFax, "SENDFAX");
            }
            return EndWithCode(kScriptResultFaxAnswer);
        case kEventCallingTone:
            MessageRecord(1, 0);
            s.messageFile.clear();
            if (!s.Slot(kSlotRecFax).Empty()) return SwitchTo(kSlotRecFax, "RECFAX");
            return ReceiveFax(op.operand);
        case kEventThirdTone:
            if (s.handoffOn) {
                if (line.requestHandoff) line.requestHandoff();
                ctx->sessionLog.sentDocument.clear();
                std::error_code ec;
                if (!s.messageFile.empty()) std::filesystem::remove(s.messageFile, ec);
                s.messageFile.clear();
                result = kRunHandoff;
                return ScriptFlow::kEnd;
            }
            return EndWithCode(kScriptResultModemAnswer);
        case kEventKeyCommand:
            MessageRecord(0, 0);
            s.messageFile.clear();
            return ScriptFlow::kRestart;
        case kEventSilence:
            AppendEventText(ctx, "Recording terminated due to detection of silence on the telephone line", ' ');
            [[fallthrough]];
        case kEventLineDropped:
            breakCondition = true;
            if (MessageExists()) {
                MessageRecord(0, 0);
                s.messageFile.clear();
                SetScriptSessionCode(ctx, 0);
                result = 0;
                return ScriptFlow::kEnd;
            }
            return EndWithCode(kScriptResultShortMessage);
        case kUserStoppedResult:
            return EndWithCode(kScriptResultAborted);
        case kCompileSessionEnds:
            MessageRecord(0, 0);
            s.messageFile.clear();
            result = kRunSessionCode;
            return ScriptFlow::kEnd;
        default:
            result = r;
            return ScriptFlow::kEnd;
        }
    }

    ScriptFlow WaitCmd(ScriptOp& op) {
        if (Poll() == ScriptFlow::kRestart) return ScriptFlow::kRestart;
        const int toneMs = op.params[1] / 4;
        if (toneMs >= 2) {
            line.SetToneLength(toneMs);
            const int tones[4] = {RecToneHz(), SpeakToneHz(), RecToneHz(), SpeakToneHz()};
            const int modes[4] = {49, 0, 0, 64};
            for (int i = 0; i < 4; ++i) {
                int r = line.Play(modes[i], Tone(tones[i]), kGreetingMask, 0);
                if (r == kEventKeyCommand) return ScriptFlow::kRestart;
                if (r != 0) return VoiceResult(r, op);
            }
            if (Poll() == ScriptFlow::kRestart) return ScriptFlow::kRestart;
        }
        int r = line.Listen(op.params[0] * kTicksPerSecond, EventMask(true));
        switch (r) {
        case 0:
        case kEventVoiceAnswer:
            return ScriptFlow::kNext;
        case kEventAnswerTone:
            ItemRecord(1, kScriptResultFaxAnswer, false);
            if (!s.Slot(kSlotSendFax).Empty()) return SwitchTo(kSlotSendFax, "SENDFAX");
            return EndWithCode(kScriptResultFaxAnswer);
        case kEventCallingTone:
            SetScriptSessionCode(ctx, 0);
            if (!s.Slot(kSlotRecFax).Empty()) return SwitchTo(kSlotRecFax, "RECFAX");
            return ReceiveFax("*");
        case kEventKeyCommand:
            return ScriptFlow::kRestart;
        case kEventSilence:
            AppendEventText(ctx, "Recording terminated due to detection of silence on the telephone line", ' ');
            [[fallthrough]];
        case kEventListenTimeout:
        case kEventLineDropped:
            breakCondition = true;
            result = 0;
            return ScriptFlow::kEnd;
        case kUserStoppedResult:
            SetScriptSessionCode(ctx, kScriptResultAborted);
            result = kRunSessionCode;
            return ScriptFlow::kNext;
        default:
            return VoiceResult(r, op);
        }
    }

    ScriptFlow Goto(ScriptOp& op) {
        std::string section = ExpandScriptVariables(ctx, op.operand, kScriptLineChars + 1);
        if (!section.empty() && section.front() == '"') section.erase(0, 1);
        if (!section.empty() && section.back() == '"') section.pop_back();
        // A jump to nowhere (an empty variable, a bare GOTO) would run the section's BEGIN again
        // and again without ever waiting on the line.
        if (section.empty() || !ScriptSectionExists(ctx, section)) {
            char text[160];
            std::snprintf(text, sizeof text, "!! Script line %d: GOTO to a section the script lacks: [", op.line);
            Log(ctx, text + section.substr(0, kSectionNameChars) + "]");
            return EndWithCode(kScriptResultLimit);
        }
        int32_t r = EnterScriptSection(ctx, section);
        if (r == kCompileSessionEnds) {
            result = kRunSessionCode;
            return ScriptFlow::kEnd;
        }
        if (r == kEventKeyCommand) return ScriptFlow::kRestart;
        if (r == kEventLineDropped) {
            breakCondition = true;
            return EndWithCode(kScriptResultLineDropped);
        }
        if (r != 0) {
            result = r;
            return ScriptFlow::kEnd;
        }
        if (!s.Slot(kSlotBegin).Empty()) return SwitchTo(kSlotBegin, "BEGIN");
        // Without BEGIN the section waits for a command (GOTO's seconds; 0: it ends).
        if (op.params[0] == 0) {
            result = 0;
            return ScriptFlow::kEnd;
        }
        if (Poll() == ScriptFlow::kRestart) return ScriptFlow::kRestart;
        ScriptOp wait{};
        wait.opcode = kOpWaitCmd;
        wait.line = op.line;
        wait.params[0] = op.params[0];
        std::snprintf(wait.source, sizeof wait.source, "WAIT_CMD %d 0", op.params[0]);
        ClearProgram(s.Current());
        s.Current().ops[0] = wait;
        return ScriptFlow::kRestart;
    }

    // The common ending of a fax inside the call: the call ends with the fax, or the fax gets its
    // own record and the script goes on in voice mode.
    ScriptFlow FaxEnding(int r) {
        if (r == kScriptLineRefused) {
            LogText(ctx, "Fax inside the call is not available on this line");
            result = r;
            return ScriptFlow::kEnd;
        }
        const bool more = index + 1 < kScriptProgramOps && s.Current().ops[index + 1].opcode != kOpEnd;
        FaxReturnCalls calls;
        calls.endSession = [this](int faxResult) {
            EndSession(ctx, faxResult, ScriptCallKind(s), 1);
            SetScriptSessionCode(ctx, 0);
        };
        calls.backToVoice = line.returnToVoice;
        int32_t code = ScriptSessionCode(ctx);
        const FaxReturn back =
            ReturnFromFaxInVoiceCall(r, code, (s.options & kOptionBreakIfFaxError) != 0, more, calls);
        if (!back.goesOnInVoice) SetScriptSessionCode(ctx, code);
        if (back.goesOnInVoice) return ScriptFlow::kNext;
        result = back.result;
        return ScriptFlow::kEnd;
    }

    ScriptFlow ReceiveFax(std::string_view operand) {
        std::string folder = ResolveScriptFilePath(ctx, ExpandScriptVariables(ctx, operand, 260), ScriptPathUse::kFolder);
        if (!line.receiveFax) return FaxEnding(kScriptLineRefused);
        return FaxEnding(line.receiveFax(folder));
    }

    ScriptFlow SendFax(ScriptOp& op) {
        std::string file = ResolveScriptFilePath(ctx, ExpandScriptVariables(ctx, op.operand, 260), ScriptPathUse::kRead);
        if (!line.sendFax) return FaxEnding(kScriptLineRefused);
        ctx->sessionLog.sentDocument = file;
        return FaxEnding(line.sendFax(file, op.params[0], op.params[1]));
    }

    // A report fax of the log book or the schedule, sent inside the call.
    ScriptFlow SendReport(ScriptOp& op) {
        if (!line.renderReport || !line.sendFax) return FaxEnding(kScriptLineRefused);
        const int which = op.opcode == kOpSendRepIn ? 0 : op.opcode == kOpSendRepOut ? 1 : 2;
        std::string document;
        if (int r = line.renderReport(which, op.params[0], &document)) {
            result = r;
            return ScriptFlow::kEnd;
        }
        ctx->sessionLog.sentDocument = document;
        return FaxEnding(line.sendFax(document, 1, 255));
    }

    ScriptFlow SetOption(ScriptOp& op) {
        struct Word {
            const char* name;
            uint32_t bit;
            bool on;
        };
        static constexpr Word kWords[] = {
            {"SendFax_On", kOptionSendFax, true},
            {"SendFax_Off", kOptionSendFax, false},
            {"RecFax_On", kOptionRecFax, true},
            {"RecFax_Off", kOptionRecFax, false},
            {"BreakIfFaxError_On", kOptionBreakIfFaxError, true},
            {"BreakIfFaxError_Off", kOptionBreakIfFaxError, false},
            {"Forwarding_On", kOptionForwardingOff, false},
            {"Forwarding_Off", kOptionForwardingOff, true},
            {"SilenceRecognition_On", kOptionSilenceRecognition, true},
            {"SilenceRecognition_Off", kOptionSilenceRecognition, false},
            {"SoftToneDetection_On", kOptionSoftToneDetection, true},
            {"SoftToneDetection_Off", kOptionSoftToneDetection, false},
        };
        std::string_view rest = AfterVerb(op);
        size_t pos = 0;
        while (pos < rest.size()) {
            while (pos < rest.size() && rest[pos] == ' ') ++pos;
            size_t end = rest.find(' ', pos);
            std::string_view w = rest.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
            pos = end == std::string_view::npos ? rest.size() : end;
            if (w.empty()) continue;
            if (EqualNoCase(w, "AbortPlay_On") || EqualNoCase(w, "AbortPlay_Off")) {
                std::lock_guard lock(ctx->settingsLock);
                ctx->settings.useAbortPlay = EqualNoCase(w, "AbortPlay_On") ? 1 : 0;
                continue;
            }
            for (const Word& word : kWords)
                if (EqualNoCase(w, word.name)) s.options = word.on ? (s.options | word.bit) : (s.options & ~word.bit);
        }
        return ScriptFlow::kNext;
    }

    static bool Trimmed(std::string& text) {
        while (!text.empty() && text.front() == ' ') text.erase(0, 1);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return true;
    }

    std::string ConditionText(std::string text) {
        Trimmed(text);
        text = ExpandScriptVariables(ctx, text, 400);
        if (!text.empty() && text.front() == '"') text.erase(0, 1);
        if (!text.empty() && text.back() == '"') text.pop_back();
        return text;
    }

    bool Condition(const ScriptOp& op) {
        std::string_view rest = AfterVerb(op);
        if (rest.empty()) return false;
        if (rest[0] == '%') {
            size_t end = rest.find(' ');
            return !ExpandScriptVariables(ctx, rest.substr(0, end), 512).empty();
        }
        if (rest[0] == '"') {
            size_t close = rest.find('"', 1);
            std::string_view inner = rest.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
            return !ExpandScriptVariables(ctx, inner, 512).empty();
        }
        const std::string lower = platform::Cp1251LowerText(rest);
        auto inParens = [&](size_t from) -> std::string {
            size_t open = rest.find('(', from);
            size_t close = rest.rfind(')');
            if (open == std::string_view::npos || close == std::string_view::npos || close < open) return {};
            return std::string(rest.substr(open + 1, close - open - 1));
        };
        if (lower.rfind("fileexist", 0) == 0) {
            std::string path = ResolveScriptFilePath(ctx, ConditionText(inParens(9)), ScriptPathUse::kRead);
            std::error_code ec;
            return !path.empty() && std::filesystem::exists(path, ec);
        }
        if (lower.rfind("equal", 0) == 0) {
            std::string both = inParens(5);
            size_t comma = both.find(',');
            if (comma == std::string::npos) return false;
            return EqualNoCase(ConditionText(both.substr(0, comma)), ConditionText(both.substr(comma + 1)));
        }
        return false;
    }

    // Skips forward past the ELSE (when `toElse`) or ENDIF that matches the IF or ELSE at `index`.
    ScriptFlow SkipBranch(bool toElse) {
        int depth = 0;
        for (int i = index + 1; i < kScriptProgramOps; ++i) {
            const int32_t code = s.Current().ops[i].opcode;
            if (code == kOpEnd) break;
            if (code == kOpIf) {
                ++depth;
            } else if (code == kOpEndIf) {
                if (depth == 0) {
                    index = i;
                    return ScriptFlow::kNext;
                }
                --depth;
            } else if (code == kOpElse && depth == 0 && toElse) {
                index = i;
                return ScriptFlow::kNext;
            }
        }
        result = 0;
        return ScriptFlow::kEnd;
    }

    ScriptFlow SetGreeting(ScriptOp& op) {
        std::string file = ResolveScriptFilePath(ctx, ExpandScriptVariables(ctx, op.operand, 260), ScriptPathUse::kWrite);
        std::error_code ec;
        if (file.empty() || !std::filesystem::exists(file, ec) || MessageFileKind(file) != 1) return ScriptFlow::kNext;
        {
            std::lock_guard lock(ctx->settingsLock);
            ctx->settings.answRepl[0] = file;
        }
        ctx->session.answRepl = file;
        LogText(ctx, "Greeting set: " + file);
        SaveAnswerReply(ctx);
        return ScriptFlow::kNext;
    }

    ScriptFlow Speakerphone(ScriptOp& op) {
        if (!line.speakerphone) {
            LogText(ctx, "Speakerphone is not available on this line");
            return ScriptFlow::kNext;
        }
        int r = line.speakerphone(op.params[0] * kTicksPerSecond, op.params[1], op.params[2]);
        if (LineRecord* rec = ctx->statusRecord) {
            rec->lineState = kLineStateScript;
            rec->statusCode = 212;
        }
        if (r == kPortAbortResult) return EndWithCode(kScriptResultAborted);
        if (r == fax::kPortFailed) {
            result = r;
            return ScriptFlow::kEnd;
        }
        if (line.resumeVoicePlay) {
            if (int back = line.resumeVoicePlay()) {
                result = back;
                return ScriptFlow::kEnd;
            }
        }
        if (r == kEventKeyCommand) return ScriptFlow::kRestart;
        if (r == 0 || r == kEventLineDropped) SetScriptSessionCode(ctx, 0);
        return ScriptFlow::kNext;
    }

    ScriptFlow Execute(ScriptOp& op) {
        switch (op.opcode) {
        case kOpPlay:
        case kOpSay:
        case kOpSayFile:
            return Play(op);
        case kOpRecord:
            return Record(op);
        case kOpWaitCmd:
            return WaitCmd(op);
        case kOpGoto:
            return Goto(op);
        case kOpReceive:
            return ReceiveFax(op.operand);
        case kOpSend:
            return SendFax(op);
        case kOpInfo:
            AppendEventText(ctx, op.operand, '/');
            return ScriptFlow::kNext;
        case kOpSetGreeting:
            return SetGreeting(op);
        case kOpSpeakerphone:
            return Speakerphone(op);
        case kOpPlayDtmf: {
            int r = line.SendDtmf(op.operand, op.params[0] != 0);
            if (fax::PortStopped(r)) {
                result = r;
                return ScriptFlow::kEnd;
            }
            return ScriptFlow::kNext;
        }
        case kOpRunModemCmd: {
            int r = line.ModemCommand(op.operand, (op.params[0] == 0 ? 3 : op.params[0]) * kTicksPerSecond);
            if (r < 0) {
                result = r;
                return ScriptFlow::kEnd;
            }
            return ScriptFlow::kNext;
        }
        case kOpSetOption:
            return SetOption(op);
        case kOpSetProtected:
            op.params[0] = LeadingNumber(SecondWord(ctx, op));
            s.mailbox = op.params[0];
            return ScriptFlow::kNext;
        case kOpIf:
            return Condition(op) ? ScriptFlow::kNext : SkipBranch(true);
        case kOpElse:
            return SkipBranch(false);
        case kOpEndIf:
            return ScriptFlow::kNext;
        case kOpHandoff:
            s.handoffOn = true;
            s.handoffRequested = 1;
            if (line.requestHandoff) line.requestHandoff();
            ctx->sessionLog.sentDocument.clear();
            s.messageFile.clear();
            result = kRunHandoff;
            return ScriptFlow::kEnd;
        case kOpPlayNew:
        case kOpPlayBack:
        case kOpPlayPrev:
        case kOpPlayNext:
        case kOpPlayAgn:
        case kOpPlayAgnPos:
            return RunMessageVerb(*this, op);
        case kOpPlayRepInfo:
            return RunReportInfoVerb(*this, op);
        case kOpSendRepIn:
        case kOpSendRepOut:
        case kOpSendSched:
            return SendReport(op);
        default:
            return RunFileVerb(*this, op);
        }
    }
};

// The script's calls go through `line` while the program runs (the greeting of a section it
// enters too); the call's own line again afterwards.
class LineInUse {
public:
    LineInUse(ScriptState& s, ScriptLine& line) : s_(s), own_(s.line) { s_.line = &line; }
    ~LineInUse() { s_.line = own_; }
    LineInUse(const LineInUse&) = delete;
    LineInUse& operator=(const LineInUse&) = delete;

private:
    ScriptState& s_;
    ScriptLine* own_;
};

void FinishRun(LineContext* ctx, ScriptState& s, int32_t& result) {
    if (!s.completionCode.empty() && s.completionCode[0] >= '0' && s.completionCode[0] <= '9') {
        SetScriptSessionCode(ctx, LeadingNumber(s.completionCode));
        result = kRunSessionCode;
    }
    if (LineRecord* r = ctx->statusRecord) {
        r->scriptSection[0] = 0;
        r->scriptCommand[0] = 0;
        r->scriptOpIndex = 0;
    }
}

}  // namespace

ScriptSession::ScriptSession(LineContext* ctx, ScriptLine* line, std::string scriptName)
    : ctx_(ctx), state_(std::make_unique<ScriptState>()) {
    state_->line = line;
    state_->scriptName = std::move(scriptName);
    state_->sectionName = "START";
    if (ctx_) ctx_->script = state_.get();
    if (line && ctx_) line->AttachScript(ctx_);
}

ScriptSession::~ScriptSession() {
    if (state_->line) state_->line->AttachScript(nullptr);
    if (ctx_ && ctx_->script == state_.get()) ctx_->script = nullptr;
}

int32_t RunScriptProgram(LineContext* ctx) {
    if (!ctx || !ctx->script || !ctx->script->line) return kRunEnded;
    ScriptState& s = *ctx->script;
    WaitCountingLine counted(*s.line);
    const LineInUse swap(s, counted);
    Interpreter run{{ctx, s, counted}};
    uint64_t waitsSeen = counted.Waits();
    int opsWithoutWait = 0;
    if (!s.started) {
        s.started = true;
        s.remoteControlMark = 1;
        ctx->sessionLog.scriptFlag = 1;
        ctx->sessionLog.recordMark = 1;
        const uint32_t answerMode = static_cast<uint32_t>(
            ReadSetting(ctx, [ctx](const LineSettings& st) { return st.answerMode[ctx->callRingType.load() & 3]; }));
        if (s.incomingCall && (answerMode & 0x20)) s.options |= kOptionRecFax;
    }
    s.walk = MessageWalk{};
    bool breakRan = false;
    int32_t savedResult = 0, savedCode = 0;
    for (;;) {
        // A start or restart.
        if (LineRecord* r = ctx->statusRecord) r->lineState = kLineStateScript;
        // Each typed code once, in the order typed.
        if (!s.commandCode.empty()) AppendEventText(ctx, s.commandCode, '=');
        s.commandCode.clear();
        SetScriptSessionCode(ctx, 0);
        run.result = 0;
        run.breakCondition = false;
        ScriptFlow flow = ScriptFlow::kNext;
        for (run.index = 0; run.index < kScriptProgramOps; ++run.index) {
            ScriptOp& op = s.Current().ops[run.index];
            if (op.opcode == kOpEnd) break;
            ShowOperation(ctx, run.index, op.line);
            const ScriptVerb* verb = FindScriptVerb(op.opcode);
            char head[64];
            std::snprintf(head, sizeof head, "%05d) %s", op.line, verb ? verb->name : "?");
            LogText(ctx, head);
            Log(ctx, std::string("! ") + op.source);
            // A stop the line window left for the step in progress ends the script after it.
            if (ModemStopRequested(ctx) || ctx->softStop != 0) {
                LogText(ctx, "!! The script is stopped");
                flow = run.EndWithCode(kScriptResultAborted);
                break;
            }
            if (counted.Waits() != waitsSeen) {
                waitsSeen = counted.Waits();
                opsWithoutWait = 0;
            }
            if (++opsWithoutWait > kMostOpsWithoutWait) {
                LogText(ctx, "!! The script ran " + std::to_string(kMostOpsWithoutWait) +
                                 " operations without waiting on the line: it is ended");
                flow = run.EndWithCode(kScriptResultLimit);
                break;
            }
            flow = run.Execute(op);
            if (flow != ScriptFlow::kNext) break;
        }
        if (flow == ScriptFlow::kRestart) continue;
        if (breakRan) {
            run.result = savedResult;
            SetScriptSessionCode(ctx, savedCode);
            break;
        }
        if (run.breakCondition && !s.Slot(kSlotBreak).Empty()) {
            savedResult = run.result;
            savedCode = ScriptSessionCode(ctx);
            ctx->session.receivedFile = s.messageFile;
            EndSession(ctx, 0, ScriptCallKind(s), 1);
            SetScriptSessionCode(ctx, savedCode);
            s.Current() = s.Slot(kSlotBreak);
            PostScriptCommand(ctx, "BREAK");
            breakRan = true;
            continue;
        }
        break;
    }
    int32_t result = run.result;
    FinishRun(ctx, s, result);
    return result;
}

int32_t EnterScriptSection(LineContext* ctx, std::string_view section) {
    if (!ctx || !ctx->script) return kCompileNothing;
    ScriptState& s = *ctx->script;
    s.defaultRepeatCount = 0;
    s.defaultRepeatLimit = 5;
    s.commandCode.clear();
    if (section.empty()) return 0;
    s.sectionName = platform::Cp1251UpperText(section.substr(0, kSectionNameChars));
    s.commandCode = "MODE";
    if (s.commandMode >= 32) s.commandCode += static_cast<char>(s.commandMode);
    for (ScriptSlot slot : {kSlotBegin, kSlotCurrent, kSlotDefault, kSlotBreak}) ClearProgram(s.Slot(slot));
    if (CompileScriptCommand(ctx, 0) == kCompileSessionEnds) return kCompileSessionEnds;
    if (LineRecord* r = ctx->statusRecord) {
        SetRecordText(r->scriptSection, s.sectionName);
        r->scriptCommand[0] = 0;
        r->scriptOpIndex = 0;
    }
    s.commandCode.clear();
    if (CompileScriptCommand(ctx, 0) == kCompileSessionEnds) return kCompileSessionEnds;
    if (s.Slot(kSlotBegin).Empty() && PollScriptCommand(ctx) == kEventKeyCommand) return kEventKeyCommand;
    if (!s.greeting.empty() && s.line) {
        std::string path = ResolveScriptFilePath(ctx, s.greeting, ScriptPathUse::kRead);
        ScriptRun run{ctx, s, *s.line};
        int r = s.line->Play(kModePlay, path, kGreetingMask, 0);
        if (r == kEventKeyCommand) {
            if (!s.spokenItem.empty()) run.ItemRecord(0, 0, false);
            return kEventKeyCommand;
        }
        if (r != 0) return r;
    }
    return 0;
}

void ReadStartModeLine(LineContext* ctx) {
    if (!ctx || !ctx->script) return;
    ScriptState& s = *ctx->script;
    s.sectionName = "START";
    s.commandMode = '#';
    s.clearKey = 0;
    s.commandCode = "MODE#";
    if (s.line) s.line->SetKeyRule(0, '#', 0);
    // A script that cannot be read fails where it is started; until then the keys keep '#'.
    const int32_t code = ctx->session.resultCode;
    if (CompileScriptCommand(ctx, 0) == kCompileSessionEnds) ctx->session.resultCode = code;
    s.commandCode.clear();
}

int32_t StartScriptSession(LineContext* ctx, bool commandTyped) {
    if (!ctx || !ctx->script) return kCompileNothing;
    ScriptState& s = *ctx->script;
    if (s.scriptName.empty()) return kCompileNothing;
    const std::string path = ScriptFilePath(s.scriptName);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        LogText(ctx, "Script not found: " + path);
        return kCompileNothing;
    }
    std::string reason;
    if (int bad = CheckScriptFile(path, &reason)) {
        char text[600];
        std::snprintf(text, sizeof text, "Script %s refused, line %d: %s", path.c_str(), bad, reason.c_str());
        LogText(ctx, text);
        return kCompileNothing;
    }
    // The caller typed a command while the answering machine spoke: that command is the program.
    if (commandTyped && !s.Current().Empty()) return 0;
    int32_t r = EnterScriptSection(ctx, "START");
    if (r == kEventKeyCommand) return 0;  // a command typed during the greeting is the program
    if (r != 0) return r;
    if (!s.Slot(kSlotBegin).Empty()) {
        s.Current() = s.Slot(kSlotBegin);
        PostScriptCommand(ctx, "BEGIN");
    }
    return 0;
}

int PollScriptCommand(LineContext* ctx) {
    if (!ctx || !ctx->script || !ctx->script->line) return 0;
    return ctx->script->line->PollKeys() == 0 ? 0 : kEventKeyCommand;
}

}  // namespace voice
