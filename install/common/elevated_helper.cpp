/*
 * Runs one action of the privileged helper through pkexec and turns the outcome into a text for
 * the user. Run checks the action against a fixed list, starts the process, and passes each
 * complete line of its output through ParseHelperLine to the caller's handler until the process
 * ends. The int it returns is what RefusalText and SayIfRefused take: -1 and pkexec's two own
 * exits give an error text, other values an empty one.
 */
#include "install/common/elevated_helper.h"

#include <QCoreApplication>
#include <QProcess>

#include "install/common/installer_texts.h"

namespace kxinstall {
namespace {

constexpr std::string_view kWizardActions[] = {
    kActionSetup,          kActionRegistry,       kActionMenusInstall,   kActionTypesInstall,       kActionUninstall,
    kActionUninstallAll,   kActionPrinterInstall, kActionServiceInstall,     kActionServiceInstallAuto,
};

constexpr int kPollMs = 50;

// pkexec's own exits: the user was not authorised, or dismissed the prompt.
constexpr int kNotAuthorised = 127;
constexpr int kDismissed = 126;

}  // namespace

bool IsHelperAction(std::string_view action) {
    for (std::string_view known : kWizardActions)
        if (action == known) return true;
    return false;
}

std::string RefusalText(int exit) {
    if (exit == -1) return Format(Text("Ошибка при загрузке %s", "msgLoadError", "[common]"), "pkexec");
    if (exit == kNotAuthorised || exit == kDismissed)
        return Text("Для этого действия нужны права администратора: оно не выполнено.", "cNoAdminRights", "[setup]");
    return {};
}

bool SayIfRefused(int exit) {
    const std::string text = RefusalText(exit);
    if (text.empty()) return false;
    ShowMessageBox(text, kBoxError, kButtonsOk);
    return true;
}

TElevatedHelper::TElevatedHelper(std::string folder) : path_(std::move(folder) + "/" + std::string(kHelperName)) {}

int TElevatedHelper::Run(std::string_view action, const std::vector<std::string>& arguments,
                         const LineHandler& onLine) const {
    // Checked before any process exists, so an unlisted action costs no password prompt.
    // RefusalText has no text for this result, so the caller must handle it.
    if (!IsHelperAction(action)) return kHelperUsage;
    QStringList argv = {QString::fromStdString(path_), QString::fromUtf8(action.data(), static_cast<int>(action.size()))};
    for (const std::string& argument : arguments) argv << QString::fromStdString(argument);
    QProcess helper;
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.start(QStringLiteral("pkexec"), argv);
    if (!helper.waitForStarted(-1)) return -1;
    QByteArray pending;
    auto takeLines = [&] {
        pending += helper.readAllStandardOutput();
        // A read may end inside a line. With "deleted /a\nfol" the handler gets "deleted /a", and
        // "fol" waits in `pending` for the next read.
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1))
            if (onLine) onLine(ParseHelperLine(pending.left(end).toStdString()));
    };
    // The wizard's windows stay painted while the helper (and the password prompt) works.
    while (helper.state() != QProcess::NotRunning) {
        helper.waitForFinished(kPollMs);
        takeLines();
        // Clicks and keys are held back, so no button can start a second run while this one is
        // still on the stack.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // Picks up what arrived between the last read and the exit.
    takeLines();
    if (helper.exitStatus() != QProcess::NormalExit) return -1;
    return helper.exitCode();
}

}  // namespace kxinstall
