// Commands from the desktop programs to the engine kxdrv32: a command text of engine switches
// (" /b" breaks the line's session, " /e" ends the engine, " /s:<file> /t:<number>" sends) is
// appended under the line's command lock to the text waiting in the line's shared record; without
// an engine on the line the engine is started with the command as its start-up command.
#pragma once

#include <stdint.h>

#include <optional>
#include <string>
#include <string_view>

#include "client/common/ini_file.h"

namespace kx {

enum class TEngineCommandResult {
  Sent,            // added to the line's waiting command text
  AlreadyWaiting,  // the same switches wait already and run once
  EngineStarted,   // no engine ran the line: kxdrv32 was started with the command
  EngineNotStarted,  // ... and could not be started (not told to the user)
  TooLong,         // refused whole: the waiting text has no room for it (the text says so)
  EngineBusy,      // the line's command lock could not be had in time (the text says so)
};

// Hands `parameters` (engine switches, each beginning with a blank by convention) to the engine
// of `line` (1-based). A refused command fills `errorText` (when given) with the language text
// the caller shows; the engine's start is not reported.
TEngineCommandResult SendEngineCommand(int line, std::string_view parameters, const std::string& programFolder,
                                       bool russian, const TIniFile* langIni, std::string* errorText);

// Touch-tone keys for the call on `line`, as the engine takes them from a "/y:" switch: while a
// "/y:" sent earlier still waits in the line's command text, the keys join that switch's keys
// (the engine takes one "/y:" per command text), so every key reaches it, in order; otherwise
// " /y:<keys>" goes as SendEngineCommand sends it.
TEngineCommandResult SendEngineKeys(int line, std::string_view keys, const std::string& programFolder, bool russian,
                                    const TIniFile* langIni, std::string* errorText);
// The waiting command text with the keys joined to its last "/y:" switch; empty when it has none
// or the result would not fit.
std::string JoinWaitingKeys(std::string_view pending, std::string_view keys);

// Takes back a command the engine of `line` has not taken yet (a play stopped before the engine
// began it): true when its switches still ended the waiting text and are gone from it. The
// engine runs a job whatever stop stands beside it in one text, so a stop alone cannot.
bool WithdrawEngineCommand(int line, std::string_view parameters);
// The waiting text without the switches of `text` at its end; nothing when they do not end it.
std::optional<std::string> WithoutWaitingCommand(std::string_view pending, std::string_view text);

// The main program's command sender: SendEngineCommand with the unit's program folder and
// language, showing a refusal to the user. A call made while another is in progress (from a
// message handled meanwhile) is dropped.
TEngineCommandResult SendEngineCommandForLine(std::string_view parameters, int line);

// The line state the engine publishes for `line` (its record's first field); 0 without a record.
int32_t EngineLineState(int line);

// An argument of a command text (a file name, a text): in double quotes, an inner quote doubled,
// so that it passes whole as one argument. Every argument goes through it.
std::string CommandArgument(std::string_view text);
// A number to dial as an argument: only the dial characters (digits, A-D, * # + , ! @ and the
// modifiers W P T) are kept, so that no text of a phonebook entry can become another switch.
std::string DialStringArgument(std::string_view number);

}  // namespace kx
