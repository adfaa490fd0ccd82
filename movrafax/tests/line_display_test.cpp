// The main window's display of a line from a line record made by the test: the texts of the
// display elements, the prompts, the blinking keys, the error paper, and the skinned face.
#include "client/common/lang_unit.h"
#include "movrafax/engine_events.h"
#include "movrafax/line_display.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include <filesystem>
#include <fstream>

#include "client/common/record_file.h"
#include "client/common/short_string.h"
#include "client/common/tests/widgets_test_support.h"
#include "shared_records/line_record.h"
#include "movrafax/front_panel.h"
#include "movrafax/line_helpers.h"
#include "movrafax/main_face.h"
#include "movrafax/main_help.h"
#include "movrafax/program_settings.h"
#include "movrafax/skin.h"
#include "movrafax/tests/settings_fixture.h"

namespace movrafax {
namespace {

// The test takes the place of the engine and of the timer: it writes into record_, then calls Tick
// with a tick number and a time of its own. Nothing depends on the real clock, so blinking and
// time limits can be stepped through exactly.
class LineDisplayTest : public testing::SettingsFixture {
 protected:
  LineDisplayTest() {
    PerLineGui(1)->LineView = &record_;
    CurrentLineRecord = &record_;
    display_.SetQuiet(true);
  }
  // The engine reports a mode and a status; the next tick shows them.
  void Report(int32_t mode, int32_t status) {
    // The record is filled before the tick, because the display learns of a change by reading the
    // record during Tick. The tick number goes up with each call, which the blinking test counts
    // on.
    record_.lineState = mode;
    record_.statusCode = status;
    display_.Tick(++tick_, now_);
  }
  const TFaceState& S() const { return display_.State(); }

  LineRecord record_{};
  TLineDisplay display_;
  uint32_t tick_ = 1;
  // Time in days, so a second is 1.0 / 86400.
  double now_ = 46000.5;
};

TEST_F(LineDisplayTest, RingsShowTheCountTheLimitAndTheLinesMarks) {
  record_.callValues[kCallValueRingsToAnswer] = 4;
  // The ring count is the status less 384: 385 is the first ring, 387 the third, and 384 stands
  // for ringing announced before any ring was counted.
  Report(1, 385);
  EXPECT_EQ(S().Line2, "Обнаружено звонков: 1/4");
  EXPECT_TRUE(S().Line2HandCursor);
  EXPECT_TRUE(S().ImgRing);

  kx::MainIni->WriteString("Receive1", "TollSaver", "1");
  Report(1, 387);
  EXPECT_EQ(S().Line2, "Обнаружено звонков: 3/4  [ts]");

  // Distinctive rings: no type before the first ring, then the type recognised.
  kx::MainIni->WriteString("Receive1", "AcceptRingMode", "1");
  Report(1, 384);
  EXPECT_EQ(S().Line2, "Обнаружено звонков: 0/4  [ts]  [dr]");
  // The recognised ring type is a single byte in the record, reached here by its offset; the value
  // 1 is shown as type 1 (A).
  reinterpret_cast<uint8_t*>(&record_)[876] = 1;
  Report(1, 386);
  EXPECT_EQ(S().Line2, "Обнаружено звонков: 2/4  [ts]  [dr: Тип 1 (A)]");

  // The limit changes while the phone rings: the text follows without a new status.
  record_.callValues[kCallValueRingsToAnswer] = 6;
  display_.Tick(++tick_, now_);
  EXPECT_EQ(S().Line2, "Обнаружено звонков: 2/6  [ts]  [dr: Тип 1 (A)]");
}

TEST_F(LineDisplayTest, DiallingShowsTheRedialAttemptAndTheNumber) {
  kx::SetFieldText(record_.phoneNumber, "5551234");
  // Status 16 is the dialling itself, marked with ">" before the number and with the keypad off.
  // Status 20 is the call that follows, marked with "<".
  Report(2, 16);
  EXPECT_EQ(S().Line2, "Набор номера");
  EXPECT_EQ(S().Line3, "> 5551234");
  EXPECT_FALSE(S().KeypadEnabled);

  Settings.RepeatDial = 5;
  WT_StartRedial(" /g5 /s:\"a.tif\" /t:", 1);
  // The attempt is counted from 0 and shown from 1, so 1 with a limit of 5 reads 2/5.
  PerLineGui(1)->RedialAttempt = 1;
  // Status 20 comes between so that 16 arrives as a change of status, as it does when a number is
  // dialled again.
  Report(2, 20);
  Report(2, 16);
  EXPECT_EQ(S().Line2, "Повторный набор 2/5");
  EXPECT_EQ(S().Line3, "> 5551234");
  // Once the call runs, the third line names the remote party.
  Report(2, 20);
  EXPECT_EQ(S().Line3, "< 5551234");
}

// The panel shows the session that runs: the first dial of a job is no redial, a send that ends
// well says so, and a reception that follows shows nothing of the send before it.
TEST_F(LineDisplayTest, ThePanelShowsTheCurrentSessionOnly) {
  Settings.RepeatDial = 10;
  // A redial job is set up but no attempt has been counted yet, so the line must show plain
  // dialling and not 1/10.
  WT_StartRedial(" /s:\"a.tif\" /t:", 1);
  kx::SetFieldText(record_.phoneNumber, "5551234");
  Report(1, 0);
  Report(2, 16);
  EXPECT_EQ(S().Line2, "Набор номера");
  Report(2, 20);
  record_.speed = 9600;
  record_.pageLines = 1100;
  record_.pageNumber = 1;
  record_.pageCount = 1;
  Report(2, 32);
  EXPECT_EQ(S().Speed, "9600 bps");
  EXPECT_EQ(S().Pages, "1/1");
  Report(2, 64);
  Report(0, 0);
  // The record going to rest doesn't by itself say how the session ended; the event handled after
  // it brings the text of success.
  HandleEngineEvent(0, 0, "", display_);
  EXPECT_EQ(S().Line2, "Сообщение передано");
  display_.Tick(++tick_, now_);
  EXPECT_EQ(S().Line2, "Сообщение передано") << "the line stays while the display rests";

  // A call comes in before the display was cleared: its rings and its session start afresh.
  kx::SetFieldText(record_.phoneNumber, "");
  // The record is emptied as for a new call, but the display still holds the texts of the send.
  // The checks below show that the first ring clears them and that the reception after it doesn't
  // bring them back.
  record_.speed = 0;
  record_.pageLines = 0;
  record_.pageNumber = 0;
  record_.pageCount = 0;
  Report(1, 385);
  EXPECT_NE(S().Line3, "< 5551234");
  EXPECT_TRUE(S().Speed.empty()) << S().Speed;
  EXPECT_TRUE(S().Pages.empty()) << S().Pages;
  EXPECT_TRUE(S().Lines.empty()) << S().Lines;
  Report(3, 146);
  EXPECT_NE(S().Line3, "< 5551234");
  EXPECT_TRUE(S().Speed.empty()) << S().Speed;
  EXPECT_TRUE(S().Pages.empty()) << S().Pages;
  EXPECT_NE(S().Line2, "Сообщение передано");
}

TEST_F(LineDisplayTest, RatesBelow12000CarryTheirUnit) {
  const struct {
    int32_t speed;
    // The unit is dropped from 12000 upwards, with 12000 itself already shown bare, and a speed of
    // 0 leaves the field empty instead of showing a zero.
    const char* shown;
  } cases[] = {{9600, "9600 bps"}, {4800, "4800 bps"}, {14400, "14400"}, {12000, "12000"}, {0, ""}};
  Report(2, 22);
  EXPECT_TRUE(S().ImgSpeed);
  for (const auto& c : cases) {
    record_.speed = c.speed;
    display_.Tick(++tick_, now_);
    EXPECT_EQ(S().Speed, c.shown) << c.speed;
  }
  // Error correction: the block counters.
  record_.faxSessionFlag = 1;
  // The second value is the block reached and the third the total, giving 3/40. They are shown
  // once faxSessionFlag is set.
  record_.faxSessionValue2 = 3;
  record_.faxSessionValue3 = 40;
  display_.Tick(++tick_, now_);
  EXPECT_EQ(S().ECMBlocks, "B: 3/40");
  record_.pageNumber = 2;
  record_.pageCount = 5;
  record_.resolutionFlags = 1;
  Report(2, 32);
  EXPECT_EQ(S().Pages, "2/5");
  EXPECT_TRUE(S().ImgECM);
  EXPECT_TRUE(S().ImgFine);
  // The ending is six characters long. On a shorter text the subtraction would wrap round and
  // substr would throw, so the test would still fail.
  EXPECT_EQ(S().Line2.substr(S().Line2.size() - 6), " (b/w)");
}

TEST_F(LineDisplayTest, ReadyToStartPromptsAndBlinksStartEveryseventhTick) {
  PerLineGui(1)->SendPending = true;
  Report(2, 500);
  EXPECT_EQ(S().Message, "Нажмите кнопку \"Start\" для начала передачи");
  EXPECT_TRUE(S().MessageVisible);
  EXPECT_TRUE(S().StartBlinks);
  EXPECT_EQ(S().StartHint, "|Продолжить сеанс");
  // The picture changes on every seventh tick and on no other.
  std::vector<int> glyphs;
  // Any 28 ticks in a row hold four multiples of seven. Here the loop runs from tick 3 to tick 30,
  // so the picture changes at 7, 14, 21 and 28.
  for (int i = 0; i < 28; ++i) {
    display_.Tick(++tick_, now_);
    glyphs.push_back(S().StartGlyph);
  }
  int changes = 0;
  for (size_t i = 1; i < glyphs.size(); ++i)
    if (glyphs[i] != glyphs[i - 1]) {
      ++changes;
      // glyphs[i] was taken at tick tick_ - 27 + i, as the loop left tick_ at its last value. With
      // tick_ at 30, index 4 is tick 7.
      EXPECT_EQ((tick_ - 27 + i) % kBlinkTicks, 0u) << "changed at tick " << tick_ - 27 + i;
    }
  EXPECT_EQ(changes, 4);

  // A receive asks for the other prompt.
  PerLineGui(1)->SendPending = false;
  // The blinking of the send is ended by hand before the receive begins, and the status passes
  // through 0 so that 500 is reported anew.
  display_.EndStartBlinking();
  Report(3, 0);
  Report(3, 500);
  EXPECT_EQ(S().Message, "Нажмите кнопку \"Start\" для начала приема");
}

TEST_F(LineDisplayTest, TheStopKeyStopsBlinkingThreeMinutesAfterReadyToBreak) {
  record_.flags = kRecordFlagConfirmBreak | kRecordFlagEcmInUse;
  Report(2, 502);
  EXPECT_EQ(S().Message, "Нажмите кнопку \"Stop\" для разъединения");
  EXPECT_TRUE(S().StopBlinks);
  // 170 seconds are still within the three minutes; the 20 added further down make 190 and pass
  // the limit.
  now_ += 170.0 / 86400;
  // Seven ticks in a row contain one on which the blinking is stepped, wherever the count stands,
  // so the new time is sure to be noticed.
  for (int i = 0; i < 7; ++i) display_.Tick(++tick_, now_);
  EXPECT_TRUE(S().StopBlinks);
  now_ += 20.0 / 86400;
  for (int i = 0; i < 7; ++i) display_.Tick(++tick_, now_);
  EXPECT_FALSE(S().StopBlinks);
  // Only the break bit goes; the engine's own bit stays.
  EXPECT_EQ(record_.flags, kRecordFlagEcmInUse);
}

TEST_F(LineDisplayTest, TheErrorPaperSlidesOutFourPixelsAStep) {
  display_.SetPaperFullHeight(20);
  // With false the paper starts at its first step of four pixels and StepPaper moves it on. With
  // true, as further down, it stands at full height at once.
  display_.ShowLineError("Занято (16)", false);
  EXPECT_EQ(S().PaperHeight, 4);
  EXPECT_EQ(S().StopHint, "|Сбросить сообщение об ошибке (Esc)");
  std::vector<int> heights;
  while (display_.StepPaper()) heights.push_back(S().PaperHeight);
  // The call that brings the paper to its full 20 pixels returns false, so the loop ends before
  // that height is collected, and it is checked by itself on the next line.
  EXPECT_EQ(heights, (std::vector<int>{8, 12, 16}));
  EXPECT_EQ(S().PaperHeight, 20);
  EXPECT_TRUE(S().ErrorLabelVisible);
  display_.ClearErrorDisplay();
  EXPECT_EQ(S().PaperHeight, 0);
  EXPECT_EQ(S().StopHint, "|Прервать текущий сеанс связи (Esc)");

  // While a redial job is set up, the Stop key breaks off the redialling, and its hint says so
  // instead of offering to clear the error.
  WT_StartRedial(" /t:", 1);
  display_.ShowLineError("Занято (16)", true);
  EXPECT_EQ(S().PaperHeight, 20);
  EXPECT_EQ(S().StopHint, "|Прервать повторный набор (Esc)");
}

TEST(SessionTime, MinutesThenHoursCappedAt23) {
  EXPECT_EQ(FormatSessionTime(0), "0:00");
  EXPECT_EQ(FormatSessionTime(75), "1:15");
  EXPECT_EQ(FormatSessionTime(3599), "59:59");
  EXPECT_EQ(FormatSessionTime(3600 + 62), "1:01:02");
  // The hours stop at 23 however long the session was. Below one hour the hours are left out and
  // the minutes have no leading zero; above it both minutes and seconds have two digits, as in
  // 1:01:02 for 3662 seconds.
  EXPECT_EQ(FormatSessionTime(30 * 3600), "23:00:00");
}

TEST(WindowPlacement, SavedPlacesAreKeptOnTheScreen) {
  const TScreenArea screen{0, 0, 1280, 800};
  // A place off the screen is moved just far enough to show the whole window: -50 becomes 0, and
  // 5000 becomes 539 across and 280 down, the screen's size less the window's.
  TWindowPlacement p = MainWindowPlacement(false, "wsNormal", -50, 30, 741, 520, screen);
  EXPECT_EQ(p.left, 0);
  EXPECT_EQ(p.top, 30);
  EXPECT_FALSE(p.maximised);
  p = MainWindowPlacement(false, "wsNormal", 5000, 5000, 741, 520, screen);
  EXPECT_EQ(p.left, 1280 - 741);
  EXPECT_EQ(p.top, 800 - 520);
  // With the first argument true the saved place is ignored and the window is centred, at (1280 -
  // 741) / 2 = 269 from the left.
  p = MainWindowPlacement(true, "wsNormal", 10, 10, 741, 520, screen);
  EXPECT_EQ(p.left, (1280 - 741) / 2);
  EXPECT_TRUE(MainWindowPlacement(false, "wsMaximized", 0, 0, 741, 520, screen).maximised);
}

// The place saved at close is where the window opens again, on a screen whose free area begins
// below a panel too: no start moves it.
TEST(WindowPlacement, AWindowOpensWhereItWasLeft) {
  // The free area runs from 27 to 800. Adding its top to the saved place would reopen the window
  // at 170 instead of 143, and lower again at each start.
  const TScreenArea belowPanel{0, 27, 1280, 773};
  const TWindowPlacement p = MainWindowPlacement(false, "wsNormal", 212, 143, 741, 520, belowPanel);
  EXPECT_EQ(p.left, 212);
  EXPECT_EQ(p.top, 143);
  EXPECT_FALSE(p.maximised);
}

// A size saved under a smaller scale of the screen is fitted to it: only the user maximises.
TEST(WindowPlacement, ASizeLargerThanTheScreenIsFittedNotMaximised) {
  const TWindowPlacement p = MainWindowPlacement(false, "wsNormal", 0, 0, 1400, 900, TScreenArea{0, 0, 1280, 800});
  EXPECT_FALSE(p.maximised);
  EXPECT_EQ(p.width, 1280);
  EXPECT_EQ(p.height, 800);
  EXPECT_EQ(p.left, 0);
  EXPECT_EQ(p.top, 0);
}

TEST(FrontPanel, PhoneHistoryKeepsTenMostRecentFirst) {
  // The history is global, so entries left by another test would upset the counts below.
  PhoneHistory.clear();
  for (int i = 1; i <= 11; ++i) AddToPhoneHistory(std::to_string(i));
  ASSERT_EQ(PhoneHistory.size(), 10u);
  EXPECT_EQ(PhoneHistory.front(), "11");
  // Eleven numbers went in, so the oldest, 1, has dropped off the end.
  EXPECT_EQ(PhoneHistory.back(), "2");
  const std::vector<std::string> before = PhoneHistory;
  // Adding the number already in front changes nothing, whereas an older one such as 5 comes to
  // the front and the list stays at ten.
  AddToPhoneHistory("11");
  EXPECT_EQ(PhoneHistory, before);
  AddToPhoneHistory("5");
  EXPECT_EQ(PhoneHistory.front(), "5");
  EXPECT_EQ(PhoneHistory.size(), 10u);
  // In a menu caption a single ampersand marks the access key and a doubled one stands for a real
  // ampersand, so the first is dropped and the pair becomes one.
  EXPECT_EQ(PhoneFromMenuCaption("&555 && 1"), "555 & 1");
}

TEST(Help, PopupRequestsOfSomeControlsAndTheSpeechTopicsAreRouted) {
  // Topic 210 is taken over just for a popup request; the same topic under command 1, or a popup
  // for 211, is left to the normal help. Topic 901 is turned into a named topic, while 300 keeps
  // its own number.
  EXPECT_TRUE(RouteHelp(kHelpContextPopup, 210).handled);
  EXPECT_FALSE(RouteHelp(1, 210).handled);
  EXPECT_FALSE(RouteHelp(kHelpContextPopup, 211).handled);
  EXPECT_EQ(RouteHelp(1, 901).topic, "mid_TTSViaModem");
  EXPECT_TRUE(RouteHelp(1, 902).handled);
  EXPECT_EQ(RouteHelp(1, 300).context, 300);
}

TEST(FrontPanel, ShortcutsGoBeforeTheBarAndAtTheEnd) {
  // A hint holds a short text before the bar and a long one after it. The shortcut is added to
  // both, but an empty short text stays empty, so "|Text" gets it once, at the end. A number
  // without a hint gives an empty string.
  EXPECT_EQ(KeyHint(36), "Режим спикерфона (Ctrl+S)|Включить/выключить режим спикерфона (Ctrl+S)");
  EXPECT_EQ(KeyHint(37), "Отключить микрофон (Ctrl+M)");
  EXPECT_EQ(WithShortcut("|Text", 'X'), "|Text (Ctrl+X)");
  EXPECT_EQ(KeyHint(7), "|Ввести цифру 7");
  EXPECT_EQ(KeyHint(12), "|Ввести символ C");
  EXPECT_EQ(KeyHint(16), "");
}

class FaceTest : public LineDisplayTest {
 protected:
  FaceTest() {
    kx::testing::App();
    // Set again for each test, since one of them points the path at a folder that has no skin.
    kx::ProgramPath = std::string(KX_PROGRAM_DIR) + "/";
  }
};

// A send that ended well, on the face, in Russian and in English.
TEST_F(FaceTest, ASendThatEndedWellSaysSoOnTheFace) {
  const struct {
    const char* language;
    const char* sent;
  } languages[] = {{"Russian", "Сообщение передано"}, {"English", "The message was sent"}};
  for (const auto& l : languages) {
    kx::LanguageName = l.language;
    kx::SetLanguageFlags();
    // The Russian texts need no language file, while the English ones are read from English.lng.
    // The comparison goes through std::string because two char pointers would be compared by
    // address.
    if (l.language == std::string("English")) kx::OpenLanguageFile(std::string(KX_PROGRAM_DIR) + "/English.lng");
    QWidget form;
    form.resize(741, 520);
    TMainFace face(&form, display_);
    face.LoadSkin();
    kx::SetFieldText(record_.phoneNumber, "5551234");
    record_.speed = 9600;
    record_.pageNumber = record_.pageCount = 1;
    Report(2, 32);
    Report(0, 0);
    HandleEngineEvent(0, 0, "", display_);
    face.Apply();
    EXPECT_EQ(face.Label("Label_Line2")->text().toStdString(), l.sent);
    form.show();
    EXPECT_FALSE(kx::testing::SaveGrab(form, std::string("movrafax_face_sent_") + l.language).empty());
    // Takes the display out of rest, so that the send in the next language begins as a new
    // session.
    Report(1, 0);
  }
  // Language name, flags and file are global; left in English, they would change the texts
  // expected by the tests that run later.
  kx::LanguageName = "Russian";
  kx::SetLanguageFlags();
  kx::LangIni.reset();
}

TEST_F(FaceTest, TheShippedSkinPlacesTheMachineAndItsDisplay) {
  QWidget form;
  form.resize(741, 520);
  TMainFace face(&form, display_);
  face.LoadSkin();
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  ASSERT_TRUE(face.Skin().found);
  EXPECT_EQ(face.Skin().folder, kx::ProgramPath + "Skins/Default/");
  // Every control sits at the machine's corner plus its offset.
  const QRect machine = face.MachineRect();
  ASSERT_FALSE(machine.isEmpty());
  for (const char* section : {"Label_Line1", "Label_Line2", "Label_NewMes"}) {
    const TSkinLabel& skin = face.Skin().labels.at(section);
    ASSERT_NE(face.Label(section), nullptr) << section;
    // The skin gives its offsets from the machine's corner and not from the form's, so the labels
    // move along with the machine.
    EXPECT_EQ(face.Label(section)->pos(), machine.topLeft() + QPoint(skin.left, skin.top)) << section;
  }
  for (const std::string& section : SkinKeySections()) {
    if (face.Skin().pictures.count(section)) {
      EXPECT_NE(face.Picture(section), nullptr) << section;
    }
  }
  ASSERT_NE(face.Picture("Btn_Start"), nullptr);
  EXPECT_EQ(face.Picture("Btn_Start")->NumGlyphs(), 5);
  // A screen of more pixels gets the pictures drawn for it.
  EXPECT_EQ(face.Picture("Btn_Start")->Pixmap().devicePixelRatio(), form.devicePixelRatioF() > 1.0 ? 2.0 : 1.0);
  ASSERT_NE(face.Picture("HandSet"), nullptr);
  // QRect::right() is the last column inside the rectangle, one less than left plus width, hence
  // the added 1.
  EXPECT_EQ(face.Picture("HandSet")->geometry().right() + 1, machine.left()) << "the handset hangs left of the machine";
  EXPECT_GE(form.minimumWidth(), machine.width() + 16 + face.Picture("HandSet")->width());

  // A line record as the engine leaves it while it sends page 2 at 9600 bit/s.
  kx::SetFieldText(record_.phoneNumber, "+7 (495) 5551234");
  record_.speed = 9600;
  record_.pageNumber = 2;
  record_.pageCount = 3;
  Report(2, 32);
  MessageCounters.newText = "Новых: 0/1";
  display_.ShowMessageCounters();
  CurrentLineBlock.LastPhoneNumber = "5551234";
  face.ShowDialNumber();
  // Passing true puts out the whole paper at once, so no steps are needed before it is checked and
  // drawn.
  display_.ShowLineError("Занято (16)", true);
  face.Apply();
  EXPECT_EQ(face.Label("Label_Speed")->text().toStdString(), "9600 bps");
  EXPECT_EQ(face.Label("Label_Pages")->text().toStdString(), "2/3");
  EXPECT_EQ(face.Label("Label_Line3")->text().toStdString(), "< +7 (495) 5551234");
  EXPECT_EQ(face.NumberField()->text().toStdString(), "5551234");
  EXPECT_TRUE(face.ErrorPaper()->isVisibleTo(&form));

  form.show();
  const QImage picture = form.grab().toImage();
  const std::string file = kx::testing::SaveGrab(form, "movrafax_main_window");
  EXPECT_FALSE(file.empty());
  // The machine's body is drawn where the face put it, in the machine's grey, not the form's blue.
  // The grab has the screen's pixels: twice as many on a screen of ratio 2.
  const qreal ratio = picture.devicePixelRatio();
  // Takes form coordinates and multiplies them by the ratio, so the same points are sampled on
  // either kind of screen.
  auto at = [&](int x, int y) { return picture.pixelColor(QPointF(x * ratio, y * ratio).toPoint()); };
  const QColor body = at(machine.left() + 142, machine.top() + 60);
  EXPECT_GT(body.red(), 150);
  // Grey means that red and blue are close together. The form's colour, with red 79 and blue 176,
  // would fail this check and the one before it.
  EXPECT_NEAR(body.red(), body.blue(), 30);
  const QColor outside = at(5, 5);
  EXPECT_EQ(outside, QColor(79, 116, 176));
}

TEST_F(FaceTest, TheKeypadIsGreyWhileTheNumberIsDialled) {
  QWidget form;
  form.resize(741, 520);
  TMainFace face(&form, display_);
  face.LoadSkin();
  Report(2, 16);
  face.Apply();
  for (const char* key : {"Btn_5", "Btn_B", "Btn_Dial", "Btn_Star"}) EXPECT_EQ(face.Picture(key)->GlyphNum(), kKeyDisabled) << key;
  // Checked along with the disabled keys, because a display that greyed the whole panel would
  // leave the user no way to end the call.
  EXPECT_NE(face.Picture("Btn_Stop")->GlyphNum(), kKeyDisabled) << "Stop breaks the dialling";
  EXPECT_EQ(face.Picture("Btn_Start")->GlyphNum(), kKeyDisabled);
  Report(2, 20);
  Report(0, 0);
  face.Apply();
  EXPECT_EQ(face.Picture("Btn_5")->GlyphNum(), kKeyNormal);
  EXPECT_EQ(face.Picture("Btn_Start")->GlyphNum(), kKeyNormal);
}

TEST_F(FaceTest, TheUserTypesANumberAndClicksTheErrorAway) {
  QWidget form;
  form.resize(741, 520);
  TMainFace face(&form, display_);
  face.LoadSkin();
  // A child of a window that isn't shown counts as not visible, so the checks on the paper need
  // the form on the screen.
  form.show();
  QTest::keyClicks(face.NumberField(), "5551234");
  // Typing reaches the stored number directly, with no call to Apply in between.
  EXPECT_EQ(CurrentLineBlock.LastPhoneNumber, "5551234");

  display_.ShowLineError("Занято (16)", true);
  face.Apply();
  ASSERT_TRUE(face.ErrorPaper()->isVisible());
  QTest::mouseClick(face.ErrorPaper(), Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_FALSE(face.ErrorPaper()->isVisible());
  EXPECT_FALSE(display_.State().ErrorShown);
}

// A copy of the shipped skin with some of its lines replaced.
std::string EditedSkin(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& edits) {
  // The folder has to end in a slash, as file names are appended to it unchanged. An existing copy
  // is overwritten, so the edits begin from the shipped text.
  std::filesystem::create_directories(folder);
  for (const auto& entry : std::filesystem::directory_iterator(kx::ProgramPath + "Skins/Default/"))
    std::filesystem::copy_file(entry.path(), folder + entry.path().filename().string(),
                               std::filesystem::copy_options::overwrite_existing);
  std::string ini;
  kx::ReadWholeFile(folder + "kxskin.ini", ini);
  for (const auto& [from, to] : edits) {
    // An edit replaces the first match only, and later edits see the result of earlier ones. A
    // text that isn't found fails the test without stopping it: the fatal assertions can't be used
    // in a function that returns a value.
    const size_t at = ini.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) ini.replace(at, from.size(), to);
  }
  // Binary mode keeps the file's carriage returns, which the edits rely on when they match text
  // across lines.
  std::ofstream(folder + "kxskin.ini", std::ios::binary | std::ios::trunc) << ini;
  return folder;
}

// An answer-mode label keeps its own tag, and with it its bit, when the skin lacks another one.
TEST_F(FaceTest, AnswerLabelsKeepTheirTagsWhenTheSkinLacksOne) {
  // Renaming the section makes the label vanish from the skin. The copy lies in the test's own
  // folder, which is searched before the shipped skins.
  EditedSkin(folder_.path() + "Skins/Default/", {{"[Label_Intro]", "[Label_Intro_Gone]"}});
  QWidget form;
  form.resize(741, 520);
  TMainFace face(&form, display_);
  face.LoadSkin();
  EXPECT_EQ(face.Label("Label_Intro"), nullptr);
  const std::vector<std::string>& sections = SkinAnswerLabelSections();
  // Starts at 1 because the first section is Label_Intro, the one just removed. A tag is 100 plus
  // the place in this list, so the second label keeps 101; counting the labels as they are created
  // would give it 100 and with it the wrong bit.
  for (size_t i = 1; i < sections.size(); ++i) {
    ASSERT_NE(face.Label(sections[i]), nullptr) << sections[i];
    EXPECT_EQ(face.Label(sections[i])->property("Tag").toInt(), 100 + int(i)) << sections[i];
  }
}

TEST_F(FaceTest, ABarHoldsTenSegmentsAtMostAndANarrowLabelStaysHidden) {
  // The quantity is raised to 12, which must still give ten lamps, numbered 0 to 9. The width of 0
  // leaves Label_Line3 in existence but hidden.
  const std::string skin = EditedSkin(folder_.path() + "Skins/Default/",
                                      {{"Step=9\r\nStepY=0\r\nQuantity=8", "Step=9\r\nStepY=0\r\nQuantity=12"},
                                       {"[Label_Line3]\r\nLeft=154\r\nTop=62\r\nWidth=262",
                                        "[Label_Line3]\r\nLeft=154\r\nTop=62\r\nWidth=0"}});
  QWidget form;
  form.resize(741, 520);
  TMainFace face(&form, display_);
  face.LoadSkin();
  EXPECT_EQ(face.Skin().folder, skin);
  for (int j = 0; j < 10; ++j) EXPECT_NE(face.Picture("LedVolP" + std::to_string(j)), nullptr) << j;
  EXPECT_EQ(face.Picture("LedVolP10"), nullptr);
  // Segment j sits Step pixels right of the one before.
  EXPECT_EQ(face.Picture("LedVolP3")->x() - face.Picture("LedVolP2")->x(), 9);
  form.show();
  ASSERT_NE(face.Label("Label_Line3"), nullptr);
  EXPECT_FALSE(face.Label("Label_Line3")->isVisible());
  EXPECT_TRUE(face.Label("Label_Line2")->isVisible());
}

TEST_F(FaceTest, AnotherSkinReplacesEveryControlAndItsColour) {
  QWidget form;
  form.resize(741, 520);
  TMainFace face(&form, display_);
  face.LoadSkin();
  // The count is compared after the reload: old controls still waiting for deletion would make it
  // larger.
  const auto children = form.findChildren<QWidget*>().size();
  // A copy of the shipped skin in another colour, chosen in the settings.
  const std::string other = folder_.path() + "Skins/Blue/";
  std::filesystem::create_directories(other);
  for (const auto& entry : std::filesystem::directory_iterator(kx::ProgramPath + "Skins/Default/"))
    std::filesystem::copy_file(entry.path(), other + entry.path().filename().string());
  std::string ini;
  ASSERT_TRUE(kx::ReadWholeFile(other + "kxskin.ini", ini));
  const std::string shipped = "[Bg_Color]\r\nColor_R=79\r\nColor_G=116\r\nColor_B=176";
  ASSERT_NE(ini.find(shipped), std::string::npos);
  // The colour values differ from each other, so red and blue swapped in the palette or in the
  // stored setting would be noticed.
  ini.replace(ini.find(shipped), shipped.size(), "[Bg_Color]\r\nColor_R=10\r\nColor_G=20\r\nColor_B=30");
  std::ofstream(other + "kxskin.ini", std::ios::binary | std::ios::trunc) << ini;
  kx::MainIni->WriteString("History", "SkinPath", other);
  face.ReloadSkin();
  EXPECT_EQ(face.Skin().folder, other);
  EXPECT_EQ(form.findChildren<QWidget*>().size(), children) << "the old controls are gone";
  EXPECT_EQ(form.palette().color(QPalette::Window), QColor(10, 20, 30));
  // The colour is stored as one number with red in the lowest byte: 10 + 20 * 256 + 30 * 65536 =
  // 1971210.
  EXPECT_EQ(kx::MainIni->ReadInteger("History", "FormColor", -1), 10 | (20 << 8) | (30 << 16));
}

TEST_F(FaceTest, WithoutAnySkinOneBoxAndAPlainDisplay) {
  // The test's folder holds no skins, so neither place that is searched has one. The labels and
  // the number field are still made and the line's text still appears, but the keys, which exist
  // as skin pictures, are absent.
  kx::ProgramPath = folder_.path();
  QWidget form;
  form.resize(741, 520);
  TMainFace face(&form, display_);
  face.LoadSkin();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Не найден путь к skin-файлам");
  EXPECT_NE(face.Label("Label_Line1"), nullptr);
  EXPECT_NE(face.NumberField(), nullptr);
  EXPECT_EQ(face.Picture("Btn_Start"), nullptr);
  Report(1, 0);
  face.Apply();
  EXPECT_FALSE(face.Label("Label_Line1")->text().isEmpty());
  form.show();
  EXPECT_FALSE(kx::testing::SaveGrab(form, "movrafax_main_window_without_skin").empty());
}

TEST(Skin, BarsHoldTenSegmentsAtMostAndNarrowLabelsStayHidden) {
  TSkinBar bar;
  bar.quantity = 12;
  EXPECT_EQ(BarSegments(bar), 10);
  // A step is 100 percent divided by the segments after the limit: 12 is cut to 10 and gives 10,
  // and 4 gives 25.
  EXPECT_EQ(BarLevelStep(bar), 10);
  bar.quantity = 4;
  EXPECT_EQ(BarLevelStep(bar), 25);
  TSkinLabel label;
  label.width = 0;
  EXPECT_FALSE(label.Visible());
}

}  // namespace
}  // namespace movrafax
