#include "kxdrv32/core/settings/language_tables.h"

#include <gtest/gtest.h>

#include <thread>

#include "kxdrv32/core/settings/settings_file.h"
#include "kxdrv32/core/tests/engine_fixture.h"

namespace {

using kxtest::EngineTest;

// Part of an English language file, written by hand: MSG_BUSY is missing on purpose.
constexpr const char* kEnglish =
    "[Common]\r\ncApplication1=Log book\r\n"
    "[MovraDrv]\r\nMSG_HOOK=Hang up\r\nMSG_PREP=Initialisation\r\nErrorComBusy= Port in use\r\n"
    "MSG_EXIT=Close the engine that has a very long menu text\r\nTitl2=  TO: %s\r\n";

struct TextCase {
  EngineTextId id;
  const char* expected;
};

TEST_F(EngineTest, BuiltInTextsAreRussian) {
  const TextCase cases[] = {{MSG_HOOK, "Сброс"}, {MSG_IsOnLine, "Модем на линии"},
                            {ErrorComBusy, " Порт используется другой программой"},
                            {MSG_W, "Ожидание звонка - "}, {cApplication1, "Жypнал"},
                            {MovraFaxHelp, "movrafax.hlp"},
                            {Titl2, "        КОМУ: %-52.52s  КУДА: %-30.30s"}};
  for (const TextCase& c : cases) EXPECT_EQ(EngineText(c.id), c.expected) << c.id;
}

TEST_F(EngineTest, RussianInAnyCaseReadsNoFile) {
  WriteIni("[User]\r\nLanguage=russian\r\n");
  WriteCp1251("RUSSIAN.LNG", kEnglish);
  LoadLanguage();
  EXPECT_TRUE(RussianTextsChosen());
  EXPECT_EQ(EngineText(MSG_HOOK), "Сброс");
}

TEST_F(EngineTest, LanguageFileReplacesTheTextsAndMarksMissingKeys) {
  WriteIni("[User]\r\nLanguage=english\r\n");
  WriteCp1251("ENGLISH.LNG", kEnglish);
  LoadLanguage();
  EXPECT_FALSE(RussianTextsChosen());
  const TextCase cases[] = {{MSG_HOOK, "Hang up"},
                            {ErrorComBusy, "Port in use"},  // the scanner drops leading blanks
                            {MSG_BUSY, "?MSG_BUSY"},
                            {Titl1, "?Titl1"},
                            {Titl2, "TO: %s"},
                            {MSG_EXIT, "Close the engine that has a very long m"},  // 39 characters
                            {cApplication1, "Log book"},
                            {cApplication2, "Телефонный спpавочник"}};  // Common keys fall back
  for (const TextCase& c : cases) EXPECT_EQ(EngineText(c.id), c.expected) << c.id;
  std::string lng = Path("ENGLISH.LNG");
  EXPECT_EQ(ProfileString(lng, "MovraDrv", "MSG_BUSY", "<none>", 255), "");
  EXPECT_EQ(ProfileString(lng, "MovraDrv", "MSG_HOOK", "<none>", 255), "Hang up");
  EXPECT_EQ(ProfileString(lng, "Common", "cApplication2", "<none>", 255), "<none>");

  // The next start finds the empty value, shows the same mark and keeps the key.
  ResetEngineTexts();
  LoadLanguage();
  EXPECT_EQ(EngineText(MSG_BUSY), "?MSG_BUSY");
  EXPECT_EQ(ProfileString(lng, "MovraDrv", "MSG_BUSY", "<none>", 255), "");
}

TEST_F(EngineTest, SameLanguageIsReadOnce) {
  WriteIni("[User]\r\nLanguage=ENGLISH\r\n");
  WriteCp1251("ENGLISH.LNG", kEnglish);
  LoadLanguage();
  WriteCp1251("ENGLISH.LNG", "[MovraDrv]\r\nMSG_HOOK=Changed\r\n");
  LoadLanguage();
  EXPECT_EQ(EngineText(MSG_HOOK), "Hang up");
}

TEST_F(EngineTest, SwitchingBackToRussianKeepsTheLoadedTexts) {
  WriteIni("[User]\r\nLanguage=ENGLISH\r\n");
  WriteCp1251("ENGLISH.LNG", kEnglish);
  LoadLanguage();
  WriteIni("[User]\r\nLanguage=Russian\r\n");
  LoadLanguage();
  EXPECT_TRUE(RussianTextsChosen());
  EXPECT_EQ(EngineText(MSG_HOOK), "Hang up");
}

TEST_F(EngineTest, MissingLanguageFileKeepsTheTexts) {
  WriteIni("[User]\r\nLanguage=KLINGON\r\n");
  LoadLanguage();
  EXPECT_EQ(EngineText(MSG_HOOK), "Сброс");
  WriteIni("[User]\r\nLanguage=../../etc/passwd\r\n");
  LoadLanguage();
  EXPECT_EQ(EngineText(MSG_HOOK), "Сброс");
}

TEST_F(EngineTest, ReadersOnOtherThreadsNeverSeeATornText) {
  WriteIni("[User]\r\nLanguage=ENGLISH\r\n");
  WriteCp1251("ENGLISH.LNG", kEnglish);
  std::atomic<bool> done{false};
  std::thread reader([&] {
    while (!done) {
      std::string text = EngineText(MSG_HOOK);
      ASSERT_TRUE(text == "Сброс" || text == "Hang up") << text;
    }
  });
  for (int i = 0; i < 200; ++i) {
    ResetEngineTexts();
    LoadLanguage();
  }
  done = true;
  reader.join();
}

}  // namespace
