// The script editor's language texts: looked up by their built-in Russian default, their key and
// their section written in brackets ("[scripted]", "[common]", "[movrafax]"). The editor reads the
// language file itself; a key the file lacks shows as "?" + key and is recorded in the file's
// ".new" companion (never the help-file key), and a file that cannot be read gives the built-in
// texts.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace scripted {

// Russian (any case) selects the built-in texts; any other language reads
// <data folder><language>.lng, or the one shipped in the program folder when the data folder has
// none.
void LoadEditorLanguage(const std::string& language, const std::string& dataFolder, const std::string& programFolder);
// The suite's language (the one every program takes from movrafax.ini and the locale) for the
// editor's texts and the shared ones.
void LoadSuiteLanguage();
bool EditorLanguageIsBuiltIn();

std::string Text(std::string_view def, std::string_view key, std::string_view header);

// "%d" places of a text, in order, filled with the numbers (a translated text is never a printf
// format).
std::string FillNumbers(std::string_view text, std::initializer_list<long long> numbers);

// The help file: the program folder + [common] MovraFaxHelp, "movrafax.chm" for a missing text.
std::string HelpFileName();

}  // namespace scripted
