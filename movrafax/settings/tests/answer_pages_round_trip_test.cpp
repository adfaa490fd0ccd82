// The pages of how the line answers, through movrafax.ini to the engine's own settings reader: a
// file of values other than the defaults loads and saves unchanged but for the pages' own
// normalisations, and what the user sets on the pages is what the engine holds.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

#include <functional>

#include "client/common/tests/widgets_test_support.h"
#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/settings/engine_settings.h"
#include "movrafax/line_settings.h"
#include "movrafax/settings/param_dialog.h"
#include "movrafax/settings/settings_host.h"
#include "movrafax/state_records.h"
#include "movrafax/settings/tests/page_fixture.h"
#include "platform/ini/ini.h"

namespace movrafax {
namespace {

// Every key of the pages, none at its default.
constexpr const char* kFile =
    "[MovraDrv1]\nResetSpeed=1\nMinRecTime=7\nSyncReplOff=1\nWithoutAonPause=5\nAONManual=0\n"
    "[Receive1]\nRings=5\nTollSaver=2\nWaitRingResetTime=45\nRecTime=90\nOpenManRecFile=0\n"
    "OpenAutoRecFile=1\nhandoffparam=9\n";

using AnswerPagesTest = testing::PagesFixture;

TEST_F(AnswerPagesTest, AFileOfOtherValuesSavesUnchangedButForTheNormalisations) {
  folder_.Write("movrafax.ini", kFile);
  Save([](TParamDialog& d) {
    // Toll saver on with 5 rings stored: the line answers on the third ring when messages wait.
    EXPECT_EQ(C<QSpinBox>(d, "edRings")->value(), 3);
    EXPECT_TRUE(C<QCheckBox>(d, "cbTollSaver")->isChecked());
    EXPECT_TRUE(C<QLabel>(d, "lbTollSaver")->text().contains("5"));
    EXPECT_TRUE(C<QCheckBox>(d, "cbOpenAutoRecFile")->isHidden());
    EXPECT_TRUE(C<QRadioButton>(d, "rbAData")->isChecked());
  });
  const struct {
    const char* section;
    const char* key;
    const char* value;
  } rows[] = {
      {"Receive1", "Rings", "5"},
      {"Receive1", "TollSaver", "2"},
      {"Receive1", "WaitRingResetTime", "45"},
      {"Receive1", "RecTime", "90"},
      {"Receive1", "OpenManRecFile", "0"},
      {"Receive1", "OpenAutoRecFile", "0"},  // always stored false
      {"Receive1", "handoffparam", "3"},     // another hand-off is the data hand-off
      {"MovraDrv1", "MinRecTime", "7"},
      {"MovraDrv1", "SyncReplOff", "1"},
      {"MovraDrv1", "WithoutAonPause", "5"},
      {"MovraDrv1", "AONManual", "0"},
  };
  for (const auto& row : rows) EXPECT_EQ(Key(row.section, row.key), row.value) << row.section << " " << row.key;

  LineContext* ctx = EngineLine();
  EXPECT_EQ(ctx->settings.rings[0], 5);
  EXPECT_EQ(ctx->settings.tollSaver, 2);
  EXPECT_EQ(ctx->settings.handoffParam, 3);
  EXPECT_EQ(ctx->settings.waitRingResetTime, 45 * 1080);
  EXPECT_EQ(ctx->settings.recTime[0], 90 * 18);
  EXPECT_EQ(ctx->settings.minRecTime, 7);
  EXPECT_EQ(ctx->settings.syncReplOff, 1);
  EXPECT_EQ(ctx->settings.withoutAonPause, 5 * 18);
  EXPECT_EQ(ctx->settings.aonManual, 0);
}

// Each row: what the user does on the pages, and what the engine then holds.
TEST_F(AnswerPagesTest, TheEngineHoldsWhatThePagesSet) {
  struct Row {
    const char* what;
    std::function<void(TParamDialog&)> action;
    std::function<int64_t(const LineContext&)> get;
    int64_t value;
  };
  const Row rows[] = {
      {"3 rings", [](TParamDialog& d) { C<QSpinBox>(d, "edRings")->setValue(3); },
       [](const LineContext& c) -> int64_t { return c.settings.rings[0]; }, 3},
      {"3 rings shown with toll saver answer on the fifth",
       [](TParamDialog& d) {
         C<QSpinBox>(d, "edRings")->setValue(3);
         C<QCheckBox>(d, "cbTollSaver")->setChecked(true);
       },
       [](const LineContext& c) -> int64_t { return c.settings.rings[0] * 100 + c.settings.tollSaver; }, 502},
      {"toll saver off keeps the shown count",
       [](TParamDialog& d) {
         C<QCheckBox>(d, "cbTollSaver")->setChecked(true);
         C<QCheckBox>(d, "cbTollSaver")->setChecked(false);
         C<QSpinBox>(d, "edRings")->setValue(4);
       },
       [](const LineContext& c) -> int64_t { return c.settings.rings[0] * 100 + c.settings.tollSaver; }, 400},
      {"longest message", [](TParamDialog& d) { C<QSpinBox>(d, "seRecTime")->setValue(120); },
       [](const LineContext& c) -> int64_t { return c.settings.recTime[0]; }, 120 * 18},
      {"shortest message", [](TParamDialog& d) { C<QSpinBox>(d, "seMinRecTime")->setValue(10); },
       [](const LineContext& c) -> int64_t { return c.settings.minRecTime; }, 10},
      {"re-initialisation", [](TParamDialog& d) { C<QSpinBox>(d, "seWaitRingResetTime")->setValue(5); },
       [](const LineContext& c) -> int64_t { return c.settings.waitRingResetTime; }, 5 * 1080},
      {"pause without Caller ID", [](TParamDialog& d) { C<QSpinBox>(d, "seWithoutAonPause")->setValue(0); },
       [](const LineContext& c) -> int64_t { return c.settings.withoutAonPause; }, 0},
      {"synchronous playback off", [](TParamDialog& d) { C<QCheckBox>(d, "cbSyncReplOff")->setChecked(true); },
       [](const LineContext& c) -> int64_t { return c.settings.syncReplOff; }, 1},
      {"no Caller ID request by hand", [](TParamDialog& d) { C<QCheckBox>(d, "cbAONManual")->setChecked(false); },
       [](const LineContext& c) -> int64_t { return c.settings.aonManual; }, 0},
      {"adaptive answer type 2",
       [](TParamDialog& d) {
         C<QCheckBox>(d, "cbAdAnswer")->setChecked(true);
         C<QRadioButton>(d, "rbAModem2")->setChecked(true);
       },
       [](const LineContext& c) -> int64_t { return c.settings.handoffParam; }, 33},
      {"data hand-off", [](TParamDialog& d) { C<QCheckBox>(d, "cbAdAnswer")->setChecked(true); },
       [](const LineContext& c) -> int64_t { return c.settings.handoffParam; }, 3},
  };
  for (const Row& row : rows) {
    folder_.Write("movrafax.ini", "[MovraDrv1]\nResetSpeed=1\n");
    Save(row.action);
    EXPECT_EQ(row.get(*EngineLine()), row.value) << row.what;
    // The main window's copy holds what was stored, so its own save puts nothing stale back.
    if (std::string(row.what) == "3 rings") {
      EXPECT_EQ(CurrentLineBlock.Rings, 3);
    }
    if (std::string(row.what) == "longest message") {
      EXPECT_EQ(RecTime, 120);
    }
  }
}

TEST_F(AnswerPagesTest, PageRules) {
  folder_.Write("movrafax.ini", "[MovraDrv1]\nResetSpeed=1\n[Modem1]\nCOMPort=1\n[Receive1]\nhandoffparam=3\n");
  WT_LoadLineSettings();
  TParamDialog d(host_);
  d.Prepare(0);
  // A line on a serial port hands nothing over.
  EXPECT_FALSE(C<QCheckBox>(d, "cbAdAnswer")->isEnabled());
  EXPECT_FALSE(C<QCheckBox>(d, "cbAdAnswer")->isChecked());
  // Without a ring graph the second ring count is off.
  EXPECT_FALSE(C<QSpinBox>(d, "edRingsAlt")->isEnabled());
  // The caption follows the rings; the first ring warns once the user sets it.
  C<QSpinBox>(d, "edRings")->setValue(4);
  EXPECT_TRUE(C<QLabel>(d, "lbTollSaver")->text().contains("6"));
  EXPECT_FALSE(C<QLabel>(d, "lbTollSaver")->isEnabled());
  C<QCheckBox>(d, "cbTollSaver")->setChecked(true);
  EXPECT_TRUE(C<QLabel>(d, "lbTollSaver")->isEnabled());
  EXPECT_TRUE(boxes.empty());
  C<QSpinBox>(d, "edRings")->setValue(1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("пеpвого звонка"), std::string::npos) << boxes[0];
  // The voice functions off: the recording lengths and the greeting switches with them.
  C<QCheckBox>(d, "cbDisableVoice")->setChecked(true);
  EXPECT_FALSE(C<QSpinBox>(d, "seRecTime")->isEnabled());
  EXPECT_FALSE(C<QCheckBox>(d, "cbSyncReplOff")->isEnabled());
  EXPECT_FALSE(C<QCheckBox>(d, "cbAONManual")->isEnabled());
  EXPECT_TRUE(C<QCheckBox>(d, "cbOpenManRecFile")->isEnabled());
  C<QCheckBox>(d, "cbDisableVoice")->setChecked(false);
  EXPECT_TRUE(C<QSpinBox>(d, "seRecTime")->isEnabled());
}

}  // namespace
}  // namespace movrafax
