// English.lng, the language file shipped with the suite, holds every text of the built-in tables
// of the programs and libraries built so far, in English, and nothing else. A program that adds
// texts adds them to the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include "client/common/lang_ini.h"
#include "client/common/lang_sections.h"
#include "client/common/lang_unit.h"
#include "client/common/line_status_texts.h"
#include "client/common/main_ini.h"
#include "client/common/record_file.h"
#include "client/common/text_utils.h"
#include "client/kxcommon/report_card.h"
#include "client/kxlib/error_texts.h"
#include "kxdrv32/core/settings/language_tables.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

// Section and key, compared without regard to case as both readers do.
using TKeyName = std::pair<std::string, std::string>;
TKeyName Name(const std::string& section, const std::string& key) { return {LowerAscii(section), LowerAscii(key)}; }

std::string SectionOfConstant(const std::string& name) {
  static const std::map<std::string, int> kNumbers = {
      {"lsCommon", lsCommon},   {"lsMovraFax", lsMovraFax}, {"lsManager", lsManager}, {"lsLogBook", lsLogBook},
      {"lsPhoneBook", lsPhoneBook}, {"lsDll", lsDll},       {"lsScriptEd", lsScriptEd}, {"lsServer", lsServer},
      {"lsSetup", lsSetup}};
  const auto it = kNumbers.find(name);
  return it == kNumbers.end() ? "?" + name : LanguageSectionName(it->second);
}

// The texts looked up where they are used: ("default", "key", section) with the section a
// LanguageSection constant or a "[section]" header, in the sources of the programs and libraries.
// The default text is scanned by hand: a regular expression recurses once a character of it.
std::vector<TLangKey> CallSiteKeys() {
  static const std::regex kRest(R"re(\s*,\s*"([A-Za-z_][A-Za-z0-9_]*)"\s*,\s*(?:kx::)?(ls[A-Za-z]+|"\[([A-Za-z]+)\]"))re");
  std::vector<TLangKey> keys;
  for (const char* folder : {"client", "kxdrv32", "movrafax", "kxmanager", "logbook", "phonedesk", "scripted", "install",
                             "tools", "companions"}) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(fs::path(KX_SOURCE_DIR) / folder)) {
      const std::string path = entry.path().string();
      if (entry.path().extension() != ".cpp" || path.find("/tests/") != std::string::npos) continue;
      std::string text;
      ReadWholeFile(path, text);
      size_t at = 0;
      while ((at = text.find('"', at)) != std::string::npos) {
        size_t end = at + 1;
        while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
        if (end >= text.size()) break;
        std::smatch m;
        const auto rest = text.cbegin() + static_cast<std::ptrdiff_t>(end + 1);
        const auto restEnd = rest + static_cast<std::ptrdiff_t>(std::min<size_t>(text.size() - end - 1, 256));
        if (!std::regex_search(rest, restEnd, m, kRest, std::regex_constants::match_continuous)) {
          ++at;
          continue;
        }
        keys.push_back({m[3].matched ? m[3].str() : SectionOfConstant(m[2]), m[1], text.substr(at + 1, end - at - 1)});
        at = end + 1 + static_cast<size_t>(m.length(0));
      }
    }
  }
  return keys;
}

std::map<TKeyName, TLangKey> BuiltInKeys() {
  std::vector<TLangKey> all = CallSiteKeys();
  for (int id = 0; id < kEngineTextCount; ++id) {
    const EngineTextKey key = EngineTextKeyOf(static_cast<EngineTextId>(id));
    all.push_back({key.section, key.key, key.builtIn});
  }
  for (auto table : {ErrorTextKeys(), LineStatusTextKeys(), ServiceListTextKeys(), ReportCardTextKeys()})
    all.insert(all.end(), table.begin(), table.end());
  std::map<TKeyName, TLangKey> keys;
  for (const TLangKey& key : all) keys.emplace(Name(key.section, key.key), key);
  return keys;
}

// The printf conversions and "%s" places of a text, in order: a translation keeps them.
std::vector<std::string> Conversions(const std::string& text) {
  static const std::regex kConversion("%[-+ 0-9.]*[a-zA-Z]");
  std::vector<std::string> found;
  for (std::sregex_iterator it(text.begin(), text.end(), kConversion), end; it != end; ++it) found.push_back(it->str());
  return found;
}

class EnglishLanguageFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ReadWholeFile(std::string(KX_SOURCE_DIR) + "/client/common/English.lng", bytes_));
    file_ = platform::IniSnapshot::Parse(bytes_);
    builtIn_ = BuiltInKeys();
  }
  std::string bytes_;
  std::shared_ptr<const platform::IniSnapshot> file_;
  std::map<TKeyName, TLangKey> builtIn_;
};

TEST_F(EnglishLanguageFile, HoldsEveryBuiltInTextInEnglish) {
  // The tables and call sites of the units built so far (a lost pattern would find far fewer).
  EXPECT_GT(builtIn_.size(), 250u);
  std::string missing;
  for (const auto& [name, key] : builtIn_) {
    const std::string value = platform::Cp1251ToUtf8(file_->ReadString(key.section, key.key, ""));
    if (value.empty() && !key.def.empty()) {
      missing += "[" + key.section + "] " + key.key + "=" + key.def + "\n";
      continue;
    }
    for (unsigned char c : value) EXPECT_LT(c, 0x80) << key.section << "/" << key.key << ": not English: " << value;
    EXPECT_EQ(Conversions(value), Conversions(key.def)) << key.section << "/" << key.key << ": " << value;
  }
  EXPECT_TRUE(missing.empty()) << "English.lng lacks:\n" << missing;
}

TEST_F(EnglishLanguageFile, HoldsNoTextThatNoProgramAsksFor) {
  for (const std::string& section : file_->Sections())
    for (const std::string& key : file_->Keys(section))
      EXPECT_TRUE(builtIn_.count(Name(section, key))) << "[" << section << "] " << key << " is asked for nowhere";
}

TEST_F(EnglishLanguageFile, IsInstalledBesideThePrograms) {
  std::string installed;
  ASSERT_TRUE(ReadWholeFile(std::string(KX_PROGRAM_DIR) + "/English.lng", installed));
  EXPECT_EQ(installed, bytes_);
  // Windows-1251 text with CR LF line ends, as every language file.
  EXPECT_NE(bytes_.find("\r\n"), std::string::npos);
  EXPECT_EQ(bytes_.find("\n", bytes_.find_first_of('\n') + 1) - 1, bytes_.find("\r\n", bytes_.find_first_of('\n') + 1));
}

// Branches add keys side by side and the file merges by union: a key written twice would give
// one of two texts, whichever the reader meets first.
TEST_F(EnglishLanguageFile, HoldsEachKeyOnceASectionOnCrLfLines) {
  std::set<TKeyName> seen;
  std::string section;
  size_t begin = 0;
  for (int number = 1; begin < bytes_.size(); ++number) {
    size_t end = bytes_.find('\n', begin);
    if (end == std::string::npos) end = bytes_.size();
    std::string line = bytes_.substr(begin, end - begin);
    if (end < bytes_.size()) {
      EXPECT_TRUE(!line.empty() && line.back() == '\r') << "line " << number << " does not end in CR LF";
    }
    begin = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      section = line.substr(1, line.find(']') - 1);
      continue;
    }
    const std::string key = line.substr(0, line.find('='));
    EXPECT_TRUE(seen.insert(Name(section, key)).second) << "line " << number << ": [" << section << "] " << key << " again";
  }
}

TEST_F(EnglishLanguageFile, BothReadersFindTheEnglishTexts) {
  const std::string file = std::string(KX_PROGRAM_DIR) + "/English.lng";
  LanguageName = "English";
  SetLanguageFlags();
  OpenLanguageFile(file);
  EXPECT_EQ(GetLineStateText(1), "Waiting for a call");
  EXPECT_EQ(GetPhaseText(259), "Initialising the modem >>>");
  EXPECT_EQ(GetServiceListName(1), "Black list");
  TLangFile lang(TLangFile::Build::Programs);
  ASSERT_NE(lang.LoadLangFile(file), 0);
  EXPECT_EQ(ErrorMessageText(lang, 42), "Cannot open the file of the schedule movrfax3.kxs");
  EXPECT_EQ(ErrorMessageText(lang, 34), "Invalid value of the parameter \"Command to start sending a fax on an established connection\"");
  LanguageName = "Russian";
  SetLanguageFlags();
  LangIni.reset();
}

}  // namespace
}  // namespace kx
