// The language file reader of the client libraries: the whole .lng file read once into memory and
// looked up by section and key; a text the file lacks comes back as "?" + key and is written with
// its built-in default into the .new file beside the language file.
//
// Format: Windows-1251, one entry per line; empty lines and lines beginning with ";" are skipped;
// a line beginning with "[" is a section header, compared whole (so nothing may follow the "]");
// any other line is key=value, taken as it stands (no trimming, no quotes). An entry before the
// first header makes the file invalid.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "client/common/lang_sections.h"

namespace kx {

class TLangFile {
 public:
  enum class Build {
    Programs,  // kxcommon, kxlib: the programs' section numbering
    KxOpen,    // kxopen's numbering
    KxCovPg,   // lookups by header only; a missing help key is never recorded
    ScriptEd,  // the script editor: as KxCovPg, and a file that could not be read gives the defaults
  };

  explicit TLangFile(Build build) : build_(build) {}

  // An empty name selects the built-in (Russian) texts: every lookup returns its default. Otherwise
  // the file is read; 0 when it cannot be read or is malformed (nothing stays loaded), 1 otherwise.
  int LoadLangFile(const std::string& fileName);
  // 1 when texts were freed or the built-in language is on, 0 when nothing was loaded.
  int FreeLangFile();

  std::string GetLangString(std::string_view def, std::string_view key, int section) const;
  // `header` as "[dll]".
  std::string GetLangStringBySection(std::string_view def, std::string_view key, std::string_view header) const;
  // Records a missing text in the .new file (section name without brackets); failures are ignored.
  void WriteMissingLangKey(std::string_view section, std::string_view key, std::string_view def) const;

  bool IsBuiltInLanguage() const { return builtIn_; }
  bool IsLoaded() const { return loaded_; }
  const std::string& LangFileName() const { return fileName_; }
  // The .new companion: the file name with its extension replaced by ".new".
  std::string NewFileName() const;

 private:
  struct Section {
    std::unordered_map<std::string, std::string> values;  // lower-case 1251 key -> UTF-8 value; first wins
  };

  // The value, or nullptr when the header or key is absent.
  const std::string* Find(std::string_view header, std::string_view key) const;
  std::string Missing(std::string_view header, std::string_view def, std::string_view key, bool record) const;

  Build build_;
  bool builtIn_ = false;
  bool loaded_ = false;
  std::string fileName_;
  std::vector<Section> sections_;
  std::unordered_map<std::string, size_t> headers_;  // lower-case header -> first section of it
};

}  // namespace kx
