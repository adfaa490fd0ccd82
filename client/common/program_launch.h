// How the desktop programs find each other's main windows and start each other: window search by
// class and caption prefix over the message layer, and programs started from argument vectors
// (never through a shell), with the system's error texts when a start fails.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

#include "client/common/ini_file.h"

namespace kx {

// Window ids of the message layer; 0 is no window.
using TWindowId = uint32_t;

// Class names longer than this never match: the system reads them into a buffer of that size.
inline constexpr size_t kMaxWindowClassChars = 126;

// The first window whose class equals `className` exactly and whose caption begins with
// `captionPrefix` (both case-sensitive); 0 when none. An empty prefix finds no window.
TWindowId FindAppWindow(std::string_view className, std::string_view captionPrefix);
// Every such window, in the system's order.
std::vector<TWindowId> FindAppWindows(std::string_view className, std::string_view captionPrefix);
// Posts the message to every such window (message and wParam 16-bit, lParam 32-bit, as the
// programs exchange them).
void PostToAppWindows(std::string_view className, std::string_view captionPrefix, uint16_t message, uint16_t wParam,
                      int32_t lParam);

// Show modes the callers pass (the programs place no windows of others, so the mode is advisory).
inline constexpr int kShowNormal = 1;
inline constexpr int kShowMinimized = 6;

// Starts argv[0] with the arguments argv[1..], detached, in this process's environment and
// folder; the caller does not wait. 0, or the system's error code (2 not found, 5 access
// denied, 8 no memory, ...).
int RunProgram(const std::vector<std::string>& argv, int showMode);

// The text of a failed start, from the MOVRAFAX section: msgFileNotFound for code 2, ErMes1 for
// 8 and 14, ErMes3 (with the code) for any other; `program` as the user sees it (in quotes).
std::string RunProgramErrorText(int code, std::string_view quotedProgram, bool russian, const TIniFile* langIni);

// `program` in double quotes (an inner quote doubled) unless it begins with one already: the form
// the error texts show.
std::string QuotedProgramName(std::string_view program);

// RunProgram of `program` (a path; a quoted form is unquoted) with `parameters`, shown normally
// or minimised. On failure `errorText` (when given) gets RunProgramErrorText; on success it is
// left as it was. Returns the error code.
int RunProgramEx(std::string_view program, const std::vector<std::string>& parameters, bool normal, bool russian,
                 const TIniFile* langIni, std::string* errorText);
// RunProgramEx with the unit's language; the code as a 16-bit value.
uint16_t ExecuteProgram(std::string_view program, const std::vector<std::string>& parameters, bool normal,
                        std::string* errorText);
// Opens a text file in the user's editor (xdg-open), shown normally.
int OpenInNotepad(const std::string& file);

}  // namespace kx
