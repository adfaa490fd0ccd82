/*
 * Keeps one language file object for all of the editor's texts, chooses what it loads, and serves
 * lookups and number filling from it.
 */
#include "scripted/editor_texts.h"

#include <initializer_list>

#include "client/common/lang_ini.h"
#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "client/common/text_utils.h"
#include "platform/paths/data_folders.h"

namespace scripted {

namespace {

kx::TLangFile& Lang() {
  static kx::TLangFile lang(kx::TLangFile::Build::ScriptEd);
  return lang;
}

}  // namespace

void LoadEditorLanguage(const std::string& language, const std::string& dataFolder, const std::string& programFolder) {
  // An empty file name asks for the built-in texts.
  if (language.empty() || kx::SameText(language, "Russian")) {
    Lang().LoadLangFile("");
    return;
  }
  const std::string file = platform::LanguageFilePath(dataFolder, programFolder, language);
  Lang().LoadLangFile(file);
}

void LoadSuiteLanguage() {
  // Goes first, since the language name is read right after it; MainIni is dereferenced and must
  // already exist.
  kx::InitLanguage(*kx::MainIni, kx::DataPath);
  LoadEditorLanguage(kx::LanguageName, kx::DataPath, kx::ProgramPath);
}

bool EditorLanguageIsBuiltIn() { return Lang().IsBuiltInLanguage() || !Lang().IsLoaded(); }

std::string Text(std::string_view def, std::string_view key, std::string_view header) {
  return Lang().GetLangStringBySection(def, key, header);
}

// "%d of %d" with 3 and 7 gives "3 of 7"; with only 3 it gives "3 of %d". Surplus numbers are
// ignored, and "%%" is no escape.
std::string FillNumbers(std::string_view text, std::initializer_list<long long> numbers) {
  std::string out;
  auto next = numbers.begin();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 'd' && next != numbers.end()) {
      out += std::to_string(*next++);
      ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

std::string HelpFileName() {
  std::string name = Text("movrafax.chm", "MovraFaxHelp", "[common]");
  // A leading "?" marks a key the language file lacks.
  if (name.empty() || name[0] == '?') name = "movrafax.chm";
  return name;
}

}  // namespace scripted
