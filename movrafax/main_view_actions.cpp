// The main window's actions that change what it shows or start the text editor: the application
// tree panel (Ctrl+T), automatic answering's check mark (Alt+A goes through the front panel's
// keys), the text editor (F4) and the tip of the day.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "client/common/event_sounds.h"
#include "client/common/gen_tips_box.h"
#include "client/common/lang_qt.h"
#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "client/common/program_launch.h"
#include "client/common/text_utils.h"
#include "movrafax/application_tree.h"
#include "movrafax/engine_autostart.h"
#include "movrafax/front_keys.h"
#include "movrafax/language_switch.h"
#include "movrafax/desktop_defaults.h"
#include "movrafax/main_face.h"
#include "movrafax/main_window.h"
#include "movrafax/settings_store.h"
#include "movrafax/state_records.h"

namespace movrafax {

using kx::lsCommon;
using kx::lsMovraFax;

// Worked out afresh on each call, so a changed EditorPath counts at the next F4 without a restart.
std::string TKXForm1::EditorProgram() const {
  return MainWorkBlock.EditorPath.empty() ? DefaultTextEditor() : MainWorkBlock.EditorPath;
}

// FormCreate calls this after the menu bar and the tree exist, since the menus are looked up and
// the panel is shown or hidden here. It skips the call once a child named "ActionType" is found,
// so that object name also guards against a second set of actions.
void TKXForm1::InstallViewActions() {
  auto* type = new QAction(this);
  OnLanguageTexts(type, [type] {
    type->setText(kx::LangText("Дерево", "cTree", lsCommon));
    type->setStatusTip(QString::fromStdString(
        kx::GetLangConst("Включение/выключение окна запуска приложений", "hintButtonAppl", lsMovraFax)));
  });
  type->setObjectName("ActionType");
  type->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
  type->setShortcutContext(Qt::WindowShortcut);
  type->setCheckable(true);
  // Setting the check in code does not emit triggered, so the stored choice reaches the panel only
  // through the ShowTreePanel call at the end.
  type->setChecked(kx::ReadIniBool("History", "ShowKXLeftPanel", true));
  connect(type, &QAction::triggered, this, [this] { ActionTypeExecute(); });
  addAction(type);

  auto* editor = new QAction(this);
  OnLanguageTexts(editor, [editor] {
    editor->setText(kx::LangText("Внешний редактор", "cpdRed", lsMovraFax));
    editor->setStatusTip(QString::fromStdString(kx::GetLangConst("Запуск внешнего редактора", "hintEditor", lsMovraFax)));
  });
  editor->setObjectName("ActionEditor");
  editor->setShortcut(QKeySequence(Qt::Key_F4));
  editor->setShortcutContext(Qt::WindowShortcut);
  connect(editor, &QAction::triggered, this, [this] {
    const std::string program = EditorProgram();
    // The action's enabled state dates from the last UpdateEditorAction; a program removed since
    // then ends here without a message.
    if (!kx::FileExists(program)) return;
    std::string error;
    if (kx::ExecuteProgram(program, {}, true, &error) != 0) {
      kx::PlayEventSound(3);
      display_.ShowLineError(error, false);
      RefreshFace();
    }
  });
  // Belonging to the window as well as to a menu keeps F4 working when there is no Tools menu.
  addAction(editor);

  // Alt+A is the front panel's key; the action carries the check mark of automatic answering.
  auto* autoReceive = new QAction(this);
  OnLanguageTexts(autoReceive, [autoReceive] { autoReceive->setText(kx::LangText("Автоматический", "cPageRec1", lsMovraFax)); });
  autoReceive->setObjectName("ActionAuto");
  autoReceive->setCheckable(true);
  autoReceive->setChecked(CurrentLineBlock.AutoReceive);
  // Qt has already flipped the check mark when triggered arrives. Without the front panel's keys
  // nothing switches the line, so the mark is set back to the line's own state.
  connect(autoReceive, &QAction::triggered, this, [this, autoReceive] {
    if (keys_)
      keys_->ToggleAutoReceive();
    else
      autoReceive->setChecked(CurrentLineBlock.AutoReceive);
  });
  addAction(autoReceive);

  auto* tip = new QAction(this);
  OnLanguageTexts(tip, [tip] { tip->setText(kx::LangText("Совет дня", "cTipOfTheDay", lsMovraFax)); });
  tip->setObjectName("ActionCallTip");
  connect(tip, &QAction::triggered, this, [this] { ShowTipOfTheDay(); });
  addAction(tip);

  if (menuBar_) {
    // File, View, Applications: the view's menu goes before the applications'.
    auto* view = new QMenu(menuBar_);
    OnLanguageTexts(view, [view] { view->setTitle(kx::LangText("Вид", "cView", lsCommon)); });
    view->setObjectName("NView");
    // Null when no such menu exists; the view's menu then goes to the end of the bar.
    const auto* applications = menuBar_->findChild<QMenu*>("NApplications");
    if (applications)
      menuBar_->insertMenu(applications->menuAction(), view);
    else
      menuBar_->addMenu(view);
    view->addAction(type);
    if (QMenu* tools = ToolsMenu()) tools->addAction(editor);
    if (auto* help = menuBar_->findChild<QMenu*>("NHelp")) help->addAction(tip);
  }
  // A first state only: FormCreate calls this again once the settings have been read.
  UpdateEditorAction();
  ShowTreePanel(type->isChecked());
}

// Does nothing until the action exists. While the action is disabled, its F4 shortcut is dead too.
void TKXForm1::UpdateEditorAction() {
  if (auto* editor = findChild<QAction*>("ActionEditor")) editor->setEnabled(kx::FileExists(EditorProgram()));
}

// The check mark is already the new state here: with the panel shown, Ctrl+T clears it,
// isChecked() gives false and the panel is hidden.
void TKXForm1::ActionTypeExecute() {
  auto* type = findChild<QAction*>("ActionType");
  if (!type) return;
  ShowTreePanel(type->isChecked());
}

// Leaves the action's check mark alone, so a caller passing another state must set that itself.
// The face is laid out after the visibility changes, as the room left to it depends on the panel.
void TKXForm1::ShowTreePanel(bool shown) {
  if (!tree_) return;
  tree_->Panel()->setVisible(shown);
  if (face_) face_->LayoutAll();
  if (background_) update();
}

void TKXForm1::ShowTipOfTheDay() {
  if (tipOfTheDayShown_) return;
  // The flag is set only when the box opened, so a failed attempt leaves the menu item usable for
  // another try.
  if (kx::TGenTipsBox::Open(this)) tipOfTheDayShown_ = true;
}

}  // namespace movrafax
