// The distinctive ring pages: the cadence rules of the ring cadence dialog, the answer of a ring
// type copied to the keys the engine reads (and gone with the override off), and the ring types
// the page lets the engine answer.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <cstring>
#include <vector>

#include "client/common/lang_unit.h"
#include "client/common/tests/widgets_test_support.h"
#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/settings/engine_settings.h"
#include "movrafax/line_settings.h"
#include "movrafax/settings/pages/dist_ring_dialog.h"
#include "movrafax/settings/pages/ring_cadence.h"
#include "movrafax/settings/pages/ring_cadence_dialog.h"
#include "movrafax/settings/pages/ring_mode_page.h"
#include "movrafax/settings/pages/tts_page.h"
#include "movrafax/settings/param_dialog.h"
#include "movrafax/settings/settings_host.h"
#include "movrafax/settings/tests/page_fixture.h"
#include "platform/ini/ini.h"

namespace movrafax {
namespace {

// The text is the table row by row, eight values to each of the four ring types. min[3][2] is
// therefore value 3 * 8 + 2 = 26, counted from 0, which is the 9 in "2,1,9,1,2".
TEST(RingCadence, TablesReadAndWriteAsTheEngineKeepsThem) {
  const TCadenceTable min = ParseCadenceTable(kDefaultMinDronDrof);
  EXPECT_EQ(min[0][0], 9);
  EXPECT_EQ(min[3][2], 9);
  EXPECT_EQ(CadenceTableText(min), "9,0,0,0,0,0,0,0,4,1,4,0,0,0,0,0,3,1,3,1,6,0,0,0,2,1,9,1,2,0,0,0");
  // Text that is no number, and values missing at the end, are 0.
  const TCadenceTable odd = ParseCadenceTable(" 7,abc,3");
  // "abc" becomes 0 but keeps its place, so the 3 after it lands in column 2 and does not move up.
  EXPECT_EQ(odd[0][0], 7);
  EXPECT_EQ(odd[0][1], 0);
  EXPECT_EQ(odd[0][2], 3);
  EXPECT_EQ(odd[3][7], 0);
}

// The number of values decides first: type 1 has one, type 2 three, types 3 and 4 five. Then each
// value must lie between the minimum and the maximum. {3, 2, 10, 2, 3} is too long in its third
// value for type 3, whose maximum there is 5, but fits type 4's 9 to 11.
TEST(RingCadence, TheLastRingIsRecognised) {
  const TCadenceTable min = ParseCadenceTable(kDefaultMinDronDrof);
  const TCadenceTable max = ParseCadenceTable(kDefaultMaxDronDrof);
  const struct {
    TCadence ring;
    TRingRecognition::Kind kind;
    int type;
  } rows[] = {
      {{}, TRingRecognition::kNone, 0},
      {{20}, TRingRecognition::kMatch, 1},
      {{20, 40}, TRingRecognition::kWrongType, 0},  // two values: no type has them
      {{8, 4, 8}, TRingRecognition::kMatch, 2},
      {{4, 2, 4, 2, 7}, TRingRecognition::kMatch, 3},
      {{3, 2, 10, 2, 3}, TRingRecognition::kMatch, 4},  // fails type 3, fits type 4
      {{30}, TRingRecognition::kNoMatch, 0},
      {{9, 9, 9, 9, 9}, TRingRecognition::kNoMatch, 0},
  };
  for (const auto& row : rows) {
    const TRingRecognition r = RecognizeRing(row.ring, min, max);
    EXPECT_EQ(r.kind, row.kind) << int(row.ring[0]) << "," << int(row.ring[1]);
    EXPECT_EQ(r.type, row.type) << int(row.ring[0]);
  }
  // When five values match neither type, both types of that length are given as candidates.
  EXPECT_EQ(RecognizeRing({9, 9, 9, 9, 9}, min, max).candidates, (std::vector<int>{3, 4}));
}

// Widening leaves a margin of 1 on each side and moves a limit only outwards. For {3, 9, 12} the
// first minimum falls from 4 to 2, and the maxima rise to 10 and 13. A ring of 1 would give a
// minimum of 0, which is held at 1.
TEST(RingCadence, WideningNeverTakesAMinimumBelowOne) {
  TCadenceTable min = ParseCadenceTable(kDefaultMinDronDrof);
  TCadenceTable max = ParseCadenceTable(kDefaultMaxDronDrof);
  WidenToRing(1, {1}, min, max);
  EXPECT_EQ(min[0][0], 1);
  WidenToRing(2, {3, 9, 12}, min, max);
  EXPECT_EQ(min[1][0], 2);
  EXPECT_EQ(max[1][1], 10);
  EXPECT_EQ(max[1][2], 13);
  EXPECT_EQ(RecognizeRing({3, 9, 12}, min, max).type, 2);
}

// DialogDouble is static and a test may leave a function in it that refers to its own local
// variables, so it is cleared after each test.
class RingPagesTest : public testing::PagesFixture {
 protected:
  ~RingPagesTest() override { TRingModePage::DialogDouble = nullptr; }
};

TEST_F(RingPagesTest, TheCadenceDialogShowsTheRingAndItsType) {
  folder_.Write("movrafax.ini", "[MovraDrv]\nDRRingsPause=9\n");
  TDrOnOffDlg d;
  d.Prepare();
  // The key counts in hundreds of what the box shows: 9 is shown as 900 and has to be stored as 9
  // again by Apply.
  EXPECT_EQ(d.findChild<QSpinBox*>("seMinRingPause")->value(), 900);
  d.SetLastCadence({20, 40});
  EXPECT_EQ(d.findChild<QLabel*>("lbRingType")->text(), "Неверный тип звонка");
  // Recognised as type 4, so the box for choosing a type is hidden; it is offered only for a ring
  // that fits no type.
  d.SetLastCadence({3, 2, 10, 2, 3});
  EXPECT_TRUE(d.findChild<QLabel*>("lbRingType")->text().contains("Тип 4 (D)")) << d.findChild<QLabel*>("lbRingType")->text().toStdString();
  EXPECT_TRUE(d.findChild<QComboBox*>("cbRingType")->isHidden());
  // A ring of no type: set up as one, then it fits; "abc" in an edit changes nothing.
  d.SetLastCadence({30});
  EXPECT_FALSE(d.findChild<QComboBox*>("cbRingType")->isHidden());
  d.findChild<QLineEdit*>("ed10")->setText("abc");
  // The ring of 30 is set up as type 1. Its maximum becomes 30 + 1 = 31, while the minimum stays 9
  // because 29 would not widen it.
  d.SetDronParBtnClick();
  EXPECT_EQ(d.MinTable()[0][0], 9);
  EXPECT_EQ(d.MaxTable()[0][0], 31);
  EXPECT_TRUE(d.findChild<QLabel*>("lbRingType")->text().contains("Тип 1 (A)"));
  ASSERT_TRUE(d.ApplyBtnClick());
  // The engine's own names and its reader.
  EXPECT_EQ(Key("MovraDrv", "MaxDronDrof"), "31,0,0,0,0,0,0,0,11,8,11,0,0,0,0,0,5,3,5,3,9,0,0,0,4,3,11,3,4,0,0,0");
  // The pause was not touched in the dialog, so it must come back as the 9 that was loaded.
  EXPECT_EQ(Key("MovraDrv", "DRRingsPause"), "9");
  EngineLine();
  EXPECT_EQ(gEngine.settings.drRingsPause, 9);
  EXPECT_FALSE(kx::testing::SaveGrab(d, "movrafax_ring_cadence_dialog").empty());
}

TEST_F(RingPagesTest, TheAnswerOfARingTypeReachesTheEngineOnlyWithTheOverride) {
  folder_.Write("movrafax.ini", "[MovraDrv1]\nResetSpeed=1\n[Modem1]\nCOMPort=1\n[Receive1]\nRings=4\n[Voice1]\nAnswerMode=30741\nModemChip=48\nUseKXFunctions=1\n");
  WT_LoadLineSettings();
  {
    TDistRingParDlg d;
    // The 1 picks the second ring type. Its keys end in B, its alias is number 2, and the engine
    // keeps it at index 2 of its arrays.
    d.Prepare(1, false, true);
    // The type has no ring count of its own yet, so the box starts from the line's Rings=4.
    EXPECT_EQ(d.findChild<QSpinBox*>("edRings")->value(), 4);
    d.findChild<QCheckBox*>("cbNewDistRingPar")->setChecked(true);
    d.findChild<QSpinBox*>("edRings")->setValue(6);
    d.findChild<QCheckBox*>("cbDRRepl")->setChecked(true);
    d.findChild<QLineEdit*>("edDRRepl")->setText("/data/b.wav");
    d.findChild<QCheckBox*>("cbDRRecord")->setChecked(true);
    d.findChild<QSpinBox*>("seDRRecTime")->setValue(40);
    d.findChild<QLineEdit*>("edAlias")->setText("Office");
    ASSERT_TRUE(d.Save());
    EXPECT_FALSE(kx::testing::SaveGrab(d, "movrafax_dist_ring_dialog").empty());
  }
  EXPECT_EQ(Key("Receive1", "RingsB"), "6");
  EXPECT_EQ(Key("Voice1", "AnswReplB"), "/data/b.wav");
  EXPECT_EQ(Key("Voice1", "AnswerModeB"), "21");
  EXPECT_EQ(Key("Receive1", "RTypeAlias2"), "Office");
  LineContext* ctx = EngineLine();
  // The message prints the other settings around the ring count, so a failure can be traced
  // without a debugger.
  EXPECT_EQ(ctx->settings.rings[2], 6) << "mode " << ctx->settings.answerMode[0] << "/" << ctx->settings.answerMode[2] << " chip "
                                      << ctx->settings.modemChip << " kx " << ctx->settings.useKxFunctions << " text "
                                      << ctx->settings.ringsText[2];
  // The 40 entered reaches the engine multiplied by 18, as 720.
  EXPECT_EQ(ctx->settings.recTime[2], 40 * 18);
  EXPECT_EQ(ctx->settings.useDistRingPar[2], 1);

  // The override off: the engine's keys of the type go, the Temp keys stay.
  {
    // A new dialog reads the stored state back, so the tick also proves that the first one saved
    // the override itself.
    TDistRingParDlg d;
    d.Prepare(1, false, true);
    EXPECT_TRUE(d.findChild<QCheckBox*>("cbNewDistRingPar")->isChecked());
    d.findChild<QCheckBox*>("cbNewDistRingPar")->setChecked(false);
    ASSERT_TRUE(d.Save());
  }
  for (auto [section, key] : {std::pair{"Receive1", "RingsB"}, {"Voice1", "AnswReplB"}, {"Voice1", "AnswerModeB"},
                              {"Receive1", "RecTimeB"}, {"Receive1", "ScriptOnB"}, {"Receive1", "DirectToScriptB"}})
    EXPECT_FALSE(Has(section, key)) << key;
  // The Temp keys hold what was entered, whether or not the override is on. Only the keys checked
  // above, which the engine reads, depend on it.
  EXPECT_EQ(Key("Receive1", "RingsTempB"), "6");
  EXPECT_EQ(Key("Voice1", "AnswReplTempB"), "/data/b.wav");
  EXPECT_EQ(EngineLine()->settings.useDistRingPar[2], 0);
}

TEST_F(RingPagesTest, ThePageAnswersTheTypesChosen) {
  folder_.Write("movrafax.ini", "[MovraDrv1]\nResetSpeed=1\nDistinctiveRingLimitations=0\n[Receive1]\nAcceptRingMode=6\n");
  WT_LoadLineSettings();
  testing::NoHost host;
  // The settings are loaded before the dialog is prepared, so the modem's limitation of 0 is known
  // when the page decides what to enable.
  TParamDialog d(host);
  d.Prepare(0);
  auto* mode = d.findChild<QCheckBox*>("cbRingMode");
  ASSERT_TRUE(mode->isEnabled());
  // The telephony layer's distinction is never offered; the program's is.
  EXPECT_FALSE(d.findChild<QRadioButton*>("rbDistByTAPI")->isEnabled());
  mode->setChecked(true);
  EXPECT_TRUE(d.findChild<QRadioButton*>("rbDistByProg")->isEnabled());
  d.findChild<QRadioButton*>("rbDistByProg")->setChecked(true);
  EXPECT_FALSE(d.findChild<QPushButton*>("btnAdvParB")->isEnabled());
  // The button for type B follows its own tick: it is off until the page is told to answer that
  // type.
  d.findChild<QCheckBox*>("cbRingMode1_2")->setChecked(true);
  EXPECT_TRUE(d.findChild<QPushButton*>("btnAdvParB")->isEnabled());
  EXPECT_FALSE(d.findChild<QPushButton*>("btnSetupDrOnOff")->isEnabled()) << "no cadence reported yet";
  int opened = 0;
  // The function stands in for running the ring type dialog, so the click returns at once with no
  // modal loop. It counts the openings and looks at the dialog it is handed.
  TRingModePage::DialogDouble = [&](QDialog& dialog) {
    ++opened;
    EXPECT_TRUE(dialog.findChild<QCheckBox*>("cbNewDistRingPar")->isEnabled());
  };
  d.findChild<QPushButton*>("btnAdvParB")->click();
  EXPECT_EQ(opened, 1);
  EXPECT_FALSE(kx::testing::SaveGrab(*d.Page("shRec1b"), "movrafax_ring_mode_page").empty());
  d.accept();
  // Only type B is ticked, which is stored as 4. The AcceptRingMode=6 set at the start has to drop
  // to 0, since the program now tells the rings apart.
  EXPECT_EQ(Key("Receive1", "DirectAcceptRingMode"), "4");
  EXPECT_EQ(Key("Receive1", "AcceptRingMode"), "0");
  EXPECT_EQ(EngineLine()->settings.directAcceptRingMode, 4);

  // A modem that cannot tell rings apart: the box is off and unticked.
  folder_.Write("movrafax.ini", "[MovraDrv1]\nResetSpeed=1\nDistinctiveRingLimitations=1\n[Receive1]\nDirectAcceptRingMode=4\n");
  // The same dialog is prepared a second time, and `mode` still points at its box. A stored mode
  // of 4 must not bring the tick back when the modem cannot support it.
  d.Prepare(0);
  EXPECT_FALSE(mode->isEnabled());
  EXPECT_FALSE(mode->isChecked());
}

}  // namespace
}  // namespace movrafax

namespace movrafax {
namespace {

// Each page of how the line answers in the dialog, in Russian and in English, grabbed to be looked at.
TEST_F(RingPagesTest, ThePagesInBothLanguages) {
  folder_.Write("movrafax.ini",
                "[MovraDrv1]\nResetSpeed=1\nDistinctiveRingLimitations=0\n[Receive1]\nRings=5\nTollSaver=2\n"
                "DirectAcceptRingMode=6\n");
  folder_.Write("redefine.ini", "74951112233=REP=\"/home/user/vip.wav\",COM=директор\n222=FAX=0\n");
  WT_LoadLineSettings();
  // The guard clears ListVoices on every way out, including an ASSERT that leaves the test early.
  struct VoicesKept {
    ~VoicesKept() { TTTSPage::ListVoices = nullptr; }
  } restore;
  // One made-up voice is given, so the speech pages look the same whichever voices the machine
  // has.
  TTTSPage::ListVoices = [] {
    TtsVoiceRecord voice{};
    voice.generation = 5;
    // The record starts zeroed and one byte less than the array is copied, so the name keeps its
    // closing zero.
    std::strncpy(voice.name, "Russian", sizeof voice.name - 1);
    voice.volume = voice.highestVolume = 100;
    voice.lowestRate = voice.lowestPitch = -10;
    voice.highestRate = voice.highestPitch = 10;
    return std::vector<TtsVoiceRecord>{voice};
  };
  // Russian comes first, while no language file is open. That branch opens none and closes none,
  // so the order of the two matters.
  for (const char* language : {"Russian", "English"}) {
    kx::LanguageName = language;
    kx::SetLanguageFlags();
    if (std::string(language) == "English") kx::OpenLanguageFile(std::string(KX_PROGRAM_DIR) + "/English.lng");
    testing::NoHost host;
    TParamDialog d(host);
    d.Prepare(0);
    d.show();
    for (const char* page : {"shRec0", "shRec1", "shRec1a", "shRec1b", "shAON4", "shSnoop", "shSnoop1", "shSnoop2", "shSnoop3", "shAON2", "shAON3", "shVoice1", "shVoice0", "shVoice4", "shAON5", "shSnoop4", "shTTS0", "shTTS1"}) {
      const auto& nodes = d.Nodes();
      for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].page == page) d.SelectNode(static_cast<int>(i));
      // A page that cannot be reached stops the test here; otherwise the page shown before it
      // would be grabbed under the wrong name.
      ASSERT_EQ(d.ActivePage()->objectName().toStdString(), page);
      EXPECT_FALSE(kx::testing::SaveGrab(d, std::string("movrafax_page_") + page + "_" + language).empty());
    }
    if (std::string(language) == "English") {
      EXPECT_EQ(d.findChild<QCheckBox*>("cbTollSaver")->text().toStdString(), "Toll Saver mode");
      EXPECT_EQ(d.findChild<QCheckBox*>("cbTTSModem")->text().toStdString(), "Speak through the modem");
      // The 5 in the caption is the Rings=5 written above, so this checks the number filled in as
      // well as the translation.
      EXPECT_EQ(d.findChild<QLabel*>("lbTollSaver")->text().toStdString(), "With no new messages the program answers on ring 5");
      TDistRingParDlg ring;
      ring.Prepare(0, false, true);
      ring.show();
      EXPECT_FALSE(kx::testing::SaveGrab(ring, "movrafax_dist_ring_dialog_English").empty());
      TDrOnOffDlg cadence;
      cadence.Prepare();
      // Five values that fit neither type 3 nor type 4, so the grab shows the dialog with its
      // choice of type on view.
      cadence.SetLastCadence({9, 9, 9, 9, 9});
      cadence.show();
      EXPECT_FALSE(kx::testing::SaveGrab(cadence, "movrafax_ring_cadence_dialog_English").empty());
    }
    d.reject();
  }
  // This fixture's destructor does not touch the language, so the test puts Russian back itself
  // and closes the English file.
  kx::LanguageName = "Russian";
  kx::SetLanguageFlags();
  kx::LangIni.reset();
}

}  // namespace
}  // namespace movrafax
