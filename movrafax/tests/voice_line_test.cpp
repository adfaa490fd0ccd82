// The voice dialog (Ctrl+V) and a voice batch of the send wizard on the real engine, whose line
// is tools/modemsim's V.253 voice modem behind a pseudo-terminal: the main window's tick hands the
// line's status to the open dialog as in the program. A recording from the line is the engine's
// file, named in the dialog once it runs; a play reaches the modem as the file's own sound, and a
// stop pressed before the engine began still stops it; a file made the greeting is what the next
// caller hears; a batch of two wave files and a tone is played to the called party in list order.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "client/common/lang_unit.h"
#include "client/common/message_dialogs.h"
#include "client/common/tests/widget_input.h"
#include "client/common/tests/widgets_test_support.h"
#include "kxcore32/voice/tests/voice_fixtures.h"
#include "shared_records/line_record.h"
#include "kxdrv32/voice/tests/line_signals.h"
#include "kxmanager/tests/voice_fixture.h"
#include "movrafax/modem_list.h"
#include "movrafax/send_wizard/send_dialog.h"
#include "movrafax/send_wizard/voice_record_dialog.h"
#include "movrafax/send_wizard/voice_record_model.h"
#include "movrafax/settings/tests/program_on_the_line.h"
#include "movrafax/settings_store.h"
#include "movrafax/state_records.h"
#include "movrafax/tests/widget_driving.h"
#include "movrafax/tests/wizard_test_support.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini.h"
#include "platform/process/run_command.h"
#include "tests/engine_data_folder.h"
#include "tools/modemsim/pty_modem.h"
#include "tools/modemsim/voice_audio.h"

namespace movrafax {
namespace {

using kxmanager::testing::SoxSamples;
using testing::Click;
using testing::Pump;
using testing::Type;
using testing::WithModal;
using namespace std::chrono_literals;

// Answering: tone analysis and a message recorded after the greeting, when there is one.
constexpr int kAnswerWithoutGreeting = 0x1 | 0x10;

std::string Soxi(const std::string& option, const std::string& file) {
  platform::CommandOutput output;
  return platform::RunCommand({"soxi", option, file}, &output) == 0 ? output.out : "<soxi failed: " + output.err + ">";
}

// A sweep of `seconds` at the modem's rate, as sox makes it.
std::string Sweep(const std::string& file, const char* seconds, const char* range) {
  platform::CommandOutput output;
  EXPECT_EQ(platform::RunCommand({"sox", "-n", "-r", "8000", "-b", "16", "-c", "1", file, "synth", seconds, "sine",
                                  range, "vol", "0.5"},
                                 &output),
            0)
      << output.err;
  return file;
}

class VoiceOnTheLine : public testing::ProgramOnTheLine {
 protected:
  void SetUp() override {
    ProgramOnTheLine::SetUp();
    kx::SetMessageBoxDouble([this](const kx::TMessageBoxRequest& request) {
      boxes_.push_back(request.text);
      return kx::mrYes;
    });
    std::string error;
    modem_ = modemsim::PtyModem::Start(*modemsim::BuiltInModel("v253-voice"), &error);
    ASSERT_TRUE(modem_) << error;
    std::filesystem::create_directories(send_);
    std::filesystem::create_symlink(modem_->DevicePath(), line_);
    Settings({{"Modem1", "COMPort", "1"},
              {"Modem1", "COMDevice", line_},
              {"Modem1", "Protocol", "1"},
              {"MovraDrv1", "FullProtocol", "1"},
              {"MovraDrv1", "ResetSpeed", "19200"},
              {"MovraDrv1", "MinRecTime", "1"},
              {"Receive1", "AutoReceive", "0"},
              {"Receive1", "RecPath", send_},
              // The line's voice modem: V.253, 16-bit linear at 8000 Hz, on the line both ways.
              {"Voice1", "UseKXFunctions", "1"},
              {"Voice1", "ModemChip", "144"},
              {"Voice1", "QualityM", "7"},
              {"Voice1", "VoicePlayDirect", "0"},
              {"Voice1", "VoiceRecDirect", "0"},
              {"Tips", "HideTips102", "1"}});
    // Every command the program gives the line, on its way to the engine.
    toEngine_ = SendLineCommand;
    SendLineCommand = [this](std::string_view command, int line) {
      commands_.emplace_back(command);
      toEngine_(command, line);
    };
  }
  void TearDown() override {
    SendLineCommand = toEngine_;
    ProgramOnTheLine::TearDown();
    if (HasFailure() && modem_) std::cout << "---- modem\n" << modem_->Sim().TranscriptText() << "\n";
  }
  void Settings(const std::vector<std::array<std::string, 3>>& rows) {
    platform::IniFile(data_ + "movrafax.ini").Update([&](platform::IniEditor& e) {
      for (const auto& [section, key, value] : rows) e.WriteString(section, key, value);
    });
  }
  // The main window on the line, with the V.253 modem of the shipped modem list.
  void StartOnTheLine() {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(ModemListLoaded);
  }
  // Ctrl+V, `drive` on the dialog while it is open.
  template <class Drive>
  void InTheVoiceDialog(Drive drive) {
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    EXPECT_TRUE(WithModal<TPlayRecDlg>([&] { QTest::keyClick(form_.get(), Qt::Key_V, Qt::ControlModifier); },
                                       [&](TPlayRecDlg& d) {
                                         ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
                                         drive(d);
                                       }));
  }
  static QWidget* W(QWidget& parent, const char* name) {
    QWidget* widget = parent.findChild<QWidget*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  // A radio button takes clicks on its mark and text only, at its left.
  static void Choose(QWidget& parent, const char* name) {
    auto* choice = parent.findChild<QAbstractButton*>(name);
    ASSERT_TRUE(choice && choice->isEnabled()) << name;
    QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(6, choice->height() / 2));
    ASSERT_TRUE(choice->isChecked()) << name;
  }
  static QString Text(QWidget& parent, const char* name) {
    if (auto* edit = parent.findChild<QLineEdit*>(name)) return edit->text();
    auto* label = parent.findChild<QLabel*>(name);
    return label ? label->text() : "<" + QString(name) + " missing>";
  }
  static bool Wait(const std::function<bool()>& condition, int ms = 30000) { return QTest::qWaitFor(condition, ms); }
  // The rows of the level picture the trace reaches (its colour is not the panel's).
  static int TraceRows(QWidget& d) {
    auto* picture = d.findChild<QLabel*>("pbSpectr");
    if (!picture || picture->pixmap().isNull()) return 0;
    const QImage image = picture->pixmap().toImage();
    const QRgb background = image.pixel(0, 0);
    int rows = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) != background) {
          ++rows;
          break;
        }
    return rows;
  }
  static bool LineIdle() { return CurrentLineRecord && CurrentLineRecord->lineState == 0; }
  static std::string Cp1251(const std::string& text) { return platform::Utf8ToCp1251(text); }
  modemsim::ModemSim& Sim() { return modem_->Sim(); }
  // The samples the modem received after the first `from`.
  std::vector<int16_t> PlayedSince(size_t from) {
    const std::vector<int16_t> all = Sim().PlayedSamples();
    return std::vector<int16_t>(all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end());
  }
  bool Sent(const std::string& command) const {
    return std::find(commands_.begin(), commands_.end(), command) != commands_.end();
  }

  std::string send_ = data_ + "Send/";
  std::string line_ = folder_.path() + "/line";
  std::unique_ptr<modemsim::PtyModem> modem_;
  std::vector<std::string> commands_;
  TLineCommandSink toEngine_;
  // A Russian user's program (the built-in texts).
  platform::testing::ScopedEnv russian_{"LC_MESSAGES", "ru_RU.UTF-8"};
};

// Record from the line, a second of the caller's sound, and Stop: the file is the one the engine
// wrote, named in the dialog once the engine records, in the line's wave format.
TEST_F(VoiceOnTheLine, ARecordingFromTheLineIsTheEnginesFileNamedOnceItRuns) {
  Sim().SetCallerAudio(SoxSamples(Sweep(folder_.path() + "/caller.wav", "20", "300:1800")));
  ASSERT_NO_FATAL_FAILURE(StartOnTheLine());
  const auto recordAndStop = [&](const std::string& grab) {
    std::string file;
    InTheVoiceDialog([&](TPlayRecDlg& d) {
      Choose(d, "rbLineW");
      commands_.clear();
      Click(&d, "sbStartRec");
      EXPECT_EQ(commands_, std::vector<std::string>{" /v"});
      EXPECT_TRUE(d.Recording());
      ASSERT_TRUE(Wait([&] { return CurrentLineRecord->statusCode == 210 && !d.CurrentFile().empty(); }))
          << "status " << CurrentLineRecord->statusCode;
      file = d.CurrentFile();
      EXPECT_EQ(Text(d, "edFileName").toStdString(), VoiceShownName(file));
      EXPECT_EQ(file.rfind(send_, 0), 0u) << file;
      // The engine counts what it wrote: a second in the line's ADPCM is 4k.
      EXPECT_TRUE(Wait([&] { return Text(d, "lbFSize").chopped(1).toInt() >= 4; })) << Text(d, "lbFSize").toStdString();
      // The level picture follows the line's sound: the trace spans a good part of its height.
      EXPECT_TRUE(Wait([&] { return TraceRows(d) > d.findChild<QLabel*>("pbSpectr")->height() / 4; }, 5000))
          << TraceRows(d) << " rows";
      kx::testing::SaveGrab(d, grab);
      Click(&d, "sbStopPlay");
      EXPECT_EQ(commands_, (std::vector<std::string>{" /v", " /b"}));
      EXPECT_FALSE(d.Recording());
      EXPECT_TRUE(Pump(LineIdle, 30s)) << "the engine ends the recording";
      EXPECT_TRUE(W(d, "sbStartRec")->isEnabled());
      EXPECT_TRUE(W(d, "sbStartPlay")->isEnabled());
      EXPECT_TRUE(W(d, "SendBtn")->isEnabled());
      Click(&d, "OKBtn");
    });
    return file;
  };
  const std::string file = recordAndStop("voice_dialog_modem_recording");
  ASSERT_TRUE(std::filesystem::exists(file)) << file;
  EXPECT_EQ(Soxi("-r", file), "8000\n");
  EXPECT_GE(std::stod(Soxi("-D", file)), 0.9);
  // In the line's wave format: 2, Microsoft's ADPCM.
  EXPECT_EQ(CurrentLineBlock.WavFormat, 2);
  EXPECT_NE(Soxi("-e", file).find("ADPCM"), std::string::npos) << Soxi("-e", file);

  // The dialog in English, recording again: its picture is kept beside the Russian one.
  kx::LanguageName = "English";
  kx::SetLanguageFlags();
  kx::OpenLanguageFile(std::string(KX_PROGRAM_DIR) + "/English.lng");
  const std::string second = recordAndStop("voice_dialog_modem_recording_en");
  EXPECT_NE(second, file);
  EXPECT_TRUE(std::filesystem::exists(second)) << second;
}

// A play of a file named with a blank is one quoted argument, and the modem receives the file's
// sound; the dialog frees its buttons when the line is idle again. A play stopped at once, before
// the engine began it, plays nothing: the play after it is all the modem hears next.
TEST_F(VoiceOnTheLine, APlayOnTheLineIsTheFilesSoundAndAStopBeforeItBeganStopsIt) {
  const std::string file = Sweep(send_ + "my greeting.wav", "1.5", "300:1800");
  const std::vector<int16_t> reference = SoxSamples(file);
  Settings({{"History", "LastWavFile", Cp1251(file)}});
  ASSERT_NO_FATAL_FAILURE(StartOnTheLine());
  const std::string play = " /s:\"" + file + "\"";
  InTheVoiceDialog([&](TPlayRecDlg& d) {
    Choose(d, "rbLineP");
    const auto playToTheEnd = [&] {
      const size_t before = Sim().PlayedSamples().size();
      commands_.clear();
      Click(&d, "sbStartPlay");
      EXPECT_EQ(commands_, std::vector<std::string>{play});
      EXPECT_TRUE(W(d, "sbStopPlay")->isEnabled());
      EXPECT_TRUE(Wait([&] { return d.Playing(); })) << "the engine reports the play";
      EXPECT_TRUE(Wait([&] { return !d.Playing() && W(d, "sbStartPlay")->isEnabled(); }));
      EXPECT_FALSE(W(d, "sbStopPlay")->isEnabled());
      return PlayedSince(before);
    };
    std::vector<int16_t> played = playToTheEnd();
    EXPECT_NEAR(static_cast<double>(played.size()), static_cast<double>(reference.size()), 160.0);
    EXPECT_GE(modemsim::Correlation(reference, played), 0.98);

    const size_t before = Sim().PlayedSamples().size();
    commands_.clear();
    Click(&d, "sbStartPlay");
    Click(&d, "sbStopPlay");
    // Taken back while it waited for the engine, or stopped if the engine had taken it already.
    EXPECT_TRUE(commands_ == std::vector<std::string>{play} || commands_ == (std::vector<std::string>{play, " /b"}))
        << commands_.size();
    EXPECT_TRUE(W(d, "sbStartPlay")->isEnabled());
    EXPECT_FALSE(d.Playing());
    played = playToTheEnd();
    const std::vector<int16_t> since = PlayedSince(before);
    EXPECT_NEAR(static_cast<double>(since.size()), static_cast<double>(reference.size()), 800.0)
        << "the stopped play reached the line";
    EXPECT_GE(modemsim::Correlation(reference, played), 0.98);
    Click(&d, "OKBtn");
  });
}

// The greeting role moves the file into the service folder, makes it the line's greeting and
// tells the engine: the next caller hears it (before it, the line answered without one).
TEST_F(VoiceOnTheLine, AFileMadeTheGreetingIsWhatTheNextCallerHears) {
  const std::string file = Sweep(send_ + "hello.wav", "1", "400:1600");
  const std::vector<int16_t> greeting = SoxSamples(file);
  Settings({{"History", "LastWavFile", Cp1251(file)},
            {"Receive1", "AutoReceive", "1"},
            {"Receive1", "Rings", "2"},
            {"Receive1", "RecTime", "1"},
            {"MovraDrv1", "WithoutAonPause", "0"},
            {"Voice1", "AnswerMode", std::to_string(kAnswerWithoutGreeting)}});
  ASSERT_NO_FATAL_FAILURE(StartOnTheLine());
  ASSERT_TRUE(Pump([] { return CurrentLineRecord->lineState == kLineStateWaiting; }, 60s));
  const int applied = kxtest::EngineCommandsTaken(data_, "/c");
  const std::string target = data_ + "Service/hello.wav";
  platform::IniFile ini(data_ + "movrafax.ini");
  const int answerMode = std::stoi(ini.ReadString("Voice1", "AnswerMode", "0"));
  EXPECT_EQ(answerMode & 0x4, 0);
  InTheVoiceDialog([&](TPlayRecDlg& d) {
    auto* roles = d.findChild<QComboBox*>("cbUseAs");
    ASSERT_TRUE(roles && roles->isEnabled());
    commands_.clear();
    roles->setFocus();
    QTest::keyClick(roles, Qt::Key_Down);  // the first role: the answering greeting
    EXPECT_EQ(d.CurrentFile(), target);
    EXPECT_EQ(roles->currentIndex(), -1);
    EXPECT_TRUE(Sent(" /c")) << ::testing::PrintToString(commands_);
    Click(&d, "OKBtn");
  });
  ASSERT_EQ(boxes_.size(), 1u) << ::testing::PrintToString(boxes_);
  EXPECT_EQ(boxes_[0], "Использовать файл " + target + " как: Вступительная реплика автоответчика?");
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(ini.ReadString("Voice1", "AnswRepl", ""), Cp1251(target));
  EXPECT_EQ(ini.ReadString("Voice1", "AnswerMode", ""), std::to_string(answerMode | 0x4));

  // The engine has read the settings again: the next call is answered with them.
  ASSERT_TRUE(Pump([&] { return kxtest::EngineCommandsTaken(data_, "/c") > applied; }, 30s));
  const size_t before = Sim().PlayedSamples().size();
  modemsim::RingPlan call;
  call.rings = 4;
  call.intervalMs = 2500;
  call.firstAfterMs = 500;
  Sim().Ring(call);
  // Answered, greeted, a second recorded, hung up: the line waits again.
  ASSERT_TRUE(Pump([&] { return Sim().PlayedSamples().size() >= before + greeting.size() / 2; }, 60s));
  ASSERT_TRUE(Pump([] { return CurrentLineRecord->lineState == kLineStateWaiting; }, 60s));
  const std::vector<int16_t> heard = PlayedSince(before);
  EXPECT_NEAR(static_cast<double>(heard.size()), static_cast<double>(greeting.size()), 160.0);
  EXPECT_GE(modemsim::Correlation(greeting, heard), 0.98);
  // Answering off again (Alt+A), so that the engine ends with the program.
  QTest::keyClick(form_.get(), Qt::Key_A, Qt::AltModifier);
  EXPECT_TRUE(Pump(LineIdle, 60s));
}

// Two wave files with a tone between them, batched in the wizard and sent as a voice message: the
// line calls, waits for the voice that answers, and plays the first file, the tone's digits and
// the second file, in the list's order.
TEST_F(VoiceOnTheLine, AVoiceBatchIsPlayedToTheCalledPartyInListOrder) {
  const std::string first = Sweep(send_ + "first.wav", "1", "300:1800");
  const std::string second = Sweep(send_ + "second.wav", "1", "1800:300");
  const std::vector<int16_t> firstSound = SoxSamples(first), secondSound = SoxSamples(second);
  // Calls followed by the line's own signal detection.
  Settings({{"Voice1", "AnswerMode", std::to_string(0x1 | 0x2 | 0x1000)},
            {"Voice1", "VoiceSend", std::to_string(0x800 | 0x3)},
            {"Send1", "WaitAnswer", "20"}});
  // The called party: the exchange's ring-back, then a voice says hello and listens.
  std::vector<int16_t> hello = voice_test::Speech(8000);
  hello.resize(std::min<size_t>(hello.size(), 9600));
  Sim().SetCallerAudio(voice::test::Join({voice::test::CadencedTone(425, 0, -15, 1000, 4000, 1), hello}));
  Sim().SetDialResult("OK");
  ASSERT_NO_FATAL_FAILURE(StartOnTheLine());
  testing::SendBatchThroughTheWizard(*form_, {first, second}, [](TSendDialog& w) {
    Click(&w, "bbAddBatch");
    Type(&w, "edTone", "123");
    Click(&w, "bbAddTone");
    Click(&w, "bbAddBatch");
  });
  for (const std::string& box : boxes_) ADD_FAILURE() << box;
  const std::string batch = CurrentLineBlock.LastFileName;
  ASSERT_EQ(batch.substr(batch.size() - 4), ".mix") << batch;
  ASSERT_FALSE(commands_.empty());
  EXPECT_NE(commands_.back().find(" /s:\"" + batch + "\""), std::string::npos) << commands_.back();

  // The message plays, then the line hangs up.
  ASSERT_TRUE(Pump([&] { return Sim().PlayedSamples().size() >= firstSound.size(); }, 90s));
  ASSERT_TRUE(Pump(LineIdle, 60s));
  EXPECT_EQ(Sim().Dialled(), "5551234");
  const std::vector<int16_t> played = Sim().PlayedSamples();
  ASSERT_GE(played.size(), firstSound.size());
  EXPECT_GE(modemsim::Correlation(firstSound, played), 0.98);
  // The second file follows the first within a few samples.
  const size_t secondFrom = firstSound.size() - 200;
  EXPECT_GE(modemsim::Correlation(secondSound, std::span(played).subspan(secondFrom), 600), 0.98);
  EXPECT_LT(modemsim::Correlation(firstSound, std::span(played).subspan(secondFrom), 600), 0.5);
  EXPECT_NEAR(static_cast<double>(played.size()), static_cast<double>(firstSound.size() + secondSound.size()), 400.0);
  // The tone's digits between the two plays (X a play, S a tone).
  std::string order;
  for (const std::string& command : Sim().Commands()) {
    if (command.find("+VTX") != std::string::npos) order += 'X';
    if (command.find("+VTS") != std::string::npos) order += 'S';
  }
  EXPECT_EQ(order, "XSSSX");
  EXPECT_EQ(Sim().TonesSent().size(), 3u) << ::testing::PrintToString(Sim().TonesSent());
}

}  // namespace
}  // namespace movrafax
