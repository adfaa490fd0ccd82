// kxuninst: the suite's uninstall and repair wizard, in the program folder of an install the setup
// wizard made. It takes no arguments.
#include <QApplication>

#include "install/common/installer_texts.h"
#include "install/kxuninst/uninst_state.h"
#include "install/kxuninst/uninst_wizard.h"
#include "platform/binder/binder.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    kxuninst::TUninstState state;
    const bool installed = kxuninst::ReadUninstStart(state, platform::ProgramFolder());
    kxinstall::LoadInstallerLanguage(kxuninst::UninstLanguageFile(state));
    if (!installed) {
        kxinstall::ShowMessageBox(kxinstall::Text("Файл install.ini не найден.", "cLogNotFound", "[uninstall]"),
                                  kxinstall::kBoxError, kxinstall::kButtonsOk);
        return 1;
    }
    kxuninst::TWizardDlg wizard(state);
    wizard.ShowUninstallStep();
    wizard.exec();
    return 0;
}
