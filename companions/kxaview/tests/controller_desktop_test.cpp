// The controller's side towards the desktop without an engine process: its English captions, the
// left click and the automatic answering switch on a line record of the test's own, the suite's
// close-all message, the end when its session is not the console session, and its autostart entry.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <mutex>

#include "client/common/desktop_app.h"
#include "client/common/tests/widgets_test_support.h"
#include "companions/kxaview/engine_controller.h"
#include "companions/kxaview/tests/qt_wait.h"
#include "platform/ini/ini.h"
#include "platform/msg/message_ids.h"
#include "platform/msg/msg.h"
#include "platform/process/run_command.h"
#include "platform/session/sessions.h"
#include "platform/testing/test_env.h"

namespace kxaview {
namespace {

namespace fs = std::filesystem;
using platform::testing::TempFolder;

platform::testing::IsolatedObjects gObjects;

using kxaview::testing::Until;

class ControllerDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        kx::testing::App();
        // The fixture holds the units, so they outlive the controller each test builds as a local
        // variable.
        units_ = std::make_unique<kx::TDesktopUnits>();
        // Both folders keep a trailing slash because file names are joined to them by plain
        // concatenation.
        program_ = top_ / "program/";
        data_ = top_ / "data/";
        fs::create_directories(program_);
        fs::create_directories(data_);
        // The ini below chooses English; without this file the controller would show its built-in
        // Russian captions.
        fs::copy_file(std::string(KX_SOURCE_DIR) + "/client/common/English.lng", data_ + "English.lng");
        // Stand-ins of the programs the controller starts: each leaves a mark.
        for (const char* name : {"movrafax", "logbook"}) {
            const std::string path = program_ + name;
            // The temporary stream closes at the end of the statement, so the script is complete
            // and no longer open for writing when it is made executable and later started.
            std::ofstream(path) << "#!/bin/sh\ntouch \"" << data_ << name << ".started\"\n";
            chmod(path.c_str(), 0755);
        }
        platform::IniFile ini(data_ + "movrafax.ini");
        // A failed assertion here also keeps the test's body from running, so no test works on
        // half-written settings.
        ASSERT_TRUE(ini.Update([](platform::IniEditor& e) {
            e.WriteString("User", "Language", "English");
            e.WriteString("LineName", "1", "Office");
        }));
    }
    // The line record as an engine keeps it, with an engine window that takes commands.
    LineRecord* MakeRecord(int line = 1) {
        platform::SharedMemory& mapping = records_[line - 1];
        // Null tells the caller that the shared memory could not be created; the tests assert on
        // it before they use the record.
        if (!mapping.Create(LineRecordName(line, false), sizeof(LineRecord))) return nullptr;
        // Both lines share one engine window, made with the first record.
        if (!engineWindow_) engineWindow_ = platform::CreateWindow("MovraFaxDrv", "engine", platform::DefWindowProc);
        auto* record = static_cast<LineRecord*>(mapping.data());
        record->lineState = kLineStateWaiting;
        record->engineWindow = engineWindow_;
        return record;
    }
    // Runs after the test's body, when its local controller is already gone. The id is 0 when the
    // test made no record.
    void TearDown() override {
        if (engineWindow_) platform::DestroyWindow(engineWindow_);
    }
    // A mark is not removed once it is there, so within one test it can prove only the first start
    // of a program.
    bool Started(const char* name) const { return fs::exists(data_ + name + ".started"); }

    // Members are destroyed in reverse order, so the folder object goes last, after the mappings
    // and the units.
    TempFolder top_;
    std::string program_, data_;
    std::unique_ptr<kx::TDesktopUnits> units_;
    platform::SharedMemory records_[2];
    platform::WindowId engineWindow_ = 0;
};

TEST_F(ControllerDesktop, EnglishMenuLeftClickAndAutomaticAnswering) {
    LineRecord* record = MakeRecord();
    ASSERT_NE(record, nullptr);
    TEngineController controller(ReadControllerSettings(program_, data_));
    controller.close = [] {};
    controller.BuildMenu();
    std::vector<QString> texts;
    for (QAction* action : controller.Menu()->actions()) texts.push_back(action->text());
    // Empty texts are the separators, and the doubled ampersand is Qt's way to write a single one
    // in a menu. With one line the five commands are plain items; with two lines they become
    // submenus, as the next test shows.
    const std::vector<QString> expected = {"MovraEngine Controller", "Close MovraEngine", "", "MovraFax && Voice",
                                           "Phone book", "Log book", "Message manager", "Schedule", "",
                                           "Automatic answer mode", "", "Start (receive a fax)", "Answer the call",
                                           "Lift the handset", "Stop"};
    EXPECT_EQ(texts, expected);
    // Pictures beside the title, the programs and automatic answering; none beside the commands.
    std::vector<bool> pictures;
    for (QAction* action : controller.Menu()->actions()) pictures.push_back(!action->icon().isNull());
    EXPECT_EQ(pictures, std::vector<bool>({true, false, false, true, true, true, true, true, false, true, false, false,
                                           false, false, false}));
    // The menu is never popped up, so it gets its full size by hand before it is drawn into a
    // picture.
    controller.Menu()->resize(controller.Menu()->sizeHint());
    EXPECT_FALSE(kx::testing::SaveGrab(*controller.Menu(), "kxaview_tray_menu_english").empty());

    // No new message: the main program.
    controller.LeftClick();
    EXPECT_TRUE(Until([&] { return Started("movrafax"); }, 10000));
    // Starting the main program sends nothing to the engine.
    EXPECT_EQ(CommandPendingWord(record).load(), 0);
    // A new message whose blink asks for the log book: the engine is told, the log book starts.
    record->statusMirror[3] = 1;
    // Both cells count: with a message in cell 3, the value 2 here makes the click open the log
    // book instead of the main program.
    record->statusMirror[4] = 2;
    controller.LeftClick();
    EXPECT_EQ(std::string(record->engineCommandText), "/~ /j1");
    // No engine reads this record, so the word stays at 1 until the test takes the text out itself
    // with TakeCommandText, as it does before each further command.
    EXPECT_EQ(CommandPendingWord(record).load(), 1);
    EXPECT_TRUE(Until([&] { return Started("logbook"); }, 10000));

    // Automatic answering on a line of the network edition: the setting, the command, and the
    // server's mark.
    TakeCommandText(record);
    // The test creates the server's block itself, before the command that writes into it. The mark
    // is the 4 bytes from offset 2544, well inside the 4096.
    platform::SharedMemory server;
    ASSERT_TRUE(server.Create("KXServerMapFile", 4096));
    record->reserved1858 = 3;
    controller.RunCommand(kCommandAutoAnswer, 1);
    EXPECT_EQ(std::string(record->engineCommandText), "/~ /c");
    EXPECT_EQ(platform::IniFile(data_ + "movrafax.ini").ReadString("Receive1", "AutoReceive", ""), "1");
    int32_t mark = 0;
    std::memcpy(&mark, static_cast<char*>(server.data()) + 2544, sizeof mark);
    EXPECT_EQ(mark, 1);
    // Another line kind leaves the server alone.
    std::memset(static_cast<char*>(server.data()) + 2544, 0, 4);
    TakeCommandText(record);
    record->reserved1858 = 0;
    // An engine would mirror the new setting here; without one the test does it, so that the next
    // command switches off.
    record->statusMirror[kMirrorAutoReceive] = 1;
    controller.RunCommand(kCommandAutoAnswer, 1);
    std::memcpy(&mark, static_cast<char*>(server.data()) + 2544, sizeof mark);
    EXPECT_EQ(mark, 0);
    EXPECT_EQ(platform::IniFile(data_ + "movrafax.ini").ReadString("Receive1", "AutoReceive", ""), "0");
}

QStringList TextsOf(QMenu* menu) {
    QStringList texts;
    for (QAction* action : menu->actions()) texts << action->text();
    return texts;
}

TEST_F(ControllerDesktop, TwoLinesGetASubmenuPerCommandAndTheBusyLineMovesTheIcon) {
    // Written before ReadControllerSettings, which takes the number of lines from this file.
    ASSERT_TRUE(platform::IniFile(data_ + "movrafax.ini").Update([](platform::IniEditor& e) {
        e.WriteString("User", "NLines", "2");
        e.WriteString("MovraDrv", "LinesMask", "3");
    }));
    LineRecord* first = MakeRecord(1);
    LineRecord* second = MakeRecord(2);
    ASSERT_TRUE(first && second);
    first->statusMirror[0] = 3;   // receiving
    second->statusMirror[5] = 1;  // the demonstration line
    TEngineController controller(ReadControllerSettings(program_, data_));
    controller.close = [] {};
    controller.BuildMenu();
    std::map<QString, QMenu*> submenus;
    for (QAction* action : controller.Menu()->actions())
        if (action->menu()) submenus[action->text()] = action->menu();
    // Fatal, since the lambda below indexes the map by caption: a missing caption would add a null
    // menu and then follow it.
    ASSERT_EQ(submenus.size(), 5u);
    for (const char* entry : {"Automatic answer mode", "Start (receive a fax)", "Answer the call", "Lift the handset", "Stop"}) {
        ASSERT_TRUE(submenus.count(entry)) << entry;
        EXPECT_EQ(TextsOf(submenus[entry]), QStringList({"1) Office", "2) -- Demo --"})) << entry;
    }
    auto enabled = [&](const char* entry, int line) { return submenus[entry]->actions()[line - 1]->isEnabled(); };
    EXPECT_FALSE(enabled("Start (receive a fax)", 1)) << "line 1 is busy";
    EXPECT_TRUE(enabled("Stop", 1));
    EXPECT_TRUE(enabled("Start (receive a fax)", 2));
    EXPECT_FALSE(enabled("Stop", 2)) << "line 2 is idle";
    EXPECT_TRUE(enabled("Automatic answer mode", 1));
    EXPECT_FALSE(enabled("Automatic answer mode", 2)) << "a demonstration line keeps its setting";
    controller.Menu()->resize(controller.Menu()->sizeHint());
    EXPECT_FALSE(kx::testing::SaveGrab(*controller.Menu(), "kxaview_tray_menu_two_lines").empty());

    // A line's item sends to that line alone.
    submenus["Stop"]->actions()[0]->trigger();
    EXPECT_EQ(std::string(first->engineCommandText), "/~ /b");
    EXPECT_EQ(std::string(second->engineCommandText), "");

    // The receiving line decides the icon: the fax frames move on.
    std::set<int> icons;
    // Each look adds the current icon to the set, and each count is 0 or 1. Seeing kIconFax0 and
    // later kIconFax2 gives 2 and passes; an icon that stands still gives at most 1. Frames missed
    // between two looks do no harm.
    EXPECT_TRUE(Until([&] {
        icons.insert(controller.TrayIcon());
        return icons.count(kIconFax0) + icons.count(kIconFax1) + icons.count(kIconFax2) + icons.count(kIconFax3) >= 2;
    }, 5000));
}

TEST_F(ControllerDesktop, ACallerIdRequestShowsTheClientLibrarysWindow) {
    LineRecord* record = MakeRecord();
    ASSERT_NE(record, nullptr);
    SetRecordText(record->phoneNumber, "5551234");
    record->callerIdRequest = 1;
    {
        // Without the client library in the program folder the request waits.
        TEngineController controller(ReadControllerSettings(program_, data_));
        // Tick is called directly, so the check does not depend on a timer. The block ends this
        // controller before the second one works on the same record.
        controller.Tick();
        EXPECT_EQ(record->callerIdRequest, 1);
    }
    // Declared before the second controller, so the variable still holds while that controller is
    // destroyed.
    platform::testing::ScopedEnv registry("KX_REGISTRY_FILE", top_ / "registry.ini");
    platform::IniFile keys(top_ / "registry.ini");
    ASSERT_TRUE(keys.WriteString("SOFTWARE\\Movra\\MovraFax", "Path", std::string(KX_PROGRAM_DIR) + "/"));
    ASSERT_TRUE(keys.WriteString("SOFTWARE\\Movra\\MovraFax", "DataPath", data_));
    // The real program folder this time, where the client library is found; the data folder stays
    // the fixture's.
    TEngineController controller(ReadControllerSettings(KX_PROGRAM_DIR, data_));
    controller.close = [] {};
    controller.Tick();
    EXPECT_EQ(record->callerIdRequest, 0);
    platform::WindowId window = 0;
    // The predicate keeps the id it finds, for the steps after the wait.
    EXPECT_TRUE(Until([&] { return (window = platform::FindWindow("TKXAonDialog")) != 0; }, 5000));
    if (window) {
        // The caller's number on the window.
        QWidget* dialog = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == "TKXAonDialog") dialog = widget;
        ASSERT_NE(dialog, nullptr);
        QStringList shown;
        for (QLabel* label : dialog->findChildren<QLabel*>()) shown << label->text();
        // The labels are joined, so the number may stand in any of them.
        EXPECT_TRUE(shown.join("|").contains("5551234")) << shown.join("|").toStdString();
        EXPECT_FALSE(kx::testing::SaveGrab(*dialog, "kxaview_caller_id").empty());
        // Closed and awaited here, so the window does not stay open into the next test.
        platform::PostMessage(window, platform::WM_CLOSE, 0, 0);
        EXPECT_TRUE(Until([&] { return !platform::IsWindow(window); }, 5000));
    }
}

TEST_F(ControllerDesktop, TheCloseAllMessageEndsIt) {
    TEngineController controller(ReadControllerSettings(program_, data_));
    bool closed = false;
    controller.close = [&] { closed = true; };
    ASSERT_NE(controller.CloseAllMessage(), 0u);
    EXPECT_NE(platform::FindWindow("MovraFaxDrvTrayA", "MovraFax TrayA"), 0u);
    // The callback is set before the broadcast, and the message reaches the controller through the
    // window found above.
    platform::BroadcastMessage(controller.CloseAllMessage(), 0, 0, 3000);
    EXPECT_TRUE(Until([&] { return closed; }, 5000));
}

// logind as the session check sees it: this process in session "c7", seated or remote.
class FakeLogind {
public:
    // The process's session is read from its cgroup path, here c7, so the folder needs an entry
    // for the real process id. The folder and the command runner are replaced for the whole
    // process, and the runner keeps a pointer to this object.
    explicit FakeLogind(const TempFolder& top) : proc_(top / "proc") {
        fs::create_directories(proc_ + "/" + std::to_string(getpid()));
        std::ofstream(proc_ + "/" + std::to_string(getpid()) + "/cgroup")
            << "0::/user.slice/user-1000.slice/session-c7.scope\n";
        platform::SetProcFolder(proc_);
        platform::SetCommandRunner([this](const std::vector<std::string>& argv, platform::CommandOutput* out) {
            if (argv.size() < 2 || argv[0] != "loginctl") return 1;
            // Remote() may change the seat while a check runs the command on another thread.
            std::lock_guard lock(lock_);
            if (argv[1] == "list-sessions")
                out->out = "c7 1000 user seat0 tty2\n";
            else
                out->out = "Id=c7\nName=user\nUser=1000\nSeat=" + seat_ + "\nTTY=" + tty_ + "\nActive=yes\nRemote=" +
                           (seat_.empty() ? "yes" : "no") + "\n\n";
            return 0;
        });
    }
    ~FakeLogind() {
        // Both replacements are taken back, or a later check would call into a destroyed object.
        platform::SetCommandRunner({});
        platform::SetProcFolder("");
    }
    // The next property answer then has an empty Seat, TTY=pts/3 and Remote=yes.
    void Remote() {
        std::lock_guard lock(lock_);
        seat_.clear();
        tty_ = "pts/3";
    }

private:
    std::string proc_;
    std::mutex lock_;
    std::string seat_ = "seat0", tty_ = "tty2";
};

TEST_F(ControllerDesktop, EndsWhenItsSessionIsNotTheConsoleSession) {
    // Made before the controller and so destroyed after it: no session check can meet a fake that
    // is gone.
    FakeLogind logind(top_);
    TEngineController controller(ReadControllerSettings(program_, data_));
    bool closed = false;
    controller.close = [&] { closed = true; };
    // At the console it stays (two checks).
    EXPECT_FALSE(Until([&] { return closed; }, 1700));
    // The same user's session seen from afar: it ends within a check.
    logind.Remote();
    EXPECT_TRUE(Until([&] { return closed; }, 3000));
}

TEST(ControllerAutostart, EntryStartsTheControllerOfTheInstallsPrefix) {
  // The template each install writes for its own prefix.
  std::ifstream in(std::string(KX_BINARY_DIR) + "/prefix-files/kxaview.desktop.in");
  ASSERT_TRUE(in) << "the autostart entry's template is made by the build";
  const std::string entry((std::istreambuf_iterator<char>(in)), {});
  // Searching backwards from position 0 can match only at the very start, so this asks whether the
  // file begins with the header.
  EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
  EXPECT_NE(entry.find("\nType=Application\n"), std::string::npos);
  // The line breaks on both sides make it match a whole line. The placeholders are still unfilled
  // in the template.
  EXPECT_NE(entry.find("\nExec=@KX_QUOTE@@KX_PREFIX@/lib/movrafax/kxaview@KX_QUOTE@\n"), std::string::npos);
  EXPECT_NE(entry.find("\nX-GNOME-Autostart-enabled=true\n"), std::string::npos);
}

}  // namespace
}  // namespace kxaview
