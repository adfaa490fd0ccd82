// Settings profiles, the warning tips and the engine's autostart entry.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "client/common/record_file.h"
#include "movrafax/engine_autostart.h"
#include "movrafax/main_program_actions.h"
#include "movrafax/main_texts.h"
#include "movrafax/program_settings.h"
#include "movrafax/redefine_rules.h"
#include "movrafax/settings_profiles.h"
#include "movrafax/state_records.h"
#include "movrafax/tests/settings_fixture.h"
#include "platform/ini/ini.h"
#include "platform/lock/file_lock.h"
#include "platform/process/run_command.h"

namespace movrafax {
namespace {

namespace fs = std::filesystem;

// Runs the settings code on real files in the fixture's temporary folder, then compares the bytes,
// permission bits and ini values found there. What would reach the user or the system is replaced:
// tip boxes and sounds by hooks, systemctl by a command runner, pkexec by a script on PATH. These
// replacements, the environment variables and the program path are process-wide, so the fixtures
// and tests put them back for whatever runs next.
std::string Bytes(const std::string& file) {
  std::string bytes;
  kx::ReadWholeFile(file, bytes);
  return bytes;
}

// Gives the permission bits without the file type. The struct starts zeroed, so a file that stat
// cannot find gives 0.
int Mode(const std::string& file) {
  struct stat st {};
  stat(file.c_str(), &st);
  return st.st_mode & 0777;
}

class ProfilesTest : public testing::SettingsFixture {
 protected:
  ProfilesTest() {
    fs::create_directories(ProfileFolder());
    // Rings and Password stand for the settings a restore brings back from the profile. RecFile
    // and RecordNumber are the counters it has to leave at their current values.
    kx::MainIni->WriteString("Receive1", "Rings", "2:0;99:0");
    kx::MainIni->WriteString("EMail", "Password", "encoded");
    kx::MainIni->WriteString("Receive", "RecFile", "f0000005.tif");
    kx::MainIni->WriteInteger("Receive", "RecordNumber", 5);
  }
};

TEST_F(ProfilesTest, ASavedProfileIsAPrivateByteCopy) {
  // The constructor has already created the profile folder, so an empty folder also has to count
  // as no profiles.
  EXPECT_FALSE(HasSavedProfiles()) << "nothing to restore on a fresh data folder";
  const std::string profile = ProfileFolder() + "night.pfl";
  ASSERT_TRUE(SaveSettingsProfile(profile));
  EXPECT_EQ(Bytes(profile), Bytes(IniPath()));
  EXPECT_EQ(Mode(profile), 0600);
  EXPECT_TRUE(HasSavedProfiles());
}

TEST_F(ProfilesTest, ARestoreKeepsTheReceivedFileCountersAndTheOthersKeys) {
  const std::string profile = ProfileFolder() + "night.pfl";
  ASSERT_TRUE(SaveSettingsProfile(profile));
  kx::MainIni->WriteString("Receive1", "Rings", "5:0;99:0");
  // Files were received since the profile was saved.
  kx::MainIni->WriteString("Receive", "RecFile", "f0000009.tif");
  // The profile has no WavFile key at all, so the restore must keep a key that the profile lacks,
  // as well as prefer the current RecFile and RecordNumber over the profile's 5.
  kx::MainIni->WriteString("Receive", "WavFile", "v0000003.wav");
  kx::MainIni->WriteInteger("Receive", "RecordNumber", 9);
  ASSERT_TRUE(WT_RestoreIniFile(profile));
  EXPECT_EQ(kx::ReadIniString("Receive1", "Rings", ""), "2:0;99:0");
  EXPECT_EQ(kx::ReadIniString("Receive", "RecFile", ""), "f0000009.tif");
  EXPECT_EQ(kx::ReadIniString("Receive", "WavFile", ""), "v0000003.wav");
  EXPECT_EQ(kx::ReadIniInteger("Receive", "RecordNumber", 0), 9);
  EXPECT_EQ(kx::ReadIniString("EMail", "Password", ""), "encoded");
  // Only the bits of group and others are tested: 0600 & 077 is 0, while 0640 & 077 would leave
  // 040.
  EXPECT_EQ(Mode(IniPath()) & 077, 0);
  // No working file with ".restore" in its name may stay beside movrafax.ini. The iterator does
  // not go down into subfolders.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder_.path()))
    EXPECT_EQ(entry.path().filename().string().find(".restore"), std::string::npos) << entry.path();
}

TEST_F(ProfilesTest, AFailedRestoreLeavesTheFileAsItWas) {
  const std::string before = Bytes(IniPath());
  EXPECT_FALSE(RestoreSettingsProfile(ProfileFolder() + "missing.pfl"));
  EXPECT_EQ(Bytes(IniPath()), before);
  // A restore waits for the lock another writer holds, and does not break in.
  platform::IniFile ini(IniPath());
  const std::string profile = ProfileFolder() + "p.pfl";
  ASSERT_TRUE(SaveSettingsProfile(profile));
  EXPECT_TRUE(ini.Update([&](platform::IniEditor& editor) {
    editor.WriteString("User", "Seen", "1");
  }));
  EXPECT_TRUE(RestoreSettingsProfile(profile));
}

class TipsTest : public testing::SettingsFixture {
 protected:
  TipsTest() {
    saved_ = TipHooks;
    // Both hooks capture this, so the destructor has to put the saved ones back before the object
    // goes.
    TipHooks.box = [this](int32_t tip, int32_t, int32_t, const std::string& text) {
      shown.push_back(std::to_string(tip) + ":" + text);
      return boxAnswer;
    };
    TipHooks.sound = [this](int sound) { sounds.push_back(sound); };
  }
  ~TipsTest() override { TipHooks = saved_; }
  std::vector<std::string> shown;
  std::vector<int> sounds;
  int boxAnswer = 6;
  TTipHooks saved_;
};

TEST_F(TipsTest, AHiddenTipReturnsItsLastAnswerSilently) {
  kx::MainIni->WriteBool("Tips", "HideTips2", true);
  kx::MainIni->WriteInteger("Tips", "LastRes2", 7);
  EXPECT_EQ(WT_ShowTip(2), 7);
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(sounds.empty());
  // The ini keys end in the tip's number, so hiding tip 2 leaves tip 102 visible: the box hook
  // runs, its boxAnswer of 6 comes back, and one sound is played.
  EXPECT_EQ(WT_ShowTip(102), 6);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("\"Прием — Автоматический\""), std::string::npos);
  EXPECT_EQ(sounds, std::vector<int>{7});
}

TEST_F(TipsTest, TipTwoOnlyWhileAnsweringAutomatically) {
  CurrentLineBlock.AutoReceive = false;
  // boxAnswer is still 6 here, so the 7 cannot have come from the box.
  EXPECT_EQ(WT_AskKeepAutoReceive(nullptr), 7);
  EXPECT_TRUE(shown.empty());
  CurrentLineBlock.AutoReceive = true;
  boxAnswer = 2;
  EXPECT_EQ(WT_AskKeepAutoReceive(nullptr), 2);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "2:Режим автоматического приема остался включенным. Оставить этот режим активным?");
  // The exact text above was read with AutoRun absent from the ini. Once it is set, the text of
  // the same tip also speaks of a restart.
  kx::MainIni->WriteBool("User", "AutoRun", true);
  EXPECT_NE(WT_TipText(2).find("перезагрузки"), std::string::npos);
}

TEST(MainTextsTest, NamesOfKeysPartsAndRings) {
  // The numbers are virtual-key codes: 97 is the keypad's 1, whose brackets tell it from the digit
  // row, and 200, which has no name here, gives an empty string.
  const std::pair<int, std::string> keys[] = {{8, "BackSpace"}, {65, "A"}, {48, "0"},  {97, "[1]"},  {106, "[*]"},
                                              {112, "F1"},      {123, "F12"}, {145, "ScrollLock"}, {200, ""}};
  for (const auto& [key, name] : keys) EXPECT_EQ(WT_KeyName(key), name) << key;
  EXPECT_EQ(WT_AnswerPartName(102), "Запись");
  EXPECT_EQ(WT_AnswerPartName(6), "");
  EXPECT_EQ(WT_RingTypeName(3), "Тип 3 (C)");
  EXPECT_NE(WT_TipText(101, 1, 2).find("линии 1, совпадает с модемом, назначенным для линии 2."), std::string::npos);
  EXPECT_EQ(WT_TipText(5), "");
}

class AutostartTest : public testing::SettingsFixture {
 protected:
  AutostartTest() {
    // The value is copied into a string at once, because the setenv below may invalidate the
    // pointer. Unset and empty are both kept as an empty string, and the destructor then unsets
    // the variable.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    savedConfig_ = old ? old : "";
    setenv("XDG_CONFIG_HOME", (folder_.path() + "config").c_str(), 1);
    savedProgram_ = kx::ProgramPath;
    // The space in the folder's name makes the quotes around the path in the Exec line matter.
    kx::ProgramPath = folder_.path() + "program dir/";
  }
  ~AutostartTest() override {
    kx::ProgramPath = savedProgram_;
    if (savedConfig_.empty())
      unsetenv("XDG_CONFIG_HOME");
    else
      setenv("XDG_CONFIG_HOME", savedConfig_.c_str(), 1);
  }
  std::string savedConfig_, savedProgram_;
};

TEST_F(AutostartTest, AutoRunWritesAValidEntryAndOffRemovesOnlyIt) {
  const std::string folder = folder_.path() + "config/autostart/";
  fs::create_directories(folder);
  std::ofstream(folder + "other.desktop") << "[Desktop Entry]\n";
  Settings.ServiceMode = false;
  Settings.AutoRun = true;
  WT_ApplyEngineAutostart();
  const std::string entry = StartupShortcutFile();
  EXPECT_EQ(entry, folder + "MovraDrv.desktop");
  EXPECT_NE(Bytes(entry).find("Exec=\"" + folder_.path() + "program dir/kxdrv32\"\n"), std::string::npos);
  // The entry is validated only where the tool is installed; elsewhere the test rests on the Exec
  // line checked above.
  if (system("command -v desktop-file-validate >/dev/null 2>&1") == 0) {
    EXPECT_EQ(system(("desktop-file-validate '" + entry + "'").c_str()), 0);
  }
  Settings.AutoRun = false;
  WT_ApplyEngineAutostart();
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_TRUE(fs::exists(folder + "other.desktop"));
  Settings = TProgramSettings{};
}

// In service mode without the right to change the system's services, the start type goes to the
// privileged helper's fixed action through pkexec (here one on PATH that writes down its argv).
TEST_F(AutostartTest, ServiceModeWithoutTheRightAsksThePrivilegedHelper) {
  const std::string bin = folder_.path() + "bin/";
  // A unit folder nobody may write to, root included: there is none.
  const std::string units = folder_.path() + "no units/";
  fs::create_directories(bin);
  // The script takes a lock on descriptor 9, so calls that overlap run one after another. Each
  // writes the old log and its own arguments to a .tmp file and renames it, so the polling below
  // cannot read a half-written log.
  const std::string log = folder_.path() + "pkexec.log";
  // Each call adds its argv to the log, which appears whole.
  std::ofstream(bin + "pkexec") << "#!/bin/sh\nexec 9>'" << log << ".lock'\nflock 9\n{ cat '" << log
                                << "' 2>/dev/null; printf '%s\\n' \"$@\"; } > '" << log << ".tmp' && mv '" << log
                                << ".tmp' '" << log << "'\n";
  fs::permissions(bin + "pkexec", fs::perms::owner_all);
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
  // The test's folder goes in front, so its pkexec is found before the system's.
  setenv("PATH", (bin + ":" + path).c_str(), 1);
  setenv("KX_SYSTEMD_UNIT_DIR", units.c_str(), 1);
  // What systemd says of the unit's start type; nothing at first (the real one is never asked).
  static std::string enabledState;
  // Being static, the string can be read by the runner without a capture, but it would also keep
  // its value if the test were repeated in the same process.
  enabledState.clear();
  platform::SetCommandRunner([](const std::vector<std::string>& argv, platform::CommandOutput* output) {
    const bool isEnabled = argv.size() > 1 && argv[0] == "systemctl" && argv[1] == "is-enabled";
    if (isEnabled && output) output->out = enabledState;
    // Commands fail with 1, except systemctl is-enabled once enabledState is filled. The runner
    // starts nothing itself, so the log can only come from the pkexec script.
    return isEnabled && !enabledState.empty() ? 0 : 1;
  });
  Settings.ServiceMode = true;
  for (const bool atBoot : {true, false}) {
    // Without this the second pass would find the log of the first and stop waiting at once.
    fs::remove(log);
    Settings.AutoRun = atBoot;
    WT_ApplyEngineAutostart();
    // The helper may write after the call has returned, so the log is polled 100 times at 50 ms,
    // about 5 seconds at most.
    for (int i = 0; i < 100 && !fs::exists(log); ++i) usleep(50000);
    EXPECT_EQ(Bytes(log), kx::ProgramPath + "kxelevation\nservice-start-type\n" + (atBoot ? "auto\n" : "demand\n"));
  }
  EXPECT_FALSE(fs::exists(StartupShortcutFile())) << "no autostart entry in service mode";

  // The unit already starts at boot: no password is asked for it again at the next exit; a change
  // of the choice still asks.
  enabledState = "enabled\n";
  fs::remove(log);
  Settings.AutoRun = true;
  WT_ApplyEngineAutostart();
  Settings.AutoRun = false;
  WT_ApplyEngineAutostart();
  for (int i = 0; i < 100 && Bytes(log).find("demand") == std::string::npos; ++i) usleep(50000);
  // The loop ends as soon as "demand" is there. This further 300 ms lets an unwanted "auto" call,
  // which would make the comparison below fail, still reach the log.
  usleep(300000);
  EXPECT_EQ(Bytes(log), kx::ProgramPath + "kxelevation\nservice-start-type\ndemand\n") << "asked once, for the change";
  // The checks above are all EXPECTs, which go on after a failure, so this clean-up is reached
  // even then.
  platform::SetCommandRunner({});
  setenv("PATH", path.c_str(), 1);
  unsetenv("KX_SYSTEMD_UNIT_DIR");
  Settings = TProgramSettings{};
}

TEST_F(ProfilesTest, SubstRulesMoveWithoutLosingAny) {
  const std::string redefine = folder_.path() + "redefine.ini";
  std::ofstream(redefine) << "4951234=FAX=1\r\n";
  // The number 4951234 has a rule in both files. The one already in redefine.ini, FAX=1, stays and
  // this FAX=0 is dropped, while 4959999 is new there and is added at the end.
  kx::MainIni->WriteString("Subst", "4951234", "FAX=0");
  kx::MainIni->WriteString("Subst", "4959999", "REP=\"hello.wav\" REC=10");
  ASSERT_TRUE(WT_MoveSubstRules(IniPath(), redefine));
  EXPECT_EQ(Bytes(redefine), "4951234=FAX=1\r\n4959999=REP=\"hello.wav\" REC=10\r\n");
  EXPECT_EQ(Bytes(IniPath()).find("[Subst]"), std::string::npos);
  EXPECT_EQ(kx::ReadIniString("Receive1", "Rings", ""), "2:0;99:0") << "the rest of the file stays";

  // redefine.ini cannot be written: the section stays.
  kx::MainIni->WriteString("Subst", "111", "FAX=1");
  fs::remove(redefine);
  // A directory under the file's name makes writing fail for root too, which removed permissions
  // would not.
  fs::create_directory(redefine);
  EXPECT_FALSE(WT_MoveSubstRules(IniPath(), redefine));
  EXPECT_EQ(kx::ReadIniString("Subst", "111", ""), "FAX=1");
}

TEST_F(ProfilesTest, OnlyTheEmailTasksNobodyHoldsAreDeleted) {
  const std::string spool = folder_.path() + "Spool/";
  fs::create_directories(spool);
  std::ofstream(spool + "a.kxj") << "task";
  std::ofstream(spool + "b.kxj") << "task";
  std::ofstream(spool + "c.txt") << "other";
  // The engine holds b.kxj while it delivers it.
  platform::FileLock engine;
  ASSERT_TRUE(platform::IsAcquired(engine.Acquire(spool + "b.kxj", 0)));
  // Both .kxj files are counted, the held one included, while c.txt is left out. DeleteAll returns
  // only what it deleted, hence 2 and then 1.
  LockedEmailTasks tasks = LockedEmailTasks::Take(spool);
  EXPECT_EQ(tasks.Count(), 2);
  EXPECT_EQ(tasks.DeleteAll(), 1);
  EXPECT_FALSE(fs::exists(spool + "a.kxj"));
  EXPECT_TRUE(fs::exists(spool + "b.kxj"));
  EXPECT_TRUE(fs::exists(spool + "c.txt"));
}

TEST(AppPathTest, ProgramsAreFoundOnPath) {
  // The folder of sh differs between systems, so only a non-empty result is asked for.
  EXPECT_EQ(WT_GetAppPath("sh").empty(), false);
  EXPECT_EQ(WT_GetAppPath("kx-no-such-program"), "");
  EXPECT_EQ(WT_GetAppPath("../sh"), "");
}

}  // namespace
}  // namespace movrafax
