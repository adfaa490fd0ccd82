// The command line of the main program: the start forms of the first instance's parameters, and
// the switch texts that change answer modes, start sends, receptions and recordings, or close the
// program. A switch text runs at once; what needs the window is left in request flags that the
// tick serves.
#pragma once

#include <stdint.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace movrafax {

// --- Start forms ---------------------------------------------------------------------------
struct TStartupParams {
  int32_t StartMode = 0;  // 0 none, 1 a document named, 2 a print job "2 <file>", other: that number
  bool DemoMode = false;               // "/D"
  bool StartWithSendDialog = false;    // "/S" alone
  bool StartSendToLastAbonent = false; // "/S1"
  bool StartSendLastDocument = false;  // "/S2"
  bool ForwardRequest = false;         // "/>" (or "/S")
  int32_t ForwardPage = 0;             // "/> <page>"
  bool DocumentNeedsPrinting = false;  // the named document is printed to the fax printer first
  bool HasSwitches = false;            // some parameter is a switch: the whole line is a switch text
  std::string CommandLineDocument;
};

// A parameter is a switch when it begins with "/" and names no existing file: on Linux an
// absolute path begins with "/" too.
bool IsSwitchItem(const std::string& parameter);
TStartupParams ParseStartupParams(const std::vector<std::string>& parameters);
// The parameters joined with blanks into one switch text; an argument holding " /" is quoted, so
// that it stays one switch.
std::string JoinSwitchItems(const std::vector<std::string>& parameters);

// --- Switch texts --------------------------------------------------------------------------
// Who gave the text decides what of it runs. The user's own texts (the command line, a second
// instance's hand-over the layer proved to be the user's, an /E: file of the user's that nobody
// else may write) run the whole table; anything else only the harmless switches /H and /A0.
enum class TSwitchSource { User, Outside };

struct TSwitchRequests {
  bool MinimizeRequest = false;
  bool ReceiveRequest = false;
  bool CloseAfterReceive = false;
  bool RecordOnRequest = false;
  bool RecordOffRequest = false;
  bool LineRecordRequest = false;
  bool DialRequest = false;
  bool RingsChanged = false;
  bool SendRequestManual = false;
  bool SendRequestAuto = false;
  bool PrintThenSendManual = false;
  bool PrintThenSendAuto = false;
  bool AutoScheduleMode = false;
  bool AutoScheduleShown = false;
  bool ManualSendMode = false;
  bool ManualSendShown = false;
  std::string ProfileFile;
  bool ProfileFileExists = false;
  bool ProfileRequest = false;
  int32_t CloseMode = 0;  // 0 ask, 1 close and stop the engine, 2 leave it running, 3 as AlwaysInMemory says
  bool CloseRequest = false;
  bool ReceiveWhenReady = false;
  bool AnswerDisplayChanged = false;  // an answer lamp or the automatic answering changed
};
extern TSwitchRequests SwitchRequests;
// Every flag cleared, CloseMode 0 (start-up, and tests).
void ResetSwitchRequests();

// One switch text waiting in the pending list, with what the /E: files it came through allow.
struct TPendingSwitchText {
  std::string text;
  TSwitchSource source = TSwitchSource::User;
  int depth = 0;  // /E: files it came through
  std::shared_ptr<std::set<std::string>> filesRead;  // the /E: files of its chain, never read twice
};

// /E: files nest at most this deep.
inline constexpr int kMaxSwitchFileDepth = 8;

// What a switch text needs of the program around it.
struct TSwitchHost {
  // A switch's failure (a refused text, a settings write that failed) on the error paper.
  std::function<void(const std::string& text)> ShowError;
  // The document to the fax printer; false when printing did not start.
  std::function<bool(const std::string& file)> PrintFile;
};

// Executes one switch text; the lines of an /E: file are appended to `pending`.
void RunSwitches(const TPendingSwitchText& item, const TSwitchHost& host, std::vector<TPendingSwitchText>& pending);

// The queue the tick works through, one text per tick.
class TSwitchLineQueue {
 public:
  void QueueSwitchLine(std::string text, TSwitchSource source);
  bool Empty() const { return pending_.empty(); }
  // Runs the oldest text; false when none waited.
  bool RunNext(const TSwitchHost& host);

 private:
  std::vector<TPendingSwitchText> pending_;
};

// --- Answer-mode helpers -------------------------------------------------------------------
// The caller-ID, greeting and record-message parts of "Voice<n>" AnswerMode (bits 64, 4, 16).
// Raises TSettingsWriteError when the write fails.
void WT_SetAnswerBit(bool on, uint16_t mask);
// `code` with bit 0x08 set plays no sound; code 1 is on.
void WT_SetAutoReceive(int code);
// `rings` plus "Receive<n>" TollSaver.
int32_t WT_AddTollSaver(int32_t rings);
// Answer part `part`: 2/100 greeting, 4/102 record message, 5/103 caller ID, in memory only; whether it is set now.
bool WT_ToggleAnswerBit(int part);
// The synchronous replay bit of AnswerMode and VoiceSend, written and told to the engine.
void WT_ToggleReply();

}  // namespace movrafax
