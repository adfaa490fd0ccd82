// Distinctive ring on the real engine: the modem reports each ring's cadence (DRON/DROF lines);
// a ring of type 2 is answered with the rings and the greeting set for that type in its parameters
// dialog, an ordinary ring with the line's own; the cadence dialog open during the call shows the
// cadence the line measured and its type; with the type's override off after OK, the engine's keys
// of the type are gone, its "Temp" keys stay, and the type's rings take the line's answer again.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <string>
#include <vector>

#include "movrafax/line_helpers.h"
#include "movrafax/settings/pages/dist_ring_dialog.h"
#include "movrafax/settings/pages/ring_cadence_dialog.h"
#include "movrafax/settings/pages/ring_mode_page.h"
#include "movrafax/settings/tests/engine_on_modemsim.h"

namespace movrafax {
namespace {

constexpr int kGreetAndRecord = 0x1 | 0x4 | 0x10;
constexpr int kSamplesPerSecond = 8000;
constexpr const char* kVoiceAnswer = "AT+VLS=1";  // the modem takes the line off hook in voice mode

// Rings of type 2 (on 0.8 s, off 0.4 s, on 0.8 s, then a long pause), `count` of them, 1.2 s apart.
std::string TypeTwoRings(int count) {
  std::string script;
  for (int i = 0; i < count; ++i) {
    const int at = 500 + i * 1200;
    script += "at " + std::to_string(at) + " line DRON=8\n";
    script += "at " + std::to_string(at + 100) + " line DROF=4\n";
    script += "at " + std::to_string(at + 200) + " line DRON=8\n";
    script += "at " + std::to_string(at + 300) + " line DROF=40\n";
  }
  return script;
}

class DistinctiveRingOnTheLine : public testing::EngineOnModemsim {
 protected:
  ~DistinctiveRingOnTheLine() override { TRingModePage::DialogDouble = nullptr; }

  // The type 2 parameters dialog opened from the ring page, `edit` done there and OK; the ring page
  // answers ordinary rings and rings of type 2.
  void EditTypeTwo(const std::function<void(TDistRingParDlg&)>& edit, const std::string& grab, bool cadenceHeard = false) {
    TRingModePage::DialogDouble = [&](QDialog& dialog) {
      auto& ring = static_cast<TDistRingParDlg&>(dialog);
      dialog.show();
      edit(ring);
      EXPECT_FALSE(kx::testing::SaveGrab(dialog, grab).empty());
      C<QPushButton>(dialog, "OKBtn")->click();
      EXPECT_EQ(dialog.result(), QDialog::Accepted);
    };
    ASSERT_NO_FATAL_FAILURE(InTheDialog("shRec1b", [&](TParamDialog& d) {
      C<QCheckBox>(d, "cbRingMode")->setChecked(true);
      C<QRadioButton>(d, "rbDistByProg")->setChecked(true);
      C<QCheckBox>(d, "cbRingMode1_0")->setChecked(true);
      C<QCheckBox>(d, "cbRingMode1_2")->setChecked(true);
      // The cadence setup waits for a ring the line heard.
      EXPECT_EQ(C<QPushButton>(d, "btnSetupDrOnOff")->isEnabled(), cadenceHeard);
      C<QPushButton>(d, "btnAdvParB")->click();
    }));
    TRingModePage::DialogDouble = nullptr;
  }
  // One call: what the modem played to the caller, in seconds, and how many of the rings (lines
  // beginning with `ring`) came before the line answered.
  struct Call {
    double playedSeconds = 0;
    int ringsBeforeAnswer = -1;  // the call was not answered
  };
  Call Answered(const std::string& script, const std::string& ring, size_t records, TDrOnOffDlg* shown = nullptr) {
    const size_t from = Sim().Transcript().size();
    const size_t played = Sim().PlayedSamples().size();
    Script(script);
    if (!CommandAfter(from, kVoiceAnswer, 30) || !CallLogged(records)) {
      ADD_FAILURE() << "the call was not answered and logged";
      return {};
    }
    if (shown) {
      // The dialog's timer reads the line's record.
      EXPECT_TRUE(testing::Pump([&] { return shown->findChild<QLabel*>("lbRingType")->text().contains("(B)"); },
                                std::chrono::seconds(5)))
          << shown->findChild<QLabel*>("lbRingType")->text().toStdString();
    }
    return {static_cast<double>(Sim().PlayedSamples().size() - played) / kSamplesPerSecond,
            SentBefore(from, ring, kVoiceAnswer)};
  }
  // A call of type 2 of `rings` rings (the log book then holds `records`), the cadence dialog open
  // on the line during it: answered after its rings with a greeting of `greetingSeconds`, and the
  // dialog shows the ring the line heard and its type.
  void TypeTwoCall(int rings, size_t records, double greetingSeconds, const char* typeName, const std::string& grab) {
    TDrOnOffDlg cadence;
    cadence.Prepare();
    cadence.show();
    const Call call = Answered(TypeTwoRings(rings), "DROF=40", records, &cadence);
    ASSERT_EQ(call.ringsBeforeAnswer, rings);
    EXPECT_NEAR(call.playedSeconds, greetingSeconds, 0.2);
    const QString shown = cadence.findChild<QLabel*>("lbRingType")->text();
    EXPECT_TRUE(shown.contains(typeName)) << shown.toStdString();
    const uint8_t* heard = RingCadenceBytes(CurrentLineRecord);
    EXPECT_EQ(std::vector<uint8_t>(heard, heard + 3), (std::vector<uint8_t>{8, 4, 8}));
    EXPECT_FALSE(kx::testing::SaveGrab(cadence, grab).empty());
  }
};

TEST_F(DistinctiveRingOnTheLine, ARingOfTypeTwoTakesItsOwnAnswerUntilTheOverrideIsOff) {
  ASSERT_NO_FATAL_FAILURE(Plug("v253-voice"));
  const std::string lineGreeting = Tone("line", 1);
  const std::string typeGreeting = Tone("type2", 2);
  ASSERT_NO_FATAL_FAILURE(WriteLineSettings(
      144, 7,
      {{"Receive1", "Rings", "3"}, {"Receive1", "RecTime", "1"}, {"Voice1", "AnswRepl", lineGreeting},
       {"Voice1", "AnswerMode", std::to_string(kGreetAndRecord)}, {"MovraDrv1", "DistinctiveRingLimitations", "0"},
       {"MovraDrv", "MinDronDrof", kDefaultMinDronDrof}, {"MovraDrv", "MaxDronDrof", kDefaultMaxDronDrof}}));
  ASSERT_NO_FATAL_FAILURE(EditTypeTwo(
      [&](TDistRingParDlg& d) {
        C<QCheckBox>(d, "cbNewDistRingPar")->setChecked(true);
        C<QSpinBox>(d, "edRings")->setValue(2);
        C<QCheckBox>(d, "cbDRRepl")->setChecked(true);
        C<QLineEdit>(d, "edDRRepl")->setText(QString::fromStdString(typeGreeting));
        C<QCheckBox>(d, "cbDRRecord")->setChecked(true);
        C<QSpinBox>(d, "seDRRecTime")->setValue(1);
      },
      "movrafax_dist_ring_dialog_line_Russian"));
  EXPECT_EQ(Key("Receive1", "DirectAcceptRingMode"), "5");
  EXPECT_EQ(Key("Receive1", "RingsB"), "2");
  ASSERT_NO_FATAL_FAILURE(StartEngine());

  // Type 2, with the cadence dialog open on the line: its rings and greeting.
  ASSERT_NO_FATAL_FAILURE(TypeTwoCall(2, 1, 2.0, "Тип 2 (B)", "movrafax_ring_cadence_dialog_line_Russian"));
  // The main window's status of the line notes that the engine reports cadences.
  ASSERT_TRUE(WT_ShowLineStatus(1, false));
  EXPECT_TRUE(PerLineGui(1)->CadenceNoticeShown);

  // An ordinary ring: the line's rings and greeting.
  const Call plain = Answered("at 500 ring 4 1500\n", "RING", 2);
  ASSERT_EQ(plain.ringsBeforeAnswer, 3);
  EXPECT_NEAR(plain.playedSeconds, 1.0, 0.2);

  // The override off, in English: the engine's keys of the type go, its Temp keys stay.
  UseLanguage("English");
  ASSERT_NO_FATAL_FAILURE(EditTypeTwo([](TDistRingParDlg& d) { C<QCheckBox>(d, "cbNewDistRingPar")->setChecked(false); },
                                      "movrafax_dist_ring_dialog_line_English", true));
  for (auto [section, key] : {std::pair{"Receive1", "RingsB"}, {"Voice1", "AnswReplB"}, {"Voice1", "AnswerModeB"},
                              {"Receive1", "RecTimeB"}})
    EXPECT_EQ(Key(section, key), "<absent>") << key;
  EXPECT_EQ(Key("Receive1", "RingsTempB"), "2");
  EXPECT_EQ(Key("Voice1", "AnswReplTempB"), typeGreeting);
  // The type's rings now take the line's answer.
  ASSERT_NO_FATAL_FAILURE(TypeTwoCall(3, 3, 1.0, "Type 2 (B)", "movrafax_ring_cadence_dialog_line_English"));
  for (const std::string& box : boxes_) ADD_FAILURE() << "message box: " << box;
}

}  // namespace
}  // namespace movrafax
