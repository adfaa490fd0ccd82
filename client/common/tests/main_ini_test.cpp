/*
 * Checks the helpers around the main settings file: writes that skip unchanged values, cover
 * header paths, the speech test switch and the names of the service lists. Helpers that take no
 * INI file work on the global MainIni, so the fixture points it at a file in a temporary folder
 * and resets it before that folder is removed.
 */
#include "client/common/main_ini.h"

#include <gtest/gtest.h>

#include <fstream>

#include "client/common/lang_unit.h"
#include "client/common/tests/lang_test_support.h"

namespace kx {
namespace {

class MainIniTest : public ::testing::Test {
 protected:
  MainIniTest() { MainIni = std::make_unique<TIniFile>(folder_.path() + "movrafax.ini"); }
  ~MainIniTest() override { MainIni.reset(); }
  testing::LangFolder folder_;
};

TEST_F(MainIniTest, ValuesAreWrittenOnlyWhenTheyChange) {
  EXPECT_TRUE(WriteIniIntIfChanged("Line1", "Rings", 5));
  EXPECT_FALSE(WriteIniIntIfChanged("Line1", "Rings", 5));
  EXPECT_TRUE(WriteIniIntIfChanged("Line1", "Rings", -1));
  EXPECT_EQ(ReadIniInteger("Line1", "Rings", 0), -1);
  // A key that is not there yet counts as a change, even when the new value is false or, as below,
  // an empty string.
  EXPECT_TRUE(WriteIniBoolIfChanged("User", "Sound", false));
  EXPECT_FALSE(WriteIniBoolIfChanged("User", "Sound", false));
  EXPECT_TRUE(WriteIniStringIfChanged("User", "Name", ""));
  EXPECT_TRUE(MainIni->ValueExists("User", "Name"));
  EXPECT_FALSE(WriteIniStringIfChanged("User", "Name", ""));
  EXPECT_TRUE(WriteIniStringIfChanged("User", "Name", "Иван"));
  EXPECT_EQ(ReadIniString("User", "Name", "-"), "Иван");
  // "Иван" is no number, so the default comes back.
  EXPECT_EQ(ReadIniInteger("User", "Name", 7), 7);
}

TEST_F(MainIniTest, CoverHeaderSlotsRepairTheirKeys) {
  std::string headers = folder_.path() + "Headers/";
  std::filesystem::create_directories(headers);
  std::ofstream(headers + "mine.kxc") << "x";
  MainIni->WriteString("User", "CoverHeaderFile", headers + "mine.kxc");
  MainIni->WriteString("User", "CoverHeaderFileE", headers + "deleted.kxc");
  EXPECT_EQ(GetCoverHeaderFile(*MainIni, folder_.path(), 1), headers + "mine.kxc");
  // The key of slot 5 names a file that does not exist, so the slot falls back to its standard
  // name and the key is rewritten to match. The standard file need not exist: it is not created
  // here.
  EXPECT_EQ(GetCoverHeaderFile(*MainIni, folder_.path(), 5), headers + "header2e.kxc");
  EXPECT_EQ(MainIni->ReadString("User", "CoverHeaderFileE", ""), headers + "header2e.kxc");
  EXPECT_EQ(GetCoverHeaderFile(*MainIni, folder_.path(), 8), headers + "header1_3e.kxc");
  // Past the last slot the answer is an empty path.
  EXPECT_EQ(GetCoverHeaderFile(*MainIni, folder_.path(), 9), "");
}

TEST_F(MainIniTest, SpeechTestFilesNeedBothSettingsOnOneLine) {
  EXPECT_FALSE(IsTTSTestOn(MainIni.get()));
  MainIni->WriteInteger("User", "NLines", 2);
  MainIni->WriteInteger("TTS1", "Options", 2);
  MainIni->WriteBool("TTS2", "UseTTS4TestFiles", true);
  EXPECT_FALSE(IsTTSTestOn(MainIni.get()));
  MainIni->WriteInteger("TTS2", "Options", 3);
  EXPECT_TRUE(IsTTSTestOn(MainIni.get()));
  // A null file is allowed and means off.
  EXPECT_FALSE(IsTTSTestOn(nullptr));
}

TEST_F(MainIniTest, ServiceListNamesAreLanguageTexts) {
  // No language file is loaded, so the built-in name appears; number 4 has no list and gives an
  // empty name.
  EXPECT_EQ(GetServiceListName(1), "Черный список");
  EXPECT_EQ(GetServiceListName(4), "");
}

}  // namespace
}  // namespace kx
