// The engine controller in the user's session: a tray icon with the engine's menu (the suite's
// programs, automatic answering, Start, Answer, Off hook, Stop, closing the engine), and every
// 100 ms the relay of the notices the engine left in its line records. Without a system tray the
// relay goes on alone and events become desktop notifications.
#pragma once

#include <QIcon>
#include <QObject>
#include <QTimer>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "companions/kxaview/controller_texts.h"
#include "companions/kxaview/line_drawing.h"
#include "companions/kxaview/notice_relay.h"
#include "shared_records/tray_icon_ids.h"
#include "platform/binder/binder.h"
#include "platform/shm/shared_memory.h"

class QMenu;
class QSystemTrayIcon;

namespace kxaview {

struct ControllerSettings {
    std::string programFolder, dataFolder;  // each ending with '/'
    bool service = false;                   // [MovraDrv] NTService = 3: the service's records
    int lineCount = 1;                      // [User] NLines
    uint32_t lineMask = 1;                  // [MovraDrv] LinesMask
    std::string title = "MovraFax & Voice"; // [History] Title
    std::string language;                   // [User] Language
    LevelColours colours;                   // [History] DisplayColor, DisplayPen
    struct Line {
        int number = 1;
        std::string name;   // [LineName] n, else the modem's name or its port
        bool voice = false; // [Modem<n>] ModemChip
    };
    std::vector<Line> lines;
};

// The settings of movrafax.ini in the data folder.
ControllerSettings ReadControllerSettings(const std::string& programFolder, const std::string& dataFolder);

class TLineViewWindow;

// Every 800 ms, on a thread of its own (the session list comes from logind's tool), whether the
// controller still runs in the console session.
class TSessionWatch {
public:
    TSessionWatch();
    ~TSessionWatch();
    // True once the controller's session was seen to be another than the console session.
    bool LeftConsole() const { return leftConsole_.load(); }

private:
    std::atomic<bool> leftConsole_{false};
    std::mutex lock_;
    std::condition_variable signal_;
    bool stop_ = false;
    std::thread thread_;
};

class TEngineController : public QObject {
public:
    explicit TEngineController(ControllerSettings settings, QObject* parent = nullptr);
    ~TEngineController() override;

    // The tray menu as it is now (rebuilt from the line records on every opening).
    QMenu* Menu();
    void BuildMenu();
    // A menu command (its command character) for a line.
    void RunCommand(char command, int line);
    // One 100 ms step: records opened, notices relayed.
    void Tick();
    bool TrayShown() const { return tray_ != nullptr; }
    // The desktop the relay talks to; tests replace it.
    RelayCalls& Calls() { return calls_; }
    // Asks before the engine is closed; tests answer for the user.
    std::function<bool()> confirmExit;
    // Ends the controller (the application's loop); tests watch it.
    std::function<void()> close;
    // The tray's left click: the log book for a new message that asks for it, else the main program.
    void LeftClick();
    // The icon shown now (a TrayIconId) and the tick counter.
    int TrayIcon() const { return icon_; }
    uint64_t Ticks() const { return ticks_; }
    const ControllerTexts& Texts() const { return texts_; }
    // The window showing a line's page and levels (0 for a line the controller does not serve).
    TLineViewWindow* LineView(int line) const;
    // The registered message that closes every program of the suite.
    uint32_t CloseAllMessage() const { return closeAllMessage_; }

private:
    struct LineRecordView {
        ControllerSettings::Line line;
        platform::SharedMemory mapping;
        LineRecord* record = nullptr;
        std::unique_ptr<TLineViewWindow> window;
        std::unique_ptr<TLineDrawer> drawer;  // after the window: it stops before the window goes
    };
    void OpenRecords();
    void SendToEngine(int line, char command);
    void StartProgram(const std::string& name);
    void UpdateTrayIcon();
    void SetServerFlag();

    void BindCallerIdWindow();

    ControllerSettings settings_;
    ControllerTexts texts_;
    platform::SharedLibrary kxcommon_;  // the caller-ID window, when the library has it
    std::vector<std::unique_ptr<LineRecordView>> lines_;
    RelayCalls calls_;
    std::unique_ptr<QMenu> menu_;
    QSystemTrayIcon* tray_ = nullptr;
    std::array<QIcon, kTrayIconCount> icons_;
    int icon_ = kIconIdle;
    uint64_t ticks_ = 0;
    std::chrono::steady_clock::time_point lastTick_;
    uint32_t window_ = 0;  // the controller's own window, for the messages to every program
    uint32_t closeAllMessage_ = 0;
    std::unique_ptr<TSessionWatch> session_;
    QTimer timer_;
};

}  // namespace kxaview
