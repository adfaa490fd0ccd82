// The privileged helper's installer actions refuse what they must not work on before they change
// anything: a prefix that is relative, the root, a system folder or a user's home; a setup folder
// without its script; a program group that is no name. The library-and-function form of the
// old runner is no action of its table.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/process/run_command.h"
#include "platform/testing/test_env.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::ScopedEnv;
using platform::testing::TempFolder;

// `out` is all of standard output followed by all of standard error, so the order between the two
// streams is lost; the tests search it for pieces of text only. Refusals and the usage text arrive
// by standard error.
struct THelperRun {
    int code;
    std::string out;
};

// Starts the built program directly, without pkexec, so it has just the rights of the user who
// runs the tests.
THelperRun Helper(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {std::string(KX_PROGRAM_DIR) + "/kxelevation"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    platform::CommandOutput output;
    const int code = platform::RunCommand(argv, &output, 30000);
    return {code, output.out + output.err};
}

// Asks the password database, not $HOME, which a derived fixture points at a folder of its own.
std::string Home() {
    const struct passwd* user = getpwuid(geteuid());
    return user && user->pw_dir ? user->pw_dir : "/root";
}

// Gives each test a setup folder that passes the helper's check: its file list needs one entry,
// and setup.ini lists itself. A refusal in a test is then due to the argument the test spoils, not
// to the setup folder.
class InstallerActions : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(setup);
        std::ofstream(setup + "/setup.ini") << "[main]\r\nProductName=MovraFax\r\n[file list]\r\nsetup.ini=setup.ini\r\n";
    }
    // Nothing was made: no folder of the refused prefixes, no registry file.
    void ExpectUntouched() {
        EXPECT_FALSE(fs::exists(top / "registry.ini"));
        EXPECT_FALSE(fs::exists(top / "Home"));
    }
    // Must stay the first member: the initializers of `setup` and `registry` use it, and members
    // are built in the order of declaration.
    TempFolder top;
    std::string setup = top / "setup/lib/movrafax";
    ScopedEnv registry{"KX_REGISTRY_FILE", top / "registry.ini"};
};

// Nine prefixes times nine calls make 81 runs. Each must end in CheckArguments, before main calls
// the action's function, which is why even "uninstall" with "/" can be tried here.
TEST_F(InstallerActions, RefuseABadPrefixForEveryAction) {
    const std::vector<std::string> prefixes = {"relative/prefix", "/", "/usr", "/etc", "/home", Home(), "/usr/../usr",
                                               "/opt/movra fax", "/opt/movrafax;rm"};
    for (const std::string& prefix : prefixes) {
        // The prefix is not at one fixed position: it comes last for most actions, but before the
        // group in "menus-install" and "setup". A new action that takes a prefix needs a row here
        // and, if the prefix is not its last argument, a branch in CheckArguments.
        const std::vector<std::vector<std::string>> calls = {
            {"prepare", prefix},       {"registry", prefix},           {"system-files", prefix},
            {"types-install", prefix}, {"menus-install", prefix, "-"}, {"uninstall", prefix},
            {"uninstall-all", prefix}, {"install-files", setup, prefix}, {"setup", setup, prefix, "-"}};
        for (const std::vector<std::string>& call : calls) {
            const THelperRun run = Helper(call);
            EXPECT_EQ(run.code, 3) << call[0] << " " << prefix << ": " << run.out;
            EXPECT_NE(run.out.find("refused"), std::string::npos) << run.out;
        }
    }
    ExpectUntouched();
}

TEST_F(InstallerActions, RefuseAPrefixBelowAFolderOthersMayWrite) {
    fs::create_directories(top / "open");
    // The mode is set by chmod because the umask would cut the write bits from a newly made
    // folder. A prefix directly below `top` is accepted in the tests of PackagedFiles, so the open
    // folder is what makes the difference here.
    chmod((top / "open").c_str(), 0777);
    EXPECT_EQ(Helper({"prepare", top / "open/movrafax"}).code, 3);
    fs::create_directory_symlink(top / "setup", top / "link");
    EXPECT_EQ(Helper({"prepare", top / "link/movrafax"}).code, 3) << "a link on the way";
    EXPECT_FALSE(fs::exists(top / "open/movrafax"));
}

TEST_F(InstallerActions, RefuseASetupFolderWithoutItsListAndAGroupThatIsNoName) {
    const std::string prefix = top / "prefix";
    // The setup folder is checked before the prefix, so these two calls fail on their first
    // argument: one folder does not exist, the other is given by a relative path.
    EXPECT_EQ(Helper({"install-files", top / "nowhere", prefix}).code, 3);
    EXPECT_EQ(Helper({"install-files", "setup/lib/movrafax", prefix}).code, 3);
    // Truncating leaves a setup.ini that can be read but has no [file list] section, so a readable
    // script alone is not enough.
    std::ofstream(setup + "/setup.ini", std::ios::trunc) << "[main]\r\nProductName=MovraFax\r\n";
    EXPECT_EQ(Helper({"setup", setup, prefix, "-"}).code, 3) << "setup.ini lists no files";
    // One case for each way to fail: no level at all, a slash, the parent folder's name, an empty
    // level, a control character, and bytes that are not UTF-8. The fourth literal is a, two
    // backslashes, b at run time, which splits into "a", "" and "b".
    for (const char* group : {"", "a/b", "..", "a\\\\b", "\x01", "\xff\xfe"})
        EXPECT_EQ(Helper({"menus-install", prefix, group}).code, 3) << group;
    EXPECT_FALSE(fs::exists(prefix));
}

// main looks for a row whose name and argument count both match, so "prepare" with none or two
// arguments, or "setup" with two, is as unknown as "frobnicate". These calls end with 2 and not 3,
// because no argument is looked at. The empty call covers a start without even an action.
TEST_F(InstallerActions, TheLibraryAndFunctionFormAndUnknownActionsAreUsageErrors) {
    for (const std::vector<std::string>& call : std::vector<std::vector<std::string>>{
             {"kxprtstp", "PrinterReInstall"},
             {"kxcore32", "InstallKXService", "1"},
             {"frobnicate"},
             {},
             {"prepare"},
             {"prepare", "/opt/a", "/opt/b"},
             {"setup", setup, "/opt/movrafax"}}) {
        const THelperRun run = Helper(call);
        EXPECT_EQ(run.code, 2) << (call.empty() ? "" : call[0]) << ": " << run.out;
        EXPECT_NE(run.out.find("usage: kxelevation ACTION"), std::string::npos);
    }
    ExpectUntouched();
}

// The system's folders of a test's own, and a stand-in of dpkg-query that says one file of them
// belongs to the installed package movrafax.
class PackagedFiles : public InstallerActions {
protected:
    void SetUp() override {
        InstallerActions::SetUp();
        fs::create_directories(bin);
        const std::string query = bin + "/dpkg-query";
        std::ofstream(query) << "#!/bin/sh\n[ \"$1\" = -S ] && [ \"$2\" = '" << packaged
                             << "' ] && { echo \"movrafax: $2\"; exit 0; }\necho \"dpkg-query: no path found matching pattern $2\" >&2\n"
                             << "exit 1\n";
        // Without the execute bit the search along PATH would pass over the script.
        chmod(query.c_str(), 0755);
    }
    // Declared ahead of the strings and variables below, whose initializers use it. They turn the
    // system's places into folders under it, so that a run neither reads nor changes the menus,
    // units or printer filters of the machine the tests run on.
    TempFolder places;
    std::string bin = places / "bin";
    std::string packaged = places / "cups/filter/rastertomovrafax";
    std::string prefix = top / "prefix";
    ScopedEnv path{"PATH", bin + ":" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")};
    ScopedEnv serverBin{"CUPS_SERVERBIN", places / "cups"};
    // No socket is ever made at this path, so no scheduler answers. An uninstall can still
    // succeed, as RunRemoval does not use the result of removing the printer.
    ScopedEnv cups{"CUPS_SERVER", places / "no-cups.sock"};
    ScopedEnv dataDirs{"XDG_DATA_DIRS", places / "share"};
    ScopedEnv configDirs{"XDG_CONFIG_DIRS", places / "xdg"};
    ScopedEnv polkit{"KX_POLKIT_ACTIONS_DIR", places / "polkit"};
    ScopedEnv units{"KX_SYSTEMD_UNIT_DIR", places / "units"};
    ScopedEnv home{"HOME", places / "home"};
};

// All four calls must name the filter's path, even those for menus and types, which do not write
// it: the check covers the whole set of outside files whichever action is asked for. The packaged
// file is not on disk here, so ownership has to come from dpkg-query's answer by path.
TEST_F(PackagedFiles, AnInstallThatWouldWriteOverAPackagesFileIsRefusedBeforeAnythingIsDone) {
    for (const std::vector<std::string>& call : std::vector<std::vector<std::string>>{
             {"setup", setup, prefix, "-"}, {"system-files", prefix}, {"menus-install", prefix, "-"}, {"types-install", prefix}}) {
        const THelperRun run = Helper(call);
        EXPECT_EQ(run.code, 3) << call[0] << ": " << run.out;
        // Two forms are expected: a line of keyword and path, and a sentence for the reader.
        EXPECT_NE(run.out.find("packaged " + packaged + "\n"), std::string::npos) << call[0] << ": " << run.out;
        EXPECT_NE(run.out.find(packaged + " belongs to the package movrafax: it is not written over"), std::string::npos)
            << run.out;
    }
    EXPECT_FALSE(fs::exists(prefix));
    EXPECT_FALSE(fs::exists(places / "cups"));
    ExpectUntouched();
}

TEST_F(PackagedFiles, TheUninstallLeavesAPackagesFileThatTheLogRecords) {
    const std::string program = prefix + "/lib/movrafax";
    fs::create_directories(program);
    fs::create_directories(places / "cups/filter");
    fs::create_directories(places / "units");
    fs::create_symlink("/usr/lib/movrafax/rastertomovrafax", packaged);
    std::ofstream(program + "/kxdrv32") << "engine";
    // The log holds one entry of each kind: `*` stands for the program folder, not for rootfolder,
    // so the first names `program`/kxdrv32, while the packaged link is given by its full path.
    std::ofstream(program + "/install.ini") << "[main]\r\nrootfolder=" << prefix << "\r\n[file]\r\n*\\kxdrv32=1\r\n"
                                            << packaged << "=1\r\n";
    const THelperRun run = Helper({"uninstall", prefix});
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("packaged " + packaged + "\n"), std::string::npos) << run.out;
    // is_symlink looks at the link itself; exists would follow it to a target that need not be on
    // this machine.
    EXPECT_TRUE(fs::is_symlink(packaged)) << "the package's filter link stays";
    EXPECT_FALSE(fs::exists(program + "/kxdrv32")) << run.out;
    EXPECT_FALSE(fs::exists(program + "/install.ini"));
}

// On a system without a desktop the menu's folders are missing: the group's install makes them
// where the menu reads them, and the uninstall takes them away with what it put there.
TEST_F(PackagedFiles, TheMenuGroupIsRegisteredOnASystemWithoutMenuFoldersAndGoesWithTheUninstall) {
    const std::string program = prefix + "/lib/movrafax";
    fs::create_directories(program);
    fs::create_directories(places / "share");
    fs::create_directories(places / "xdg");
    fs::create_directories(places / "units");
    std::ofstream(program + "/setup.ini") << "[main]\r\nProductName=MovraFax\r\nMailTo=support@movrafax.example\r\n";
    // The log must be there beforehand because "prepare" is not run: the uninstall fails at once
    // for a prefix without one.
    std::ofstream(program + "/install.ini") << "[main]\r\nrootfolder=" << prefix << "\r\n";
    // Nothing of the test's folders belongs to a package.
    fs::remove(bin + "/dpkg-query");
    // The argument is MovraFax\Fax at run time, two levels, and each level gets a numbered
    // .directory file: group1 and group2.
    const THelperRun installed = Helper({"menus-install", prefix, "MovraFax\\Fax"});
    ASSERT_EQ(installed.code, 0) << installed.out;
    const std::string share = places / "share";
    EXPECT_TRUE(fs::exists(share + "/desktop-directories/movrafax-group1.directory")) << installed.out;
    EXPECT_TRUE(fs::exists(share + "/desktop-directories/movrafax-group2.directory"));
    EXPECT_TRUE(fs::exists(share + "/applications/movrafax.desktop"));
    EXPECT_TRUE(fs::exists(places / "xdg/menus/applications-merged"));
    const THelperRun removed = Helper({"uninstall", prefix});
    EXPECT_EQ(removed.code, 0) << removed.out;
    // The streamed part runs only when the check fails, that is, when the folder exists; listing a
    // missing folder would throw.
    EXPECT_FALSE(fs::exists(share + "/applications")) << removed.out << [&] {
        std::string left;
        for (const auto& entry : fs::directory_iterator(share + "/applications")) left += entry.path().string() + "\n";
        return left;
    }();
    EXPECT_FALSE(fs::exists(share + "/desktop-directories"));
    // The parent of applications-merged has to go as well, since the install had to make both
    // levels.
    EXPECT_FALSE(fs::exists(places / "xdg/menus"));
}

}  // namespace
