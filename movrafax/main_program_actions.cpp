// The main window's actions that start the other programs of the suite, open a document or the
// data folder, switch e-mail forwarding, and show help, the About box and the web pages.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

#include "client/common/event_sounds.h"
#include "client/common/lang_qt.h"
#include "client/common/lang_unit.h"
#include "client/common/library_calls.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/message_files.h"
#include "client/common/paths.h"
#include "client/common/product_names.h"
#include "client/common/program_launch.h"
#include "client/common/text_utils.h"
#include "movrafax/document_printing.h"
#include "movrafax/engine_events.h"
#include "movrafax/language_switch.h"
#include "movrafax/main_help.h"
#include "movrafax/main_program_actions.h"
#include "movrafax/send_handover.h"
#include "movrafax/main_window.h"
#include "movrafax/modem_list.h"
#include "movrafax/program_settings.h"
#include "movrafax/send_handover.h"
#include "movrafax/settings_store.h"
#include "movrafax/state_records.h"
#include "platform/lock/file_lock.h"
#include "platform/paths/data_folders.h"

namespace movrafax {

using kx::lsMovraFax;
namespace fs = std::filesystem;

namespace {

constexpr int kStartFailedSound = 3;
constexpr int kAppliedSound = 7;
constexpr int kHelpContents = 500, kHelpAboutBus = 171;
constexpr int kAboutKind = 8;
// Bit 0 of EMailOption; the other bits belong to other options and must survive a switch.
constexpr int32_t kEmailForwardBit = 1;

}  // namespace

// Lists the tasks whose lock was obtained, in the order the folder gave them.
std::vector<std::string> LockedEmailTasks::Files() const {
  std::vector<std::string> files;
  for (const auto& task : tasks_) files.push_back(task.file);
  return files;
}

// Collects the .kxj tasks of the spool folder and locks each one it can. A folder that cannot be
// opened gives an empty result, because the iterator reports through the error code and starts at
// its end.
LockedEmailTasks LockedEmailTasks::Take(const std::string& spoolFolder) {
  LockedEmailTasks taken;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(spoolFolder, error)) {
    if (kx::LowerAscii(entry.path().extension().string()) != ".kxj" || !entry.is_regular_file(error)) continue;
    // Counted before the open and the lock, so count_ can exceed tasks_: with three task files,
    // one of them being delivered, count_ is 3 and tasks_ holds 2.
    ++taken.count_;
    const int fd = platform::OpenLockFile(entry.path().string(), 0600);
    if (fd < 0) continue;
    // A task the engine is delivering is locked by it, and stays.
    if (platform::LockFileRange(fd, F_WRLCK, 0, 0, 0) != platform::LockResult::kAcquired) {
      ::close(fd);
      continue;
    }
    // The descriptor stays open from here on, since closing it would give up the lock. DeleteAll
    // or the destructor closes it.
    taken.tasks_.push_back({entry.path().string(), fd});
  }
  return taken;
}

// Removes each file while its lock is still held and only then closes the descriptor. The result
// counts files really removed: one that is already gone, or that cannot be deleted, is unlocked
// and dropped from the list without being counted.
int LockedEmailTasks::DeleteAll() {
  int deleted = 0;
  for (auto& task : tasks_) {
    std::error_code error;
    if (fs::remove(task.file, error)) ++deleted;
    ::close(task.fd);
    task.fd = -1;
  }
  tasks_.clear();
  return deleted;
}

// Tasks that were not deleted, for instance after the user answered no, keep their files and just
// lose the lock.
LockedEmailTasks::~LockedEmailTasks() {
  for (auto& task : tasks_)
    if (task.fd >= 0) ::close(task.fd);
}

// Returns true when the start gives 0. Otherwise the error text goes to the line display, and
// RefreshFace is needed after it to bring the changed display state onto the window.
bool TKXForm1::StartSiblingProgram(const std::string& program, const std::vector<std::string>& parameters) {
  std::string error;
  if (kx::ExecuteProgram(kx::ProgramPath + program, parameters, true, &error) == 0) return true;
  kx::PlayEventSound(kStartFailedSound);
  display_.ShowLineError(error, false);
  RefreshFace();
  return false;
}

// Flips the forwarding bit, checks that forwarding can work, offers to clear old tasks, then
// stores the result and notifies the line. Each early exit must come before the flip, so that a
// refusal leaves the setting as it was.
void TKXForm1::ActionEmailExecute() {
  int32_t options = kx::ReadIniInteger("EMail", "EMailOption", Settings.EMailOptions);
  // The new state is the opposite of the stored bit, not of the menu mark. With options 5 the bit
  // is set, so forwarding goes off and the XOR below leaves 4; the next click makes it 5 again.
  const bool on = !(options & kEmailForwardBit);
  auto* action = findChild<QAction*>("ActionEmail");
  if (on && kx::ReadIniString("EMail", "SMTPHostName", "").empty()) {
    // The item's mark, which the click has already turned, shows what is still in force.
    if (action) action->setChecked(false);
    kx::ShowWarningMsg(kx::GetLangConst("SMTP-сеpвеp не указан в настройках программы", "mesSMTPNotDef", lsMovraFax));
    return;
  }
  options ^= kEmailForwardBit;
  // setChecked does not emit triggered, so this does not start the action a second time.
  if (action) action->setChecked(on);
  if (on) {
    // The locks last until the end of this block, that is, for as long as the question is open,
    // and are released before the new setting is stored.
    LockedEmailTasks tasks = LockedEmailTasks::Take(platform::SubfolderPath(kx::DataPath, platform::kSpoolFolderName));
    if (tasks.Count() > 0 &&
        kx::AskYesNo(kx::ReplacePercentS(kx::GetLangConst("Обнаружено недоставленных писем: %s. Удалить старые письма?",
                                                          "cFRemOldTasks", lsMovraFax),
                                         {std::to_string(tasks.Count())})) == kx::mrYes)
      tasks.DeleteAll();
  }
  Settings.EMailOptions = options;
  Guarded("ActionEmailExecute", [options] { SaveInt("EMail", "EMailOption", options); });
  SendLineCommand(" /c", CurrentLine);
}

// The dialog starts from the last open path and leaves its choice in the same variable; a result
// of 0 or an empty name ends the action with nothing changed.
void TKXForm1::ActionOpenExecute() {
  std::string file = MainWorkBlock.LastOpenPath;
  if (kx::CallExecuteOpenDlg(window_, file, kPathChars, 4) == 0 || file.empty()) return;
  CurrentLineBlock.LastFileName = CutText(file, kPathChars);
  if (WT_PrintFile(file) != TPrintFileResult::NoConversion) return;
  // Reached only when WT_PrintFile answers NoConversion. The wizard is not opened here: these
  // flags ask for it, and any other answer leaves them untouched.
  SendRequest.ForwardRequest = true;
  EventRequests.DocumentPrepared = true;
  EventRequests.SendWizardRequested = true;
}

// Builds the actions from a table, then adds those that need special handling. Menu order follows
// the order of the code. It is meant to run once for a window, as a second call would create a
// second set of actions under the same object names.
void TKXForm1::InstallProgramActions() {
  struct TProgramAction {
    const char* name;
    QKeySequence key;
    const char* caption;
    const char* captionKey;
    int section;
    std::function<void()> run;
    // The status bar's text of the action; none when null.
    const char* hint = nullptr;
    const char* hintKey = nullptr;
    int hintSection = lsMovraFax;
  };
  const TProgramAction actions[] = {
      {"ActionView", QKeySequence(Qt::Key_F3), "Менеджер сообщений", "cApplication3", kx::lsCommon,
       [this] { StartSiblingProgram("kxmanager", {}); }, "Запуск Менеджера сообщений", "hintViewer", lsMovraFax},
      {"ActionLogBook", QKeySequence(Qt::Key_F6), "Журнал", "cApplication1", kx::lsCommon,
       [this] { StartSiblingProgram("logbook", {}); }, "Запуск Журнала", "hintLogBook", lsMovraFax},
      {"ActionPhoneBook", QKeySequence(Qt::Key_F7), "Телефонный справочник", "cApplication2", kx::lsCommon,
       [this] { StartSiblingProgram("phonedesk", {}); }, "Запуск Справочника", "hintPhoneBook", lsMovraFax},
      {"ActionScriptEd", QKeySequence(Qt::Key_F9), "Редактор сценариев", "cApplication5", kx::lsCommon,
       [this] { StartSiblingProgram("scripted", {}); }},
      {"ActionOpen", QKeySequence(Qt::CTRL | Qt::Key_O), "Открыть", "cOpen", kx::lsCommon, [this] { ActionOpenExecute(); }},
      {"ActionOpenFolder", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_O), "Открыть папку", "cOpenFolder", lsMovraFax,
       [] { kx::ExecuteProgram("xdg-open", {kx::DataPath}, true, nullptr); }},
      {"ActionScan", QKeySequence(), "Сканировать", "cScan", lsMovraFax,
       [this] {
         // The wizard opens straight on its scanning sheet.
         SendRequest.ScanRequest = true;
         // The scan request is set first so that the dialog finds it on opening.
         if (OnOpenSendDialog) OnOpenSendDialog();
       }},
      {"ActionEmail", QKeySequence(Qt::Key_F12), "Доставка по email", "cFDelivery", lsMovraFax,
       [this] { ActionEmailExecute(); }},
      {"ActionHelp", QKeySequence(Qt::Key_F1), "Справка", "cHelp", kx::lsCommon, [] { ApplicationHelp(0, kHelpContents); }},
      {"ActionAboutBus", QKeySequence(), "Как купить", "cAboutBus", lsMovraFax, [] { ApplicationHelp(0, kHelpAboutBus); }},
      {"ActionAbout", QKeySequence(), "О программе", "cAbout", kx::lsCommon,
       [this] {
         const QPoint centre = geometry().center();
         kx::CallAboutC(kAboutKind, centre.x(), centre.y());
         kx::PlayEventSound(kAppliedSound);
       }},
  };
  // A Tools menu that does not exist yet is made before Help, which therefore stands after it.
  // Without a menu bar both pointers are null, and the actions are still created.
  QMenu* menu = ToolsMenu();
  QMenu* help = menuBar_ ? menuBar_->addMenu(QString()) : nullptr;
  if (help) {
    help->setObjectName("NHelp");
    OnLanguageTexts(help, [help] { help->setTitle(kx::LangText("Справка", "cHelp", kx::lsCommon)); });
  }
  for (const TProgramAction& a : actions) {
    auto* action = new QAction(this);
    // The row is copied into the closure because the table is local to this method, while the
    // texts are set again after each change of language.
    OnLanguageTexts(action, [action, a] {
      action->setText(kx::LangText(a.caption, a.captionKey, a.section));
      if (a.hint) action->setStatusTip(QString::fromStdString(kx::GetLangConst(a.hint, a.hintKey, a.hintSection)));
    });
    action->setObjectName(a.name);
    action->setShortcut(a.key);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, a.run);
    // A window shortcut works only for an action attached to a widget, so attaching it to the
    // window keeps the key working even without a menu.
    addAction(action);
    // ActionAbout and ActionAboutBus match by prefix and ActionHelp by its full name; the rest go
    // to Tools. A new action whose name begins with ActionAbout would land in Help as well.
    QMenu* into = std::string_view(a.name).starts_with("ActionAbout") || std::string_view(a.name) == "ActionHelp" ? help : menu;
    if (into) into->addAction(action);
  }
  // The voice dialog's action is made with the window; its texts come once the language is open.
  if (auto* voice = findChild<QAction*>("ActionVoice")) {
    OnLanguageTexts(voice, [voice] {
      voice->setText(kx::LangText("Звукозапись", "cVoice", lsMovraFax) + "...");
      voice->setStatusTip(QString::fromStdString(
          kx::GetLangConst("Запись и воспроизведение голосовых сообщений", "capPlayRecDlg", lsMovraFax)));
    });
    if (menu) menu->addAction(voice);
  }
  // The modem's stand-alone mode, offered while the line's modem has its own clock or memory.
  auto* standAlone = new QAction(this);
  standAlone->setObjectName("ActionKelto_USR");
  connect(standAlone, &QAction::triggered, this, [this] { ActionKelto_USRExecute(); });
  addAction(standAlone);
  // Finds the action by its object name among the window's children, so the name must be set
  // before this call.
  UpdateStandAloneAction();
  if (menu) {
    menu->addAction(standAlone);
    // The line's modem can change while the program runs, so visibility and caption are worked out
    // again each time the menu opens.
    connect(menu, &QMenu::aboutToShow, this, &TKXForm1::UpdateStandAloneAction);
  }
  if (auto* scan = findChild<QAction*>("ActionScan")) scan->setText(scan->text() + "...");
  if (auto* email = findChild<QAction*>("ActionEmail")) {
    OnLanguageTexts(email, [email] {
      email->setStatusTip(QString::fromStdString(kx::GetLangConst(
          "Включение/выключение доставки уведомлений по электронной почте", "cFDeliveryHint", lsMovraFax)));
    });
    // A checkable action turns its mark before triggered is emitted, which is why
    // ActionEmailExecute sets the mark itself on both of its paths.
    email->setCheckable(true);
    email->setChecked(Settings.EMailOptions & kEmailForwardBit);
  }
  // The web pages take their addresses from the settings; without one the action is not offered.
  // They stand in "MovraFax в Интернете" of the help menu.
  struct TWebPage {
    const char* name;
    const char* key;
    const char* caption;
    const char* captionKey;
    int section;
  };
  QMenu* online = nullptr;
  for (const TWebPage& page : {TWebPage{"ActionVerOnline", "VersionPage", "Последняя версия", "cLastVer", lsMovraFax},
                               TWebPage{"ActionFAQOnline", "FAQPage", "Часто задаваемые вопросы", "cFAQ", lsMovraFax},
                               TWebPage{"ActionTutorialOnline", "TutorialPage", "Учебник", "cTutorial", lsMovraFax}}) {
    const std::string address = kx::ReadIniString("WebPages", page.key, "");
    if (address.empty()) continue;
    auto* action = new QAction(this);
    action->setObjectName(page.name);
    action->setStatusTip(QString::fromStdString(address));
    OnLanguageTexts(action, [action, page] { action->setText(kx::LangText(page.caption, page.captionKey, page.section)); });
    // The address is captured by value as read here; a later change of the setting does not reach
    // an existing action.
    connect(action, &QAction::triggered, this, [address] { kx::ExecuteProgram("xdg-open", {address}, true, nullptr); });
    addAction(action);
    if (!help) continue;
    // The submenu is made by the first page that has an address, so it never appears empty.
    if (!online) {
      online = help->addMenu(QString());
      online->setObjectName("NOnline");
      OnLanguageTexts(online, [online] {
        online->setTitle(QString::fromStdString(kx::ReplacePercentS(
            kx::GetLangConst("%s в Интернете", "cKXOnline", lsMovraFax), {kx::kProductTitle})));
      });
    }
    online->addAction(action);
  }
}

// Visibility is set before the early return below, so it is refreshed even when the caption stays
// the same. A clock modem takes precedence over USR memory for the text.
void TKXForm1::UpdateStandAloneAction() {
  auto* standAlone = findChild<QAction*>("ActionKelto_USR");
  if (!standAlone) return;
  const bool clock = WT_IsKeltoClockModem();
  standAlone->setVisible(clock || WT_LineHasUSRMemory());
  const std::string hint =
      clock ? kx::GetLangConst("Установка параметров автономной работы|Передать значения параметров автономной работы в модем",
                               "cKeltoProClockHint", lsMovraFax)
            : kx::GetLangConst("Загрузить сообщения|Загрузить сообщения и передать значения параметров автономной работы в модем",
                               "cUSRHint", lsMovraFax);
  // The text before the bar becomes the caption and tooltip, the text after it the status tip:
  // "A|B" gives A and B. Without a bar, substr up to npos keeps the whole text, which then serves
  // for both.
  const size_t bar = hint.find('|');
  const QString caption = QString::fromStdString(hint.substr(0, bar));
  if (standAlone->text() == caption) return;
  standAlone->setText(caption);
  standAlone->setToolTip(caption);
  standAlone->setStatusTip(QString::fromStdString(bar == std::string::npos ? hint : hint.substr(bar + 1)));
}

// Asks about the modem again at the click instead of relying on the caption, in the same order as
// UpdateStandAloneAction, so the clock command wins if both hold. With neither, nothing is sent.
void TKXForm1::ActionKelto_USRExecute() {
  if (WT_IsKeltoClockModem())
    SendLineCommand(" /z", CurrentLine);
  else if (WT_LineHasUSRMemory())
    SendLineCommand(" /u:7", CurrentLine);
}

// Finds the menu by its object name or makes it on the first call, so callers share one Tools menu
// whoever comes first. Returns null without a menu bar, which callers must check.
QMenu* TKXForm1::ToolsMenu() {
  if (!menuBar_) return nullptr;
  if (auto* tools = menuBar_->findChild<QMenu*>("NTools")) return tools;
  QMenu* tools = menuBar_->addMenu(QString());
  tools->setObjectName("NTools");
  OnLanguageTexts(tools, [tools] { tools->setTitle(kx::LangText("Сервис", "cmTools", lsMovraFax)); });
  return tools;
}

}  // namespace movrafax
