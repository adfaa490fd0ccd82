// A temporary data folder with movrafax.ini opened as the program's settings file, fresh state
// records, answered message boxes and a recorder in place of the engine command sender.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/tests/lang_test_support.h"
#include "movrafax/settings_store.h"
#include "movrafax/state_records.h"

namespace movrafax::testing {

class SettingsFixture : public ::testing::Test {
 protected:
  SettingsFixture() {
    ResetStateRecords();
    ForgetAbsentDefaults();
    savedDataPath_ = kx::DataPath;
    kx::DataPath = folder_.path();
    kx::MainIni = std::make_unique<kx::TIniFile>(IniPath());
    savedSink_ = SendLineCommand;
    SendLineCommand = [this](std::string_view command, int line) {
      commands.push_back(std::to_string(line) + ":" + std::string(command));
    };
    kx::SetMessageBoxDouble([this](const kx::TMessageBoxRequest& request) {
      boxes.push_back(request.text);
      return answer;
    });
  }
  ~SettingsFixture() override {
    // The box double and the command recorder both capture this, so they go first, before the
    // members they write to are destroyed.
    kx::SetMessageBoxDouble({});
    SendLineCommand = savedSink_;
    kx::MainIni.reset();
    kx::DataPath = savedDataPath_;
    ForgetAbsentDefaults();
    ResetStateRecords();
  }
  std::string IniPath() const { return folder_.path() + "movrafax.ini"; }
  std::string Ini() const { return folder_.ReadUtf8("movrafax.ini"); }
  std::filesystem::file_time_type IniTime() const { return std::filesystem::last_write_time(IniPath()); }

  kx::testing::LangFolder folder_;
  std::vector<std::string> commands;
  std::vector<std::string> boxes;
  int answer = kx::mrNo;

 private:
  std::string savedDataPath_;
  TLineCommandSink savedSink_;
};

}  // namespace movrafax::testing
