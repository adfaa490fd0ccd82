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

void Error(const std::string& text) { kxinstall::ShowMessageBox(text, kxinstall::kBoxError, kxinstall::kButtonsOk); }

void StartForm(kxinstall::TCopyFilesForm& form, const QString& caption) {
    form.mayClose = false;
    form.setWindowTitle(caption);
    form.Label1->clear();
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
    form.ProgressBar->setValue(form.ProgressBar->value() + 1);
}

}  // namespace

TRunEnd RunUninstall(TUninstState& state, kxinstall::TCopyFilesForm& form, std::vector<std::string>* left) {
    using namespace kxinstall;
    StartForm(form, QText("Удаление", "cDeleteFiles", "[uninstall]"));
    Status(form, "Завершение работы приложений MovraFax/Movra4Net", "cCloseAppCap", "[setup]");
    if (CloseSuitePrograms(state.productName, [&] { form.Repaint(); }) == TCloseResult::kEndProgram)
        return TRunEnd::kEndProgram;

    const TInstallLog root(state.rootLog(), state.programFolder);
    TInstallLog user = UserLog(state.dataFolder, state.programFolder);
    const std::string deleteFile = Text("Удаление файла", "cDeleteFile", "[uninstall]");
    const std::string deleteDir = Text("Удаление папки", "cDeleteDir", "[uninstall]");
    form.ProgressBar->setRange(0, static_cast<int>(root.Keys("file").size() + user.Keys("file").size()) + 1);
    form.ProgressBar->setValue(0);
    const int exit = TElevatedHelper(state.programFolder)
                         .Run(state.deleteAll ? kActionUninstallAll : kActionUninstall, {state.prefix},
                              [&](const THelperLine& line) {
                                  if (line.kind == kLineStage && line.path == kActionPrinterDelete) {
                                      Status(form, "Удаление \"виртуального принтера\"", "cPrinterDelete", "[uninstall]");
                                  } else if (line.kind == kLineStage && line.path != kActionServiceRemove) {
                                      Status(form, "Удаление информации из системного реестра", "cDeleteRegInfo",
                                             "[uninstall]");
                                      form.Image->hide();
                                      form.Label3->show();
                                      form.ProgressBar->show();
                                  } else if (line.kind == kLineDeleted) {
                                      Step(form, deleteFile, line.path);
                                  } else if (line.kind == kLineFolder) {
                                      Step(form, deleteDir, line.path);
                                  } else if (line.kind == kLineDeleteFailed) {
                                      Error(Format(Text("Невозможно удалить файл %s", "cDelError", "[uninstall]"), line.path));
                                  } else if (line.kind == kLineLeft) {
                                      left->push_back(line.path);
                                  }
                              });
    if (kxinstall::SayIfRefused(exit)) return TRunEnd::kEndProgram;

    // The user's part.
    form.Image->hide();
    form.Label3->show();
    form.ProgressBar->show();
    for (const TUserRemoval& removal : UninstallUserPart(user, state.dataFolder, state.deleteAll,
                                                         [&](const std::string& path) { Step(form, deleteFile, path); })) {
        if (removal.left) left->push_back(removal.path);
        else if (!removal.deleted) Error(Format(Text("Невозможно удалить файл %s", "cDelError", "[uninstall]"), removal.path));
    }
    form.mayClose = true;
    return TRunEnd::kFinished;
}

TRunEnd RunRepair(TUninstState& state, kxinstall::TCopyFilesForm& form) {
    using namespace kxinstall;
    StartForm(form, QText("Восстановление", "cRepairFiles", "[uninstall]"));
    TInstallLog user = UserLog(state.dataFolder, state.programFolder);
    if (!user.Exists()) MakeUserFolder(state.dataFolder) && user.Create();
    const TElevatedHelper helper(state.programFolder);
    // The suite's key names this install again, as a repair leaves it.
    const platform::IniFile registry(SystemRegistryFile());
    if (NormalPath(registry.ReadString(platform::kMovraFaxKey, "Path", "")) != state.programFolder &&
        kxinstall::SayIfRefused(helper.Run(kActionRegistry, {state.prefix})))
        return TRunEnd::kEndProgram;
    if (state.repairChoices & kRepairTypes) {
        Status(form, "Восстановление ассоциаций", "cRepairAssociation", "[uninstall]");
        if (kxinstall::SayIfRefused(helper.Run(kActionTypesInstall, {state.prefix}))) return TRunEnd::kEndProgram;
        SetDefaultPrograms(state.prefix, state.associationChoices, state.versionCode, state.client, user);
    }
    if (state.repairChoices & kRepairLinks) {
        if (state.linkChoices) Status(form, "Создание ярлыков", "cLinkCreate", "[setup]");
        const std::string group = (state.linkChoices & kLinkGroup) ? state.groupName : std::string(kNoGroup);
        if (kxinstall::SayIfRefused(helper.Run(kActionMenusInstall, {state.prefix, group}))) return TRunEnd::kEndProgram;
        if (state.linkChoices & kLinkDesktop) InstallDesktopCopy(state.prefix, user);
    }
    if (state.repairChoices & kRepairSettings) {
        Status(form, "Восстановление настроек", "cRepairSetting", "[uninstall]");
        ResetSettings(state.dataFolder, state.productName);
    }
    form.mayClose = true;
    return TRunEnd::kFinished;
}

}  // namespace kxuninst
