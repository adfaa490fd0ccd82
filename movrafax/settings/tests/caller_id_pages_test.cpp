// The list filter, request signal and signal pages: what they store is what the engine reads,
// and their value labels.
#include <gtest/gtest.h>

#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

#include "client/common/tests/widgets_test_support.h"
#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/settings/engine_settings.h"
#include "movrafax/line_settings.h"
#include "movrafax/settings/pages/aon_signal_page.h"
#include "movrafax/settings/pages/line_page.h"
#include "movrafax/settings/param_dialog.h"
#include "movrafax/settings/tests/page_fixture.h"
#include "movrafax/settings/settings_host.h"
#include "movrafax/tests/settings_fixture.h"
#include "platform/ini/ini.h"

namespace movrafax {
namespace {

// Opens the settings dialog on ini text, moves its controls and follows the values to the labels,
// the saved file and the engine's settings. Open fills dialog_, and C finds the controls in it by
// name. Key and EngineLine come after accept, because accept is what stores the controls' values.
class CallerIdPagesTest : public testing::PagesFixture {};

TEST(SecondsText, TwoDecimalsOfTheMilliseconds) {
  const struct {
    int ms;
    // The third decimal is dropped: 1005 ms is 1.005 s and reads 1.00, not 1.01.
    const char* text;
  } rows[] = {{3000, "3.00"}, {1200, "1.20"}, {600, "0.60"}, {1005, "1.00"}};
  for (const auto& row : rows) EXPECT_EQ(SecondsText(row.ms), row.text) << row.ms;
}

TEST_F(CallerIdPagesTest, TheLabelsShowTheValuesOfTheBars) {
  Open("AONTime4=3000\nAONLevel2=37\nAONFreq=450\n");
  EXPECT_EQ(C<QLabel>("lbtbLengthVal")->text(), "3.00 с");
  EXPECT_EQ(C<QLabel>("lbtbSigLevelVal")->text(), "37 %");
  EXPECT_EQ(C<QLabel>("lbtbFreqVal")->text(), "450 Гц");
  // The maximum shows at the top: the bar's position runs the other way.
  auto* freq = C<QSlider>("tbFreq");
  EXPECT_EQ(freq->value(), 850 - 450);
  // SetLevel takes the value shown, not the bar's position: 500 puts the bar at 850 - 500 = 350.
  TLinePage::SetLevel(freq, 500);
  EXPECT_EQ(C<QLabel>("lbtbFreqVal")->text(), "500 Гц");
}

TEST_F(CallerIdPagesTest, TheEngineHoldsWhatThePagesSet) {
  Open("ToneDigitLen=0\n");
  // The length from the modem's register: 100 shown, 0 stored.
  EXPECT_TRUE(C<QRadioButton>("rbFromS11")->isChecked());
  EXPECT_EQ(C<QSpinBox>("seToneDigitLen")->value(), 100);
  EXPECT_FALSE(C<QSpinBox>("seToneDigitLen")->isEnabled());
  C<QRadioButton>("rbFilterMode1")->setChecked(true);
  C<QSpinBox>("seRecTone")->setValue(1000);
  C<QSpinBox>("seHookFlashLen")->setValue(250);
  TLinePage::SetLevel(C<QSlider>("tbLength"), 1500);
  TLinePage::SetLevel(C<QSlider>("tbFreq"), 500);
  C<QSpinBox>("seHoldTime")->setValue(3);
  dialog_->accept();
  // The radio button decides what is stored: the disabled box shows 100, yet 0 goes back to the
  // file.
  EXPECT_EQ(Key("MovraDrv1", "ToneDigitLen"), "0");
  EXPECT_EQ(Key("Voice", "FilterMode"), "1");
  EXPECT_EQ(AonFrequency, 500);
  LineContext* ctx = EngineLine();
  EXPECT_EQ(ctx->settings.filterMode, 1);
  // This length is held once for the whole engine, in gEngine, while the others belong to the
  // line's context.
  EXPECT_EQ(gEngine.settings.recTone, 1000);
  EXPECT_EQ(ctx->settings.hookFlashLen, 250);
  EXPECT_EQ(ctx->settings.aonTime4, 1500);
  EXPECT_EQ(ctx->settings.aonFreq, 500);
  EXPECT_EQ(ctx->settings.aonCalls, 3);
}

TEST_F(CallerIdPagesTest, AFilterModeOutsideTheChoicesLoadsAsNone) {
  // The text opens its own section because the mode is kept under Voice.
  Open("[Voice]\nFilterMode=7\n");
  EXPECT_TRUE(C<QRadioButton>("rbFilterMode0")->isChecked());
  dialog_->accept();
  // Saving replaces the 7 with the choice shown, even though the user touched nothing.
  EXPECT_EQ(Key("Voice", "FilterMode"), "0");
}

}  // namespace
}  // namespace movrafax
