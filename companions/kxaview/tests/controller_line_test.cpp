// The controller beside a real service engine on a simulated line: a fax comes in, the engine
// publishes each page's view, and the controller's window for the line comes up with the page
// and follows the pages; the session's end reaches the main program's window.
#include <gtest/gtest.h>

#include <QApplication>

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "client/common/desktop_app.h"
#include "client/common/tests/widgets_test_support.h"
#include "companions/kxaview/engine_controller.h"
#include "companions/kxaview/line_view_window.h"
#include "companions/kxaview/tests/qt_wait.h"
#include "platform/ini/ini.h"
#include "platform/msg/msg.h"
#include "platform/process/process.h"
#include "platform/testing/test_env.h"
#include "tests/engine_data_folder.h"
#include "tools/faxsim/faxsim_client.h"

namespace kxaview {
namespace {

namespace fs = std::filesystem;
using kxaview::testing::Until;
using platform::testing::ScopedEnv;
using platform::testing::TempFolder;

platform::testing::IsolatedObjects gObjects;

TEST(ControllerOnTheLine, AFaxComingToTheServiceBringsUpTheLinesWindow) {
    kx::testing::App();
    TempFolder top;
    const std::string data = top / "data/";
    const std::string run = top / "run";
    const std::string line = top / "line";
    fs::create_directories(data + "In");
    fs::create_directories(run);
    chmod(run.c_str(), 0770);
    platform::IniFile keys(top / "registry.ini");
    ASSERT_TRUE(keys.WriteString("SOFTWARE\\Movra\\MovraFax", "Path", std::string(KX_PROGRAM_DIR) + "/"));
    ASSERT_TRUE(keys.WriteString("SOFTWARE\\Movra\\MovraFax", "DataPath", data));
    ScopedEnv registry("KX_REGISTRY_FILE", top / "registry.ini");
    ScopedEnv service("KX_SERVICE_RUNTIME_DIR", run);
    ScopedEnv noNotify("NOTIFY_SOCKET", std::nullopt);
    ScopedEnv noDisplay("DISPLAY", std::nullopt);
    ASSERT_TRUE(kxtest::WriteServiceLineSettings(
        data, line, {{"Receive1", "AutoReceive", "1"}, {"Receive1", "Rings", "1"}, {"LineName", "1", "Office"}}));
    const std::string pages = top / "pages.tif";
    ASSERT_TRUE(faxsim::WriteTestPages(pages, 2, 400));
    faxsim::BenchProcess bench;
    std::string error;
    ASSERT_TRUE(bench.Start({"--mode", "call", "--tx", pages, "--link", line, "--rings", "6", "--timeout", "150"}, &error))
        << error;
    platform::Process engine;
    ASSERT_EQ(engine.Start({KX_ENGINE, "/&service"}), 0);
    kx::TDesktopUnits units;

    TEngineController controller(ReadControllerSettings(KX_PROGRAM_DIR, data));
    controller.close = [] {};
    TLineViewWindow* window = controller.LineView(1);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isVisible()) << "nothing to show before the call";
    EXPECT_TRUE(Until([&] { return window->isVisible(); }, 120000)) << "no page view came" << kxtest::EngineLogs(data);
    EXPECT_EQ(window->windowTitle(), "MovraEngine Controller - Office");

    std::optional<faxsim::RemoteResult> remote;
    int shown = 0;  // the most lines the window showed of a page
    EXPECT_TRUE(Until([&] {
        shown = std::max(shown, window->Drawer()->LinesShown());
        return (remote = bench.WaitResult(10)).has_value();
    }, 150000)) << kxtest::EngineLogs(data);
    // Where the engine publishes the page's rows as they come, the window shows them.
    RecordProperty("lines_shown", shown);
    if (remote) {
        EXPECT_EQ(remote->Number("pages_tx"), 2) << kxtest::EngineLogs(data);
    }
    EXPECT_FALSE(kx::testing::SaveGrab(*window, "kxaview_line_view_service").empty());

    kill(engine.pid(), SIGTERM);
    int code = -1;
    EXPECT_TRUE(engine.Wait(32000, &code));
    EXPECT_EQ(code, 0);
    if (engine.Running()) engine.End(3000);
}

}  // namespace
}  // namespace kxaview
