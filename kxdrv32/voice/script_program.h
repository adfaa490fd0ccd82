// The compiled form of an answering script (.kxa): one command block as a program of operations,
// the verb table the compiler reads operation lines with, and the script state of a line while a
// session runs a script.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "shared_records/email_task_record.h"

namespace voice {

class ScriptLine;

// Opcodes of the verbs; 0 ends a program.
enum ScriptOpcode : int32_t {
    kOpEnd = 0,
    kOpPlay = 1,
    kOpRecord = 2,
    kOpSend = 3,
    kOpReceive = 4,
    kOpPlayNew = 5,
    kOpPlayBack = 6,
    kOpPlayPrev = 7,
    kOpPlayNext = 8,
    kOpPlayAgn = 9,
    kOpWaitCmd = 10,
    kOpGoto = 11,
    kOpExec = 12,
    kOpInfo = 13,
    kOpSendRepIn = 14,
    kOpSendRepOut = 15,
    kOpSendSched = 16,
    kOpSetProtected = 17,
    kOpSetGreeting = 18,
    kOpSpeakerphone = 19,
    kOpPlayRepInfo = 20,
    kOpPlayAgnPos = 21,
    kOpPlayDtmf = 22,
    kOpRunModemCmd = 23,
    kOpSetVar = 24,
    kOpSendEmail = 25,
    kOpSetOption = 26,
    kOpAppend = 27,
    kOpDelete = 28,
    kOpIf = 29,
    kOpElse = 30,
    kOpEndIf = 31,
    kOpHandoff = 32,
    kOpSay = 33,
    kOpSayFile = 34,
    kOpExecAndWait = 35,
    kOpCopy = 36,
};

// How the compiler reads the operands of a verb.
enum class ScriptOperand : uint8_t {
    kText,       // one word or a quoted text, then up to four numbers
    kNumbers,    // numbers only
    kNone,       // nothing at all
    kRestOfLine, // the rest of the line after the verb (EXEC)
    kRunTime,    // the verb reads its source line when it runs
    kDelete,     // a quoted name, or the rest of the line
    kExecWait,   // a number, then the rest of the line
};

struct ScriptVerb {
    int32_t opcode;
    char name[22];
    ScriptOperand operand;
    std::array<int32_t, 4> defaults;  // params before the numbers are read
    bool beepDefault;                 // params[0] = SpeakToneLen
};

constexpr size_t kScriptVerbCount = 36;
extern const std::array<ScriptVerb, kScriptVerbCount> ScriptVerbTable;
// The entry of an opcode or of an upper-case verb name; null when there is none.
const ScriptVerb* FindScriptVerb(int32_t opcode);
const ScriptVerb* FindScriptVerb(std::string_view upperName);

constexpr int kScriptLineChars = 511;  // a line is read in pieces of this many characters
constexpr int kScriptQuoteLimit = 400;  // a closing quote must stand before this character

struct ScriptOp {
    int32_t opcode;
    int32_t line;  // 1-based source line of the file
    int32_t params[4];
    char source[512];
    char operand[512];
};
static_assert(sizeof(ScriptOp) == 1048);
static_assert(offsetof(ScriptOp, line) == 4);
static_assert(offsetof(ScriptOp, params) == 8);
static_assert(offsetof(ScriptOp, source) == 24);
static_assert(offsetof(ScriptOp, operand) == 536);

constexpr int kScriptProgramOps = 64;
struct ScriptProgram {
    ScriptOp ops[kScriptProgramOps];
    bool Empty() const { return ops[0].opcode == kOpEnd; }
};
static_assert(sizeof(ScriptProgram) == 67072);

// The six programs of a line.
enum ScriptSlot : int {
    kSlotBegin,
    kSlotDefault,
    kSlotBreak,
    kSlotSendFax,
    kSlotRecFax,
    kSlotCurrent,
    kScriptSlots
};

// Script options (SET_OPTION).
constexpr uint32_t kOptionRecFax = 0x01;
constexpr uint32_t kOptionSendFax = 0x02;
constexpr uint32_t kOptionBreakIfFaxError = 0x04;
constexpr uint32_t kOptionForwardingOff = 0x08;
constexpr uint32_t kOptionSilenceRecognition = 0x10;
constexpr uint32_t kOptionSoftToneDetection = 0x20;

// Message-file flags merged into the session's log book record.
constexpr int32_t kMessageFileNamed = 128;
constexpr int32_t kMessageFileUserVariable = 4096;

// Field limits (characters, without the terminating zero of the design's fixed fields).
constexpr size_t kCommandCodeChars = 31;
constexpr size_t kSectionNameChars = 63;
constexpr size_t kGreetingChars = 255;
constexpr size_t kUserVariableChars = 255;
constexpr size_t kExecResultChars = 127;
constexpr size_t kEmailTextChars = 2047;
constexpr size_t kScriptKeyChars = 31;

// The navigation position of the message verbs; lives for one call of the interpreter.
struct MessageWalk {
    int32_t current = -1;  // record index, -1 none yet
    int32_t ringStart = 0;
    int32_t count = 0;
    int32_t played = 0;
    int32_t playPositionMs = 0;
};

// The script part of a line. Made zeroed by the session that runs a script (see ScriptSession in
// script_engine.h) and lives as long as that session.
struct ScriptState {
    std::string commandCode;  // the code to look up: typed keys, "MODE" or empty
    std::string sectionName;
    std::string greeting;
    std::array<std::string, 9> userVariables;  // %1 .. %9
    std::string execResult, execAndWaitResult;
    std::string emailText, emailAddress, emailSubj, emailFromAddress, emailFromName;
    std::string answerFile, completionCode, startSectionRep;
    std::unique_ptr<EmailTaskRecord> pendingEmail;  // SEND_EMAIL's task, for the mailer
    std::string keyBuffer;  // keys typed and not yet used
    std::array<ScriptProgram, kScriptSlots> programs{};
    int32_t mailbox = 0;  // SET_PROTECTED
    int32_t messageFileFlags = 0;
    int32_t firstKeyMs = 0, lastKeyMs = 0;
    int32_t commandMode = 1;  // 1..31 keys per command, or the terminator key's character (>= 32)
    int32_t clearKey = 0;     // character, 0 none
    int32_t defaultRepeatCount = 0, defaultRepeatLimit = 5;

    // What the session gives the script.
    std::string scriptName;    // a bare name lies in the data folder's service folder
    ScriptLine* line = nullptr;  // the voice functions of the call
    bool incomingCall = true;
    bool handoffOn = false;      // data-call hand-off of the call (HandoffParam bit 0)
    std::string remoteNumber;    // bracketed caller number or the job's number
    std::string companyText, callerName;

    // Interpreter state of the session.
    uint32_t options = 0;
    int32_t remoteControlMark = 0;
    bool started = false;
    std::string spokenItem;     // the text or file last spoken through speech
    std::string lastRecFile, lastPlayedFile;
    std::string messageFile;    // the message recorded in this session
    int32_t handoffRequested = 0;
    MessageWalk walk;

    ScriptProgram& Current() { return programs[kSlotCurrent]; }
    ScriptProgram& Slot(ScriptSlot slot) { return programs[slot]; }
};

}  // namespace voice
