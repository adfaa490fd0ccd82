// kxaview: the engine controller in the user's session (see engine_controller.h).
#include <QApplication>

#include "client/common/desktop_app.h"
#include "companions/kxaview/engine_controller.h"
#include "platform/lock/named_mutex.h"
#include "platform/registry/registry.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    // One controller per user session.
    platform::SingleInstanceLock single;
    if (!single.Acquire("kxaview")) return -1;
    kx::TDesktopUnits units;
    const platform::MovraFolders folders = platform::GetMovraFolders(false);
    kxaview::TEngineController controller(kxaview::ReadControllerSettings(folders.program, folders.data));
    return app.exec();
}
