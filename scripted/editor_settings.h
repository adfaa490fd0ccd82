// What the editor keeps between runs in section ScriptEd of movrafax.ini: its on/off options,
// the recent files list, and the name a new script gets.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace scripted {

struct TEditorOptions {
  bool addComment = true;
  bool addPlayCommand = true;
  bool autoSaveFile = false;
  bool autoSaveFormSize = true;
  bool justOne = true;
  bool syntaxHighLight = true;
  int activePageIndex = 0;
};
// The process-wide options: the window reads them at creation and writes them at close, the
// options dialog changes them.
TEditorOptions& Options();
// [ScriptEd] of MainIni, the keys missing taking the defaults above.
TEditorOptions ReadEditorOptions();
void WriteEditorOptions(const TEditorOptions& options);

// Up to ten full paths, the most recent first.
class TRecentFiles {
 public:
  static constexpr size_t kMostFiles = 10;
  // A path already listed moves to the top; a new one goes there and the oldest beyond ten is
  // dropped.
  void Put(const std::string& path);
  // Appends at the end (reading the settings), keeping at most ten.
  void Add(const std::string& path);
  const std::vector<std::string>& Files() const { return files_; }
  bool Empty() const { return files_.empty(); }

  // The menu item of entry `index`: "&" (index + 1) ". " and the path, each "&" of it doubled.
  static std::string MenuCaption(size_t index, const std::string& path);
  // The entry a menu caption names: the number between the leading "&" and the first ".", 1
  // when that is no number; 0-based.
  static size_t IndexOfCaption(const std::string& caption);

  // "File0" ... "File9".
  void Read();
  void Write() const;

 private:
  std::vector<std::string> files_;
};

// The first of <data folder>service/<cScriptName> n.kxa, n = 1, 2, ..., that does not exist.
std::string DefaultScriptName(const std::string& dataFolder);

// The sample answering scripts shipped in <program folder>samples/<language>/ (English unless
// `russian`), put into the Service folder of the data folder in the scripts' code page, each only
// where no file of its name is; the paths of the samples that are there afterwards, in the order
// of the shipped files' names. A sample is named by the title its first line begins with
// ("; <title>: ..."), or by its shipped name.
std::vector<std::string> InstallSampleScripts(const std::string& programFolder, const std::string& dataFolder,
                                              bool russian);

// Each of red, green and blue of a 0x00BBGGRR colour half way to white: c + (255 - c) / 2.
uint32_t LightenColor(uint32_t colour);

}  // namespace scripted
