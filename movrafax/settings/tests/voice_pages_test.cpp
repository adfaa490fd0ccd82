// The voice level, recording and Caller ID display pages: their normalisations, and what they
// store is what the engine reads.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>

#include "movrafax/program_settings.h"
#include "movrafax/settings/pages/line_page.h"
#include "movrafax/settings/tests/page_fixture.h"
#include "movrafax/state_records.h"

namespace movrafax {
namespace {

class VoicePagesTest : public testing::PagesFixture {};

TEST_F(VoicePagesTest, AutomaticGainAndTheLevels) {
  Open("");
  // -1: automatic gain, the bar at its lowest; off with the bar left there stores 0.
  EXPECT_TRUE(C<QCheckBox>("cbInputLevel")->isChecked());
  EXPECT_FALSE(C<QSlider>("tbInputLevel")->isEnabled());
  EXPECT_EQ(TLinePage::Level(C<QSlider>("tbInputLevel")), 0);
  C<QCheckBox>("cbInputLevel")->setChecked(false);
  TLinePage::SetLevel(C<QSlider>("tbLevelW"), 70);
  C<QComboBox>("cmbWavFormat")->setCurrentIndex(2);
  dialog_->accept();
  EXPECT_EQ(Key("MovraDrv1", "InputLevel"), "0");
  EXPECT_EQ(Key("Voice1", "WLevelM"), "70");
  EXPECT_EQ(Key("Voice1", "WavFormat"), "17");
  EXPECT_EQ(CurrentLineBlock.WavFormat, 17);
  LineContext* ctx = EngineLine();
  EXPECT_EQ(ctx->settings.wLevelM, 70);
  EXPECT_EQ(ctx->settings.wavFormat, 17);
  EXPECT_EQ(ctx->settings.inputLevel, 0);

  // Automatic gain on again stores -1; GSM 6.10 shows as its item and stays as stored; a format
  // without an item stays as stored too.
  Open("InputLevel=40\n[Voice1]\nWavFormat=49\n");
  EXPECT_FALSE(C<QCheckBox>("cbInputLevel")->isChecked());
  EXPECT_EQ(TLinePage::Level(C<QSlider>("tbInputLevel")), 40);
  EXPECT_EQ(C<QComboBox>("cmbWavFormat")->currentIndex(), 3);
  EXPECT_EQ(C<QComboBox>("cmbWavFormat")->itemText(3), "GSM 610 (коэффициент сжатия 8)");
  C<QCheckBox>("cbInputLevel")->setChecked(true);
  dialog_->accept();
  EXPECT_EQ(Key("MovraDrv1", "InputLevel"), "-1");
  EXPECT_EQ(Key("Voice1", "WavFormat"), "49");
  Open("[Voice1]\nWavFormat=85\n");
  EXPECT_EQ(C<QComboBox>("cmbWavFormat")->currentIndex(), -1);
  dialog_->accept();
  EXPECT_EQ(Key("Voice1", "WavFormat"), "85");
}

TEST_F(VoicePagesTest, RecordingLimitsGoToTheMainWindowsCopyToo) {
  Open("");
  C<QSpinBox>("seHour")->setValue(2);
  C<QSpinBox>("seMinutes")->setValue(15);
  C<QCheckBox>("cbRecordAfterDial")->setChecked(true);
  dialog_->accept();
  EXPECT_EQ(Key("Voice", "Hours"), "2");
  EXPECT_EQ(Key("Voice", "Minutes"), "15");
  EXPECT_EQ(Settings.VoiceHours, 2);
  EXPECT_EQ(Settings.VoiceMinutes, 15);
  EXPECT_EQ(EngineLine()->settings.recordAfterDial, 1);
}

TEST_F(VoicePagesTest, TheCallerDisplayAndSpeaking) {
  // No long-distance grouping stored: "322". Speaking off with 4 times remembered.
  Open("AONDGroup2=\n[Voice1]\nSpeakAon=0\nSpeakAonTimes=4\n");
  EXPECT_EQ(C<QLineEdit>("edDGroup2")->text(), "322");
  EXPECT_FALSE(C<QCheckBox>("cbSpeakAON")->isChecked());
  EXPECT_EQ(C<QSpinBox>("seSpeakAON")->value(), 4);
  // The groups take digits 1 to 7 only, pasted text too.
  C<QLineEdit>("edDGroup1")->clear();
  C<QLineEdit>("edDGroup1")->insert("3a9");
  EXPECT_EQ(C<QLineEdit>("edDGroup1")->text(), "");
  C<QLineEdit>("edDGroup1")->insert("223");
  C<QCheckBox>("cbSpeakAON")->setChecked(true);
  C<QCheckBox>("cbShowAONPanelOut")->setChecked(true);
  dialog_->accept();
  EXPECT_EQ(Key("MovraDrv1", "AONDGroup2"), "322");
  EXPECT_EQ(Key("MovraDrv1", "AONDGroup"), "223");
  EXPECT_EQ(Key("Voice1", "SpeakAon"), "4");
  EXPECT_EQ(Key("Snoop1", "ShowAonPanel"), "3");
  LineContext* ctx = EngineLine();
  EXPECT_EQ(ctx->settings.aondGroup2, "322");
  EXPECT_EQ(ctx->settings.speakAon, 1);
  EXPECT_EQ(ctx->settings.speakAonTimes, 4);
  EXPECT_EQ(ctx->settings.snoopShowAonPanel, 3);
}

}  // namespace
}  // namespace movrafax
