/*
 * Checks the programs' side of the language texts: InitLanguage chooses a language from the
 * settings and the .lng files of a folder, and GetLangConst then answers according to that choice.
 * The choice lives in globals such as LanguageName, NameOrder and LangIni, so the fixture puts
 * these back after each test to keep one test from steering the next.
 */
#include "client/common/lang_unit.h"

#include <gtest/gtest.h>

#include "client/common/tests/lang_test_support.h"
#include "client/common/user_message.h"

namespace kx {
namespace {

std::string lastCaption;
void RecordMessage(std::string_view caption, std::string_view) { lastCaption = caption; }

class LangUnit : public ::testing::Test {
 protected:
  LangUnit() : settings_(folder_.path() + "movrafax.ini") {}
  // The body runs before the members are destroyed, so LangIni is let go while the folder of its
  // file still exists. SetLanguageFlags comes after the new LanguageName because it takes the
  // language from there.
  ~LangUnit() override {
    LangIni.reset();
    LanguageName = "Russian";
    SetLanguageFlags();
    NameOrder = "tfio";
  }
  // Must stay ahead of settings_, whose path is built from it.
  testing::LangFolder folder_;
  TIniFile settings_;
};

TEST_F(LangUnit, StartUpFallsBackToRussianWithoutALanguageFile) {
  struct Case {
    const char* language;
    bool fileExists;
    const char* name;
    bool russian;
    const char* order;
  } cases[] = {
      {"RUSSIAN", false, "Russian", true, "tfio"},
      {"RUSSIAN", true, "RUSSIAN", true, "tfio"},
      {"English", false, "Russian", true, "tfio"},
      {"English", true, "English", false, "tiof"},
      {"Ukrainian", true, "Ukrainian", false, "tfio"},
      {"", false, "Russian", true, "tfio"},
  };
  // The name is kept as the settings spell it only if its file exists: "RUSSIAN" stays with the
  // file and becomes "Russian" without it. An empty language looks for a file named ".lng".
  for (const Case& c : cases) {
    // The rows share one folder, and an earlier row may have left a file for the same language.
    std::filesystem::remove(folder_.path() + c.language + std::string(".lng"));
    if (c.fileExists) folder_.Write(c.language + std::string(".lng"), "[COMMON]\n");
    settings_.WriteString("User", "Language", c.language);
    InitLanguage(settings_, folder_.path());
    EXPECT_EQ(LanguageName, c.name) << c.language;
    EXPECT_EQ(IsRussian, c.russian) << c.language;
    EXPECT_EQ(NameOrder, c.order) << c.language;
  }
}

TEST_F(LangUnit, MissingAndEmptyTextsShowTheKeyAndAreRecordedOnce) {
  folder_.Write("English.lng", "[MOVRAFAX]\ncOk=OK\ncEmpty=\n");
  settings_.WriteString("User", "Language", "English");
  InitLanguage(settings_, folder_.path());
  EXPECT_EQ(GetLangConst("Готово", "cOk", lsMovraFax), "OK");
  EXPECT_EQ(GetLangConst("Пусто", "cEmpty", lsMovraFax), "?cEmpty");
  EXPECT_EQ(GetLangConst("Нет", "cMissing", lsMovraFax), "?cMissing");
  EXPECT_EQ(GetLangConst("Нет", "cMissing", lsMovraFax), "?cMissing");
  // A number without a section still gets its text recorded, under a section name that carries the
  // number.
  EXPECT_EQ(GetLangConst("Шесть", "cSix", 6), "?cSix");
  TIniFile written(folder_.path() + "English.new");
  EXPECT_EQ(written.ReadString("MOVRAFAX", "cEmpty", "-"), "Пусто");
  EXPECT_EQ(written.ReadString("MOVRAFAX", "cMissing", "-"), "Нет");
  EXPECT_EQ(written.ReadString("Not defined section (6)", "cSix", "-"), "Шесть");
  std::string file = folder_.ReadUtf8("English.new");
  EXPECT_EQ(file.find("cMissing"), file.rfind("cMissing"));
  // With true as the fourth argument the default wins, although the file holds "OK" for this key.
  EXPECT_EQ(GetLangConstEx("Готово", "cOk", lsMovraFax, true, LangIni.get()), "Готово");
}

TEST_F(LangUnit, NameOrderAndHelpFileComeFromTheFileEvenInRussian) {
  // An order is cut to five letters, "fiotxyz" to "fiotx", and a missing line leaves "tfio".
  struct Case {
    const char* line;
    const char* order;
  } cases[] = {{"Order=fiotx\n", "fiotx"}, {"Order=fiotxyz\n", "fiotx"}, {"", "tfio"}};
  for (const Case& c : cases) {
    folder_.Write("Russian.lng", std::string("[COMMON]\n") + c.line + "MovraFaxHelp=help.chm\n[MOVRAFAX]\ncOk=OK\n");
    settings_.WriteString("User", "Language", "Russian");
    InitLanguage(settings_, folder_.path());
    EXPECT_EQ(NameOrder, c.order) << c.line;
    EXPECT_EQ(HelpFileName, "help.chm");
    // The file's "OK" is passed over: in Russian the texts stay built in, and only the order and
    // the help file are taken from the file.
    EXPECT_EQ(GetLangConst("Готово", "cOk", lsMovraFax), "Готово");
  }
}

TEST_F(LangUnit, UnwritableNewFileIsReported) {
  // The folder "no" is never created, so English.new cannot be written beside the file. The lookup
  // must still answer, and the failure shows up only as a message.
  TIniFile missingFolder(folder_.path() + "no/English.lng");
  TUserMessageSink previous = SetUserMessageSink(RecordMessage);
  EXPECT_EQ(GetLangConstEx("Нет", "cKey", lsDll, false, &missingFolder), "?cKey");
  SetUserMessageSink(previous);
  EXPECT_EQ(lastCaption, "WriteNewConst Error");
}

}  // namespace
}  // namespace kx
