/*
 * Carries out the install from the choices held in TSetupState and shows its progress in the copy
 * form. Run() goes through its steps in a fixed order: the user's folders and log, the closing of
 * the suite's programs, the first helper run, the user's data files, the settings, then the second
 * helper run. What the helper reports comes back line by line through OnHelperLine(), which turns
 * it into status texts, progress and errors. A failure that ends the install is left in
 * state.runFailure; lesser ones gather in state.runReport while the run goes on.
 */
#include "install/setup/install_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>
#include <cstring>

#include "client/common/message_dialogs.h"
#include "install/common/close_programs.h"
#include "install/common/copy_files_form.h"
#include "install/common/elevated_helper.h"
#include "install/common/helper_protocol.h"
#include "install/common/install_places.h"
#include "install/common/installer_texts.h"
#include "install/common/user_files.h"
#include "platform/binder/binder.h"
#include "platform/ini/ini.h"
#include "platform/registry/registry.h"
#include "platform/service/systemd_service.h"

namespace kxsetup {
namespace {

using kxinstall::QText;
using kxinstall::Text;

// Serves both for a library that does not load and for a function it lacks, so the name may be
// "kxprtstp" or "GrantPermissions".
std::string LoadErrorText(const std::string& name) {
    return kxinstall::Format(Text("Ошибка при загрузке %s", "msgLoadError", "[common]"), name);
}

// One object serves one install, because the byte count and the list of packaged files only grow.
// It keeps references to the state and the form, so both must outlive it.
class TInstallRun {
public:
    // The log is made from the folders as they stand at this moment, so they must be settled
    // before the object is built.
    TInstallRun(TSetupState& state, kxinstall::TCopyFilesForm& form)
        : state_(state), form_(form), log_(kxinstall::UserLog(state.dataFolder, state.programFolder())) {}

    TRunEnd Run();

private:
    void Status(std::string_view def, std::string_view key, std::string_view header) { form_.SetStatus(QText(def, key, header) + "..."); }
    // The form while files are copied: the bar and the file line instead of the picture.
    void CopyView(bool copying);
    void OnHelperLine(const kxinstall::THelperLine& line);
    void Advance(int64_t bytes);
    // An error: in a box, as it happens, and on the finish page.
    void Error(const std::string& text);
    // The end of an install that cannot go on: the step and why, for the finish page.
    TRunEnd Failed(std::string_view step, const std::string& why);
    // A helper's run that pkexec refused, or could not start: told, and the installer ends.
    bool GrantDataFolder();

    TSetupState& state_;
    kxinstall::TCopyFilesForm& form_;
    kxinstall::TInstallLog log_;
    // Bytes copied by the helper and by the user's own copy together; not reset between the two,
    // so the bar goes on from where the helper left it.
    int64_t copied_ = 0;
    // Paths the helper named in kLinePackaged lines; Run() reads them only when the helper
    // refused.
    std::vector<std::string> packaged_;
    // The message for the finish page when GrantDataFolder() returns false; empty otherwise.
    std::string grantError_;  // files of an installed package the helper would not write over
};

// Does not stop the run: the callers carry on with the next file or step after it.
void TInstallRun::Error(const std::string& text) {
    state_.runReport.push_back(text);
    kxinstall::ShowMessageBox(text, kxinstall::kBoxError, kxinstall::kButtonsOk);
}

// Gives the form back its permission to close, which Run() took away at the start, and returns the
// result so that a step can end with "return Failed(...)".
TRunEnd TInstallRun::Failed(std::string_view step, const std::string& why) {
    state_.runFailure = std::string(step) + ": " + why;
    form_.mayClose = true;
    return TRunEnd::kFailed;
}

// The picture shows exactly when the bar and Label3 are hidden. Label2 is emptied only on the way
// in; on the way out its text stays.
void TInstallRun::CopyView(bool copying) {
    form_.Image->setVisible(!copying);
    form_.ProgressBar->setVisible(copying);
    form_.Label3->setVisible(copying);
    form_.Label1->setText(copying ? QText("Копируется файл", "cCopyFile", "[setup]") + ":" : QString());
    if (copying) form_.Label2->clear();
    form_.Repaint();
}

// Scales bytes to the bar's 0 to 1000, as raw byte counts may not fit an int. With needDiskSpace
// 200000000 and 50000000 copied the bar stands at 250; copying more than the estimate holds it at
// 1000. The lower limit of 1 avoids a division by zero when the script gives no size.
void TInstallRun::Advance(int64_t bytes) {
    copied_ += bytes;
    const int64_t maximum = std::max<int64_t>(state_.main.needDiskSpace, 1);
    form_.ProgressBar->setValue(static_cast<int>(std::min<int64_t>(copied_, maximum) * 1000 / maximum));
}

// Receives the lines of both helper runs. A stage line only changes what the form shows, and a
// stage or kind not named here is passed over without a message.
void TInstallRun::OnHelperLine(const kxinstall::THelperLine& line) {
    using namespace kxinstall;
    if (line.kind == kLineStage) {
        if (line.path == kActionPrinterDelete) {
            Status("Подготовка к установке \"виртуального принтера\"", "cPrinterUnInstall", "[setup]");
        } else if (line.path == kActionInstallFiles) {
            CopyView(true);
        } else if (line.path == kActionSystemFiles || line.path == kActionMenusInstall) {
            CopyView(false);
            Status("Создание ярлыков", "cLinkCreate", "[setup]");
        } else if (line.path == kActionTypesInstall) {
            Status("Регистрация расширений файлов", "cExtReg", "[setup]");
        }
    } else if (line.kind == kLineCopied) {
        form_.Label1->setText(QText("Копируется файл", "cCopyFile", "[setup]") + ": ");
        form_.SetFile(line.path);
        // A negative size counts as 0, so the bar cannot move backwards.
        Advance(std::max<int64_t>(line.bytes, 0));
    } else if (line.kind == kLineCopyFailed || line.kind == kLineBackupFailed) {
        Error(Text("Ошибка при копировании файла", "cErrorCopyFile", "[setup]") + " " + line.path);
    } else if (line.kind == kLineMissing) {
        Error(Format(Text("Файл %s не найден", "msgFileNotFound", "[movrafax]"), line.path));
    } else if (line.kind == kLinePackaged) {
        // Gathered without a box for each path: Run() puts them all into one message if the helper
        // ends with a refusal.
        packaged_.push_back(line.path);
    } else if (line.kind == "kxelevation:") {
        // The helper's own words: what it did or failed to do.
        state_.runReport.push_back("kxelevation: " + line.path);
    }
}

// The printer library of the setup folder gives the data folder its access (the user's alone).
bool TInstallRun::GrantDataFolder() {
    using GrantPermissionsFn = int32_t(const char* folder);
    using DisableVirtualizeFn = void(const char* key);
    platform::SharedLibrary printer;
    // Taken from the setup folder because this step comes before the helper has installed anything
    // into the program folder.
    if (!printer.Load(state_.setupFolder + "/" + platform::SharedLibraryFileName("kxprtstp"))) {
        grantError_ = LoadErrorText("kxprtstp");
        return false;
    }
    auto* grant = printer.Bind<GrantPermissionsFn>("GrantPermissions");
    if (!grant) {
        grantError_ = LoadErrorText("GrantPermissions");
        return false;
    }
    // Optional, unlike GrantPermissions: a library without this function is used all the same.
    if (auto* disable = printer.Bind<DisableVirtualizeFn>("DisableVirtualize")) disable("HKLM\\SOFTWARE\\Movra\\MovraFax");
    grant(state_.dataFolder.c_str());
    return true;
}

// Returns early with kEndProgram or kFailed; once the first helper run has passed its checks,
// later troubles are only reported and the result is kFinished.
TRunEnd TInstallRun::Run() {
    using namespace kxinstall;
    form_.mayClose = false;
    form_.setWindowTitle(QText("Копирование файлов", "cCopyFiles", "[setup]"));
    form_.show();
    Status("Создание папок", "cFolderCreate", "[setup]");

    // The user's part first: the data folder with its folders and the user's install log.
    int error = 0;
    // The order of the two calls matters: the log is not tried when the folder could not be made,
    // and error then stays 0, so the message has no reason in brackets. With error 13 on Linux it
    // would end in " (Permission denied)".
    if (!MakeUserFolder(state_.dataFolder) || !log_.Create(&error))
        return Failed(Text("Создание папок", "cFolderCreate", "[setup]"),
                      Text("Не создать файл", "ErCreate", "[movrafax]") + ": " + log_.path() +
                          (error ? std::string(" (") + std::strerror(error) + ")" : std::string()));
    CreateDataFolders(state_.script(), state_.dataFolder, log_);
    // An update leaves the shortcuts alone: it does not remove old ones here and does not make the
    // desktop copy further down.
    if (!state_.updateMode) RemoveOldShortcuts(log_);

    Status("Завершение работы приложений MovraFax/Movra4Net", "cCloseAppCap", "[setup]");
    // Done before any program file is replaced. Leaving here means the helper has not run yet,
    // though the user's data folder and log already exist.
    if (CloseSuitePrograms(state_.main.productName, [this] { form_.Repaint(); }) == TCloseResult::kEndProgram)
        return TRunEnd::kEndProgram;
    // A service installed before is written again for the new program folder with its start type.
    const bool service = !state_.client && platform::ServiceInstalled(kEngineService);
    // systemctl is-enabled ends with 0 for an enabled unit. The answer is kept until the second
    // helper run, where it picks the action that writes the service again. In a client install
    // service is false and systemctl is not asked.
    const bool serviceAtBoot = service && platform::Systemctl("is-enabled", kEngineService) == 0;

    log_.LogStart();
    log_.LogString("main", "version", state_.main.productName);
    log_.LogString("main", "rootfolder", state_.prefix);
    if (!GrantDataFolder()) return Failed(Text("Создание папок", "cFolderCreate", "[setup]"), grantError_);

    Status("Создание папок", "cFolderCreate", "[setup]");
    // The scale Advance() calculates in; the two must change together.
    form_.ProgressBar->setRange(0, 1000);
    form_.ProgressBar->setValue(0);
    // Without a group the helper still gets a third argument, kNoGroup, so the argument list keeps
    // its length.
    const std::string group = (state_.linkChoices & kLinkGroup) ? state_.groupName : std::string(kNoGroup);
    // While this runs, OnHelperLine() moves the bar and fills packaged_, which the checks below
    // rely on.
    const int setup = TElevatedHelper(state_.setupFolder)
                          .Run(kActionSetup, {state_.setupFolder, state_.prefix, group},
                               [this](const THelperLine& line) { OnHelperLine(line); });
    const std::string copying = Text("Копирование файлов", "cCopyFiles", "[setup]") + " (" + state_.prefix + ")";
    // The checks go from the most exact reason to the least: first a run that was refused or did
    // not start, then files that belong to a package, then a refusal without details.
    if (const std::string refused = RefusalText(setup); !refused.empty()) return Failed(copying, refused);
    if (setup == kHelperRefused && !packaged_.empty()) {
        std::string files;
        for (const std::string& path : packaged_) files += "\n" + path;
        return Failed(copying, Text("Эти файлы принадлежат установленному пакету; программа установки их не заменяет. "
                                    "Удалите пакет (apt remove movrafax) или пользуйтесь им:",
                                    "cPackagedFiles", "[setup]") + files);
    }
    if (setup == kHelperRefused || setup == kHelperUsage)
        return Failed(copying, Text("Программа установки отказалась выполнить это действие", "cHelperRefused", "[setup]"));
    // Other results of the helper are not judged by their number: without install.ini in the
    // program folder the run ends here as failed.
    if (access((state_.programFolder() + "/install.ini").c_str(), F_OK) != 0)
        return Failed(copying, Text("Не создать файл", "ErCreate", "[movrafax]") + ": " + state_.programFolder() + "/install.ini");
    // Reads back the program path from the system registry file. A path that differs is reported,
    // but the install goes on. Only the stored value passes through NormalPath(), so
    // programFolder() must already have that form.
    const platform::IniFile registry(SystemRegistryFile());
    if (NormalPath(registry.ReadString(platform::kMovraFaxKey, "Path", "")) != state_.programFolder())
        Error(Text("Hедостаточно пpав для записи в системный pеестp Windows", "mesErReg", "[movrafax]"));

    // The data folder's files of the script, copied as the user.
    CopyView(true);
    // Called back for each file. A missing source is reported and adds nothing to the bar. A
    // failed backup and a failed copy are tested separately, so one file can give two messages.
    CopyDataTargets(state_.setupFolder, state_.script(), state_.dataFolder, log_, [this](const TDataCopy& copy) {
        if (copy.missing) {
            Error(Format(Text("Файл %s не найден", "msgFileNotFound", "[movrafax]"), copy.source));
            return;
        }
        form_.Label1->setText(QText("Копируется файл", "cCopyFile", "[setup]") + ": ");
        form_.SetFile(copy.target);
        if (copy.backupFailed) Error(Text("Ошибка при копировании файла", "cErrorCopyFile", "[setup]") + " " + copy.backup);
        if (!copy.done) Error(Text("Ошибка при копировании файла", "cErrorCopyFile", "[setup]") + " " + copy.target);
        Advance(copy.bytes);
    });
    CopyView(false);
    Status("Создание ярлыков", "cLinkCreate", "[setup]");
    if ((state_.linkChoices & kLinkDesktop) && !state_.updateMode) InstallDesktopCopy(state_.prefix, log_);
    Status("Регистрация расширений файлов", "cExtReg", "[setup]");
    if (!state_.updateMode)
        SetDefaultPrograms(state_.prefix, state_.associationChoices, state_.main.versionCode, state_.client, log_);

    // The values are matched to the fields by position, so their order must follow the structure.
    // The affiliate code is looked for in the names of the running program, starting from argument
    // 0.
    WriteInstallSettings(state_.dataFolder,
                         {state_.main.productName, state_.main.versionCode, state_.main.versionNumber, state_.main.date,
                          state_.language, state_.instructionsFile,
                          FindAffiliateCode(state_.main.searchSubStr,
                                            RunningProgramNames(QCoreApplication::arguments().value(0).toStdString()))},
                         log_);

    Status("Установка \"виртуального принтера\"", "cPrinterInstall", "[setup]");
    // Override cursors stack in Qt, so this needs the restore below; a return added between the
    // two would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Without the flag other windows, such as pkexec's password prompt, can come in front of the
    // form. Changing a window flag hides a visible window in Qt, hence the show() that follows.
    form_.setWindowFlag(Qt::WindowStaysOnTopHint, false);
    form_.show();
    // The first run used the helper of the setup folder; from here on the one in the program
    // folder is used.
    const TElevatedHelper installed(state_.programFolder());
    const auto report = [this](const THelperLine& line) { OnHelperLine(line); };
    const int printer = installed.Run(kActionPrinterInstall, {}, report);
    // Neither ends the install: the finish page says what they did.
    if (const std::string refused = RefusalText(printer); !refused.empty()) {
        state_.runReport.push_back(Text("Установка \"виртуального принтера\"", "cPrinterInstall", "[setup]") + ": " + refused);
    } else if (service) {
        // Reached only when the printer run was not refused. A service that was enabled before is
        // written with kActionServiceInstallAuto, another one with kActionServiceInstall.
        const std::string serviceRefused =
            RefusalText(installed.Run(serviceAtBoot ? kActionServiceInstallAuto : kActionServiceInstall, {}, report));
        if (!serviceRefused.empty()) state_.runReport.push_back(std::string(kEngineService) + ": " + serviceRefused);
    }
    form_.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    QApplication::restoreOverrideCursor();

    // The printer library's log of this run, in the data folder's Logs.
    const std::string printerLog = state_.dataFolder + "/Logs/kxprtstp.log";
    // Entered in the install log only if the file exists.
    struct stat st {};
    if (stat(printerLog.c_str(), &st) == 0) log_.LogBool("file", printerLog, true);

    form_.mayClose = true;
    return TRunEnd::kFinished;
}

}  // namespace

// The temporary object lives until Run() has returned, so the callbacks that hold its address stay
// valid for the whole run.
TRunEnd RunInstall(TSetupState& state, kxinstall::TCopyFilesForm& form) { return TInstallRun(state, form).Run(); }

}  // namespace kxsetup
