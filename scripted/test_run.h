// The test run's plain parts: the line chooser, the line records it maps, what it reads of the
// record a tick, the rules of the emulated answer and of the break at the end, and the tick that
// follows the engine through the script and tells the window what to mark.
#pragma once

#include <stdint.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shared_records/line_record.h"
#include "scripted/script_tree.h"

namespace platform {
class SharedMemory;
}

namespace scripted {

// --- The line chooser
struct TLineItem {
  std::string name;
  int line = 0;
};
struct TLineChoice {
  std::vector<TLineItem> items;
  int selected = -1;  // index into items
};
// Lines 1 to `lines` whose bit (line - 1) is set in `mask`, each named by `nameOf`. Selected: the
// item listed last when the count reached `chosen` (so a chosen line left out of the mask selects
// the line listed before it), else the last item.
TLineChoice ChooseLines(int lines, int32_t mask, int chosen, const std::function<std::string(int)>& nameOf);

// --- The rules
// The line is idle (the emulated answer may be asked for) in line states 0, 1, 4 and -1.
bool LineIdle(int32_t lineState);
// An answer reaches the script: AnswerMode bit 0x4 or 0x10, or 0x40 with a redefine.ini that is
// not empty, or DirectToScript.
bool AnswerReachesScript(int32_t answerMode, bool redefineFilled, bool directToScript);
// The break at the end of a test run: [Receive] RecFile not empty and its first character the
// same in upper case.
bool StopSendsBreak(const std::string& recFile);

// --- The records of the lines
class TLineRecords {
 public:
  TLineRecords();
  ~TLineRecords();
  // Maps the records of lines 1 to `lines` that exist and are not mapped yet.
  void MapMissing(int lines, bool serviceWide);
  bool AllMapped(int lines) const { return count_ >= lines; }
  // Entry i (1-based), nullptr when not mapped.
  LineRecord* Line(int line) const;

 private:
  std::vector<std::unique_ptr<platform::SharedMemory>> maps_;
  int count_ = 0;
};

// What a tick reads of the record (texts as UTF-8).
struct TRecordView {
  int32_t lineState = 0;
  std::string scriptFile;
  std::string section;
  std::string command;
  std::string dtmf;
  int32_t voiceSeconds = 0;
  int32_t operationLine = 0;  // 1-based
};
TRecordView ReadRecordView(const LineRecord& record);

// --- The tick
class TTestRunView {
 public:
  virtual ~TTestRunView() = default;
  // The engine runs another script: the window shows it (its tree is rebuilt).
  virtual void ShowScript(const std::string& file) = 0;
  virtual void SetEmulationEnabled(bool enabled) = 0;
  virtual void SetKeypadEnabled(bool enabled) = 0;
  virtual void ShowProgress(int32_t seconds, const std::string& dtmf) = 0;
  // Around the marks of one tick: the text's drawing and events off, then back.
  virtual void BeginMarks() = 0;
  virtual void EndMarks(bool changed) = 0;
  // Line (0-based) coloured again as the script colours it.
  virtual void RecolourLine(int line) = 0;
  // Line (0-based) in text class `textClass`, the caret at its start.
  virtual void MarkLine(int line, int textClass) = 0;
  // The node became the tree's top item; the tree shows the images now set.
  virtual void ShowNode(int node) = 0;
};

class TTestRunTick {
 public:
  void Reset();
  // One tick: `record` is the chosen line's record, nullptr when none is mapped.
  void Tick(const TRecordView* record, bool testRunOn, const std::string& currentFile, TScriptTree& tree,
            TTestRunView& view);
  // The tree was rebuilt: no node is marked any more.
  void Forget();

  bool EmulationEnabled() const { return emulation_; }
  int HighlightedNode() const { return node_; }
  int HighlightedOperation() const { return operationLine_; }
  int Calls() const { return calls_; }

 private:
  void Unmark(TScriptTree& tree, TTestRunView& view);
  void Mark(int node, TScriptTree& tree, TTestRunView& view);

  int node_ = -1;
  int formerImage_ = -1;
  int operationLine_ = -1;
  int calls_ = 0;
  bool emulation_ = false;
};

}  // namespace scripted
