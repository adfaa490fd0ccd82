// The voice record and play dialog: its naming and role rules as tables, and the dialog opened by
// the main window's Ctrl+V, driven as a user drives it, offscreen. The sound card is platform/audio's
// file device (sox makes and measures the sound); a line record made here stands in for the
// engine, so that the commands the dialog sends are read back from it.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/short_string.h"
#include "client/common/tests/widgets_test_support.h"
#include "client/common/track_bar2.h"
#include "client/common/wave_threads.h"
#include "shared_records/line_record.h"
#include "movrafax/engine_events.h"
#include "movrafax/library_binding.h"
#include "movrafax/line_settings.h"
#include "movrafax/main_window.h"
#include "movrafax/send_handover.h"
#include "movrafax/send_wizard/send_dialog.h"
#include "movrafax/send_wizard/voice_playlist.h"
#include "movrafax/send_wizard/voice_record_dialog.h"
#include "movrafax/send_wizard/voice_record_model.h"
#include "movrafax/settings_store.h"
#include "movrafax/state_records.h"
#include "movrafax/tests/main_window_fixture.h"
#include "movrafax/tests/wizard_test_support.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini.h"
#include "platform/process/run_command.h"
#include "platform/shm/shared_memory.h"
#include "platform/testing/test_env.h"

namespace movrafax {
namespace {

using platform::testing::ScopedEnv;
using testing::IniValues;

// Standard output comes first and standard error after it, since sox writes its stat report to
// standard error while soxi answers on standard output. A command that fails gives a "<failed:
// ...>" text instead, so a comparison with the result fails and shows the reason.
std::string Tool(const std::vector<std::string>& argv) {
  platform::CommandOutput output;
  return platform::RunCommand(argv, &output) == 0 ? output.out + output.err : "<failed: " + output.err + ">";
}

// sox's "Rough frequency" of the file.
int RoughFrequency(const std::string& file) {
  const std::string stat = Tool({"sox", file, "-n", "stat"});
  // The searched label is 18 characters long, three blanks in its middle included, which is the 18
  // skipped on the next line; stoi passes over the blanks before the number. A report without the
  // label gives -1, which no tolerance around a real tone accepts.
  const size_t at = stat.find("Rough   frequency:");
  return at == std::string::npos ? -1 : std::stoi(stat.substr(at + 18));
}

// Makes a mono 16-bit sine at half of full scale and returns its path, so that a test can name and
// create the file in one expression. The tool's result is dropped here: a tone that was not made
// shows only in the checks that follow.
std::string Sine(const std::string& file, const std::string& rate, const std::string& seconds, const std::string& hz) {
  Tool({"sox", "-n", "-r", rate, "-b", "16", "-c", "1", file, "synth", seconds, "sine", hz, "vol", "0.5"});
  return file;
}

// The typed name replaces the last part of the current path and gets ".wav" unless it ends in the
// playlist's extension in whatever case: "list.MIX" stays as typed. An empty result means refusal,
// which covers no current file, an empty name, either kind of slash and "..".
TEST(VoiceNames, TypedNamesStayInTheirFolder) {
  struct Case {
    const char* current;
    const char* edited;
    const char* name;  // EditedVoiceFileName
  } cases[] = {
      {"/send/Запись 1.wav", "Привет", "/send/Привет.wav"},
      {"/send/Запись 1.wav", "list.MIX", "/send/list.MIX"},
      {"/send/Запись 1.wav", "", ""},
      {"", "name", ""},
      {"/send/a.wav", "../b", ""},
      {"/send/a.wav", "x/y", ""},
      {"/send/a.wav", "x\\y", ""},
      {"/send/a.wav", "..", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EditedVoiceFileName(c.current, c.edited), c.name) << c.current << " + " << c.edited;
    // Ties the two functions together: a role has no target exactly when the name is unsafe or
    // empty. The row with no current file shows the difference from the line above: "name" cannot
    // be a rename there, yet it is a good role target, because the folder is given.
    EXPECT_EQ(VoiceRoleTarget("/data/Service/", c.edited).empty(), !IsSafeVoiceName(c.edited) || !*c.edited);
  }
  EXPECT_EQ(VoiceRoleTarget("/data/Service/", "greet"), "/data/Service/greet.wav");
  EXPECT_EQ(VoiceShownName("/send/Запись 3.WAV"), "Запись 3");
  // One ".wav" is taken off, in either case of letters, and not more, so a name that really
  // contains ".wav" can still be told apart. A playlist keeps its extension.
  EXPECT_EQ(VoiceShownName("/send/a.wav.wav"), "a.wav");
  EXPECT_EQ(VoiceShownName("/send/list.mix"), "list.mix");
  EXPECT_EQ(VoiceTimeText(-3), "0:00");
  EXPECT_EQ(VoiceTimeText(75), "1:15");
  // Sizes are cut down to whole kilobytes: 2047 / 1024 is 1, not 2. Likewise a negative time above
  // is shown as zero, and 75 seconds as 1 * 60 + 15.
  EXPECT_EQ(VoiceSizeText(2047), "1k");
}

// A number counts as taken if either folder has it, since a role moves a recording from the send
// folder into the service folder under the same name. Here 1 is taken in the first and 2 in the
// second, so the answer goes from 1 to 3.
TEST(VoiceNames, ANewRecordingTakesTheFirstNumberFreeInBothFolders) {
  platform::testing::TempFolder folder;
  const std::string send = folder.path() + "/Send/", service = folder.path() + "/Service/";
  std::filesystem::create_directories(send);
  std::filesystem::create_directories(service);
  EXPECT_EQ(MakeRecordFileName(send, service, "Запись"), send + "Запись 1.wav");
  std::ofstream(send + "Запись 1.wav") << "x";
  std::ofstream(service + "Запись 2.wav") << "x";
  EXPECT_EQ(MakeRecordFileName(send, service, "Запись"), send + "Запись 3.wav");
}

// Each role must set its own file name and its own bit in one of the two words, and touch nothing
// else. The last row is the role that belongs to no setting: it reports no change and leaves both
// words at zero.
TEST(VoiceRoles, EachRoleSetsItsFileAndBit) {
  struct Case {
    int role;
    bool changed;
    uint16_t answerMode, voiceSend;
  } cases[] = {
      {vrGreeting, true, 0x0004, 0},
      {vrConcluding, true, 0x2000, 0},
      {vrBeforeFax, true, 0, 0x0004},
      {vrBeforeVoice, true, 0, 0x0008},
      {vrOther, false, 0, 0},
  };
  for (const Case& c : cases) {
    ResetStateRecords();
    CurrentLine = 1;
    // These two names are globals of their own, so they are emptied for each row; a name left by
    // the row before would look like a second file set by this one.
    ConcludingRepl.clear();
    IntroFaxRepl.clear();
    EXPECT_EQ(ApplyVoiceRole(c.role, "/s/f.wav"), c.changed) << c.role;
    EXPECT_EQ(CurrentLineBlock.AnswerMode, c.answerMode) << c.role;
    EXPECT_EQ(CurrentLineBlock.VoiceSend, c.voiceSend) << c.role;
    // The order of this array has to be that of the role constants, because the loop below takes
    // the index for the role. For the concluding role the second entry must hold the path and the
    // other three must be empty; for the last role all four must be.
    const std::string* file[] = {&PerLineGui(1)->AnswRepl, &ConcludingRepl, &IntroFaxRepl, &CurrentLineBlock.IntroWavRepl};
    for (int other = 0; other < 4; ++other) EXPECT_EQ(*file[other], other == c.role ? "/s/f.wav" : "") << c.role;
  }
  ResetStateRecords();
}

// The test plays the engine here. What the dialog sends piles up in the line record and is read
// with Commands(), as nothing takes it unless the test does; what the engine would answer is
// written into the same record by EngineReports.
class VoiceDialog : public testing::TMainWindowFixture {
 protected:
  // The modem reaches the line: a chip with a line command in its profile, and the line bit.
  // (None of the shipped list has the bit 32 the line needs.)
  void GiveTheModemALine() {
    // Tests call this before opening the dialog. One that needs another set of abilities
    // overwrites ModemFeatureFlags afterwards and keeps the chip.
    CurrentLineBlock.ModemChip = kV253Chip;
    ModemListLoaded = true;
    ModemFeatureFlags = 32 | 1;
  }
  static constexpr int16_t kV253Chip = 144;
  // Presses Ctrl+V and runs `drive` on the dialog once it shows.
  template <class Drive>
  void OpenDialog(Drive drive) {
    // The dialog exists only while the key press is being handled, so it is looked up through a
    // function rather than passed in. `drive` has to close it, with a button or reject(), because
    // the next line expects it to be gone.
    PressAndDrive(Qt::Key_V, Qt::ControlModifier, [this] { return form_->VoiceDialog(); }, drive);
    EXPECT_EQ(form_->VoiceDialog(), nullptr);
  }
  // The engine's side: a status with the record's file name, seen by the main window's tick.
  void EngineReports(int32_t mode, int32_t status, const std::string& file = {}) {
    // The record holds its text in code page 1251, hence the conversion. Without a file the name
    // of the earlier report stays. All fields are written before the tick, which is called
    // directly so that no test waits for the timer.
    if (!file.empty()) kx::SetFieldText(Record()->documentName, platform::Utf8ToCp1251(file));
    Record()->lineState = mode;
    Record()->statusCode = status;
    form_->timerModemTimer();
  }

  // Sound goes nowhere unless a test sets the variable again in a scope of its own, as the one
  // that compares the played samples does.
  ScopedEnv noOutput_{"KX_AUDIO_OUTPUT", "null"};
};

// Goes through a whole recording: the name is chosen past the two taken numbers, the time limit
// ends it, and the file is then measured with the sox tools.
TEST_F(VoiceDialog, ASoundCardRecordingTakesTheNextFreeNameTheLimitAndTheCardsTone) {
  std::ofstream(send_ + "Запись 1.wav") << "x";
  std::ofstream(data_ + "Service/Запись 2.wav") << "x";
  // The file device hands its samples over at once, so the tone is as long as the limit; the
  // limit itself runs on the wall clock.
  const std::string tone = Sine(folder_ / "tone.wav", "8000", "2", "1000");
  ScopedEnv input("KX_AUDIO_INPUT", "file:" + tone);
  OpenDialog([&](TPlayRecDlg& d) {
    EXPECT_EQ(d.windowTitle(), "Запись и воспроизведение голосовых сообщений");
    Click(d, "rbCardW");
    EXPECT_TRUE(Find<QWidget>(d, "rgRecFr")->isVisible());
    EXPECT_FALSE(Find<QWidget>(d, "cbWQuality")->isVisible());
    Click(d, "rbRecFr8000");
    Find<QSpinBox>(d, "seMaxRecTime")->setValue(2);
    const auto started = std::chrono::steady_clock::now();
    Click(d, "sbStartRec");
    EXPECT_TRUE(d.Recording());
    EXPECT_FALSE(Enabled(d, "sbStartRec"));
    EXPECT_TRUE(Enabled(d, "sbStopPlay"));
    // The time and the file name are looked at while the recording still runs: the name must be
    // shown from the start, not only once the file is complete.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Find<QLabel>(d, "lbRecTime")->text() == "0:01"; }, 5000));
    EXPECT_EQ(Find<QLineEdit>(d, "edFileName")->text(), "Запись 3");
    kx::testing::SaveGrab(d, "voice_dialog_recording");
    // The end of the recording is not yet the end of the work: the pending file must be gone too
    // before the final name and the buttons are checked.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !d.Recording() && d.PendingRecording().empty(); }, 10000));
    const auto took = std::chrono::steady_clock::now() - started;
    // The lower bound shows that the clock ended the recording: the device delivers its two
    // seconds of samples at once, so a limit counted in samples would end it far sooner. The
    // bounds leave 0.1 s below the limit and 1.5 s above it for timers and for finishing the file.
    EXPECT_GE(took, std::chrono::milliseconds(1900));
    EXPECT_LT(took, std::chrono::milliseconds(3500));
    EXPECT_EQ(d.CurrentFile(), send_ + "Запись 3.wav");
    EXPECT_TRUE(Enabled(d, "sbStartPlay"));
    EXPECT_TRUE(Enabled(d, "SendBtn"));
    Click(d, "OKBtn");
  });
  const std::string file = send_ + "Запись 3.wav";
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(Tool({"soxi", "-r", file}), "8000\n");
  EXPECT_NEAR(std::stod(Tool({"soxi", "-D", file})), 2.0, 0.2);
  // The line's wave format (2) is Microsoft's ADPCM.
  EXPECT_NE(Tool({"soxi", "-e", file}).find("ADPCM"), std::string::npos) << Tool({"soxi", "-e", file});
  EXPECT_NEAR(RoughFrequency(file), 1000, 50);
  const auto ini = IniValues(Ini());
  // The settings file is in code page 1251 and IniValues gives its bytes as they are, so the
  // expected path, which has Cyrillic letters, is converted first.
  EXPECT_EQ(ini.at("History.LastWavFile"), platform::Utf8ToCp1251(file));
  EXPECT_EQ(ini.at("History.RecFr8000"), "1");
  EXPECT_EQ(ini.at("History.MaxRecTime"), "2");
  EXPECT_EQ(ini.at("Voice1.VoiceRecDirect"), "10");
  // No temporary file stays behind.
  int files = 0;
  // Two regular files are right: the "Запись 1.wav" put there at the start and the new recording.
  // The file numbered 2 lies in the service folder and is not counted.
  for (const auto& entry : std::filesystem::directory_iterator(send_)) files += entry.is_regular_file();
  EXPECT_EQ(files, 2);
}

// Zero is a real limit and does not mean "no limit": the recording must end within a second
// although the input holds five.
TEST_F(VoiceDialog, ALimitOfNoSecondsStopsAtOnce) {
  const std::string tone = Sine(folder_ / "tone.wav", "8000", "5", "1000");
  ScopedEnv input("KX_AUDIO_INPUT", "file:" + tone);
  OpenDialog([&](TPlayRecDlg& d) {
    Click(d, "rbCardW");
    Find<QSpinBox>(d, "seMaxRecTime")->setValue(0);
    Click(d, "sbStartRec");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !d.Recording(); }, 1000));
    EXPECT_TRUE(Enabled(d, "sbStartRec"));
    d.reject();
  });
  // The flag is global and outlives the dialog; left set, it would reach into the next test.
  EXPECT_FALSE(kx::IsRecording);
}

// The pictures beside the sources and devices select as their buttons do and are greyed with
// them; the diagram draws the connection in use in blue; each role shows its picture.
TEST_F(VoiceDialog, ThePicturesSelectAsTheirButtonsAndTheDiagramFollows) {
  GiveTheModemALine();
  ModemFeatureFlags = 32;  // no handset, microphone or headphones
  // Draws the widget into an image and counts the pixels of exactly the in-use blue in its left or
  // right half. The half is taken from the image's own width, which differs from the widget's on a
  // scaled screen.
  const auto blueIn = [](QWidget* box, bool leftHalf) {
    const QImage image = box->grab().toImage();
    int blue = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = leftHalf ? 0 : image.width() / 2; x < (leftHalf ? image.width() / 2 : image.width()); ++x)
        if (image.pixelColor(x, y) == QColor(28, 71, 136)) ++blue;
    return blue;
  };
  OpenDialog([&](TPlayRecDlg& d) {
    auto* picture = Find<QLabel>(d, "imgCardW");
    ASSERT_FALSE(picture->pixmap().isNull());
    QTest::mouseClick(picture, Qt::LeftButton);
    EXPECT_TRUE(Find<QRadioButton>(d, "rbCardW")->isChecked()) << "the picture selects the sound card";
    EXPECT_TRUE(Find<QWidget>(d, "rgRecFr")->isVisible());
    QWidget* diagram = Find<QWidget>(d, "PaintBoxW");
    // Counted now, while the sound card is the source; the click on the line's picture below
    // redraws the diagram, so the count could not be taken later.
    const int cardWay = blueIn(diagram, true);
    QTest::mouseClick(Find<QLabel>(d, "imgLineW"), Qt::LeftButton);
    EXPECT_TRUE(Find<QRadioButton>(d, "rbLineW")->isChecked());
    EXPECT_GT(blueIn(diagram, false), 0) << "modem to line in use";
    EXPECT_GT(cardWay, 0);
    EXPECT_FALSE(Find<QRadioButton>(d, "rbPhoneW")->isEnabled());
    EXPECT_FALSE(Find<QLabel>(d, "imgPhoneW")->isEnabled()) << "the picture follows its button";
    // The phone has no ability flag here, so this click must change nothing: the line chosen
    // before stays chosen.
    QTest::mouseClick(Find<QLabel>(d, "imgPhoneW"), Qt::LeftButton);
    EXPECT_TRUE(Find<QRadioButton>(d, "rbLineW")->isChecked()) << "a greyed picture selects nothing";
    auto* roles = Find<QComboBox>(d, "cbUseAs");
    ASSERT_EQ(roles->count(), 5);
    for (int i = 0; i < roles->count(); ++i) EXPECT_FALSE(roles->itemIcon(i).isNull()) << i;
    kx::testing::SaveGrab(d, "voice_dialog_pictures");
    d.reject();
  });
}

// The line is a source for every voice modem of the list whose chip has the line's direction,
// the modems of the shipped list among them; never for a data-only modem.
TEST_F(VoiceDialog, TheLineIsASourceOfEveryVoiceModem) {
  struct Case {
    int flags;
    bool line;
  };
  // 65 against 64 shows that the lowest bit is enough to offer the line, and 32 offers it alone.
  // With 0 and 64 the line is greyed for both recording and playing, while the sound card is there
  // in each case.
  for (const Case c : {Case{23, true}, Case{87, true}, Case{65, true}, Case{32, true}, Case{0, false}, Case{64, false}}) {
    GiveTheModemALine();
    ModemFeatureFlags = c.flags;
    OpenDialog([&](TPlayRecDlg& d) {
      EXPECT_EQ(Enabled(d, "rbLineW"), c.line) << c.flags;
      EXPECT_EQ(Enabled(d, "rbLineP"), c.line) << c.flags;
      EXPECT_TRUE(Enabled(d, "rbCardW"));
      d.reject();
    });
  }
}

TEST_F(VoiceDialog, TheDialogInEnglish) {
  GiveTheModemALine();
  // The language is switched before the dialog opens, in this order: the name, the flags that
  // follow from it, then the text file.
  kx::LanguageName = "English";
  kx::SetLanguageFlags();
  kx::OpenLanguageFile(std::string(KX_PROGRAM_DIR) + "/English.lng");
  OpenDialog([&](TPlayRecDlg& d) {
    EXPECT_EQ(Find<QComboBox>(d, "cbUseAs")->itemText(0), "Answering machine greeting");
    kx::testing::SaveGrab(d, "voice_dialog_pictures_en");
    d.reject();
  });
  // The language is global, and other tests compare Russian captions, so it is put back here and
  // the loaded text file is dropped.
  kx::LanguageName = "Russian";
  kx::SetLanguageFlags();
  kx::LangIni.reset();
}

// The two "Длительность:" captions belong to two sides: the recording's beside its progress, the
// playback's under the role list with the position bar, which takes the list's left edge and width.
TEST_F(VoiceDialog, EachDurationStandsWithItsOwnSide) {
  OpenDialog([&](TPlayRecDlg& d) {
    // The widgets may have different parents, so their places are all mapped to the dialog before
    // they are compared. QRect's bottom() and right() are the last row and column inside: a widget
    // at 100 with a height of 20 has its bottom at 119, and one starting at 120 counts as below
    // it.
    const auto box = [&](const char* name) {
      auto* widget = Find<QWidget>(d, name);
      return QRect(widget->mapTo(&d, QPoint(0, 0)), widget->size());
    };
    const QRect roles = box("cbUseAs"), bar = box("PositionBar");
    EXPECT_EQ(bar.left(), roles.left());
    EXPECT_EQ(bar.width(), roles.width());
    EXPECT_GT(bar.top(), roles.bottom()) << "under the role list";
    EXPECT_GE(box("lbPTime").left(), roles.left()) << "the playback's time is on the playback side";
    EXPECT_GT(box("lbPTime").top(), bar.bottom());
    EXPECT_LT(box("lbRTime").right(), box("lbUseAs").left()) << "the recording's time is on the recording side";
    EXPECT_GT(box("lbRTime").top(), box("Gauge2").bottom());
    d.reject();
  });
}

TEST_F(VoiceDialog, PlayingOnTheCardGivesTheFilesSamples) {
  const std::string tone = Sine(send_ + "tone.wav", "11025", "1", "700");
  const std::string played = folder_ / "played.wav";
  {
    ScopedEnv output("KX_AUDIO_OUTPUT", "file:" + played);
    SaveString("History", "LastWavFile", tone);
    OpenDialog([&](TPlayRecDlg& d) {
      EXPECT_EQ(Find<QLineEdit>(d, "edFileName")->text(), "tone");
      Click(d, "rbCardP");
      Click(d, "sbStartPlay");
      EXPECT_TRUE(d.Playing());
      EXPECT_FALSE(Enabled(d, "sbStartRec"));
      EXPECT_TRUE(QTest::qWaitFor([&] { return !d.Playing(); }, 10000));
      EXPECT_TRUE(Enabled(d, "sbStartPlay"));
      d.reject();
    });
  }
  // The file device writes what it was given: the tone's samples, then at most one level
  // interval of padding.
  const std::string source = Tool({"sox", tone, "-t", "raw", "-"}), output = Tool({"sox", played, "-t", "raw", "-"});
  ASSERT_GE(output.size(), source.size());
  // In bytes: 11025 samples of two bytes a second, so each 100 ms of the interval allows 2205
  // bytes of padding. The 4 leaves room for two samples more.
  EXPECT_LT(output.size(), source.size() + 11025 * 2 * kx::kWavLevelIntervalMs / 1000 + 4);
  // kxcore32's player starts one sample late (it repeats the first): the tone is compared
  // without its first and last sample.
  EXPECT_TRUE(output.find(source.substr(2, source.size() - 4)) != std::string::npos)
      << "the tone's samples are not in what was played";
}

TEST_F(VoiceDialog, MovingThePositionBarToItsMiddlePlaysTheSecondHalf) {
  // The null device plays in real time.
  const std::string file = Sine(send_ + "four.wav", "11025", "4", "440");
  SaveString("History", "LastWavFile", file);
  OpenDialog([&](TPlayRecDlg& d) {
    Click(d, "rbCardP");
    const auto started = std::chrono::steady_clock::now();
    Click(d, "sbStartPlay");
    auto* bar = Find<kx::TTrackBar2>(d, "PositionBar");
    // The bar's position is a percentage, so a move means nothing until the length of the sound is
    // known: 50 of 4000 ms is 2000 ms.
    EXPECT_TRUE(QTest::qWaitFor([&] { return kx::WaveLengthMs() > 0; }, 2000));
    emit bar->sliderPressed();
    bar->SetPosition(50);
    emit bar->sliderReleased();
    // Played in real time, the sound could not get to 2000 ms within this one second without the
    // move. The bound of 3.5 s below proves the same for the whole play, as the file lasts 4 s.
    EXPECT_TRUE(QTest::qWaitFor([&] { return kx::WavePositionMs() >= 2000; }, 1000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !d.Playing(); }, 10000));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(3500));
    d.reject();
  });
}

TEST_F(VoiceDialog, APlaylistShowsItsSummedTime) {
  const std::string a = Sine(send_ + "a.wav", "8000", "1", "440"), b = Sine(send_ + "b.wav", "8000", "2", "440");
  const std::string mix = send_ + "list.mix";
  std::ofstream(mix, std::ios::binary) << a << "\r\n" << b << "\r\n&123\r\n";
  EXPECT_EQ(ReadPlaylistFiles(mix), (std::vector<std::string>{a, b}));
  // Playlist times are in tenths of a second: 10 and 20 for the two files, and 18 more on top of
  // the files' own time, 48 in all. The same 48 must show up in VoiceTotalTime once the play
  // starts. A playlist that does not exist takes no time.
  EXPECT_EQ(WT_PlaylistTime(mix), 10 + 20 + 2 * 9);
  EXPECT_EQ(WT_PlaylistTime(send_ + "none.mix"), 0);
  SaveString("History", "LastWavFile", mix);
  OpenDialog([&](TPlayRecDlg& d) {
    EXPECT_EQ(Find<QLineEdit>(d, "edFileName")->text(), "list.mix");
    Click(d, "rbCardP");
    Click(d, "sbStartPlay");
    EXPECT_TRUE(PlaylistActive);
    EXPECT_EQ(VoiceTotalTime, 48);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !d.Playing(); }, 15000));
    EXPECT_FALSE(PlaylistActive);
    d.reject();
  });
}

TEST_F(VoiceDialog, ModemRecordingIsTheEnginesAndStopBreaksIt) {
  GiveTheModemALine();
  OpenDialog([&](TPlayRecDlg& d) {
    ASSERT_TRUE(Enabled(d, "rbLineW"));
    Click(d, "rbLineW");
    Click(d, "sbStartRec");
    EXPECT_EQ(Commands(), " /v");
    EXPECT_TRUE(d.Recording());
    const std::string file = send_ + "voice 7.wav";
    std::ofstream(file) << "RIFF";
    // The name reaches the edit field with the main window's tick, and the dialog's own timer is
    // then run by hand before CurrentFile() is checked. The size comes from the record and not
    // from the file, which has four bytes: 4096 / 1024 gives "4k".
    EngineReports(kLineStateVoice, 210, file);
    EXPECT_EQ(Find<QLineEdit>(d, "edFileName")->text(), "voice 7");
    d.Timer1Timer();
    EXPECT_EQ(d.CurrentFile(), file);
    Record()->voiceValue = 4096;
    d.Timer1Timer();
    EXPECT_EQ(Find<QLabel>(d, "lbFSize")->text(), "4k");
    Click(d, "sbStopPlay");
    // The stop is added behind the request, since nobody has taken the first command out of the
    // record.
    EXPECT_EQ(Commands(), " /v /b");
    EXPECT_FALSE(d.Recording());
    d.reject();
  });
}

// A play the engine has not taken yet is taken back by Stop; one it took gets " /b".
TEST_F(VoiceDialog, ModemPlayIsOneQuotedArgumentAndStopBeforeTheStartTakesItBack) {
  GiveTheModemALine();
  const std::string file = Sine(send_ + "my \"best\" greeting.wav", "8000", "1", "440");
  SaveString("History", "LastWavFile", file);
  OpenDialog([&](TPlayRecDlg& d) {
    Click(d, "rbLineP");
    Click(d, "sbStartPlay");
    // The path is sent as one quoted argument in code page 1251, with each quote inside it
    // doubled; otherwise the quotes round "best" would end the argument early.
    const std::string argument = " /s:\"" + platform::Utf8ToCp1251(send_) + "my \"\"best\"\" greeting.wav\"";
    EXPECT_EQ(Commands(), argument);
    EXPECT_FALSE(Enabled(d, "sbStartPlay"));
    Click(d, "sbStopPlay");
    // Only the blank is left of the withdrawn command, and the pending word must be back at zero,
    // so the engine is not told of a command that no longer exists.
    EXPECT_EQ(Commands(), " ") << "the play never reaches the engine";
    EXPECT_EQ(CommandPendingWord(Record()).load(), 0);
    EXPECT_TRUE(Enabled(d, "sbStartPlay"));

    // Taken by the engine before the stop: the stop goes to the engine.
    Click(d, "sbStartPlay");
    // Taking the text out is what the engine does when it accepts a command. From here the play
    // cannot be withdrawn, and the stop has to be sent as a command of its own.
    TakeCommandText(Record());
    Click(d, "sbStopPlay");
    EXPECT_EQ(Commands(), " /b");

    // Started by the engine, ended when the line is idle again.
    std::memset(Record()->engineCommandText, 0, sizeof Record()->engineCommandText);
    Click(d, "sbStartPlay");
    // The first status is only preparation and shows as such; the second makes the dialog report a
    // play. When the line is waiting again the play is over and the start button is freed.
    EngineReports(kLineStateVoice, 100);
    EXPECT_EQ(Find<QLabel>(d, "lbPlayTime")->text(), "Подготовка...");
    EngineReports(kLineStateVoice, 110);
    EXPECT_TRUE(d.Playing());
    EngineReports(kLineStateWaiting, 1);
    EXPECT_FALSE(d.Playing());
    EXPECT_TRUE(Enabled(d, "sbStartPlay"));
    d.reject();
  });
}

// The time in seconds that the dialog sees in the timeout test. It moves only when the test adds
// to it, so the timeout can be reached without waiting.
double gFakeClock = 1000;
double FakeClock() { return gFakeClock; }

TEST_F(VoiceDialog, ARequestTheEngineNeverStartsTimesOutAndFreesTheButtons) {
  GiveTheModemALine();
  OpenDialog([&](TPlayRecDlg& d) {
    // Replaced before the start button is pressed, so that the start and the later checks are
    // measured on the same clock. The first tick comes one second before the timeout and must
    // change nothing; the second comes one second after it.
    d.Clock = FakeClock;
    Click(d, "rbLineW");
    Click(d, "sbStartRec");
    gFakeClock += kVoiceStartTimeoutSeconds - 1;
    d.Timer1Timer();
    EXPECT_TRUE(d.Recording());
    gFakeClock += 2;
    d.Timer1Timer();
    EXPECT_FALSE(d.Recording());
    EXPECT_TRUE(Enabled(d, "sbStartRec"));
    EXPECT_EQ(Commands(), " ") << "the request that never began is taken back";
    d.reject();
  });
}

TEST_F(VoiceDialog, TheGreetingRoleMovesTheFileIntoServiceAndTellsTheEngine) {
  const std::string file = Sine(send_ + "hello.wav", "8000", "1", "440");
  const std::string target = data_ + "Service/hello.wav";
  // A file already in the service folder under the same name brings up the second question,
  // whether to replace it.
  std::ofstream(target) << "older greeting";
  SaveString("History", "LastWavFile", file);
  OpenDialog([&](TPlayRecDlg& d) {
    ASSERT_TRUE(Enabled(d, "cbUseAs"));
    d.cbUseAsClick(vrGreeting);
    EXPECT_EQ(d.CurrentFile(), target);
    // The list goes back to no selection after a role is applied: it gives an order about the file
    // and does not show a lasting state.
    EXPECT_EQ(Find<QComboBox>(d, "cbUseAs")->currentIndex(), -1);
    d.reject();
  });
  ASSERT_EQ(boxes_.size(), 2u) << ::testing::PrintToString(boxes_);
  EXPECT_EQ(boxes_[0], "Использовать файл " + target + " как: Вступительная реплика автоответчика?");
  EXPECT_EQ(boxes_[1], "Файл с таким именем существует. Заменить файл?");
  EXPECT_FALSE(std::filesystem::exists(file));
  // A length of one second proves that the tone has taken the place of the older file, which was
  // plain text with no length to read. Four characters are compared because soxi prints more
  // decimals.
  EXPECT_EQ(Tool({"soxi", "-D", target}).substr(0, 4), "1.00");
  EXPECT_EQ(PerLineGui(1)->AnswRepl, target);
  EXPECT_TRUE(CurrentLineBlock.AnswerMode & 0x4);
  const auto ini = IniValues(Ini());
  EXPECT_EQ(ini.at("Voice1.AnswRepl"), target);
  EXPECT_TRUE(std::stoi(ini.at("Voice1.AnswerMode")) & 0x4);
  EXPECT_NE(Commands().find(" /c"), std::string::npos);
}

// Goes through the refusals first and a good name last: the file must keep its path until "three"
// is applied, and then leave nothing under the old name.
TEST_F(VoiceDialog, RenamingRefusesAnotherFolderAndNeverOverwrites) {
  const std::string file = Sine(send_ + "one.wav", "8000", "1", "440");
  std::ofstream(send_ + "two.wav") << "keep";
  SaveString("History", "LastWavFile", file);
  OpenDialog([&](TPlayRecDlg& d) {
    auto* name = Find<QLineEdit>(d, "edFileName");
    name->setText("../outside");
    EXPECT_FALSE(Enabled(d, "ApplyBtn"));
    name->setText("ONE");
    EXPECT_FALSE(Enabled(d, "ApplyBtn")) << "names compare without case";
    name->setText("two");
    // The name is allowed, so the button can be pressed; it is the existing file that stops the
    // rename. The dialog stays on the old path, and the content of two.wav is checked after it
    // closes.
    Click(d, "ApplyBtn");
    EXPECT_EQ(d.CurrentFile(), file);
    name->setText("three");
    Click(d, "ApplyBtn");
    EXPECT_EQ(d.CurrentFile(), send_ + "three.wav");
    d.reject();
  });
  std::string kept;
  std::getline(std::ifstream(send_ + "two.wav"), kept);
  EXPECT_EQ(kept, "keep");
  EXPECT_TRUE(std::filesystem::exists(send_ + "three.wav"));
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(VoiceDialog, SendOpensTheWizardWithTheVoiceFile) {
  const std::string file = Sine(send_ + "message.wav", "8000", "1", "440");
  SaveString("History", "LastWavFile", file);
  // The button closes the dialog itself, so nothing follows it here. What remains is the file name
  // in the line's block and the request flag, which the main window picks up later.
  OpenDialog([&](TPlayRecDlg& d) { Click(d, "SendBtn"); });
  EXPECT_EQ(CurrentLineBlock.LastFileName, file);
  // The main window's tick opens the wizard, whose own loop then runs: the watch is a timer.
  bool wizardSeen = false;
  std::string chosen;
  QTimer watch;
  // Runs inside the wizard's own loop, while the call that opened it has not returned. The name is
  // read before reject(), as the combo box belongs to the wizard. The timer is declared after the
  // two variables it writes and is therefore destroyed before them.
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (TSendDialog* wizard = form_->SendDialog(); wizard && wizard->isVisible()) {
      wizardSeen = true;
      auto* document = wizard->findChild<QComboBox*>("cbSendFileName");
      chosen = document ? document->currentText().toStdString() : "";
      wizard->reject();
    }
  });
  watch.start(50);
  // The tick posts the request to the window; the program's message pump is not running here, so
  // the message is handed in as it would.
  EXPECT_TRUE(EventRequests.SendWizardRequested);
  // The tick clears the flag as it passes the request on, so one press of the button opens one
  // wizard.
  form_->timerModemTimer();
  EXPECT_FALSE(EventRequests.SendWizardRequested);
  form_->WindowProc(WM_OPEN_SEND_DIALOG, 0, 0);
  // Waits for the wizard to have been seen and to be gone, since its absence alone would also be
  // true if it had never opened. Leaving it without sending must keep the chosen file in the
  // line's block.
  EXPECT_TRUE(QTest::qWaitFor([&] { return wizardSeen && !form_->SendDialog(); }, 6000));
  EXPECT_NE(chosen.find("message"), std::string::npos) << chosen;
  EXPECT_EQ(CurrentLineBlock.LastFileName, file);
}

}  // namespace
}  // namespace movrafax
