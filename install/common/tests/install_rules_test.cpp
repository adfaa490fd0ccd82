// The install rules of the build: cmake --install into a scratch DESTDIR with another prefix than
// the configured one, and cpack's Debian package of the same rules. Neither runs a registration
// or a privileged command; the files that name the prefix name the install's.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "install/common/setup_script.h"
#include "install/common/tests/install_test_support.h"
#include "platform/testing/test_env.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::ScopedEnv;
using platform::testing::TempFolder;

using kxinstall::testing::Exec;
using kxinstall::testing::TCommand;
using kxinstall::testing::Read;

// Every entry below `root` ("a/b", links as links), with "/" after a folder.
std::set<std::string> Tree(const std::string& root) {
    std::set<std::string> entries;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
        entries.insert(fs::relative(it->path(), root).string() + (it->is_directory() && !it->is_symlink() ? "/" : ""));
    return entries;
}

// Programs that register or need privileges: each stand-in writes its name into the record.
constexpr const char* kRecorded[] = {"xdg-mime", "xdg-desktop-menu", "xdg-icon-resource", "update-mime-database",
                                     "update-desktop-database", "gtk-update-icon-cache", "lpadmin", "systemctl",
                                     "pkexec", "sudo", "adduser", "addgroup", "useradd", "groupadd", "ldconfig",
                                     "kxelevation"};

class InstallRules : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(bin);
        for (const char* name : kRecorded) {
            std::ofstream(bin + "/" + name) << "#!/bin/sh\necho " << name << " \"$@\" >> '" << record << "'\n";
            chmod((bin + "/" + name).c_str(), 0755);
        }
    }
    // cmake --install of the build into `destdir`; the record shows what ran.
    void Install(const std::string& destdir, const std::string& prefix) {
        ScopedEnv path("PATH", bin + ":" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"));
        ScopedEnv dest("DESTDIR", destdir);
        const TCommand run = Exec({"cmake", "--install", KX_BINARY_DIR, "--prefix", prefix});
        ASSERT_EQ(run.code, 0) << run.out;
    }
    TempFolder top;
    std::string bin = top / "bin";
    std::string record = top / "record.log";
};

TEST_F(InstallRules, AnInstallIntoADestdirIsTheTreeOfThePrefixAndNamesIt) {
    const std::string dest = top / "dest";
    Install(dest, "/opt/movrafax");
    EXPECT_FALSE(fs::exists(record)) << Read(record);

    // The tree: the prefix's folders, the two links and the autostart entry, nothing else.
    const std::string prefix = dest + "/opt/movrafax";
    for (const std::string& entry : Tree(dest)) {
        const bool allowed = entry.starts_with("opt/movrafax/lib/movrafax/") ||
                             entry.starts_with("opt/movrafax/share/applications/") ||
                             entry.starts_with("opt/movrafax/share/mime/packages/") ||
                             entry.starts_with("opt/movrafax/share/icons/hicolor/") ||
                             entry.starts_with("opt/movrafax/share/polkit-1/actions/") ||
                             entry == "etc/xdg/autostart/kxaview.desktop" ||
                             entry == "usr/lib/cups/backend/movrafax" || entry == "usr/lib/cups/filter/rastertomovrafax";
        const bool folderOnTheWay = entry.back() == '/';
        EXPECT_TRUE(allowed || folderOnTheWay) << entry;
    }
    const std::string program = prefix + "/lib/movrafax";
    for (const char* file : {"movrafax", "kxdrv32", "kxmanager", "phonedesk", "logbook", "kxelevation", "kxuninst", "setup",
                             "libkxcore32.so", "libkxprtstp.so", "MovraFax.ppd", "English.lng", "setup.ini", "license.txt",
                             "license_en.txt", "movrafax-backend", "rastertomovrafax"})
        EXPECT_TRUE(fs::exists(program + "/" + file)) << file;
    EXPECT_EQ(fs::read_symlink(dest + "/usr/lib/cups/backend/movrafax"), "/opt/movrafax/lib/movrafax/movrafax-backend");
    EXPECT_EQ(fs::read_symlink(dest + "/usr/lib/cups/filter/rastertomovrafax"), "/opt/movrafax/lib/movrafax/rastertomovrafax");
    EXPECT_EQ(fs::status(program + "/movrafax-backend").permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_NE(Read(dest + "/etc/xdg/autostart/kxaview.desktop").find("\nExec=/opt/movrafax/lib/movrafax/kxaview\n"),
              std::string::npos);
    EXPECT_NE(Read(prefix + "/share/polkit-1/actions/org.movrafax.kxelevation.policy")
                  .find("<annotate key=\"org.freedesktop.policykit.exec.path\">/opt/movrafax/lib/movrafax/kxelevation</annotate>"),
              std::string::npos);

    // Every entry starts a program of the prefix and passes the desktop's own check.
    std::vector<std::string> entries = {dest + "/etc/xdg/autostart/kxaview.desktop"};
    for (const auto& file : fs::directory_iterator(prefix + "/share/applications")) entries.push_back(file.path());
    EXPECT_GE(entries.size(), 7u);
    for (const std::string& entry : entries) {
        const std::string text = Read(entry);
        const std::smatch exec = [&] {
            std::smatch m;
            std::regex_search(text, m, std::regex("\nExec=\"?([^\" \n]+)"));
            return m;
        }();
        ASSERT_FALSE(exec.empty()) << entry;
        EXPECT_TRUE(exec[1].str().starts_with("/opt/movrafax/lib/movrafax/")) << entry << ": " << exec[1];
        EXPECT_TRUE(fs::exists(dest + exec[1].str())) << exec[1];
        const TCommand valid = Exec({"desktop-file-validate", entry});
        EXPECT_EQ(valid.code, 0) << entry << ": " << valid.out;
        EXPECT_EQ(valid.out, "") << entry;
    }

    // The file types: the shared-mime-info package, compiled here, names the suite's types.
    const std::string share = top / "share";
    fs::create_directories(share + "/mime/packages");
    fs::copy_file(prefix + "/share/mime/packages/movrafax.xml", share + "/mime/packages/movrafax.xml");
    ASSERT_EQ(Exec({"update-mime-database", share + "/mime"}).code, 0);
    {
        ScopedEnv dirs("XDG_DATA_DIRS", share);
        ScopedEnv home("XDG_DATA_HOME", top / "nohome");
        for (const auto& [extension, type] : std::vector<std::pair<std::string, std::string>>{
                 {"kxf", "application/x-movrafax-fax"},        {"kxc", "application/x-movrafax-coverpage"},
                 {"mlg", "application/x-movrafax-logbook"},    {"bkx", "application/x-movrafax-phonebook"},
                 {"mix", "application/x-movrafax-mix"},        {"kxa", "application/x-movrafax-script"}}) {
            const std::string sample = top / ("sample." + extension);
            std::ofstream(sample) << "sample\n";
            const TCommand query = Exec({"xdg-mime", "query", "filetype", sample});
            // The first line: perl may add warnings about the tests' locale.
            EXPECT_EQ(query.out.substr(0, query.out.find('\n')), type) << extension;
        }
    }

    // Nothing anybody may write; the setup script lists every file of the program folder.
    for (auto it = fs::recursive_directory_iterator(dest); it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_symlink()) continue;
        EXPECT_EQ(it->status().permissions() & fs::perms::others_write, fs::perms::none) << it->path();
        EXPECT_EQ(it->status().permissions() & fs::perms::group_write, fs::perms::none) << it->path();
    }
    const std::string script = program + "/setup.ini";
    std::set<std::string> listed;
    for (const auto& section : kxinstall::kCopySections)
        for (const kxinstall::TCopyLine& line : kxinstall::ReadCopySection(script, section.name)) {
            listed.insert(line.source);
            EXPECT_TRUE(fs::exists(program + "/" + line.source)) << line.source;
        }
    for (const std::string& entry : Tree(program))
        if (entry.back() != '/') {
            EXPECT_TRUE(listed.count(entry)) << entry << " is not in setup.ini";
        }
    EXPECT_TRUE(listed.count("../../share/mime/packages/movrafax.xml"));
    EXPECT_FALSE(listed.count("../../share/applications/movrafax.desktop")) << "the helper writes it for the prefix";
    const kxinstall::TSetupMain main = kxinstall::ReadSetupMain(script);
    EXPECT_EQ(main.productName, "MovraFax");
    EXPECT_GT(main.needDiskSpace, 1000000);
}

TEST_F(InstallRules, TheDebianPackageHoldsTheSameTreeUnderUsr) {
    const std::string packages = top / "packages";
    TCommand packed;
    {
        ScopedEnv path("PATH", bin + ":" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"));
        packed = Exec({"cpack", "-G", "DEB", "--config", std::string(KX_BINARY_DIR) + "/CPackConfig.cmake", "-B", packages});
    }
    ASSERT_EQ(packed.code, 0) << packed.out;
    EXPECT_FALSE(fs::exists(record)) << Read(record);
    std::string deb;
    for (const auto& file : fs::directory_iterator(packages))
        if (file.path().extension() == ".deb") deb = file.path();
    ASSERT_FALSE(deb.empty()) << packed.out;

    const TCommand info = Exec({"dpkg-deb", "--info", deb});
    ASSERT_EQ(info.code, 0) << info.out;
    EXPECT_NE(info.out.find(" Package: movrafax\n"), std::string::npos) << info.out;
    EXPECT_TRUE(std::regex_search(info.out, std::regex("\n Version: [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << info.out;
    EXPECT_TRUE(std::regex_search(info.out, std::regex("\n Architecture: [a-z0-9]+\n"))) << info.out;
    for (const char* depends : {"cups-client", "ghostscript", "pkexec", "xdg-utils", "shared-mime-info",
                                "desktop-file-utils", "libc6 (>= ", "libqt6widgets6", "libcups2"})
        EXPECT_NE(info.out.find(depends), std::string::npos) << depends << ": " << info.out;

    const TCommand contents = Exec({"dpkg-deb", "--contents", deb});
    ASSERT_EQ(contents.code, 0);
    for (const char* path : {"./usr/lib/movrafax/movrafax", "./usr/lib/movrafax/kxdrv32", "./usr/lib/movrafax/kxelevation",
                             "./usr/share/applications/movrafax.desktop", "./usr/share/mime/packages/movrafax.xml",
                             "./usr/share/polkit-1/actions/org.movrafax.kxelevation.policy",
                             "./usr/lib/cups/backend/movrafax -> /usr/lib/movrafax/movrafax-backend",
                             "./usr/lib/cups/filter/rastertomovrafax -> /usr/lib/movrafax/rastertomovrafax",
                             "./etc/xdg/autostart/kxaview.desktop"})
        EXPECT_NE(contents.out.find(path), std::string::npos) << path;
    EXPECT_TRUE(std::regex_search(contents.out, std::regex("\n-rwx------ root/root +[0-9]+ [^\n]* ./usr/lib/movrafax/movrafax-backend\n")))
        << "the backend as its rule sets it";
    EXPECT_EQ(contents.out.find(" ./home"), std::string::npos);
    EXPECT_EQ(contents.out.find(" ./var"), std::string::npos);
    EXPECT_EQ(contents.out.find("movrafax-kxuninst.desktop"), std::string::npos) << "dpkg removes the package";

    // The same tree as an install with the prefix /usr.
    const std::string unpacked = top / "unpacked";
    ASSERT_EQ(Exec({"dpkg-deb", "-x", deb, unpacked}).code, 0);
    const std::string dest = top / "dest";
    Install(dest, "/usr");
    std::set<std::string> installed = Tree(dest);
    installed.erase("usr/share/applications/movrafax-kxuninst.desktop");
    installed.erase("usr/share/icons/hicolor/scalable/apps/movrafax-uninstall.svg");
    EXPECT_EQ(Tree(unpacked), installed);
    for (const std::string& entry : installed) {
        const fs::file_status a = fs::symlink_status(dest + "/" + entry), b = fs::symlink_status(unpacked + "/" + entry);
        EXPECT_EQ(a.permissions(), b.permissions()) << entry;
        EXPECT_EQ(a.type(), b.type()) << entry;
        if (fs::is_symlink(a)) {
            EXPECT_EQ(fs::read_symlink(dest + "/" + entry), fs::read_symlink(unpacked + "/" + entry));
        }
    }

    // Its maintainer scripts run nothing but the helper's actions.
    const std::string control = top / "control";
    ASSERT_EQ(Exec({"dpkg-deb", "-e", deb, control}).code, 0);
    const std::regex action("\"\\$helper\" ([a-z-]+)");
    std::set<std::string> actions;
    for (const char* script : {"postinst", "prerm", "postrm"}) {
        std::istringstream lines(Read(control + "/" + script));
        for (std::string line; std::getline(lines, line);) {
            const std::string code = line.substr(0, line.find('#'));
            std::smatch m;
            if (std::regex_search(code, m, action)) actions.insert(m[1]);
            const bool plain = code.find_first_not_of(" ") == std::string::npos ||
                               std::regex_search(code, std::regex("^\\s*(set -e|exit 0|if |fi|case |esac|;;|"
                                                                  "remove\\|deconfigure\\)|helper=/usr/lib/movrafax/kxelevation$|"
                                                                  "echo \"[^\"`$]*(\\$helper[^\"`$]*)?\" >&2)")) ||
                               std::regex_search(code, action);
            EXPECT_TRUE(plain) << script << ": " << line;
        }
    }
    EXPECT_EQ(actions, (std::set<std::string>{"printer-install", "printer-delete", "service-remove"}));
}

}  // namespace
