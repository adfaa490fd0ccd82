// The engine controller against a real service engine (kxdrv32 started as the service manager
// starts it): its menu, grabbed offscreen; its Start command reaching the engine as a command
// text; the notice the engine leaves in its line record when the job ends reaching the main
// program's window; and its close command ending the engine.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "client/common/desktop_app.h"
#include "client/common/tests/widgets_test_support.h"
#include "companions/kxaview/engine_controller.h"
#include "companions/kxaview/tests/qt_wait.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini.h"
#include "platform/msg/msg.h"
#include "platform/process/process.h"
#include "platform/testing/test_env.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::ScopedEnv;
using platform::testing::TempFolder;

// Starts the engine as a child process with its own registry file, runtime folder and data folder,
// and plays the main program by putting a window of its own into the engine's line record. Menu
// actions are triggered as a user would; the answers are read from that window's messages, the
// record, the engine's exit code and finally its logs. The order matters: settings and environment
// come before the engine, and the window is in the record before the first command.
platform::testing::IsolatedObjects gObjects;

using kxaview::testing::Until;

// The first action with exactly this text, or null, which the callers assert on before using it.
QAction* ActionNamed(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions())
        if (action->text() == text) return action;
    return nullptr;
}

TEST(EngineController, MenuCommandsReachTheServiceEngineAndItsNoticeReachesTheMainWindow) {
    kx::testing::App();
    TempFolder top;
    const std::string data = top / "data/";
    const std::string run = top / "run";
    fs::create_directories(data);
    fs::create_directories(run);
    // Set explicitly, because the mode of a newly created folder depends on the process's umask.
    chmod(run.c_str(), 0770);
    platform::IniFile keys(top / "registry.ini");
    ASSERT_TRUE(keys.WriteString("SOFTWARE\\Movra\\MovraFax", "Path", std::string(KX_PROGRAM_DIR) + "/"));
    ASSERT_TRUE(keys.WriteString("SOFTWARE\\Movra\\MovraFax", "DataPath", data));
    // The child inherits the environment at its start, so all four variables are settled first;
    // the objects keep them until the test ends.
    ScopedEnv registry("KX_REGISTRY_FILE", top / "registry.ini");
    ScopedEnv service("KX_SERVICE_RUNTIME_DIR", run);
    ScopedEnv noNotify("NOTIFY_SOCKET", std::nullopt);
    ScopedEnv noDisplay("DISPLAY", std::nullopt);
    platform::IniFile settings(data + "movrafax.ini");
    int code = 0;
    ASSERT_TRUE(settings.Update(
        [&](platform::IniEditor& e) {
            e.WriteString("MovraDrv", "NTService", "3");
            e.WriteString("Modem1", "COMPort", "9");
            // No modem on this line: a job ends at once, with its notice.
            e.WriteString("Modem1", "COMDevice", top / "no-modem");
            e.WriteString("LineName", "1", "Office");
            e.WriteString("Modem1", "Protocol", "1");
            e.WriteString("MovraDrv1", "FullProtocol", "1");
        },
        &code));

    platform::Process engine;
    ASSERT_EQ(engine.Start({KX_ENGINE, "/&service"}), 0);
    kx::TDesktopUnits units;

    // The main program's window, as the main program names it in the line record.
    std::vector<std::pair<uint64_t, int64_t>> events;
    // The procedure notes only engine events, as wParam and lParam, and passes every message on to
    // the default handling. It writes to a local vector, so the window must go before that vector
    // does.
    const platform::WindowId mainWindow =
        platform::CreateWindow("TKXForm1", "MovraFax", [&](platform::WindowId w, uint32_t m, uint64_t wp, int64_t lp) {
            if (m == kxaview::kWmEngineEvent) events.emplace_back(wp, lp);
            return platform::DefWindowProc(w, m, wp, lp);
        });
    ASSERT_NE(mainWindow, 0u);

    kxaview::ControllerSettings controllerSettings = kxaview::ReadControllerSettings(KX_PROGRAM_DIR, data);
    // A service's line record has a name of its own: LineRecordName gets true below, where a
    // desktop engine's record is named with false.
    ASSERT_TRUE(controllerSettings.service);
    kxaview::TEngineController controller(controllerSettings);
    EXPECT_FALSE(controller.TrayShown()) << "the offscreen platform has no tray";
    platform::SharedMemory record;
    // The engine creates the record some time after its start, so opening is tried again until it
    // succeeds. Only then is the pointer followed, and a window id other than 0 shows that the
    // engine can take commands.
    ASSERT_TRUE(Until([&] {
        return record.Open(LineRecordName(1, true)) && static_cast<LineRecord*>(record.data())->engineWindow != 0;
    }, 30000));
    // From here the controller has a program window to post the engine's notices to.
    static_cast<LineRecord*>(record.data())->mainWindow = mainWindow;

    QMenu* menu = controller.Menu();
    // Built only now, since the state in the engine's record decides which commands are enabled.
    controller.BuildMenu();
    menu->resize(menu->sizeHint());
    EXPECT_FALSE(kx::testing::SaveGrab(*menu, "kxaview_tray_menu").empty());
    // The settings name no language, so the built-in captions appear.
    const std::vector<QString> expected = {"MovraEngine Controller", "Закрыть MovraEngine", "", "MovraFax && Voice",
                                           "Телефонный спpавочник", "Жypнал", "Менеджеp сообщений", "Расписание", "",
                                           "Режим автоматического ответа", "", "Start (принять факс)",
                                           "Ответить на звонок", "Поднять трубку", "Stop"};
    std::vector<QString> texts;
    for (QAction* action : menu->actions()) texts.push_back(action->text());
    EXPECT_EQ(texts, expected);
    QAction* stop = ActionNamed(menu, "Stop");
    ASSERT_NE(stop, nullptr);
    EXPECT_FALSE(stop->isEnabled()) << "nothing runs on the line";

    QAction* start = ActionNamed(menu, QString::fromUtf8("Start (принять факс)"));
    ASSERT_NE(start, nullptr);
    // A disabled action would ignore the trigger, and the wait below would run out without telling
    // why.
    ASSERT_TRUE(start->isEnabled());
    start->trigger();
    // The job finds no modem and ends; its notice comes to the main program's window.
    ASSERT_TRUE(Until([&] { return !events.empty(); }, 30000));
    // The second value is lParam, the first wParam: the event here is 32 with 1 beside it.
    EXPECT_EQ(events[0].second, 1);
    EXPECT_EQ(events[0].first, 32u) << "the port cannot be opened";
    // The relay clears a notice once it has passed it on.
    EXPECT_EQ(static_cast<LineRecord*>(record.data())->pendingNotice, kNoticeNone);

    // Answers the exit question in place of a user, so it must be set before the close item is
    // triggered.
    controller.confirmExit = [] { return true; };
    QAction* close = ActionNamed(menu, QString::fromUtf8("Закрыть MovraEngine"));
    ASSERT_NE(close, nullptr);
    close->trigger();
    int exitCode = -1;
    // The engine has to end by itself on the command, and the code 0 shows an orderly end. The
    // forced end further down acts only if it is still running.
    EXPECT_TRUE(engine.Wait(30000, &exitCode));
    EXPECT_EQ(exitCode, 0);
    if (engine.Running()) engine.End(3000);
    platform::DestroyWindow(mainWindow);

    std::string logs;
    std::error_code ec;
    // With the error code, a missing folder gives an empty list instead of an exception, and the
    // checks below then fail with empty logs. The engine has ended by now, so it writes no more to
    // them.
    for (const fs::directory_entry& entry : fs::directory_iterator(data + "Logs", ec)) {
        std::ifstream in(entry.path(), std::ios::binary);
        // The logs are in code page 1251; converting them keeps a failure's output readable, while
        // the command texts searched for are plain ASCII.
        logs += platform::Cp1251ToUtf8(std::string(std::istreambuf_iterator<char>(in), {}));
    }
    EXPECT_NE(logs.find("/~ /r"), std::string::npos) << logs;
    EXPECT_NE(logs.find("/~ /e"), std::string::npos) << logs;
}

}  // namespace
