// The answering-script compiler: reads the line's .kxa file from its start on every compile and
// turns one command block into the current program (or one of the section's special programs).
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/core/settings/engine_settings.h"
#include "kxdrv32/voice/script_engine.h"
#include "kxdrv32/voice/script_text.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/data_folders.h"
#include "platform/paths/trusted_files.h"

namespace voice {

namespace {

using O = ScriptOperand;
constexpr std::array<int32_t, 4> kNoDefaults{};
constexpr std::array<int32_t, 4> kNavigation{20000, 0, 0, 0};

}  // namespace

const std::array<ScriptVerb, kScriptVerbCount> ScriptVerbTable = {{
    {kOpPlay, "PLAY", O::kText, kNoDefaults, true},
    {kOpRecord, "RECORD", O::kText, {15, 0, 0, 0}, false},
    {kOpSend, "SEND", O::kText, {1, 255, 0, 0}, false},
    {kOpReceive, "RECEIVE", O::kText, kNoDefaults, false},
    {kOpPlayNew, "PLAY_NEW", O::kNumbers, kNavigation, false},
    {kOpPlayBack, "PLAY_BACK", O::kNumbers, kNavigation, false},
    {kOpPlayPrev, "PLAY_PREV", O::kNumbers, kNavigation, false},
    {kOpPlayNext, "PLAY_NEXT", O::kNumbers, kNavigation, false},
    {kOpPlayAgn, "PLAY_AGN", O::kNumbers, kNavigation, false},
    {kOpPlayAgnPos, "PLAY_AGNPOS", O::kNone, kNoDefaults, false},
    {kOpWaitCmd, "WAIT_CMD", O::kNumbers, {20, 220, 0, 0}, false},
    {kOpGoto, "GOTO", O::kText, {30, 0, 0, 0}, false},
    {kOpExec, "EXEC", O::kRestOfLine, kNoDefaults, false},
    {kOpInfo, "INFO", O::kText, kNoDefaults, false},
    {kOpSendRepIn, "SEND_REP_IN", O::kNumbers, kNavigation, false},
    {kOpSendRepOut, "SEND_REP_OUT", O::kNumbers, kNavigation, false},
    {kOpSendSched, "SEND_SCHED", O::kNumbers, kNavigation, false},
    {kOpSetProtected, "SET_PROTECTED", O::kRunTime, kNoDefaults, false},
    {kOpSetGreeting, "SET_GREETING", O::kText, kNoDefaults, false},
    {kOpSpeakerphone, "SPEAKERPHONE", O::kNumbers, {600, 0, 0, 0}, false},
    {kOpPlayRepInfo, "PLAY_REP_INFO", O::kNumbers, kNoDefaults, false},
    {kOpPlayDtmf, "PLAY_DTMF", O::kText, kNoDefaults, false},
    {kOpRunModemCmd, "RUN_MODEM_CMD", O::kText, kNoDefaults, false},
    {kOpSetVar, "SET_VAR", O::kRunTime, kNoDefaults, false},
    {kOpSendEmail, "SEND_EMAIL", O::kRunTime, {8388608, 0, 0, 0}, false},
    {kOpSetOption, "SET_OPTION", O::kRunTime, kNoDefaults, false},
    {kOpAppend, "APPEND", O::kRunTime, kNoDefaults, false},
    {kOpDelete, "DELETE", O::kDelete, kNoDefaults, false},
    {kOpCopy, "COPY", O::kRunTime, kNoDefaults, false},
    {kOpIf, "IF", O::kRunTime, kNoDefaults, false},
    {kOpElse, "ELSE", O::kNone, kNoDefaults, false},
    {kOpEndIf, "ENDIF", O::kNone, kNoDefaults, false},
    {kOpHandoff, "HANDOFF", O::kNone, kNoDefaults, false},
    {kOpSay, "SAY", O::kText, kNoDefaults, true},
    {kOpSayFile, "SAY_FILE", O::kText, kNoDefaults, true},
    {kOpExecAndWait, "EXEC_AND_WAIT", O::kExecWait, kNoDefaults, false},
}};

const ScriptVerb* FindScriptVerb(int32_t opcode) {
    for (const ScriptVerb& v : ScriptVerbTable)
        if (v.opcode == opcode) return &v;
    return nullptr;
}

const ScriptVerb* FindScriptVerb(std::string_view upperName) {
    for (const ScriptVerb& v : ScriptVerbTable)
        if (upperName == v.name) return &v;
    return nullptr;
}

namespace {

constexpr int kMostHeaders = 22000;
constexpr int kMostCountedOps = 22000;
constexpr int kDefaultRepeatLimit = 5;
constexpr size_t kMostKeysScanned = 32;

// The script file read as the compiler reads it: pieces of at most 511 characters (a longer line
// goes on as the next one), CR dropped, a NUL ending its piece; every piece counts as a line.
class ScriptReader {
public:
    explicit ScriptReader(std::FILE* file) : file_(file) {}
    bool Next(std::string& line) {
        if (held_) {
            held_ = false;
            line = heldLine_;
            return true;
        }
        line.clear();
        int c = 0;
        size_t taken = 0;
        bool any = false;
        while (taken < kScriptLineChars && (c = std::fgetc(file_)) != EOF) {
            any = true;
            ++taken;
            if (c == '\n') break;
            if (c != '\r') line += static_cast<char>(c);
        }
        if (!any) return false;
        if (size_t nul = line.find('\0'); nul != std::string::npos) line.resize(nul);
        ++number_;
        return true;
    }
    // The line is read again by the next Next.
    void Hold(const std::string& line) {
        held_ = true;
        heldLine_ = line;
    }
    int Number() const { return number_; }

private:
    std::FILE* file_;
    int number_ = 0;
    bool held_ = false;
    std::string heldLine_;
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

enum class SectionSearch { kFound, kMissing, kTooManyHeaders };

// Reads on to the header of the section (the first that names it, letters compared without case).
SectionSearch FindSection(ScriptReader& reader, std::string_view section) {
    const std::string wanted = "[" + platform::Cp1251UpperText(section) + "]";
    std::string line;
    int headers = 0;
    for (;;) {
        if (!reader.Next(line)) return SectionSearch::kMissing;
        if (line.empty() || line[0] != '[') continue;
        if (++headers > kMostHeaders) return SectionSearch::kTooManyHeaders;
        if (platform::Cp1251UpperText(line.substr(0, wanted.size())) == wanted) return SectionSearch::kFound;
    }
}

size_t SkipBlanks(std::string_view line, size_t pos) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    return pos;
}

// A blank-separated word from `pos`; `pos` moves past it.
std::string_view Word(std::string_view line, size_t& pos) {
    pos = SkipBlanks(line, pos);
    size_t end = pos;
    while (end < line.size() && line[end] != ' ') ++end;
    std::string_view w = line.substr(pos, end - pos);
    pos = end;
    return w;
}

void SetSessionCode(LineContext* ctx, int32_t code) { ctx->session.resultCode = code; }

void Log(LineContext* ctx, std::string_view cp1251Text) { LogText(ctx, platform::Cp1251ToUtf8(cp1251Text)); }

void ShowSection(LineContext* ctx, const ScriptState& s) {
    if (LineRecord* r = ctx->statusRecord) SetRecordText(r->scriptSection, s.sectionName);
}

void ShowCommand(LineContext* ctx, std::string_view code) {
    if (LineRecord* r = ctx->statusRecord) {
        SetRecordText(r->scriptCommand, code);
        SetRecordText(r->dtmfReceived, code);
    }
}

bool HasOperation(const ScriptProgram& p, int32_t opcode) {
    for (const ScriptOp& op : p.ops) {
        if (op.opcode == kOpEnd) return false;
        if (op.opcode == opcode) return true;
    }
    return false;
}

bool IsHeaderLine(const std::string& line) { return !line.empty() && (line[0] == '=' || line[0] == '['); }

// Whole-number params after the operand: at most four, a word that is no number gives 0.
void ReadNumbers(std::string_view line, size_t pos, int32_t* params) {
    for (int i = 0; i < 4; ++i) {
        std::string_view w = Word(line, pos);
        if (w.empty()) return;
        params[i] = LeadingNumber(w);
    }
}

void CopyOperand(ScriptOp& op, std::string_view text) {
    const size_t n = std::min(text.size(), sizeof op.operand - 1);
    // An empty operand may have no data at all.
    if (n) std::memcpy(op.operand, text.data(), n);
    op.operand[n] = 0;
}

int32_t DefaultBeep(LineContext* ctx) {
    int32_t len = ReadSetting(ctx, [](const LineSettings& s) { return s.speakToneLen; });
    return len;
}

}  // namespace

std::string_view ReadScriptOperand(std::string_view line, size_t& pos) {
    pos = SkipBlanks(line, pos);
    if (pos < line.size() && line[pos] == '"') {
        const size_t start = pos + 1;
        size_t close = line.find('"', start);
        if (close == std::string_view::npos || close >= static_cast<size_t>(kScriptQuoteLimit)) {
            // No closing quote in time: the operand takes what stands before the limit.
            const size_t end = std::min(line.size(), static_cast<size_t>(kScriptQuoteLimit));
            pos = line.size();
            return start < end ? line.substr(start, end - start) : std::string_view{};
        }
        pos = close + 1;
        return line.substr(start, close - start);
    }
    return Word(line, pos);
}

bool CompileScriptLine(LineContext* ctx, std::string_view line, int lineNumber, ScriptOp& op) {
    size_t pos = 0;
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    size_t end = pos;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
    if (end == pos) return false;
    const std::string verbName = platform::Cp1251UpperText(line.substr(pos, end - pos));
    const ScriptVerb* verb = FindScriptVerb(verbName);
    if (!verb) return false;
    std::memset(&op, 0, sizeof op);
    op.opcode = verb->opcode;
    op.line = lineNumber;
    const size_t n = std::min(line.size(), static_cast<size_t>(kScriptLineChars));
    std::memcpy(op.source, line.data(), n);
    std::copy(verb->defaults.begin(), verb->defaults.end(), op.params);
    if (verb->beepDefault) op.params[0] = ctx ? DefaultBeep(ctx) : 165;
    pos = end;
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    switch (verb->operand) {
    case O::kText: {
        CopyOperand(op, ReadScriptOperand(line, pos));
        ReadNumbers(line, pos, op.params);
        break;
    }
    case O::kNumbers:
        ReadNumbers(line, pos, op.params);
        break;
    case O::kNone:
    case O::kRunTime:
        break;
    case O::kRestOfLine:
        CopyOperand(op, line.substr(pos));
        break;
    case O::kDelete:
        if (pos < line.size() && line[pos] == '"')
            CopyOperand(op, ReadScriptOperand(line, pos));
        else
            CopyOperand(op, line.substr(pos));
        break;
    case O::kExecWait: {
        std::string_view seconds = Word(line, pos);
        op.params[0] = LeadingNumber(seconds);
        if (op.params[0] <= 0) op.params[0] = 10;
        CopyOperand(op, line.substr(SkipBlanks(line, pos)));
        break;
    }
    }
    return true;
}

namespace {

// One compile: the limits of SEND, GOTO and EXEC count within it.
struct Compile {
    LineContext* ctx;
    ScriptState& s;
    ScriptReader& reader;
    int counts[3] = {};

    // Compiles the block after a header into the current program: false when a limit ended it
    // (session code 83 set).
    bool Block(bool ordinary) {
        ScriptProgram& p = s.Current();
        std::memset(&p, 0, sizeof p);
        ShowSection(ctx, s);
        (void)ordinary;
        std::string line;
        int used = 0;
        while (reader.Next(line)) {
            if (IsHeaderLine(line)) {
                reader.Hold(line);
                break;
            }
            if (used >= kScriptProgramOps || line.empty() || line[0] == ';') continue;
            ScriptOp& op = p.ops[used];
            if (!CompileScriptLine(ctx, line, reader.Number(), op)) continue;
            int counted = op.opcode == kOpSend ? 0 : op.opcode == kOpGoto ? 1
                        : (op.opcode == kOpExec || op.opcode == kOpExecAndWait) ? 2 : -1;
            if (counted >= 0 && ++counts[counted] > kMostCountedOps) {
                std::memset(&op, 0, sizeof op);
                SetSessionCode(ctx, kScriptResultLimit);
                return false;
            }
            ++used;
        }
        return true;
    }

    void Store(ScriptSlot slot) {
        s.Slot(slot) = s.Current();
        std::memset(&s.Current(), 0, sizeof(ScriptProgram));
    }
};

void ClearProgram(ScriptState& s, ScriptSlot slot) { std::memset(&s.Slot(slot), 0, sizeof(ScriptProgram)); }

// The MODE header line: the typing rule and the greeting.
void ReadModeLine(ScriptState& s, std::string_view line, size_t pos) {
    ClearProgram(s, kSlotBegin);
    ClearProgram(s, kSlotCurrent);
    ClearProgram(s, kSlotDefault);
    ClearProgram(s, kSlotBreak);
    s.defaultRepeatCount = 0;
    s.defaultRepeatLimit = kDefaultRepeatLimit;
    std::string_view rule = Word(line, pos);
    size_t slash = rule.find('/');
    s.clearKey = slash != std::string_view::npos && slash + 1 < rule.size()
                     ? static_cast<unsigned char>(platform::Cp1251Upper(rule[slash + 1]))
                     : 0;
    if (!rule.empty() && std::isdigit(static_cast<unsigned char>(rule[0]))) {
        s.commandMode = std::clamp(LeadingNumber(rule), 1, 31);
    } else {
        char k = rule.empty() ? '#' : platform::Cp1251Upper(rule[0]);
        if (!std::strchr("#*ABCD", k) || k == 0) k = '#';
        s.commandMode = static_cast<unsigned char>(k);
    }
    s.greeting = std::string(ReadScriptOperand(line, pos).substr(0, kGreetingChars));
}

bool TerminatorMode(const ScriptState& s) { return s.commandMode >= 32; }

// Takes the typed command out of the key buffer: false when the input holds no whole command.
bool TakeKeyedCommand(ScriptState& s) {
    std::string& keys = s.keyBuffer;
    if (!TerminatorMode(s)) {
        const size_t n = std::min(keys.size(), static_cast<size_t>(s.commandMode));
        s.commandCode = keys.substr(0, n);
        keys.erase(0, n);
        return true;
    }
    const size_t scan = std::min(keys.size(), kMostKeysScanned);
    const size_t at = keys.substr(0, scan).find(static_cast<char>(s.commandMode));
    if (at == std::string::npos) return false;
    s.commandCode = keys.substr(0, at + 1);
    keys.erase(0, at + 1);
    return true;
}

}  // namespace

std::string ScriptFilePath(std::string_view scriptName) {
    const std::string name = platform::Cp1251ToUtf8(scriptName);
    if (name.find('\\') == std::string::npos && name.find('/') == std::string::npos)
        return DataFilePath(platform::kServiceFolderName, name);
    return ScriptPathToLinux(name);
}

bool ScriptSectionExists(LineContext* ctx, std::string_view section) {
    if (!ctx || !ctx->script) return false;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(ScriptFilePath(ctx->script->scriptName).c_str(), "rb"));
    // A script that cannot be read is the compiler's to report.
    if (!file) return true;
    ScriptReader reader(file.get());
    return FindSection(reader, section.substr(0, kSectionNameChars)) != SectionSearch::kMissing;
}

void PostScriptCommand(LineContext* ctx, std::string_view name) {
    Log(ctx, ")Cmd=" + std::string(name));
    ShowCommand(ctx, name);
}

int32_t CompileScriptCommand(LineContext* ctx, int keyed) {
    if (!ctx || !ctx->script) return kCompileNothing;
    ScriptState& s = *ctx->script;
    if (ctx->sessionLog.callerListVerdict != 0) return kCompileReady;
    if (s.commandCode.rfind("MODE", 0) == 0) s.greeting.clear();
    if (keyed && !TakeKeyedCommand(s)) return kCompileNothing;
    if (s.scriptName.empty()) return kCompileNothing;
    const std::string path = ScriptFilePath(s.scriptName);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return kCompileNothing;
    if (TerminatorMode(s) && !s.commandCode.empty()) s.commandCode.pop_back();

    // A script starts programs and mails files: one that another user could have written is
    // never run.
    std::string why;
    const int fd = platform::OpenTrustedFile(path, &why);
    std::unique_ptr<std::FILE, FileCloser> file(fd >= 0 ? fdopen(fd, "rb") : nullptr);
    if (fd >= 0 && !file) close(fd);
    if (fd < 0) LogText(ctx, "!! Script refused, " + path + " may not be run: " + why);
    if (!file) {
        ctx->sessionLog.errorFile = platform::Cp1251ToUtf8(s.scriptName);
        SetSessionCode(ctx, kScriptResultCannotOpen);
        return kCompileSessionEnds;
    }
    ScriptReader reader(file.get());
    Compile compile{ctx, s, reader};

    switch (FindSection(reader, s.sectionName)) {
    case SectionSearch::kFound:
        break;
    case SectionSearch::kMissing:
        return kCompileNothing;
    case SectionSearch::kTooManyHeaders:
        SetSessionCode(ctx, kScriptResultLimit);
        return kCompileSessionEnds;
    }

    std::string line;
    const bool modeSought = s.commandCode == "MODE";
    const std::string code = platform::Cp1251UpperText(s.commandCode);
    int commands = 0;
    while (reader.Next(line)) {
        if (line.empty()) continue;
        if (line[0] == '[') break;
        if (line[0] != '=') continue;
        if (++commands > kMostHeaders) {
            SetSessionCode(ctx, kScriptResultLimit);
            return kCompileSessionEnds;
        }
        size_t pos = 1;
        size_t end = pos;
        while (end < line.size() && line[end] != ' ') ++end;
        const std::string word = platform::Cp1251UpperText(std::string_view(line).substr(pos, end - pos));
        pos = end;
        ScriptSlot special = kScriptSlots;
        if (!modeSought) {
            if (word == "DEFAULT") special = kSlotDefault;
            else if (word == "BREAK") special = kSlotBreak;
            else if (word == "BEGIN") special = kSlotBegin;
            else if (word == "SENDFAX") special = kSlotSendFax;
            else if (word == "RECFAX") special = kSlotRecFax;
        }
        if (special != kScriptSlots) {
            if (special == kSlotDefault) {
                std::string_view limit = Word(line, pos);
                s.defaultRepeatLimit = !limit.empty() && std::isdigit(static_cast<unsigned char>(limit[0]))
                                           ? LeadingNumber(limit)
                                           : kDefaultRepeatLimit;
            }
            if (!compile.Block(false)) return kCompileSessionEnds;
            compile.Store(special);
            continue;
        }
        if (word != code) continue;
        if (modeSought) {
            ReadModeLine(s, line, pos);
            if (s.line) {
                const bool term = TerminatorMode(s);
                s.line->SetKeyRule(term ? 0 : s.commandMode, term ? static_cast<char>(s.commandMode) : '#',
                                   static_cast<char>(s.clearKey));
            }
            return kCompileModeRead;
        }
        if (!compile.Block(true)) return kCompileSessionEnds;
        // The code of a command that opens a mailbox is its password: it never reaches the log,
        // the line record or the log book's comment.
        if (HasOperation(s.Current(), kOpSetProtected)) s.commandCode.assign(s.commandCode.size(), '*');
        if (keyed) Log(ctx, "ToneCmd=" + s.commandCode);
        ShowCommand(ctx, s.commandCode);
        s.defaultRepeatCount = 0;
        return kCompileReady;
    }

    if (!keyed) {
        s.defaultRepeatCount = 0;
        return kCompileNothing;
    }
    Log(ctx, "ToneCmd=" + s.commandCode);
    if (++s.defaultRepeatCount > s.defaultRepeatLimit) {
        ClearProgram(s, kSlotCurrent);
        ClearProgram(s, kSlotDefault);
        SetSessionCode(ctx, kScriptResultTooManyTries);
        return kCompileSessionEnds;
    }
    if (s.Slot(kSlotDefault).Empty()) return kCompileNothing;
    s.Current() = s.Slot(kSlotDefault);
    PostScriptCommand(ctx, "DEFAULT");
    return kCompileReady;
}

int CompileTypedKeys(LineContext* ctx, std::string_view keys, std::string* leftover) {
    if (!ctx || !ctx->script) return kCompileNothing;
    ScriptState& s = *ctx->script;
    s.keyBuffer = std::string(keys.substr(0, kScriptKeyChars));
    int r = CompileScriptCommand(ctx, 1);
    if (leftover) *leftover = s.keyBuffer;
    return r;
}

}  // namespace voice

namespace voice {

namespace {

std::string CallerDigits(LineContext* ctx, const ScriptState& s) {
    std::string number;
    if (s.incomingCall) {
        std::lock_guard lock(ctx->textsLock);
        number = ctx->callerId.number;
    } else {
        number = ctx->session.dialNumber;
    }
    std::string digits;
    for (char c : number) {
        if (c == ']') break;
        if ((c >= '0' && c <= '9') || c == 'x' || c == 'X') digits += c;
    }
    return digits;
}

}  // namespace

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && platform::Cp1251EqualNoCase(text.substr(0, prefix.size()), prefix);
}

std::string ExpandScriptVariables(LineContext* ctx, std::string_view text, size_t outLength) {
    const size_t limit = outLength ? outLength - 1 : 0;
    std::string out;
    const ScriptState* s = ctx ? ctx->script : nullptr;
    for (size_t i = 0; i < text.size() && out.size() < limit; ++i) {
        if (text[i] != '%' || !s) {
            out += text[i];
            continue;
        }
        std::string_view rest = text.substr(i + 1);
        std::string value;
        size_t used = 0;
        auto is = [&](std::string_view name) {
            if (!StartsWithNoCase(rest, name)) return false;
            used = name.size();
            return true;
        };
        if (is("phone")) value = CallerDigits(ctx, *s);
        else if (is("name")) value = platform::Utf8ToCp1251(ctx->session.company);
        else if (is("DTMF")) value = s->commandCode;
        else if (is("LastRecFile")) value = platform::Utf8ToCp1251(s->lastRecFile);
        else if (is("LastPlayedFile")) value = platform::Utf8ToCp1251(s->lastPlayedFile);
        else if (is("AnswerFile")) value = s->answerFile;
        else if (is("line")) value = std::to_string(ctx->lineNumber);
        else if (is("ExecResult")) value = s->execResult;
        else if (is("ExecAndWaitResult")) value = s->execAndWaitResult;
        else if (!rest.empty() && rest[0] >= '1' && rest[0] <= '9') {
            value = s->userVariables[rest[0] - '1'];
            used = 1;
        } else {
            out += '%';
            continue;
        }
        out += value;
        i += used;
    }
    if (out.size() > limit) out.resize(limit);
    return out;
}

int CheckScriptFile(const std::string& path, std::string* reason) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    auto fault = [&](int line, const char* why) {
        if (reason) *reason = why;
        return line;
    };
    if (!file) return fault(1, "the script cannot be opened");
    ScriptReader reader(file.get());
    std::string line;
    bool inBlock = false, hasStart = false;
    int ifDepth = 0, blockLine = 0, headers = 0;
    std::set<std::string> sections;                 // upper-cased
    std::vector<std::pair<int, std::string>> jumps;  // GOTOs to a name as written, upper-cased
    auto endBlock = [&]() -> int {
        if (inBlock && ifDepth > 0) return fault(blockLine, "IF without ENDIF");
        return 0;
    };
    while (reader.Next(line)) {
        const int n = reader.Number();
        if (line.empty()) continue;
        if (line[0] == '[') {
            if (int bad = endBlock()) return bad;
            inBlock = false;
            if (++headers > kMostHeaders) return fault(n, "too many section headers");
            const size_t close = line.find(']');
            if (close == std::string::npos) return fault(n, "section header without ']'");
            if (close - 1 > kSectionNameChars) return fault(n, "section name longer than 63 characters");
            const std::string name = platform::Cp1251UpperText(line.substr(1, close - 1));
            if (name == "START") hasStart = true;
            sections.insert(name);
            continue;
        }
        if (line[0] == '=') {
            if (int bad = endBlock()) return bad;
            inBlock = true;
            ifDepth = 0;
            blockLine = n;
            continue;
        }
        if (!inBlock || line[0] == ';') continue;
        size_t pos = 0;
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
        if (pos == line.size()) continue;
        ScriptOp op;
        if (!CompileScriptLine(nullptr, line, n, op)) return fault(n, "unknown verb");
        const size_t quote = line.find('"');
        if (quote != std::string::npos && quote < static_cast<size_t>(kScriptQuoteLimit)) {
            const size_t close = line.find('"', quote + 1);
            if (close == std::string::npos || close >= static_cast<size_t>(kScriptQuoteLimit))
                return fault(n, "a quoted operand not closed before character 400");
        }
        if (op.opcode == kOpGoto) {
            // A name with a variable is known only on the call.
            const std::string_view target(op.operand);
            if (target.empty()) return fault(n, "GOTO names no section");
            if (target.find('%') == std::string_view::npos)
                jumps.emplace_back(n, platform::Cp1251UpperText(target.substr(0, kSectionNameChars)));
        }
        if (op.opcode == kOpIf) ++ifDepth;
        if (op.opcode == kOpElse && ifDepth == 0) return fault(n, "ELSE without IF");
        if (op.opcode == kOpEndIf && ifDepth-- == 0) return fault(n, "ENDIF without IF");
    }
    if (int bad = endBlock()) return bad;
    if (!hasStart) return fault(reader.Number() > 0 ? reader.Number() : 1, "no section [Start]");
    for (const auto& [jumpLine, target] : jumps)
        if (!sections.count(target)) return fault(jumpLine, "GOTO to a section the script lacks");
    return 0;
}

}  // namespace voice
