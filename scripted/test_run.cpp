/*
 * Follows a running script through records in shared memory. TLineRecords maps one record per
 * line, ReadRecordView copies the needed fields out as UTF-8, and TTestRunTick compares that copy
 * with the section tree and tells the view what to mark. Between ticks the object remembers the
 * marked node by index, so Forget must be called whenever the tree is rebuilt.
 */
#include "scripted/test_run.h"

#include <cstring>

#include "platform/codepage/codepage.h"
#include "platform/shm/shared_memory.h"

namespace scripted {

TLineChoice ChooseLines(int lines, int32_t mask, int chosen, const std::function<std::string(int)>& nameOf) {
  TLineChoice choice;
  for (int i = 1; i <= lines; ++i) {
    if (i <= 32 && (static_cast<uint32_t>(mask) >> (i - 1)) & 1u) choice.items.push_back({nameOf(i), i});
    if (i == chosen) choice.selected = static_cast<int>(choice.items.size()) - 1;
  }
  if (choice.selected < 0) choice.selected = static_cast<int>(choice.items.size()) - 1;
  return choice;
}

bool LineIdle(int32_t lineState) {
  return lineState == kLineStateNone || lineState == kLineStateWaiting || lineState == kLineStateEngineGone ||
         lineState == -1;
}

bool AnswerReachesScript(int32_t answerMode, bool redefineFilled, bool directToScript) {
  return (answerMode & 0x4) || (answerMode & 0x10) || ((answerMode & 0x40) && redefineFilled) || directToScript;
}

bool StopSendsBreak(const std::string& recFile) {
  if (recFile.empty()) return false;
  // In CP1251 one byte is one whole letter, which the first byte of a Cyrillic letter in UTF-8 is
  // not. Characters without case, such as digits, equal their upper case and count as a match.
  const std::string first = platform::Utf8ToCp1251(recFile).substr(0, 1);
  return platform::Cp1251UpperText(first) == first;
}

// --- TLineRecords ------------------------------------------------------------------------------

TLineRecords::TLineRecords() = default;
// Defined here, where SharedMemory is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
TLineRecords::~TLineRecords() = default;

void TLineRecords::MapMissing(int lines, bool serviceWide) {
  if (static_cast<int>(maps_.size()) < lines) maps_.resize(lines);
  for (int i = 1; i <= lines; ++i) {
    if (maps_[i - 1]) continue;
    auto mapping = std::make_unique<platform::SharedMemory>();
    // The size test keeps reads of a LineRecord inside the mapping. A line that fails stays null
    // and is tried again at the next call.
    if (!mapping->Open(LineRecordName(i, serviceWide)) || mapping->size() < sizeof(LineRecord)) continue;
    maps_[i - 1] = std::move(mapping);
    ++count_;
  }
}

LineRecord* TLineRecords::Line(int line) const {
  if (line < 1 || line > static_cast<int>(maps_.size()) || !maps_[line - 1]) return nullptr;
  return static_cast<LineRecord*>(maps_[line - 1]->data());
}

namespace {

template <size_t N>
std::string FieldText(const char (&field)[N]) {
  // strnlen stops at the end of the array, since a completely filled field may have no terminator.
  return platform::Cp1251ToUtf8(std::string_view(field, strnlen(field, N)));
}

bool SameNoCase(const std::string& a, const std::string& b) {
  return platform::Cp1251EqualNoCase(platform::Utf8ToCp1251(a), platform::Utf8ToCp1251(b));
}

}  // namespace

TRecordView ReadRecordView(const LineRecord& r) {
  TRecordView v;
  v.lineState = r.lineState;
  v.scriptFile = FieldText(r.scriptFile);
  v.section = FieldText(r.scriptSection);
  v.command = FieldText(r.scriptCommand);
  v.dtmf = FieldText(r.dtmfReceived);
  v.voiceSeconds = r.voiceProgress;
  v.operationLine = r.scriptLine;
  return v;
}

// --- TTestRunTick ------------------------------------------------------------------------------

void TTestRunTick::Reset() {
  Forget();
  calls_ = 0;
}

void TTestRunTick::Forget() {
  node_ = -1;
  formerImage_ = -1;
  operationLine_ = -1;
}

void TTestRunTick::Unmark(TScriptTree& tree, TTestRunView& view) {
  if (node_ >= 0 && node_ < tree.Count()) {
    tree.SetImage(node_, formerImage_);
    view.RecolourLine(tree.Item(node_).line);
    if (operationLine_ > 0) view.RecolourLine(operationLine_ - 1);
  }
  Forget();
}

void TTestRunTick::Mark(int node, TScriptTree& tree, TTestRunView& view) {
  // Must come first, while formerImage_ still belongs to the old node. It also resets
  // operationLine_, so Tick marks the operation again under the new node.
  Unmark(tree, view);
  node_ = node;
  formerImage_ = tree.Image(node);
  tree.SetImage(node, kImageRunning);
  view.ShowNode(node);
  view.MarkLine(tree.Item(node).line, 5);
}

void TTestRunTick::Tick(const TRecordView* record, bool testRunOn, const std::string& currentFile, TScriptTree& tree,
                        TTestRunView& view) {
  if (!record) return;
  const TRecordView& r = *record;
  if (!r.scriptFile.empty() && !SameNoCase(r.scriptFile, currentFile)) {
    Forget();
    view.ShowScript(r.scriptFile);
  }
  emulation_ = testRunOn && LineIdle(r.lineState);
  view.SetEmulationEnabled(emulation_);
  // calls_ is 1 while a call is followed. The first tick with emulation off only sets it, and the
  // keypad is enabled from the next tick on. When emulation comes back, the keypad is disabled
  // here and the block below removes the marks and returns to 0.
  if (calls_ == 1)
    view.SetKeypadEnabled(!emulation_);
  else if (!emulation_)
    calls_ = 1;

  if (emulation_ && calls_ == 1) {
    // The call has ended: its marks go.
    view.BeginMarks();
    // Read before Unmark, which resets node_.
    const bool marked = node_ >= 0;
    Unmark(tree, view);
    view.EndMarks(marked);
    calls_ = 0;
    return;
  }

  view.ShowProgress(r.voiceSeconds, r.dtmf);
  view.BeginMarks();
  bool changed = false;
  if (!r.command.empty()) {
    for (int s = 0; s < tree.Count(); ++s) {
      if (!tree.IsSection(s) || !SameNoCase(tree.Item(s).name, r.section)) continue;
      int found = -1;
      for (int c = s + 1; c < tree.Count() && !tree.IsSection(c); ++c)
        if (SameNoCase(tree.Item(c).name, r.command)) {
          found = c;
          break;
        }
      // Another section of the same name may still hold the command, so the search goes on.
      if (found < 0) continue;
      if (found != node_) {
        Mark(found, tree, view);
        changed = true;
      }
      if (r.operationLine != operationLine_) {
        if (operationLine_ > 0) view.RecolourLine(operationLine_ - 1);
        operationLine_ = r.operationLine;
        if (operationLine_ > 0) view.MarkLine(operationLine_ - 1, 6);
        changed = true;
      }
      break;
    }
  } else if (!r.section.empty()) {
    for (int s = 0; s < tree.Count(); ++s) {
      if (!tree.IsSection(s) || !SameNoCase(tree.Item(s).name, r.section)) continue;
      if (s != node_) {
        Mark(s, tree, view);
        changed = true;
      }
      break;
    }
  }
  view.EndMarks(changed);
}

}  // namespace scripted
