// Reads and writes of movrafax.ini for the main program's settings model. A read never fails: a
// missing file or key gives the default. Every key found absent is remembered with the default the
// model took, and WriteAbsentDefaults puts all of them into the file in one locked step, so that
// the engine and the other programs read the same values the main program works with.
#pragma once

#include <stdint.h>

#include <functional>
#include <string>
#include <string_view>

#include "client/common/message_dialogs.h"

namespace movrafax {

int32_t LoadInt(std::string_view section, std::string_view key, int32_t def);
bool LoadBool(std::string_view section, std::string_view key, bool def);
std::string LoadString(std::string_view section, std::string_view key, std::string_view def);
bool KeyExists(std::string_view section, std::string_view key);

// Writes every remembered absent key that is still absent (another program may have written it
// meanwhile) in one locked rewrite of the file, then forgets them. False when the file could not be
// written; nothing is forgotten then.
bool WriteAbsentDefaults();
void ForgetAbsentDefaults();
size_t AbsentDefaultCount();

// The settings are written by the write-if-changed helpers; a failed write raises this.
struct TSettingsWriteError {
  std::string section;
  std::string key;
};
void SaveInt(std::string_view section, std::string_view key, int32_t value);
void SaveBool(std::string_view section, std::string_view key, bool value);
void SaveString(std::string_view section, std::string_view key, std::string_view value);

// A settings write of the window: a failure is told as the routine's error, and the window goes on.
template <class F>
void Guarded(const char* routine, F write) {
  try {
    write();
  } catch (const TSettingsWriteError& error) {
    kx::ShowErrorMsg(std::string("Error in ") + routine + ": cannot write " + error.section + " " + error.key);
  }
}

// Where the model's engine commands (" /c" after a settings change) go: the shared command sender
// for the current line; tests put a recorder in its place.
using TLineCommandSink = std::function<void(std::string_view command, int line)>;
extern TLineCommandSink SendLineCommand;
// Takes back a command the engine has not taken yet (true when it was still waiting).
using TLineCommandWithdrawal = std::function<bool(std::string_view command, int line)>;
extern TLineCommandWithdrawal WithdrawLineCommand;

}  // namespace movrafax
