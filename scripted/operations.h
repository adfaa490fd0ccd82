// The 31 operations the editor inserts through its dialogs: their actions' captions and hints,
// their menu groups, the comment and the announcement that may go before them, and the exact
// script lines each writes from what its dialog returned.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace scripted {

// A language text: built-in default, key, section in brackets.
struct TTextRef {
  const char* def;
  const char* key;
  const char* header;
};
std::string Text(const TTextRef& text);

enum class TOperation {
  SendVoice, RecVoice, RecFax, SendFax, Say, SayFile,
  SendLastRecVoice, SendPrevRecVoice, SendRepPrevVoice, SendNextRecVoice, SendNewRecVoice,
  SendRepIn, SendRepOut, SendRepInfo, SendSched,
  WaitCmd, IfElse, SetOptions, Password, SetVar, SetGreeting, SetProtected,
  Speakerphone, PlayDTMF, RunModemCMD, HandOff,
  Exec, ExecAndWait, SendMail, Append, Delete,
};
inline constexpr int kOperationCount = 31;

// The menu groups, in menu order: receive and send, messages, reports, other operations, modem,
// files.
inline constexpr int kOperationGroups = 6;
TTextRef GroupCaption(int group);

struct TOperationInfo {
  TOperation operation;
  const char* action;  // "AcAddRecVoice"
  int group;           // 0-based menu group
  TTextRef caption;
  TTextRef hint;
  TTextRef comment;
  TTextRef commentAll;       // the comment for the count "0" (all messages), or none
  const char* announcement;  // prompt played before the operation, or none
};
const std::array<TOperationInfo, kOperationCount>& Operations();
const TOperationInfo& OperationInfo(TOperation operation);
// The action's caption as menus show it: "..." behind all but send_sched and handoff.
std::string ActionCaption(const TOperationInfo& info);

// What an operation's dialog returned, each field as the dialog gives it.
struct TOperationInput {
  std::string file;    // file name (a browsed one in quotes where the dialog adds them), text, variable,
                       // condition, section name, digits or modem command
  std::string file2;   // second file (append), value (set_var)
  std::string time;    // time, size, count or mailbox field
  std::string number;  // message count; signal length of wait_cmd
  bool flag = false;   // additional data, forced dialling, else branch
  int infoKinds = 0;   // play_rep_info: 1 faxes, 2 voice messages, 4 new faxes, 8 new voice messages
  int volume = 50, microphone = 50;
  std::array<bool, 6> options{};  // set_option: SendFax, RecFax, BreakIfFaxError, Forwarding, Silence, AbortPlay
};

struct TOperationLines {
  std::string comment;                  // without "; "; empty for none
  std::string announcement;             // the play line, empty for none
  std::vector<std::string> operation;   // one line, or the lines of the conditional
};
TOperationLines BuildOperationLines(TOperation operation, const TOperationInput& input);

// The lines inserted at the caret's line, in order: comment, announcement, operation.
std::vector<std::string> InsertedLines(const TOperationLines& lines, bool addComment, bool addPlayCommand);

}  // namespace scripted
