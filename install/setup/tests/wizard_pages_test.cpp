// The setup wizard's and the uninstaller's pages, driven by clicks offscreen without running an
// install: the step tables (the conditions, Back, the agreement's buttons, the version warning's
// answers), the folder page's space text and refusal, the file types and the summary; a grab of
// every page in Russian and in English is kept in test-artifacts/.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <filesystem>

#include "install/common/elevated_helper.h"
#include "install/common/installer_texts.h"
#include "install/common/page_parts.h"
#include "install/kxuninst/uninst_pages.h"
#include "install/kxuninst/uninst_state.h"
#include "install/kxuninst/uninst_wizard.h"
#include "install/setup/setup_pages.h"
#include "install/setup/setup_state.h"
#include "install/setup/setup_wizard.h"
#include "install/setup/tests/wizard_test_support.h"
#include "platform/codepage/codepage.h"
#include "platform/testing/test_env.h"

namespace kxsetup {
namespace {

namespace fs = std::filesystem;
using namespace testing;
using platform::testing::ScopedEnv;
using platform::testing::TempFolder;

// The tests lean on these values: VersionCode 1 is compared with the code of the package found in
// the target folder, NeedDiskSpace 52428800 is 50 * 1048576 and shows as 50.0, and InstallPath
// "movrafax" becomes the prefix /opt/movrafax.
constexpr const char* kScript =
    "[main]\r\nVersionNumber=0.1.0\r\nProductName=MovraFax\r\nVersionCode=1\r\nNeedDiskSpace=52428800\r\n"
    "InstallPath=movrafax\r\nLanguage=Russian\r\n\r\n[Russian]\r\nlicense=license.txt\r\n\r\n[English]\r\n"
    "license=license_en.txt\r\n\r\n[file list]\r\nsetup.ini=setup.ini\r\n";

// One parameter set of the fixture. The captions are compared exactly, so the leading space in
// next belongs to the expected text.
struct TLanguage {
    const char* locale;
    const char* name;  // of the list and of the grabs
    const char* next;  // the next button's caption
    const char* install;
    const char* welcome;
};
const TLanguage kRussian{"ru_RU.UTF-8", "Russian", " Далее >>", "Установить", "Добро пожаловать!"};
// The C locale names no language, and the wizard is still expected to choose English, although the
// script's own Language is Russian.
const TLanguage kEnglish{"C.UTF-8", "English", " Next >>", "Install", "Welcome!"};

// Builds a throwaway machine in a temporary folder: a setup package, an older installed package, a
// menu group and a home. The environment is redirected in member initializers, so it is in place
// before SetUp and before a wizard reads it.
class WizardPages : public ::testing::TestWithParam<TLanguage> {
protected:
    // The application object comes first because Qt widgets can't be created without one. The
    // folders are filled here, and each test then reads them through the ordinary start functions.
    void SetUp() override {
        kx::testing::App();
        Write(setup + "/setup.ini", kScript);
        // This file is what puts English in the language list beside the script's Russian, which
        // makes the count of 2 on the welcome page.
        fs::copy_file(std::string(KX_SOURCE_DIR) + "/client/common/English.lng", setup + "/English.lng");
        for (const char* licence : {"license.txt", "license_en.txt"})
            fs::copy_file(std::string(KX_SOURCE_DIR) + "/install/setup/" + licence, setup + "/" + licence);
        // Found through XDG_DATA_DIRS, this entry becomes the single row of the group page, shown
        // by its Name and not by its file name.
        Write(top / "share/desktop-directories/office.directory", "[Desktop Entry]\nType=Directory\nName=Офис\n");
        // VersionCode 3 differs from the script's 1, so choosing this folder brings up the version
        // warning page. The 0.0.9 is looked for in the warning's text.
        Write(old + "/lib/movrafax/setup.ini", "[main]\r\nVersionNumber=0.0.9\r\nProductName=MovraFax\r\nVersionCode=3\r\n");
    }
    // The installer's language is loaded by a free function and outlives the wizard, so it is
    // reset here to keep one test's language from reaching the next.
    void TearDown() override { kxinstall::LoadInstallerLanguage({}); }
    std::string Name(const std::string& page) const { return std::string("setup_") + GetParam().name + "_" + page; }

    // Must stay the first member: the strings and variables below are initialised from it in
    // declaration order, and the folder is destroyed last, after the environment has been
    // restored.
    TempFolder top;
    std::string setup = top / "setup/lib/movrafax";
    std::string old = top / "old";
    ScopedEnv lang{"LANG", GetParam().locale};
    // LC_ALL and LC_MESSAGES take precedence over LANG, so both are cleared; otherwise the
    // developer's own locale could decide the language instead of the parameter.
    ScopedEnv messages{"LC_MESSAGES", std::nullopt};
    ScopedEnv all{"LC_ALL", std::nullopt};
    ScopedEnv home{"HOME", top / "home"};
    ScopedEnv dataHome{"XDG_DATA_HOME", top / "home/.local/share"};
    ScopedEnv dataDirs{"XDG_DATA_DIRS", top / "share"};
    ScopedEnv registry{"KX_REGISTRY_FILE", top / "registry.ini"};
};

TEST_P(WizardPages, TheSetupStepsForwardAndBack) {
    const TLanguage& language = GetParam();
    TBoxes boxes;
    TSetupState state;
    ASSERT_TRUE(ReadSetupStart(state, setup));
    EXPECT_EQ(state.prefix, "/opt/movrafax");
    // The wizard works on this very state object, so the test can read the effect of a click from
    // state while the pages are still open.
    TWizardDlg wizard(state);
    wizard.ShowStep();
    wizard.show();

    // Welcome: the locale's language is chosen.
    auto* welcome = dynamic_cast<TFrame1*>(wizard.page());
    // The cast checks which page is shown. It is an ASSERT because the lines after it dereference
    // the pointer.
    ASSERT_NE(welcome, nullptr);
    EXPECT_EQ(welcome->SelectLangCmb->currentText().toStdString(), language.name);
    EXPECT_EQ(welcome->SelectLangCmb->count(), 2);
    EXPECT_EQ(welcome->Label1->text().toStdString(), language.welcome);
    EXPECT_EQ(wizard.NextBtn->text().toStdString(), language.next);
    EXPECT_FALSE(wizard.BackBtn->isEnabled());
    Grab(wizard, Name("1_welcome"));
    ASSERT_TRUE(Click(&wizard, "NextBtn"));

    // The agreement: next only after Yes; No asks whether to end, and No to that stays.
    auto* agreement = dynamic_cast<TFrame3*>(wizard.page());
    ASSERT_NE(agreement, nullptr);
    EXPECT_FALSE(wizard.NextBtn->isEnabled());
    EXPECT_FALSE(agreement->LicenceRe->toPlainText().isEmpty());
    // The answer is a callback that stays in force for later boxes until it is replaced. Requests
    // pile up in boxes.seen, so the counts below are totals for the whole test: 1 here, 2 after
    // the refused folder.
    boxes.answer = [](const kx::TMessageBoxRequest&) { return kx::mrNo; };
    ASSERT_TRUE(Click(agreement, "NoBtn"));
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_FALSE(wizard.NextBtn->isEnabled());
    boxes.answer = {};
    ASSERT_TRUE(Click(agreement, "YesBtn"));
    EXPECT_TRUE(wizard.NextBtn->isEnabled());
    Grab(wizard, Name("3_agreement"));
    ASSERT_TRUE(Click(&wizard, "NextBtn"));

    // The folder: the space text, a system folder refused before anything is done.
    auto* folder = dynamic_cast<TFrame4a*>(wizard.page());
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->PathEdit->text().toStdString(), "/opt/movrafax");
    const std::string space = folder->Label5->text().toStdString();
    EXPECT_NE(space.find(": 50.0 "), std::string::npos) << space;
    // One line break means two lines of text, the needed space and another.
    EXPECT_EQ(std::count(space.begin(), space.end(), '\n'), 1) << space;
    folder->PathEdit->setText("/usr");
    ASSERT_TRUE(Click(&wizard, "NextBtn"));
    ASSERT_EQ(boxes.seen.size(), 2u);
    EXPECT_EQ(boxes.seen.back().kind, kx::mdError);
    EXPECT_NE(boxes.seen.back().text.find("/usr"), std::string::npos) << boxes.seen.back().text;
    // The same pointer shows that the page was neither left nor rebuilt, so folder can still be
    // used on the next line.
    ASSERT_EQ(wizard.page(), folder) << "the folder page stays";
    folder->PathEdit->setText(QString::fromStdString(old));
    Grab(wizard, Name("4a_folder"));
    ASSERT_TRUE(Click(&wizard, "NextBtn"));

    // Another package there: the version warning. Leaving turns next into an exit; Back undoes it.
    auto* warning = dynamic_cast<TFrame4b*>(wizard.page());
    ASSERT_NE(warning, nullptr) << "a package of code 3 lies in the folder";
    EXPECT_FALSE(wizard.NextBtn->isEnabled());
    EXPECT_NE(warning->Label6->text().toStdString().find("MovraFax 0.0.9"), std::string::npos);
    Grab(wizard, Name("4b_version"));
    ASSERT_TRUE(Click(warning, "ExitRB"));
    EXPECT_TRUE(wizard.NextBtn->isEnabled());
    // Only a change of caption is checked here; the exact next caption must come back after Back.
    EXPECT_NE(wizard.NextBtn->text().toStdString(), language.next);
    EXPECT_FALSE(state.continueFlag);
    ASSERT_TRUE(Click(&wizard, "BackBtn"));
    ASSERT_NE(dynamic_cast<TFrame4a*>(wizard.page()), nullptr);
    EXPECT_EQ(wizard.NextBtn->text().toStdString(), language.next);
    // Back has to restore the flag as well as the caption, or a user who changed the folder would
    // still leave the installer at the next click.
    EXPECT_TRUE(state.continueFlag);
    ASSERT_TRUE(Click(&wizard, "NextBtn"));
    // The page is asked for again instead of using the warning pointer, since the wizard has moved
    // to another page and back in between.
    ASSERT_TRUE(Click(wizard.page(), "ContinueRB"));
    ASSERT_TRUE(Click(&wizard, "NextBtn"));

    // The shortcuts: no Quick Launch; without the group the group page is passed, both ways.
    auto* shortcuts = dynamic_cast<TFrame5*>(wizard.page());
    ASSERT_NE(shortcuts, nullptr);
    auto* quickLaunch = Find<QCheckBox>(shortcuts, "AddLinkToQuickLaunchCBx");
    // isHidden tells whether the box itself was hidden, while isVisible would also be false just
    // because a parent isn't shown.
    EXPECT_TRUE(quickLaunch->isHidden());
    Grab(wizard, Name("5_shortcuts"));
    ASSERT_TRUE(Click(shortcuts, "NoneBtn"));
    ASSERT_TRUE(Click(&wizard, "NextBtn"));
    ASSERT_NE(dynamic_cast<TFrame7*>(wizard.page()), nullptr) << "no group page without the group";
    ASSERT_TRUE(Click(&wizard, "BackBtn"));
    shortcuts = dynamic_cast<TFrame5*>(wizard.page());
    ASSERT_NE(shortcuts, nullptr);
    ASSERT_TRUE(Click(shortcuts, "AllBtn"));
    // The All button must pass over the hidden box, or the user would get a choice that the page
    // never showed.
    EXPECT_FALSE(Find<QCheckBox>(shortcuts, "AddLinkToQuickLaunchCBx")->isChecked());
    ASSERT_TRUE(Click(&wizard, "NextBtn"));

    // The group: the menu's existing groups, one of them taken.
    auto* group = dynamic_cast<TFrame6*>(wizard.page());
    ASSERT_NE(group, nullptr);
    auto* list = Find<QListWidget>(group, "GroupLbx");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text().toStdString(), "Офис");
    list->setCurrentRow(0);
    // Setting the current row from code doesn't emit itemClicked, so the signal is sent by hand to
    // make the page react as to a mouse click.
    emit list->itemClicked(list->item(0));
    // Picking a group puts the product under it: the group's name, a backslash and the product
    // name.
    EXPECT_EQ(Find<QLineEdit>(group, "PathEdit")->text().toStdString(), "Офис\\MovraFax");
    Grab(wizard, Name("6_group"));
    ASSERT_TRUE(Click(&wizard, "NextBtn"));

    // The file types: those the suite opens, the schedule's and the scripts' hidden.
    auto* types = dynamic_cast<TFrame7*>(wizard.page());
    ASSERT_NE(types, nullptr);
    for (const char* shown : {"KXFCBx", "KXCCBx", "KXLCBx", "BKXCBx", "MIXCBx"}) {
        EXPECT_FALSE(Find<QCheckBox>(types, shown)->isHidden()) << shown;
        EXPECT_TRUE(Find<QCheckBox>(types, shown)->isChecked()) << shown;
    }
    EXPECT_TRUE(Find<QCheckBox>(types, "KXSCBx")->isHidden());
    ASSERT_TRUE(Click(types, "NoneBtn"));
    ASSERT_TRUE(Click(types, "KXLCBx"));
    Grab(wizard, Name("7_types"));
    ASSERT_TRUE(Click(&wizard, "NextBtn"));
    // None clears the five checked types and the click on KXLCBx sets one again, so a single bit
    // is left: 0x04.
    EXPECT_EQ(state.associationChoices, 0x04);

    // The summary names the folder and the group.
    auto* summary = dynamic_cast<TFrame8*>(wizard.page());
    ASSERT_NE(summary, nullptr);
    const std::string listed = summary->InstallListRe->toPlainText().toStdString();
    EXPECT_NE(listed.find("        " + old), std::string::npos) << listed;
    EXPECT_NE(listed.find("        Офис\\MovraFax"), std::string::npos) << listed;
    EXPECT_EQ(wizard.NextBtn->text().toStdString(), language.install);
    Grab(wizard, Name("8_summary"));
    ASSERT_TRUE(Click(&wizard, "BackBtn"));
    ASSERT_NE(dynamic_cast<TFrame7*>(wizard.page()), nullptr);
    // The install caption belongs to the summary step alone and must be taken back when the user
    // leaves it.
    EXPECT_EQ(wizard.NextBtn->text().toStdString(), language.next);

    // Cancel asks, and Yes ends the installer.
    boxes.answer = {};
    ASSERT_TRUE(Click(&wizard, "CancelBtn"));
    EXPECT_EQ(wizard.result(), TWizardDlg::kInstallerEnded);
    EXPECT_FALSE(wizard.isVisible());
    if (std::string(language.name) == "English") {
        for (const kx::TMessageBoxRequest& box : boxes.seen)
            for (unsigned char c : box.caption + box.text) EXPECT_LT(c, 0x80) << box.text;
    }
}

// Walks the uninstall branch up to its warning, then goes back and takes the repair branch to the
// end. The user's language comes from the ini file under the home folder, not from the locale.
TEST_P(WizardPages, TheUninstallersStepsForwardAndBack) {
    const TLanguage& language = GetParam();
    const std::string program = top / "installed/lib/movrafax";
    Write(program + "/install.ini", "[main]\r\n");
    Write(top / "home/.local/share/movrafax/movrafax.ini",
          std::string("[User]\r\nLanguage=") + language.name + "\r\n[History]\r\nProductName=MovraFax\r\nVersionCode=1\r\n");
    fs::copy_file(setup + "/English.lng", top / "home/.local/share/movrafax/English.lng");
    TBoxes boxes;
    kxuninst::TUninstState state;
    ASSERT_TRUE(kxuninst::ReadUninstStart(state, program));
    // The prefix lies two levels above the program folder: installed/lib/movrafax gives installed.
    EXPECT_EQ(state.prefix, top / "installed");
    // Loaded before the wizard is constructed, so that its captions are already made in the chosen
    // language.
    kxinstall::LoadInstallerLanguage(kxuninst::UninstLanguageFile(state));
    kxuninst::TWizardDlg wizard(state);
    wizard.ShowUninstallStep();
    wizard.show();
    const std::string prefix = std::string("kxuninst_") + language.name + "_";

    auto* choice = dynamic_cast<kxuninst::TFrame1*>(wizard.page());
    ASSERT_NE(choice, nullptr);
    EXPECT_TRUE(choice->UninstallRBtn->isChecked());
    Grab(wizard, prefix + "1_choice");
    ASSERT_TRUE(Click(&wizard, "NextBtn"));
    auto* method = dynamic_cast<kxuninst::TFrame2a*>(wizard.page());
    ASSERT_NE(method, nullptr);
    EXPECT_TRUE(method->CustomDeleteRBtn->isChecked());
    Grab(wizard, prefix + "2a_uninstall");
    // Cancel to the warning stays on the page.
    boxes.answer = [](const kx::TMessageBoxRequest&) { return kx::mrCancel; };
    ASSERT_TRUE(Click(&wizard, "NextBtn"));
    ASSERT_EQ(wizard.page(), method);
    ASSERT_EQ(boxes.seen.size(), 1u);
    // The warning must offer a way out beside going on, hence two buttons.
    EXPECT_EQ(boxes.seen[0].buttons.size(), 2u);

    // The repair: Cancel to the settings question drops that choice only.
    ASSERT_TRUE(Click(&wizard, "BackBtn"));
    ASSERT_TRUE(Click(wizard.page(), "RepairRBtn"));
    ASSERT_TRUE(Click(&wizard, "NextBtn"));
    ASSERT_NE(dynamic_cast<kxuninst::TFrame2b*>(wizard.page()), nullptr);
    Grab(wizard, prefix + "2b_repair");
    // The Cancel callback set above is still in force and answers the settings question here. The
    // step goes on all the same, with the settings bit missing from repairChoices.
    ASSERT_TRUE(Click(&wizard, "NextBtn"));
    EXPECT_EQ(state.repairChoices, kxuninst::kRepairTypes | kxuninst::kRepairLinks);
    auto* types = dynamic_cast<kxuninst::TFrame3c*>(wizard.page());
    ASSERT_NE(types, nullptr);
    EXPECT_TRUE(Find<QCheckBox>(types, "KXSCBx")->isHidden());
    Grab(wizard, prefix + "3c_types");
    ASSERT_TRUE(Click(&wizard, "NextBtn"));
    ASSERT_NE(dynamic_cast<kxuninst::TFrame4*>(wizard.page()), nullptr);
    Grab(wizard, prefix + "4_shortcuts");
    ASSERT_TRUE(Click(&wizard, "NextBtn"));
    ASSERT_NE(dynamic_cast<kxuninst::TFrame5*>(wizard.page()), nullptr);
    Grab(wizard, prefix + "5_group");
    ASSERT_TRUE(Click(&wizard, "BackBtn"));
    ASSERT_NE(dynamic_cast<kxuninst::TFrame4*>(wizard.page()), nullptr);
    ASSERT_TRUE(Click(&wizard, "BackBtn"));
    ASSERT_NE(dynamic_cast<kxuninst::TFrame3c*>(wizard.page()), nullptr);
    ASSERT_TRUE(Click(&wizard, "BackBtn"));
    auto* repair = dynamic_cast<kxuninst::TFrame2b*>(wizard.page());
    ASSERT_NE(repair, nullptr);
    // The dropped choice must also show on the page when the user comes back, so the box and
    // repairChoices agree.
    EXPECT_FALSE(repair->SettingsCBx->isChecked());

    // Nothing chosen: the finished page at once, and next ends the program.
    for (const char* box : {"AssociationsCBx", "LinksCBx"}) ASSERT_TRUE(Click(repair, box));
    ASSERT_TRUE(Click(&wizard, "NextBtn"));
    ASSERT_NE(dynamic_cast<kxuninst::TFrame3b*>(wizard.page()), nullptr);
    EXPECT_FALSE(wizard.CancelBtn->isEnabled());
    EXPECT_FALSE(wizard.BackBtn->isEnabled());
    Grab(wizard, prefix + "3b_repaired");
    ASSERT_TRUE(Click(&wizard, "NextBtn"));
    EXPECT_EQ(wizard.result(), kxuninst::TWizardDlg::kProgramEnded);
    // The two boxes are the uninstall warning and the settings question. The second pass over the
    // repair page asks nothing, as its settings box is clear.
    EXPECT_EQ(boxes.seen.size(), 2u) << boxes.Texts();
}

// Runs every TEST_P of the fixture once per language. The name becomes part of the test's name,
// where googletest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(BothLanguages, WizardPages, ::testing::Values(kRussian, kEnglish),
                         [](const auto& info) { return std::string(info.param.name); });

// Checks the step table without a window: MoveStep takes a step, a direction and the state, and
// returns the nearest step whose condition holds. Conditions must give the same result in both
// directions, or Back would land on a page that Next had skipped.
TEST(SetupState, StepsPassOverWhatDoesNotApply) {
    TSetupState state;
    state.main.versionCode = 1;
    EXPECT_EQ(MoveStep(TSetupStep::kWelcome, +1, state), TSetupStep::kAgreement) << "no network package";
    EXPECT_EQ(MoveStep(TSetupStep::kAgreement, -1, state), TSetupStep::kWelcome);
    EXPECT_EQ(MoveStep(TSetupStep::kFolder, +1, state), TSetupStep::kShortcuts);
    state.installedVersionCode = 1;
    EXPECT_EQ(MoveStep(TSetupStep::kFolder, +1, state), TSetupStep::kShortcuts) << "the same package";
    // The warning depends on the codes being different: 1 against 1 passed it above, 3 against 1
    // shows it.
    state.installedVersionCode = 3;
    EXPECT_EQ(MoveStep(TSetupStep::kFolder, +1, state), TSetupStep::kVersionWarning);
    EXPECT_EQ(MoveStep(TSetupStep::kShortcuts, -1, state), TSetupStep::kVersionWarning);
    // A desktop link alone needs no menu group, so the group page is passed over in both
    // directions.
    state.linkChoices = kLinkDesktop;
    EXPECT_EQ(MoveStep(TSetupStep::kShortcuts, +1, state), TSetupStep::kFileTypes);
    EXPECT_EQ(MoveStep(TSetupStep::kFileTypes, -1, state), TSetupStep::kShortcuts);
    EXPECT_EQ(MoveStep(TSetupStep::kSummary, +1, state), TSetupStep::kInstall);
}

TEST(SetupState, SizesInMegabytesWithOneDigitAfterThePoint) {
    EXPECT_EQ(MegabyteText(52428800), "50.0");
    // 500000 / 1048576 is about 0.477, which is rounded to 0.5 and not cut to 0.4.
    EXPECT_EQ(MegabyteText(3 * 1048576 + 500000), "3.5");
    EXPECT_EQ(MegabyteText(1048575), "0.10");
    // The target folder usually doesn't exist before the install, so the free space has to be
    // found for a missing path too.
    EXPECT_GT(FreeSpace("/tmp/no/such/folder"), 0);
}

TEST(SetupState, TheLanguageListAndItsFirstChoice) {
    TempFolder top;
    Write(top / "setup.ini", "[main]\r\nLanguage=English\r\n");
    // Written in lower case on purpose: the list must show English once, although both the script
    // and this file supply it, and LanguageFile must return the name as it is on disk.
    Write(top / "english.lng", "");
    Write(top / "Ukrainian.lng", "");
    TSetupState state;
    state.setupFolder = top.path();
    state.main = kxinstall::ReadSetupMain(top / "setup.ini");
    const std::vector<std::string> list = LanguageList(state);
    EXPECT_EQ(list, (std::vector<std::string>{"English", "Ukrainian"})) << "no built-in Russian when the script's is not";
    EXPECT_EQ(LanguageFile(state, "English"), top / "english.lng");
    // The locale asks for Russian. Without it in the list the second argument is returned; with it
    // in the list, as in the next check, the locale wins over that argument.
    ScopedEnv all("LC_ALL", "ru_UA.UTF-8");
    EXPECT_EQ(PreselectedLanguage(list, "Ukrainian"), "Ukrainian") << "Russian is not in the list";
    EXPECT_EQ(PreselectedLanguage({"English", "Russian"}, "English"), "Russian");
    // A second override of the same variable. The two are undone in reverse order, so the original
    // value returns at the end of the test.
    ScopedEnv c("LC_ALL", "de_DE.UTF-8");
    // A locale of neither language gets English, even when the script names Russian; the last
    // check shows Russian taken when English isn't offered.
    EXPECT_EQ(PreselectedLanguage({"English", "Russian"}, "Russian"), "English");
    EXPECT_EQ(PreselectedLanguage({"Russian"}, "Russian"), "Russian");
}

TEST(UninstState, CaptionsShowAnAmpersandAndAnInstallWithoutALogIsNone) {
    // Qt reads a single & in a caption as the mark of a shortcut key, so it is doubled to be
    // shown.
    EXPECT_EQ(kxuninst::FormatNameCaption("удалить %s", "A&B"), "удалить A&&B");
    EXPECT_EQ(kxuninst::FormatNameCaption("удалить %s", "AB"), "удалить AB");
    TempFolder top;
    kxuninst::TUninstState state;
    EXPECT_FALSE(kxuninst::ReadUninstStart(state, top / "usr/lib/movrafax"));
}

TEST(ElevatedHelper, AsksPkexecForNoActionOutsideItsTable) {
    TempFolder top;
    Write(top / "bin/pkexec", "#!/bin/sh\necho \"$@\" >> '" + top / "pkexec.log" + "'\n");
    // Without the execute permission the search through PATH would pass over the script and could
    // reach the system's pkexec.
    fs::permissions(top / "bin/pkexec", fs::perms::owner_all);
    // The folder goes in front so that the script is found first; the rest of PATH stays for the
    // shell and other programs.
    ScopedEnv path("PATH", top / "bin" + ":" + std::getenv("PATH"));
    kx::testing::App();
    const kxinstall::TElevatedHelper helper(top.path());
    // The last name differs from the one in lower case with a hyphen, and is refused as well.
    // Refusal has to come from the helper itself, before a process is started.
    for (const char* action : {"prepare", "install-files", "system-files", "printer-delete", "service-remove",
                               "printer-reinstall", "kxprtstp", "PrinterReInstall"})
        EXPECT_EQ(helper.Run(action, {}), kxinstall::kHelperUsage) << action;
    EXPECT_FALSE(fs::exists(top / "pkexec.log"));
    // An action from the table, to show that the refusals above weren't caused by a broken setup.
    // The 0 is the script's own exit code.
    EXPECT_EQ(helper.Run("printer-install", {}), 0);
    // The whole log is compared, so a second call or an extra argument would fail. The program
    // asked for is kxelevation in the folder given to the helper, by its full path.
    EXPECT_EQ(Read(top / "pkexec.log"), top / "kxelevation printer-install\n");
}

}  // namespace
}  // namespace kxsetup
