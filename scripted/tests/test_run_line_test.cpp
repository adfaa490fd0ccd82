// The test run on the real engine: the editor in this process, kxdrv32 started by it on line 1,
// whose modem is the simulated V.253 voice modem behind a pseudo-terminal. The edited script is
// made the line's working script, F9 turns the test run on, the far end rings and F8 makes the
// engine answer at once; the editor follows the script through its section, command and
// operation, the gauge counting the prompt's seconds; the far end's keys and the editor's keypad
// keys move the marks, and F9 off breaks the call. In Russian and in English.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "client/common/engine_command.h"
#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "client/common/tests/widgets_test_support.h"
#include "shared_records/line_record.h"
#include "movrafax/tests/run_support.h"
#include "platform/codepage/codepage.h"
#include "platform/shm/shared_memory.h"
#include "scripted/editor_boxes.h"
#include "scripted/editor_settings.h"
#include "scripted/main_form.h"
#include "scripted/my_gauge.h"
#include "scripted/rich_edit.h"
#include "scripted/text_classes.h"
#include "tools/modemsim/pty_modem.h"

namespace scripted {
namespace {

namespace fs = std::filesystem;
using movrafax::testing::OurEngines;
using movrafax::testing::PrivateSuite;

constexpr int kComPort = 9;
constexpr int kDleEvents = 0x1 | 0x4 | 0x10 | 0x40 | 0x1000;  // greeting, script, ... : reaches the script

// The script the editor opens and the engine runs (lines numbered from 1 as the engine counts).
const std::vector<std::string> kScript = {
    "; the test run",          // 1
    "[Start]",                 // 2
    "=mode 1",                 // 3
    "=begin",                  // 4
    "play \"menu.wav\"",       // 5: six seconds
    "wait_cmd 8 0",            // 6
    "=1",                      // 7
    "play \"one.wav\"",        // 8
    "goto \"Menu\"",           // 9
    "[Menu]",                  // 10
    "=mode 2",                 // 11
    "=begin",                  // 12
    "wait_cmd 30 0",           // 13
    "=22",                     // 14
    "play \"two.wav\"",        // 15
    "wait_cmd 30 0",           // 16
};

bool Sox(const std::string& path, const std::string& effect) {
  return std::system(("sox -n -r 8000 -b 16 -c 1 " + path + " " + effect).c_str()) == 0;
}

class TestRunOnTheLine : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    // One runtime folder for the test program (the window folder and the locks are found once), a
    // data folder for each test, named in the registry the engine reads at its start.
    static PrivateSuite* suite = new PrivateSuite();
    static int tests = 0;
    data_ = suite->objects_.folder().path() + "/data" + std::to_string(++tests) + "/";
    fs::create_directories(data_);
    platform::IniFile(suite->registry_).Update([&](platform::IniEditor& e) {
      e.WriteString("SOFTWARE\\Movra\\MovraFax", "DataPath", data_);
    });
    service_ = data_ + "Service/";
    fs::create_directories(service_);
    fs::create_directories(data_ + "In");
    ASSERT_TRUE(Sox(service_ + "menu.wav", "synth 6 sine 440 vol 0.4"));
    ASSERT_TRUE(Sox(service_ + "one.wav", "synth 0.5 sine 660 vol 0.4"));
    ASSERT_TRUE(Sox(service_ + "two.wav", "synth 0.5 sine 880 vol 0.4"));
    std::string text;
    for (const std::string& line : kScript) text += line + "\r\n";
    script_ = service_ + "work.kxa";
    std::ofstream(script_, std::ios::binary) << text;

    std::string error;
    modem_ = modemsim::PtyModem::Start(*modemsim::BuiltInModel("v253-voice"), &error);
    ASSERT_TRUE(modem_) << error;
    platform::IniFile(data_ + "movrafax.ini").Update([&](platform::IniEditor& e) {
      e.WriteString("Modem1", "COMPort", std::to_string(kComPort));
      e.WriteString("Modem1", "COMDevice", modem_->DevicePath());
      e.WriteString("Modem1", "Protocol", "1");
      e.WriteString("MovraDrv1", "FullProtocol", "1");
      e.WriteString("MovraDrv1", "ModemCmdPause", "20");
      e.WriteString("MovraDrv1", "FaxFlowControl", "2");
      e.WriteString("MovraDrv1", "ResetSpeed", "19200");
      e.WriteString("MovraDrv1", "WithoutAonPause", "0");
      e.WriteString("Voice1", "ModemChip", "144");
      e.WriteString("Voice1", "UseKXFunctions", "1");
      e.WriteString("Voice1", "QualityM", "7");
      e.WriteString("Voice1", "AnswerMode", std::to_string(kDleEvents));
      e.WriteString("Receive1", "AutoReceive", "1");
      e.WriteString("Receive1", "Rings", "20");  // the line would not answer by itself in time
      e.WriteString("Receive1", "ScriptOn", "1");
      e.WriteString("Receive1", "DirectToScript", "1");
      e.WriteString("Receive1", "RecPath", data_ + "In/");
      e.WriteString("Receive", "RecFile", "Fax");
      e.WriteString("User", "Language", GetParam());
    });

    app_ = &kx::testing::App();
    kx::DataPath = data_;
    kx::MessagePath = data_;
    kx::ProgramPath = std::string(KX_PROGRAM_DIR) + "/";
    kx::MainIni = std::make_unique<kx::TIniFile>(data_ + "movrafax.ini");
    kx::LanguageName = GetParam();
    kx::SetLanguageFlags();
    kx::InitLanguage(*kx::MainIni, data_);
    LoadEditorLanguage(GetParam(), data_, kx::ProgramPath);
    Options() = TEditorOptions{};
    SetDefaultTextClasses(TextClasses());
    SetBoxDouble([](const TBoxRequest& request) {
      ADD_FAILURE() << "message box: " << request.text;
      return kResultOk;
    });
    TEditorStart start;
    start.file = script_;
    form_ = std::make_unique<TScriptEdMainForm>(start);
    form_->resize(800, 560);
    form_->show();
    Pump([] { return false; }, std::chrono::milliseconds(200));
  }

  void TearDown() override {
    if (form_ && form_->TestRunOn()) form_->AcRunTest->trigger();
    form_.reset();
    // The engine the editor started ends on its command; one that does not is ended by its id.
    if (!OurEngines().empty()) kx::SendEngineCommand(1, " /e", kx::ProgramPath, true, nullptr, nullptr);
    if (!platform::testing::WaitFor([] { return OurEngines().empty(); }, std::chrono::seconds(20))) {
      ADD_FAILURE() << "the engine did not end on /e";
      for (pid_t pid : OurEngines()) kill(pid, SIGKILL);
    }
    if (HasFailure()) std::cerr << "The engine's log:\n" << EngineLog() << "\nThe modem:\n" << modem_->Sim().TranscriptText();
    SetBoxDouble(nullptr);
    kx::MainIni.reset();
    modem_.reset();
  }

  // Runs the window's loop until the condition holds or the time is over.
  static bool Pump(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    return platform::testing::WaitFor([&] {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      return condition();
    }, limit);
  }

  const LineRecord* Record() {
    if (!record_.mapped() && !record_.Open(LineRecordName(1, false))) return nullptr;
    return record_.size() >= sizeof(LineRecord) ? static_cast<const LineRecord*>(record_.data()) : nullptr;
  }
  std::string Field(const char* field, size_t size) {
    return platform::Cp1251ToUtf8(std::string_view(field, strnlen(field, size)));
  }
  // The background of the text of line `line` (0-based).
  QColor Background(int line) const {
    return form_->RichEdit->FormatAt(form_->RichEdit->LineIndex(line) + 1).background().color();
  }
  // The far end rings; once it has, F8 answers.
  void RingAndAnswer() {
    modemsim::ModemSim& sim = modem_->Sim();
    const int rings = Lines("RING");
    modemsim::RingPlan plan;
    plan.rings = 10;
    plan.intervalMs = 3000;
    plan.firstAfterMs = 200;
    sim.Ring(plan);
    ASSERT_TRUE(Pump([&] { return Lines("RING") > rings; }, std::chrono::seconds(10)));
    ASSERT_TRUE(Pump([&] { return form_->AcEmulation->isEnabled(); }, std::chrono::seconds(5)));
    QTest::keyClick(form_.get(), Qt::Key_F8);
  }
  // How many command lines the modem has had that begin with `prefix`, and lines it sent that are `text`.
  int Commands(const std::string& prefix) {
    int n = 0;
    for (const std::string& c : modem_->Sim().Commands()) n += c.rfind(prefix, 0) == 0;
    return n;
  }
  int Lines(const std::string& text) {
    int n = 0;
    for (const std::string& l : modem_->Sim().LinesSent()) n += l == text;
    return n;
  }
  // The image of the tree's node of line `line`; -1 without one.
  int NodeImage(int line) const {
    for (int i = 0; i < form_->Tree.Count(); ++i)
      if (form_->Tree.Item(i).line == line) return form_->Tree.Image(i);
    return -1;
  }
  // The default formats of the current section and of the executed operation.
  static QColor Section() { return QColor(255, 0, 0); }
  static QColor Operation() { return QColor(0, 0, 255); }
  std::string EngineLog() {
    std::string all;
    for (const auto& entry : fs::recursive_directory_iterator(data_))
      if (entry.path().filename() == "PROTCOM9.TXT") {
        std::ifstream in(entry.path(), std::ios::binary);
        all += std::string(std::istreambuf_iterator<char>(in), {});
      }
    return platform::Cp1251ToUtf8(all);
  }
  // What the record shows of the script.
  std::string Shown() {
    const LineRecord* r = Record();
    return "state " + std::to_string(r->lineState) + " section " + Field(r->scriptSection, sizeof r->scriptSection) +
           " command " + Field(r->scriptCommand, sizeof r->scriptCommand) + " line " + std::to_string(r->scriptLine) +
           " keys " + Field(r->dtmfReceived, sizeof r->dtmfReceived);
  }
  // Save, Save as and every insert are off while the run is on.
  void ExpectEditingOff(const char* when) {
    for (QAction* action : {form_->AcSave, form_->AcSaveAs, form_->AcAddSection, form_->AcAddCommand,
                            form_->OperationAction(TOperation::SendVoice), form_->OperationAction(TOperation::WaitCmd),
                            form_->OperationAction(TOperation::HandOff)})
      EXPECT_FALSE(action->isEnabled()) << when << ": " << action->objectName().toStdString();
  }

  QApplication* app_ = nullptr;
  std::string data_, service_, script_;
  std::unique_ptr<modemsim::PtyModem> modem_;
  std::unique_ptr<TScriptEdMainForm> form_;
  platform::SharedMemory record_;
};

TEST_P(TestRunOnTheLine, FollowsARealCallThroughTheScript) {
  const bool russian = std::string(GetParam()) == "Russian";
  TScriptEdMainForm& form = *form_;
  modemsim::ModemSim& sim = modem_->Sim();
  // The edited script becomes the line's working script; F9 turns the run on and starts the engine.
  form.AcChangeScript->trigger();
  ASSERT_EQ(kx::ReadIniString("Receive1", "ScriptID", ""), script_);
  EXPECT_EQ(form.AcRunTest->shortcut(), QKeySequence(Qt::Key_F9));
  EXPECT_EQ(form.AcEmulation->shortcut(), QKeySequence(Qt::Key_F8));
  form.activateWindow();
  QTest::keyClick(&form, Qt::Key_F9);
  ASSERT_TRUE(form.TestRunOn());
  ExpectEditingOff("on");
  ASSERT_TRUE(Pump([&] {
    const LineRecord* r = Record();
    return r && r->engineWindow != 0 && r->lineState == kLineStateWaiting;
  }, std::chrono::seconds(40))) << "the engine never waited on the line\n" << EngineLog();
  ASSERT_TRUE(Pump([&] { return sim.WaitForCommand("AT", 0); }, std::chrono::seconds(20)));

  // The far end rings; F8 takes the call before the line's ring count.
  RingAndAnswer();

  // The engine runs the script: the command running is marked (BEGIN of [Start]), and its prompt's
  // operation line; the gauge counts the seconds the prompt plays.
  ASSERT_TRUE(Pump([&] { return Record()->lineState == kLineStateScript; }, std::chrono::seconds(30)))
      << EngineLog();
  EXPECT_EQ(Field(Record()->scriptFile, sizeof Record()->scriptFile), script_);
  ASSERT_TRUE(Pump([&] { return Background(4) == Operation(); }, std::chrono::seconds(15)))
      << "the play line is not marked\n" << EngineLog();
  EXPECT_EQ(form.CurrentFile, script_);
  EXPECT_EQ(Background(3), Section()) << "=begin of [Start]";
  EXPECT_EQ(NodeImage(3), kImageRunning) << "the tree's node of =begin";
  Pump([&] { return form.Gauge->Progress() >= 3; }, std::chrono::seconds(8));
  EXPECT_GE(form.Gauge->Progress(), 3) << "the gauge counts the prompt's seconds";
  EXPECT_FALSE(form.AcEmulation->isEnabled());
  ExpectEditingOff("playing");
  kx::testing::SaveGrab(form, std::string("scripted_line_") + (russian ? "ru" : "en"));

  // The far end's key 1: command 1 runs, then its goto enters [Menu], whose BEGIN waits.
  const int listening = Commands("AT+VRX");
  sim.SendDtmf("1");
  ASSERT_TRUE(Pump([&] { return Background(12) == Operation(); }, std::chrono::seconds(15)))
      << "the Menu section's wait is not marked\n" << EngineLog();
  EXPECT_EQ(Background(11), Section()) << "=begin of [Menu]";
  EXPECT_EQ(Background(6), QColor(Qt::white)) << "command 1 is no longer marked";
  EXPECT_EQ(Background(4), QColor(Qt::white));

  // The far end keys 22 once the line listens again: the two-key command of [Menu] runs.
  ASSERT_TRUE(Pump([&] { return Commands("AT+VRX") > listening; }, std::chrono::seconds(10)));
  sim.SendDtmf("22");
  ASSERT_TRUE(Pump([&] { return Background(13) == Section(); }, std::chrono::seconds(15))) << Shown();
  EXPECT_TRUE(Pump([&] { return Background(14) == Operation(); }, std::chrono::seconds(5))) << Shown();
  ExpectEditingOff("in the menu");

  // F9 off: "/b" (RecFile "Fax"), the call ends at once (the Menu's wait is 30 s), the editor edits
  // its script again.
  ASSERT_EQ(kx::ReadIniString("Receive", "RecFile", ""), "Fax");
  QTest::keyClick(&form, Qt::Key_F9);
  EXPECT_FALSE(form.TestRunOn());
  ASSERT_TRUE(Pump([&] { return LineIdle(Record()->lineState); }, std::chrono::seconds(10))) << Shown();
  EXPECT_TRUE(Pump([&] { return EngineLog().find("CmdLine=/b") != std::string::npos; }, std::chrono::seconds(10)));
  EXPECT_TRUE(form.AcSaveAs->isEnabled());
  EXPECT_TRUE(form.OperationAction(TOperation::SendVoice)->isEnabled());
  EXPECT_FALSE(form.RichEdit->isReadOnly());
  EXPECT_EQ(form.RichEdit->GetLine(4), "play \"menu.wav\"");
  EXPECT_EQ(Background(3), QColor(Qt::white));
  EXPECT_EQ(Background(4), QColor(Qt::white));
  EXPECT_EQ(OurEngines().size(), 1u) << "every command went to the engine that runs";

}

// A call the line answers by its ring count: the editor's keypad keys are the caller's keys, in
// order ("1" enters [Menu], "2" twice runs its command 22), and F9 off ends the call at once.
TEST_P(TestRunOnTheLine, KeypadKeysReachTheScript) {
  TScriptEdMainForm& form = *form_;
  kx::MainIni->WriteString("Receive1", "Rings", "2");
  form.AcChangeScript->trigger();
  form.activateWindow();
  QTest::keyClick(&form, Qt::Key_F9);
  ASSERT_TRUE(form.TestRunOn());
  ASSERT_TRUE(Pump([&] { return Commands("AT+FCLASS=1") > 0 && Record() && Record()->lineState == kLineStateWaiting; },
                   std::chrono::seconds(40)));
  Pump([] { return false; }, std::chrono::milliseconds(500));
  modemsim::RingPlan plan;
  plan.rings = 6;
  plan.intervalMs = 2000;
  plan.firstAfterMs = 200;
  modem_->Sim().Ring(plan);
  ASSERT_TRUE(Pump([&] { return Background(4) == Operation() && form.DigitButtons[1]->isEnabled(); },
                   std::chrono::seconds(30)))
      << Shown();
  EXPECT_TRUE(platform::IsWindow(Record()->engineWindow)) << Record()->engineWindow;
  const size_t engines = OurEngines().size();
  form.DigitButtons[1]->click();
  ASSERT_TRUE(Pump([&] { return Background(12) == Operation(); }, std::chrono::seconds(15)))
      << "the Menu section's wait is not marked\n" << Shown() << "\n" << EngineLog();
  form.DigitButtons[2]->click();
  form.DigitButtons[2]->click();
  EXPECT_EQ(OurEngines().size(), engines);
  EXPECT_EQ(form.DTMFEdit->text(), "122");
  ExpectEditingOff("keys sent");
  ASSERT_TRUE(Pump([&] { return Background(13) == Section(); }, std::chrono::seconds(15))) << Shown();
  EXPECT_TRUE(Pump([&] { return Background(14) == Operation(); }, std::chrono::seconds(5))) << Shown();
  EXPECT_EQ(Record()->lineState, kLineStateScript) << "the keys leave the call up";
  // F9 off: the call ends without waiting for the 30 s of the Menu's wait.
  QTest::keyClick(&form, Qt::Key_F9);
  EXPECT_FALSE(form.TestRunOn());
  EXPECT_TRUE(Pump([&] { return LineIdle(Record()->lineState); }, std::chrono::seconds(10))) << Shown();
  EXPECT_TRUE(Pump([&] { return EngineLog().find("CmdLine=/b") != std::string::npos; }, std::chrono::seconds(10)));
}

INSTANTIATE_TEST_SUITE_P(Languages, TestRunOnTheLine, ::testing::Values("Russian", "English"));

}  // namespace
}  // namespace scripted
