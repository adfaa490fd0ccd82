/*
 * Checks how the libraries' reader TLangFile finds texts, what it answers when a text or a whole
 * file is missing, and how the Build given to its constructor changes both. Each test writes a
 * .lng file into its own temporary folder, loads it and looks texts up by section number or by a
 * "[section]" header. Texts that were not found are recorded in a .new file beside the .lng, which
 * the tests read back through TIniFile. The last test sets the reader against GetLangConstEx, the
 * programs' way to the same file.
 */
#include "client/common/lang_ini.h"

#include <gtest/gtest.h>

#include "client/common/ini_file.h"
#include "client/common/lang_unit.h"
#include "client/common/tests/lang_test_support.h"

namespace kx {
namespace {

using Build = TLangFile::Build;

// The odd lines are deliberate and each serves a lookup below: the repeated [movrafax] header, the
// comment after [dll], the doubled "=", the key written twice and the empty value. Two tests load
// this text, so a change here must suit both.
const char* kEnglish =
    "; English texts\n"
    "[MovraFax]\n"
    "cTitle=Fax and voice\n"
    "spaced = no\n"
    "eq==first\n"
    "twice=first\n"
    "twice=second\n"
    "empty=\n"
    "\n"
    "[dll] ; libraries\n"
    "cHidden=never\n"
    "[movrafax]\n"
    "cLater=second section\n"
    "[common]\n"
    "cRus=Привет\n"
    "[scripted]\n"
    "cEditor=Script editor\n";

class LangIni : public ::testing::Test {
 protected:
  testing::LangFolder folder_;
};

TEST_F(LangIni, LookupsFollowTheFilesOwnRules) {
  TLangFile lang(Build::Programs);
  ASSERT_EQ(lang.LoadLangFile(folder_.Write("English.lng", kEnglish)), 1);
  // A failed lookup answers "?" and the key as the caller spelled it, not the default text. The
  // first "=" ends the key: "eq==first" gives "=first", and "spaced = no" is the key "spaced "
  // with the value " no".
  struct Case {
    const char* key;
    int section;
    const char* text;
  } cases[] = {
      {"cTitle", lsMovraFax, "Fax and voice"},   // header in capitals
      {"CTITLE", lsMovraFax, "Fax and voice"},   // keys without case
      {"spaced", lsMovraFax, "?spaced"},         // blanks around "=" are part of the key
      {"spaced ", lsMovraFax, " no"},
      {"eq", lsMovraFax, "=first"},
      {"twice", lsMovraFax, "first"},
      {"empty", lsMovraFax, "?empty"},
      {"cLater", lsMovraFax, "?cLater"},         // only the first [movrafax] is searched
      {"cHidden", lsDll, "?cHidden"},            // a comment after "]" hides the section
      {"cRus", lsCommon, "Привет"},
      {"cEditor", lsScriptEd, "Script editor"},
      {"cEditor", 6, "?cEditor"},                // no section 6 in this numbering
      {"cEditor", 11, "?cEditor"},
  };
  for (const Case& c : cases) EXPECT_EQ(lang.GetLangString("по умолчанию", c.key, c.section), c.text) << c.key;
  // The section numbers depend on the build: 6 finds nothing for Programs but reaches [scripted]
  // for KxOpen, in the same file.
  TLangFile kxopen(Build::KxOpen);
  ASSERT_EQ(kxopen.LoadLangFile(folder_.path() + "English.lng"), 1);
  EXPECT_EQ(kxopen.GetLangString("", "cEditor", 6), "Script editor");
}

TEST_F(LangIni, MissingTextsAreRecordedOnceWithTheirRussianDefault) {
  TLangFile lang(Build::Programs);
  ASSERT_EQ(lang.LoadLangFile(folder_.Write("English.lng", kEnglish)), 1);
  // Asked twice on purpose: both calls must answer alike, and only the first may add a line to
  // English.new.
  EXPECT_EQ(lang.GetLangString("Отправить", "cSend", lsMovraFax), "?cSend");
  EXPECT_EQ(lang.GetLangString("Отправить", "cSend", lsMovraFax), "?cSend");
  // A key with an empty value counts as missing, so it is recorded as well.
  EXPECT_EQ(lang.GetLangString("Пусто", "empty", lsMovraFax), "?empty");
  EXPECT_EQ(lang.GetLangString("Нет", "cNone", 6), "?cNone");
  TIniFile written(folder_.path() + "English.new");
  EXPECT_EQ(written.ReadString("movrafax", "cSend", "-"), "Отправить");
  EXPECT_EQ(written.ReadString("movrafax", "empty", "-"), "Пусто");
  std::string file = folder_.ReadUtf8("English.new");
  // Equal first and last positions mean one occurrence. They would also be equal if the key were
  // absent, which the ReadString check above rules out.
  EXPECT_EQ(file.find("cSend"), file.rfind("cSend")) << file;
}

// [common] is there but lacks the key, so both builds miss. KxOpen answers with a fixed name,
// "movrafax.chm", yet records the caller's default "x.chm"; KxCovPg answers with the usual mark
// and records nothing.
TEST_F(LangIni, HelpFileKeyDiffersByBuild) {
  folder_.Write("English.lng", "[common]\nOther=1\n");
  TLangFile kxopen(Build::KxOpen);
  ASSERT_EQ(kxopen.LoadLangFile(folder_.path() + "English.lng"), 1);
  EXPECT_EQ(kxopen.GetLangStringBySection("x.chm", "MovraFaxHelp", "[common]"), "movrafax.chm");
  EXPECT_EQ(TIniFile(folder_.path() + "English.new").ReadString("common", "MovraFaxHelp", "-"), "x.chm");
  // Without this the last check would find the file left by the KxOpen reader.
  std::filesystem::remove(folder_.path() + "English.new");
  TLangFile covpg(Build::KxCovPg);
  ASSERT_EQ(covpg.LoadLangFile(folder_.path() + "English.lng"), 1);
  EXPECT_EQ(covpg.GetLangStringBySection("x.chm", "MovraFaxHelp", "[common]"), "?MovraFaxHelp");
  EXPECT_FALSE(std::filesystem::exists(folder_.path() + "English.new"));
}

TEST_F(LangIni, UnusableFilesLeaveNothingLoaded) {
  struct Case {
    Build build;
    const char* key;
    const char* text;
  } cases[] = {
      {Build::Programs, "cTitle", "?cTitle"},
      {Build::KxOpen, "MovraFaxHelp", "movrafax.chm"},
      {Build::KxCovPg, "MovraFaxHelp", ""},
      {Build::KxCovPg, "cTitle", ""},
  };
  // One key before the first header spoils the whole file, even though a proper [movrafax] section
  // follows.
  folder_.Write("Bad.lng", "cTitle=before any header\n[movrafax]\ncTitle=x\n");
  for (const std::string name : {"Bad.lng", "Missing.lng"}) {
    for (const Case& c : cases) {
      TLangFile lang(c.build);
      EXPECT_EQ(lang.LoadLangFile(folder_.path() + name), 0);
      // With nothing loaded a lookup by number gives an empty text in each of these builds, while
      // a lookup by header still depends on the build, as the table shows.
      EXPECT_EQ(lang.GetLangString("d", "cTitle", lsMovraFax), "");
      EXPECT_EQ(lang.GetLangStringBySection("d", c.key, "[movrafax]"), c.text) << name << " " << c.key;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(folder_.path() + "Bad.new"));
}

// An empty path selects the built-in language: the load succeeds without a file, and keys found in
// no file get their default back instead of a "?" mark.
TEST_F(LangIni, BuiltInLanguageAnswersEveryLookupWithItsDefault) {
  folder_.Write("Russian.lng", "[movrafax]\ncTitle=from the file\n");
  TLangFile lang(Build::Programs);
  EXPECT_EQ(lang.LoadLangFile(""), 1);
  EXPECT_EQ(lang.GetLangString("Факс", "cTitle", lsMovraFax), "Факс");
  EXPECT_EQ(lang.GetLangStringBySection("Факс", "cMissing", "[dll]"), "Факс");
  EXPECT_EQ(lang.FreeLangFile(), 1);
  TLangFile none(Build::Programs);
  // The result tells whether there was something to free: 1 after a successful load, 0 for an
  // object that never loaded.
  EXPECT_EQ(none.FreeLangFile(), 0);
}

// The programs' reader (through the INI-file access) and the libraries' reader find the same
// texts in a file written by the format's rules, and differ where the format says they may.
TEST_F(LangIni, BothReadersAgreeOnWellFormedFiles) {
  std::string text = "[common]\n";
  // The values hold a second "=" and a number in Cyrillic text, so both readers must split at the
  // first "=" and convert from 1251 alike.
  for (int i = 0; i < 40; ++i) text += "k" + std::to_string(i) + "=Значение " + std::to_string(i) + " (x=y)\n";
  text += "[dll]\nspaced = v\nquoted=\"v\"\n[logbook] ; c\nhidden=v\n";
  std::string file = folder_.Write("English.lng", text);
  TLangFile lang(Build::Programs);
  ASSERT_EQ(lang.LoadLangFile(file), 1);
  TIniFile ini(file);
  for (int i = 0; i < 40; ++i) {
    std::string key = "k" + std::to_string(i);
    EXPECT_EQ(lang.GetLangString("", key, lsCommon), GetLangConstEx("", key, lsCommon, false, &ini)) << key;
  }
  // The programs' reader trims blanks around "=", strips the quotes and accepts a header followed
  // by a comment; the libraries' reader does none of these.
  struct Divergence {
    const char* key;
    int section;
    const char* libraries;
    const char* programs;
  } divergences[] = {
      {"spaced", lsDll, "?spaced", "v"},
      {"quoted", lsDll, "\"v\"", "v"},
      {"hidden", lsLogBook, "?hidden", "v"},
  };
  for (const Divergence& d : divergences) {
    EXPECT_EQ(lang.GetLangString("", d.key, d.section), d.libraries) << d.key;
    EXPECT_EQ(GetLangConstEx("", d.key, d.section, false, &ini), d.programs) << d.key;
  }
}

}  // namespace
}  // namespace kx
