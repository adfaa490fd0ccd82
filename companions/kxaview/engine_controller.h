// The engine controller in the user's session: a tray icon with the engine's menu (the suite's
// programs, automatic answering, Start, Answer, Off hook, Stop, closing the engine), and every
// 100 ms the relay of the notices the engine left in its line records. Without a system tray the
// relay goes on alone and events become desktop notifications.
#pragma once

#include <QObject>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "companions/kxaview/notice_relay.h"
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
    struct Line {
        int number = 1;
        std::string name;   // [LineName] n, else the modem's name or its port
        bool voice = false; // [Modem<n>] ModemChip
    };
    std::vector<Line> lines;
};

// The settings of movrafax.ini in the data folder.
ControllerSettings ReadControllerSettings(const std::string& programFolder, const std::string& dataFolder);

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

private:
    struct LineRecordView {
        ControllerSettings::Line line;
        platform::SharedMemory mapping;
        LineRecord* record = nullptr;
    };
    void OpenRecords();
    void SendToEngine(int line, char command);
    void StartProgram(const std::string& name);

    ControllerSettings settings_;
    std::vector<std::unique_ptr<LineRecordView>> lines_;
    RelayCalls calls_;
    std::unique_ptr<QMenu> menu_;
    QSystemTrayIcon* tray_ = nullptr;
    QTimer timer_;
};

}  // namespace kxaview
