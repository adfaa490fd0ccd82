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

struct LineContext;

// Jobs a command asks for: the context's command code.
enum JobCode : int32_t {
  kJobNone = 0,
  kJobPortLending = 33,   // /!o
  kJobDial = 100,         // /d
  kJobModemDetect = 105,  // /i
  kJobListen = 107,       // /k
  kJobGoOnline = 108,     // /l
  kJobPolling = 111,      // /o
  kJobReceive = 114,      // /r
  kJobSend = 115,         // /s or a document
  kJobMemoryModem = 117,  // /u
  kJobRecord = 118,       // /v
  kJobModemSetup = 122,   // /z
};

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

constexpr int kJobFileMax = 263, kJobNumberMax = 127, kJobTextMax = 79;
constexpr int kInjectedKeysMax = 97;

// The parameters of the job a command asks for, kept in the line's context.
struct EngineJobBlock {
  int32_t kind = 0;  // 4 after /w, 8 after /wf; the line thread adds its own bits
  std::string file;  // document to send
  std::string number;  // phone number, or a ';'-separated list
  int32_t location = 0;  // dialling location for the job's call
  uint16_t firstPage = 1, lastPage = 255;
  int32_t voiceValue = -1;  // /v:n; -1 = the line's default devices
  int32_t userNumber = 0, userGiven = 0;  // /x:n
  int32_t flags = 0;  // /a:n with bit 31 set
  std::string senderText;        // /a text
  std::string remoteNumberText;  // /tc: the other side's number as it is shown
  // Named in a file of a service that any member of its group may write and that names no
  // requester (a command text of its line record, a job of its schedule): the document is sent
  // only from a shared folder.
  bool fromSharedFile = false;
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
