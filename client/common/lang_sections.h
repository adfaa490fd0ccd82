// The sections of the language file and the numbers by which the programs and libraries ask for
// them.
#pragma once

#include <string>

namespace kx {

enum LanguageSection {
  lsCommon = 0,
  lsMovraFax = 1,
  lsManager = 2,
  lsLogBook = 3,
  lsPhoneBook = 4,
  lsDll = 5,
  lsScriptEd = 7,
  lsServer = 8,
  lsSetup = 9,
};

// One text of a built-in table: its section in the language file (matched without regard to case),
// key and Russian default. The shipped language files are checked against these.
struct TLangKey {
  std::string section;
  std::string key;
  std::string def;
};

// The section name the programs' numbering gives (COMMON, MOVRAFAX, ..., ScriptEd, Server, Setup);
// a number without a section gives "Not defined section (n)".
std::string LanguageSectionName(int section);

// The section names are looked up without regard to case by both readers; kxcommon and kxlib use
// the programs' numbering, kxopen its own (6 is the script editor there and the later ones shift).
enum class LangNumbering { Programs, KxOpen };

// "[common]" and so on, or empty when the numbering has no section of that number.
std::string LangSectionHeader(LangNumbering numbering, int section);

}  // namespace kx
