/*
 * Runs the tray controller: it reads the settings, makes a view window and a drawer for each
 * configured line, and follows the engine through one shared-memory record per line. A 100 ms
 * timer drives the work: it opens records that have appeared, relays their notices, lets go of
 * those whose engine has ended and picks the tray icon. The menu is built from the same records
 * whenever it is about to show, and its items all go through RunCommand, which starts a program or
 * sends a command text to a line's engine. A null record pointer means that the line has no engine
 * to talk to.
 */
#include "companions/kxaview/engine_controller.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include <cstdio>
#include <cstring>
#include <type_traits>

#include "client/kxcommon/kxcommon.h"
#include "companions/kxaview/line_view_window.h"
#include "companions/kxaview/menu_icons.h"
#include "companions/kxaview/tray_state.h"
#include "shared_records/tray_icons.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini.h"
#include "platform/msg/message_ids.h"
#include "platform/msg/msg.h"
#include "platform/process/process.h"
#include "platform/session/console_notice.h"
#include "platform/session/sessions.h"

namespace kxaview {
namespace {

// Both the timer's period and the unit in which Tick counts the time that has passed.
constexpr int kTickMs = 100;
constexpr const char* kControllerTitle = "MovraEngine Controller";
constexpr int kSessionCheckMs = 800;
// The network edition's server record: the word that asks it to reread the answering settings.
constexpr const char* kServerMapName = "KXServerMapFile";
constexpr size_t kServerAnswerChangedOffset = 2544;
constexpr int32_t kNetworkLineMode = 3;  // the record's word at +1858

// The command letter picks the menu icon and is also the key by which RunCommand finds the
// program. RunCommand searches this table before it looks at engine commands, so a letter used
// here must differ from the kCommand values.
struct ProgramEntry {
    char command;
    std::string ControllerTexts::*text;  // null: the main program's title
    const char* program;
    bool voiceOnly;
};
const ProgramEntry kPrograms[] = {
    {'Q', nullptr, "movrafax", false},
    {'S', &ControllerTexts::phoneBook, "phonedesk", false},
    {'R', &ControllerTexts::logBook, "logbook", false},
    {'T', &ControllerTexts::manager, "kxmanager", false},
    {'U', &ControllerTexts::schedule, "kxsched", false},
    {'V', &ControllerTexts::scriptEditor, "scripted", true},
};

struct EngineEntry {
    char command;
    std::string ControllerTexts::*text;
};
const EngineEntry kEngineCommands[] = {
    {kCommandReceive, &ControllerTexts::receive},
    {kCommandAnswer, &ControllerTexts::answer},
    {kCommandOffHook, &ControllerTexts::offHook},
    {kCommandStop, &ControllerTexts::stop},
};

QString Text(const std::string& text) { return QString::fromStdString(text); }

// Accepts a number in C notation, as base 0 does: "255", "0xFF" and "0377" are the same colour.
// Text left over after the number, or no number at all, gives the fallback. Only the low 24 bits
// are kept, so 0x12345678 becomes 0x345678.
COLORREF ColourSetting(const platform::IniFile& ini, const char* key, COLORREF fallback) {
    const std::string value = ini.ReadString("History", key, "");
    if (value.empty()) return fallback;
    char* end = nullptr;
    const unsigned long colour = std::strtoul(value.c_str(), &end, 0);
    return end && *end == 0 ? static_cast<COLORREF>(colour & 0xFFFFFFu) : fallback;
}

// Makes a folder ready for a file name to be appended. An empty folder stays empty, so that it
// does not turn into the root "/".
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
    // Text that is not a number reads as 0, and this raises it to one line.
    s.lineCount = std::max(1, std::atoi(ini.ReadString("User", "NLines", "1").c_str()));
    s.lineMask = static_cast<uint32_t>(std::strtoul(ini.ReadString("MovraDrv", "LinesMask", "1").c_str(), nullptr, 10));
    s.title = ini.ReadString("History", "Title", s.title, 59);
    s.language = ini.ReadString("User", "Language", "");
    s.colours.background = ColourSetting(ini, "DisplayColor", s.colours.background);
    s.colours.pen = ColourSetting(ini, "DisplayPen", s.colours.pen);
    for (int n = 1; n <= (s.lineCount > 1 ? 32 : 1); ++n) {
        if (s.lineCount > 1 && !((s.lineMask >> (n - 1)) & 1u)) continue;
        ControllerSettings::Line line;
        line.number = n;
        const std::string modem = "Modem" + std::to_string(n);
        line.voice = std::atoi(ini.ReadString(modem, "ModemChip", "0").c_str()) != 0;
        // The name is the first that is not empty: the user's line name, the modem's name, then
        // the port, such as "COM3". The last always has text, because of its prefix.
        line.name = ini.ReadString("LineName", std::to_string(n), "");
        if (line.name.empty()) line.name = ini.ReadString(modem, "ModemName", "");
        if (line.name.empty()) line.name = "COM" + ini.ReadString(modem, "COMPort", "0");
        s.lines.push_back(line);
    }
    return s;
}

// Asks for the session's station on a thread of its own, so that a slow answer does not hold up
// the timer and the menu. The lock is released during the query and guards only stop_. Once the
// session has been seen away from the console, the loop does not take that back.
TSessionWatch::TSessionWatch() {
    thread_ = std::thread([this] {
        std::unique_lock lock(lock_);
        while (!stop_) {
            lock.unlock();
            const std::string station = platform::OwnSessionStation();
            // Not found in the session list (no logind, or a process outside every session): the
            // controller keeps running.
            if (!station.empty() && !platform::Cp1251EqualNoCase(station, "Console")) leftConsole_ = true;
            lock.lock();
            // Sleeps up to 800 ms but ends at once on a stop. The predicate is checked before
            // sleeping too, so a stop set during the query above is not missed.
            signal_.wait_for(lock, std::chrono::milliseconds(kSessionCheckMs), [this] { return stop_; });
        }
    });
}

// The flag is set under the lock, so the thread cannot check it and fall asleep between the change
// and the notification. The join may wait for a query in progress; the thread uses this object's
// members, so it has to end first.
TSessionWatch::~TSessionWatch() {
    {
        std::lock_guard lock(lock_);
        stop_ = true;
    }
    signal_.notify_all();
    if (thread_.joinable()) thread_.join();
}

// Sets everything up before the timer starts: line windows and drawers, the callbacks in calls_,
// the menu, the tray icon, the hidden window and the session watch. Tick relies on all of these,
// so the timer comes last.
TEngineController::TEngineController(ControllerSettings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)) {
    texts_ = ReadControllerTexts(settings_.dataFolder, settings_.language);
    for (int i = 0; i < kTrayIconCount; ++i) icons_[static_cast<size_t>(i)] = TrayIconPicture(i);
    const QString tip = settings_.lines.size() > 1
                            ? QString("%1 (%2 Lines)").arg(kControllerTitle).arg(settings_.lines.size())
                            : QString(kControllerTitle);
    for (const ControllerSettings::Line& line : settings_.lines) {
        auto view = std::make_unique<LineRecordView>();
        view->line = line;
        const QString name = line.name.empty() ? QString::number(line.number) : Text(line.name);
        view->window = std::make_unique<TLineViewWindow>(line.number, QString("%1 - %2").arg(tip, name));
        view->window->setWindowIcon(icons_[kIconIdle]);
        TLineDrawer::Settings drawing;
        drawing.line = line.number;
        drawing.service = settings_.service;
        drawing.colours = settings_.colours;
        // The drawer reports changes from its own thread, and a window may be touched only in its
        // own. The queued call moves the work there, and the QPointer turns null if the window is
        // deleted before the call is run.
        QPointer<TLineViewWindow> window = view->window.get();
        view->drawer = std::make_unique<TLineDrawer>(drawing, [window](TLineDrawer::Change change) {
            QMetaObject::invokeMethod(
                window, [window, change] { if (window) window->PictureChanged(change); }, Qt::QueuedConnection);
        });
        view->window->Attach(view->drawer.get());
        lines_.push_back(std::move(view));
    }
    calls_.post = [](uint32_t window, uint32_t message, uint64_t wParam, int64_t lParam) {
        return platform::PostMessage(window, message, wParam, lParam);
    };
    // Tries two window classes in turn; the result is 0 when neither window exists.
    calls_.findManager = [] {
        uint32_t window = platform::FindWindow("TManagerMainForm");
        return window ? window : platform::FindWindow("TKXV_Form5");
    };
    calls_.bringForward = [](uint32_t window) { platform::SetForegroundWindow(window); };
    calls_.startManager = [this] { StartProgram("kxmanager"); };
    // tray_ is looked at when a notice comes, not now, since the icon is made further down.
    // Without a tray the notice goes to the console, and the answer from there is not used.
    calls_.notify = [this](const std::string& title, const std::string& text) {
        if (tray_) {
            tray_->showMessage(QString::fromStdString(title), QString::fromStdString(text));
            return;
        }
        int32_t answer = 0;
        platform::ShowConsoleNotice(title, text, 0, 0, false, &answer);
    };
    // This and close are replaceable callbacks. RunCommand treats a missing confirmExit as a
    // refusal, and callers test close before they call it.
    confirmExit = [this] {
        return QMessageBox::warning(nullptr, kControllerTitle, Text(texts_.exitWarning),
                                    QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
    };
    close = [] { QCoreApplication::quit(); };
    BindCallerIdWindow();
    menu_ = std::make_unique<QMenu>();
    menu_->setObjectName("TrayMenu");
    // The items are made anew at each opening, so their enabled and checked states follow the
    // records at that moment.
    connect(menu_.get(), &QMenu::aboutToShow, this, [this] { BuildMenu(); });
    BuildMenu();
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        tray_ = new QSystemTrayIcon(icons_[kIconIdle], this);
        tray_->setToolTip(tip);
        tray_->setContextMenu(menu_.get());
        connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger) LeftClick();
        });
        tray_->show();
    }
    // The hidden window through which the suite's "close every program" message reaches us.
    closeAllMessage_ = platform::RegisterWindowMessage("KXCloseAllApplMes");
    window_ = platform::CreateWindow("MovraFaxDrvTrayA", "MovraFax TrayA",
                                     [this](platform::WindowId w, uint32_t message, uint64_t wParam, int64_t lParam) {
                                         // The registered number is tested for 0 first; otherwise
                                         // a failed registration would make message 0 close the
                                         // program.
                                         if (message == platform::WM_CLOSE ||
                                             (closeAllMessage_ && message == closeAllMessage_)) {
                                             if (close) close();
                                             return int64_t{0};
                                         }
                                         return platform::DefWindowProc(w, message, wParam, lParam);
                                     });
    if (!window_) std::fprintf(stderr, "kxaview: its window cannot be made\n");
    session_ = std::make_unique<TSessionWatch>();
    OpenRecords();
    lastTick_ = std::chrono::steady_clock::now();
    connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
    timer_.start(kTickMs);
}

// The order matters. The timer stops first so that no tick runs on half-removed state, then
// resetting the session watch joins its thread. The hidden window goes last here, because its
// handler refers to this object.
TEngineController::~TEngineController() {
    timer_.stop();
    session_.reset();
    // The drawing threads stop (each at its next short sleep) before their windows go.
    for (auto& view : lines_) view->drawer.reset();
    if (window_) platform::DestroyWindow(window_);
}

// The caller-ID window is optional: when the library or its function is not found, the reason is
// printed, showCallerId stays unset and the controller goes on. The library is held in a member
// because the callback keeps a plain pointer to a function inside it.
void TEngineController::BindCallerIdWindow() {
    std::string error;
    if (!kxcommon_.Load(settings_.programFolder + platform::SharedLibraryFileName("kxcommon"), &error)) {
        std::fprintf(stderr, "kxaview: no caller-ID window: %s\n", error.c_str());
        return;
    }
    AONDlgShowExProc show = kxcommon_.Bind<std::remove_pointer_t<AONDlgShowExProc>>("AONDlgShowEx", &error);
    if (!show) {
        std::fprintf(stderr, "kxaview: no caller-ID window: %s\n", error.c_str());
        return;
    }
    // Keeps the copy below within the record's field, should either type change its size.
    static_assert(sizeof(TAbonRecord) <= sizeof(LineRecord::abonRecord));
    calls_.showCallerId = [show](const std::string& number, const std::string& book, const uint8_t* record, int line,
                                 int /*mode*/) {
        // The bytes are copied into a local object, so the window gets a properly aligned record
        // that does not change while the engine writes to shared memory.
        TAbonRecord abonent;
        std::memcpy(&abonent, record, sizeof abonent);
        // Both of the engine's window modes are for a call that comes in: direction 0.
        show(number.c_str(), book.c_str(), &abonent, line, 0);
    };
}

QMenu* TEngineController::Menu() { return menu_.get(); }

// Null for a number that is not configured. The window stays owned by the controller, so the
// caller must not delete it.
TLineViewWindow* TEngineController::LineView(int line) const {
    for (const auto& view : lines_)
        if (view->line.number == line) return view->window.get();
    return nullptr;
}

// May be called at any time: lines already open are skipped, and the others are tried again. A
// mapping smaller than LineRecord is dropped, since reading its fields would run past the end; the
// line then counts as closed until a later call succeeds.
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
    const auto now = std::chrono::steady_clock::now();
    if (now < lastTick_) lastTick_ = now;
    // Whole ticks since the last count, so a late timer event makes up for the missed ones: 250 ms
    // count as 2. An event after 99 ms counts as 0 and leaves lastTick_ alone, so that time is
    // added to the next.
    const auto passed = (now - lastTick_) / std::chrono::milliseconds(kTickMs);
    for (int64_t i = 0; i < passed; ++i) {
        ++ticks_;
        // Every fourth tick, about 400 ms. ControllerTrayIcon gets the tick count along with the
        // line states.
        if (ticks_ % 4 == 0) UpdateTrayIcon();
    }
    if (passed > 0) lastTick_ = now;

    OpenRecords();
    for (auto& view : lines_) {
        if (!view->record) continue;
        // Notices are relayed before the check for an ended engine, so those left in the record
        // are handled before it is unmapped.
        RelayNotices(*view->record, view->line.number, calls_);
        // The engine has gone: its next start makes the record anew, and the controller opens that.
        if (view->record->lineState == kLineStateEngineGone) {
            // The pointer goes first: it points into the mapping, and the other methods take a
            // non-null pointer as an open record.
            view->record = nullptr;
            view->mapping.Unmap();
        }
    }
    if (session_ && session_->LeftConsole() && close) {
        std::fprintf(stderr, "kxaview: the session is not the console session any more\n");
        // Resetting the watch makes the condition above false on later ticks, so close is called
        // once for this reason.
        session_.reset();
        close();
    }
}

// Only lines with an open record take part, so the list may be empty. The tray is touched only
// when the choice differs from the icon shown; kIconKeep leaves it as it is.
void TEngineController::UpdateTrayIcon() {
    std::vector<IconLine> states;
    for (const auto& view : lines_)
        if (view->record) states.push_back(IconLineOf(*view->record));
    const int icon = ControllerTrayIcon(states, ticks_);
    if (icon == kIconKeep || icon == icon_) return;
    icon_ = icon;
    if (tray_) tray_->setIcon(icons_[static_cast<size_t>(icon)]);
}

// Rebuilds the whole menu. Records are opened first, so an engine started since the last tick is
// already included. With one line the engine commands are plain items; with several, each command
// becomes a submenu of lines.
void TEngineController::BuildMenu() {
    menu_->clear();
    OpenRecords();
    const bool several = lines_.size() > 1;
    auto lineText = [several](const LineRecordView& view) {
        if (!several) return QString();
        if (view.record && view.record->statusMirror[5]) return QString("%1) -- Demo --").arg(view.line.number);
        // Qt takes a single "&" as a shortcut mark, so "A&B" is passed as "A&&B" to be shown as
        // written.
        return QString("%1) %2").arg(view.line.number).arg(Text(view.line.name).replace("&", "&&"));
    };
    QAction* title = menu_->addAction(MenuIcon('P'), kControllerTitle);
    title->setEnabled(false);
    menu_->addAction(Text(texts_.closeEngine), this, [this] { RunCommand(kCommandExit, 0); });
    menu_->addSeparator();
    bool voice = false;
    // One voice line is enough to show the programs marked voiceOnly.
    for (const auto& view : lines_) voice = voice || view->line.voice;
    for (const ProgramEntry& entry : kPrograms) {
        if (entry.voiceOnly && !voice) continue;
        // A settings text is shown as written: "&" marks no shortcut key.
        const QString text = entry.text ? Text(texts_.*entry.text) : Text(settings_.title).replace("&", "&&");
        const char command = entry.command;
        menu_->addAction(MenuIcon(command), text, this, [this, command] { RunCommand(command, 1); });
    }
    menu_->addSeparator();

    // One item, or a submenu with one item per line whose record is open.
    auto addEngineEntry = [&](char command, const QString& text, auto enabledOf, bool checkable) {
        QMenu* target = menu_.get();
        if (several) target = menu_->addMenu(MenuIcon(command), text);
        for (const auto& view : lines_) {
            // In a submenu a line without a record is left out; a single line keeps its item,
            // disabled by the check below.
            if (several && !view->record) continue;
            const CommandStates states = view->record ? StatesOf(*view->record) : CommandStates{};
            QAction* action = target->addAction(several ? lineText(*view) : text);
            if (!several) action->setIcon(MenuIcon(command));
            action->setData(QString(QChar(command)));
            action->setEnabled(view->record && enabledOf(states));
            if (checkable) {
                action->setCheckable(true);
                // The mark comes from the engine's state, not from the last click. Qt flips it
                // when clicked, but the next opening sets it from the record again.
                action->setChecked(states.autoAnswer);
            }
            // The number is copied for the handler, which runs long after this loop and its
            // references have ended.
            const int line = view->line.number;
            connect(action, &QAction::triggered, this, [this, command, line] { RunCommand(command, line); });
        }
    };
    addEngineEntry(kCommandAutoAnswer, Text(texts_.autoAnswer),
                   [](const CommandStates& s) { return s.autoAnswerEnabled; }, true);
    menu_->addSeparator();
    for (const EngineEntry& entry : kEngineCommands) {
        const char command = entry.command;
        addEngineEntry(command, Text(texts_.*entry.text),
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

// A failed send is only printed; the caller is not told and carries on.
void TEngineController::SendToEngine(int line, char command) {
    const CommandSendResult result = SendCommandText(line, settings_.service, EngineCommandText(command));
    if (result != CommandSendResult::kSent)
        std::fprintf(stderr, "kxaview: the command did not reach the engine of line %d\n", line);
}

void TEngineController::StartProgram(const std::string& name) {
    if (platform::StartDetached({settings_.programFolder + name}) != 0)
        std::fprintf(stderr, "kxaview: %s%s cannot be started\n", settings_.programFolder.c_str(), name.c_str());
}

// Only the first configured line decides. When its record calls for the log book, the engine is
// sent the log book text before the program starts, and the start goes ahead even if the sending
// failed. In all other cases, including no lines or no open record, the main program starts.
void TEngineController::LeftClick() {
    OpenRecords();
    const LineRecordView* first = lines_.empty() ? nullptr : lines_.front().get();
    if (first && first->record && LeftClickOpensLogBook(*first->record)) {
        if (SendCommandText(first->line.number, settings_.service, kLogBookCommandText) != CommandSendResult::kSent)
            std::fprintf(stderr, "kxaview: the command did not reach the engine of line %d\n", first->line.number);
        StartProgram("logbook");
        return;
    }
    StartProgram("movrafax");
}

void TEngineController::SetServerFlag() {
    platform::SharedMemory server;
    // The block must hold at least 2544 + 4 = 2548 bytes for the word to fit. Without a server
    // there is nothing to tell, so this returns silently.
    if (!server.Open(kServerMapName) || server.size() < kServerAnswerChangedOffset + sizeof(int32_t)) return;
    const int32_t one = 1;
    std::memcpy(static_cast<char*>(server.data()) + kServerAnswerChangedOffset, &one, sizeof one);
}

// Carries out a menu command. Program letters are handled first and ignore the line; the rest need
// a line, and all but the exit command need its record to be open.
void TEngineController::RunCommand(char command, int line) {
    for (const ProgramEntry& entry : kPrograms)
        if (entry.command == command) return StartProgram(entry.program);
    LineRecordView* view = nullptr;
    // Configured numbers start at 1, so 0 matches none of them and picks the first line with an
    // open record. A line found by its number may still have no record.
    for (auto& v : lines_)
        if (v->line.number == line || (line == 0 && v->record && !view)) view = v.get();
    // Handled before the record check, so the controller can be closed when no engine is running.
    // The question comes first: a refusal leaves both the engine and the controller running.
    if (command == kCommandExit) {
        if (!confirmExit || !confirmExit()) return;
        if (view) SendToEngine(view->line.number, kCommandExit);
        if (close) close();
        return;
    }
    if (!view || !view->record) return;
    if (command == kCommandAutoAnswer) {
        // The new value is the opposite of what the engine reports: a mirror value of 0 writes
        // "1". It is stored before the main window, the engine and the server are told, so that a
        // reader reacting to them finds the new setting.
        const bool on = view->record->statusMirror[kMirrorAutoReceive] == 0;
        platform::IniFile ini(settings_.dataFolder + "movrafax.ini");
        ini.WriteString("Receive" + std::to_string(line), "AutoReceive", on ? "1" : "0");
        if (view->record->mainWindow) calls_.post(view->record->mainWindow, kWmEngineSettingChanged, 2, line);
    }
    SendToEngine(line, command);
    // A line of the network edition: its server rereads the answering settings.
    if (command == kCommandAutoAnswer && view->record->reserved1858 == kNetworkLineMode) SetServerFlag();
}

}  // namespace kxaview
