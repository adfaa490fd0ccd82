// kxaview: the engine controller in the user's session (see engine_controller.h). Started by the
// session's autostart; it stays only when the engine runs as the service, since a desktop engine
// has its own tray icon.
#include <QApplication>

#include <cstdio>

#include "client/common/desktop_app.h"
#include "companions/kxaview/engine_controller.h"
#include "platform/lock/named_mutex.h"
#include "platform/registry/registry.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    const platform::MovraFolders folders = platform::GetMovraFolders(false);
    kxaview::ControllerSettings settings = kxaview::ReadControllerSettings(folders.program, folders.data);
    if (!settings.service) {
        std::fprintf(stderr, "kxaview: the engine does not run as the service; nothing to do\n");
        return 0;
    }
    // One controller per user session.
    platform::SingleInstanceLock single;
    if (!single.Acquire("kxaview")) return -1;
    kx::TDesktopUnits units;
    kxaview::TEngineController controller(std::move(settings));
    return app.exec();
}
