/*
 * Checks how the program's settings come out of its ini file: each test puts keys into it, calls
 * WT_ReadParam or a neighbouring function and looks at the global Settings, the sound mask or the
 * line and work blocks. Most tests write through kx::MainIni, which the fixture has to provide
 * first. A value changed in the ini reaches the globals at the next read, so tests that go through
 * several states read again after each write.
 */
#include "movrafax/program_settings.h"

#include <gtest/gtest.h>

#include "client/common/event_sounds.h"
#include "client/common/lang_unit.h"
#include "movrafax/line_settings.h"
#include "movrafax/tests/settings_fixture.h"

namespace movrafax {
namespace {

class ProgramSettingsTest : public testing::SettingsFixture {};

TEST_F(ProgramSettingsTest, RecentNumbersSkipEmptyLookingAndRepeatedValues) {
  // Entries 1, 3 and 6 hold no number and drop out. Entry 5 repeats entry 2, so 123 keeps its
  // first place and the order of the keys stays: 123, 456, 789.
  const char* stored[] = {"--", "123", " $ ", "456", "123", "", "789"};
  for (size_t k = 0; k < std::size(stored); ++k)
    kx::MainIni->WriteString("History", "OldAbonent" + std::to_string(k + 1), stored[k]);
  WT_ReadParam();
  EXPECT_EQ(Settings.RecentNumbers, (std::vector<std::string>{"123", "456", "789"}));
}

TEST_F(ProgramSettingsTest, TheEventSoundsPlayedAreTheOnesTheSettingsLetThrough) {
  kx::EventSoundMask = 0;
  WT_ReadParam();
  // 67108349 is 2^26 - 1 less 2 and 512, so bits 1 and 9 are clear: event n has bit n - 1.
  EXPECT_EQ(kx::EventSoundMask.load(), 67108349u) << "a fresh file lets every event but 2 and 10 through";
  kx::MainIni->WriteString("History", "SoundMask", "4");
  WT_ReadParam();
  EXPECT_EQ(kx::EventSoundMask.load(), 4u);
}

// The default is worked out at each read: true without a logo, false once Send1 names one. A
// stored HideOtherDesEl goes before it, so the 1 wins though the logo is still set.
TEST_F(ProgramSettingsTest, HiddenDesignElementsDefaultFollowsTheLinesFiles) {
  WT_ReadParam();
  EXPECT_TRUE(Settings.HideOtherDesignElements);
  kx::MainIni->WriteString("Send1", "LogoFile", "/home/u/logo.bmp");
  WT_ReadParam();
  EXPECT_FALSE(Settings.HideOtherDesignElements);
  kx::MainIni->WriteString("History", "HideOtherDesEl", "1");
  WT_ReadParam();
  EXPECT_TRUE(Settings.HideOtherDesignElements);
}

TEST_F(ProgramSettingsTest, AFreshFileRunsTheEngineAsTheUsersProgram) {
  kx::MainIni->WriteString("MovraDrv", "NTService", "3");
  WT_ReadParam();
  EXPECT_FALSE(Settings.ServiceMode);
  EXPECT_EQ(kx::MainIni->ReadString("MovraDrv", "NTService", ""), "1");

  kx::MainIni->WriteString("MovraDrv", "NTService", "3");
  kx::MainIni->WriteString("MovraDrv1", "ResetSpeed", "1");
  WT_ReadParam();
  EXPECT_TRUE(Settings.ServiceMode);
}

TEST_F(ProgramSettingsTest, ARestoredProfileKeepsTheReceivedFileCounters) {
  kx::MainIni->WriteString("Receive", "RecFile", "f0000077.tif");
  kx::MainIni->WriteString("Receive", "RecordNumber", "77");
  std::string profile = folder_.Write("saved.pfl", "[Receive]\nRecFile=f0000001.tif\nRecordNumber=1\n[User]\nCompany=Saved\n");
  ASSERT_TRUE(WT_RestoreIniFile(profile));
  EXPECT_EQ(kx::MainIni->ReadString("User", "Company", ""), "Saved");
  EXPECT_EQ(kx::MainIni->ReadString("Receive", "RecFile", ""), "f0000077.tif");
  EXPECT_EQ(kx::MainIni->ReadString("Receive", "RecordNumber", ""), "77");
  // Neither the test nor the profile writes WavFile, yet the restore leaves a first name for it.
  EXPECT_EQ(kx::MainIni->ReadString("Receive", "WavFile", ""), "v0000001.wav");
  EXPECT_FALSE(WT_RestoreIniFile(folder_.path() + "missing.pfl"));
  EXPECT_EQ(kx::MainIni->ReadString("User", "Company", ""), "Saved");
}

TEST_F(ProgramSettingsTest, RedialsOfABusyNumberAreAtLeastAMinuteApart) {
  Settings.DialInterval = 0;
  EXPECT_EQ(EffectiveDialInterval(), 60);
  Settings.DialInterval = 90;
  EXPECT_EQ(EffectiveDialInterval(), 90);
}

TEST_F(ProgramSettingsTest, TheLastAddresseeComesFromTheHistory) {
  kx::NameOrder = "fiot";
  folder_.Write("movrafax.ini",
                "[History]\nLastPhoneNumber=555 12 34\nLastCompany=Roga\nLastFam=Ivanov\nLastName=Ivan\n"
                "LastCountry=7\nLastRegion=495\nLastFileName=/tmp/a.tif\nDefTTable=3\n");
  WT_LoadLastAddressee(false);
  // The title takes the surname and then the name, each followed by a space, and leaves the
  // company out.
  EXPECT_EQ(CurrentLineBlock.Title, "Ivanov Ivan ");
  EXPECT_EQ(CurrentLineBlock.LastPhoneNumber, "555 12 34");
  EXPECT_EQ(MainWorkBlock.LastRegion, "495");
  EXPECT_EQ(MainWorkBlock.LastNumberCopy, "555 12 34");
  EXPECT_EQ(Settings.DefaultTimeTable, 3);
  // With true the person, number and region are not taken over, but the last file name still is.
  WT_LoadLastAddressee(true);
  EXPECT_EQ(CurrentLineBlock.Title, "");
  EXPECT_EQ(MainWorkBlock.LastRegion, "");
  EXPECT_EQ(CurrentLineBlock.LastFileName, "/tmp/a.tif");
}

}  // namespace
}  // namespace movrafax
