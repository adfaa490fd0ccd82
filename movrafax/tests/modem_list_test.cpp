/*
 * Checks the modem list loaded from an INI file, the questions asked of the current chip, and the
 * voice formats offered for a chip. The functions under test share global state: loading fills
 * parallel name, code and flag lists, and the feature questions read ModemFeatureFlags, which a
 * caller sets first from the chip's flags. Tests that set a global pointer or bind the core
 * library undo it before they end.
 */
#include "movrafax/modem_list.h"

#include <gtest/gtest.h>

#include "shared_records/line_record.h"
#include "movrafax/library_binding.h"
#include "movrafax/tests/settings_fixture.h"

namespace movrafax {
namespace {

class ModemListTest : public testing::SettingsFixture {
 protected:
  std::string List(const std::string& body) { return folder_.Write("modems.ini", "[Modem]\n" + body); }
};

TEST_F(ModemListTest, TheListEndsAtTheFirstGap) {
  // Modem3 is absent, so Modem4 is never read and chip 83 gets flags 0 despite its 1 in the file.
  // Entry 0 is built in, and a fourth field is ignored.
  WT_LoadModemList(List("Modem1=Zyx,70,32,extra\nModem2=Plain,12,0\nModem4=Late,83,1\n"));
  ASSERT_TRUE(ModemListLoaded);
  EXPECT_EQ(ModemNames, (std::vector<std::string>{"Нет", "Zyx", "Plain"}));
  EXPECT_EQ(ModemChipCodes, (std::vector<std::string>{"0", "70", "12"}));
  EXPECT_EQ(ModemFlags, (std::vector<std::string>{"0", "32", "0"}));
  EXPECT_EQ(WT_GetModemFlags(70), 32);
  EXPECT_EQ(WT_GetModemFlags(83), 0);
}

TEST_F(ModemListTest, FeatureQuestionsFollowTheCurrentChip) {
  WT_LoadModemList(List("Modem1=Voice,70,49\nModem2=Data,12,64\n"));
  struct Case {
    int chip;
    bool aon, speaker, dataOnly;
  };
  // Chip 99 is not listed, yet counts as data only while a list is loaded.
  for (const Case& c : {Case{70, true, true, false}, Case{12, false, false, true}, Case{99, false, false, true}}) {
    ModemFeatureFlags = WT_GetModemFlags(c.chip);
    EXPECT_EQ(WT_ModemSupportsAON(), c.aon) << c.chip;
    EXPECT_EQ(WT_ModemHasFeature(kModemSpeakerControls), c.speaker) << c.chip;
    EXPECT_EQ(WT_IsDataOnlyModem(), c.dataOnly) << c.chip;
  }
  WT_LoadModemList(folder_.path() + "none.ini");
  EXPECT_FALSE(ModemListLoaded);
  // With no list loaded, zero flags no longer mean data only.
  ModemFeatureFlags = 0;
  EXPECT_FALSE(WT_IsDataOnlyModem());
  EXPECT_EQ(ModemNames.size(), 1u);
}

TEST_F(ModemListTest, TheEnginesDetectedChipCountsOnlyWhenKnown) {
  LineRecord record{};
  int32_t chip = -5;
  EXPECT_FALSE(WT_GetDetectedChip(chip));
  CurrentLineRecord = &record;
  for (int16_t unknown : {int16_t{0}, int16_t{255}}) {
    record.modemIdCode = unknown;
    EXPECT_FALSE(WT_GetDetectedChip(chip));
  }
  record.modemIdCode = 70;
  EXPECT_TRUE(WT_GetDetectedChip(chip));
  EXPECT_EQ(chip, 70);
  // The record is local to this test, so the global pointer must not outlive it.
  CurrentLineRecord = nullptr;
}

TEST(VoiceFormatNames, CarryTheRate) {
  EXPECT_EQ(WT_VoiceFormatName(17, 8000), "IMA ADPCM/4 bits/8000 Hz");
  EXPECT_EQ(WT_VoiceFormatName(354, 8000), "GSM 610 (U)/8000 Hz");
  EXPECT_EQ(WT_VoiceFormatName(5, 7200), "Unknown/7200 Hz");
}

TEST(VoiceFormats, TheDefaultOfSeveralIsMarkedFromKxcore32sProfiles) {
  ASSERT_TRUE(WT_BindCore(KX_PROGRAM_DIR));
  ASSERT_NE(Core.GetChipParam, nullptr);
  std::vector<TVoiceFormatItem> list;
  bool sawSeveral = false, sawSingle = false;
  for (int chip = 1; chip < 400; ++chip) {
    int index = WT_FillVoiceFormats(list, chip);
    if (index < 0 && list.empty()) continue;
    // Read after the fill, which leaves this chip's profile in MainWorkBlock.
    const ChipProfile& profile = MainWorkBlock.Profile();
    if (profile.recordLength < static_cast<int32_t>(sizeof(ChipProfile))) continue;
    ASSERT_EQ(static_cast<int>(list.size()), int32_t{profile.formatCount}) << chip;
    EXPECT_EQ(index, int32_t{profile.defaultFormat}) << chip;
    for (size_t i = 0; i < list.size(); ++i) {
      bool marked = list[i].text.rfind("* ", 0) == 0;
      // A lone format is the default too but carries no mark.
      EXPECT_EQ(marked, list.size() > 1 && static_cast<int>(i) == index) << chip << " " << list[i].text;
      EXPECT_NE(list[i].text.find(" Hz"), std::string::npos);
    }
    (list.size() > 1 ? sawSeveral : sawSingle) = true;
  }
  // Fails if the loop skipped every chip with several formats, which would leave the marking
  // unchecked.
  EXPECT_TRUE(sawSeveral);
  EXPECT_EQ(WT_FillVoiceFormats(list, 0), -1);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(WT_FillVoiceFormats(list, 999), -1);
  WT_FreeLibraries();
  EXPECT_EQ(WT_FillVoiceFormats(list, 70), -1);
}

}  // namespace
}  // namespace movrafax
