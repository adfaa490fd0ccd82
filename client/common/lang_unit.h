// The programs' language texts: every user-visible text is looked up by key and section number
// with a built-in Russian default, through the INI-file access on the user's language file. A text
// the file lacks shows as "?" + key and is recorded with its default in the .new file beside it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "client/common/ini_file.h"
#include "client/common/lang_sections.h"

namespace kx {

extern std::string LanguageName;  // [User] Language of movrafax.ini, default "Russian"
extern bool IsRussian;
extern bool IsUkrainian;
extern std::unique_ptr<TIniFile> LangIni;  // the open language file
extern std::string NameOrder;     // letters t, f, i, o: order of the parts of a person's name
extern std::string HelpFileName;  // [COMMON] MovraFaxHelp, default "movrafax.chm"

// Sets IsRussian and IsUkrainian from LanguageName, then tells the language follower.
void SetLanguageFlags();
// Told after every change of the language flags: a desktop program follows the suite's language
// with Qt's own texts (file dialogs, standard buttons). Returns the follower it replaces.
using TLanguageFollower = void (*)();
TLanguageFollower SetLanguageFollower(TLanguageFollower follower);
// Opens `path` as the language file (a missing file reads as empty) and takes Order and
// MovraFaxHelp of its COMMON section.
void OpenLanguageFile(const std::string& path);
// The language `settings` ask for: [User] Language; without one English when [History]
// International is set, else the user's locale's.
std::string ChosenLanguage(const TIniFile& settings);
// Its file, the data folder's before the program folder's; empty for the built-in Russian texts
// and for a language whose file is in neither folder (the built-in texts then serve).
std::string ChosenLanguageFile(const TIniFile& settings, const std::string& dataPath, const std::string& programPath);
// The start-up of a program: the language of `settings` (without one, the user's locale's), Russian
// when its file is neither in `dataPath` nor in the program folder; flags, name order and the
// language file.
void InitLanguage(const TIniFile& settings, const std::string& dataPath);
// The file of the language InitLanguage chose, for the readers that load it themselves; empty for
// the built-in texts.
std::string LanguageFileName();

// Whether the user's locale speaks Russian: the first of LC_ALL, LC_MESSAGES and LANG that is set
// names the language "ru".
bool LocaleIsRussian();

std::string GetLangConst(std::string_view def, std::string_view key, int section);
std::string GetLangConstEx(std::string_view def, std::string_view key, int section, bool russian,
                           const TIniFile* langIni);
// The .new file: the language file's name with its last three characters replaced by "new", in the
// data folder.
void WriteNewConst(std::string_view section, std::string_view key, std::string_view def, const TIniFile* langIni);

}  // namespace kx
