// The installer's shared units without windows: the places of an install and the checks of a
// prefix, the install log, the setup script, the helper's report lines, and the user's part of an
// install (folders, data files, settings, their reset and the default programs).
#include <gtest/gtest.h>
#include <signal.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "install/common/helper_protocol.h"
#include "install/common/install_log.h"
#include "install/common/install_places.h"
#include "install/common/prefix_files.h"
#include "install/common/printer_log.h"
#include "install/common/setup_script.h"
#include "install/common/user_files.h"
#include "platform/codepage/codepage.h"
#include "install/common/tests/install_test_support.h"
#include "platform/ini/ini.h"
#include "platform/testing/test_env.h"

namespace kxinstall {
namespace {

namespace fs = std::filesystem;
using platform::testing::ScopedEnv;
using platform::testing::TempFolder;

using kxinstall::testing::Read;
using kxinstall::testing::Write;

// NormalPath works on the text of an absolute path and answers with an empty string when it cannot
// give one, so callers have to test for that.
TEST(InstallPlaces, NormalPathsAndFolders) {
    EXPECT_EQ(NormalPath("/opt//movrafax/./lib/../lib/"), "/opt/movrafax/lib");
    EXPECT_EQ(NormalPath("/"), "/");
    // Climbing above the root is refused instead of being held at "/"; a relative path is refused
    // in the same way.
    EXPECT_EQ(NormalPath("/.."), "");
    EXPECT_EQ(NormalPath("opt/movrafax"), "");
    EXPECT_TRUE(IsInside("/opt/movrafax/lib", "/opt/movrafax"));
    EXPECT_TRUE(IsInside("/opt/movrafax", "/opt/movrafax"));
    // A plain comparison of beginnings would accept this one: a folder contains a path only when
    // the match ends at a separator or at the path's end. The root is the special case, as it
    // already ends in its separator.
    EXPECT_FALSE(IsInside("/opt/movrafax2", "/opt/movrafax"));
    EXPECT_TRUE(IsInside("/etc", "/"));
    EXPECT_EQ(ProgramFolderOf("/opt/movrafax"), "/opt/movrafax/lib/movrafax");
    // The inverse of ProgramFolderOf: "/lib/movrafax" is taken off the end, and a folder that ends
    // otherwise has no prefix.
    EXPECT_EQ(PrefixOfProgramFolder("/usr/lib/movrafax"), "/usr");
    EXPECT_EQ(PrefixOfProgramFolder("/usr/lib/other"), "");
}

// Covers the three grounds for refusal: the form of the path, its place in the system, and who
// owns the folders that lead to it.
TEST(InstallPlaces, APrefixIsRootsPlainFolderOutsideTheSystemAndTheHomes) {
    std::string why;
    for (const char* bad : {"", "opt", "/", "/usr", "/etc", "/home", "/opt/a b", "/opt/a\"b", "/opt/./a", "/opt/a/"})
        EXPECT_FALSE(CheckPrefix(bad, &why)) << bad;
    EXPECT_FALSE(CheckPrefix("/root", &why)) << "root's home";
    EXPECT_NE(why.find("home"), std::string::npos) << why;
    // /usr/local passes although /usr itself is refused, so the system's folders are not all
    // closed along with what lies below them.
    EXPECT_TRUE(CheckPrefix("/opt/movrafax", &why)) << why;
    EXPECT_TRUE(CheckPrefix("/usr/local", &why)) << why;
    TempFolder top;
    // The temporary folder belongs to whoever runs the test, so the expected answer depends on
    // that user: accepted for root, refused for others.
    EXPECT_EQ(CheckPrefix(top / "prefix", &why), geteuid() == 0) << why;
}

// The environment variables let a test, or a system with other places, redirect these folders.
// ScopedEnv keeps each value for the length of the scope.
TEST(InstallPlaces, TheSystemsFoldersMoveForTests) {
    ScopedEnv cups("CUPS_SERVERBIN", "/t/cups");
    // The first folder of the list is the one to write to; /etc/xdg behind it is not used here.
    ScopedEnv config("XDG_CONFIG_DIRS", "/t/xdg:/etc/xdg");
    ScopedEnv polkit("KX_POLKIT_ACTIONS_DIR", "/t/polkit");
    EXPECT_EQ(CupsBackendLink("/p/lib/movrafax").link, "/t/cups/backend/movrafax");
    EXPECT_EQ(CupsFilterLink("/p/lib/movrafax").target, "/p/lib/movrafax/rastertomovrafax");
    EXPECT_EQ(SystemAutostartFolder(), "/t/xdg/autostart");
    EXPECT_EQ(PolkitActionsFolder(), "/t/polkit");
    // Unsets the variable on top of the earlier value, which brings out the default.
    ScopedEnv none("XDG_CONFIG_DIRS", std::nullopt);
    EXPECT_EQ(SystemAutostartFolder(), "/etc/xdg/autostart");
}

// Two marks shorten paths in the log: "*\" stands for the program folder and "#\" for the data
// folder. Resolve must turn either back into the full path, or the uninstall would not find the
// files.
TEST(InstallLog, AbbreviatesTheProgramFolderFirstAndMovesARewrittenKeyToTheEnd) {
    TempFolder top;
    // The data folder lies inside the program folder on purpose: both marks would fit
    // /p/Data/a.txt, and the program folder's has to win.
    TInstallLog log(top / "install.ini", "/p", "/p/Data");
    ASSERT_TRUE(log.Create());
    EXPECT_EQ(log.Abbreviate("/p/Data/a.txt"), "*\\Data/a.txt");
    EXPECT_EQ(log.Abbreviate("/home/u/a.txt"), "/home/u/a.txt");
    TInstallLog user(top / "user.ini", "/p", "/home/u/data");
    EXPECT_EQ(user.Abbreviate("/home/u/data/Sounds/a.wav"), "#\\Sounds/a.wav");
    EXPECT_EQ(user.Resolve("#\\Sounds/a.wav"), "/home/u/data/Sounds/a.wav");
    EXPECT_EQ(user.Resolve("*\\kxdrv32"), "/p/kxdrv32");
    // Writing "a" a second time moves it behind "b", so the order of the keys is that of the last
    // write.
    log.LogBool("file", "/p/a", true);
    log.LogBool("file", "/p/b", false);
    log.LogBool("file", "/p/a", true);
    EXPECT_EQ(log.Keys("file"), (std::vector<std::string>{"*\\b", "*\\a"}));
    EXPECT_EQ(log.ReadString("file", "*\\b"), "0");
    // LogString behaves differently from LogBool: rewriting "start" changes its value but leaves
    // it ahead of "version".
    log.LogString("main", "start", "1");
    log.LogString("main", "version", "MovraFax");
    log.LogString("main", "start", "2");
    EXPECT_EQ(log.Keys("main"), (std::vector<std::string>{"start", "version"}));
    EXPECT_TRUE(log.Remove());
    EXPECT_FALSE(log.Exists());
}

// One small script runs through each reader, with the irregular cases built in: blanks around
// targets, a trailing backslash, an empty folder value, and a section that is absent.
TEST(SetupScript, CopyLinesDirectoryListAndDataTargets) {
    TempFolder top;
    // The script is stored in code page 1251. VersionCode 3 is kPackageVoice (0x01) together with
    // kPackageNoSchedule (0x02).
    Write(top / "setup.ini", platform::Utf8ToCp1251("[main]\r\nVersionNumber=1.2\r\nProductName=MovraFax\r\nVersionCode=3\r\n"
                                                 "InstallPath=movrafax\\\r\n[English]\r\nlicense=license_en.txt\r\n"
                                                 "[file list]\r\na.dll= a.dll ; sub/a.dll;#\\Sounds\\a.wav\r\n"
                                                 "[directory list]\r\n1=#\\In\r\nx=\r\n2=Backup\r\n"));
    const TSetupMain main = ReadSetupMain(top / "setup.ini");
    EXPECT_EQ(main.versionNumber, "1.2");
    EXPECT_EQ(main.versionCode, 3u);
    EXPECT_EQ(main.installPath, "movrafax");
    EXPECT_EQ(main.language, "Russian");
    EXPECT_EQ(LicenceFileName(top / "setup.ini", "English"), "license_en.txt");
    // There is no [Russian] section, so the default name comes back.
    EXPECT_EQ(LicenceFileName(top / "setup.ini", "Russian"), "license.txt");
    const std::vector<TCopyLine> lines = ReadCopySection(top / "setup.ini", "file list");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].targets, (std::vector<std::string>{"a.dll", "sub/a.dll", "#\\Sounds\\a.wav"}));
    EXPECT_TRUE(IsDataTarget(lines[0].targets[2]));
    EXPECT_EQ(DataTargetPath(lines[0].targets[2]), "Sounds\\a.wav");
    // The line "x=" adds nothing, and the "#\" mark is kept for the caller to interpret.
    EXPECT_EQ(ReadDirectoryList(top / "setup.ini"), (std::vector<std::string>{"#\\In", "Backup"}));
    // A section the script lacks reads as an empty list, not as an error, so the copy loop can go
    // through all sections without asking first.
    EXPECT_TRUE(ReadCopySection(top / "setup.ini", "backup").empty());
}

// Writer and reader of the helper's lines are tested against each other, so a change of the format
// has to be made in both.
TEST(HelperProtocol, LinesReadBackAsWritten) {
    // The path holds a blank: it must be the last part of the line and be read to the end, not up
    // to the next blank.
    const THelperLine copied = ParseHelperLine(HelperLine(kLineCopied, "/opt/m m/a", 812));
    EXPECT_EQ(copied.kind, "copied");
    EXPECT_EQ(copied.bytes, 812);
    EXPECT_EQ(copied.path, "/opt/m m/a");
    const THelperLine left = ParseHelperLine(HelperLine(kLineLeft, "/etc/x"));
    // A line without a size reads as -1, which keeps it apart from a file of 0 bytes.
    EXPECT_EQ(left.bytes, -1);
    EXPECT_EQ(left.path, "/etc/x");
    // Other output of the helper goes through the same parser. Its first word becomes the kind,
    // which matches none of the known kinds, so it can be told from a report line.
    EXPECT_EQ(ParseHelperLine("kxelevation: add the fax printer: done").kind, "kxelevation:");
}

// The package's program folder belongs to dpkg: the printer's log goes where a purge finds it.
TEST(PrinterLog, TheUsersLogsElseTheSystemsLogFolderForThePackageElseTheProgramFolder) {
    // The first row shows that the user's Logs folder wins even for the package's program folder.
    // The last one ends like the package's folder but is another path, so it keeps the log beside
    // the program.
    const struct {
        const char* dataLogs;
        const char* program;
        const char* folder;
    } cases[] = {
        {"/home/u/.local/share/movrafax/Logs/", "/usr/lib/movrafax/", "/home/u/.local/share/movrafax/Logs/"},
        {"", "/usr/lib/movrafax/", "/var/log/movrafax/"},
        {"", "/opt/movrafax/lib/movrafax/", "/opt/movrafax/lib/movrafax/"},
        {"", "/usr/local/lib/movrafax/", "/usr/local/lib/movrafax/"},
    };
    for (const auto& c : cases) EXPECT_EQ(kxinstall::PrinterLogFolder(c.dataLogs, c.program), c.folder) << c.program;
}

// Works on the real templates of the build, so it also fails when an entry is dropped from the
// table or its Exec line changes.
TEST(PrefixFiles, TemplatesTakeThePrefixAndNameTheirTypes) {
    const TPrefixFile* main = FindPrefixFile(kMainEntry);
    ASSERT_NE(main, nullptr);
    const std::string text = ForPrefix(main->text, "/opt/x");
    EXPECT_NE(text.find("\nExec=/opt/x/lib/movrafax/movrafax %F\n"), std::string::npos) << text;
    // Looks for the common beginning of both placeholders, so one that was left unreplaced shows
    // up whichever it is.
    EXPECT_EQ(text.find("@KX_"), std::string::npos);
    // A prefix with a space, as cmake --install may be given, is quoted in the Exec line alone.
    const std::string spaced = ForPrefix(main->text, "/opt/my x");
    EXPECT_NE(spaced.find("\nExec=\"/opt/my x/lib/movrafax/movrafax\" %F\n"), std::string::npos) << spaced;
    EXPECT_NE(spaced.find("\nIcon=/opt/my x/share/"), std::string::npos) << spaced;
    const std::vector<std::string> types = EntryMimeTypes(text);
    EXPECT_NE(std::find(types.begin(), types.end(), "application/x-movrafax-fax"), types.end());
    EXPECT_NE(FindPrefixFile(kAutostartEntry), nullptr);
    EXPECT_NE(FindPrefixFile(kPolkitAction), nullptr);
    // An unknown name gives null, and callers must test for it before they use the template.
    EXPECT_EQ(FindPrefixFile("movrafax-none.desktop"), nullptr);
}

// Gives each test a home of its own: HOME and the XDG folders point below a temporary folder, so
// the real user's settings and default programs are not touched. The order of the members matters,
// since they are built from top to bottom: `top` comes first because the paths are made from it,
// and the log comes last, when the environment is already in place.
class UserPart : public ::testing::Test {
protected:
    TempFolder top;
    std::string data = top / "home/.local/share/movrafax";
    ScopedEnv home{"HOME", top / "home"};
    ScopedEnv config{"XDG_CONFIG_HOME", top / "home/.config"};
    ScopedEnv dataHome{"XDG_DATA_HOME", top / "home/.local/share"};
    TInstallLog log = UserLog(data, "/opt/movrafax/lib/movrafax");
};

// Follows the user's part of a script from the folders to the copies and then to repeated runs,
// where the backups must neither pile up nor lose a change.
TEST_F(UserPart, FoldersOfTheUserAloneAndTheDataFilesOfTheScript) {
    // Each list mixes targets with and without "#\"; the ones without belong to the program folder
    // and must be passed over here. gone.ini is listed but not written, to test a missing source.
    Write(top / "setup/setup.ini", "[file list]\r\nEnglish.lng=English.lng;#\\English.lng\r\n"
                                   "[backup]\r\nmodems.ini=modems.ini;#\\modems.ini\r\ngone.ini=#\\gone.ini\r\n"
                                   "[directory list]\r\n1=#\\In\r\n2=#\\PhoneBooks/Service\r\n3=Backup\r\n");
    Write(top / "setup/English.lng", "[COMMON]\r\n");
    Write(top / "setup/modems.ini", "new");
    ASSERT_TRUE(MakeUserFolder(data));
    ASSERT_TRUE(log.Create());
    CreateDataFolders(top / "setup/setup.ini", data, log);
    // /PhoneBooks is not in the script itself; it comes into being as the parent of
    // /PhoneBooks/Service and needs the same rights.
    for (const char* folder : {"", "/In", "/PhoneBooks", "/PhoneBooks/Service"}) {
        struct stat st {};
        ASSERT_EQ(stat((data + folder).c_str(), &st), 0) << folder;
        // The mask takes in the setuid, setgid and sticky bits as well, so the folder must be open
        // to its owner and have nothing else set.
        EXPECT_EQ(st.st_mode & 07777, 0700u) << folder;
    }
    EXPECT_FALSE(fs::exists(data + "/Backup")) << "the program folder's are the helper's";
    // A folder is logged ahead of its parent. Deleting in the order of the log then empties
    // PhoneBooks before PhoneBooks itself is tried.
    EXPECT_EQ(log.Keys("folder"), (std::vector<std::string>{data + "/In", data + "/PhoneBooks/Service", data + "/PhoneBooks"}));

    // Differs from the file in the setup folder, so the [backup] section has something to save.
    Write(data + "/modems.ini", "changed by the user");
    std::vector<TDataCopy> copies;
    CopyDataTargets(top / "setup", top / "setup/setup.ini", data, log, [&](const TDataCopy& c) { copies.push_back(c); });
    // One report for each data target: English.lng, modems.ini and gone.ini. The targets in the
    // program folder are not reported.
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_TRUE(copies[0].done);
    EXPECT_EQ(Read(data + "/English.lng"), "[COMMON]\r\n");
    // The old file goes into a numbered folder before the new one takes its place, and the
    // numbering starts at 00001.
    EXPECT_EQ(copies[1].backup, data + "/Backup/00001/modems.ini");
    EXPECT_EQ(Read(data + "/Backup/00001/modems.ini"), "changed by the user");
    EXPECT_EQ(Read(data + "/modems.ini"), "new");
    EXPECT_TRUE(copies[2].missing);
    EXPECT_EQ(log.ReadString("file", "#\\English.lng"), "1");
    // Backups are logged like installed files, so the uninstall knows about them.
    EXPECT_EQ(log.ReadString("file", "#\\Backup/00001/modems.ini"), "1");

    // The same times: nothing saved again; a change again: the next folder.
    CopyDataTargets(top / "setup", top / "setup/setup.ini", data, log, {});
    EXPECT_FALSE(fs::exists(data + "/Backup/00002"));
    Write(data + "/modems.ini", "changed again");
    CopyDataTargets(top / "setup", top / "setup/setup.ini", data, log, {});
    EXPECT_EQ(Read(data + "/Backup/00002/modems.ini"), "changed again");
}

// The code is the part of a file name between "_" and the first dot, provided that the name begins
// with the text sought. The test goes from fixed names to real processes and then to the settings.
TEST_F(UserPart, TheAffiliateCodeComesFromTheNameTheSetupRunsUnder) {
    struct TCase {
        std::vector<std::string> names;
        std::string code;
    };
    // "KXVH6setup_77B.tar.gz" shows that case does not matter, that other text may stand before
    // the "_", and that the first dot ends the code. "kxvh6.run" has no "_", and "xkxvh6_1.run"
    // has the text in the wrong place, so both give nothing.
    for (const TCase& c : {TCase{{"setup", "kxvh6_A17.run"}, "A17"}, TCase{{"KXVH6setup_77B.tar.gz"}, "77B"},
                           TCase{{"kxvh6_noext"}, "noext"}, TCase{{"kxvh6.run", "other_12.run"}, ""},
                           TCase{{"xkxvh6_1.run"}, ""}, TCase{{}, ""}})
        EXPECT_EQ(FindAffiliateCode("kxvh6", c.names), c.code) << c.names.size();

    // A process of the user started under such a name is found, as is the setup's own name.
    const std::string link = data + "-kxvh6/kxvh6_Z9.bin";
    fs::create_directories(data + "-kxvh6");
    // The link lends its name to a harmless program that just waits: the process runs /bin/sleep
    // under the name kxvh6_Z9.bin.
    fs::create_symlink("/bin/sleep", link);
    const pid_t child = fork();
    if (child == 0) {
        execl(link.c_str(), link.c_str(), "30", static_cast<char*>(nullptr));
        // Reached when execl fails. _exit ends the child at once, so it does not go on to run the
        // rest of the tests as a second copy.
        _exit(127);
    }
    ASSERT_GT(child, 0);
    std::string found;
    // The child takes its new name at some moment after the fork, so the search is repeated: up to
    // 200 times with pauses of 10 ms, about 2 seconds in all.
    for (int i = 0; i < 200 && found.empty(); ++i) {
        found = FindAffiliateCode("KXVH6", RunningProgramNames("/opt/x/setup"));
        if (found.empty()) usleep(10000);
    }
    // Ends and reaps the child before the result is checked. It also has to be gone before the
    // next search, which must find "own" and not "Z9".
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(found, "Z9");
    EXPECT_EQ(FindAffiliateCode("kxvh6", RunningProgramNames("/tmp/d/kxvh6_own.sh")), "own");

    ASSERT_TRUE(MakeUserFolder(data));
    TInstallSettings settings{"MovraFax", 1, "1.0", "", "Russian", "read_2k.txt"};
    ASSERT_TRUE(WriteInstallSettings(data, settings, log));
    // The default comes back, so an empty code writes no key at all instead of an empty one.
    EXPECT_EQ(platform::IniFile(data + "/movrafax.ini").ReadString("User", "Affiliate", "none"), "none");
    settings.affiliate = "Z9";
    ASSERT_TRUE(WriteInstallSettings(data, settings, log));
    EXPECT_EQ(platform::IniFile(data + "/movrafax.ini").ReadString("User", "Affiliate", ""), "Z9");
}

// Installs over existing settings first and into an empty folder afterwards, because several keys
// depend on what was there before.
TEST_F(UserPart, SettingsKeepRecordsAndSendPathAndMarkANewVersion) {
    ASSERT_TRUE(MakeUserFolder(data));
    platform::IniFile settings(data + "/movrafax.ini");
    // The state an earlier version left: a record limit the user chose, version 0.9 with code 3,
    // and a stored form colour.
    settings.Update([](platform::IniEditor& e) {
        e.WriteString("Report", "Records", "500");
        e.WriteString("History", "Version", "0.9");
        e.WriteString("History", "VersionCode", "3");
        e.WriteString("History", "FormColor", "123");
    });
    ASSERT_TRUE(WriteInstallSettings(data, {"MovraFax", 1, "1.0", "2026-01-02", "English", "read_2k.txt"}, log));
    EXPECT_EQ(settings.ReadString("Report", "Records", ""), "500");
    // 0.9 became 1.0, so the program is told that it is new.
    EXPECT_EQ(settings.ReadString("History", "NewVersion", ""), "1");
    // Reading with the default "gone" tells a deleted key from one that is merely empty.
    EXPECT_EQ(settings.ReadString("History", "FormColor", "gone"), "gone");
    EXPECT_EQ(settings.ReadString("History", "VersionCode", ""), "1");
    EXPECT_EQ(settings.ReadString("History", "Title", ""), "MovraFax");
    EXPECT_EQ(settings.ReadString("History", "BuildDate", ""), "2026-01-02");
    EXPECT_EQ(settings.ReadString("User", "Language", ""), "English");
    EXPECT_EQ(settings.ReadString("Setup", "Instructions", ""), "read_2k.txt");
    EXPECT_EQ(settings.ReadString("Send", "SendPath", ""), data + "/Out/");
    EXPECT_EQ(log.ReadString("file", "#\\movrafax.ini"), "1");

    // Nothing is stored in this folder yet, so the record limit gets its default of 10000, and an
    // empty build date is not written.
    platform::IniFile fresh(top / "fresh/movrafax.ini");
    ASSERT_TRUE(MakeUserFolder(top / "fresh"));
    ASSERT_TRUE(WriteInstallSettings(top / "fresh", {"MovraFax", 1, "1.0", "", "Russian", "read_2k.txt"}, log));
    EXPECT_EQ(fresh.ReadString("Report", "Records", ""), "10000");
    EXPECT_EQ(fresh.ReadString("History", "NewVersion", "none"), "none") << "a missing version counts as the same";
    EXPECT_EQ(fresh.ReadString("History", "BuildDate", "none"), "none");
}

// A reset drops the user's settings but has to keep the counters: numbers already given to
// received files would otherwise be handed out again.
TEST_F(UserPart, AResetKeepsWhatNamesTheInstallAndTheCountersBelowTheirEnd) {
    ASSERT_TRUE(MakeUserFolder(data));
    platform::IniFile settings(data + "/movrafax.ini");
    // Puts the full set of keys back before each reset, varying the three counters and leaving the
    // rest alike.
    auto write = [&](const char* rec, const char* wav, const char* number) {
        settings.Update([&](platform::IniEditor& e) {
            e.WriteString("Receive", "RecFile", rec);
            e.WriteString("Receive", "WavFile", wav);
            e.WriteString("Receive", "RecordNumber", number);
            e.WriteString("History", "Version", "1.0");
            e.WriteString("History", "VersionCode", "1");
            e.WriteString("Server", "NextUserID", "7");
            e.WriteString("Report", "Records", "500");
            e.WriteString("User", "Language", "English");
        });
    };
    write("f0000123.tif", "v0000123.wav", "123");
    ASSERT_TRUE(ResetSettings(data, "MovraFax"));
    EXPECT_EQ(settings.ReadString("Receive", "RecFile", ""), "f0000123.tif");
    EXPECT_EQ(settings.ReadString("Receive", "RecordNumber", ""), "123");
    EXPECT_EQ(settings.ReadString("History", "Version", ""), "1.0");
    EXPECT_EQ(settings.ReadString("Server", "NextUserID", ""), "7");
    // This key was not written before; the reset itself supplies its starting value.
    EXPECT_EQ(settings.ReadString("Server", "NextGroupID", ""), "10001");
    EXPECT_EQ(settings.ReadString("Send", "SendPath", ""), data + "/Out/");
    // Ordinary settings are removed and not rewritten with defaults, which the fallback "gone"
    // shows.
    EXPECT_EQ(settings.ReadString("Report", "Records", "gone"), "gone");
    EXPECT_EQ(settings.ReadString("User", "Language", "gone"), "gone");
    // The limit itself, 9999000, already counts as the end. One counter that reaches it restarts
    // all of them: the record number was 12 and becomes 1 as well.
    for (const char* end : {"9999000", "9999500"}) {
        write((std::string("f") + end + ".tif").c_str(), "v0000001.wav", "12");
        ASSERT_TRUE(ResetSettings(data, "MovraFax"));
        EXPECT_EQ(settings.ReadString("Receive", "RecFile", ""), "f0000001.tif") << end;
        EXPECT_EQ(settings.ReadString("Receive", "WavFile", ""), "v0000001.wav");
        EXPECT_EQ(settings.ReadString("Receive", "RecordNumber", ""), "1");
    }
    // The other way round: the file counters are low and the record number is at the limit.
    write("f0000002.tif", "v0000002.wav", "9999000");
    ASSERT_TRUE(ResetSettings(data, "MovraFax"));
    EXPECT_EQ(settings.ReadString("Receive", "RecordNumber", ""), "1");
}

// Removes from mimeapps.list the defaults that the log says the install set, and leaves every
// other entry alone.
TEST_F(UserPart, TheDefaultsOfTheSuiteLeaveTheUsersListAndOthersStay) {
    ASSERT_TRUE(MakeUserFolder(data));
    ASSERT_TRUE(log.Create());
    // Three cases in one list: a type the suite never touched, a type with the suite as its single
    // default, and a type shared with another program.
    Write(top / "home/.config/mimeapps.list",
          "[Default Applications]\nimage/png=viewer.desktop\napplication/x-movrafax-fax=movrafax-kxmanager.desktop\n"
          "application/x-movrafax-logbook=other.desktop;movrafax-logbook.desktop;\n[Added Associations]\n"
          "application/x-movrafax-fax=movrafax-kxmanager.desktop;\n");
    log.LogString("mimedefault", "application/x-movrafax-fax", "movrafax-kxmanager.desktop");
    log.LogString("mimedefault", "application/x-movrafax-logbook", "movrafax-logbook.desktop");
    RemoveDefaultPrograms(log);
    // The fax line disappears altogether, since no program would be left in it, while the logbook
    // line keeps other.desktop. [Added Associations] still names the suite: that section is not
    // the defaults' and stays as it was.
    EXPECT_EQ(Read(top / "home/.config/mimeapps.list"),
              "[Default Applications]\nimage/png=viewer.desktop\napplication/x-movrafax-logbook=other.desktop;\n"
              "[Added Associations]\napplication/x-movrafax-fax=movrafax-kxmanager.desktop;\n");
    // The records go once they are dealt with, so a second run finds nothing to remove.
    EXPECT_TRUE(log.Keys("mimedefault").empty());
}

// The log is a file the user can edit, so being listed there is not enough: the place of each path
// decides whether it may be deleted.
TEST_F(UserPart, TheUninstallDeletesOnlyTheDataFolderAndTheDesktopCopyAndReportsTheRest) {
    ASSERT_TRUE(MakeUserFolder(data + "/In"));
    ASSERT_TRUE(log.Create());
    Write(data + "/English.lng", "x");
    Write(data + "/In/f0000001.tif", "a received fax");
    Write(top / "home/Desktop/movrafax.desktop", "[Desktop Entry]\n");
    Write(top / "elsewhere.txt", "not ours");
    log.LogBool("folder", data + "/In", true);
    log.LogBool("file", data + "/English.lng", true);
    // Lies outside the data folder but is the copy of the menu entry on the desktop, the one
    // exception that may be deleted.
    log.LogBool("file", top / "home/Desktop/movrafax.desktop", true);
    log.LogBool("file", top / "elsewhere.txt", true);
    // The third argument chooses how far to go: false removes what was logged, true removes the
    // data folder as a whole.
    const std::vector<TUserRemoval> report = UninstallUserPart(log, data, false, {});
    // The reports follow the order of the logged files. The folder In has none, though it was
    // logged and stays because it still holds a fax.
    ASSERT_EQ(report.size(), 3u);
    EXPECT_TRUE(report[0].deleted && report[1].deleted);
    EXPECT_TRUE(report[2].left);
    EXPECT_TRUE(fs::exists(top / "elsewhere.txt"));
    EXPECT_FALSE(fs::exists(data + "/English.lng"));
    EXPECT_FALSE(fs::exists(top / "home/Desktop/movrafax.desktop"));
    EXPECT_TRUE(fs::exists(data + "/In/f0000001.tif")) << "the user's messages stay";
    EXPECT_TRUE(log.Exists()) << "an entry is left: the log stays";

    // Now the messages and the log inside the folder go too, but the removal stops at the data
    // folder: its parent is shared with other programs and stays.
    UninstallUserPart(log, data, true, {});
    EXPECT_FALSE(fs::exists(data));
    EXPECT_TRUE(fs::exists(top / "home/.local/share"));
}

}  // namespace
}  // namespace kxinstall
