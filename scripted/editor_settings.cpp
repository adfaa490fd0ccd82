#include "scripted/editor_settings.h"

#include <algorithm>
#include <charconv>

#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "platform/paths/data_folders.h"
#include "scripted/editor_texts.h"

namespace scripted {

namespace {

constexpr const char* kSection = "ScriptEd";

}  // namespace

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

void TRecentFiles::Put(const std::string& path) {
  files_.erase(std::remove(files_.begin(), files_.end(), path), files_.end());
  files_.insert(files_.begin(), path);
  if (files_.size() > kMostFiles) files_.resize(kMostFiles);
}

void TRecentFiles::Add(const std::string& path) {
  if (files_.size() < kMostFiles) files_.push_back(path);
}

std::string TRecentFiles::MenuCaption(size_t index, const std::string& path) {
  std::string shown;
  for (char c : path) {
    shown += c;
    if (c == '&') shown += '&';
  }
  return "&" + std::to_string(index + 1) + ". " + shown;
}

size_t TRecentFiles::IndexOfCaption(const std::string& caption) {
  const size_t dot = caption.find('.');
  const size_t start = !caption.empty() && caption[0] == '&' ? 1 : 0;
  int number = 0;
  if (dot != std::string::npos && dot > start) {
    const auto [end, error] = std::from_chars(caption.data() + start, caption.data() + dot, number);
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
    if (!file.empty()) Add(file);
  }
}

void TRecentFiles::Write() const {
  for (size_t i = 0; i < files_.size(); ++i) kx::WriteIniStringIfChanged(kSection, "File" + std::to_string(i), files_[i]);
}

std::string DefaultScriptName(const std::string& dataFolder) {
  const std::string folder = platform::SubfolderPath(dataFolder, platform::kServiceFolderName);
  const std::string base = Text("Сценарий", "cScriptName", "[scripted]");
  for (int n = 1;; ++n) {
    const std::string path = folder + base + " " + std::to_string(n) + ".kxa";
    if (!kx::FileExists(path)) return path;
  }
}

uint32_t LightenColor(uint32_t colour) {
  uint32_t lighter = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t c = (colour >> shift) & 0xFF;
    lighter |= (c + (255 - c) / 2) << shift;
  }
  return lighter;
}

}  // namespace scripted
