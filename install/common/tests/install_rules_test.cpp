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
using kxinstall::testing::Write;

// Every entry below `root` ("a/b", links as links), with "/" after a folder.
std::set<std::string> Tree(const std::string& root) {
    // Built as a set, so two trees compare regardless of the order in which the file system
    // returns their entries.
    std::set<std::string> entries;
    // is_directory() follows a link, so the is_symlink() test is needed to keep the "/" for real
    // folders. The iterator goes into real folders only; a linked folder is not entered.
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
            // The stream is a temporary, so the script is flushed and closed at the end of this
            // statement, before chmod and long before anything runs it. The script appends and
            // ends with echo's status, so a caller goes on and its later calls land in the record
            // too.
            std::ofstream(bin + "/" + name) << "#!/bin/sh\necho " << name << " \"$@\" >> '" << record << "'\n";
            chmod((bin + "/" + name).c_str(), 0755);
        }
    }
    // cmake --install of the build into `destdir`; the record shows what ran.
    void Install(const std::string& destdir, const std::string& prefix) {
        ScopedEnv path("PATH", bin + ":" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"));
        // DESTDIR goes in front of the paths written to, while --prefix decides the paths written
        // into the files. With "/opt/movrafax" a file lands in destdir/opt/movrafax but speaks of
        // /opt/movrafax.
        ScopedEnv dest("DESTDIR", destdir);
        const TCommand run = Exec({"cmake", "--install", KX_BINARY_DIR, "--prefix", prefix});
        // A failed ASSERT leaves this method only; the test that called it goes on.
        ASSERT_EQ(run.code, 0) << run.out;
    }
    // Members are initialised in the order of their declaration, so top must stay ahead of bin and
    // record, which are paths inside it.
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
        // A folder passes wherever it is, since parents such as "opt/" or "usr/lib/" begin with
        // none of the listed paths. What the list holds to its places are the entries that are not
        // folders.
        const bool folderOnTheWay = entry.back() == '/';
        EXPECT_TRUE(allowed || folderOnTheWay) << entry;
    }
    const std::string program = prefix + "/lib/movrafax";
    for (const char* file : {"movrafax", "kxdrv32", "kxmanager", "kxprint", "phonedesk", "logbook", "kxelevation",
                             "kxuninst", "setup", "libkxcore32.so", "libkxprtstp.so", "MovraFax.ppd", "English.lng", "setup.ini", "license.txt",
                             "license_en.txt", "movrafax-backend", "rastertomovrafax"})
        EXPECT_TRUE(fs::exists(program + "/" + file)) << file;
    // The link names the final place without the DESTDIR, so its target is not there during the
    // test. read_symlink reads the text of the link and does not need the target.
    EXPECT_EQ(fs::read_symlink(dest + "/usr/lib/cups/backend/movrafax"), "/opt/movrafax/lib/movrafax/movrafax-backend");
    EXPECT_EQ(fs::read_symlink(dest + "/usr/lib/cups/filter/rastertomovrafax"), "/opt/movrafax/lib/movrafax/rastertomovrafax");
    // Exactly 0700. CUPS runs a backend as root when group and others have no access to it, so a
    // wider mode would change the user it runs as.
    EXPECT_EQ(fs::status(program + "/movrafax-backend").permissions() & fs::perms::all, fs::perms::owner_all);
    // The line breaks on both sides make this a match of the whole line: another prefix, a quoted
    // path or an added argument would fail it.
    EXPECT_NE(Read(dest + "/etc/xdg/autostart/kxaview.desktop").find("\nExec=/opt/movrafax/lib/movrafax/kxaview\n"),
              std::string::npos);
    EXPECT_NE(Read(prefix + "/share/polkit-1/actions/org.movrafax.kxelevation.policy")
                  .find("<annotate key=\"org.freedesktop.policykit.exec.path\">/opt/movrafax/lib/movrafax/kxelevation</annotate>"),
              std::string::npos);

    // Every entry starts a program of the prefix and passes the desktop's own check.
    std::vector<std::string> entries = {dest + "/etc/xdg/autostart/kxaview.desktop"};
    for (const auto& file : fs::directory_iterator(prefix + "/share/applications")) entries.push_back(file.path());
    // The autostart entry is already in the list, so at least six must come from
    // share/applications. Without this bound an empty folder would let the loop below pass with
    // almost nothing checked.
    EXPECT_GE(entries.size(), 7u);
    for (const std::string& entry : entries) {
        const std::string text = Read(entry);
        // The capture takes the program without an opening quote and stops at a quote, a space or
        // the line's end, so arguments stay out. The match holds iterators into text, which
        // therefore has to be a named string that outlives it.
        const std::smatch exec = [&] {
            std::smatch m;
            std::regex_search(text, m, std::regex("\nExec=\"?([^\" \n]+)"));
            return m;
        }();
        ASSERT_FALSE(exec.empty()) << entry;
        EXPECT_TRUE(exec[1].str().starts_with("/opt/movrafax/lib/movrafax/")) << entry << ": " << exec[1];
        // The entry names the program by its final path, so the DESTDIR is put in front to find
        // the installed file.
        EXPECT_TRUE(fs::exists(dest + exec[1].str())) << exec[1];
        const TCommand valid = Exec({"desktop-file-validate", entry});
        EXPECT_EQ(valid.code, 0) << entry << ": " << valid.out;
        // The validator can print warnings or hints and still exit with 0, so its output has to be
        // empty as well.
        EXPECT_EQ(valid.out, "") << entry;
    }

    // The file types: the shared-mime-info package, compiled here, names the suite's types.
    const std::string share = top / "share";
    // update-mime-database writes its results beside the packages folder, so it works on a copy
    // and the installed tree stays as cmake left it for the checks further down.
    fs::create_directories(share + "/mime/packages");
    fs::copy_file(prefix + "/share/mime/packages/movrafax.xml", share + "/mime/packages/movrafax.xml");
    ASSERT_EQ(Exec({"update-mime-database", share + "/mime"}).code, 0);
    {
        // These two variables narrow the lookup to the database just compiled: the system's types
        // are out through XDG_DATA_DIRS and the user's own through a XDG_DATA_HOME that does not
        // exist.
        ScopedEnv dirs("XDG_DATA_DIRS", share);
        ScopedEnv home("XDG_DATA_HOME", top / "nohome");
        for (const auto& [extension, type] : std::vector<std::pair<std::string, std::string>>{
                 {"kxf", "application/x-movrafax-fax"},        {"kxc", "application/x-movrafax-coverpage"},
                 {"mlg", "application/x-movrafax-logbook"},    {"bkx", "application/x-movrafax-phonebook"},
                 {"mix", "application/x-movrafax-mix"},        {"kxa", "application/x-movrafax-script"}}) {
            // Each sample has the same plain text, so the extension alone can lead to the type.
            const std::string sample = top / ("sample." + extension);
            std::ofstream(sample) << "sample\n";
            const TCommand query = Exec({"xdg-mime", "query", "filetype", sample});
            // The first line: perl may add warnings about the tests' locale.
            EXPECT_EQ(query.out.substr(0, query.out.find('\n')), type) << extension;
        }
    }

    // Nothing anybody may write; the setup script lists every file of the program folder.
    for (auto it = fs::recursive_directory_iterator(dest); it != fs::recursive_directory_iterator(); ++it) {
        // status() follows a link, and the absolute targets do not exist under the DESTDIR. A
        // link's own mode says nothing either, as Linux shows it as 0777.
        if (it->is_symlink()) continue;
        EXPECT_EQ(it->status().permissions() & fs::perms::others_write, fs::perms::none) << it->path();
        EXPECT_EQ(it->status().permissions() & fs::perms::group_write, fs::perms::none) << it->path();
    }
    const std::string script = program + "/setup.ini";
    // Collects the sources of every copy section so that script and folder can be compared both
    // ways: a listed source must exist, and a file in the program folder must be listed. A file
    // added to the install rules thus needs its line in setup.ini too.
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
    // Sources are relative to the program folder, so "../../" climbs from lib/movrafax to the
    // prefix. This file lies outside the folder that the loop above walks and needs its own check.
    EXPECT_TRUE(listed.count("../../share/mime/packages/movrafax.xml"));
    EXPECT_FALSE(listed.count("../../share/applications/movrafax.desktop")) << "the helper writes it for the prefix";
    const kxinstall::TSetupMain main = kxinstall::ReadSetupMain(script);
    EXPECT_EQ(main.productName, "MovraFax");
    EXPECT_GT(main.needDiskSpace, 1000000);
}

// The Debian package, made once for the tests below by cpack with the stand-ins on PATH.
class DebianPackage : public InstallRules {
protected:
    static void SetUpTestSuite() {
        packageTop = new TempFolder();
        const std::string bin = *packageTop / "bin";
        const std::string record = *packageTop / "record.log";
        fs::create_directories(bin);
        for (const char* name : kRecorded) {
            std::ofstream(bin + "/" + name) << "#!/bin/sh\necho " << name << " \"$@\" >> '" << record << "'\n";
            chmod((bin + "/" + name).c_str(), 0755);
        }
        const std::string packages = *packageTop / "packages";
        ScopedEnv path("PATH", bin + ":" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"));
        packed = new TCommand(
            Exec({"cpack", "-G", "DEB", "--config", std::string(KX_BINARY_DIR) + "/CPackConfig.cmake", "-B", packages}, 600000));
        // A static set-up hands its result on through packed: the record is added to the output,
        // and the next line turns a successful run into -1. A failure code of cpack's own is kept.
        // SetUp then reports both.
        if (fs::exists(record)) packed->out += "\nthe packing ran: " + Read(record);
        if (packed->code == 0 && fs::exists(record)) packed->code = -1;
        // The name of the package file is not known here, so it is found by its extension. If
        // there is none, deb stays empty and SetUp fails on it.
        for (const auto& file : fs::directory_iterator(packages))
            if (file.path().extension() == ".deb") deb = file.path();
    }
    static void TearDownTestSuite() {
        delete packed;
        delete packageTop;
    }
    // Each test gets a fresh top from the base class but shares the one package. A fatal failure
    // here keeps the test body from running, so the parts may rely on deb naming a package.
    void SetUp() override {
        InstallRules::SetUp();
        ASSERT_EQ(packed->code, 0) << packed->out;
        ASSERT_FALSE(deb.empty()) << packed->out;
    }
public:
    // These have to be public: the test at the end is a class derived from DebianPackage and takes
    // their addresses as &DebianPackage::..., which C++ refuses for protected members named
    // through the base.
    void HoldsTheSameTreeUnderUsrAsTheInstallRules();
    void ItsMaintainerScriptsRunOnlyTheirOwnSteps();
    void LintianFindsNoErrorAndNoWarningItsOverridesDoNotExplain();
    void PutsTheProgramsOnPathWithTheirPagesTheDocumentsTheUnitAndTheUser();
    void AScratchRootTakesItAndAPurgeLeavesNothingButTheServicesUser();

protected:
    static inline TempFolder* packageTop = nullptr;
    static inline TCommand* packed = nullptr;
    static inline std::string deb;
};

// The program on PATH and its manual page for each program a user starts.
const std::pair<const char*, const char*> kOnPath[] = {
    {"movrafax", "movrafax"}, {"kxmanager", "kxmanager"}, {"movrafax-phonedesk", "phonedesk"},
    {"movrafax-logbook", "logbook"}, {"movrafax-scripted", "scripted"}, {"kxaview", "kxaview"}};
// What only the package holds, beside the tree of the install rules.
const char* const kPackageOnly[] = {"usr/bin/", "usr/share/man/", "usr/share/doc/", "usr/share/lintian/",
                                    "usr/lib/systemd/", "usr/lib/sysusers.d/"};

void DebianPackage::HoldsTheSameTreeUnderUsrAsTheInstallRules() {
    // dpkg-deb indents the control fields by one space, hence the blank at the start of the
    // searched texts.
    const TCommand info = Exec({"dpkg-deb", "--info", deb});
    ASSERT_EQ(info.code, 0) << info.out;
    EXPECT_NE(info.out.find(" Package: movrafax\n"), std::string::npos) << info.out;
    // Three numbers and a Debian revision are required: 1.2.3-1 matches, 1.2.3 without a revision
    // does not.
    EXPECT_TRUE(std::regex_search(info.out, std::regex("\n Version: [0-9]+\\.[0-9]+\\.[0-9]+-[0-9]+\n"))) << info.out;
    EXPECT_TRUE(std::regex_search(info.out, std::regex("\n Architecture: [a-z0-9]+\n"))) << info.out;
    // The names are searched as parts of the text, so a suffixed package name such as
    // libasound2t64 is accepted too. For libc6 the text asks for a lower version bound as well.
    for (const char* depends : {"cups-client", "ghostscript", "pkexec", "xdg-utils", "shared-mime-info",
                                "desktop-file-utils", "libasound2", "fonts-liberation2", "libc6 (>= ", "libqt6widgets6",
                                "libcups2"})
        EXPECT_NE(info.out.find(depends), std::string::npos) << depends << ": " << info.out;

    const TCommand contents = Exec({"dpkg-deb", "--contents", deb});
    ASSERT_EQ(contents.code, 0);
    for (const char* path : {"./usr/lib/movrafax/movrafax", "./usr/lib/movrafax/kxdrv32", "./usr/lib/movrafax/kxelevation",
                             "./usr/share/applications/movrafax.desktop", "./usr/share/mime/packages/movrafax.xml",
                             "./usr/share/polkit-1/actions/org.movrafax.kxelevation.policy",
                             "./usr/lib/cups/backend/movrafax -> ../../movrafax/movrafax-backend",
                             "./usr/lib/cups/filter/rastertomovrafax -> ../../movrafax/rastertomovrafax",
                             "./etc/xdg/autostart/kxaview.desktop"})
        EXPECT_NE(contents.out.find(path), std::string::npos) << path;
    // The owner can be checked only in the archive's listing, because files unpacked by an
    // ordinary user belong to that user.
    EXPECT_TRUE(std::regex_search(contents.out, std::regex("\n-rwx------ root/root +[0-9]+ [^\n]* ./usr/lib/movrafax/movrafax-backend\n")))
        << "the backend as its rule sets it";
    EXPECT_EQ(contents.out.find(" ./home"), std::string::npos);
    EXPECT_EQ(contents.out.find(" ./var"), std::string::npos);
    EXPECT_EQ(contents.out.find("movrafax-kxuninst.desktop"), std::string::npos) << "dpkg removes the package";

    // The same tree as an install with the prefix /usr, and the package's own files.
    const std::string unpacked = top / "unpacked";
    ASSERT_EQ(Exec({"dpkg-deb", "-x", deb, unpacked}).code, 0);
    const std::string dest = top / "dest";
    Install(dest, "/usr");
    std::set<std::string> installed = Tree(dest);
    // The package leaves out the uninstaller's menu entry and its icon, while the install rules
    // put both in place. They are taken from the expected side; otherwise the sets could not be
    // equal.
    installed.erase("usr/share/applications/movrafax-kxuninst.desktop");
    installed.erase("usr/share/icons/hicolor/scalable/apps/movrafax-uninstall.svg");
    std::set<std::string> packaged;
    for (const std::string& entry : Tree(unpacked)) {
        bool own = false;
        // The folder names end in "/" as Tree writes them, so the folder itself is left out along
        // with its content: "usr/lib/systemd/" goes, its parent "usr/lib/" stays and is compared.
        for (const char* folder : kPackageOnly) own = own || entry.starts_with(folder);
        if (!own) packaged.insert(entry);
    }
    EXPECT_EQ(packaged, installed);
    for (const std::string& entry : installed) {
        // Equal names are not enough: mode and type must agree too, so a permission changed only
        // in the packaging shows up here.
        const fs::file_status a = fs::symlink_status(dest + "/" + entry), b = fs::symlink_status(unpacked + "/" + entry);
        EXPECT_EQ(a.permissions(), b.permissions()) << entry;
        EXPECT_EQ(a.type(), b.type()) << entry;
        if (fs::is_symlink(a)) {
            EXPECT_EQ(fs::read_symlink(dest + "/" + entry), fs::read_symlink(unpacked + "/" + entry));
        }
    }
}

// The maintainer scripts run the helper's printer and service actions, the system user's set-up,
// systemd's reload and its record of the unit, and a purge's removal of the service's data and
// logs: nothing else, and nothing on a root given in DPKG_ROOT but the user and the record there.
void DebianPackage::ItsMaintainerScriptsRunOnlyTheirOwnSteps() {
    const std::string control = top / "control";
    ASSERT_EQ(Exec({"dpkg-deb", "-e", deb, control}).code, 0);
    // Captures the action after the quoted helper variable: from "$helper" printer-install it
    // takes printer-install.
    const std::regex action("\"\\$helper\" ([a-z-]+)");
    // The words a command may begin with, taken literally as the scripts write them. The two
    // assignments are included with their values, so another helper path or unit name fails. A
    // case pattern stays one word because a single "|" does not split a line.
    const std::set<std::string> commands = {"set", "exit", "fi", "esac", "true", "helper=/usr/lib/movrafax/kxelevation",
                                            "unit=KxDrv32.service", "echo", "\"$helper\"", "systemd-sysusers",
                                            "deb-systemd-helper", "deb-systemd-invoke", "systemctl", "rm", "command",
                                            "[", "case", "remove|deconfigure)", "else"};
    std::set<std::string> actions;
    for (const char* script : {"postinst", "prerm", "postrm"}) {
        std::istringstream lines(Read(control + "/" + script));
        for (std::string line; std::getline(lines, line);) {
            const std::string code = std::regex_replace(line, std::regex("^\\s*#.*"), "");
            std::smatch m;
            if (std::regex_search(code, m, action)) actions.insert(m[1]);
            // Each simple command of the line begins with a word of the table.
            std::string rest = std::regex_replace(code, std::regex("(\\|\\||&&|;;|;)"), "\n");
            // For example, if [ -x "$helper" ]; then "$helper" printer-install || true; fi becomes
            // four parts. Their first words after the keywords are [, "$helper", true and fi, and
            // all are in the table.
            std::istringstream parts(rest);
            for (std::string part; std::getline(parts, part);) {
                std::istringstream words(part);
                std::string word;
                while (words >> word && (word == "if" || word == "elif" || word == "then" || word == "!")) {
                }
                // When "then" stands alone, the next extraction fails at the end of the stream
                // without clearing word, which still holds "then". Such a part has no command,
                // like an empty one.
                if (word.empty() || word == "then") continue;
                EXPECT_TRUE(commands.count(word)) << script << ": " << line;
                if (word == "systemctl") {
                    EXPECT_NE(part.find(" daemon-reload"), std::string::npos) << script << ": " << line;
                }
                if (word == "rm") {
                    // The whole part is compared, indentation included, so a further path or a
                    // path without $DPKG_ROOT fails. Without that variable a purge in a scratch
                    // root would delete from the machine itself.
                    EXPECT_EQ(part, "    rm -rf \"$DPKG_ROOT/var/lib/movrafax\" \"$DPKG_ROOT/var/log/movrafax\"")
                        << script;
                }
            }
        }
    }
    // Equality works both ways: an action that disappears from the scripts fails as much as a new
    // one.
    EXPECT_EQ(actions, (std::set<std::string>{"printer-install", "printer-delete", "service-remove"}));
}

void DebianPackage::LintianFindsNoErrorAndNoWarningItsOverridesDoNotExplain() {
    // --no-cfg keeps the machine's lintian settings out of the result, and --fail-on turns errors
    // and warnings into a failing exit code. The loop below then names the single lines.
    const TCommand lint = Exec({"lintian", "--no-cfg", "--fail-on", "error,warning", deb}, 600000);
    EXPECT_EQ(lint.code, 0) << lint.out;
    std::istringstream lines(lint.out);
    for (std::string line; std::getline(lines, line);)
        EXPECT_FALSE(line.starts_with("E: ") || line.starts_with("W: ")) << line;
    // Each override says why in the comment above it.
    const std::string unpacked = top / "unpacked";
    ASSERT_EQ(Exec({"dpkg-deb", "-x", deb, unpacked}).code, 0);
    std::istringstream overrides(Read(unpacked + "/usr/share/lintian/overrides/movrafax"));
    // Starts false, so an override on the first line fails. One comment covers the overrides that
    // follow it directly: after "# reason" two "movrafax: " lines pass, but a blank line between
    // them resets the state and the second needs its own comment.
    bool explained = false;
    for (std::string line; std::getline(overrides, line);) {
        if (line.starts_with("movrafax: ")) {
            EXPECT_TRUE(explained) << line;
        }
        explained = line.starts_with("#") || (explained && line.starts_with("movrafax: "));
    }
}

// The words of a usage text's or a manual page's option list: "  /A1[+|-]   text" or ".B /A1[+|-]".
std::set<std::string> Options(const std::string& text, const std::regex& option) {
    // Group 1 of the caller's pattern is the switch. Manual pages write a hyphen as "\-", so
    // "\-\-help" becomes "--help" and can be compared with the program's usage text, where the
    // replacement changes nothing.
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
        found.insert(std::regex_replace((*it)[1].str(), std::regex("\\\\-"), "-"));
    return found;
}

void DebianPackage::PutsTheProgramsOnPathWithTheirPagesTheDocumentsTheUnitAndTheUser() {
    const std::string root = top / "unpacked";
    ASSERT_EQ(Exec({"dpkg-deb", "-x", deb, root}).code, 0);
    for (const auto& [command, program] : kOnPath) {
        const std::string onPath = root + "/usr/bin/" + command;
        ASSERT_TRUE(fs::is_symlink(onPath)) << command;
        // The target is relative, so the link also works inside the unpacked folder, where the
        // program is started through it below.
        EXPECT_EQ(fs::read_symlink(onPath), std::string("../lib/movrafax/") + program);
        // Unlike is_symlink, this call follows the link and so proves that the program is there.
        EXPECT_TRUE(fs::is_regular_file(onPath)) << command << " leads nowhere";
        // Its page and its --help list the same switches.
        const std::string page = root + "/usr/share/man/man1/" + command + ".1.gz";
        const TCommand text = Exec({"gzip", "-dc", page});
        ASSERT_EQ(text.code, 0) << page;
        for (const char* section : {"\n.SH NAME\n", "\n.SH SYNOPSIS\n", "\n.SH OPTIONS\n", "\n.SH FILES\n", "\n.SH ENVIRONMENT\n"})
            EXPECT_NE(text.out.find(section), std::string::npos) << command << section;
        const TCommand help = Exec({onPath, "--help"});
        EXPECT_EQ(help.code, 0) << command << ": " << help.out;
        // The usage must name the command as typed on PATH: movrafax-phonedesk, not the program
        // phonedesk behind the link.
        EXPECT_TRUE(help.out.starts_with(std::string("Usage: ") + command)) << help.out;
        // A switch is indented by two spaces and may have one bracketed argument after a single
        // space. The spaces that follow end it, so the description is not captured.
        const std::set<std::string> switches = Options(help.out, std::regex("\n  (\\S+(?: \\[\\S+\\])?) +"));
        EXPECT_TRUE(switches.count("--help")) << command;
        const size_t options = text.out.find("\n.SH OPTIONS\n");
        // The search starts one character further on so as not to find the OPTIONS heading again.
        // If no section follows, the count becomes very large and substr stops at the end of the
        // text.
        const std::string optionsSection = text.out.substr(options, text.out.find("\n.SH ", options + 1) - options);
        EXPECT_EQ(Options(optionsSection, std::regex("\n\\.TP\n\\.B ([^\n]+)\n")), switches) << command;
        const TCommand rendered = Exec({"man", "--warnings", "-l", "-Tutf8", page});
        EXPECT_EQ(rendered.code, 0) << rendered.out;
        // man can succeed although the formatter complained, so the output is searched for
        // warnings in addition to the exit code.
        EXPECT_EQ(rendered.out.find("warning"), std::string::npos) << command << ": " << rendered.out;
    }
    // The reverse of the loop above: a program added to usr/bin must also get a line in kOnPath,
    // and with it the checks of its page and its --help.
    for (const auto& entry : fs::directory_iterator(root + "/usr/bin")) {
        bool known = false;
        for (const auto& [command, program] : kOnPath) known = known || entry.path().filename() == command;
        EXPECT_TRUE(known) << entry.path() << " on PATH without a page";
    }

    const std::string copyright = Read(root + "/usr/share/doc/movrafax/copyright");
    EXPECT_TRUE(copyright.starts_with("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"));
    const TCommand changelog = Exec({"gzip", "-dc", root + "/usr/share/doc/movrafax/changelog.Debian.gz"});
    // The field ends in a line break, which is cut off before the comparison. The newest changelog
    // entry must carry the package's version, so both have to be raised together.
    const TCommand version = Exec({"dpkg-deb", "--field", deb, "Version"});
    EXPECT_TRUE(changelog.out.starts_with("movrafax (" + version.out.substr(0, version.out.find('\n')) + ") "))
        << changelog.out;

    // The unit runs the package's engine as the service's user, and systemd finds no fault in it.
    const std::string unit = root + "/usr/lib/systemd/system/KxDrv32.service";
    const std::string unitText = Read(unit);
    EXPECT_NE(unitText.find("\nExecStart=\"/usr/lib/movrafax/kxdrv32\" \"/&service\"\n"), std::string::npos) << unitText;
    EXPECT_NE(unitText.find("\nUser=movrafax\n"), std::string::npos);
    const std::string sysusers = Read(root + "/usr/lib/sysusers.d/movrafax.conf");
    // The "-" leaves the choice of the user's number to systemd-sysusers. The home is the same
    // folder that a purge removes.
    EXPECT_TRUE(std::regex_search(sysusers, std::regex("\nu movrafax - \"[^\"]+\" /var/lib/movrafax\n"))) << sysusers;
}

// Every entry below `root` as "type mode path", links with their targets.
std::set<std::string> Listing(const std::string& root) {
    // Builds on Tree, so a folder keeps its "/". File contents are no part of an entry, so an
    // etc/passwd with a new line in it still compares equal, and the caller reads that file
    // separately.
    std::set<std::string> entries;
    for (const std::string& entry : Tree(root)) {
        const fs::file_status st = fs::symlink_status(root + "/" + entry);
        entries.insert(entry + (fs::is_symlink(st) ? " -> " + fs::read_symlink(root + "/" + entry).string() : ""));
    }
    return entries;
}

// dpkg installs the package into a scratch root, running the maintainer scripts outside a chroot
// with DPKG_ROOT; the machine's scheduler, systemd and users are not touched. The purge leaves the
// root as it was but for the service's user and group, which stay.
void DebianPackage::AScratchRootTakesItAndAPurgeLeavesNothingButTheServicesUser() {
    const std::string root = top / "root";
    // As a Debian system has them.
    for (const char* folder : {"var/lib/dpkg/info", "var/lib/dpkg/updates", "var/lib/dpkg/triggers", "etc/systemd/system",
                               "var/lib/systemd", "var/log"})
        fs::create_directories(root + "/" + folder);
    Write(root + "/var/lib/dpkg/status", "");
    // The root line comes first, so a user added later stands after a line break, as the searches
    // for "\nmovrafax:x:" expect.
    Write(root + "/etc/passwd", "root:x:0:0:root:/root:/bin/sh\n");
    Write(root + "/etc/group", "root:x:0:\n");
    // Taken after the folders and files are in place and before dpkg runs, as this is the state
    // the purge has to restore.
    const std::set<std::string> before = Listing(root);
    // CUPS on the machine must not see the scratch root's configuration.
    ScopedEnv cups("CUPS_SERVER", top / "no-cups.sock");
    // --force-depends is needed because the empty status file knows none of the dependencies,
    // --force-not-root because the test may run as an ordinary user. Chrootless scripts are the
    // ones that get DPKG_ROOT and run the machine's own shell and tools.
    const std::vector<std::string> dpkg = {"dpkg", "--root=" + root, "--force-script-chrootless", "--force-depends",
                                           "--force-not-root", "--log=/dev/null"};
    auto Run = [&](std::vector<std::string> arguments) {
        // Copies the common options for each call, so the arguments of the install do not reach
        // the purge.
        std::vector<std::string> argv = dpkg;
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return Exec(argv, 300000);
    };
    const TCommand installed = Run({"--install", deb});
    ASSERT_EQ(installed.code, 0) << installed.out;
    EXPECT_NE(Read(root + "/etc/passwd").find("\nmovrafax:x:"), std::string::npos) << Read(root + "/etc/passwd");
    EXPECT_NE(Read(root + "/etc/group").find("\nmovrafax:x:"), std::string::npos) << Read(root + "/etc/group");
    EXPECT_TRUE(fs::exists(root + "/usr/bin/kxmanager"));
    // Installed, the unit is known but neither enabled nor started.
    EXPECT_FALSE(fs::exists(root + "/etc/systemd/system/multi-user.target.wants/KxDrv32.service"));
    // What the helper logs as the package's on a real system goes where the purge looks.
    fs::create_directories(root + "/var/log/movrafax");
    Write(root + "/var/log/movrafax/kxprtstp.log", "a line\r\n");
    // With data as well as logs present, both paths of the purge's rm have something to delete.
    // Either one left behind would appear in the listing afterwards.
    fs::create_directories(root + "/var/lib/movrafax/Service");

    // Purging an installed package first removes it, so the removal steps and the purge steps of
    // the scripts both run here.
    const TCommand purged = Run({"--purge", "movrafax"});
    ASSERT_EQ(purged.code, 0) << purged.out;
    std::set<std::string> after = Listing(root);
    // dpkg's own records of the package it purged.
    std::erase_if(after, [](const std::string& entry) { return entry.starts_with("var/lib/dpkg/"); });
    std::set<std::string> expected = before;
    // The same filter as for after: the folders made for dpkg's database are in before, and
    // filtering one side only would make the sets differ.
    std::erase_if(expected, [](const std::string& entry) { return entry.starts_with("var/lib/dpkg/"); });
    // The files sysusers rewrites keep their place; it may leave its backups and its lock.
    std::erase_if(after, [](const std::string& entry) {
        return entry == "etc/passwd-" || entry == "etc/group-" || entry == "etc/shadow" || entry == "etc/gshadow" ||
               entry == "etc/.pwd.lock" ||
               entry == "etc/shadow-" || entry == "etc/gshadow-";
    });
    // Entries that are missing count as well: the purge must leave folders such as var/log in
    // place, and none of the package's usr tree may remain.
    EXPECT_EQ(after, expected);
    EXPECT_NE(Read(root + "/etc/passwd").find("\nmovrafax:x:"), std::string::npos) << "the user stays";
}

// One package, made once, and what a Debian user expects of it.
TEST_F(DebianPackage, IsOneADebianUserTrusts) {
    // The parts run in one test and share its top. Three of them unpack the same package into
    // top/unpacked, one over the other, so a part that changes files there would affect the next;
    // give such a part a folder of its own.
    const std::pair<const char*, void (DebianPackage::*)()> parts[] = {
        {"the tree", &DebianPackage::HoldsTheSameTreeUnderUsrAsTheInstallRules},
        {"the maintainer scripts", &DebianPackage::ItsMaintainerScriptsRunOnlyTheirOwnSteps},
        {"lintian", &DebianPackage::LintianFindsNoErrorAndNoWarningItsOverridesDoNotExplain},
        {"the file list", &DebianPackage::PutsTheProgramsOnPathWithTheirPagesTheDocumentsTheUnitAndTheUser},
        {"a scratch root", &DebianPackage::AScratchRootTakesItAndAPurgeLeavesNothingButTheServicesUser}};
    for (const auto& [name, part] : parts) {
        // Puts the part's name into each failure reported from within it. A fatal failure returns
        // from that part alone, and the loop still runs the others.
        SCOPED_TRACE(name);
        (this->*part)();
    }
}

}  // namespace
