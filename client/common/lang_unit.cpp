/*
 * Chooses the suite's language, opens its file and serves texts from it through global state.
 * InitLanguage sets LanguageName, the flags, NameOrder and LangIni in that order; GetLangConst
 * then depends on IsRussian and LangIni. A text not found is passed to WriteNewConst, which stores
 * the default for translation.
 */
#include "client/common/lang_unit.h"

#include <cstdlib>

#include "client/common/paths.h"
#include "client/common/text_utils.h"
#include "client/common/user_message.h"
#include "platform/paths/data_folders.h"

namespace kx {

std::string LanguageName = "Russian";
bool IsRussian = true;
bool IsUkrainian = false;
std::unique_ptr<TIniFile> LangIni;
std::string NameOrder = "tfio";
std::string HelpFileName = "movrafax.chm";

bool LocaleIsRussian() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // An empty variable counts as unset, and the first one with a value decides alone.
    if (!value || !*value) continue;
    const std::string_view locale(value);
    // The character after "ru" must end the language code: "ru_RU.UTF-8" matches, "rue_UA" does
    // not. The size test guards the access to locale[2].
    return locale.starts_with("ru") && (locale.size() == 2 || locale[2] == '_' || locale[2] == '.' || locale[2] == '@');
  }
  return false;
}

namespace {
TLanguageFollower languageFollower = nullptr;
}  // namespace

void SetLanguageFlags() {
  IsRussian = SameText(LanguageName, "Russian");
  IsUkrainian = SameText(LanguageName, "Ukrainian");
  // Called after both flags are set, so the follower sees the new language.
  if (languageFollower) languageFollower();
}

TLanguageFollower SetLanguageFollower(TLanguageFollower follower) {
  TLanguageFollower previous = languageFollower;
  // A null follower turns the notification off.
  languageFollower = follower;
  return previous;
}

void OpenLanguageFile(const std::string& path) {
  LangIni = std::make_unique<TIniFile>(path);
  // The current NameOrder is the default, so it must hold the language's order before this call;
  // the result is cut to five characters.
  NameOrder = LangIni->ReadString("COMMON", "Order", NameOrder).substr(0, 5);
  HelpFileName = LangIni->ReadString("COMMON", "MovraFaxHelp", "movrafax.chm");
}

std::string ChosenLanguage(const TIniFile& settings) {
  const std::string language = settings.ReadString("User", "Language", "");
  if (!language.empty()) return language;
  return settings.ReadBool("History", "International", false) ? "english" : platform::LocaleLanguageName();
}

std::string ChosenLanguageFile(const TIniFile& settings, const std::string& dataPath, const std::string& programPath) {
  const std::string language = ChosenLanguage(settings);
  if (SameText(language, "Russian")) return {};
  return platform::LanguageFilePath(dataPath, programPath, language);
}

void InitLanguage(const TIniFile& settings, const std::string& dataPath) {
  LanguageName = ChosenLanguage(settings);
  // Reads the global ProgramPath, which must be filled beforehand.
  std::string file = platform::LanguageFilePath(dataPath, ProgramPath, LanguageName);
  if (file.empty()) {
    LanguageName = "Russian";
    // Plain joining: `dataPath` must end with a separator. The file need not exist, since Russian
    // texts come from the defaults in the code.
    file = dataPath + LanguageName + ".lng";
  }
  SetLanguageFlags();
  // Set before OpenLanguageFile, which keeps it when the file has no Order entry.
  NameOrder = IsRussian || IsUkrainian ? "tfio" : "tiof";
  OpenLanguageFile(file);
}

std::string LanguageFileName() {
  if (IsRussian) return {};
  if (LangIni && !LangIni->FileName().empty()) return LangIni->FileName();
  return platform::LanguageFilePath(DataPath, ProgramPath, LanguageName);
}

std::string GetLangConst(std::string_view def, std::string_view key, int section) {
  // LangIni may still be null here; GetLangConstEx then treats the text as missing.
  return GetLangConstEx(def, key, section, IsRussian, LangIni.get());
}

std::string GetLangConstEx(std::string_view def, std::string_view key, int section, bool russian,
                           const TIniFile* langIni) {
  if (russian) return std::string(def);
  std::string sectionName = LanguageSectionName(section);
  // Reading with an empty default makes an absent key and an empty value alike: both are recorded
  // and shown as "?" + key.
  std::string text = langIni ? langIni->ReadString(sectionName, key, "") : std::string();
  if (!text.empty()) return text;
  WriteNewConst(sectionName, key, def, langIni);
  return "?" + std::string(key);
}

void WriteNewConst(std::string_view section, std::string_view key, std::string_view def, const TIniFile* langIni) {
  std::string name = "unknown.new";
  if (langIni) {
    name = langIni->FileName();
    // The dot is kept: "english.lng" becomes "english." and then "english.new". A name under three
    // characters becomes just "new".
    name = name.substr(0, name.size() >= 3 ? name.size() - 3 : 0) + "new";
    // The suite's own file lies in the program folder, which the user may not write to.
    if (!DataPath.empty()) name = DataPath + name.substr(name.rfind('/') + 1);
  }
  if (TIniFile(name).WriteString(section, key, def)) return;
  ShowUserError("WriteNewConst Error", "Unable to write: " + name + "\r\nSec = " + std::string(section) +
                                           "\r\nPar = " + std::string(key) + "\r\nValue = " + std::string(def));
}

}  // namespace kx
