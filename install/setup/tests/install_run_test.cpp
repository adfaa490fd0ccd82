// The setup wizard and the uninstaller as a user runs them, offscreen and driven by clicks, on a
// setup folder that cmake --install made: four installs into a scratch prefix, a repair and two
// uninstalls. The system's places are the test's own (the registry file, the unit folder, the
// CUPS folder of a private cupsd on the loopback address, the XDG folders, polkit's folder, the
// service's data folder), and pkexec is a stand-in that writes down what it is asked and runs
// the helper as root with an empty environment but for those places.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>

#include "install/common/copy_files_form.h"
#include "install/common/installer_texts.h"
#include "install/common/tests/install_test_support.h"
#include "install/kxuninst/uninst_pages.h"
#include "install/kxuninst/uninst_state.h"
#include "install/kxuninst/uninst_wizard.h"
#include "install/setup/setup_pages.h"
#include "install/setup/setup_state.h"
#include "install/setup/setup_wizard.h"
#include "install/setup/tests/wizard_test_support.h"
#include "platform/ini/ini.h"
#include "platform/msg/msg.h"
#include "platform/testing/test_env.h"

namespace kxsetup {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace testing;
using platform::testing::Child;
using platform::testing::ScopedEnv;
using platform::testing::TempFolder;
using platform::testing::WaitFor;
using platform::testing::WaitForExit;
using kxinstall::testing::Exec;
using kxinstall::testing::TCommand;

void Executable(const std::string& path, const std::string& text) {
    Write(path, text);
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
}

// The entries below `root` with their kinds ("a/b/", "a/l -> target"), without `skipped` ones.
std::set<std::string> Listing(const std::string& root, const std::vector<std::string>& skipped = {}) {
    std::set<std::string> entries;
    if (!fs::exists(root)) return entries;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string relative = it->path().lexically_relative(root).string();
        if (std::any_of(skipped.begin(), skipped.end(), [&](const std::string& s) { return relative.starts_with(s); }))
            continue;
        if (it->is_symlink()) entries.insert(relative + " -> " + fs::read_symlink(it->path()).string());
        else entries.insert(relative + (it->is_directory() ? "/" : ""));
    }
    return entries;
}

std::string PrivateFolder(const std::string& path) {
    fs::create_directories(path);
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

std::string Joined(const std::set<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

class InstallRun : public ::testing::Test {
protected:
    void SetUp() override {
        kx::testing::App();
        for (const char* tool : {"/usr/sbin/cupsd", "/usr/sbin/lpadmin", "/usr/bin/xdg-mime", "/usr/bin/xdg-desktop-menu",
                                 "/usr/bin/update-mime-database", "/usr/bin/update-desktop-database"})
            ASSERT_TRUE(fs::exists(tool)) << tool << " is missing (scripts/packages.txt installs it)";
        MakeSetupFolder();
        MakeSystemPlaces();
        MakeStandIns();
        ASSERT_TRUE(cups.Start()) << cups.Log();
    }
    void TearDown() override { kxinstall::LoadInstallerLanguage({}); }

    // The setup folder: the build's install tree, stripped, for the default prefix.
    void MakeSetupFolder() {
        ScopedEnv dest("DESTDIR", top / "tree");
        const TCommand made = Exec({"cmake", "--install", KX_BINARY_DIR, "--prefix", "/opt/movrafax", "--strip"});
        ASSERT_EQ(made.code, 0) << made.out;
        ASSERT_TRUE(fs::exists(setup + "/setup.ini"));
    }

    // The system's places, made as a system has them before any install.
    void MakeSystemPlaces() {
        for (const std::string& folder : {sys + "/etc", sys + "/units", sys + "/xdg/autostart", sys + "/xdg/menus",
                                          sys + "/share/applications", sys + "/share/desktop-directories",
                                          sys + "/share/mime/packages", sys + "/polkit", sys + "/var/lib", home + "/Desktop",
                                          home + "/.config", home + "/.local/share", top / "roothome", top / "marks"})
            fs::create_directories(folder);
        Write(sys + "/share/applications/defaults.list", "[Default Applications]\nimage/png=viewer.desktop\n");
        Write(sys + "/share/desktop-directories/office.directory", "[Desktop Entry]\nType=Directory\nName=Office\n");
        ASSERT_EQ(Exec({"update-mime-database", sys + "/share/mime"}).code, 0);
        ASSERT_EQ(Exec({"update-desktop-database", sys + "/share/applications"}).code, 0);
    }

    // pkexec, systemctl and the account tools of the system, written down; pkexec runs the helper.
    void MakeStandIns() {
        const std::string path = bin + ":" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
        std::string kept;
        for (const auto& [name, value] : Places()) kept += " " + name + "='" + value + "'";
        Executable(bin + "/pkexec", "#!/bin/sh\necho \"$*\" >> '" + record + "'\ncase \"$1\" in /*) ;; *) exit 127;; esac\n"
                                    "exec /usr/bin/env -i PATH='" + path + "' HOME='" + (top / "roothome") +
                                    "' LANG=C PKEXEC_UID=0" + kept + " \"$@\"\n");
        Executable(bin + "/systemctl", "#!/bin/sh\necho \"systemctl $*\" >> '" + record + "'\nm='" + (top / "marks") +
                                           "'/$2\ncase \"$1\" in\n  enable) touch \"$m\";;\n  disable) rm -f \"$m\";;\n"
                                           "  is-enabled) [ -e \"$m\" ] || exit 1;;\n"
                                           "  show) echo LoadState=loaded; echo ActiveState=inactive;;\n  is-active) exit 3;;\nesac\nexit 0\n");
        for (const char* tool : {"addgroup", "adduser", "xdg-open"})
            Executable(bin + "/" + tool, std::string("#!/bin/sh\necho \"") + tool + " $*\" >> '" + record + "'\n");
        pathEnv = std::make_unique<ScopedEnv>("PATH", path);
    }

    // The places the helper works in, as the stand-in of pkexec hands them on.
    std::map<std::string, std::string> Places() const {
        return {{"KX_REGISTRY_FILE", registryFile},
                {"KX_SYSTEMD_UNIT_DIR", sys + "/units"},
                {"CUPS_SERVER", cups.server()},
                {"CUPS_SERVERBIN", cups.serverBin()},
                {"CUPS_SERVERROOT", cups.serverRoot()},
                {"XDG_DATA_DIRS", sys + "/share"},
                {"XDG_CONFIG_DIRS", sys + "/xdg"},
                {"KX_POLKIT_ACTIONS_DIR", sys + "/polkit"},
                {"KX_SERVICE_DATA_DIR", sys + "/var/lib/movrafax"},
                {"XDG_RUNTIME_DIR", runtime},
                {"KX_NAMESPACE", ns}};
    }

    // The listing of the system's places and of the user's home.
    std::set<std::string> Places(bool withHome) const {
        std::set<std::string> all;
        // The MIME database is the tools' output; its packages are what an install adds.
        for (const std::string& entry : Listing(sys, {"share/mime/"})) all.insert("sys/" + entry);
        for (const std::string& entry : Listing(sys + "/share/mime/packages")) all.insert("sys/share/mime/packages/" + entry);
        for (const std::string& entry : Listing(cups.serverBin())) all.insert("cups/" + entry);
        if (withHome)
            for (const std::string& entry : Listing(home)) all.insert("home/" + entry);
        return all;
    }

    struct TInstallChoices {
        const char* language = "Russian";
        bool versionWarning = false;
        std::string grabs;  // the finish page's and the progress window's grab names, when set
    };

    // The wizard from welcome to finish with the default choices, and the finish page's next.
    void Install(const TInstallChoices& choices) {
        TSetupState state;
        ASSERT_TRUE(ReadSetupStart(state, setup));
        TWizardDlg wizard(state);
        ToTheFinish(wizard, choices);
        auto* finish = dynamic_cast<TFrame9*>(wizard.page());
        ASSERT_NE(finish, nullptr) << boxes.Texts();
        EXPECT_TRUE(finish->RunProgGroupCBx->isVisible());
        EXPECT_EQ(state.runFailure, "");
        if (!choices.grabs.empty()) Grab(wizard, choices.grabs + "_9_finish");
        ASSERT_TRUE(Click(finish, "RunProgCBx"));
        ASSERT_TRUE(Click(&wizard, "NextBtn"));
        EXPECT_EQ(wizard.result(), TWizardDlg::kInstallerEnded);
        grabs.clear();
    }

    // The wizard from welcome through the install to its finish page, whatever the install's end.
    void ToTheFinish(TWizardDlg& wizard, const TInstallChoices& choices) {
        wizard.ShowStep();
        wizard.show();
        auto* welcome = dynamic_cast<TFrame1*>(wizard.page());
        ASSERT_NE(welcome, nullptr);
        EXPECT_EQ(welcome->SelectLangCmb->currentText().toStdString(), choices.language);
        ASSERT_TRUE(Click(&wizard, "NextBtn"));
        ASSERT_TRUE(Click(wizard.page(), "YesBtn"));
        ASSERT_TRUE(Click(&wizard, "NextBtn"));
        auto* folder = dynamic_cast<TFrame4a*>(wizard.page());
        ASSERT_NE(folder, nullptr);
        folder->PathEdit->setText(QString::fromStdString(prefix));
        ASSERT_TRUE(Click(&wizard, "NextBtn"));
        if (choices.versionWarning) {
            ASSERT_NE(dynamic_cast<TFrame4b*>(wizard.page()), nullptr);
            ASSERT_TRUE(Click(wizard.page(), "ContinueRB"));
            ASSERT_TRUE(Click(&wizard, "NextBtn"));
        }
        ASSERT_NE(dynamic_cast<TFrame5*>(wizard.page()), nullptr) << "the shortcuts";
        ASSERT_TRUE(Click(&wizard, "NextBtn"));
        ASSERT_NE(dynamic_cast<TFrame6*>(wizard.page()), nullptr) << "the group";
        ASSERT_TRUE(Click(&wizard, "NextBtn"));
        ASSERT_NE(dynamic_cast<TFrame7*>(wizard.page()), nullptr) << "the file types";
        ASSERT_TRUE(Click(&wizard, "NextBtn"));
        ASSERT_NE(dynamic_cast<TFrame8*>(wizard.page()), nullptr) << "the summary";
        grabs = choices.grabs;
        ASSERT_TRUE(Click(&wizard, "NextBtn"));  // the install runs
        ASSERT_NE(dynamic_cast<TFrame9*>(wizard.page()), nullptr) << boxes.Texts();
        EXPECT_TRUE(wizard.isVisible());
        EXPECT_FALSE(wizard.BackBtn->isEnabled());
        EXPECT_TRUE(wizard.CancelBtn->isHidden());
    }

    // The uninstaller of the installed prefix, run from its first page.
    std::unique_ptr<kxuninst::TWizardDlg> Uninstaller(kxuninst::TUninstState& state) {
        EXPECT_TRUE(kxuninst::ReadUninstStart(state, program));
        kxinstall::LoadInstallerLanguage(kxuninst::UninstLanguageFile(state));
        auto wizard = std::make_unique<kxuninst::TWizardDlg>(state);
        wizard->ShowUninstallStep();
        wizard->show();
        return wizard;
    }

    // The error boxes of the run so far (none is expected).
    std::string Errors() const {
        std::string errors;
        // Suite programs of other tests of the machine do not hear this test's message.
        const std::string cannotClose[] = {"The application could not be closed. Abort the installation?",
                                           "Не удалось завершить работу приложения. Прервать установку?",
                                           "The application could not be closed. Abort the uninstall?",
                                           "Не удалось завершить работу приложения. Прервать удаление?"};
        for (const kx::TMessageBoxRequest& box : boxes.seen)
            if (box.kind == kx::mdError && std::find(std::begin(cannotClose), std::end(cannotClose), box.text) == std::end(cannotClose))
                errors += box.text + "\n";
        return errors;
    }

    // The files and folders of the prefix that others than root (the helper's user) may change.
    std::string OpenToOthers() const {
        std::string open;
        for (auto it = fs::recursive_directory_iterator(prefix); it != fs::recursive_directory_iterator(); ++it) {
            struct stat st {};
            lstat(it->path().c_str(), &st);
            if (!S_ISLNK(st.st_mode) && (st.st_uid != geteuid() || (st.st_mode & 022))) open += it->path().string() + "\n";
        }
        return open;
    }

    std::string Settings(const char* section, const char* key) const {
        return platform::IniFile(data + "/movrafax.ini").ReadString(section, key, "");
    }

    std::string MimeQuery(const std::vector<std::string>& query) const {
        std::vector<std::string> argv = {"xdg-mime", "query"};
        argv.insert(argv.end(), query.begin(), query.end());
        const TCommand run = Exec(argv);
        return run.out.substr(0, run.out.find('\n'));
    }

    TempFolder top;
    std::string setup = top / "tree/opt/movrafax/lib/movrafax";
    std::string sys = top / "sys";
    std::string server = top / "cups/";
    std::string home = top / "home";
    std::string data = home + "/.local/share/movrafax";
    std::string bin = top / "bin";
    std::string record = top / "record.log";
    std::string registryFile = sys + "/etc/movrafax/registry.ini";
    std::string prefix = top / "opt/movrafax";
    std::string program = prefix + "/lib/movrafax";
    std::string runtime = top / "run";
    std::string ns = platform::testing::UniqueNamespace("i");
    kxinstall::testing::TPrivateCups cups{server};
    std::unique_ptr<ScopedEnv> pathEnv;
    std::string grabs;
    TBoxes boxes;

    ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", PrivateFolder(runtime)};
    ScopedEnv namespaceEnv{"KX_NAMESPACE", ns};
    ScopedEnv homeEnv{"HOME", home};
    ScopedEnv dataHome{"XDG_DATA_HOME", home + "/.local/share"};
    ScopedEnv configHome{"XDG_CONFIG_HOME", home + "/.config"};
    ScopedEnv dataDirs{"XDG_DATA_DIRS", sys + "/share"};
    ScopedEnv configDirs{"XDG_CONFIG_DIRS", sys + "/xdg"};
    ScopedEnv registryEnv{"KX_REGISTRY_FILE", registryFile};
    ScopedEnv unitDir{"KX_SYSTEMD_UNIT_DIR", sys + "/units"};
    ScopedEnv cupsServer{"CUPS_SERVER", cups.server()};
    ScopedEnv serviceData{"KX_SERVICE_DATA_DIR", sys + "/var/lib/movrafax"};
    ScopedEnv desktop{"XDG_CURRENT_DESKTOP", std::nullopt};
    ScopedEnv session{"DESKTOP_SESSION", std::nullopt};
    ScopedEnv lang{"LANG", "ru_RU.UTF-8"};
    ScopedEnv messages{"LC_MESSAGES", std::nullopt};
    ScopedEnv all{"LC_ALL", std::nullopt};
    ScopedEnv programDir{"KX_PROGRAM_DIR", setup};
};

TEST_F(InstallRun, InstallsUpdatesRepairsAndUninstallsLeavingTheSystemAsItWas) {
    const std::set<std::string> before = Places(true);
    const std::string defaultsBefore = Read(sys + "/share/applications/defaults.list");

    // An engine's service installed before, started at boot.
    Write(sys + "/units/KxDrv32.service", "[Unit]\nDescription=old\n[Service]\nExecStart=/old/lib/movrafax/kxdrv32 /&service\n");
    Write(top / "marks/KxDrv32.service", "");

    // The user's phone book and message manager run, each with settings of its own.
    auto start = [&](const char* name) {
        return std::make_unique<Child>(std::vector<std::string>{
            "/usr/bin/env", "KX_REGISTRY_FILE=" + (top / (std::string(name) + ".ini")), "XDG_DATA_HOME=" + (top / name),
            "KX_PROGRAM_DIR=" KX_PROGRAM_DIR, "QT_QPA_PLATFORM=offscreen", std::string(KX_PROGRAM_DIR) + "/" + name});
    };
    std::unique_ptr<Child> phonedesk = start("phonedesk");
    std::unique_ptr<Child> manager = start("kxmanager");
    ASSERT_TRUE(WaitFor([] { return platform::FindWindow("TFm1") != 0 && platform::FindWindow("TManagerMainForm") != 0; }, 20s));

    // Install 1, in Russian: the boxes and the progress window on the way.
    bool progressGrabbed = false;
    boxes.answer = [&](const kx::TMessageBoxRequest& box) {
        if (!progressGrabbed && !grabs.empty() && kx::MainForm && kx::MainForm->isVisible()) {
            Grab(*kx::MainForm, grabs + "_progress");
            progressGrabbed = true;
        }
        // Programs of other tests of the machine do not hear this test's message: go on.
        if (box.buttons.size() == 3) return kx::mrNo;
        return box.buttons.empty() ? kx::mrOk : box.buttons.front().result;
    };
    Install({"Russian", false, "setup_Russian"});
    EXPECT_EQ(Errors(), "") << boxes.Texts();
    EXPECT_TRUE(progressGrabbed) << "the question about the running programs comes while the progress window shows";
    EXPECT_NE(boxes.Texts().find("работают приложения MovraFax: "), std::string::npos) << boxes.Texts();
    for (const auto* program : {&phonedesk, &manager}) {
        const std::string name = std::string(program == &phonedesk ? "phonedesk" : "kxmanager") + " (процесс " +
                                 std::to_string((*program)->pid()) + ")";
        EXPECT_NE(boxes.Texts().find(name), std::string::npos) << name << ": " << boxes.Texts();
    }
    EXPECT_EQ(WaitForExit(*phonedesk, 10s), 0) << "the phone book ends on KXCloseAllApplMes";
    EXPECT_EQ(WaitForExit(*manager, 10s), 0) << "the manager ends on KXCloseAllApplMes";

    // The prefix holds the listed files and the manifest, root's alone.
    for (const auto& section : kxinstall::kCopySections)
        for (const kxinstall::TCopyLine& line : kxinstall::ReadCopySection(setup + "/setup.ini", section.name))
            for (const std::string& target : line.targets)
                if (!kxinstall::IsDataTarget(target)) {
                    EXPECT_TRUE(fs::exists(program + "/" + target)) << target;
                }
    EXPECT_TRUE(fs::exists(program + "/install.ini"));
    EXPECT_EQ(OpenToOthers(), "");
    EXPECT_EQ(fs::read_symlink(cups.serverBin() + "/backend/movrafax"), program + "/movrafax-backend");
    EXPECT_EQ(fs::read_symlink(cups.serverBin() + "/filter/rastertomovrafax"), program + "/rastertomovrafax");
    EXPECT_NE(Read(sys + "/xdg/autostart/kxaview.desktop").find("\nExec=" + program + "/kxaview\n"), std::string::npos);
    EXPECT_NE(Read(sys + "/polkit/org.movrafax.kxelevation.policy").find(">" + program + "/kxelevation<"), std::string::npos);
    EXPECT_EQ(platform::IniFile(registryFile).ReadString("SOFTWARE\\Movra\\MovraFax", "Path", ""), program);
    // The menu: the entries in the system's folder, in the group's submenu, and the desktop copy.
    EXPECT_NE(Read(sys + "/share/applications/movrafax-kxmanager.desktop").find("\nExec=" + program + "/kxmanager %f\n"),
              std::string::npos);
    EXPECT_NE(Read(sys + "/xdg/menus/applications-merged/movrafax-group1.menu").find("<Filename>movrafax.desktop</Filename>"),
              std::string::npos);
    EXPECT_NE(Read(sys + "/share/desktop-directories/movrafax-group1.directory").find("Name=MovraFax"), std::string::npos);
    EXPECT_TRUE(fs::exists(home + "/Desktop/movrafax.desktop"));
    // The user's data folder and settings.
    for (const char* folder : {"", "/Service", "/Spool", "/Out", "/In", "/Temp", "/Logs", "/PhoneBooks/Service"}) {
        struct stat st {};
        ASSERT_EQ(stat((data + folder).c_str(), &st), 0) << folder;
        EXPECT_EQ(st.st_mode & 07777, 0700u) << folder;
    }
    EXPECT_TRUE(fs::exists(data + "/English.lng"));
    EXPECT_TRUE(fs::exists(data + "/install.ini"));
    EXPECT_EQ(Settings("History", "ProductName"), "MovraFax");
    EXPECT_EQ(Settings("History", "VersionCode"), "1");
    EXPECT_FALSE(Settings("History", "Version").empty());
    EXPECT_EQ(Settings("User", "Language"), "Russian");
    EXPECT_EQ(Settings("Setup", "Instructions"), "read_2k.txt");
    EXPECT_EQ(Settings("Send", "SendPath"), data + "/Out/");
    EXPECT_EQ(Settings("Report", "Records"), "10000");
    // The file types, and the user's programs for them.
    std::ofstream(top / "sample.kxf") << "x";
    EXPECT_EQ(MimeQuery({"filetype", top / "sample.kxf"}), "application/x-movrafax-fax");
    EXPECT_EQ(MimeQuery({"default", "application/x-movrafax-fax"}), "movrafax-kxmanager.desktop")
        << "the user's choice, over the system's first entry of the type";
    EXPECT_EQ(MimeQuery({"default", "application/x-movrafax-phonebook"}), "movrafax-phonedesk.desktop");
    // The fax printer on the private scheduler, and the service written again, started at boot.
    EXPECT_EQ(Exec({"lpstat", "-p", "MovraFax"}).code, 0);
    const std::string unit = Read(sys + "/units/KxDrv32.service");
    EXPECT_NE(unit.find("ExecStart=\"" + program + "/kxdrv32\""), std::string::npos) << unit;
    EXPECT_TRUE(fs::exists(top / "marks/KxDrv32.service")) << Read(record);
    if (fs::exists("/usr/bin/systemd-analyze")) {
        const TCommand verified = Exec({"systemd-analyze", "verify", sys + "/units/KxDrv32.service"});
        EXPECT_EQ(verified.code, 0) << verified.out;
    }
    // pkexec was asked for the table's actions only, two runs of the helper and the service's.
    std::string asked;
    std::istringstream lines(Read(record));
    for (std::string line; std::getline(lines, line);)
        if (line.find("/kxelevation ") != std::string::npos) asked += line.substr(line.find("/kxelevation ") + 13) + "\n";
    EXPECT_EQ(asked, "setup " + setup + " " + prefix + " MovraFax\nprinter-install\nservice-install-auto\n");
    EXPECT_NE(Read(record).find("xdg-open " + prefix + "/share/applications"), std::string::npos) << "the group opened";

    // Install 2, in English, over a changed file of [backup] and kept settings.
    ScopedEnv english("LANG", "C.UTF-8");
    Write(program + "/modems.ini", "changed");
    platform::IniFile(data + "/movrafax.ini").WriteString("Report", "Records", "500");
    boxes.seen.clear();
    Install({"English", false, "setup_English"});
    EXPECT_EQ(Errors(), "") << boxes.Texts();
    EXPECT_EQ(Read(program + "/Backup/00001/modems.ini"), "changed");
    EXPECT_EQ(Settings("Report", "Records"), "500") << "Records is kept";
    EXPECT_EQ(Settings("User", "Language"), "English");
    EXPECT_EQ(OpenToOthers(), "");

    // Install 3: the next backup folder.
    Write(program + "/modems.ini", "changed again");
    Install({"English", false, ""});
    EXPECT_EQ(Read(program + "/Backup/00002/modems.ini"), "changed again");
    EXPECT_EQ(Errors(), "") << boxes.Texts();

    // The repair brings back a deleted entry and a removed type, and resets the settings.
    fs::remove(sys + "/share/applications/movrafax-kxmanager.desktop");
    fs::remove(program + "/../../share/applications/movrafax-kxmanager.desktop");
    ASSERT_EQ(Exec({"xdg-mime", "uninstall", "--mode", "system", program + "/../../share/mime/packages/movrafax.xml"}).code, 0);
    EXPECT_NE(MimeQuery({"filetype", top / "sample.kxf"}), "application/x-movrafax-fax");
    {
        kxuninst::TUninstState state;
        ScopedEnv uninstallerFolder("KX_PROGRAM_DIR", program);
        auto wizard = Uninstaller(state);
        ASSERT_TRUE(Click(wizard->page(), "RepairRBtn"));
        ASSERT_TRUE(Click(wizard.get(), "NextBtn"));
        ASSERT_TRUE(Click(wizard.get(), "NextBtn"));  // all three; OK to the settings question
        ASSERT_NE(dynamic_cast<kxuninst::TFrame3c*>(wizard->page()), nullptr);
        ASSERT_TRUE(Click(wizard.get(), "NextBtn"));
        ASSERT_NE(dynamic_cast<kxuninst::TFrame4*>(wizard->page()), nullptr);
        ASSERT_TRUE(Click(wizard.get(), "NextBtn"));
        ASSERT_NE(dynamic_cast<kxuninst::TFrame5*>(wizard->page()), nullptr);
        ASSERT_TRUE(Click(wizard.get(), "NextBtn"));  // the repair runs
        ASSERT_NE(dynamic_cast<kxuninst::TFrame3b*>(wizard->page()), nullptr) << boxes.Texts();
        ASSERT_TRUE(Click(wizard.get(), "NextBtn"));
        EXPECT_EQ(wizard->result(), kxuninst::TWizardDlg::kProgramEnded);
    }
    EXPECT_EQ(Errors(), "") << boxes.Texts();
    EXPECT_TRUE(fs::exists(sys + "/share/applications/movrafax-kxmanager.desktop"));
    EXPECT_EQ(MimeQuery({"filetype", top / "sample.kxf"}), "application/x-movrafax-fax");
    EXPECT_EQ(Settings("Report", "Records"), "") << "reset";
    EXPECT_EQ(Settings("Receive", "RecFile"), "f0000001.tif");
    EXPECT_EQ(Settings("History", "ProductName"), "MovraFax");
    EXPECT_EQ(Settings("Send", "SendPath"), data + "/Out/");

    // An uninstall that keeps the user's data.
    Write(data + "/In/f0000001.tif", "a received fax");
    {
        kxuninst::TUninstState state;
        ScopedEnv uninstallerFolder("KX_PROGRAM_DIR", program);
        auto wizard = Uninstaller(state);
        ASSERT_TRUE(Click(wizard.get(), "NextBtn"));
        ASSERT_NE(dynamic_cast<kxuninst::TFrame2a*>(wizard->page()), nullptr);
        ASSERT_TRUE(Click(wizard.get(), "NextBtn"));  // OK to the warning: the uninstall runs
        ASSERT_NE(dynamic_cast<kxuninst::TFrame3a*>(wizard->page()), nullptr) << boxes.Texts();
        ASSERT_TRUE(Click(wizard.get(), "NextBtn"));
        EXPECT_TRUE(wizard->left().empty()) << wizard->left().front();
    }
    EXPECT_EQ(Errors(), "") << boxes.Texts();
    EXPECT_FALSE(fs::exists(prefix));
    EXPECT_NE(Exec({"lpstat", "-p", "MovraFax"}).code, 0);
    EXPECT_FALSE(fs::exists(sys + "/units/KxDrv32.service"));
    EXPECT_EQ(Read(data + "/In/f0000001.tif"), "a received fax");
    EXPECT_FALSE(fs::exists(data + "/movrafax.ini")) << "the install's settings go";
    EXPECT_FALSE(fs::exists(home + "/Desktop/movrafax.desktop"));

    // Install 4 and an uninstall of all files, with an entry of the log outside the known places.
    Install({"English", false, ""});
    EXPECT_EQ(Errors(), "") << boxes.Texts();
    Write(top / "elsewhere/keep.txt", "not the uninstaller's");
    platform::IniFile(program + "/install.ini").WriteString("file", top / "elsewhere/keep.txt", "1");
    {
        kxuninst::TUninstState state;
        ScopedEnv uninstallerFolder("KX_PROGRAM_DIR", program);
        auto wizard = Uninstaller(state);
        ASSERT_TRUE(Click(wizard.get(), "NextBtn"));
        Grab(*wizard, "kxuninst_English_2a_all");
        ASSERT_TRUE(Click(wizard->page(), "AllDeleteRBtn"));
        ASSERT_TRUE(Click(wizard.get(), "NextBtn"));
        ASSERT_NE(dynamic_cast<kxuninst::TFrame3a*>(wizard->page()), nullptr) << boxes.Texts();
        Grab(*wizard, "kxuninst_English_3a_done");
        Grab(*wizard, "kxuninst_English_3a_uninstalled");
        EXPECT_EQ(wizard->left(), (std::vector<std::string>{top / "elsewhere/keep.txt"}));
        ASSERT_TRUE(Click(wizard.get(), "NextBtn"));
    }
    EXPECT_NE(boxes.Texts().find(top / "elsewhere/keep.txt"), std::string::npos) << "the entry left is reported";
    EXPECT_TRUE(fs::exists(top / "elsewhere/keep.txt"));
    EXPECT_EQ(Errors(), "") << boxes.Texts();
    EXPECT_FALSE(fs::exists(prefix));
    EXPECT_TRUE(fs::exists(top / "opt")) << "the folder above the prefix is not the install's";
    EXPECT_FALSE(fs::exists(data));
    EXPECT_NE(MimeQuery({"filetype", top / "sample.kxf"}), "application/x-movrafax-fax");
    const std::set<std::string> after = Places(true);
    EXPECT_EQ(Joined(after), Joined(before));
    EXPECT_EQ(Read(sys + "/share/applications/defaults.list"), defaultsBefore);
}

// With the suite's Debian package installed (a stand-in of dpkg-query says the printer's filter
// link is its file), the install writes nothing outside the user's home and ends on the finish
// page, which says what it did not do and why; so does an install whose password was refused.
TEST_F(InstallRun, AnInstallThatCannotBeDoneEndsOnAPageThatSaysWhy) {
    // Programs of other tests of the machine do not hear this test's message: go on.
    boxes.answer = [](const kx::TMessageBoxRequest& box) {
        if (box.buttons.size() == 3) return kx::mrNo;
        return box.buttons.empty() ? kx::mrOk : box.buttons.front().result;
    };
    const std::set<std::string> before = Places(false);
    const std::string packaged = cups.serverBin() + "/filter/rastertomovrafax";
    fs::create_directories(cups.serverBin() + "/filter");
    fs::create_symlink("../../movrafax/rastertomovrafax", packaged);
    Executable(bin + "/dpkg-query", "#!/bin/sh\n[ \"$2\" = '" + packaged + "' ] && { echo \"movrafax: $2\"; exit 0; }\nexit 1\n");
    const struct {
        const char* language;
        const char* locale;
        std::string why;
    } runs[] = {{"Russian", "ru_RU.UTF-8", "Эти файлы принадлежат установленному пакету"},
                {"English", "C.UTF-8", "belong to an installed package"}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.language);
        ScopedEnv locale("LANG", run.locale);
        TSetupState state;
        ASSERT_TRUE(ReadSetupStart(state, setup));
        TWizardDlg wizard(state);
        TInstallChoices choices;
        choices.language = run.language;
        ToTheFinish(wizard, choices);
        auto* finish = dynamic_cast<TFrame9*>(wizard.page());
        ASSERT_NE(finish, nullptr);
        const std::string said = finish->Label6->text().toStdString();
        EXPECT_NE(said.find(run.why), std::string::npos) << said;
        EXPECT_NE(said.find(packaged), std::string::npos) << said;
        EXPECT_TRUE(finish->RunProgCBx->isHidden());
        Grab(wizard, std::string("setup_") + run.language + "_9_refused");
        ASSERT_TRUE(Click(&wizard, "NextBtn"));
        EXPECT_EQ(wizard.result(), TWizardDlg::kInstallerEnded);
        EXPECT_FALSE(fs::exists(program + "/kxdrv32"));
        EXPECT_FALSE(fs::exists(registryFile));
    }
    std::set<std::string> after = Places(false);
    after.erase("cups/filter/rastertomovrafax -> ../../movrafax/rastertomovrafax");
    EXPECT_EQ(Joined(after), Joined(before));
    EXPECT_EQ(fs::read_symlink(packaged), "../../movrafax/rastertomovrafax");
    kxinstall::LoadInstallerLanguage({});

    // Installed, with pkexec refusing then: the uninstaller's last page names the step and the
    // reason, and the install stays for an uninstall that can be done.
    fs::remove(bin + "/dpkg-query");
    fs::remove(packaged);
    Install({"Russian", false, ""});
    ASSERT_TRUE(fs::exists(program + "/kxdrv32"));
    const std::string pkexec = Read(bin + "/pkexec");
    Executable(bin + "/pkexec", "#!/bin/sh\nexit 126\n");
    {
        kxuninst::TUninstState uninstall;
        ScopedEnv uninstallerFolder("KX_PROGRAM_DIR", program);
        auto uninstaller = Uninstaller(uninstall);
        ASSERT_TRUE(Click(uninstaller.get(), "NextBtn"));
        ASSERT_TRUE(Click(uninstaller.get(), "NextBtn"));  // OK to the warning: the uninstall runs
        auto* last = dynamic_cast<kxuninst::TFrame3a*>(uninstaller->page());
        ASSERT_NE(last, nullptr) << boxes.Texts();
        EXPECT_TRUE(uninstaller->isVisible());
        const std::string said = last->Label3->text().toStdString();
        EXPECT_NE(said.find("не завершено. Не выполнено: Удаление (" + prefix + "): Для этого действия нужны права администратора"),
                  std::string::npos)
            << said;
        Grab(*uninstaller, "kxuninst_Russian_3a_refused");
        ASSERT_TRUE(Click(uninstaller.get(), "NextBtn"));
    }
    EXPECT_TRUE(fs::exists(program + "/kxdrv32"));
    EXPECT_TRUE(fs::exists(data + "/install.ini")) << "the user's part waits for the system's";
    Executable(bin + "/pkexec", pkexec);
    {
        kxuninst::TUninstState uninstall;
        ScopedEnv uninstallerFolder("KX_PROGRAM_DIR", program);
        auto uninstaller = Uninstaller(uninstall);
        ASSERT_TRUE(Click(uninstaller.get(), "NextBtn"));
        ASSERT_TRUE(Click(uninstaller.get(), "NextBtn"));
        auto* last = dynamic_cast<kxuninst::TFrame3a*>(uninstaller->page());
        ASSERT_NE(last, nullptr) << boxes.Texts();
        EXPECT_EQ(uninstall.runFailure, "");
        Grab(*uninstaller, "kxuninst_Russian_3a_done");
        ASSERT_TRUE(Click(uninstaller.get(), "NextBtn"));
    }
    EXPECT_FALSE(fs::exists(program + "/kxdrv32"));

    // pkexec's refusal of the install: the page names the step and the reason.
    Executable(bin + "/pkexec", "#!/bin/sh\nexit 126\n");
    TSetupState state;
    ASSERT_TRUE(ReadSetupStart(state, setup));
    TWizardDlg wizard(state);
    ToTheFinish(wizard, {});
    auto* finish = dynamic_cast<TFrame9*>(wizard.page());
    ASSERT_NE(finish, nullptr);
    EXPECT_EQ(finish->Label1->text().toStdString(), "Установка не завершена");
    const std::string said = finish->Label6->text().toStdString();
    EXPECT_NE(said.find("Копирование файлов (" + prefix + "): Для этого действия нужны права администратора"),
              std::string::npos)
        << said;
    EXPECT_FALSE(fs::exists(program + "/kxdrv32"));
}

}  // namespace
}  // namespace kxsetup
