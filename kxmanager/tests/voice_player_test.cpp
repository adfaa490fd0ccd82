// The voice player: its texts, the sound-card player on the file sound device with the samples
// compared with sox's decode of the played file, the play through the modem followed on a line
// record as the engine writes it, and the voice view in the manager's window (slider pause and
// seek, grabs in Russian and English).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "client/common/desktop_app.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "kxcore32/kxcore32.h"
#include "kxcore32/voice/chip_profile.h"
#include "shared_records/line_record.h"
#include "kxmanager/manager_libraries.h"
#include "kxmanager/manager_main_form.h"
#include "kxmanager/voice_panel.h"
#include "kxmanager/voice_player.h"
#include "platform/msg/msg.h"
#include "platform/shm/shared_memory.h"
#include "kxmanager/tests/manager_fixture.h"
#include "kxmanager/tests/qt_app.h"
#include "kxmanager/tests/window_fixture.h"
#include "kxmanager/tests/voice_fixture.h"

namespace kxmanager {
namespace {

using namespace testing;
using namespace std::chrono_literals;

// --- Texts ---------------------------------------------------------------------------------------

TEST(VoiceTexts, FormatNamesTimesAndThePlayCommand) {
  // The code alone picks the name and the rate is only appended, so a code with no name still
  // gives a text: 999 at 9600 gives "Unknown/9600 Hz", and so does 0 with its own rate.
  struct {
    int32_t code, rate;
    const char* name;
  } names[] = {{1, 8000, "KELTO ADPCM/2 bits/8000 Hz"},   {272, 7200, "ROCKWELL ADPCM/4 bits/7200 Hz"},
               {353, 8000, "GSM 610/8000 Hz"},              {289, 11025, "PCM/16 bits/11025 Hz"},
               {999, 9600, "Unknown/9600 Hz"},              {0, 8000, "Unknown/8000 Hz"}};
  for (const auto& c : names) EXPECT_EQ(VoiceFormatName(c.code, c.rate), c.name) << c.code;

  // The last field is hundredths of a second, made from milliseconds: 50 gives "05", 990 gives
  // "99" and 100 gives "10".
  struct {
    int32_t minutes, seconds, ms;
    const char* text;
  } times[] = {{0, 0, 0, "00:00:00"}, {1, 5, 50, "01:05:05"}, {12, 34, 990, "12:34:99"}, {3, 9, 100, "03:09:10"}};
  for (const auto& c : times) EXPECT_EQ(FormatPlayTime(c.minutes, c.seconds, c.ms), c.text);
  // 65432 ms is 1 min, 5 s and 432 ms; the odd 2 ms are dropped, which leaves 43 hundredths.
  EXPECT_EQ(PlayTimeOfMs(65432), "01:05:43");
  // The idle time is given in tenths of a second, the unit of VoiceLength and of the slider: 30 is
  // 3 s, and 725 is 72.5 s, shown as 1 min 12 s 50.
  EXPECT_EQ(IdlePlayTime(30), "00:03:00");
  EXPECT_EQ(IdlePlayTime(725), "01:12:50");
  // The path holds a space on purpose: without the quotes the command would fall apart into two
  // switches.
  EXPECT_EQ(PlayCommand("/data/In/v 0001.wav"), " /s:\"/data/In/v 0001.wav\"");
  // Every switch of the text is one argument to the engine.
  EXPECT_EQ(CommandSwitches(PlayCommand("/data/In/v 0001.wav")).size(), 1u);
}

// A chip with three formats, the default the second, the last one unknown.
int FakeChipParam(int chip, void* buffer) {
  // Zero is the answer for a chip without a profile, and the buffer is then left as it was.
  if (chip != 77) return 0;
  auto* profile = static_cast<ChipProfile*>(buffer);
  // The formats lie straight behind the header in the same buffer, so the length counts both, and
  // the caller's buffer has to hold the header and three entries.
  profile->recordLength = sizeof(ChipProfile) + 3 * sizeof(ChipVoiceFormat);
  // The default is an index from 0, so 1 means the second entry, code 272, which the list is
  // expected to mark with a star.
  profile->defaultFormat = 1;
  profile->formatCount = 3;
  auto* formats = reinterpret_cast<ChipVoiceFormat*>(static_cast<char*>(buffer) + sizeof(ChipProfile));
  formats[0] = {257, 8000, 0, {}, {}, {}, {}};
  formats[1] = {272, 7200, 0, {}, {}, {}, {}};
  formats[2] = {999, 9600, 0, {}, {}, {}, {}};
  return chip;
}

// FillVoiceFormats returns the index of the default format and fills the list in the chip's order;
// -1 stands for no profile.
TEST(VoiceTexts, TheFormatListMarksTheDefaultAndStaysEmptyWithoutAProfile) {
  std::vector<TVoiceFormatItem> list;
  EXPECT_EQ(FillVoiceFormats(list, 77, FakeChipParam), 1);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].text, "uLAW/8 bits/8000 Hz");
  EXPECT_EQ(list[1].text, "* ROCKWELL ADPCM/4 bits/7200 Hz");
  EXPECT_EQ(list[2].text, "Unknown/9600 Hz");
  EXPECT_EQ(list[2].formatCode, 999);
  // The list still holds the three entries of chip 77 here, so this also proves that a failed
  // query clears old content.
  EXPECT_EQ(FillVoiceFormats(list, 5, FakeChipParam), -1);
  EXPECT_TRUE(list.empty());
  // Chip 0 and a null query function are both ordinary cases that end in -1, not in a call through
  // the null pointer.
  EXPECT_EQ(FillVoiceFormats(list, 0, FakeChipParam), -1);
  EXPECT_EQ(FillVoiceFormats(list, 77, nullptr), -1);
}

// --- Sound card ----------------------------------------------------------------------------------

// The file device writes each play into the file named for it (the device truncates its file).
std::string gOutputFolder;
// While false, it holds the play thread before the wave is opened, so a test can pause the play
// before the first sample goes out. Atomic, because the test writes it while the play thread reads
// it.
std::atomic<bool> gGate{true};
// Stands in for the player's PlayingWav and runs on the play thread. The output is named by the
// file name without its folder: one.wav goes to one.wav.out, so two waves of one name would share
// an output.
int PlayIntoOwnFile(const char* path, WavParams* params) {
  while (!gGate.load()) std::this_thread::sleep_for(5ms);
  // Set anew for each file and before the real call, so that in a mix the second file does not
  // write over the output of the first.
  setenv("KX_AUDIO_OUTPUT", ("file:" + gOutputFolder + fs::path(path).filename().string() + ".out").c_str(), 1);
  return ::PlayingWav(path, params);
}

// Plays without a window: the test itself calls Tick, which in the manager's window happens while
// the event loop runs.
class CardPlayback : public ::testing::Test {
 protected:
  void SetUp() override {
    gOutputFolder = folder_.path() + "/";
    gGate = true;
  }
  std::string Out(const std::string& name) const { return gOutputFolder + name + ".out"; }
  // Polls for at least 10 s (2000 times 5 ms). Any result but None counts as the end, an error
  // too, so callers still have to compare the samples that were played.
  bool WaitEnd(TVoicePlayer& player) {
    int32_t code = 0;
    for (int i = 0; i < 2000; ++i) {
      // A card play is followed without a line record or a clock, hence the null record and the
      // time 0.
      if (player.Tick(nullptr, 0, code) != TVoiceTickResult::None) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }
  platform::testing::TempFolder folder_;
  ScopedEnv output_{"KX_AUDIO_OUTPUT", std::nullopt};
};

TEST_F(CardPlayback, AWavePlaysItsSamplesAndAMixPlaysItsFilesInOrder) {
  const std::string one = folder_.path() + "/one.wav", two = folder_.path() + "/two.wav";
  ASSERT_TRUE(MakeWave(one, 3, "sine 440"));
  ASSERT_TRUE(MakeWave(two, 1, "sine 1000"));
  TVoicePlayer player;
  player.PlayingWav = PlayIntoOwnFile;
  player.Playlist = {one};
  player.StartCardPlayback();
  EXPECT_TRUE(player.LinePlaying);
  ASSERT_TRUE(WaitEnd(player));
  EXPECT_FALSE(player.LinePlaying);
  const std::vector<int16_t> reference = SoxSamples(one);
  // 3 s at 11025 samples a second make 33075. Checked first, since PlaysWhole reads the first
  // reference sample and a failed sox would leave none.
  ASSERT_EQ(reference.size(), 33075u);
  EXPECT_TRUE(PlaysWhole(SoxSamples(Out("one.wav")), reference));

  // Without this the output of the first play would satisfy the check below even if the mix never
  // reached its second file.
  fs::remove(Out("one.wav"));
  player.Playlist = {two, one};
  player.StartCardPlayback();
  ASSERT_TRUE(WaitEnd(player));
  EXPECT_TRUE(PlaysWhole(SoxSamples(Out("two.wav")), SoxSamples(two)));
  EXPECT_TRUE(PlaysWhole(SoxSamples(Out("one.wav")), reference));
  // Both outputs may carry the same file time, so the order is checked with 1 ms of slack.
  EXPECT_LT(fs::last_write_time(Out("two.wav")), fs::last_write_time(Out("one.wav")) + 1ms);
}

TEST_F(CardPlayback, APausedPlayMovedToTheMiddlePlaysTheSecondHalfAndAStopEndsIt) {
  const std::string one = folder_.path() + "/one.wav";
  ASSERT_TRUE(MakeWave(one, 3, "sine 440"));
  TVoicePlayer player;
  player.PlayingWav = PlayIntoOwnFile;
  player.Playlist = {one};
  // The order matters: gate closed, play started, pause set, gate opened. The thread then finds
  // the pause already in force and cannot play any of the first half.
  gGate = false;
  player.StartCardPlayback();
  player.PauseCardPlayback();
  gGate = true;
  // The length turns positive once the thread has read the wave. The seek is given as a fraction
  // of the length, so it has to wait for it.
  ASSERT_TRUE(WaitFor([&] { return player.PlayerThread()->Read(player.PlayerThread()->Params.LengthMs) > 0; }, 5s));
  player.SeekCardPlayback(0.5);
  player.ResumeCardPlayback();
  ASSERT_TRUE(WaitEnd(player));
  const std::vector<int16_t> reference = SoxSamples(one), played = SoxSamples(Out("one.wav"));
  const int half = static_cast<int>(reference.size() / 2);
  // The seek need not hit an exact sample, so 2 percent either way is accepted: half of 33075 is
  // 16537 and a fiftieth of that is 330, which allows offsets from 16207 to 16867.
  EXPECT_NE(TailOffset(played, reference, half - half / 50, half + half / 50), -1) << played.size();

  // Stopped while paused: the thread ends at once and nothing more is played.
  fs::remove(Out("one.wav"));
  gGate = false;
  player.StartCardPlayback();
  player.PauseCardPlayback();
  gGate = true;
  // The output file appears when the device is opened, which shows that the thread has passed the
  // gate and Stop meets a play under way, not one that is still waiting to begin.
  ASSERT_TRUE(WaitFor([&] { return fs::exists(Out("one.wav")); }, 5s));
  player.Stop();
  EXPECT_EQ(player.PlayerThread(), nullptr);
  EXPECT_FALSE(player.LinePlaying);
}

// --- Through the modem ---------------------------------------------------------------------------

class ModemPlayback : public ::testing::Test {
 protected:
  // The engine is replaced by a list of the commands sent to it, each reported as accepted. The
  // voice lasts 30 tenths, or 3 s.
  ModemPlayback() {
    player.Playlist = {"/data/In/v 0001.wav"};
    player.VoiceLength = 30;
    player.PlayDevice = pdLine;
    player.PostEngineCommand = [this](const std::string& command) {
      sent.push_back(command);
      return true;
    };
  }
  // Time is passed in as a number, so timeouts and positions are tested without waiting; an
  // error's code is left in `code`.
  TVoiceTickResult TickAt(int64_t ms) { return player.Tick(&record, ms, code); }
  // An ordinary local record. The tests change its status and event as the engine would, then call
  // Tick to let the player notice.
  LineRecord record{};
  TVoicePlayer player;
  std::vector<std::string> sent;
  int32_t code = 0;
};

TEST_F(ModemPlayback, TheEngineIsAskedWithOneArgumentAndFollowedToItsQuietEnd) {
  // An event left over from an earlier call. Starting a play has to clear it, or it would be taken
  // for the result of the new one.
  record.lastEventCode = 17;
  record.statusCode = 1;
  ASSERT_TRUE(player.StartModemPlayback(&record, 1000));
  EXPECT_EQ(record.lastEventCode, 0);
  EXPECT_EQ(sent, std::vector<std::string>{" /s:\"/data/In/v 0001.wav\""});
  EXPECT_TRUE(player.PlayRequested);
  EXPECT_EQ(TickAt(1055), TVoiceTickResult::None);
  EXPECT_FALSE(player.LinePlaying);
  // The play counts as begun at the tick that first sees this status, not when it was requested;
  // until then only PlayRequested is set.
  record.statusCode = kStatusPlayingVoice;
  EXPECT_EQ(TickAt(1110), TVoiceTickResult::None);
  EXPECT_TRUE(player.LinePlaying);
  EXPECT_FALSE(player.PlayRequested);
  // The play began at 1110, so 2610 is 1500 ms in: 15 tenths on the slider, and 3000 - 1500 = 1500
  // ms left.
  EXPECT_EQ(player.SliderPosition(2610), 15);
  EXPECT_EQ(player.RemainingMs(2610), 1500);
  // Events 0 and 8 both mean a normal end. Each pass starts a new play at its foot for the next
  // one to end. The second pass ticks at 4000 for a play begun at 5055: the end is read from the
  // status, not from the clock.
  for (int32_t event : {0, 8}) {
    record.statusCode = 1;
    record.lastEventCode = event;
    EXPECT_EQ(TickAt(4000), TVoiceTickResult::Stopped) << event;
    EXPECT_FALSE(player.LinePlaying);
    ASSERT_TRUE(player.StartModemPlayback(&record, 5000));
    record.statusCode = kStatusPlayingVoice;
    TickAt(5055);
  }
}

TEST_F(ModemPlayback, AnErrorCodeAtTheEndIsReportedAndAPlayAndCloseStartCloses) {
  record.statusCode = 1;
  ASSERT_TRUE(player.StartModemPlayback(&record, 0));
  record.statusCode = kStatusPlayingVoice;
  TickAt(55);
  // Leaving the playing status ends the play whatever the new status is; the event code then
  // decides between a quiet end and an error.
  record.statusCode = 2;
  record.lastEventCode = 33;
  EXPECT_EQ(TickAt(110), TVoiceTickResult::Error);
  EXPECT_EQ(code, 33);

  // Event 33 is still in the record, but starting a play clears it, so the end below is a quiet
  // one and gives Close instead of Error.
  player.CloseAfterPlay = true;
  ASSERT_TRUE(player.StartModemPlayback(&record, 0));
  record.statusCode = kStatusPlayingVoice;
  TickAt(55);
  record.statusCode = 1;
  EXPECT_EQ(TickAt(110), TVoiceTickResult::Close);
}

TEST_F(ModemPlayback, StopBeforeTheStartBreaksTheRequestAndANeverStartedRequestTimesOut) {
  record.statusCode = 1;
  ASSERT_TRUE(player.StartModemPlayback(&record, 0));
  player.Stop();
  // The break is sent even though the engine has not shown the play yet, because the request may
  // already be on its way.
  EXPECT_EQ(sent.back(), " /b");
  EXPECT_FALSE(player.PlayRequested);
  // The engine took the request after all and ends it on the break: no progress, a quiet end.
  record.statusCode = kStatusPlayingVoice;
  EXPECT_EQ(TickAt(55), TVoiceTickResult::None);
  EXPECT_FALSE(player.LinePlaying);
  record.statusCode = 1;
  // After a break the end is quiet with event 5 as well, so the user sees no error for a play they
  // stopped themselves.
  record.lastEventCode = 5;
  EXPECT_EQ(TickAt(110), TVoiceTickResult::Stopped);

  // No engine ever starts the play: the buttons come back after the wait.
  sent.clear();
  ASSERT_TRUE(player.StartModemPlayback(&record, 1000));
  // The limit itself still counts as waiting; the request is given up 1 ms later.
  EXPECT_EQ(TickAt(1000 + TVoicePlayer::kPlayStartTimeoutMs), TVoiceTickResult::None);
  EXPECT_EQ(TickAt(1001 + TVoicePlayer::kPlayStartTimeoutMs), TVoiceTickResult::Stopped);
  // The one command is the play request: giving up after the wait sends no break.
  EXPECT_EQ(sent.size(), 1u);
}

// --- The voice view in the window ----------------------------------------------------------------

class VoiceView : public ::testing::Test, public PrivateSuite {
 protected:
  // Units() comes first because it brings up the application, which has to exist before any widget
  // is made.
  void SetUp() override {
    Units();
    gOutputFolder = data_;
    gGate = true;
    previous_ = kx::SetMessageBoxDouble([this](const kx::TMessageBoxRequest& box) {
      boxes.push_back(box);
      return kx::mrOk;
    });
  }
  // The window goes before the old message box handler returns, so a box raised while it is
  // destroyed is still recorded and does not open on the screen.
  void TearDown() override {
    form.reset();
    kx::SetMessageBoxDouble(previous_);
  }
  // The settings are written before the form is made, since it reads them while it starts. An
  // empty language leaves the stored one alone.
  void Start(const std::vector<std::string>& arguments, const std::string& language = "") {
    platform::IniFile(data_ + "movrafax.ini").Update([&](platform::IniEditor& e) {
      e.WriteString("Voice1", "VoicePlayDirect", "10");
      if (!language.empty()) e.WriteString("User", "Language", language);
    });
    form = std::make_unique<TManagerMainForm>();
    ASSERT_TRUE(form->FormCreate(arguments)) << (boxes.empty() ? std::string() : boxes.back().text) << " window "
                                             << form->WindowId() << " core " << (Exports.GetFaxInfo != nullptr)
                                             << " covpg " << (Exports.GetOldCPIFD != nullptr);
    // The panel exists only after FormCreate. The player is replaced before the event loop runs,
    // so a play begun by the start arguments also goes to its own file.
    form->VoicePanel->Player.PlayingWav = PlayIntoOwnFile;
    form->resize(900, 600);
    form->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->FirstTick; }, 5000));
  }
  std::unique_ptr<TManagerMainForm> form;
  std::vector<kx::TMessageBoxRequest> boxes;
  kx::TMessageBoxDouble previous_;
  ScopedEnv output_{"KX_AUDIO_OUTPUT", std::nullopt};
};

TEST_F(VoiceView, PressingTheSliderPausesAndReleasingInTheMiddlePlaysTheSecondHalf) {
  const std::string wav = Inbox() + "v0000001.wav";
  ASSERT_TRUE(MakeWave(wav, 3, "sine 440"));
  Start({wav});
  TVoicePanel* panel = form->VoicePanel;
  ASSERT_TRUE(panel->isVisible());
  // A voice file takes the place of the page screen, so the two are never expected together.
  EXPECT_FALSE(form->findChild<QWidget*>("pbScreen")->isVisible());
  EXPECT_TRUE(panel->rbCard->isChecked());
  EXPECT_EQ(panel->lbPlayTime->text().toStdString(), "00:03:00");
  EXPECT_EQ(panel->PlaySlider->maximum(), 30);

  gGate = false;
  QTest::mouseClick(panel->sbStartPlay, Qt::LeftButton);
  EXPECT_TRUE(panel->sbStopPlay->isEnabled());
  // The choice between card and line is locked while a play runs.
  EXPECT_FALSE(panel->rbLine->isEnabled());
  panel->PlaySliderMouseDown();
  EXPECT_TRUE(panel->sbPause->isChecked());
  gGate = true;
  TPlayerWavThread* thread = panel->Player.PlayerThread();
  ASSERT_TRUE(WaitFor([&] { return thread->Read(thread->Params.LengthMs) > 0; }, 5s));
  // 15 of 30 tenths. At the middle the time played and the time left are both 1.50 s, so this text
  // fits either.
  panel->PlaySlider->setValue(15);
  EXPECT_EQ(panel->lbPlayTime->text().toStdString(), "00:01:50");
  SaveGrab(form.get(), "manager-voice-playing-ru");
  // Releasing does three things at once: it seeks to the slider's place, resumes the play and lets
  // the pause button up.
  panel->PlaySliderMouseUp();
  EXPECT_FALSE(panel->sbPause->isChecked());
  // The thread is dropped by the panel's own ticks, which need the running event loop that
  // qWaitFor provides.
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel->Player.PlayerThread() == nullptr; }, 10000));
  EXPECT_TRUE(panel->sbStartPlay->isEnabled());
  EXPECT_FALSE(panel->sbStopPlay->isEnabled());
  const std::vector<int16_t> reference = SoxSamples(wav), played = SoxSamples(data_ + "v0000001.wav.out");
  const int half = static_cast<int>(reference.size() / 2);
  EXPECT_NE(TailOffset(played, reference, half - half / 50, half + half / 50), -1) << played.size();
  EXPECT_TRUE(boxes.empty());
}

TEST_F(VoiceView, AMixShowsItsSummedTimeAndTheViewInEnglish) {
  ASSERT_TRUE(MakeWave(Inbox() + "a.wav", 2, "sine 440"));
  ASSERT_TRUE(MakeWave(Inbox() + "b.wav", 1.5, "sine 800"));
  {
    // A mix is a list of full paths with CR LF line ends. The inner block closes the stream, so
    // the list is on disk before the window reads it.
    std::ofstream mix(Inbox() + "m0000001.mix");
    mix << Inbox() << "a.wav\r\n" << Inbox() << "b.wav\r\n";
  }
  Start({Inbox() + "m0000001.mix"}, "English");
  TVoicePanel* panel = form->VoicePanel;
  // 2 s and 1.5 s add up to 3.5 s, shown before anything is played.
  EXPECT_EQ(panel->lbPlayTime->text().toStdString(), "00:03:50");
  EXPECT_EQ(panel->rbCard->text().toStdString(), "Sound device");
  SaveGrab(form.get(), "manager-voice-en");
  QTest::mouseClick(panel->sbStartPlay, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel->Player.PlayerThread() == nullptr; }, 10000));
  EXPECT_TRUE(PlaysWhole(SoxSamples(data_ + "a.wav.out"), SoxSamples(Inbox() + "a.wav")));
  EXPECT_TRUE(PlaysWhole(SoxSamples(data_ + "b.wav.out"), SoxSamples(Inbox() + "b.wav")));
}

TEST_F(VoiceView, AutoPlayPlaysEachVoiceShownWhileTickedAndIsKeptAtClose) {
  // Outside the folder listed at start, whose selected entry the first tick would show.
  const std::string voices = data_ + "Voices/";
  fs::create_directories(voices);
  const std::string first = voices + "v0000003.wav", second = voices + "v0000004.wav";
  ASSERT_TRUE(MakeWave(first, 1, "sine 500"));
  ASSERT_TRUE(MakeWave(second, 1, "sine 700"));
  for (const char* language : {"Russian", "English"}) {
    SCOPED_TRACE(language);
    const bool english = std::string(language) == "English";
    // Outputs of the first language's pass would otherwise pass for those of the second.
    fs::remove(data_ + "v0000003.wav.out");
    fs::remove(data_ + "v0000004.wav.out");
    // Set again in each pass, because closing the window in the first one stored "0".
    platform::IniFile(data_ + "movrafax.ini").Update([](platform::IniEditor& e) {
      e.WriteString("View", "AutoPlay", "1");
      e.WriteString("History", "LastViewFileName", "");
    });
    Start({}, language);
    TVoicePanel* panel = form->VoicePanel;
    ASSERT_TRUE(panel->AutoPlayCBx->isChecked()) << "read at start";
    form->ShowDocument(first, 1);
    // The play starts inside ShowDocument, so the thread is there without any wait.
    EXPECT_NE(panel->Player.PlayerThread(), nullptr) << "played at once";
    EXPECT_EQ(panel->AutoPlayCBx->text().toStdString(), english ? "Auto play" : "Автовоспроизведение");
    SaveGrab(form.get(), std::string("manager-voice-auto-play-") + (english ? "en" : "ru"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->Player.PlayerThread() == nullptr; }, 10000));
    EXPECT_TRUE(PlaysWhole(SoxSamples(data_ + "v0000003.wav.out"), SoxSamples(first)));

    ASSERT_TRUE(panel->AutoPlayCBx->isVisible());
    // Aimed near the left edge, where the tick box is, since the widget may be wider than its text
    // and a click in the middle could miss.
    QTest::mouseClick(panel->AutoPlayCBx, Qt::LeftButton, {}, QPoint(8, panel->AutoPlayCBx->height() / 2));
    ASSERT_FALSE(panel->AutoPlayCBx->isChecked());
    form->ShowDocument(second, 1);
    EXPECT_EQ(panel->Player.PlayerThread(), nullptr) << "unticked: shown only";
    // Asked by another program, the message plays whatever the box says, and the box is left alone.
    platform::IniFile(data_ + "movrafax.ini").WriteString("View", "OpenFile", first);
    form->WMOpenViewFile();
    EXPECT_FALSE(panel->AutoPlayCBx->isChecked());
    EXPECT_NE(panel->Player.PlayerThread(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->Player.PlayerThread() == nullptr; }, 10000));
    // The second voice was shown but never played, neither when it was shown nor by the message.
    EXPECT_FALSE(fs::exists(data_ + "v0000004.wav.out"));

    form->close();
    EXPECT_EQ(platform::IniFile(data_ + "movrafax.ini").ReadString("View", "AutoPlay", ""), "0");
    form.reset();
  }
}

TEST_F(VoiceView, AnEngineStartedForAPlayIsEndedAtCloseOnlyWhenNothingElseNeedsIt) {
  const std::string wav = Inbox() + "v0000005.wav";
  ASSERT_TRUE(MakeWave(wav, 1, "sine 500"));
  const std::string bin = data_ + "bin/", log = data_ + "engine.log";
  fs::create_directories(bin);
  // A shell script takes the engine's place and logs each argument on a line of its own. The
  // unnamed stream closes at the end of the statement, so the script is complete before it is run.
  std::ofstream(bin + "kxdrv32") << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << log << "'\n";
  fs::permissions(bin + "kxdrv32", fs::perms::owner_all);
  // Reads the whole log afresh; a file not there yet gives an empty list, so front() and back()
  // need the wait for a first line.
  auto logged = [&] {
    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  };
  // The engine is ended in one case: there is a line record, its mode is 0 and the schedule is
  // off. Each other case changes one of these conditions.
  struct TCase {
    const char* name;
    bool record;
    int32_t lineMode;
    bool schedule;
    bool ends;
  };
  for (const TCase& c : {TCase{"idle line", true, 0, false, true}, TCase{"no line record", false, 0, false, false},
                         TCase{"line in mode 1", true, 1, false, false}, TCase{"schedule on", true, 0, true, false}}) {
    SCOPED_TRACE(c.name);
    fs::remove(log);
    platform::IniFile(data_ + "movrafax.ini").WriteString("Send", "ScheduleOn", c.schedule ? "1" : "0");
    Start({wav});
    // Changed after the window is up, so that just the engine is looked for in the folder of the
    // script, and put back before the next case.
    const std::string programPath = kx::ProgramPath;
    kx::ProgramPath = bin;
    TVoicePanel* panel = form->VoicePanel;
    panel->rbLine->click();
    QTest::mouseClick(panel->sbStartPlay, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !logged().empty(); }, 5000));
    EXPECT_EQ(logged().front(), "/s:\"" + wav + "\"");
    EXPECT_TRUE(panel->EngineStartedByManager);
    // Made after the engine was started and declared inside the loop, so no case begins with the
    // record of the one before.
    platform::SharedMemory record;
    if (c.record) {
      ASSERT_TRUE(record.Create(LineRecordName(1, false), sizeof(LineRecord)));
      static_cast<LineRecord*>(record.data())->lineState = c.lineMode;
    }
    form->close();
    if (c.ends) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return logged().back() == "/e"; }, 5000));
    } else {
      // That something does not happen cannot be waited for, so the script gets 300 ms in which a
      // wrong "/e" would show up.
      QTest::qWait(300);
      EXPECT_NE(logged().back(), "/e");
    }
    kx::ProgramPath = programPath;
    form.reset();
  }
}

TEST_F(VoiceView, StartedToPlayAndCloseItPlaysClosesByItselfAndTellsTheCallerNothing) {
  const std::string wav = Inbox() + "v 0000002.wav";
  ASSERT_TRUE(MakeWave(wav, 1, "sine 600"));
  std::vector<uint32_t> got;
  const platform::WindowId caller =
      platform::CreateWindow("TCaller", "caller", [&](platform::WindowId w, uint32_t message, uint64_t wParam, int64_t lParam) {
        // Keeps messages from 0x400 up, where the private ones begin; system messages that the
        // window gets anyway are passed over.
        if (message >= 0x400) got.push_back(message);
        return platform::DefWindowProc(w, message, wParam, lParam);
      });
  Start({wav, std::to_string(caller), "/s"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 10000));
  // Leaves time for a message posted late, after the window has hidden itself.
  QTest::qWait(200);
  EXPECT_TRUE(got.empty());
  EXPECT_TRUE(PlaysWhole(SoxSamples(data_ + "v 0000002.wav.out"), SoxSamples(wav)));
  platform::DestroyWindow(caller);
}

}  // namespace
}  // namespace kxmanager
