// setup: the suite's setup wizard, run from a setup folder (a tree that cmake --install made,
// holding setup.ini beside this program) by the user who installs.
#include <QApplication>

#include <cstring>

#include "client/common/message_dialogs.h"
#include "client/common/text_utils.h"
#include "install/common/installer_texts.h"
#include "install/setup/setup_state.h"
#include "install/setup/setup_wizard.h"
#include "platform/binder/binder.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Setup");
    kxsetup::TSetupState state;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "/update") == 0) state.updateMode = true;
    const bool read = kxsetup::ReadSetupStart(state, platform::ProgramFolder());
    state.language = state.main.language;
    kxinstall::LoadInstallerLanguage(kxsetup::LanguageFile(state, state.language));
    if (!read) {
        kxinstall::ShowMessageBox(kxinstall::Format(kxinstall::Text("Ошибка при загрузке %s", "msgLoadError", "[common]"),
                                                    kxinstall::kSetupScriptName),
                                  kxinstall::kBoxError, kxinstall::kButtonsOk);
        return 1;
    }
    if (state.updateMode) {
        // The update of a network edition's clients from its server: the suite has no network edition.
        kxinstall::ShowMessageBox(
            kxinstall::Text("Режим обновления сетевых клиентов в этой версии программы недоступен.", "cNoUpdateMode", "[setup]"),
            kxinstall::kBoxInformation, kxinstall::kButtonsOk);
        return 0;
    }
    kxsetup::TWizardDlg wizard(state);
    wizard.ShowStep();
    wizard.exec();
    return 0;
}
