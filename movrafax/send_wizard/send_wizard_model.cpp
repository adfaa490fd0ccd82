/*
 * Holds the rules and data of the send wizard that need no widgets: result and mode codes, the
 * recent files and recipients, label texts and the step panel's state. Both recent lists keep the
 * newest entry first, but the files reserve slot 0 for a "none" text, so their real entries start
 * at 1. Files are read from and written to the ini file here, while recipients go in and out as
 * lines of text. For the panel, GetStepCount and StepPanelFor work out count, step and state from
 * one input, and StepPictures turns such values into five pictures.
 */
#include "movrafax/send_wizard/send_wizard_model.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "client/common/main_ini.h"
#include "client/common/text_utils.h"

namespace movrafax {

// Tells whether the choices made in the dialog are to be kept after it closes with this result.
bool IsStoredResult(int result) { return result != swrCancelled && result != swrPrint && result != 5; }

// Actions without a mode of their own, such as the schedule and e-mail, become 5, which
// ActionOfLastSendMode reads as no action.
int32_t LastSendModeOf(TWizardAction action) {
  switch (action) {
    case waAutoTrans: return 0;
    case waManualTrans: return 1;
    case waSaveAs: return 3;
    case waPolling: return 4;
    default: return 5;
  }
}

// The reverse of LastSendModeOf, except that mode 2 is also accepted as automatic sending and
// would be written back as 0. Unknown values give waNone.
TWizardAction ActionOfLastSendMode(int32_t mode) {
  switch (mode) {
    case 0:
    case 2: return waAutoTrans;
    case 1: return waManualTrans;
    case 3: return waSaveAs;
    case 4: return waPolling;
    default: return waNone;
  }
}

// The first empty key ends the list, while a vanished or repeated file is merely skipped and the
// later ones move up. The index counts slot 0 as well; a value outside the shortened list falls
// back to 0.
void TRecentFiles::Load(const std::string& noneText, const std::string& prefix, int& index) {
  paths_.assign(1, noneText);
  for (size_t n = 1; n <= kMaxFiles; ++n) {
    const std::string path = kx::ReadIniString("History", prefix + std::to_string(n), "");
    if (path.empty()) break;
    std::error_code error;
    // With the error_code form a path that cannot be checked raises no exception and is skipped
    // like a missing file.
    if (!std::filesystem::exists(path, error)) continue;
    if (std::find(paths_.begin(), paths_.end(), path) != paths_.end()) continue;
    paths_.push_back(path);
  }
  index = kx::ReadIniInteger("History", prefix + "Index", 0);
  if (index < 0 || index >= static_cast<int>(paths_.size())) index = 0;
}

// Writes every key up to kMaxFiles, with empty text past the end of the list, so that old entries
// disappear and Load stops there. Slot 0 is not stored.
void TRecentFiles::Save(const std::string& prefix, int index) const {
  for (size_t n = 1; n <= kMaxFiles; ++n)
    kx::WriteIniStringIfChanged("History", prefix + std::to_string(n), n < paths_.size() ? paths_[n] : "");
  kx::WriteIniIntIfChanged("History", prefix + "Index", index);
}

// Expects Load to have filled slot 0. A new path goes in at 1, a known one moves there, and the
// result is its position for the combo box.
int TRecentFiles::Add(const std::string& path) {
  if (paths_.size() < 2) {
    paths_.push_back(path);
  } else {
    auto found = std::find(paths_.begin() + 1, paths_.end(), path);
    if (found == paths_.end()) {
      // Slot 0 is not counted in kMaxFiles, so a full list has kMaxFiles + 1 elements; the oldest
      // goes before the insertion.
      if (paths_.size() > kMaxFiles) paths_.pop_back();
      paths_.insert(paths_.begin() + 1, path);
    } else if (found != paths_.begin() + 1) {
      MoveToTop(static_cast<size_t>(found - paths_.begin()));
    }
  }
  return paths_.size() > 1 ? 1 : 0;
}

// Rotates only the part up to `position`, so the others keep their order: with position 3, none,
// A, B, C becomes none, C, A, B.
void TRecentFiles::MoveToTop(size_t position) {
  if (position <= 1 || position >= paths_.size()) return;
  std::rotate(paths_.begin() + 1, paths_.begin() + static_cast<long>(position),
              paths_.begin() + static_cast<long>(position) + 1);
}

// Slot 0 and positions past the end are ignored, so the "none" entry stays.
void TRecentFiles::Remove(size_t position) {
  if (position > 0 && position < paths_.size()) paths_.erase(paths_.begin() + static_cast<long>(position));
}

namespace {

std::string OrDash(const std::string& text) { return text.empty() ? "-" : text; }

// The index of `text` among the entries' field, ignoring case; -1 when absent.
template <class Field>
int IndexOf(const std::vector<TRecipient>& entries, const std::string& text, Field field) {
  for (size_t k = 0; k < entries.size(); ++k)
    if (kx::SameText(entries[k].*field, text)) return static_cast<int>(k);
  return -1;
}

}  // namespace

// Splits each line at its first two dollar signs into number, company and addressee; further signs
// stay in the addressee. Thus "123$$Ann" gives number 123, company "-" and addressee Ann, and a
// line without a sign is a number with two dashes.
void TRecentRecipients::Load(const std::vector<std::string>& lines) {
  entries_.clear();
  for (const std::string& line : lines) {
    if (entries_.size() >= kMaxRecipients) break;
    TRecipient r;
    size_t first = line.find('$');
    r.number = first == 0 ? "-" : line.substr(0, first);
    std::string rest = first == std::string::npos ? "" : line.substr(first + 1);
    size_t second = rest.find('$');
    r.company = OrDash(second == 0 ? "" : rest.substr(0, second));
    r.addressee = OrDash(second == std::string::npos ? "" : rest.substr(second + 1));
    entries_.push_back(r);
  }
}

std::vector<std::string> TRecentRecipients::Store() const {
  std::vector<std::string> lines;
  for (const TRecipient& r : entries_) lines.push_back(r.number + "$" + r.company + "$" + r.addressee);
  return lines;
}

// Searches each field separately. Only when all three hits are the same entry is the recipient
// known: at 0 nothing changes, further down it moves to the front. A known number with a new
// addressee gives 2, 2, -1, for example, and is inserted as a new entry.
void TRecentRecipients::Add(const TRecipient& recipient) {
  if (recipient.number.empty() && recipient.company.empty() && recipient.addressee.empty()) return;
  if (entries_.empty()) {
    entries_.push_back(recipient);
    return;
  }
  const int a = IndexOf(entries_, recipient.number, &TRecipient::number);
  // Loaded entries hold a dash for an empty company or addressee, so the searched text gets one
  // too.
  const int b = IndexOf(entries_, OrDash(recipient.company), &TRecipient::company);
  const int c = IndexOf(entries_, OrDash(recipient.addressee), &TRecipient::addressee);
  if (a > 0 && a == b && a == c) {
    Select(static_cast<size_t>(a));
  } else if (a == -1 || a != b || a != c) {
    if (entries_.size() >= kMaxRecipients) entries_.resize(kMaxRecipients - 1);
    entries_.insert(entries_.begin(), recipient);
  }
}

// Moves entry i to the front and shifts those before it down by one; i = 2 turns A, B, C into C,
// A, B. The front entry and an index past the end change nothing.
void TRecentRecipients::Select(size_t i) {
  if (i == 0 || i >= entries_.size()) return;
  std::rotate(entries_.begin(), entries_.begin() + static_cast<long>(i), entries_.begin() + static_cast<long>(i) + 1);
}

namespace {

// The general float format with `digits` significant digits and at most two decimals.
std::string GeneralNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", value);
  std::string s = text;
  // Cuts the digits after the second decimal without rounding again: 0.123 becomes 0.12, while 1.5
  // stays as it is.
  size_t dot = s.find('.');
  if (dot != std::string::npos && s.size() > dot + 3) s.resize(dot + 3);
  return s;
}

}  // namespace

// Page 2 of 5 with 3 documents and 1234 ms gives "2/5 [3]  (1.23 s)" when the word is "s". The
// integer division by 10 drops the last millisecond digit; times up to 100 ms are not shown.
std::string PageLabelText(int page, int count, int appendedDocuments, int renderMs, const std::string& secondsWord) {
  std::string text = std::to_string(page) + "/" + std::to_string(count);
  if (appendedDocuments > 1) text += " [" + std::to_string(appendedDocuments) + "]";
  if (renderMs > 100) text += "  (" + GeneralNumber((renderMs / 10) / 100.0) + " " + secondsWord + ")";
  return text;
}

std::string FileSizeText(uint64_t bytes) {
  if (bytes == 0) return "";
  const uint64_t k = bytes / 1024;
  if (k < 1024) return std::to_string(k) + " kB";
  return GeneralNumber(static_cast<double>(k) / 1024.0) + " MB";
}

// A lone T or P in either case, with nothing to dial behind it, does not count as a number, nor do
// blanks.
bool IsDialNumber(const std::string& dialForm) {
  std::string upper = kx::TrimRightSpaces(kx::TrimLeftSpaces(dialForm));
  // The cast to unsigned char is required: toupper is undefined for negative values, which bytes
  // outside ASCII can have.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return !upper.empty() && upper != "T" && upper != "P";
}

namespace {

// The action whose road the panel shows: the one down, else the one the action sheet will press,
// else the schedule where it is offered.
TWizardAction RoadAction(const TStepPanelInput& input) {
  if (input.action != waNone) return input.action;
  if (input.expectedAction != waNone) return input.expectedAction;
  return input.scheduleOffered ? waSchedule : waAutoTrans;
}

}  // namespace

// The send window is a single step whatever the action. RoadAction does not return waNone, and the
// schedule takes the default branch with five steps.
int GetStepCount(const TStepPanelInput& input) {
  if (input.sendWindowActive) return 1;
  switch (RoadAction(input)) {
    case waAutoTrans:
    case waManualTrans: return 3;
    case waSaveAs: return 2;
    case waPolling:
    case waEMail: return 3;
    default: return 5;
  }
}

// Returns the step number and its state, where 0 is not ready, 1 partly ready and 2 ready. The
// schedule puts the recipient source sheet at step 3, which moves the address sheet to 4.
TStepPanelState StepPanelFor(int sheet, const TStepPanelInput& input) {
  const bool schedule = RoadAction(input) == waSchedule;
  switch (sheet) {
    case wsAddrSheet:
      return {schedule ? 4 : 3, input.numberEmpty ? 0 : input.action == waEMail ? 0 : 1};
    case wsSelAbonSheet: return {3, 0};
    case wsActionSheet: return {2, 0};
    // The send window is ready only with both parts: no file gives 0, a file without a number 1,
    // file and number 2.
    case wsExpressSheet: return {1, !input.fileExists ? 0 : input.numberEmpty ? 1 : 2};
    // When a whole book is chosen the time table counts as step 4 instead of 5.
    case wsTimeTableSheet: return {input.selectFromBook && input.allBook ? 4 : 5, 0};
    case wsMessSheet:
    case wsScanSheet:
    case wsBatchSheet: return {1, input.fileExists ? 1 : 0};
    default: return {0, 0};
  }
}

// Steps before the current one are ready, the current one follows `state`, later ones are to come
// up to stepCount. Step 2 of 3 in state 0 gives ready, not ready, to come, none, none. A step
// outside 1 to 5, such as the 0 for an unknown sheet, leaves all five empty.
std::array<TStepPicture, 5> StepPictures(int step, int stepCount, int state) {
  std::array<TStepPicture, 5> pictures;
  pictures.fill(spNone);
  if (step < 1 || step > 5) return pictures;
  for (int tag = 1; tag <= 5; ++tag) {
    TStepPicture& p = pictures[static_cast<size_t>(tag - 1)];
    if (tag < step)
      p = spReady;
    else if (tag == step)
      p = state == 0 ? spNotReady : state == 1 ? spPartlyReady : spReady;
    else
      p = tag <= stepCount ? spToCome : spNone;
  }
  return pictures;
}

}  // namespace movrafax
