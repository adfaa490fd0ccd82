/*
 * Carries out the uninstall and the repair while a progress form shows the steps. Each run
 * prepares the form, sends the system-wide work to the elevated helper and does the user's part in
 * this process. The helper's output lines drive the form and fill runReport, while its exit code
 * decides whether the run may go on. A failure that ends a run is put in runFailure, and the last
 * page reads both fields afterwards.
 */
#include "install/kxuninst/uninst_run.h"

#include <QLabel>
#include <QProgressBar>

#include "client/common/message_dialogs.h"
#include "install/common/close_programs.h"
#include "install/common/copy_files_form.h"
#include "install/common/elevated_helper.h"
#include "install/common/helper_protocol.h"
#include "install/common/install_log.h"
#include "install/common/install_places.h"
#include "install/common/installer_texts.h"
#include "install/common/user_files.h"
#include "platform/ini/ini.h"
#include "platform/registry/registry.h"

namespace kxuninst {
namespace {

using kxinstall::QText;
using kxinstall::Text;

// An error: in a box, as it happens, and on the last page.
void Error(TUninstState& state, const std::string& text) {
    // Goes to the report and leaves runFailure alone, so an error about one file does not end the
    // run or turn the last page's comment into the failed one.
    state.runReport.push_back(text);
    kxinstall::ShowMessageBox(text, kxinstall::kBoxError, kxinstall::kButtonsOk);
}

// Ends a run early: callers return its result at once, so later steps are not done and earlier
// ones stay done. The last page shows the step and reason joined, as in "step: why".
TRunEnd Failed(TUninstState& state, kxinstall::TCopyFilesForm& form, std::string_view step, const std::string& why) {
    state.runFailure = std::string(step) + ": " + why;
    form.mayClose = true;
    return TRunEnd::kFailed;
}

// The helper's lines that say what it did beside its files: its own words and a package's files
// it left.
void ReportHelperLine(TUninstState& state, const kxinstall::THelperLine& line) {
    // Lines of other kinds are dropped here; the uninstall handles its file, folder and stage
    // lines before it calls this.
    if (line.kind == "kxelevation:") {
        state.runReport.push_back("kxelevation: " + line.path);
    } else if (line.kind == kxinstall::kLinePackaged) {
        state.runReport.push_back(kxinstall::Format(
            kxinstall::Text("Файл %s принадлежит установленному пакету и оставлен", "cPackagedLeft", "[uninstall]"), line.path));
    }
}

// Why a helper's run was not done at all, which ends the run: "" when it ran. A run that did
// only part of its work goes on; its lines said what failed.
std::string HelperFailure(int exit) {
    if (std::string refused = kxinstall::RefusalText(exit); !refused.empty()) return refused;
    // Other exit codes count as a run that took place, including one that did part of its work,
    // and give an empty text so that the caller continues.
    if (exit != kxinstall::kHelperRefused && exit != kxinstall::kHelperUsage) return {};
    return kxinstall::Text("Программа удаления не смогла выполнить это действие", "cHelperFailed", "[uninstall]");
}

void StartForm(kxinstall::TCopyFilesForm& form, const QString& caption) {
    // The form must stay open while work is under way; Failed and the normal end of each run set
    // this to true again.
    form.mayClose = false;
    form.setWindowTitle(caption);
    form.Label1->clear();
    // A run starts with the image and no bar, as there is nothing to count yet. The uninstall
    // switches to the bar when files begin to go; the repair keeps the image throughout.
    form.Label3->hide();
    form.ProgressBar->hide();
    form.Image->show();
    form.show();
}

void Status(kxinstall::TCopyFilesForm& form, std::string_view def, std::string_view key, std::string_view header) {
    form.SetStatus(QText(def, key, header) + "...");
}

void Step(kxinstall::TCopyFilesForm& form, std::string_view label, const std::string& path) {
    form.Label1->setText(QString::fromStdString(std::string(label)) + ": ");
    form.SetFile(path);
    // Qt ignores a value outside the bar's range, so steps beyond the counted files leave the bar
    // where it is.
    form.ProgressBar->setValue(form.ProgressBar->value() + 1);
}

}  // namespace

// Removes the install in a fixed order: close the suite's programs, let the helper undo the
// system's part, then remove the user's part. Paths that were not removed because they lie outside
// the known places are added to left, which must not be null.
TRunEnd RunUninstall(TUninstState& state, kxinstall::TCopyFilesForm& form, std::vector<std::string>* left) {
    using namespace kxinstall;
    StartForm(form, QText("Удаление", "cDeleteFiles", "[uninstall]"));
    Status(form, "Завершение работы приложений MovraFax/Movra4Net", "cCloseAppCap", "[setup]");
    // This comes before any deletion, so a user who chooses to end here still has the whole
    // install.
    if (CloseSuitePrograms(state.productName, [&] { form.Repaint(); }, TCloser::kUninstall) == TCloseResult::kEndProgram)
        return TRunEnd::kEndProgram;

    const TInstallLog root(state.rootLog(), state.programFolder);
    TInstallLog user = UserLog(state.dataFolder, state.programFolder);
    const std::string deleteFile = Text("Удаление файла", "cDeleteFile", "[uninstall]");
    const std::string deleteDir = Text("Удаление папки", "cDeleteDir", "[uninstall]");
    // The range is taken from both logs before the helper starts. With 40 system files and 5 of
    // the user's it is 0 to 46; the extra one keeps the maximum above 0, since Qt draws a bar of
    // range 0 to 0 as a busy indicator. Folders are not counted, though they advance the bar too.
    form.ProgressBar->setRange(0, static_cast<int>(root.Keys("file").size() + user.Keys("file").size()) + 1);
    form.ProgressBar->setValue(0);
    const int exit = TElevatedHelper(state.programFolder)
                         .Run(state.deleteAll ? kActionUninstallAll : kActionUninstall, {state.prefix},
                              [&](const THelperLine& line) {
                                  // In a stage line the path field carries the name of an action.
                                  // The printer's stage changes the status text alone, the
                                  // service's removal changes nothing on the form, and any other
                                  // stage also brings up the bar.
                                  if (line.kind == kLineStage && line.path == kActionPrinterDelete) {
                                      Status(form, "Удаление \"виртуального принтера\"", "cPrinterDelete", "[uninstall]");
                                  } else if (line.kind == kLineStage && line.path != kActionServiceRemove) {
                                      Status(form, "Удаление файлов и регистраций программы", "cDeleteRegInfo",
                                             "[uninstall]");
                                      form.Image->hide();
                                      form.Label3->show();
                                      form.ProgressBar->show();
                                  } else if (line.kind == kLineDeleted) {
                                      Step(form, deleteFile, line.path);
                                  } else if (line.kind == kLineFolder) {
                                      Step(form, deleteDir, line.path);
                                  } else if (line.kind == kLineDeleteFailed) {
                                      // A file that cannot be deleted is reported and the helper's
                                      // remaining lines are still handled.
                                      Error(state, Format(Text("Невозможно удалить файл %s", "cDelError", "[uninstall]"), line.path));
                                  } else if (line.kind == kLineLeft) {
                                      left->push_back(line.path);
                                  } else {
                                      ReportHelperLine(state, line);
                                  }
                              });
    // The user's part stays while the system's is not undone, so that the uninstall can be run again.
    if (const std::string why = HelperFailure(exit); !why.empty())
        return Failed(state, form, Text("Удаление", "cDeleteFiles", "[uninstall]") + " (" + state.prefix + ")", why);

    // The user's part.
    form.Image->hide();
    // Repeats the switch made for a stage line, so that the bar is shown here even if no such line
    // came.
    form.Label3->show();
    form.ProgressBar->show();
    // The same deleteAll that chose the helper's action applies to the user's files.
    for (const TUserRemoval& removal : UninstallUserPart(user, state.dataFolder, state.deleteAll,
                                                         [&](const std::string& path) { Step(form, deleteFile, path); })) {
        // The order of the tests matters: a path left on purpose is listed for the user, and one
        // that is neither left nor deleted is an error.
        if (removal.left) left->push_back(removal.path);
        else if (!removal.deleted) Error(state, Format(Text("Невозможно удалить файл %s", "cDelError", "[uninstall]"), removal.path));
    }
    form.mayClose = true;
    return TRunEnd::kFinished;
}

// Restores the chosen parts one after another. When a helper call fails outright the run stops
// there, so the settings, which come last, are not reset.
TRunEnd RunRepair(TUninstState& state, kxinstall::TCopyFilesForm& form) {
    using namespace kxinstall;
    StartForm(form, QText("Восстановление", "cRepairFiles", "[uninstall]"));
    TInstallLog user = UserLog(state.dataFolder, state.programFolder);
    // The log is created only once its folder could be made. It must be set up early because the
    // default programs and the desktop copy below both receive it.
    if (!user.Exists()) MakeUserFolder(state.dataFolder) && user.Create();
    const TElevatedHelper helper(state.programFolder);
    // The suite's key names this install again, as a repair leaves it.
    const platform::IniFile registry(SystemRegistryFile());
    const auto report = [&](const THelperLine& line) { ReportHelperLine(state, line); };
    // ReadUninstStart stored programFolder through NormalPath, so the key's path is brought to the
    // same form before the comparison. When they match, an elevated run is spared.
    if (NormalPath(registry.ReadString(platform::kMovraFaxKey, "Path", "")) != state.programFolder) {
        if (const std::string why = HelperFailure(helper.Run(kActionRegistry, {state.prefix}, report)); !why.empty())
            return Failed(state, form, Text("Восстановление", "cRepairFiles", "[uninstall]"), why);
    }
    if (state.repairChoices & kRepairTypes) {
        Status(form, "Восстановление ассоциаций", "cRepairAssociation", "[uninstall]");
        if (const std::string why = HelperFailure(helper.Run(kActionTypesInstall, {state.prefix}, report)); !why.empty())
            return Failed(state, form, Text("Восстановление ассоциаций", "cRepairAssociation", "[uninstall]"), why);
        // The helper gets just the prefix; the user's picks among the types apply here, to the
        // user's own defaults.
        SetDefaultPrograms(state.prefix, state.associationChoices, state.versionCode, state.client, user);
    }
    if (state.repairChoices & kRepairLinks) {
        if (state.linkChoices) Status(form, "Создание ярлыков", "cLinkCreate", "[setup]");
        // The helper is called even without a group, with kNoGroup in place of the name. Choices
        // of 0x2 give kNoGroup and a desktop copy; 0x1 gives the chosen group and no desktop copy.
        const std::string group = (state.linkChoices & kLinkGroup) ? state.groupName : std::string(kNoGroup);
        if (const std::string why = HelperFailure(helper.Run(kActionMenusInstall, {state.prefix, group}, report)); !why.empty())
            return Failed(state, form, Text("Создание ярлыков", "cLinkCreate", "[setup]"), why);
        if (state.linkChoices & kLinkDesktop) InstallDesktopCopy(state.prefix, user);
    }
    if (state.repairChoices & kRepairSettings) {
        Status(form, "Восстановление настроек", "cRepairSetting", "[uninstall]");
        // Needs no helper, as the settings lie in the user's data folder.
        ResetSettings(state.dataFolder, state.productName);
    }
    form.mayClose = true;
    return TRunEnd::kFinished;
}

}  // namespace kxuninst
