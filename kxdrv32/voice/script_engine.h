// The answering-script engine of a line: the compiler that turns one command block of the line's
// .kxa script into the current program, and the interpreter that runs it on the call.
//
// A session that runs a script makes the call's ScriptLine (VoiceScriptLine on a voice modem) and
// a ScriptSession over it (the script state, attached to the line's context as ctx->script; the
// line must outlive it), starts it (StartScriptSession: the whole script is checked, the section
// START entered and its greeting played) and runs the program (RunScriptProgram). A script that
// is refused leaves the call to the plain answering machine.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "kxdrv32/voice/script_line.h"
#include "kxdrv32/voice/script_program.h"

struct LineContext;

namespace voice {

// Results of CompileScriptCommand.
constexpr int32_t kCompileReady = 0;
constexpr int32_t kCompileNothing = -1;
constexpr int32_t kCompileModeRead = -2;
constexpr int32_t kCompileSessionEnds = -11111;

// Session result codes of the script engine.
constexpr int32_t kScriptResultAborted = 8;
constexpr int32_t kScriptResultNoMemory = 11;
constexpr int32_t kScriptResultLogBook = 55;
constexpr int32_t kScriptResultFaxAnswer = 64;
constexpr int32_t kScriptResultModemAnswer = 65;
constexpr int32_t kScriptResultLineDropped = 66;
constexpr int32_t kScriptResultShortMessage = 67;
constexpr int32_t kScriptResultFaxCalling = 68;
constexpr int32_t kScriptResultCannotOpen = 75;
constexpr int32_t kScriptResultLimit = 83;
constexpr int32_t kScriptResultTooManyTries = 84;
constexpr int32_t kScriptResultRefused = 85;  // the script does not compile

// Results of RunScriptProgram.
constexpr int32_t kRunEnded = 0;
constexpr int32_t kRunSessionCode = 1;
constexpr int32_t kRunHandoff = 12;

// The script state of a line for one session: made zeroed, attached to ctx->script, detached and
// freed with the session.
class ScriptSession {
public:
    ScriptSession(LineContext* ctx, ScriptLine* line, std::string scriptName);
    ~ScriptSession();
    ScriptSession(const ScriptSession&) = delete;
    ScriptSession& operator=(const ScriptSession&) = delete;
    ScriptState& State() { return *state_; }

private:
    LineContext* ctx_;
    std::unique_ptr<ScriptState> state_;
};

// Compiles the command in ctx->script->commandCode (keyed = 0) or the command typed into the key
// buffer (keyed = 1) into the current program: kCompileReady, kCompileNothing, kCompileModeRead,
// or kCompileSessionEnds with the session result code set.
int32_t CompileScriptCommand(LineContext* ctx, int keyed);

// Runs the current program: kRunEnded, kRunSessionCode (the session result code holds the
// outcome), kRunHandoff, or the failure of a voice or fax operation.
int32_t RunScriptProgram(LineContext* ctx);

// The start of a script session: checks the whole script (a fault is logged with its line and
// reason), then enters the section START. 0: the current program is ready to run (it may be
// empty); kCompileNothing: no script, or the script is refused, and the line answers as the plain
// answering machine; kCompileSessionEnds: the session ends with the session result code set.
// With `commandTyped` (a key command typed before the script started, compiled into the current
// program) the section is not entered again: the command runs.
int32_t StartScriptSession(LineContext* ctx, bool commandTyped = false);

// Reads the MODE line of the section START, so that keys typed before the script starts (during
// the answering machine's greeting) form its commands; without one a command ends with '#'.
void ReadStartModeLine(LineContext* ctx);

// Enters a section as GOTO does without its waiting step: reads its MODE line, compiles its special
// blocks, plays its greeting and puts BEGIN (or nothing) into the current program. 0, or the
// result RunScriptProgram would return.
int32_t EnterScriptSection(LineContext* ctx, std::string_view section);

// 15 when the typed keys form a complete command that compiled; otherwise 0.
int PollScriptCommand(LineContext* ctx);

// Keys typed on the phone as the voice layer hands them over: the keyed compile. 0 when a program
// is ready; the keys left over go back to `leftover`.
int CompileTypedKeys(LineContext* ctx, std::string_view keys, std::string* leftover);

// The script variables (%phone, %DTMF, %1 ...) of `text`, cut to `outLength` - 1 characters.
std::string ExpandScriptVariables(LineContext* ctx, std::string_view text, size_t outLength);

// Checks the whole script: 0, or the 1-based line of the first fault with its reason.
int CheckScriptFile(const std::string& path, std::string* reason);

// The path of the line's script: a bare name in the data folder's service folder.
std::string ScriptFilePath(std::string_view scriptName);

}  // namespace voice
