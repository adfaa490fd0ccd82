// The settings dialog with the real engine on a simulated modem: the device is listed, "Определить"
// gets the modem's chip and fax classes within its time-out, OK stores the modem's sections and the
// apply command makes the engine initialise that modem again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/tests/widgets_test_support.h"
#include "shared_records/line_record.h"
#include "movrafax/library_binding.h"
#include "movrafax/line_settings.h"
#include "movrafax/modem_list.h"
#include "movrafax/settings/param_dialog.h"
#include "movrafax/settings/settings_host.h"
#include "movrafax/state_records.h"
#include "platform/ini/ini.h"
#include "platform/shm/shared_memory.h"
#include "platform/testing/test_env.h"
#include "movrafax/settings/tests/engine_on_modemsim.h"
#include "tools/modemsim/pty_modem.h"

namespace movrafax {
namespace {

using namespace std::chrono_literals;
using platform::testing::ScopedEnv;

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    QApplication::processEvents();
    if (done()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return done();
}

int CountInits(modemsim::ModemSim& sim) {
  int count = 0;
  for (const std::string& command : sim.Commands())
    if (command.rfind("AT+FCLASS=", 0) == 0 && command != "AT+FCLASS=?") ++count;
  return count;
}

class DetectionRun : public ::testing::Test {
 protected:
  void SetUp() override {
    kx::testing::App();
    std::filesystem::create_directories(data_);
    std::filesystem::create_directories(dev_);
    testing::RegisterSuite(registry_, data_);
    SetModemDeviceFolders(dev_, objects_.folder().path() + "/tty");
    // The line answers calls: after a change the engine initialises its modem again to wait.
    std::ofstream(data_ + "movrafax.ini") << "[Receive1]\r\nAutoReceive=1\r\n";
    ASSERT_NO_FATAL_FAILURE(testing::ProgramOnDataFolder(data_));
    // The chips kxcore32 knows for the simulated models.
    std::ofstream(data_ + "modems.ini") << "[Modem]\r\nModem1=Rockwell voice modem,48,87\r\n"
                                        << "Modem2=Rockwell V.253 voice modem,54,87\r\n";
    WT_LoadModemList(data_ + "modems.ini");
    WT_LoadLineSettings();
    kx::SetMessageBoxDouble([&](const kx::TMessageBoxRequest& request) {
      boxes_.push_back(request.text);
      return kx::mrOk;
    });
    engine_ = std::make_unique<platform::testing::Child>(std::vector<std::string>{std::string(KX_PROGRAM_DIR) + "/kxdrv32"});
    ASSERT_TRUE(engine_->started());
    ASSERT_TRUE(PumpUntil([&] { return record_.Open("MovraFax_MMF1") && record_.size() >= sizeof(LineRecord); }, 20s));
    CurrentLineRecord = static_cast<LineRecord*>(record_.data());
    CurrentLine = 1;
  }
  void TearDown() override {
    if (HasFailure()) {
      std::error_code error;
      for (const auto& entry : std::filesystem::recursive_directory_iterator(data_ + "Logs", error)) {
        std::ifstream log(entry.path());
        std::cout << "---- " << entry.path() << "\n" << log.rdbuf() << "\n";
      }
      if (modem_)
        for (const std::string& command : modem_->Sim().Commands()) std::cout << "> " << command << "\n";
    }
    engine_.reset();
    CurrentLineRecord = nullptr;
    kx::SetMessageBoxDouble({});
    kx::MainIni.reset();
    WT_FreeLibraries();
    SetModemDeviceFolders("", "");
  }
  // The modem behind the port device the dialog lists.
  void Plug(const std::string& model) { Plug(*modemsim::BuiltInModel(model)); }
  void Plug(const modemsim::Model& model) {
    std::string error;
    modem_ = modemsim::PtyModem::Start(model, &error);
    ASSERT_TRUE(modem_) << error;
    std::filesystem::create_symlink(modem_->DevicePath(), Device());
  }
  std::string Device() const { return dev_ + "/ttyUSB0"; }
  // The port chosen on the modem page and "Определить" pressed; true when the wait ended in time.
  bool Detect(TParamDialog& dialog, bool listed = true, int timeoutMs = kDetectionTimeoutMs) {
    dialog.SetDetectionTimeout(timeoutMs);
    dialog.Prepare(0);
    dialog.show();
    dialog.SelectNode(1);
    auto* devices = dialog.findChild<QComboBox*>("cbCOMDevice");
    if (listed) {
      EXPECT_NE(devices->findText(QString::fromStdString(Device())), -1) << "the device is listed";
    }
    dialog.findChild<QRadioButton*>("rbCOM")->setChecked(true);
    devices->setCurrentText(QString::fromStdString(Device()));
    dialog.SelectNode(4);
    return DetectAgain(dialog, timeoutMs);
  }
  // "Определить" pressed once more on the page as it is.
  bool DetectAgain(TParamDialog& dialog, int timeoutMs = kDetectionTimeoutMs) {
    dialog.bbAutoDefClick(false);
    return PumpUntil([&] { return !dialog.Detection().pending(); }, std::chrono::milliseconds(timeoutMs + 5000));
  }

  platform::testing::IsolatedObjects objects_;
  std::string data_ = objects_.folder().path() + "/data/";
  std::string dev_ = objects_.folder().path() + "/dev";
  std::string registry_ = objects_.folder().path() + "/registry.ini";
  ScopedEnv registryFile_{"KX_REGISTRY_FILE", registry_};
  std::unique_ptr<modemsim::PtyModem> modem_;
  std::unique_ptr<platform::testing::Child> engine_;
  platform::SharedMemory record_;
  std::vector<std::string> boxes_;
  TLineSettingsHost host_;
};

TEST_F(DetectionRun, EngineOnSimulatedModemIdentifiesItAndTakesTheSettings) {
  Plug("rockwell-voice");
  TParamDialog dialog(host_);
  ASSERT_TRUE(Detect(dialog));
  EXPECT_TRUE(boxes_.empty()) << boxes_[0];
  const int32_t chip = CurrentLineRecord->modemIdCode;
  ASSERT_GT(chip, 0) << "the engine identified the modem";
  auto* chips = dialog.findChild<QComboBox*>("cbModemChip");
  EXPECT_EQ(CurrentLineBlock.ModemChip, chip);
  EXPECT_NE(chips->currentIndex(), 0) << "the modem list has the chip " << chip;
  const int32_t classes = kx::ReadIniInteger("MovraDrv1", "EnableFaxClass", -1);
  ASSERT_GT(classes, 0) << "the engine wrote the fax classes it found";
  auto* classBox = dialog.findChild<QComboBox*>("cbModClass");
  const std::vector<TCodeItem> expected = FaxClassItems(classes);
  ASSERT_EQ(classBox->count(), static_cast<int>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(classBox->itemData(static_cast<int>(i)).toInt(), expected[i].code);

  // The user also leaves the class to the program, which the line must be set up for again.
  ASSERT_TRUE(PumpUntil([&] { return CurrentLineRecord->lineState == 1; }, 30s)) << "the line waits for calls";
  classBox->setCurrentIndex(0);
  const int initsBefore = CountInits(modem_->Sim());
  dialog.accept();
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(kx::ReadIniInteger("Modem1", "COMPort", 0), 1);
  EXPECT_EQ(kx::ReadIniString("Modem1", "COMDevice", ""), Device());
  EXPECT_EQ(kx::ReadIniInteger("Voice1", "ModemChip", -2), chip);
  EXPECT_TRUE(kx::MainIni->ValueExists("MovraDrv1", "FaxFlowControl"));
  EXPECT_EQ(kx::ReadIniInteger("Modem1", "Class", 0), -1);
  host_.ApplySettings();
  EXPECT_TRUE(PumpUntil([&] { return CountInits(modem_->Sim()) > initsBefore; }, 30s))
      << "the engine initialises the modem again after the apply command";
  EXPECT_TRUE(PumpUntil([&] { return CurrentLineRecord->lineState == 1; }, 30s)) << CurrentLineRecord->lineState;
}

// The user leaves the voice functions off on a voice modem; a second detection finds the same chip
// and says so, and the choice stays.
// The user leaves the voice functions off on a voice modem; a second detection finds the same chip
// and says so, and the choice stays. In Russian, then in English.
TEST_F(DetectionRun, DetectSaysWhatItFoundAndKeepsTheVoiceFunctionsOffWhenTheUserChoseSo) {
  Plug("rockwell-voice");
  struct Language {
    const char* name;
    const char* found;
    const char* kept;
  } languages[] = {{"Russian", "Найден голосовой модем: ", "Голосовые функции не используются, как выбрано"},
                   {"English", "Found a voice modem: ", "The voice functions stay off, as chosen"}};
  for (const Language& language : languages) {
    SCOPED_TRACE(language.name);
    kx::LanguageName = language.name;
    kx::SetLanguageFlags();
    if (language.name == std::string("English")) kx::OpenLanguageFile(std::string(KX_PROGRAM_DIR) + "/English.lng");
    TParamDialog dialog(host_);
    ASSERT_TRUE(Detect(dialog));
    auto* voiceOff = dialog.findChild<QCheckBox*>("cbDisableVoice");
    auto* said = dialog.findChild<QLabel*>("lbDetected");
    auto* chips = dialog.findChild<QComboBox*>("cbModemChip");
    ASSERT_NE(chips->currentIndex(), 0);
    EXPECT_FALSE(voiceOff->isChecked());
    EXPECT_EQ(said->text(), QString::fromUtf8(language.found) + chips->currentText());
    ASSERT_TRUE(voiceOff->isEnabled());
    voiceOff->click();
    // After a detection the engine sets its line up again; the user asks once it waits for calls.
    ASSERT_TRUE(PumpUntil([&] { return CurrentLineRecord->lineState == 1; }, 30s)) << "the line waits for calls";
    ASSERT_TRUE(DetectAgain(dialog));
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
    EXPECT_NE(chips->currentIndex(), 0);
    EXPECT_TRUE(voiceOff->isChecked()) << "the user's choice stays";
    EXPECT_EQ(said->text(), QString::fromUtf8(language.found) + chips->currentText() + ". " + QString::fromUtf8(language.kept));
    QApplication::processEvents();
    kx::testing::SaveGrab(dialog, std::string("detection_found_voice_kept_off_") + language.name);
    dialog.reject();
    ASSERT_TRUE(PumpUntil([&] { return CurrentLineRecord->lineState == 1; }, 30s)) << "the line waits for calls";
  }
  kx::LanguageName = "Russian";
  kx::SetLanguageFlags();
  kx::LangIni.reset();
}

// A fax modem that answers a bare OK to every voice command it does not know has no voice.
TEST_F(DetectionRun, AFaxModemWavingVoiceCommandsThroughIsFoundWithoutVoice) {
  std::string error;
  auto model = modemsim::ParseModel("name lax\nclasses 0,1\notherwise OK\nreply +CGMI ERROR\n"
                                    "reply I3\n  FAXLINK 336 CLASS 1 FAX MODEM V1.40\n", &error);
  ASSERT_TRUE(model) << error;
  Plug(*model);
  TParamDialog dialog(host_);
  ASSERT_TRUE(Detect(dialog));
  EXPECT_EQ(dialog.findChild<QComboBox*>("cbModemChip")->currentIndex(), 0);
  EXPECT_TRUE(dialog.findChild<QCheckBox*>("cbDisableVoice")->isChecked());
  ASSERT_FALSE(boxes_.empty());
  EXPECT_NE(boxes_[0].find("голосовые функции"), std::string::npos) << boxes_[0];
  EXPECT_EQ(dialog.findChild<QLabel*>("lbDetected")->text(), QString::fromUtf8("Найден модем без голосовых функций"));
  dialog.reject();
}

TEST_F(DetectionRun, AModemThatIsNotThereEndsTheWaitWithAMessage) {
  // Typed in: a device that is gone is not listed.
  std::filesystem::create_symlink(dev_ + "/unplugged", Device());
  TParamDialog dialog(host_);
  // The engine answers with its error, or (now and then) gives up without an answer, which the
  // dialog's time-out ends.
  ASSERT_TRUE(Detect(dialog, false, 15000)) << "no hang";
  ASSERT_EQ(boxes_.size(), 1u) << "the engine's error text or the time-out";
  EXPECT_FALSE(boxes_[0].empty());
  EXPECT_TRUE(dialog.findChild<QWidget*>("bbAutoDef")->isEnabled());
  dialog.reject();
}

TEST_F(DetectionRun, AModemAnsweringErrorToEverythingEndsTheWaitWithAMessage) {
  Plug("error-all");
  TParamDialog dialog(host_);
  // The engine gives up on such a modem without writing an answer; the dialog's time-out ends it.
  ASSERT_TRUE(Detect(dialog, true, 15000)) << "no hang";
  ASSERT_EQ(boxes_.size(), 1u) << "the engine's error text or the time-out";
  EXPECT_FALSE(boxes_[0].empty());
  EXPECT_TRUE(dialog.findChild<QWidget*>("bbAutoDef")->isEnabled());
  dialog.reject();
}

}  // namespace
}  // namespace movrafax
