#include "companions/kxaview/engine_controller.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <cstdio>

#include "platform/ini/ini.h"
#include "platform/msg/msg.h"
#include "platform/process/process.h"
#include "platform/session/console_notice.h"

namespace kxaview {
namespace {

constexpr int kTickMs = 100;
constexpr const char* kControllerTitle = "MovraEngine Controller";
constexpr const char* kExitWarning = "Прием и передача сообщений в автоматическом режиме будут невозможны";

struct ProgramEntry {
    char command;
    const char* text;  // empty: the main program's title
    const char* program;
    bool voiceOnly;
};
constexpr ProgramEntry kPrograms[] = {
    {'Q', "", "movrafax", false},
    {'S', "Телефонный спpавочник", "phonedesk", false},
    {'R', "Жypнал", "logbook", false},
    {'T', "Менеджеp сообщений", "kxmanager", false},
    {'U', "Расписание", "kxsched", false},
    {'V', "Редактоp сценаpиев", "scripted", true},
};

struct EngineEntry {
    char command;
    const char* text;
};
constexpr EngineEntry kEngineCommands[] = {
    {kCommandReceive, "Start (принять факс)"},
    {kCommandAnswer, "Ответить на звонок"},
    {kCommandOffHook, "Поднять трубку"},
    {kCommandStop, "Stop"},
};

QIcon ControllerIcon() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setBrush(QColor(0x2E, 0x6D, 0xB4));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(1, 3, 14, 10, 2, 2);
    p.setBrush(Qt::white);
    p.drawRect(4, 6, 8, 4);
    return QIcon(pixmap);
}

std::string Folder(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

ControllerSettings ReadControllerSettings(const std::string& programFolder, const std::string& dataFolder) {
    ControllerSettings s;
    s.programFolder = Folder(programFolder);
    s.dataFolder = Folder(dataFolder);
    platform::IniFile ini(s.dataFolder + "movrafax.ini");
    s.service = ini.ReadString("MovraDrv", "NTService", "0") == "3";
    s.lineCount = std::max(1, std::atoi(ini.ReadString("User", "NLines", "1").c_str()));
    s.lineMask = static_cast<uint32_t>(std::strtoul(ini.ReadString("MovraDrv", "LinesMask", "1").c_str(), nullptr, 10));
    s.title = ini.ReadString("History", "Title", s.title, 59);
    for (int n = 1; n <= (s.lineCount > 1 ? 32 : 1); ++n) {
        if (s.lineCount > 1 && !((s.lineMask >> (n - 1)) & 1u)) continue;
        ControllerSettings::Line line;
        line.number = n;
        const std::string modem = "Modem" + std::to_string(n);
        line.voice = std::atoi(ini.ReadString(modem, "ModemChip", "0").c_str()) != 0;
        line.name = ini.ReadString("LineName", std::to_string(n), "");
        if (line.name.empty()) line.name = ini.ReadString(modem, "ModemName", "");
        if (line.name.empty()) line.name = "COM" + ini.ReadString(modem, "COMPort", "0");
        s.lines.push_back(line);
    }
    return s;
}

TEngineController::TEngineController(ControllerSettings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)) {
    for (const ControllerSettings::Line& line : settings_.lines) {
        auto view = std::make_unique<LineRecordView>();
        view->line = line;
        lines_.push_back(std::move(view));
    }
    calls_.post = [](uint32_t window, uint32_t message, uint64_t wParam, int64_t lParam) {
        return platform::PostMessage(window, message, wParam, lParam);
    };
    calls_.findManager = [] {
        uint32_t window = platform::FindWindow("TManagerMainForm");
        return window ? window : platform::FindWindow("TKXV_Form5");
    };
    calls_.bringForward = [](uint32_t window) { platform::SetForegroundWindow(window); };
    calls_.startManager = [this] { StartProgram("kxmanager"); };
    calls_.notify = [this](const std::string& title, const std::string& text) {
        if (tray_) {
            tray_->showMessage(QString::fromStdString(title), QString::fromStdString(text));
            return;
        }
        int32_t answer = 0;
        platform::ShowConsoleNotice(title, text, 0, 0, false, &answer);
    };
    confirmExit = [] {
        return QMessageBox::warning(nullptr, kControllerTitle, QString::fromUtf8(kExitWarning),
                                    QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
    };
    menu_ = std::make_unique<QMenu>();
    menu_->setObjectName("TrayMenu");
    connect(menu_.get(), &QMenu::aboutToShow, this, [this] { BuildMenu(); });
    BuildMenu();
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        tray_ = new QSystemTrayIcon(ControllerIcon(), this);
        const QString tip = settings_.lines.size() > 1
                                ? QString("%1 (%2 Lines)").arg(kControllerTitle).arg(settings_.lines.size())
                                : QString(kControllerTitle);
        tray_->setToolTip(tip);
        tray_->setContextMenu(menu_.get());
        connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger) StartProgram("movrafax");
        });
        tray_->show();
    }
    OpenRecords();
    connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
    timer_.start(kTickMs);
}

TEngineController::~TEngineController() = default;

QMenu* TEngineController::Menu() { return menu_.get(); }

void TEngineController::OpenRecords() {
    for (auto& view : lines_) {
        if (view->record) continue;
        if (view->mapping.Open(LineRecordName(view->line.number, settings_.service)) &&
            view->mapping.size() >= sizeof(LineRecord))
            view->record = static_cast<LineRecord*>(view->mapping.data());
        else
            view->mapping.Unmap();
    }
}

void TEngineController::Tick() {
    OpenRecords();
    for (auto& view : lines_) {
        if (!view->record) continue;
        RelayNotices(*view->record, view->line.number, calls_);
        // The engine has gone: its next start makes the record anew, and the controller opens that.
        if (view->record->lineState == kLineStateEngineGone) {
            view->record = nullptr;
            view->mapping.Unmap();
        }
    }
}

void TEngineController::BuildMenu() {
    menu_->clear();
    OpenRecords();
    const bool several = lines_.size() > 1;
    auto lineText = [several](const LineRecordView& view) {
        if (!several) return QString();
        if (view.record && view.record->statusMirror[5]) return QString("%1) -- Demo --").arg(view.line.number);
        return QString("%1) %2").arg(view.line.number).arg(QString::fromStdString(view.line.name).replace("&", "&&"));
    };
    QAction* title = menu_->addAction(ControllerIcon(), kControllerTitle);
    title->setEnabled(false);
    menu_->addAction(QString::fromUtf8("Закрыть MovraEngine"), this, [this] { RunCommand(kCommandExit, 0); });
    menu_->addSeparator();
    bool voice = false;
    for (const auto& view : lines_) voice = voice || view->line.voice;
    for (const ProgramEntry& entry : kPrograms) {
        if (entry.voiceOnly && !voice) continue;
        // A settings text is shown as written: "&" marks no shortcut key.
        const QString text = *entry.text ? QString::fromUtf8(entry.text)
                                         : QString::fromStdString(settings_.title).replace("&", "&&");
        const char command = entry.command;
        menu_->addAction(text, this, [this, command] { RunCommand(command, 1); });
    }
    menu_->addSeparator();

    // One item, or a submenu with one item per line whose record is open.
    auto addEngineEntry = [&](char command, const QString& text, auto enabledOf, bool checkable) {
        QMenu* target = menu_.get();
        if (several) target = menu_->addMenu(text);
        for (const auto& view : lines_) {
            if (several && !view->record) continue;
            const CommandStates states = view->record ? StatesOf(*view->record) : CommandStates{};
            QAction* action = target->addAction(several ? lineText(*view) : text);
            action->setData(QString(QChar(command)));
            action->setEnabled(view->record && enabledOf(states));
            if (checkable) {
                action->setCheckable(true);
                action->setChecked(states.autoAnswer);
            }
            const int line = view->line.number;
            connect(action, &QAction::triggered, this, [this, command, line] { RunCommand(command, line); });
        }
    };
    addEngineEntry(kCommandAutoAnswer, QString::fromUtf8("Режим автоматического ответа"),
                   [](const CommandStates& s) { return s.autoAnswerEnabled; }, true);
    menu_->addSeparator();
    for (const EngineEntry& entry : kEngineCommands) {
        const char command = entry.command;
        addEngineEntry(command, QString::fromUtf8(entry.text),
                       [command](const CommandStates& s) {
                           switch (command) {
                           case kCommandReceive: return s.receive;
                           case kCommandAnswer: return s.answer;
                           case kCommandOffHook: return s.offHook;
                           default: return s.stop;
                           }
                       },
                       false);
    }
}

void TEngineController::SendToEngine(int line, char command) {
    const CommandSendResult result = SendCommandText(line, settings_.service, EngineCommandText(command));
    if (result != CommandSendResult::kSent)
        std::fprintf(stderr, "kxaview: the command did not reach the engine of line %d\n", line);
}

void TEngineController::StartProgram(const std::string& name) {
    if (platform::StartDetached({settings_.programFolder + name}) != 0)
        std::fprintf(stderr, "kxaview: %s%s cannot be started\n", settings_.programFolder.c_str(), name.c_str());
}

void TEngineController::RunCommand(char command, int line) {
    for (const ProgramEntry& entry : kPrograms)
        if (entry.command == command) return StartProgram(entry.program);
    LineRecordView* view = nullptr;
    for (auto& v : lines_)
        if (v->line.number == line || (line == 0 && v->record && !view)) view = v.get();
    if (command == kCommandExit) {
        if (!confirmExit || !confirmExit()) return;
        if (view) SendToEngine(view->line.number, kCommandExit);
        QCoreApplication::quit();
        return;
    }
    if (!view || !view->record) return;
    if (command == kCommandAutoAnswer) {
        const bool on = view->record->statusMirror[6] == 0;
        platform::IniFile ini(settings_.dataFolder + "movrafax.ini");
        ini.WriteString("Receive" + std::to_string(line), "AutoReceive", on ? "1" : "0");
        if (view->record->mainWindow) calls_.post(view->record->mainWindow, kWmEngineSettingChanged, 2, line);
    }
    SendToEngine(line, command);
}

}  // namespace kxaview
