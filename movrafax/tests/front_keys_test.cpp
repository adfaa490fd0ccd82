// The front panel's keys and keyboard on the main window's face from the shipped skin: what each
// key does to the number field, the line record and the commands the engine is sent.
#include "movrafax/front_keys.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>

#include "client/common/engine_command.h"
#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "client/common/tests/widgets_test_support.h"
#include "shared_records/line_record.h"
#include "movrafax/main_face.h"
#include "movrafax/main_window.h"
#include "movrafax/modem_list.h"
#include "movrafax/skin.h"
#include "movrafax/state_records.h"
#include "movrafax/tests/settings_fixture.h"

namespace movrafax {
namespace {

class FrontKeysTest : public testing::SettingsFixture {
 protected:
  // The application object must exist before the form, since Qt allows no widget without one.
  // ProgramPath is set before LoadSkin, which looks for the shipped skin there.
  FrontKeysTest() {
    kx::testing::App();
    kx::ProgramPath = std::string(KX_PROGRAM_DIR) + "/";
    PerLineGui(1)->LineView = &record_;
    CurrentLineRecord = &record_;
    form_ = std::make_unique<TKXForm1>();
    form_->resize(741, 520);
    form_->Face()->LoadSkin();
    form_->show();
  }
  TFrontKeys& Keys() { return *form_->Keys(); }
  // A left click on the key picture of `section`, as the user gives it.
  void Click(const std::string& section) {
    // A failed assertion leaves only this helper and not the test that called it, so a missing
    // picture is reported by its section name and the test goes on without the click.
    TAnimatedImage* key = form_->Face()->Picture(section);
    ASSERT_NE(key, nullptr) << section;
    QTest::mouseClick(key, Qt::LeftButton, {}, QPoint(key->width() / 2, key->height() / 2));
  }
  // The event goes straight to KeyDown, past the focus and Qt's own dispatch, and it carries a key
  // code but no text.
  void Type(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    Keys().KeyDown(event);
  }
  std::string Field() { return form_->Face()->NumberField()->text().toStdString(); }

  // Declared before form_ and therefore destroyed after it, so the form never outlives the record
  // that the globals point to.
  LineRecord record_{};
  std::unique_ptr<TKXForm1> form_;
};

TEST_F(FrontKeysTest, DialPadKeysEditTheNumberAndDialKeySendsIt) {
  struct Case {
    std::vector<std::string> keys;
    std::string number;
  };
  const std::vector<Case> cases = {
      {{"Btn_5", "Btn_5", "Btn_Sep", "Btn_1"}, "55-1"},
      {{"Btn_9", "Btn_W", "Btn_Comma", "Btn_Star", "Btn_Pound"}, "9W,*#"},
      {{"Btn_Tone", "Btn_7", "Btn_8", "Btn_Del"}, "T7"},
      {{"Btn_3", "Btn_Clear", "Btn_4"}, "4"},
  };
  for (const Case& c : cases) {
    // This resets just the stored number, and the field may still show the previous case. That the
    // field matches after the clicks shows that it is refilled from LastPhoneNumber. In the third
    // case T, 7 and 8 give T78, and Del cuts it to T7.
    CurrentLineBlock.LastPhoneNumber.clear();
    for (const std::string& key : c.keys) Click(key);
    EXPECT_EQ(CurrentLineBlock.LastPhoneNumber, c.number);
    EXPECT_EQ(Field(), c.number);
  }
  EXPECT_TRUE(commands.empty());

  CurrentLineBlock.LastPhoneNumber.clear();
  for (const char* key : {"Btn_5", "Btn_5", "Btn_5", "Btn_1", "Btn_2"}) Click(key);
  Click("Btn_Dial");
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0], "1: /d:\"55512\"");
  EXPECT_TRUE(PerLineGui(1)->DialingShown);
  // Dialling takes Start away and offers Stop in the same step, before the engine has reported
  // anything.
  EXPECT_FALSE(form_->Display().State().StartEnabled);
  EXPECT_TRUE(form_->Display().State().StopEnabled);
  EXPECT_FALSE(kx::testing::SaveGrab(*form_, "movrafax_front_keys_dialled").empty());

  // An empty number is refused with its error and dials nothing.
  Click("Btn_Clear");
  Click("Btn_Dial");
  EXPECT_EQ(commands.size(), 1u);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Номер телефона не задан");
}

TEST_F(FrontKeysTest, DigitsDuringACallGoAsTonesToTheLineRecord) {
  // With this status a digit is no longer part of a number to dial: it is shown after an ampersand
  // and added to dtmfToDial. The tones travel in the record with the 0x04 bit set in its flags,
  // which is why no command is expected.
  record_.statusCode = 600;
  Click("Btn_5");
  EXPECT_EQ(Field(), "&5");
  Click("Btn_5");
  EXPECT_EQ(Field(), "&55");
  Type(Qt::Key_3);
  EXPECT_EQ(std::string(record_.dtmfToDial), "55#");
  // Typed into the number field, which holds the focus, a key is a tone too.
  QTest::keyClick(form_->Face()->NumberField(), Qt::Key_A);
  EXPECT_EQ(std::string(record_.dtmfToDial), "55#A");
  EXPECT_TRUE(record_.flags & 0x04);
  EXPECT_TRUE(commands.empty());
}

TEST_F(FrontKeysTest, KeysAndShortCutsSendTheirCommands) {
  struct Case {
    const char* what;
    std::function<void()> press;
    std::string command;
  };
  // The order of the cases matters, because they share one form and the handset key is a toggle.
  // Three presses lift, lower and lift it; clearing HandsetUp then makes the fourth press lift it
  // again, where it would otherwise send the command for putting it down.
  const std::vector<Case> cases = {
      {"Start", [&] { Click("Btn_Start"); }, "1: /r /b /g5"},
      {"Stop", [&] { Click("Btn_Stop"); }, "1: /b"},
      {"Ctrl+Enter", [&] { Type(Qt::Key_Return, Qt::ControlModifier); }, "1: /r /b /g5"},
      {"automatic reception", [&] { Click("Btn_Auto"); }, "1: /c"},
      {"Alt+S", [&] { Type(Qt::Key_S, Qt::AltModifier); }, "1: /q"},
      {"Alt+V", [&] { Type(Qt::Key_V, Qt::AltModifier); }, "1: /k"},
      {"handset up", [&] { Keys().Handset(); }, "1: /l"},
      {"handset down", [&] { Keys().Handset(); }, "1: /b /-l"},
      {"handset up again", [&] { Keys().Handset(); }, "1: /l"},
      // The engine ended the call: the handset is down, and the next press lifts it.
      {"handset up after the engine's end", [&] {
         form_->Display().MutableState().HandsetUp = false;  // as the line mode 0 leaves it
         Keys().Handset();
       }, "1: /l"},
      {"speaker up", [&] { Click("Btn_VolRP"); }, "1: /c"},
  };
  for (const Case& c : cases) {
    // An earlier case may have left Start disabled, as dialling does, and Apply carries the state
    // to the key pictures before they are clicked.
    form_->Display().MutableState().StartEnabled = true;
    form_->Face()->Apply();
    commands.clear();
    c.press();
    ASSERT_FALSE(commands.empty()) << c.what;
    // A press may send several commands and the last one decides. The list was emptied before the
    // press, so that command can't come from an earlier case.
    EXPECT_EQ(commands.back(), c.command) << c.what;
  }
  // Automatic reception was clicked once in the cases above, so the setting is now on and its lamp
  // shows glyph 1. The default of false makes a setting that was never written fail here.
  EXPECT_TRUE(kx::ReadIniBool("Receive1", "AutoReceive", false));
  EXPECT_EQ(form_->Face()->Picture("Led_Auto")->GlyphNum(), 1);
}

TEST_F(FrontKeysTest, VolumeLevelsAreStoredAsPercentOfTheBar) {
  const int segments = BarSegments(form_->Face()->Skin().volumeM);
  ASSERT_GT(segments, 0);
  Keys().SetVolumeLevel(true, 3);
  // A level is stored as its rounded share of the bar: level 3 of 8 segments is 37.5 percent and
  // is stored as 38.
  EXPECT_EQ(kx::ReadIniInteger("Voice1", "SpVolumeM", -1), static_cast<int>(std::lround(300.0 / segments)));
  Click("Btn_VolLM");
  EXPECT_EQ(Keys().VolumeLevel(true), 2);
  // A bar has ten segments at most, so twenty clicks run past its end from any level, and the
  // level has to stop at the last segment, which is 100 percent.
  for (int i = 0; i < 20; ++i) Click("Btn_VolRM");
  EXPECT_EQ(Keys().VolumeLevel(true), segments);
  EXPECT_EQ(kx::ReadIniInteger("Voice1", "SpVolumeM", -1), 100);
  EXPECT_EQ(form_->Face()->Picture("LedVolM" + std::to_string(segments - 1))->GlyphNum(), 1);
}

TEST_F(FrontKeysTest, GreetingMuteWithItsReplyPlaysItToTheLine) {
  // The temporary stream closes at the end of its statement, so the file is complete on disk
  // before the mute is toggled.
  const std::string reply = kx::DataPath + "/mute.wav";
  { std::ofstream(reply) << "RIFF"; }
  kx::MainIni->WriteString("History", "MuteReplOn", "1");
  kx::MainIni->WriteString("History", "MuteRepl", reply);
  Keys().ToggleGreetingMute();
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands.back(), "1: /s:" + kx::CommandArgument(reply) + ":99");
  EXPECT_EQ(kx::ReadIniInteger("Voice1", "SpVolumeM", -1), 0);
  // The second toggle ends the mute, and its command breaks off the reply that the first one
  // started.
  Keys().ToggleGreetingMute();
  EXPECT_EQ(commands.back(), "1: /b");
}

TEST_F(FrontKeysTest, SpeedDialWithAnEmptyEntryOnlyFillsTheField) {
  CurrentLineBlock.LastPhoneNumber = "123";
  // The empty entry still replaces the stored 123. Unlike the Dial key with an empty number, it
  // shows no error box.
  Type(Qt::Key_3, Qt::AltModifier);
  EXPECT_TRUE(commands.empty());
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(CurrentLineBlock.LastPhoneNumber, "");
}

TEST_F(FrontKeysTest, AnswerModePartsToggleTheirBitButTheFaxPartChangesNothing) {
  struct Case {
    int key;
    uint16_t bit;
  };
  for (const Case& c : std::vector<Case>{{Qt::Key_R, 0x04}, {Qt::Key_W, 0x10}, {Qt::Key_I, 0x40}, {Qt::Key_F, 0}}) {
    // Taken afresh for each key, because the toggled bits add up from case to case; the XOR below
    // then leaves just the bit this key changed. F comes last, when the setting already holds the
    // mode stored by the keys before it.
    const uint16_t before = CurrentLineBlock.AnswerMode;
    commands.clear();
    Type(c.key, Qt::ControlModifier);
    EXPECT_EQ(CurrentLineBlock.AnswerMode ^ before, c.bit) << c.key;
    EXPECT_EQ(kx::ReadIniInteger("Voice1", "AnswerMode", 0), c.bit ? CurrentLineBlock.AnswerMode : before) << c.key;
    EXPECT_EQ(commands, c.bit ? std::vector<std::string>{"1: /c"} : std::vector<std::string>{}) << c.key;
  }
  EXPECT_TRUE(boxes.empty());
}

TEST_F(FrontKeysTest, MessageShortCutsMoveThroughTheNewMessagesAndStopAtTheEnds) {
  for (const char* name : {"/a.wav", "/b.wav"}) std::ofstream(kx::DataPath + name) << "RIFF";
  MessageCounters.NewMessageList = {{kx::DataPath + "/a.wav", 1}, {kx::DataPath + "/b.wav", 2}};
  // Ctrl+5 next, Ctrl+2 previous, Ctrl+6 last, Ctrl+1 first.
  const std::vector<std::pair<int, int>> steps = {{Qt::Key_5, 2}, {Qt::Key_5, 2}, {Qt::Key_2, 1},
                                                  {Qt::Key_2, 1}, {Qt::Key_6, 2}, {Qt::Key_1, 1}};
  for (const auto& [key, index] : steps) {
    Type(key, Qt::ControlModifier);
    EXPECT_EQ(Keys().PlayIndex(), index) << key;
    // The index counts from 1 and opens the display text, as in "2: ". Comparing three characters
    // is enough for indexes of one digit.
    EXPECT_EQ(form_->Display().State().CurMes.substr(0, 3), std::to_string(index) + ": ") << key;
  }
  // The list is global and would otherwise keep naming this test's files after it ends.
  MessageCounters.NewMessageList.clear();
}

}  // namespace
}  // namespace movrafax
