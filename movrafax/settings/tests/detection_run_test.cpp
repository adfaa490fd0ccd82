// The settings dialog with the real engine on a simulated modem: the device is listed, "Определить"
// gets the modem's chip and fax classes within its time-out, OK stores the modem's sections and the
// apply command makes the engine initialise that modem again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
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
#include "kxdrv32/core/line_record.h"
#include "movrafax/line_settings.h"
#include "movrafax/modem_list.h"
#include "movrafax/settings/param_dialog.h"
#include "movrafax/settings/settings_host.h"
#include "movrafax/state_records.h"
#include "platform/ini/ini.h"
#include "platform/shm/shared_memory.h"
#include "platform/testing/test_env.h"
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

TEST(DetectionRun, EngineOnSimulatedModemIdentifiesItAndTakesTheSettings) {
  kx::testing::App();
  platform::testing::IsolatedObjects objects;
  const std::string data = objects.folder().path() + "/data/";
  const std::string dev = objects.folder().path() + "/dev";
  std::filesystem::create_directories(data);
  std::filesystem::create_directories(dev);
  const std::string registry = objects.folder().path() + "/registry.ini";
  platform::IniFile(registry).Update([&](platform::IniEditor& e) {
    e.WriteString("SOFTWARE\\Movra\\MovraFax", "Path", std::string(KX_PROGRAM_DIR) + "/");
    e.WriteString("SOFTWARE\\Movra\\MovraFax", "DataPath", data);
  });
  ScopedEnv registryFile("KX_REGISTRY_FILE", registry);

  std::string error;
  auto modem = modemsim::PtyModem::Start(*modemsim::BuiltInModel("rockwell-voice"), &error);
  ASSERT_TRUE(modem) << error;
  std::filesystem::create_symlink(modem->DevicePath(), dev + "/ttyUSB0");
  SetModemDeviceFolders(dev, objects.folder().path() + "/tty");

  // The line answers calls: after a change the engine initialises its modem again to wait.
  std::ofstream(data + "movrafax.ini") << "[Receive1]\r\nAutoReceive=1\r\n";
  ResetStateRecords();
  kx::DataPath = data;
  kx::ProgramPath = std::string(KX_PROGRAM_DIR) + "/";
  kx::MainIni = std::make_unique<kx::TIniFile>(data + "movrafax.ini");
  // The chips kxcore32 knows for the simulated models.
  std::ofstream(data + "modems.ini") << "[Modem]\r\nModem1=Rockwell voice modem,48,87\r\n"
                                     << "Modem2=Rockwell V.253 voice modem,54,87\r\n";
  WT_LoadModemList(data + "modems.ini");
  WT_LoadLineSettings();
  std::vector<std::string> boxes;
  kx::SetMessageBoxDouble([&](const kx::TMessageBoxRequest& request) {
    boxes.push_back(request.text);
    return kx::mrOk;
  });

  platform::testing::Child engine({std::string(KX_PROGRAM_DIR) + "/kxdrv32"});
  ASSERT_TRUE(engine.started());
  platform::SharedMemory record;
  ASSERT_TRUE(PumpUntil([&] { return record.Open("MovraFax_MMF1") && record.size() >= sizeof(LineRecord); }, 20s));
  CurrentLineRecord = static_cast<LineRecord*>(record.data());
  CurrentLine = 1;

  TLineSettingsHost host;
  {
    TParamDialog dialog(host);
    dialog.Prepare(0);
    dialog.show();
    dialog.SelectNode(1);
    auto* devices = dialog.findChild<QComboBox*>("cbCOMDevice");
    ASSERT_NE(devices->findText(QString::fromStdString(dev + "/ttyUSB0")), -1) << "the device is listed";
    dialog.findChild<QRadioButton*>("rbCOM")->setChecked(true);
    devices->setCurrentIndex(devices->findText(QString::fromStdString(dev + "/ttyUSB0")));
    dialog.SelectNode(4);

    dialog.bbAutoDefClick(false);
    ASSERT_TRUE(PumpUntil([&] { return !dialog.Detection().pending(); }, std::chrono::milliseconds(kDetectionTimeoutMs + 5000)));
    EXPECT_TRUE(boxes.empty()) << boxes[0];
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
    const int initsBefore = CountInits(modem->Sim());
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(kx::ReadIniInteger("Modem1", "COMPort", 0), 1);
    EXPECT_EQ(kx::ReadIniString("Modem1", "COMDevice", ""), dev + "/ttyUSB0");
    EXPECT_EQ(kx::ReadIniInteger("Voice1", "ModemChip", -2), chip);
    EXPECT_TRUE(kx::MainIni->ValueExists("MovraDrv1", "FaxFlowControl"));
    EXPECT_EQ(kx::ReadIniInteger("Modem1", "Class", 0), -1);
    host.ApplySettings();
    EXPECT_TRUE(PumpUntil([&] { return CountInits(modem->Sim()) > initsBefore; }, 30s))
        << "the engine initialises the modem again after the apply command";
    EXPECT_TRUE(PumpUntil([&] { return CurrentLineRecord->lineState == 1; }, 30s)) << CurrentLineRecord->lineState;
  }
  if (::testing::Test::HasFailure()) {
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data + "Logs", error)) {
      std::ifstream log(entry.path());
      std::cout << "---- " << entry.path() << "\n" << log.rdbuf() << "\n";
    }
    for (const std::string& command : modem->Sim().Commands()) std::cout << "> " << command << "\n";
    std::cout << "state " << CurrentLineRecord << "\n";
    std::ifstream ini(data + "movrafax.ini");
    std::cout << "---- movrafax.ini\n" << ini.rdbuf() << "\n";
  }
  CurrentLineRecord = nullptr;
  kx::SetMessageBoxDouble({});
  kx::MainIni.reset();
  SetModemDeviceFolders("", "");
}

}  // namespace
}  // namespace movrafax
