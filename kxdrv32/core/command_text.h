// Command texts: the one syntax of the engine's command line and of the EngineCommandText that the
// desktop programs leave in a line record. Tokens are separated by blanks; "/x..." is a switch
// selected by the letter x in lower case, any other token (an absolute path among them) a document
// to send. A quoted argument
// may hold blanks and ends at the next double quote (a doubled quote inside is one quote); what
// follows the closing quote without a blank is read on (a page range after a document, a
// dialling location after a number). Texts are UTF-8 here; the record holds them in
// Windows-1251.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kxdrv32/core/engine_job_block.h"

struct LineContext;

// Commands of the line window (WM_COMMAND, low word of wParam).
enum LineCommand : int {
  kCmdCloseEngine = 2,
  kCmdHelp = 3,
  kCmdStop = 4,
  kCmdSendChosenFile = 5,
  kCmdReceiveFromStatus = 6,
  kCmdDebugWindow = 8,
  kCmdChooseFile = 9,
  kCmdRecordFromStatus = 12,
  kCmdStatusWindow = 13,
  kCmdRunCommandText = 20,
  kCmdViewScale = 50,
  kCmdSend = 52,
  kCmdLeaveEngine = 53,
  kCmdApplySettings = 55,
  kCmdWaitForCalls = 56,
  kCmdReceiveNow = 57,
  kCmdDial = 58,
  kCmdPolling = 59,
  kCmdRecord = 60,
  kCmdModemDetect = 61,
  kCmdGoOnline = 62,
  kCmdAnswer = 63,
  kCmdListen = 64,
  kCmdModemSetup = 65,
  kCmdMemoryModem = 66,
  kCmdLendPort = 67,
};

// What one command text says, before it is applied to a line.
struct ParsedCommand {
  int32_t jobCode = kJobNone;  // the last job switch
  EngineJobBlock job;
  int32_t usrSubCommand = 0;   // /u: 1 when given without a number; 0 without /u
  bool answer = false, stop = false, apply = false, exit = false, endDial = false;
  bool keysGiven = false;
  std::string keys;            // /y:
  int32_t viewScale = 0;       // /g; 0 when none
  int32_t newMessageFlag = 0;  // /j: 1 clears the engine's new-message flag, 2 the caller-ID window
  bool showWindows = false;    // /h
  int32_t pageBufferKB = 0;    // /m; 0 when none
  bool desktop = false;        // /p
  int32_t privateTestNumber = 0;  // /p n
  int32_t lineNumber = 0;      // the first /#; 0 when none
};

ParsedCommand ParseCommandText(std::string_view text);

// Parses a command text into the line's context: requests, the job block and command code, and
// the engine-wide effects. The engine-start switches /h and /p act only when startUp is set. True
// when the text gave the line a job.
bool ParseEngineCommand(LineContext* ctx, std::string_view text, bool startUp = false);

// The argument readers, shared with the answering-script compiler. Each reads from the character
// after `pos` (the opening quote, or the character before the argument) up to the closing
// delimiter, the end of the text or `limit` characters, and returns the position just behind
// what it read. In a quoted argument a doubled quote stands for one.
size_t ParseQuotedArgument(std::string_view text, size_t quotePos, std::string* out);
size_t ParseDelimitedArgument(std::string_view text, size_t pos, std::string* out, size_t limit, char delimiter);

// The line a command text is for: the number of its first "/#" switch when above 0, else 1. Only
// a switch counts, not a "/#" inside a file name.
int LineCommandNumber(std::string_view text);

// The line window command that runs a job, and what its lParam carries.
enum class JobParam { kNone, kJobBlock, kSubCommand };
struct JobCommandEntry {
  int32_t jobCode;
  int windowCommand;
  JobParam param;
};
// The entry of a job code; null for a code without a command.
const JobCommandEntry* FindJobCommand(int32_t jobCode);
// The lParam of the job's message for the line (the job block itself stays in the context).
int64_t JobCommandParam(const LineContext* ctx, const JobCommandEntry& entry);

// Posts the window messages of the parsed command to the line window, in the order answer, stop,
// apply, view scale, job, exit.
void PostCommandMessages(LineContext* ctx, uint32_t lineWindow);
