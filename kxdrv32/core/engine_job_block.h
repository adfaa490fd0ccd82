// The job a command text asks of a line: its code and its parameters, kept in the line's context.
// The command texts themselves are read in command_text.h.
#pragma once

#include <cstdint>
#include <string>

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
