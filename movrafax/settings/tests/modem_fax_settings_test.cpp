/*
 * Checks how the modem and fax settings get from the INI file to the page and back, along with the
 * lists, captions and device search the dialog shows. Settings are loaded into a plain structure,
 * a changed copy is compared with the loaded one, and the differences collect in a batch that
 * reaches the file only on Commit. The list and text helpers are called directly, with no files.
 * The device tests build a small folder tree in place of the system's, and the detection tests
 * play the engine by writing answers into the line record that the wait polls.
 */
#include "movrafax/settings/modem_fax_settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>

#include "movrafax/settings/modem_detection.h"
#include "movrafax/settings/settings_tree.h"
#include "movrafax/tests/settings_fixture.h"
#include "shared_records/line_record.h"

namespace movrafax {
namespace {

using testing::SettingsFixture;

class ModemFaxSettingsTest : public SettingsFixture {};

TEST_F(ModemFaxSettingsTest, EmptyFileLoadsThePagesDefaults) {
  const TModemFaxSettings v = LoadModemFaxSettings();
  EXPECT_EQ(v, TModemFaxSettings{});
  // The comparison above would still hold if a default changed in the structure and the loader
  // alike; these numbers pin the values themselves.
  EXPECT_EQ(v.ComPort, 0);
  EXPECT_EQ(v.FaxClass, 1);
  EXPECT_EQ(v.MinRecRate, 4);
  EXPECT_EQ(v.WaitConnect, 30);
  EXPECT_EQ(v.SpeakerVolume, 1);
}

TEST_F(ModemFaxSettingsTest, LoadRulesNormaliseStoredValues) {
  folder_.Write("movrafax.ini",
                "[MovraDrv1]\nFaxFlowControl=7\nHandSend=X3D\nECM64=5\nECMMaxRepOut=100\n"
                "[MovraDrv]\nFTTOn=4\nMCFOn=9\n[Modem1]\nDirection=3\nSpeakerVolume=9\n");
  const TModemFaxSettings v = LoadModemFaxSettings();
  // An unknown flow control falls back to 0 instead of the nearest valid value, while the counts
  // below are brought down: 100 repeats to 20 and volume 9 to 3.
  EXPECT_EQ(v.FaxFlowControl, 0);
  EXPECT_EQ(v.HandSend, "ATX3D");
  EXPECT_EQ(v.ECM64, 1);
  EXPECT_EQ(v.ECMMaxRepOut, 20);
  EXPECT_EQ(v.FTTOn, 1);
  EXPECT_EQ(v.MCFOn, 1);
  EXPECT_EQ(v.Direction, 1);
  EXPECT_EQ(v.SpeakerVolume, 3);
}

TEST_F(ModemFaxSettingsTest, SaveWritesChangedAndAbsentKeysAndKeepsKeysWrittenMeanwhile) {
  folder_.Write("movrafax.ini", "[Modem1]\nClass=1\n[MovraDrv1]\nEnableFaxClass=15\n");
  const TModemFaxSettings loaded = LoadModemFaxSettings();
  // The engine's detection writes while the dialog is open; the user changes only the port.
  folder_.Write("movrafax.ini", "[Modem1]\nClass=3\n[MovraDrv1]\nEnableFaxClass=45\n");
  // The copy still holds Class 1, the value loaded, though the file now says 3. Saving compares
  // the copy with what was loaded, not with the file, so Class counts as untouched and the 3
  // survives.
  TModemFaxSettings current = loaded;
  current.ComPort = 2;
  TSettingsBatch batch;
  SaveModemFaxSettings(loaded, current, batch, false);
  ASSERT_TRUE(batch.Commit(IniPath(), nullptr));
  const std::string ini = Ini();
  EXPECT_NE(ini.find("Class=3"), std::string::npos) << ini;
  EXPECT_NE(ini.find("EnableFaxClass=45"), std::string::npos) << ini;
  EXPECT_NE(ini.find("COMPort=2"), std::string::npos) << ini;
  EXPECT_NE(ini.find("SpeakerVolume=1"), std::string::npos) << "absent keys are written: " << ini;
  // A second identical save leaves the file untouched.
  const auto time = IniTime();
  TSettingsBatch again;
  SaveModemFaxSettings(current, current, again, false);
  ASSERT_TRUE(again.Commit(IniPath(), nullptr));
  // With nothing changed and no key absent, Commit must not rewrite the file, so its time stays
  // the same.
  EXPECT_EQ(IniTime(), time);
}

TEST_F(ModemFaxSettingsTest, JobLimitsOnlyTouchTheirKeys) {
  TModemFaxSettings loaded;
  LoadJobLimits(loaded);
  TSettingsBatch batch;
  // The same structure is passed twice, so no value counts as changed; the keys are written
  // because the file lacks them. The last argument narrows the save to the job limits.
  SaveModemFaxSettings(loaded, loaded, batch, true);
  ASSERT_TRUE(batch.Commit(IniPath(), nullptr));
  // The whole file is compared, which also proves that no modem or driver section was written.
  EXPECT_EQ(Ini(),
            "[Send]\nInterval=0\nRepeat=25\nNEr15=3\nNEr16=10\nNEr18=10\nNEr20=2\nNEr76=1\n"
            "NErXX=3\nNEr66=0\n\n[Send1]\nPause=0\n");
}

TEST_F(ModemFaxSettingsTest, CommitToAnUnwritableFileFailsAndReportsIt) {
  // A directory under the INI's name makes the write fail.
  std::filesystem::create_directories(IniPath());
  TSettingsBatch batch;
  batch.Always("Modem1", "Class", "2");
  int error = 0;
  EXPECT_FALSE(batch.Commit(IniPath(), &error));
  EXPECT_NE(error, 0);
}

TEST(FaxClassList, ItemsFollowTheDetectedClasses) {
  // Code 0 leads each list, even for an empty mask. The third mask lacks 0x02 and so loses code 2,
  // while its 0x20 adds no entry. Code 4 stands between 1 and 2, so a position in the list is not
  // the code.
  struct Case {
    int32_t mask;
    std::vector<int32_t> codes;
  } cases[] = {{15, {0, 1, 4, 2, 3}}, {0, {0}}, {0x01 | 0x04 | 0x08 | 0x20, {0, 1, 4, 3}}, {0x10 | 0x02, {0, 2, 5}}};
  for (const Case& c : cases) {
    std::vector<int32_t> codes;
    for (const TCodeItem& item : FaxClassItems(c.mask)) codes.push_back(item.code);
    EXPECT_EQ(codes, c.codes) << c.mask;
  }
  EXPECT_EQ(FaxClassItems(0)[0].text, "Нет");
  // A code the list does not hold selects the first entry. Below, code 3 is found at position 4
  // because of the order shown above.
  EXPECT_EQ(FaxClassIndex(FaxClassItems(15), -1), 0);
  EXPECT_EQ(FaxClassIndex(FaxClassItems(15), 3), 4);
}

TEST(RateLists, V34RatesOnlyForClassesThatCarryThem) {
  // 45 is 0x2D and has bit 0x20, which 15 lacks. The bit is not enough by itself: class 1 gets no
  // V.34 rates under the same mask.
  EXPECT_TRUE(OffersV34(45, 4));
  EXPECT_FALSE(OffersV34(45, 1));
  EXPECT_FALSE(OffersV34(15, 4));
  const std::vector<TCodeItem> v34 = RateItems(true, true);
  // One leading entry plus the 14 V.34 rates, 33600 down to 2400 in steps of 2400.
  ASSERT_EQ(v34.size(), 15u);
  EXPECT_EQ(v34[1].text, "33600");
  EXPECT_EQ(v34[1].code, 114);
  EXPECT_EQ(v34.back().text, "2400");
  const std::vector<TCodeItem> basic = RateItems(false, false);
  ASSERT_EQ(basic.size(), 4u);
  EXPECT_EQ(basic[0].text, "9600");
  EXPECT_EQ(basic[3].text, "2400");
  EXPECT_EQ(SelectRate(basic, 103, false), 3) << "a code the list lacks selects the lowest rate";
  // In a list with the leading entry, the same unknown code selects that entry instead of the
  // lowest rate.
  EXPECT_EQ(SelectRate(RateItems(true, false), 103, true), 0);
}

// The maximum list has a leading "no limit" entry, so a rate stands one place lower in the minimum
// list: 4800 is 3 in one and 2 in the other. A result of -1 means the other list keeps its
// selection.
TEST(RateLists, MinimumNeverAboveMaximum) {
  // Maximum 4800 (index 3) with minimum 9600 (index 0): the minimum becomes 4800 (index 2).
  EXPECT_EQ(MinimumAfterMaximumChange(3, 0), 2);
  // No limit leaves any minimum.
  EXPECT_EQ(MinimumAfterMaximumChange(0, 0), -1);
  // Minimum 2400 (3) with maximum 9600 (1): the maximum stays.
  EXPECT_EQ(MaximumAfterMinimumChange(1, 3), -1);
  // Minimum 9600 (0) with maximum 2400 (4): the maximum becomes 9600 (1).
  EXPECT_EQ(MaximumAfterMinimumChange(4, 0), 1);
}

TEST(PageHelpers, TextsAndCommands) {
  EXPECT_EQ(NormalisedHandSend("X3D"), "ATX3D");
  // The prefix is recognised in lower case too, and the command is then left exactly as typed.
  EXPECT_EQ(NormalisedHandSend("at+fdt"), "at+fdt");
  EXPECT_EQ(FilterDialtoneChars("1W,x"), "W,");
  EXPECT_EQ(FormatMsAsSeconds(1250), "1.25 s");
  EXPECT_EQ(FormatMsAsSeconds(600), "0.60 s");
  EXPECT_EQ(FormatMsAsSeconds(3000), "3.00 s");
  EXPECT_EQ(ProtocolFileName(3), "protcom3.txt");
  // 0x2f is 15 with bit 0x20 added, and that bit alone turns the result from 0 into 2 for the same
  // flag.
  EXPECT_EQ(FlowControlAfterDetection(0x2f, true), 2);
  EXPECT_EQ(FlowControlAfterDetection(15, true), 0);
  EXPECT_EQ(FlowControlAfterDetection(15, false), 1);
}

TEST(SettingsTree, NodesAndCaptions) {
  const std::vector<TSettingsNode> plain = BuildSettingsTree(false, false);
  ASSERT_EQ(plain.size(), 65u);
  EXPECT_EQ(plain[5].text, "Папки и файлы");
  EXPECT_EQ(plain[2].caption, "Модем — Взаимодействие с модемом — Дополнительные");
  EXPECT_EQ(plain[0].page, "");
  const std::vector<TSettingsNode> clock = BuildSettingsTree(true, true);
  ASSERT_EQ(clock.size(), 66u);
  // The first argument inserts one node at position 5, which moves the later ones down by one and
  // makes 66 out of 65. The second argument only picks which page that node opens.
  EXPECT_EQ(clock[5].page, "shMdm3");
  EXPECT_EQ(clock[5].caption, "Модем — Автономный режим");
  EXPECT_EQ(BuildSettingsTree(true, false)[5].page, "shMdm4");
  EXPECT_EQ(clock[17].caption, "Прием — Автоматический — Действия после приема");
  EXPECT_EQ(clock[18].caption, "Прием — Автоматический — Действия после приема — Почтовый сервер");
  EXPECT_EQ(clock[61].caption, "Разное — Регистрация звонков — Общие");
  EXPECT_EQ(clock[50].text, "Квитанция сеанса передачи");
}

class ModemDevicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running side by side out of each other's tree. Creating a
    // link that already exists throws, so TearDown has to remove everything.
    root_ = std::filesystem::temp_directory_path() / ("kx-devs-" + std::to_string(getpid()));
    std::filesystem::create_directories(root_ / "dev/serial/by-id");
    std::filesystem::create_directories(root_ / "tty/ttyS0");
    std::filesystem::create_directories(root_ / "tty/ttyS1");
    std::ofstream(root_ / "tty/ttyS0/type") << "4\n";
    // Linux reports type 0 for a serial port with no UART behind it, so ttyS1 must be missing from
    // the list although its device exists.
    std::ofstream(root_ / "tty/ttyS1/type") << "0\n";
    // Character devices stand in by links to /dev/null.
    for (const char* name : {"ttyS0", "ttyS1", "ttyUSB0", "ttyACM0"})
      std::filesystem::create_symlink("/dev/null", root_ / "dev" / name);
    std::filesystem::create_symlink("/dev/null", root_ / "dev/serial/by-id/usb-Modem_1234-if00");
    std::ofstream(root_ / "dev/ttyUSB9");  // a plain file is no device
    SetModemDeviceFolders((root_ / "dev").string(), (root_ / "tty").string());
  }
  void TearDown() override {
    // The folders are set for the whole process, so they are reset before the tree they point to
    // is deleted.
    SetModemDeviceFolders("", "");
    std::filesystem::remove_all(root_);
  }
  std::filesystem::path root_;
};

TEST_F(ModemDevicesTest, ListsUartsUsbModemsAndStableNames) {
  const std::string dev = (root_ / "dev").string();
  // The order is part of the check: UARTs, USB serial, ACM, then the stable names.
  EXPECT_EQ(ListModemDevices(""), (std::vector<std::string>{dev + "/ttyS0", dev + "/ttyUSB0", dev + "/ttyACM0",
                                                            dev + "/serial/by-id/usb-Modem_1234-if00"}));
  // A stored device that the search does not find is put first, so the user's choice stays in the
  // list. One that was found is not repeated, hence still four entries in the last check.
  const std::vector<std::string> withStored = ListModemDevices("/dev/pts/7");
  ASSERT_EQ(withStored.size(), 5u);
  EXPECT_EQ(withStored[0], "/dev/pts/7");
  EXPECT_EQ(ListModemDevices(dev + "/ttyUSB0").size(), 4u);
}

class DetectionTest : public SettingsFixture {
 protected:
  DetectionTest() { CurrentLineRecord = &record_; CurrentLine = 1; }
  ~DetectionTest() override { CurrentLineRecord = nullptr; }
  LineRecord record_{};
};

TEST_F(DetectionTest, AnswerOrTimeOutEndTheWait) {
  TModemDetection detection;
  EXPECT_EQ(detection.Tick(), TModemDetection::TState::Idle);
  detection.Start(false, 550);
  // Start writes 255 as the mark for "no answer yet"; the wait goes on while the record holds it.
  EXPECT_EQ(record_.modemIdCode, 255);
  EXPECT_EQ(commands, std::vector<std::string>{"1: /i"});
  EXPECT_EQ(detection.Tick(), TModemDetection::TState::Waiting);
  // The class is filled in before the id, since the id leaving 255 is what ends the wait.
  record_.faxClass = 4;
  record_.modemIdCode = 48;
  EXPECT_EQ(detection.Tick(), TModemDetection::TState::Answered);
  EXPECT_EQ(detection.answer(), 48);
  EXPECT_EQ(detection.faxClass(), 4);

  detection.Start(false, 550);
  int ticks = 0;
  while (detection.Tick() == TModemDetection::TState::Waiting && ticks < 100) ++ticks;
  // The timed-out state lasts: this is one more tick after the one that ended the loop.
  EXPECT_EQ(detection.Tick(), TModemDetection::TState::TimedOut);
  // 550 / 55 is 10 ticks. The first nine return Waiting and are counted; the tenth ends the wait
  // and is not. The bound of 100 only keeps a wait that never ends from hanging the test.
  EXPECT_EQ(ticks, 9) << "550 ms in 55 ms ticks";
  // An old answer left in the record is overwritten by Start, so it has to be written again below
  // to count. Negative codes are answers as well.
  record_.modemIdCode = -71;
  detection.Start(false, 550);
  record_.modemIdCode = -71;
  EXPECT_EQ(detection.Tick(), TModemDetection::TState::Answered);
  EXPECT_EQ(detection.answer(), -71);
}

}  // namespace
}  // namespace movrafax
