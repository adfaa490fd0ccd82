// The file, program, variable and e-mail verbs of answering scripts. Programs start from an
// argument vector split from the script's own text before any variable is expanded, so digits or
// a caller's name in a variable are one argument each and never a command; file verbs write only
// inside the suite's message, greeting and script folders.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/session/session_end.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/core/settings/engine_settings.h"
#include "kxdrv32/voice/script_run.h"
#include "kxdrv32/voice/script_speech.h"
#include "kxdrv32/voice/wave_editing.h"
#include "platform/codepage/codepage.h"
#include "platform/process/command_line.h"
#include "platform/process/process.h"

namespace voice {

namespace {

constexpr int kPortAbortResult = -9999;

// The argument vector of a script's command line: split first, then each argument expanded. A
// program path that would take a variable is refused.
bool ScriptArguments(LineContext* ctx, std::string_view commandLine, std::vector<std::string>& argv) {
    argv = platform::SplitCommandLine(platform::Cp1251ToUtf8(commandLine));
    if (argv.empty()) return false;
    if (argv[0].find('%') != std::string::npos) {
        LogText(ctx, "Program path with a variable refused: " + argv[0]);
        return false;
    }
    for (size_t i = 1; i < argv.size(); ++i)
        argv[i] = platform::Cp1251ToUtf8(ExpandScriptVariables(ctx, platform::Utf8ToCp1251(argv[i]), 1040));
    for (char& c : argv[0])
        if (c == '\\') c = '/';
    return true;
}

ScriptFlow Exec(ScriptRun& run, ScriptOp& op) {
    std::vector<std::string> argv;
    int code = 2;
    if (ScriptArguments(run.ctx, op.operand, argv)) {
        platform::Process program;
        code = platform::WindowsErrorCode(program.Start(argv));
        if (code == 0) program.Detach();
    }
    run.s.execResult = std::to_string(code);
    if (code != 0) {
        char text[600];
        std::snprintf(text, sizeof text, "CreateProcess Error %i '%s'", code, platform::Cp1251ToUtf8(op.operand).c_str());
        LogText(run.ctx, text);
    }
    return run.Poll();
}

ScriptFlow ExecAndWait(ScriptRun& run, ScriptOp& op) {
    std::vector<std::string> argv;
    int result = -1;
    int exitCode = 0;
    if (ScriptArguments(run.ctx, op.operand, argv)) {
        platform::Process program;
        if (int err = program.Start(argv)) {
            result = platform::WindowsErrorCode(err);
        } else {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(op.params[0]);
            for (;;) {
                if (program.Wait(55, &exitCode)) {
                    result = 0;
                    break;
                }
                if (run.ctx->requestWord.load() != kRequestNone) {
                    program.End(500);
                    result = kPortAbortResult;
                    break;
                }
                if (std::chrono::steady_clock::now() > deadline) {
                    program.End(500);
                    result = -1;
                    break;
                }
            }
        }
    }
    run.s.execResult = std::to_string(result);
    if (result == 0) run.s.execAndWaitResult = std::to_string(exitCode);
    return run.Poll();
}

ScriptFlow SetVar(ScriptRun& run, ScriptOp& op) {
    std::string_view rest = AfterVerb(op);
    if (rest.empty() || rest[0] != '%') return ScriptFlow::kNext;
    size_t end = rest.find(' ');
    std::string_view name = rest.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
    std::string_view value = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
    while (!value.empty() && value[0] == ' ') value.remove_prefix(1);
    std::string expanded = ExpandScriptVariables(run.ctx, value, kScriptLineChars + 1);
    SpeechFields f = CallSpeechFields(run.ctx);
    std::string text = platform::Utf8ToCp1251(ExpandSpeechTemplate(run.ctx, ScriptUtf8(expanded), 512, f));
    std::snprintf(op.operand, sizeof op.operand, "%s", text.c_str());
    ScriptState& s = run.s;
    auto starts = [&](std::string_view key) { return StartsWithNoCase(name, key); };
    auto cut = [&](size_t n) { return text.substr(0, n); };
    if (starts("EmailText")) s.emailText = cut(kEmailTextChars);
    else if (starts("EmailAddress")) s.emailAddress = cut(kUserVariableChars);
    else if (starts("EmailSubj")) s.emailSubj = cut(kUserVariableChars);
    else if (starts("EmailFromAddress")) s.emailFromAddress = cut(kUserVariableChars);
    else if (starts("EmailFromName")) s.emailFromName = cut(kUserVariableChars);
    else if (starts("LastRecFile")) s.lastRecFile = platform::Cp1251ToUtf8(cut(kUserVariableChars));
    else if (starts("AnswerFile")) s.answerFile = cut(kUserVariableChars);
    else if (starts("CompletionCode")) s.completionCode = cut(kUserVariableChars);
    else if (starts("StartSectionRep")) s.startSectionRep = cut(kSectionNameChars);
    else {
        const int32_t n = LeadingNumber(name);
        if (n >= 1 && n <= 9) s.userVariables[static_cast<size_t>(n - 1)] = cut(kUserVariableChars);
    }
    return ScriptFlow::kNext;
}

// The two operands of APPEND and COPY, each quoted or one word; empty when one is missing.
bool TwoOperands(const ScriptOp& op, std::string& destination, std::string& source) {
    std::string_view rest = AfterVerb(op);
    size_t pos = 0;
    destination = std::string(ReadScriptOperand(rest, pos));
    source = std::string(ReadScriptOperand(rest, pos));
    return !destination.empty() && !source.empty();
}

ScriptFlow Append(ScriptRun& run, ScriptOp& op) {
    std::string destination, source;
    if (!TwoOperands(op, destination, source)) return ScriptFlow::kNext;
    const std::string to = ResolveScriptFilePath(run.ctx, ExpandScriptVariables(run.ctx, destination, 260), ScriptPathUse::kWrite);
    const std::string from = ResolveScriptFilePath(run.ctx, ExpandScriptVariables(run.ctx, source, 260), ScriptPathUse::kRead);
    if (to.empty() || from.empty()) return ScriptFlow::kNext;
    const int32_t format = ReadSetting(run.ctx, [](const LineSettings& s) { return s.wavFormat; });
    if (int r = AppendWavFile(run.ctx, to, from, format)) LogText(run.ctx, "Append error " + std::to_string(r) + ": " + to);
    return ScriptFlow::kNext;
}

ScriptFlow Copy(ScriptRun& run, ScriptOp& op) {
    std::string destination, source;
    if (!TwoOperands(op, destination, source)) return ScriptFlow::kNext;
    std::string to = ExpandScriptVariables(run.ctx, destination, 260);
    const std::string from = ResolveScriptFilePath(run.ctx, ExpandScriptVariables(run.ctx, source, 260), ScriptPathUse::kRead);
    if (!to.empty() && (to.back() == '\\' || to.back() == '/'))
        to += platform::Utf8ToCp1251(std::filesystem::path(from).filename().string());
    const std::string target = ResolveScriptFilePath(run.ctx, to, ScriptPathUse::kWrite);
    if (target.empty() || from.empty()) return ScriptFlow::kNext;
    LogText(run.ctx, "Copy file  " + from + "  to  " + target);
    std::error_code ec;
    std::filesystem::copy_file(from, target, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) LogText(run.ctx, "Copy file error " + std::to_string(platform::WindowsErrorCode(ec.value())));
    return ScriptFlow::kNext;
}

ScriptFlow Delete(ScriptRun& run, ScriptOp& op) {
    const std::string file = ResolveScriptFilePath(run.ctx, ExpandScriptVariables(run.ctx, op.operand, 512), ScriptPathUse::kWrite);
    if (file.empty()) return ScriptFlow::kNext;
    LogText(run.ctx, "Delete  file: " + file);
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return ScriptFlow::kNext;
}

template <size_t N>
void Field(char (&field)[N], std::string_view text) {
    const size_t n = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), n);
    field[n] = 0;
}

// The e-mail of SEND_EMAIL: its texts from the script's variables, attachments only among the
// suite's own messages (a script's list may hold variables, so no other file can be sent away).
ScriptFlow SendEmail(ScriptRun& run, ScriptOp& op) {
    ScriptState& s = run.s;
    auto task = std::make_unique<EmailTaskRecord>();
    std::memset(task.get(), 0, sizeof *task);
    Field(task->text, ExpandScriptVariables(run.ctx, s.emailText, kEmailTextChars + 1));
    Field(task->toAddress, s.emailAddress);
    Field(task->subject, ExpandScriptVariables(run.ctx, s.emailSubj, kUserVariableChars + 1));
    Field(task->fromAddress, s.emailFromAddress);
    Field(task->fromName, s.emailFromName);
    run.ctx->session.description = platform::Cp1251ToUtf8("Email Subj: " + std::string(task->subject));

    std::string_view rest = AfterVerb(op);
    size_t pos = 0;
    std::string list;
    if (rest.rfind("\"\"", 0) == 0) {
        pos = 2;
    } else {
        list = std::string(ReadScriptOperand(rest, pos)).substr(0, 2047);
    }
    while (pos < rest.size() && rest[pos] == ' ') ++pos;
    if (pos < rest.size() && rest[pos] >= '0' && rest[pos] <= '9') op.params[0] = LeadingNumber(rest.substr(pos));

    std::string attached;
    uintmax_t total = 0;
    size_t from = 0;
    while (!list.empty() && from <= list.size()) {
        size_t semi = list.find(';', from);
        std::string item = list.substr(from, semi == std::string::npos ? std::string::npos : semi - from);
        from = semi == std::string::npos ? list.size() + 1 : semi + 1;
        if (item.empty()) continue;
        const std::string path = ResolveScriptFilePath(run.ctx, ExpandScriptVariables(run.ctx, item, 260), ScriptPathUse::kMessage);
        std::error_code ec;
        if (path.empty() || !std::filesystem::is_regular_file(path, ec) || MessageFileKind(path) < 0) continue;
        total += std::filesystem::file_size(path, ec);
        attached += (attached.empty() ? "" : ";") + platform::Utf8ToCp1251(path);
    }
    if (total > static_cast<uintmax_t>(std::max(op.params[0], 0))) {
        LogText(run.ctx, "@ Files too long - is not sent: " + platform::Cp1251ToUtf8(attached));
        attached.clear();
    }
    Field(task->attachments, attached);
    AppendEventText(run.ctx, "Email: " + std::string(task->toAddress) + (attached.empty() ? "" : " +"), ' ');
    LogText(run.ctx, platform::Cp1251ToUtf8("From: " + std::string(task->fromName) + " <" + task->fromAddress + ">"));
    LogText(run.ctx, platform::Cp1251ToUtf8("To: " + std::string(task->toAddress)));
    LogText(run.ctx, platform::Cp1251ToUtf8("Subject: " + std::string(task->subject)));
    if (!attached.empty()) LogText(run.ctx, platform::Cp1251ToUtf8("File: " + attached));
    s.pendingEmail = std::move(task);
    run.ItemRecord(0, ScriptSessionCode(run.ctx), false);
    return ScriptFlow::kNext;
}

}  // namespace

ScriptFlow RunFileVerb(ScriptRun& run, ScriptOp& op) {
    switch (op.opcode) {
    case kOpExec:
        return Exec(run, op);
    case kOpExecAndWait:
        return ExecAndWait(run, op);
    case kOpSetVar:
        return SetVar(run, op);
    case kOpAppend:
        return Append(run, op);
    case kOpCopy:
        return Copy(run, op);
    case kOpDelete:
        return Delete(run, op);
    case kOpSendEmail:
        return SendEmail(run, op);
    default:
        return ScriptFlow::kNext;
    }
}

}  // namespace voice
