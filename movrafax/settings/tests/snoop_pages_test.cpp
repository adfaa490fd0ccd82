// The call registration pages: a new line's defaults, the mode word and the keys through the
// engine's own reader, and Service/DialRules.ini written only when its page was shown and edited.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <filesystem>
#include <fstream>

#include "client/common/record_file.h"
#include "client/common/tests/widgets_test_support.h"
#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/settings/engine_settings.h"
#include "kxdrv32/voice/voice_class.h"
#include "movrafax/line_settings.h"
#include "movrafax/settings/pages/dial_rules_page.h"
#include "movrafax/settings/param_dialog.h"
#include "movrafax/settings/tests/page_fixture.h"
#include "movrafax/settings/settings_host.h"
#include "movrafax/tests/settings_fixture.h"
#include "platform/ini/ini.h"

namespace movrafax {
namespace {

class SnoopPagesTest : public testing::PagesFixture {
 protected:
  std::string Key(const char* key) const { return PagesFixture::Key("Snoop1", key); }
  std::string Rules() const {
    std::string bytes;
    return kx::ReadWholeFile(DialRulesFileName(), bytes) ? bytes : "<missing>";
  }
};

TEST_F(SnoopPagesTest, ANewLineLoadsTheDefaultsAndTheEngineTakesThem) {
  Open("");
  EXPECT_TRUE(C<QCheckBox>("cbSNOOP_OnHook")->isChecked());
  EXPECT_TRUE(C<QCheckBox>("cbSNOOP_InAONOn")->isChecked());
  EXPECT_FALSE(C<QCheckBox>("cbSNOOP_OutOn")->isChecked());
  EXPECT_FALSE(C<QCheckBox>("cbSNOOP_InOn")->isChecked());
  EXPECT_EQ(C<QSpinBox>("seSnoopAonTime1")->value(), 60);
  EXPECT_EQ(C<QSpinBox>("seSnoopAonTime2")->value(), 100);
  EXPECT_EQ(C<QSpinBox>("seSnoopAonRetries")->value(), 4);
  EXPECT_EQ(C<QSpinBox>("seSnoopRecTime")->value(), 60);
  EXPECT_EQ(C<QSpinBox>("seSnoopOutPause")->value(), 7);
  // Registration off: nothing to record, no request to make.
  EXPECT_FALSE(C<QCheckBox>("cbSNOOP_InRecord")->isEnabled());
  EXPECT_FALSE(C<QSpinBox>("seSnoopAonTime1")->isEnabled());
  C<QCheckBox>("cbSNOOP_InOn")->setChecked(true);
  EXPECT_TRUE(C<QSpinBox>("seSnoopAonTime1")->isEnabled());
  C<QCheckBox>("cbSNOOP_InRecord")->setChecked(true);
  C<QCheckBox>("cbSNOOP_OutOn")->setChecked(true);
  C<QSpinBox>("seSnoopRecTime")->setValue(5);
  dialog_->accept();
  LineContext* ctx = EngineLine();
  // A line through the telephony layer: TAPI control of the modem.
  EXPECT_EQ(ctx->settings.snoopMode, 0x101000 | 0x100 | 0x800 | 0x1);
  EXPECT_EQ(ctx->settings.snoopRecTime, 300 * 18);
  EXPECT_EQ(ctx->settings.snoopAonTime1, 60);
  EXPECT_EQ(ctx->settings.outPause, 7);
  EXPECT_EQ(ctx->settings.cutNumber, 1);
  EXPECT_EQ(Rules(), "<missing>") << "the dial rules page was never shown";
}

TEST_F(SnoopPagesTest, TheNormalisationsOfAStoredFile) {
  // 0x800000 (accept a fax) is shown nowhere and goes; 150 s is two whole minutes.
  Open("[Snoop1]\nSnoopMode=" + std::to_string(0x800000 | 0x100 | 0x100000) + "\nRecTime=150\nSilenceVol=400\n");
  EXPECT_EQ(C<QSpinBox>("seSnoopRecTime")->value(), 2);
  EXPECT_EQ(C<QSpinBox>("seSnoopSilenceVol")->value(), 400);
  EXPECT_TRUE(C<QSpinBox>("seSnoopSilenceVol")->isEnabled());
  C<QCheckBox>("cbSNOOP_OnHook")->setChecked(false);
  EXPECT_FALSE(C<QSpinBox>("seSnoopSilenceVol")->isEnabled());
  C<QCheckBox>("cbSNOOP_OnHook")->setChecked(true);
  dialog_->accept();
  EXPECT_EQ(Key("SnoopMode"), std::to_string(0x100 | 0x100000));
  EXPECT_EQ(Key("RecTime"), "120");
  EXPECT_EQ(Key("SilenceVol"), "400");
}

TEST_F(SnoopPagesTest, DialRulesAreWrittenOnlyWhenTheirPageWasShownAndEdited) {
  std::filesystem::create_directories(folder_.path() + "Service");
  {
    std::ofstream out(DialRulesFileName(), std::ios::binary);
    out << "8??????????\r\n";
  }
  const auto before = std::filesystem::last_write_time(DialRulesFileName());
  Open("[Snoop1]\nSnoopMode=" + std::to_string(0x400000 | 0x100000) + "\n");
  ASSERT_NO_FATAL_FAILURE(Show("shSnoop2"));
  EXPECT_EQ(C<QPlainTextEdit>("MemoSNOOP_DialRules")->toPlainText(), "8??????????");
  dialog_->accept();
  EXPECT_EQ(std::filesystem::last_write_time(DialRulesFileName()), before) << "shown but not edited";

  // Incoming calls registered: the engine keeps the mode word.
  Open("[Snoop1]\nSnoopMode=" + std::to_string(0x400000 | 0x100000 | 0x100) + "\n");
  ASSERT_NO_FATAL_FAILURE(Show("shSnoop2"));
  C<QPlainTextEdit>("MemoSNOOP_DialRules")->setPlainText("8??????????\n01 ; экстренная служба");
  dialog_->accept();
  EXPECT_EQ(Rules(), "8??????????\r\n01 ; \xfd\xea\xf1\xf2\xf0\xe5\xed\xed\xe0\xff \xf1\xeb\xf3\xe6\xe1\xe0\r\n");
  struct stat st {};
  ASSERT_EQ(stat(DialRulesFileName().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The engine's reading of the rules: "01" makes a number of two digits complete.
  EXPECT_TRUE(voice::DialRuleAccepts(voice::DialRuleOf("01 ; x"), "01"));
  EXPECT_EQ(EngineLine()->settings.snoopMode & 0x400000, 0x400000);
}

TEST_F(SnoopPagesTest, AFailedDialRulesWriteIsShown) {
  Open("");
  ASSERT_NO_FATAL_FAILURE(Show("shSnoop2"));
  // A folder stands where the rules file goes, whatever else the dialog writes into Service.
  std::filesystem::create_directories(DialRulesFileName());
  C<QPlainTextEdit>("MemoSNOOP_DialRules")->setPlainText("8??????????");
  dialog_->accept();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("WriteSnoopParam"), std::string::npos) << boxes[0];
}

}  // namespace
}  // namespace movrafax
