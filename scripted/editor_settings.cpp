/*
 * Moves the editor's options and recent files between memory and the ini file, and names and
 * installs script files in the Service folder. Reading options yields a separate value, which the
 * caller has to assign to the shared instance for it to take effect. The recent list turns its
 * entries into numbered menu captions and finds an entry again from that number alone. Sample
 * installation takes each target name from the script's own first line and converts the text only
 * when the target does not exist yet.
 */
#include "scripted/editor_settings.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "client/common/record_file.h"
#include "client/common/text_utils.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/data_folders.h"
#include "scripted/editor_texts.h"

namespace scripted {

namespace {

constexpr const char* kSection = "ScriptEd";

}  // namespace

// Holds the struct's defaults until a caller assigns something else; nothing here loads the ini
// file by itself.
TEditorOptions& Options() {
  static TEditorOptions options;
  return options;
}

TEditorOptions ReadEditorOptions() {
  TEditorOptions o;
  o.addComment = kx::ReadIniBool(kSection, "AddComment", true);
  o.addPlayCommand = kx::ReadIniBool(kSection, "AddPlayCommand", true);
  o.autoSaveFile = kx::ReadIniBool(kSection, "AutoSaveFile", false);
  o.autoSaveFormSize = kx::ReadIniBool(kSection, "AutoSaveFormSize", true);
  o.justOne = kx::ReadIniBool(kSection, "JustOne", true);
  o.syntaxHighLight = kx::ReadIniBool(kSection, "SyntaxHighLight", true);
  // There are two pages, so a stored 5 becomes 1 and a stored -3 becomes 0.
  o.activePageIndex = std::clamp(kx::ReadIniInteger(kSection, "ActivePageIndex", 0), 0, 1);
  return o;
}

void WriteEditorOptions(const TEditorOptions& o) {
  kx::WriteIniBoolIfChanged(kSection, "AddComment", o.addComment);
  kx::WriteIniBoolIfChanged(kSection, "JustOne", o.justOne);
  kx::WriteIniBoolIfChanged(kSection, "SyntaxHighLight", o.syntaxHighLight);
  kx::WriteIniBoolIfChanged(kSection, "AutoSaveFormSize", o.autoSaveFormSize);
  kx::WriteIniBoolIfChanged(kSection, "AutoSaveFile", o.autoSaveFile);
  kx::WriteIniBoolIfChanged(kSection, "AddPlayCommand", o.addPlayCommand);
  kx::WriteIniIntIfChanged(kSection, "ActivePageIndex", o.activePageIndex);
}

// Erasing before inserting keeps a path from being listed twice: A, B, C with C put becomes C, A,
// B. Paths are compared exactly, including case. The argument must not refer to an element of
// Files(), because the erase moves the entries before the insert reads it.
void TRecentFiles::Put(const std::string& path) {
  files_.erase(std::remove(files_.begin(), files_.end(), path), files_.end());
  files_.insert(files_.begin(), path);
  if (files_.size() > kMostFiles) files_.resize(kMostFiles);
}

// Does not look for duplicates, and a path beyond the tenth is dropped silently.
void TRecentFiles::Add(const std::string& path) {
  if (files_.size() < kMostFiles) files_.push_back(path);
}

// The doubling keeps Qt from taking an "&" in the path as a hot key mark: index 0 with "a&b" gives
// "&1. a&&b".
std::string TRecentFiles::MenuCaption(size_t index, const std::string& path) {
  std::string shown;
  for (char c : path) {
    shown += c;
    if (c == '&') shown += '&';
  }
  return "&" + std::to_string(index + 1) + ". " + shown;
}

// "&3. x" has its first dot at 2, so the digits from 1 up to it give 3 and the result is 2. Dots
// in the path do not matter, as they come later. The result is not checked against the list, so an
// empty or shortened list needs a check by the caller.
size_t TRecentFiles::IndexOfCaption(const std::string& caption) {
  const size_t dot = caption.find('.');
  const size_t start = !caption.empty() && caption[0] == '&' ? 1 : 0;
  int number = 0;
  if (dot != std::string::npos && dot > start) {
    const auto [end, error] = std::from_chars(caption.data() + start, caption.data() + dot, number);
    // Text left over before the dot, as in "3a.", or a number too big for int also falls back to
    // the first entry.
    if (error != std::errc() || end != caption.data() + dot) number = 1;
  } else {
    number = 1;
  }
  return number >= 1 ? static_cast<size_t>(number - 1) : 0;
}

void TRecentFiles::Read() {
  files_.clear();
  for (size_t i = 0; i < kMostFiles; ++i) {
    const std::string file = kx::ReadIniString(kSection, "File" + std::to_string(i), "");
    // Skipping empty values closes gaps: with only File0 and File2 set, they become entries 0 and
    // 1.
    if (!file.empty()) Add(file);
  }
}

void TRecentFiles::Write() const {
  for (size_t i = 0; i < files_.size(); ++i) kx::WriteIniStringIfChanged(kSection, "File" + std::to_string(i), files_[i]);
}

// Gaps are reused: with numbers 1 and 3 taken, the result is number 2. The file is not created, so
// a second call before saving gives the same name.
std::string DefaultScriptName(const std::string& dataFolder) {
  const std::string folder = platform::SubfolderPath(dataFolder, platform::kServiceFolderName);
  const std::string base = Text("Сценарий", "cScriptName", "[scripted]");
  for (int n = 1;; ++n) {
    const std::string path = folder + base + " " + std::to_string(n) + ".kxa";
    if (!kx::FileExists(path)) return path;
  }
}

namespace {

// "; <title>: ..." on the first line gives "<title>.kxa"; a title that is no plain file name gives
// `shipped`.
std::string SampleName(const std::string& text, const std::string& shipped) {
  const std::string first = text.substr(0, text.find_first_of("\r\n"));
  const size_t colon = first.find(':');
  // A colon at 2 would mean an empty title; refusing it here also makes front() and back() below
  // valid. For "; Menu: x" the colon is at 6 and the title is the 4 characters from 2.
  if (!first.starts_with("; ") || colon == std::string::npos || colon <= 2) return shipped;
  const std::string title = first.substr(2, colon - 2);
  // Separators could lead out of the target folder, and a leading dot covers "." and "..".
  if (title.find_first_of("/\\\"*?<>|") != std::string::npos || title.front() == '.' || title.back() == ' ')
    return shipped;
  return title + ".kxa";
}

}  // namespace

std::vector<std::string> InstallSampleScripts(const std::string& programFolder, const std::string& dataFolder,
                                              bool russian) {
  namespace fs = std::filesystem;
  std::vector<std::string> installed;
  const fs::path samples = fs::path(programFolder) / "samples" / (russian ? "Russian" : "English");
  std::error_code error;
  std::vector<fs::path> files;
  // With the error code, a missing samples folder gives an empty loop instead of an exception, and
  // then no Service folder is made either.
  for (const fs::directory_entry& entry : fs::directory_iterator(samples, error))
    if (entry.is_regular_file(error) && kx::SameText(entry.path().extension().string(), ".kxa")) files.push_back(entry.path());
  // Directory iteration has no defined order; sorting makes the result repeatable.
  std::sort(files.begin(), files.end());
  const std::string folder = platform::SubfolderPath(dataFolder, platform::kServiceFolderName);
  if (!files.empty()) platform::MakeMissingFolders(folder);
  for (const fs::path& file : files) {
    std::string text;
    // The text is read even if the sample is already installed, since its first line decides the
    // target name. A sample that cannot be read is left out of the result.
    if (!kx::ReadWholeFile(file.string(), text)) continue;
    const std::string target = folder + SampleName(text, file.filename().string());
    // An existing file is kept, with any changes the user made, and still listed. Two samples with
    // one title therefore share the first one's file and list its path twice.
    if (!kx::FileExists(target)) {
      // The sources are UTF-8 with LF; scripts are Windows-1251 with CR LF, as the editor writes them.
      std::string lines;
      for (char c : text) {
        // Dropping every CR and then putting one before each LF gives CR LF for both kinds of
        // input, never a doubled CR.
        if (c == '\r') continue;
        if (c == '\n') lines += '\r';
        lines += c;
      }
      if (!kx::ReplaceFileAtomically(target, platform::Utf8ToCp1251(lines))) continue;
    }
    installed.push_back(target);
  }
  return installed;
}

// A byte of 100 becomes 100 + 155 / 2 = 177, and 255 stays 255, so no byte carries into the next.
// The top byte of the result is 0.
uint32_t LightenColor(uint32_t colour) {
  uint32_t lighter = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t c = (colour >> shift) & 0xFF;
    lighter |= (c + (255 - c) / 2) << shift;
  }
  return lighter;
}

}  // namespace scripted
