// The interpreter's running state, shared by the files of its verbs (the line verbs, the message
// verbs, the file and program verbs).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kxdrv32/voice/script_engine.h"
#include "kxdrv32/voice/script_text.h"

struct LineContext;

namespace voice {

// What an operation asks of the run loop next.
enum class ScriptFlow { kNext, kRestart, kEnd };

struct ScriptRun {
    LineContext* ctx;
    ScriptState& s;
    ScriptLine& line;
    int32_t result = 0;
    bool breakCondition = false;
    int index = 0;  // of the current operation; a verb may move it (IF, ELSE)

    // The event mask of a play, record or wait.
    uint32_t EventMask(bool recordOrWait);
    // The common handling of a play or speak result.
    ScriptFlow VoiceResult(int r, const ScriptOp& op);
    // Ends the program with a session code and result 1.
    ScriptFlow EndWithCode(int32_t code);
    // PollScriptCommand: kRestart when a typed command was compiled, else kNext.
    ScriptFlow Poll();
    // A log book record of the session so far (an item played, a message recorded).
    void ItemRecord(int32_t result, int32_t code, bool userVariable);
    // Switches to a special program and restarts.
    ScriptFlow SwitchTo(ScriptSlot slot, const char* name);
};

void SetScriptSessionCode(LineContext* ctx, int32_t code);
int32_t ScriptSessionCode(LineContext* ctx);
// Adds a text to the call's event text (the comment of its log book record).
void AppendEventText(LineContext* ctx, std::string_view text, char separator);
// The call direction for the session's records.
int32_t ScriptCallKind(const ScriptState& s);

// The verbs of the other files.
ScriptFlow RunMessageVerb(ScriptRun& run, ScriptOp& op);      // PLAY_NEW ... PLAY_AGNPOS
ScriptFlow RunReportInfoVerb(ScriptRun& run, ScriptOp& op);   // PLAY_REP_INFO
ScriptFlow RunFileVerb(ScriptRun& run, ScriptOp& op);         // EXEC ... COPY, SET_VAR, SEND_EMAIL

// The second word of an operation's source line, variables expanded and one leading and one
// trailing double quote removed.
std::string SecondWord(LineContext* ctx, const ScriptOp& op);
// The source line past its verb and the blanks after it.
std::string_view AfterVerb(const ScriptOp& op);

}  // namespace voice
