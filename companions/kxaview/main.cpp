// kxaview: the engine controller in the user's session (see engine_controller.h). Started by the
// session's autostart; it stays only when the engine runs as the service, since a desktop engine
// has its own tray icon.
#include <QApplication>

#include <cstdio>

#include "client/common/desktop_app.h"
#include "client/common/help_switch.h"
#include "companions/kxaview/engine_controller.h"
#include "platform/lock/named_mutex.h"
#include "platform/registry/registry.h"

// The manual page lists the same switches.
constexpr std::string_view kUsage = R"kxusage(Usage: kxaview
The fax suite's engine controller in the desktop session: while the engine runs as the system's
service, it shows that engine's calls and commands. The session's autostart starts it.

  --help         print this text and end
)kxusage";

int main(int argc, char** argv) {
    if (kx::PrintHelpWhenAsked({argv + 1, argv + argc}, kUsage)) return 0;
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
