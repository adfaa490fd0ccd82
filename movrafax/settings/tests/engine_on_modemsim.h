// The settings dialog beside the real engine kxdrv32, whose line is a simulated voice modem of
// tools/modemsim driven by the test: the dialog works on the engine's data folder as the main
// program does, the engine's line record is mapped for the dialogs that show it, message boxes are
// recorded, and the modem's transcript, played sound and memory are what the tests read.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/tests/widgets_test_support.h"
#include "shared_records/line_record.h"
#include "movrafax/library_binding.h"
#include "movrafax/line_settings.h"
#include "movrafax/settings/param_dialog.h"
#include "movrafax/settings/settings_host.h"
#include "movrafax/settings/tests/line_pump.h"
#include "movrafax/settings/tests/page_fixture.h"
#include "movrafax/settings_store.h"
#include "movrafax/state_records.h"
#include "movrafax/tests/run_support.h"
#include "platform/ini/ini.h"
#include "platform/shm/shared_memory.h"
#include "platform/testing/test_env.h"
#include "tests/engine_data_folder.h"
#include "tools/modemsim/pty_modem.h"
#include "tools/modemsim/script.h"

namespace movrafax::testing {

// The program's side on the data folder `data`, as the main program starts there: its state
// records fresh, its settings file, and the libraries of the build's program folder.
inline void ProgramOnDataFolder(const std::string& data) {
  ResetStateRecords();
  kx::DataPath = data;
  kx::ProgramPath = std::string(KX_PROGRAM_DIR) + "/";
  kx::MainIni = std::make_unique<kx::TIniFile>(data + "movrafax.ini");
  ASSERT_TRUE(WT_BindCore(kx::ProgramPath));
  WT_BindKxlib(kx::ProgramPath);
}

class EngineOnModemsim : public ::testing::Test {
 protected:
  void SetUp() override {
    kx::testing::App();
    std::filesystem::create_directories(data_);
    RegisterSuite(registry_, data_);
    ASSERT_NO_FATAL_FAILURE(ProgramOnDataFolder(data_));
    kx::SetMessageBoxDouble([this](const kx::TMessageBoxRequest& request) {
      boxes_.push_back(request.text);
      return answer_;
    });
    // Until the test starts the engine, a command for it would start an engine of its own.
    savedSink_ = SendLineCommand;
    SendLineCommand = [](std::string_view, int) {};
  }
  void TearDown() override {
    if (HasFailure()) {
      std::cout << kxtest::EngineLogs(data_) << "\n";
      if (modem_) std::cout << modem_->Sim().TranscriptText() << "\n";
      std::ifstream ini(data_ + "movrafax.ini");
      std::cout << "---- movrafax.ini\n" << ini.rdbuf() << "\n";
    }
    engine_.reset();
    EXPECT_TRUE(OurEngines().empty()) << "no engine but the test's own ran";
    SendLineCommand = savedSink_;
    if (TPerLineGuiRecord* gui = PerLineGui(1)) gui->LineView = nullptr;
    CurrentLineRecord = nullptr;
    kx::SetMessageBoxDouble({});
    kx::MainIni.reset();
    WT_FreeLibraries();
    UseLanguage("Russian");
  }

  // The modem of `model` behind the device the line's settings name.
  void Plug(const char* model) {
    std::string error;
    modem_ = modemsim::PtyModem::Start(*modemsim::BuiltInModel(model), &error);
    ASSERT_TRUE(modem_) << error;
    std::filesystem::create_symlink(modem_->DevicePath(), Device());
  }
  std::string Device() const { return objects_.folder().path() + "/ttyS0"; }
  modemsim::ModemSim& Sim() { return modem_->Sim(); }

  // movrafax.ini of a voice line waiting for calls on the modem, then `rows` (a later row wins).
  void WriteLineSettings(int chip, int formatRow, const std::vector<std::array<std::string, 3>>& rows) {
    std::vector<std::array<std::string, 3>> all = {
        {"Modem1", "COMPort", "1"},          {"Modem1", "COMDevice", Device()},
        {"Modem1", "Protocol", "1"},         {"MovraDrv1", "ResetSpeed", "19200"},
        {"MovraDrv1", "ModemCmdPause", "20"}, {"MovraDrv1", "FaxFlowControl", "2"},
        {"MovraDrv1", "MinRecTime", "1"},    {"Receive1", "RecPath", data_ + "In/"},
        {"Receive1", "AutoReceive", "1"},    {"Voice1", "ModemChip", std::to_string(chip)},
        {"Voice1", "UseKXFunctions", "1"},   {"Voice1", "QualityM", std::to_string(formatRow)},
        {"Tips", "HideTips103", "1"}};
    all.insert(all.end(), rows.begin(), rows.end());
    std::filesystem::create_directories(data_ + "In");
    ASSERT_TRUE(platform::IniFile(data_ + "movrafax.ini").Update([&](platform::IniEditor& e) {
      for (const auto& [section, key, value] : all) e.WriteString(section, key, value);
    }));
  }

  // The engine started on the data folder, its line record mapped; true once the line waits.
  void StartEngine() {
    engine_ = std::make_unique<platform::testing::Child>(std::vector<std::string>{std::string(KX_PROGRAM_DIR) + "/kxdrv32"});
    ASSERT_TRUE(engine_->started());
    ASSERT_TRUE(Pump([&] { return record_.Open("MovraFax_MMF1") && record_.size() >= sizeof(LineRecord); },
                     std::chrono::seconds(20)));
    CurrentLineRecord = static_cast<LineRecord*>(record_.data());
    CurrentLine = 1;
    PerLineGui(1)->LineView = CurrentLineRecord;
    SendLineCommand = savedSink_;
    ASSERT_TRUE(WaitLineState(1)) << "the line waits for calls";
  }
  bool WaitLineState(int state, int seconds = 60) {
    return Pump([&] { return CurrentLineRecord && CurrentLineRecord->lineState == state; }, std::chrono::seconds(seconds));
  }

  // How often the engine took the command to read its settings again.
  int SettingsApplied() const { return kxtest::EngineCommandsTaken(data_, "/c"); }

  // The settings dialog opened on the file, `page` shown (none: the first page), `edit` done as
  // a user does, then OK; a running engine is told to read the settings again, and has taken it.
  void InTheDialog(const char* page, const std::function<void(TParamDialog&)>& edit) {
    const int applied = SettingsApplied();
    ASSERT_NO_FATAL_FAILURE(EditOnPage(host_, page, edit, boxes_));
    if (engine_) {
      host_.ApplySettings();
      ASSERT_TRUE(Pump([&] { return SettingsApplied() > applied; }, std::chrono::seconds(30))) << "the engine takes the settings";
    }
  }
  template <typename T>
  static T* C(QWidget& parent, const char* name) {
    T* control = parent.findChild<T*>(name);
    EXPECT_NE(control, nullptr) << name;
    return control;
  }

  // A scenario of modemsim's script language, from now.
  void Script(const std::string& text) {
    std::string error;
    ASSERT_TRUE(modemsim::ApplyScript(Sim(), text, &error)) << error;
  }
  // The lines the modem sent that begin with `prefix`, from transcript entry `from` up to the
  // first command that begins with `command` (all of them when it never came).
  int SentBefore(size_t from, const std::string& prefix, const std::string& command) {
    const std::vector<modemsim::TranscriptEntry> entries = Sim().Transcript();
    int count = 0;
    for (size_t i = from; i < entries.size(); ++i) {
      if (entries[i].dir == '>' && entries[i].text.rfind(command, 0) == 0) break;
      if (entries[i].dir == '<' && entries[i].text.rfind(prefix, 0) == 0) ++count;
    }
    return count;
  }
  // Whether a command that begins with `command` comes after transcript entry `from`, within
  // `seconds`.
  bool CommandAfter(size_t from, const std::string& command, int seconds) {
    return Pump(
        [&] {
          const std::vector<modemsim::TranscriptEntry> entries = Sim().Transcript();
          for (size_t i = from; i < entries.size(); ++i)
            if (entries[i].dir == '>' && entries[i].text.rfind(command, 0) == 0) return true;
          return false;
        },
        std::chrono::seconds(seconds));
  }
  std::string Key(const char* section, const char* key) const {
    return platform::IniFile(data_ + "movrafax.ini").ReadString(section, key, "<absent>", 1024);
  }
  std::vector<TLogRecord> Records() const { return kxtest::LogBookRecords(data_); }
  // The log book holds `count` records and the line waits again.
  bool CallLogged(size_t count) {
    return Pump([&] { return Records().size() >= count; }, std::chrono::seconds(90)) && WaitLineState(1);
  }

  static void UseLanguage(const char* language) {
    kx::LanguageName = language;
    kx::SetLanguageFlags();
    if (std::string(language) == "English") kx::OpenLanguageFile(std::string(KX_PROGRAM_DIR) + "/English.lng");
    else kx::LangIni.reset();
  }
  // A tone of `seconds` as a wave file the engine plays.
  std::string Tone(const char* name, int seconds) const {
    const std::string file = objects_.folder().path() + "/" + name + ".wav";
    const std::string command = "sox -n -r 8000 -b 16 -c 1 " + file + " synth " + std::to_string(seconds) +
                                " sine 300:900 vol 0.5";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return file;
  }

  platform::testing::IsolatedObjects objects_;
  std::string data_ = objects_.folder().path() + "/data/";
  std::string registry_ = objects_.folder().path() + "/registry.ini";
  platform::testing::ScopedEnv registryFile_{"KX_REGISTRY_FILE", registry_};
  std::unique_ptr<modemsim::PtyModem> modem_;
  std::unique_ptr<platform::testing::Child> engine_;
  platform::SharedMemory record_;
  std::vector<std::string> boxes_;
  int answer_ = kx::mrYes;
  TLineSettingsHost host_;
  TLineCommandSink savedSink_;
};

}  // namespace movrafax::testing
