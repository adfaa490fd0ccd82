// The recognition, devices and Caller ID pages: their keys through the engine's own reader, and
// the rules that tie the voice and Caller ID controls to the modem chosen, as tables.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <string>
#include <vector>

#include "client/common/lang_qt.h"
#include "client/common/tests/widgets_test_support.h"
#include "movrafax/library_binding.h"
#include "movrafax/line_settings.h"
#include "movrafax/main_help.h"
#include "movrafax/modem_list.h"
#include "movrafax/program_settings.h"
#include "movrafax/settings/pages/digit_groups.h"
#include "movrafax/settings/pages/line_page.h"
#include "movrafax/settings/tests/page_fixture.h"
#include "movrafax/state_records.h"

namespace movrafax {
namespace {

class VoiceCallerIdRulesTest : public testing::PagesFixture {
 protected:
  // The modem list of the rule tables: entry i + 1 is kModems[i].
  struct TModem {
    int chip;
    int flags;
  };
  static constexpr TModem kModems[] = {{16, 0}, {17, 32}, {35, 64}, {36, 96}, {52, 32}, {83, 96}, {160, 32}};

  void LoadRuleModems() {
    std::string list = "[Modem]\n";
    for (size_t i = 0; i < std::size(kModems); ++i)
      list += "Modem" + std::to_string(i + 1) + "=Modem " + std::to_string(kModems[i].chip) + "," +
              std::to_string(kModems[i].chip) + "," + std::to_string(kModems[i].flags) + "\n";
    folder_.Write("modems.ini", list);
    WT_LoadModemList(folder_.path() + "modems.ini");
  }
  // The user picks entry `item` of the chip box.
  void ChooseChip(int item) {
    auto* chips = C<QComboBox>("cbModemChip");
    chips->setCurrentIndex(item);
    Q_EMIT chips->activated(item);
  }
  bool Enabled(const char* name) { return C<QWidget>(name)->isEnabled(); }
  bool Shown(const char* name) { return !C<QWidget>(name)->isHidden(); }
  // The control's own state, whatever its group's.
  bool OwnEnabled(const char* name, const char* group) { return C<QWidget>(name)->isEnabledTo(C<QWidget>(group)); }
};

TEST(DigitGroups, DefaultsSumsAndTheCityCodesTail) {
  const char* const defaults[] = {"", "1", "2", "3", "22", "122", "222", "322", ""};
  for (int length = 0; length <= 8; ++length) EXPECT_EQ(DefaultLocalGroups(length), defaults[length]) << length;
  for (int length = 1; length <= 7; ++length) EXPECT_EQ(GroupedDigits(DefaultLocalGroups(length)), length);
  EXPECT_EQ(GroupedDigits("3a2"), 5);
  EXPECT_EQ(GroupedDigits(""), 0);
  const struct {
    const char* city;
    int count;
    const char* tail;
  } tails[] = {{"812", 1, "2"}, {"812", 2, "12"}, {"812", 5, "812"}, {"", 2, ""}, {"495", 0, ""}};
  for (const auto& t : tails) EXPECT_EQ(CityCodeTail(t.city, t.count), t.tail) << t.city << " " << t.count;
}

// Every key of the recognition, devices and Caller ID pages, none at its default.
constexpr const char* kFile =
    "[MovraDrv1]\nResetSpeed=1\nImprovedVoiceDetect=0\nSpPhoneDetect=0\nRecLineAnalis=1\nDleAnalisDelay=2\n"
    "SilenceLen=9\nSilenceVol=300\nPCID=0\nAONType=3\nAonUseModemSetting=1\nAONNumberLength=6\nAonMask=2\n"
    "AONTime1=300\nAONTime2=150\nAONTime3=900\nAONGain=100\nAONLevel=70\nAonMeandr=1\nAONQuality=2\nEmulCID=1\n"
    "EmulCIDTime=500\nIgnoreCIDMessages=10\nAONDGroup=33\nAONDGroup2=2222\n"
    "[Voice1]\nTime_men=30\nNHBELL=8\nAnswerMode=14359\nVoiceSend=2182\nLineDirectOut=6\nLineDirectIn=7\n"
    "LineDirectRec=4\nQualityM=1\n[Send1]\nAnswerDetect=1\n[History]\nCategoryOn=1\n[Voice]\nToneBeforeRecord=0\n";

TEST_F(VoiceCallerIdRulesTest, AFileOfOtherValuesSavesUnchangedAndTheEngineReadsIt) {
  folder_.Write("movrafax.ini", kFile);
  Save([](TParamDialog& d) {
    EXPECT_EQ(C<QSpinBox>(d, "seTime_men")->value(), 3000);
    EXPECT_TRUE(C<QRadioButton>(d, "rbUseDelayDLEOff")->isChecked());
    EXPECT_TRUE(C<QRadioButton>(d, "rbAonMode1")->isChecked());
    EXPECT_TRUE(C<QRadioButton>(d, "rbAonType1")->isChecked());
    EXPECT_TRUE(C<QCheckBox>(d, "cbMESG")->isChecked());
    EXPECT_FALSE(C<QCheckBox>(d, "cbDDN_NMBR")->isChecked());
    EXPECT_TRUE(C<QCheckBox>(d, "cbOutSoftDetect")->isChecked());
    EXPECT_FALSE(C<QCheckBox>(d, "cbOutModemDetect")->isChecked());
    EXPECT_TRUE(C<QCheckBox>(d, "cbSoftDetectOff")->isChecked());
    EXPECT_FALSE(C<QCheckBox>(d, "cbTone")->isChecked());
  });
  const struct {
    const char* section;
    const char* key;
    std::string value;
  } rows[] = {
      {"MovraDrv1", "ImprovedVoiceDetect", "0"}, {"MovraDrv1", "SpPhoneDetect", "0"},
      {"MovraDrv1", "RecLineAnalis", "1"},       {"MovraDrv1", "DleAnalisDelay", "2"},
      {"MovraDrv1", "SilenceLen", "9"},          {"MovraDrv1", "SilenceVol", "300"},
      {"MovraDrv1", "PCID", "0"},                {"MovraDrv1", "AONType", "3"},
      {"MovraDrv1", "AonUseModemSetting", "1"},  {"MovraDrv1", "AONNumberLength", "6"},
      {"MovraDrv1", "AonMask", "2"},             {"MovraDrv1", "AONTime1", "300"},
      {"MovraDrv1", "AONTime2", "150"},          {"MovraDrv1", "AONTime3", "900"},
      {"MovraDrv1", "AONGain", "100"},           {"MovraDrv1", "AONLevel", "70"},
      {"MovraDrv1", "AonMeandr", "1"},           {"MovraDrv1", "AONQuality", "2"},
      {"MovraDrv1", "EmulCID", "1"},             {"MovraDrv1", "EmulCIDTime", "500"},
      {"MovraDrv1", "IgnoreCIDMessages", "10"},  {"MovraDrv1", "AONDGroup", "33"},
      {"MovraDrv1", "AONDGroup2", "2222"},       {"Voice1", "Time_men", "30"},
      // The greeting switches whose files are missing are stored cleared (0x04 and 0x2000 of the
      // answer mode, 0x04 of the voice sending); the voice functions in use set 0x01 of both.
      {"Voice1", "NHBELL", "8"},                 {"Voice1", "AnswerMode", std::to_string(14359 & ~(0x4 | 0x2000))},
      {"Voice1", "VoiceSend", std::to_string((2182 & ~0x4) | 0x1)}, {"Voice1", "LineDirectOut", "6"},
      {"Voice1", "LineDirectIn", "7"},           {"Voice1", "LineDirectRec", "4"},
      {"Voice1", "QualityM", "1"},               {"Send1", "AnswerDetect", "1"},
      {"History", "CategoryOn", "1"},         {"Voice", "ToneBeforeRecord", "0"},
  };
  for (const auto& row : rows) EXPECT_EQ(Key(row.section, row.key), row.value) << row.section << " " << row.key;

  LineContext* ctx = EngineLine();
  const auto& s = ctx->settings;
  EXPECT_EQ(s.timeMen, 30);
  EXPECT_EQ(s.nhBell, 8);
  EXPECT_EQ(s.improvedVoiceDetect, 0);
  EXPECT_EQ(s.spPhoneDetect, 0);
  EXPECT_EQ(s.recLineAnalis, 1);
  EXPECT_EQ(s.dleAnalisDelay, 2);
  EXPECT_EQ(s.silenceLen, 9);
  EXPECT_EQ(s.silenceVol, 300);
  EXPECT_EQ(s.pCid, 0);
  EXPECT_EQ(s.aonType, 3);
  EXPECT_EQ(s.aonUseModemSetting, 1);
  EXPECT_EQ(s.aonNumberLength, 6 + 1);
  EXPECT_EQ(s.aonMask, "2");
  EXPECT_EQ(s.aonTime1, 300);
  EXPECT_EQ(s.aonTime3, 900);
  EXPECT_EQ(s.aonGain, 256 - 100);
  EXPECT_EQ(s.aonLevel, 70);
  EXPECT_EQ(s.aonMeandr, 1);
  EXPECT_EQ(s.aonQuality, 2);
  EXPECT_EQ(s.emulCid, 1);
  EXPECT_EQ(s.emulCidTime, 500 / 55);
  EXPECT_EQ(s.ignoreCidMessages, 10);
  EXPECT_EQ(s.lineDirectOut, 6);
  EXPECT_EQ(s.lineDirectIn, 7);
  EXPECT_EQ(s.lineDirectRec, 4);
  EXPECT_EQ(s.qualityM, 1);
  EXPECT_EQ(s.categoryOn, 1);
  EXPECT_EQ(s.voiceSend & 0x80, 0x80);
  EXPECT_EQ(s.answerMode[0] & 0x100, 0);
}

// The tone before the message and the voice mode left for a fax: the box, [Voice] and the bits
// of both words as the engine reads them, whatever else the pages store in those words.
TEST_F(VoiceCallerIdRulesTest, TheToneAndTheVoiceModeForAFax) {
  const struct {
    bool tone;
    bool voiceOffForFax;
  } rows[] = {{true, false}, {false, false}, {true, true}, {false, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string("tone ") + (row.tone ? "on" : "off") + ", voice off for a fax " + (row.voiceOffForFax ? "on" : "off"));
    folder_.Write("movrafax.ini", "[MovraDrv1]\nResetSpeed=1\n[Voice1]\nAnswerMode=" + std::to_string(0x0800 | 0x100) +
                                      "\nVoiceSend=" + std::to_string(0x0800 | 0x100) + "\n");
    Save([&row](TParamDialog& d) {
      C<QCheckBox>(d, "cbTone")->setChecked(row.tone);
      C<QCheckBox>(d, "cbSoftDetectOff")->setChecked(row.voiceOffForFax);
      // Another page's bit of the same word changes in the same save.
      QTest::mouseClick(C<QCheckBox>(d, "cbInModemDetect"), Qt::LeftButton);
    });
    const int tone = row.tone ? 0x100 : 0;
    EXPECT_EQ(Key("Voice", "ToneBeforeRecord"), row.tone ? "1" : "0");
    EXPECT_EQ(Key("Voice1", "AnswerMode"), std::to_string(0x0800 | 0x1000 | 0x2 | 0x1 | tone));
    EXPECT_EQ(Key("Voice1", "VoiceSend"), std::to_string(0x0800 | 0x2 | 0x1 | tone | (row.voiceOffForFax ? 0x80 : 0)));
    EXPECT_EQ(Settings.ToneBeforeRecord, row.tone);
    EXPECT_EQ(CurrentLineBlock.VoiceSend & (0x80 | 0x100 | 0x1000), (row.voiceOffForFax ? 0x80 : 0) | tone);
    EXPECT_EQ(CurrentLineBlock.AnswerMode & (0x100 | 0x1000), 0x1000 | tone);
    const auto& s = EngineLine()->settings;
    EXPECT_EQ(s.voiceSend & 0x80, row.voiceOffForFax ? 0x80 : 0);
    EXPECT_EQ(s.answerMode[0] & 0x100, tone);
  }
}

// Each row: what the user does on the pages, and the keys then stored.
TEST_F(VoiceCallerIdRulesTest, TheFileHoldsWhatThePagesSet) {
  struct Row {
    const char* what;
    std::function<void(TParamDialog&)> action;
    const char* section;
    const char* key;
    const char* value;
  };
  const Row rows[] = {
      {"voice answer after 1.5 s", [](TParamDialog& d) { C<QSpinBox>(d, "seTime_men")->setValue(1500); }, "Voice1",
       "Time_men", "15"},
      {"pick-up with delay", [](TParamDialog& d) { C<QRadioButton>(d, "rbUseDelayDLE")->setChecked(true); },
       "MovraDrv1", "DleAnalisDelay", "1"},
      {"outgoing by the modem alone",
       [](TParamDialog& d) { QTest::mouseClick(C<QCheckBox>(d, "cbOutSoftDetect"), Qt::LeftButton); }, "Send1",
       "AnswerDetect", "2"},
      {"ignore the message field",
       [](TParamDialog& d) { C<QCheckBox>(d, "cbMESG")->setChecked(true); }, "MovraDrv1", "IgnoreCIDMessages",
       "9"},
      {"European Caller ID", [](TParamDialog& d) { C<QRadioButton>(d, "rgAonType1")->setChecked(true); },
       "MovraDrv1", "PCID", "1"},
      {"Caller ID groups one digit each",
       [](TParamDialog& d) { C<QRadioButton>(d, "rgAonType1")->setChecked(true); }, "MovraDrv1", "AONDGroup",
       "11111111111111"},
      {"request by modem commands", [](TParamDialog& d) { C<QRadioButton>(d, "rbAonType1")->setChecked(true); },
       "MovraDrv1", "AONType", "1"},
      {"request level 37", [](TParamDialog& d) { TLinePage::SetLevel(C<QSlider>(d, "tbAONLevel"), 37); },
       "MovraDrv1", "AONLevel", "37"},
      {"six local digits", [](TParamDialog& d) { C<QSpinBox>(d, "seAONNumberLength")->setValue(6); }, "MovraDrv1",
       "AONDGroup", "222"},
  };
  for (const Row& row : rows) {
    folder_.Write("movrafax.ini", "[MovraDrv1]\nResetSpeed=1\n");
    Save(row.action);
    EXPECT_EQ(Key(row.section, row.key), row.value) << row.what;
  }
  // What the engine reads of the last two kinds of row.
  folder_.Write("movrafax.ini", "[MovraDrv1]\nResetSpeed=1\n");
  Save([](TParamDialog& d) {
    C<QRadioButton>(d, "rgAonType1")->setChecked(true);
    C<QCheckBox>(d, "cbDDN")->setChecked(true);
  });
  EXPECT_EQ(EngineLine()->settings.pCid, 1);
  EXPECT_EQ(EngineLine()->settings.ignoreCidMessages, 1 | 4);
}

TEST_F(VoiceCallerIdRulesTest, TheSliderLabels) {
  Open("AONTime1=300\nAONLevel=37\nAONGain=100\nAONTime3=1500\n");
  EXPECT_EQ(C<QLabel>("lbtbAONTime1Val")->text(), "300 мс");
  EXPECT_EQ(C<QLabel>("lbtbAONLevelVal")->text(), "37 %");
  EXPECT_EQ(C<QLabel>("lbtbAonGainVal")->text(), "100");
  EXPECT_EQ(C<QLabel>("lbtbAONTime3Val")->text(), "1500 мс");
  TLinePage::SetLevel(C<QSlider>("tbAONTime2"), 120);
  EXPECT_EQ(C<QLabel>("lbtbAONTime2Val")->text(), "120 мс");
}

TEST_F(VoiceCallerIdRulesTest, DigitGroupsAndTheTemplate) {
  Open("AONNumberLength=7\nAONDGroup=34\n");
  // Seven local digits leave no room for the area code.
  EXPECT_FALSE(Enabled("edTemplate"));
  C<QSpinBox>("seAONNumberLength")->setValue(6);
  EXPECT_TRUE(Enabled("edTemplate"));
  EXPECT_EQ(C<QLineEdit>("edTemplate")->maxLength(), 1);
  EXPECT_EQ(C<QLineEdit>("edDGroup1")->text(), "222");
  C<QSpinBox>("seAONNumberLength")->setValue(7);
  EXPECT_EQ(C<QLineEdit>("edDGroup1")->text(), "322");
  // A grouping starting above 3 is no grouping.
  auto* group = C<QLineEdit>("edDGroup1");
  group->clear();
  QTest::keyClicks(group, "5");
  EXPECT_EQ(group->text(), "322");
  EXPECT_EQ(C<QLineEdit>("edDGroup2")->text(), "322");

  // At save: a grouping adding up to the length stays, another is reset.
  const struct {
    const char* typed;
    const char* stored;
  } saves[] = {{"34", "34"}, {"1222", "1222"}, {"33", "322"}, {"3333", "322"}};
  for (const auto& row : saves) {
    Open("AONNumberLength=7\n");
    C<QLineEdit>("edDGroup1")->setText(row.typed);
    dialog_->accept();
    EXPECT_EQ(Key("MovraDrv1", "AONDGroup"), row.stored) << row.typed;
  }
  // The European kind: fourteen ones both, and the template open whatever the length.
  Open("AONNumberLength=7\n");
  C<QRadioButton>("rgAonType1")->setChecked(true);
  EXPECT_EQ(C<QLineEdit>("edDGroup1")->text(), "11111111111111");
  EXPECT_EQ(C<QLineEdit>("edDGroup2")->text(), "11111111111111");
  EXPECT_TRUE(Enabled("edTemplate"));
  EXPECT_FALSE(Enabled("gbPhoneFormat"));
}

TEST_F(VoiceCallerIdRulesTest, TheRecognitionPairsKeepOneTicked) {
  Open("[Voice1]\nAnswerMode=" + std::to_string(0x0800) + "\nVoiceSend=" + std::to_string(0x0800) + "\n");
  EXPECT_TRUE(C<QCheckBox>("cbInSoftDetect")->isChecked());
  EXPECT_FALSE(C<QCheckBox>("cbInModemDetect")->isChecked());
  EXPECT_TRUE(Enabled("cbRecLineAnalis"));
  EXPECT_TRUE(Enabled("gbVoiceAnswer"));
  EXPECT_FALSE(Enabled("cbTime_men"));
  // Unticking the last of the incoming pair ticks the modem's box again.
  QTest::mouseClick(C<QCheckBox>("cbInSoftDetect"), Qt::LeftButton);
  EXPECT_FALSE(C<QCheckBox>("cbInSoftDetect")->isChecked());
  EXPECT_TRUE(C<QCheckBox>("cbInModemDetect")->isChecked());
  // The outgoing pair the same way; without the program's box no voice answer is counted.
  QTest::mouseClick(C<QCheckBox>("cbOutSoftDetect"), Qt::LeftButton);
  EXPECT_TRUE(C<QCheckBox>("cbOutModemDetect")->isChecked());
  EXPECT_FALSE(Enabled("gbVoiceAnswer"));
  // A tick of "also when dialling" stays while other rules run again.
  C<QCheckBox>("cbSpPhoneDetect")->setChecked(false);
  QTest::mouseClick(C<QCheckBox>("cbInModemDetect"), Qt::LeftButton);
  EXPECT_FALSE(C<QCheckBox>("cbSpPhoneDetect")->isChecked());
  dialog_->accept();
  // The last click took the modem's box off the incoming pair: the program's is back. The tone
  // before the message (ticked by default) sets its bit in both words.
  EXPECT_EQ(Key("Voice1", "AnswerMode"), std::to_string(0x0800 | 0x100 | 0x2 | 0x1));
  EXPECT_EQ(Key("Voice1", "VoiceSend"), std::to_string(0x1000 | 0x100 | 0x2 | 0x1));
  EXPECT_EQ(Key("Send1", "AnswerDetect"), "2");
  EXPECT_EQ(CurrentLineBlock.VoiceSend, 0x1000 | 0x100 | 0x2 | 0x1);
}

TEST_F(VoiceCallerIdRulesTest, SwitchingTheVoiceFunctionsOffAndOn) {
  LoadModems();
  Open("AONCalls=3\nIntroductoryHooters=2\n[Voice1]\nModemChip=48\n");
  ASSERT_FALSE(C<QCheckBox>("cbDisableVoice")->isChecked());
  QTest::mouseClick(C<QCheckBox>("cbDisableVoice"), Qt::LeftButton);
  ASSERT_TRUE(C<QCheckBox>("cbDisableVoice")->isChecked());
  EXPECT_EQ(C<QSpinBox>("seHoldTime")->value(), 0);
  EXPECT_EQ(C<QSpinBox>("seHoldTime2")->value(), 0);
  EXPECT_FALSE(Enabled("shAON2"));
  for (const char* box : {"cbOutModemDetect", "cbOutSoftDetect", "cbInModemDetect", "cbInSoftDetect", "cbTone"}) {
    EXPECT_FALSE(C<QCheckBox>(box)->isChecked()) << box;
    EXPECT_FALSE(Enabled(box)) << box;
  }
  QTest::mouseClick(C<QCheckBox>("cbDisableVoice"), Qt::LeftButton);
  for (const char* box : {"cbOutModemDetect", "cbOutSoftDetect", "cbInModemDetect", "cbInSoftDetect", "cbTone"}) {
    EXPECT_TRUE(C<QCheckBox>(box)->isChecked()) << box;
    EXPECT_TRUE(Enabled(box)) << box;
  }
}

TEST_F(VoiceCallerIdRulesTest, BothCallerIdBitsOfAModemWithoutTheExchangesKindStay) {
  LoadModems();
  Open("AONType=3\n");
  EXPECT_TRUE(C<QRadioButton>("rbAonMode1")->isChecked());
  EXPECT_TRUE(C<QRadioButton>("rbAonType1")->isChecked());
  dialog_->accept();
  EXPECT_EQ(Key("MovraDrv1", "AONType"), "3");
  // Type 0 on such a modem offers neither choice of the number's finder and keeps it.
  Open("AONType=0\n");
  EXPECT_FALSE(C<QRadioButton>("rbAonMode0")->isChecked());
  EXPECT_FALSE(C<QRadioButton>("rbAonMode1")->isChecked());
  dialog_->accept();
  EXPECT_EQ(Key("MovraDrv1", "AONType"), "0");
}

// The chip chosen decides what the voice, Caller ID and call registration pages offer.
TEST_F(VoiceCallerIdRulesTest, TheRulesOverChipsAndModemFlags) {
  LoadRuleModems();
  for (int item = 0; item <= static_cast<int>(std::size(kModems)); ++item) {
    const int chip = item == 0 ? 0 : kModems[item - 1].chip;
    const int flags = item == 0 ? 0 : kModems[item - 1].flags;
    SCOPED_TRACE("chip " + std::to_string(chip) + " flags " + std::to_string(flags));
    Open("");
    ChooseChip(item);
    ASSERT_EQ(CurrentLineBlock.ModemChip, chip);
    const bool dataOnly = flags == 0 || flags == 64;
    const bool voice = item > 0 && !dataOnly;
    const bool exchange = flags & 32, own = flags & 64;
    EXPECT_EQ(Enabled("cbDisableVoice"), voice);
    EXPECT_EQ(C<QCheckBox>("cbDisableVoice")->isChecked(), item == 0);
    EXPECT_EQ(Enabled("cbOutSoftDetect"), voice);
    EXPECT_EQ(Enabled("shVoice2"), voice);
    EXPECT_EQ(Enabled("shAON2"), voice);
    EXPECT_EQ(Enabled("shSnoop"), voice);
    // Who finds the number: the program for a modem of the exchange's kind that does not itself.
    EXPECT_EQ(C<QRadioButton>("rbAonMode0")->isChecked(), !own && exchange);
    EXPECT_EQ(C<QCheckBox>("cbUseAonModemSetting")->isChecked(), own || !exchange);
    EXPECT_EQ(Enabled("gbAonMode"), exchange);
    EXPECT_EQ(Enabled("gbAon1"), exchange && !own);
    EXPECT_EQ(Enabled("cbEmulCID"), own || !exchange);
    EXPECT_EQ(Enabled("cbAONQuality"), voice && !own && exchange);
    // Made by the program unless the modem's settings or the modem itself make it.
    EXPECT_EQ(Enabled("gbParAon1"), voice && !own && exchange);
    // The modem's own number format: its settings in use and the modem finding the number itself,
    // or no voice.
    EXPECT_EQ(Enabled("rbModemFormat"), (own || !exchange) && (own || item == 0));
    EXPECT_EQ(Enabled("cbShowAONPanel"), voice || item == 0);
    EXPECT_EQ(Enabled("cbDataModeDialing"), voice && chip != 160);
    EXPECT_EQ(Enabled("cb2CommandDialing"), chip != 160);
    EXPECT_EQ(Enabled("cbSoftDetectOff"), voice);
    // Chips 16 and 17 leave the voice mode while a fax is sent; the choice of another chip does not.
    EXPECT_EQ(C<QCheckBox>("cbSoftDetectOff")->isChecked(), chip == 16 || chip == 17);
    // The signal level is that of the tones the program makes in voice mode, not the modem's.
    C<QRadioButton>("rbToneType1")->setChecked(true);
    EXPECT_FALSE(OwnEnabled("tbSigLevel", "shVoice1"));
    C<QRadioButton>("rbToneType0")->setChecked(true);
    EXPECT_EQ(OwnEnabled("tbSigLevel", "shVoice1"), item != 0);
    EXPECT_EQ(OwnEnabled("lbtbSigLevelVal", "shVoice1"), item != 0);
    EXPECT_EQ(Enabled("tbSigLevel"), voice);
    EXPECT_EQ(Enabled("lbVoiceClass"), voice);
    EXPECT_EQ(Enabled("cbTone"), voice);
    if (!voice) {
      EXPECT_FALSE(C<QCheckBox>("cbTone")->isChecked());
    }
    // The length and file fields look as fields to fill only with the voice functions.
    for (const char* field : {"seRecTime", "seMinRecTime", "edRepl1", "edRepl2", "edIntroFaxRepl", "edIntroWavRepl", "edScript"})
      EXPECT_EQ(C<QWidget>(field)->palette().color(QPalette::Base),
                dialog_->palette().color(voice ? QPalette::Base : QPalette::Button))
          << field;
    // The greeting before a fax needs the voice mode kept while the fax is sent.
    if (voice) {
      // The program recognises the answer: the loader's tick went with the chip of no voice.
      if (!C<QCheckBox>("cbOutSoftDetect")->isChecked()) QTest::mouseClick(C<QCheckBox>("cbOutSoftDetect"), Qt::LeftButton);
      C<QCheckBox>("cbSoftDetectOff")->setChecked(false);
      EXPECT_TRUE(Enabled("cbIntroFaxRepl"));
      C<QCheckBox>("cbIntroFaxRepl")->setChecked(true);
      QTest::mouseClick(C<QCheckBox>("cbSoftDetectOff"), Qt::LeftButton);
      EXPECT_FALSE(Enabled("cbIntroFaxRepl"));
      EXPECT_FALSE(C<QCheckBox>("cbIntroFaxRepl")->isChecked());
    } else {
      EXPECT_FALSE(Enabled("cbIntroFaxRepl"));
    }
    EXPECT_EQ(Shown("seBlockingT3"), chip == 35);
    EXPECT_EQ(Shown("cbSNOOP_InAONOn"), chip == 35 || chip == 83);
    EXPECT_EQ(Shown("seSnoopAonRetries"), chip == 35);
    EXPECT_EQ(Shown("GroupBox2"), chip != 35 && chip != 83);
    EXPECT_EQ(Shown("cbSNOOP_ONLYLOCALPHONE"), chip == 35 || chip == 36);
    EXPECT_TRUE(Shown("lbSpeaker")) << "no modem of the table has the speakerphone mode";
    // The request in voice mode only with the voice functions.
    EXPECT_EQ(OwnEnabled("rbAonType0", "gbParAon1"), voice);
    if (flags == 64) {
      EXPECT_TRUE(C<QRadioButton>("rbAonType1")->isChecked());
    }
    dialog_->reject();
  }
}

TEST_F(VoiceCallerIdRulesTest, TheFieldsToIgnoreNeedTheEuropeanKindAndTheirWayIn) {
  Open("[Modem1]\nCOMPort=1\n");
  EXPECT_FALSE(Enabled("gbIgnoreCIDFields"));
  C<QRadioButton>("rgAonType1")->setChecked(true);
  EXPECT_TRUE(Enabled("gbIgnoreCIDFields")) << "through a port";
  // Through the telephony layer only when it answers on the first ring.
  Open("[Modem1]\nCOMPort=0\n[Receive1]\nRings=3\n");
  C<QRadioButton>("rgAonType1")->setChecked(true);
  EXPECT_FALSE(Enabled("gbIgnoreCIDFields"));
  C<QSpinBox>("edRings")->setValue(1);
  EXPECT_TRUE(Enabled("gbIgnoreCIDFields"));
}

// The first choice of a device beside the line on the devices page opens its help, once a dialog.
TEST_F(VoiceCallerIdRulesTest, TheFirstDeviceChosenOpensItsHelp) {
  ASSERT_TRUE(WT_BindCore(KX_PROGRAM_DIR));
  testing::HelpRecorder help;
  const std::vector<int>& opened = help.opened;
  Open("[Voice1]\nModemChip=48\n");
  ASSERT_NO_FATAL_FAILURE(Show("shVoice3"));
  QRadioButton* line = C<QRadioButton>("rbLineDirectOut0");
  QRadioButton* speaker = nullptr;
  for (const char* name : {"rbLineDirectOut6", "rbLineDirectOut7", "rbLineDirectOut4"})
    if (C<QRadioButton>(name)->isEnabled()) speaker = C<QRadioButton>(name);
  ASSERT_NE(speaker, nullptr) << "the chip offers a device beside the line";
  QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(8, line->height() / 2));
  EXPECT_TRUE(opened.empty()) << "the line alone needs no help";
  QTest::mouseClick(speaker, Qt::LeftButton, {}, QPoint(8, speaker->height() / 2));
  EXPECT_EQ(opened, std::vector<int>{kHelpVoiceDevices});
  QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(8, line->height() / 2));
  QTest::mouseClick(speaker, Qt::LeftButton, {}, QPoint(8, speaker->height() / 2));
  EXPECT_EQ(opened.size(), 1u);
  dialog_->reject();
  WT_FreeLibraries();
}

// The new pages in Russian and in English, grabbed to be looked at; no English text is missing.
TEST_F(VoiceCallerIdRulesTest, ThePagesInBothLanguages) {
  // A voice modem of the exchange's caller ID, its profile from kxcore32.
  ASSERT_TRUE(WT_BindCore(KX_PROGRAM_DIR));
  folder_.Write("modems.ini", "[Modem]\nModem1=Rockwell voice modem,48,48\n");
  WT_LoadModemList(folder_.path() + "modems.ini");
  for (const char* language : {"Russian", "English"}) {
    kx::LanguageName = language;
    kx::SetLanguageFlags();
    if (std::string(language) == "English") kx::OpenLanguageFile(std::string(KX_PROGRAM_DIR) + "/English.lng");
    Open("[Voice1]\nModemChip=48\n");
    dialog_->show();
    for (const char* page :
         {"shAON0", "shAON1", "shAON6", "shVoice2", "shVoice3", "shVoice0", "shAON5", "shFol1", "shFax0", "shRec1", "shMdm1"}) {
      ASSERT_NO_FATAL_FAILURE(Show(page));
      EXPECT_FALSE(kx::testing::SaveGrab(*dialog_, std::string("movrafax_page_") + page + "_" + language).empty());
    }
    // The chip's formats and devices.
    EXPECT_GT(C<QComboBox>("cbAONQuality")->count(), 0);
    EXPECT_EQ(C<QComboBox>("cbAONQuality")->count(), C<QComboBox>("cbQuality")->count());
    EXPECT_TRUE(C<QRadioButton>("rbLineDirectIn0")->isEnabled());
    EXPECT_TRUE(C<QRadioButton>("rbLineDirectIn0")->isChecked());
    EXPECT_FALSE(Shown("lbSpeaker")) << "a modem of the speakerphone mode";
    if (std::string(language) == "English") {
      EXPECT_EQ(C<QRadioButton>("rbAonMode1")->text().toStdString(), "by the modem");
      EXPECT_EQ(C<QGroupBox>("gbLineDirectIn")->title().toStdString(), "For incoming calls");
    }
    dialog_->reject();
  }
  std::string asked;
  kx::ReadWholeFile(folder_.path() + "English.new", asked);
  EXPECT_EQ(asked, "") << "keys missing from English.lng were asked for";
  kx::LanguageName = "Russian";
  kx::SetLanguageFlags();
  kx::LangIni.reset();
  WT_FreeLibraries();
}

}  // namespace
}  // namespace movrafax
