// What the parts of the script engine share: reading operands from operation lines, the script
// folders and the confinement of the files a script names, and the small line-record helpers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kxdrv32/voice/script_program.h"

struct LineContext;

namespace voice {

// One operand from `pos` of a line: a quoted text (the quote closed before character 400) or a
// blank-separated word. `pos` moves past it.
std::string_view ReadScriptOperand(std::string_view line, size_t& pos);
// Compiles one operation line: false when it has no word or an unknown verb.
bool CompileScriptLine(LineContext* ctx, std::string_view line, int lineNumber, ScriptOp& op);
// Whether the line's script has the section (a script that cannot be read counts as having it:
// its compile reports why).
bool ScriptSectionExists(LineContext* ctx, std::string_view section);
// Shows and logs the name of a program switched to (DEFAULT, BEGIN, BREAK, SENDFAX, RECFAX).
void PostScriptCommand(LineContext* ctx, std::string_view name);

// A script's path written with '\' (and maybe a drive) as a Linux path: '\' becomes '/'.
std::string ScriptPathToLinux(std::string_view path);

// How a script's file operand is resolved.
enum class ScriptPathUse {
    kRead,    // played or tested: a bare name lies in the service folder, other paths as written
    kWrite,   // written, copied, appended to or deleted: only inside the suite's message,
              // greeting and script folders; "/" and ".." refused
    kFolder,  // a fax receive folder: empty or "*" is the line's received-files folder
    kMessage, // a message file sent away (an e-mail attachment): only inside the message folders;
              // a bare name lies in the line's received-files folder
};
// The full path (UTF-8) of a script's operand (Windows-1251), or empty when it is refused (the
// refusal is logged).
std::string ResolveScriptFilePath(LineContext* ctx, std::string_view operand, ScriptPathUse use);

// Whether `text` begins with `prefix`, letters compared without case (Windows-1251 or ASCII).
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// The operand's text as UTF-8.
std::string ScriptUtf8(std::string_view cp1251Text);

}  // namespace voice
