// What the send wizard decides, apart from its widgets: the recent files behind the file combo,
// the recent recipients behind the three recipient combos, the texts of the page and size labels,
// the side panel's step and pictures, and the action remembered between runs. TSendDialog shows
// what these answer; tests call them without a window.
#pragma once

#include <stdint.h>

#include <array>
#include <string>
#include <vector>

namespace movrafax {

// Sheets of the wizard's page control, by index.
enum TWizardSheet : int {
  wsMessSheet = 0,
  wsAddrSheet = 1,
  wsSelAbonSheet = 2,
  wsScanSheet = 3,
  wsActionSheet = 4,
  wsExpressSheet = 5,
  wsTimeTableSheet = 6,
  wsBatchSheet = 7,
};

// The action speed buttons; waNone while none is down (the schedule's road).
enum TWizardAction : int { waNone, waAutoTrans, waManualTrans, waSchedule, waSaveAs, waPolling, waEMail };

// Modal results of the wizard.
enum TSendWizardResult : int {
  swrSavedAs = 1,
  swrCancelled = 2,
  swrPrint = 3,
  swrSchedule = 4,
  swrAutoSend = 6,
  swrManualSend = 7,
  swrPolling = 8,
  swrEMail = 9,
};
// The result leaves the user's choices stored (not 2, 3 or 5).
bool IsStoredResult(int result);

// [Send] LastSendMode for an action: 0 auto, 1 manual, 3 save as, 4 polling, 5 any other.
int32_t LastSendModeOf(TWizardAction action);
// The action ActionSheetShow presses for a stored LastSendMode (2 counts as 0); waNone for others.
TWizardAction ActionOfLastSendMode(int32_t mode);

// The recent files of the file combo: entry 0 "Нет", then at most ten paths, newest first.
class TRecentFiles {
 public:
  static constexpr size_t kMaxFiles = 10;
  // [History] <prefix>1..10 up to the first empty value, without missing files and repeats;
  // `index` gets <prefix>Index (0 when out of range).
  void Load(const std::string& noneText, const std::string& prefix, int& index);
  // Writes <prefix>1..10 (empty beyond the list) and <prefix>Index, each only when changed.
  void Save(const std::string& prefix, int index) const;
  // AddNewFile: a new file goes to position 1 (the oldest drops beyond ten), a listed one moves
  // there; the position to select afterwards.
  int Add(const std::string& path);
  void MoveToTop(size_t position);
  void Remove(size_t position);
  const std::vector<std::string>& paths() const { return paths_; }
  size_t size() const { return paths_.size(); }

 private:
  std::vector<std::string> paths_;
};

// One recent recipient: the composed number, the company and the addressee.
struct TRecipient {
  std::string number;
  std::string company;
  std::string addressee;
};

// The recent recipients, newest first, at most ten, kept as "number$company$addressee" lines.
class TRecentRecipients {
 public:
  static constexpr size_t kMaxRecipients = 10;
  // A line that starts with "$" has the number "-"; empty company or addressee read as "-".
  void Load(const std::vector<std::string>& lines);
  std::vector<std::string> Store() const;
  // AddRecentRecipient: nothing for an all-empty recipient; the same recipient moves to the top,
  // a new one is put first (the tenth drops).
  void Add(const TRecipient& recipient);
  // SelectRecentRecipient: entry i moves to the top.
  void Select(size_t i);
  const std::vector<TRecipient>& entries() const { return entries_; }

 private:
  std::vector<TRecipient> entries_;
};

// "<page>/<count>", " [k]" with more than one appended document, and the render time when it
// was above 100 ms: "  (0.25 с)".
std::string PageLabelText(int page, int count, int appendedDocuments, int renderMs, const std::string& secondsWord);
// "" for 0 bytes, "<k> kB" below 1024 kB, else "<m> MB" with up to two decimals.
std::string FileSizeText(uint64_t bytes);

// A number to dial: not empty and not only "T" or "P" (dialling modifiers alone).
bool IsDialNumber(const std::string& dialForm);

// The side panel's inputs and answer for a sheet.
struct TStepPanelInput {
  TWizardAction action = waNone;
  bool sendWindowActive = false;
  bool fileExists = false;
  bool numberEmpty = true;
  bool selectFromBook = false;  // rbSelect
  bool allBook = false;         // cbAllBook
  // With no button down the steps are those of the action the action sheet will press
  // (`expectedAction`), so the row keeps its length when that sheet presses it; the schedule's
  // road when the sheet presses none and offers the schedule.
  bool scheduleOffered = true;
  TWizardAction expectedAction = waAutoTrans;
};
struct TStepPanelState {
  int step = 0;
  int state = 0;
};
// Pictures of the step row (tags 1 to 5).
enum TStepPicture : int { spNotReady = 0, spPartlyReady = 1, spReady = 2, spToCome = 3, spNone = 4 };

int GetStepCount(const TStepPanelInput& input);
TStepPanelState StepPanelFor(int sheet, const TStepPanelInput& input);
// The picture of each tag 1..5; all spNone outside steps 1..5.
std::array<TStepPicture, 5> StepPictures(int step, int stepCount, int state);

}  // namespace movrafax
