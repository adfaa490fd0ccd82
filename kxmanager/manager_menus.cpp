// The menus and actions of the manager's window: every command's action with its key, the tool
// bar, the main menu (MMFile, MMView with the scale and turn menus, MMEdit, the editor's MMImage,
// MMHelp), the View menu's switches of the bars, and the commands' captions in the program's
// language. The commands themselves live with the job they serve.
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QLabel>
#include <QWidget>

#include "client/common/gen_tips_box.h"
#include "client/common/lang_qt.h"
#include "client/common/lang_unit.h"
#include "client/common/library_calls.h"
#include "client/common/tool_pictures.h"
#include "kxmanager/action_texts.h"
#include "kxmanager/edit_menus.h"
#include "kxmanager/editor/edit_frame.h"
#include "kxmanager/manager_main_form.h"

namespace kxmanager {

using kx::LangText;
using kx::lsCommon;
using kx::lsManager;
using kx::lsMovraFax;

namespace {

// Builds the main window's command layer in three passes. One makes the actions and ties them to
// the form's handlers, one fills the tool bar, and one hangs the same actions in the menus and
// connects the bar switches. Because one action object serves the window, the tool bar and the
// menus, its caption, tick and enabled state agree wherever it appears. The passes depend on their
// order: actions first, then the tool bar, then the menus, which also use the editor frame and the
// panels. Captions come last, and menus are found for them by object name.
constexpr int kHelpTopic = 67;
// Handed to the help opener by ActionHelpContext, while the number above goes with F1 and the
// first entry of the help button's menu.
constexpr int kHelpContents = 47;

}  // namespace

// Has to run before CreateToolBar, CreateMenus and SetMenuTexts, which use the action pointers
// filled in here. No action gets a caption yet, only a name, perhaps a key, and for most of them a
// handler.
void TManagerMainForm::CreateActions() {
  // Each action is owned by the form and also added to the form itself. That second step keeps its
  // shortcut working when the tool bar is hidden or when no menu carries the action.
  auto action = [this](const char* name, QKeySequence key = {}) {
    auto* a = new QAction(this);
    a->setObjectName(name);
    if (!key.isEmpty()) a->setShortcut(key);
    addAction(a);
    return a;
  };
  ActionOpen = action("ActionOpen", QKeySequence(Qt::CTRL | Qt::Key_O));
  ActionPrev = action("ActionPrev", QKeySequence(Qt::CTRL | Qt::Key_F7));
  ActionNext = action("ActionNext", QKeySequence(Qt::Key_F7));
  // Plain Delete belongs to the whole message, while the page command in the table further down
  // takes Ctrl+Delete. The two keys must stay distinct, since Qt runs neither action when two
  // enabled ones in a window share a shortcut.
  ActionErase = action("ActionErase", QKeySequence(Qt::Key_Delete));
  ActionSend = action("ActionSend", QKeySequence(Qt::Key_F5));
  ActionSendPage = action("ActionSendPage", QKeySequence(Qt::CTRL | Qt::Key_F5));
  ActionShowProperties = action("ActionShowProperties", QKeySequence(Qt::ALT | Qt::Key_Return));
  ActionExit = action("ActionExit");
  ActionShowToolBar = action("ActionShowToolBar");
  ActionShowStatus = action("ActionShowStatus");
  ActionShowTool2 = action("ActionShowTool2");
  ActionShowDescription = action("ActionShowDescription");
  ActionShowFiler = action("ActionShowFiler", QKeySequence(Qt::CTRL | Qt::Key_T));
  // The keypad modifier limits both scale keys to the numeric keypad, so plus and minus in the
  // main key block do not change the scale.
  AcUpScale = action("AcUpScale", QKeySequence(Qt::KeypadModifier | Qt::Key_Plus));
  AcDownScale = action("AcDownScale", QKeySequence(Qt::KeypadModifier | Qt::Key_Minus));
  ActionAbout = action("ActionAbout", QKeySequence(Qt::CTRL | Qt::Key_A));
  pmiUpdate = action("pmiUpdate", QKeySequence(Qt::CTRL | Qt::Key_U));
  ActionMulti = action("ActionMulti", QKeySequence(Qt::CTRL | Qt::Key_M));
  ActionMulti->setCheckable(true);
  ActionShowBW = action("ActionShowBW");
  ActionShowBW->setCheckable(true);
  // Starts greyed out, so the command can't be used until other code enables it.
  ActionShowBW->setEnabled(false);
  connect(ActionShowBW, &QAction::triggered, this, &TManagerMainForm::ActionShowBWExecute);
  // Bound to toggled, not triggered, so a setChecked call from code that changes the tick switches
  // the view too. ActionShowBW above uses triggered and reacts only when the action is actually
  // invoked.
  connect(ActionMulti, &QAction::toggled, this, &TManagerMainForm::SetMultiView);
  ActionCopy = action("ActionCopy");
  ActionMove = action("ActionMove");
  pmiRename = action("pmiRename");
  ActionSaveAs = action("ActionSaveAs");
  ActionPrint = action("ActionPrint");
  CreateFragmentActions();
  // One row per page command: where to store the action, its object name, its key and the handler.
  // The pointer to the form's field lets the loop below fill the member directly, so a new command
  // needs one row and no separate connect.
  struct TPageCommand {
    QAction** action;
    const char* name;
    QKeySequence key;
    void (TManagerMainForm::*run)();
  };
  const TPageCommand pageCommands[] = {
      {&ActionDelPage, "ActionDelPage", QKeySequence(Qt::CTRL | Qt::Key_Delete), &TManagerMainForm::ActionDelPageExecute},
      {&ActionMovePages, "ActionMovePages", QKeySequence(Qt::CTRL | Qt::Key_R), &TManagerMainForm::ActionMovePagesExecute},
      {&ActionRotatePage, "ActionRotatePage", QKeySequence(Qt::CTRL | Qt::Key_F), &TManagerMainForm::ActionRotatePageExecute},
      {&ActionRotateAllPages, "ActionRotateAllPages", QKeySequence(), &TManagerMainForm::ActionRotateAllPagesExecute},
      {&ActionMergePage, "ActionMergePage", QKeySequence(Qt::CTRL | Qt::Key_W), &TManagerMainForm::ActionMergePageExecute},
      {&ActionSplitDoc, "ActionSplitDoc", QKeySequence(), &TManagerMainForm::ActionSplitDocExecute},
      {&ActionMergeDoc, "ActionMergeDoc", QKeySequence(Qt::CTRL | Qt::Key_B), &TManagerMainForm::ActionMergeDocExecute},
      {&ActionSendByEmail, "ActionSendByEmail", QKeySequence(Qt::CTRL | Qt::Key_E), &TManagerMainForm::ActionSendByEmailExecute},
      {&ActionEdit, "ActionEdit", QKeySequence(Qt::CTRL | Qt::Key_F4), &TManagerMainForm::ActionEditExecute},
  };
  // An empty key sequence in a row, as for ActionSplitDoc, leaves that action without a shortcut,
  // because the helper skips setShortcut for it.
  for (const TPageCommand& c : pageCommands) {
    *c.action = action(c.name, c.key);
    connect(*c.action, &QAction::triggered, this, c.run);
  }
  ActionPrint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  connect(ActionPrint, &QAction::triggered, this, &TManagerMainForm::ActionPrintExecute);
  connect(ActionSaveAs, &QAction::triggered, this, &TManagerMainForm::ActionSaveAsExecute);
  connect(ActionCopy, &QAction::triggered, this, &TManagerMainForm::ActionCopyExecute);
  connect(ActionMove, &QAction::triggered, this, &TManagerMainForm::ActionMoveExecute);
  ActionNewUser = action("ActionNewUser");
  ActionEditUser = action("ActionEditUser");
  ActionDeleteUser = action("ActionDeleteUser");
  ActionRenameUser = action("ActionRenameUser");
  connect(ActionRenameUser, &QAction::triggered, this, &TManagerMainForm::ActionRenameUserExecute);
  connect(ActionNewUser, &QAction::triggered, this, &TManagerMainForm::ActionNewUserExecute);
  connect(ActionEditUser, &QAction::triggered, this, &TManagerMainForm::ActionEditUserExecute);
  connect(ActionDeleteUser, &QAction::triggered, this, &TManagerMainForm::ActionDeleteUserExecute);
  // The five bar switches begin ticked. Their toggled signals are connected only at the end of
  // CreateMenus, so ticking them here moves no panel. Connecting earlier would run the slots
  // before this setup is finished.
  for (QAction* a : {ActionShowToolBar, ActionShowStatus, ActionShowTool2, ActionShowDescription, ActionShowFiler}) {
    a->setCheckable(true);
    a->setChecked(true);
  }
  connect(ActionOpen, &QAction::triggered, this, &TManagerMainForm::ActionOpenExecute);
  connect(ActionPrev, &QAction::triggered, this, &TManagerMainForm::ActionPrevExecute);
  connect(ActionNext, &QAction::triggered, this, &TManagerMainForm::ActionNextExecute);
  connect(ActionErase, &QAction::triggered, this, &TManagerMainForm::ActionEraseExecute);
  connect(ActionSend, &QAction::triggered, this, &TManagerMainForm::ActionSendExecute);
  connect(ActionSendPage, &QAction::triggered, this, &TManagerMainForm::ActionSendPageExecute);
  connect(ActionShowProperties, &QAction::triggered, this, &TManagerMainForm::ActionShowPropertiesExecute);
  // Leaves through the ordinary window close, so the form's close handling runs just as it does
  // for the title bar button.
  connect(ActionExit, &QAction::triggered, this, &QWidget::close);
  connect(AcUpScale, &QAction::triggered, this, &TManagerMainForm::AcUpScaleExecute);
  connect(AcDownScale, &QAction::triggered, this, &TManagerMainForm::AcDownScaleExecute);
  connect(pmiUpdate, &QAction::triggered, this, &TManagerMainForm::RefreshFolder);
  MMContents = action("MMContents", QKeySequence(Qt::Key_F1));
  N12 = action("N12");
  ActionHelpContext = action("ActionHelpContext");
  ActionAboutHelp = action("ActionAboutHelp");
  // Two actions open the same topic because they sit in different menus: MMContents in the main
  // menu and N12 in the help button's menu. Only MMContents has F1; giving it to N12 as well would
  // make the key ambiguous.
  for (QAction* help : {MMContents, N12})
    connect(help, &QAction::triggered, this, [] { kx::TGenTipsBox::HelpOpener()(kHelpTopic); });
  connect(ActionHelpContext, &QAction::triggered, this, [] { kx::TGenTipsBox::HelpOpener()(kHelpContents); });
  // Opens the help menu just under its tool button. If the tool bar has no widget for the action,
  // the menu appears at the window's left edge, 46 pixels below the top of its client area. pmHelp
  // is read at the click, so it may be created later, in CreateMenus.
  connect(ActionAboutHelp, &QAction::triggered, this, [this] {
    QWidget* button = ToolBar->widgetForAction(ActionAboutHelp);
    pmHelp->popup(button ? button->mapToGlobal(QPoint(0, button->height())) : mapToGlobal(QPoint(0, 46)));
  });
  // Passes the centre of the window in screen coordinates, worked out at the click so that it
  // follows a moved window. With left 100 and width 800 the horizontal value is 100 + 400 = 500.
  connect(ActionAbout, &QAction::triggered, this, [this] {
    const QRect g = geometry();
    kx::CallAboutC(4, g.left() + g.width() / 2, g.top() + g.height() / 2);
  });
}

// Adds only the form's own commands. CreateMenus later appends the editor's actions and the help
// button, so the order of buttons depends on the order of these two calls.
void TManagerMainForm::CreateToolBar() {
  ToolBar = addToolBar("ToolBar");
  ToolBar->setObjectName("ToolBar");
  ToolBar->setMovable(false);
  // Picture buttons with the caption as tool tip: captions side by side do not fit the window
  // in longer languages.
  ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  ToolBar->setIconSize(QSize(24, 24));
  // Takes the icon from the window's current style, so these buttons look like the rest of the
  // desktop. Send and the two scale commands use the program's own pictures, which are given the
  // palette.
  const auto standard = [this](QStyle::StandardPixmap kind) { return style()->standardIcon(kind); };
  const std::pair<QAction*, QIcon> buttons[] = {
      {ActionOpen, standard(QStyle::SP_DialogOpenButton)},
      {ActionPrev, standard(QStyle::SP_ArrowBack)},
      {ActionNext, standard(QStyle::SP_ArrowForward)},
      {ActionErase, standard(QStyle::SP_TrashIcon)},
      {ActionSend, kx::ToolPicture(kx::TToolPicture::Send, palette())},
      {ActionShowProperties, standard(QStyle::SP_FileDialogInfoView)},
      {AcUpScale, kx::ToolPicture(kx::TToolPicture::ZoomIn, palette())},
      {AcDownScale, kx::ToolPicture(kx::TToolPicture::ZoomOut, palette())},
      {ActionMulti, standard(QStyle::SP_FileDialogContentsView)},
  };
  // The icon is stored in the action, which the menus share, so it would show up beside the menu
  // captions too. Turning it off for menus keeps those entries text only.
  for (const auto& [action, icon] : buttons) {
    action->setIcon(icon);
    action->setIconVisibleInMenu(false);
    ToolBar->addAction(action);
  }
}

// Needs the actions, the tool bar, EditFrame, PanelTool2, DescriptionBar and PanelLeft to exist,
// since it uses them without checking. Menus are created with empty titles and an object name;
// SetMenuTexts finds them by that name, so a name changed here must change there too.
void TManagerMainForm::CreateMenus() {
  // The editor's switch ends the tool bar.
  if (EditFrame->ActionSwitchToEdit->icon().isNull()) {
    EditFrame->ActionSwitchToEdit->setIcon(kx::ToolPicture(kx::TToolPicture::Edit, palette()));
    EditFrame->ActionSwitchToEdit->setIconVisibleInMenu(false);
  }
  ToolBar->addAction(EditFrame->ActionNewDoc);
  EditFrame->ShowNewDocMenu(ToolBar, "tbNewDoc2");
  ToolBar->addAction(EditFrame->ActionSwitchToEdit);
  QMenuBar* MainMenu1 = menuBar();
  MainMenu1->setObjectName("MainMenu1");
  QMenu* MMFile = MainMenu1->addMenu(QString());
  MMFile->setObjectName("MMFile");
  for (QAction* a : {ActionOpen, ActionPrev, ActionNext, ActionErase, ActionSend, ActionSendPage, ActionShowProperties})
    MMFile->addAction(a);
  MMFile->addAction(ActionSaveAs);
  MMFile->addAction(ActionPrint);
  MMFile->addAction(ActionSendByEmail);
  MMFile->addAction(ActionEdit);
  MMFile->addSeparator();
  QMenu* MMActionNewFax = MMFile->addMenu(QString());
  MMActionNewFax->setObjectName("MMActionNewFax");
  MMActionNewFax->addAction(EditFrame->ActionNewFax);
  MMActionNewFax->addAction(EditFrame->ActionNewCoverPage);
  // The editor's ActionSaveAs here is a different object from the form's ActionSaveAs added above,
  // so the File menu holds both, each with its own handler and state.
  for (QAction* a : {EditFrame->ActionSwitchToEdit, EditFrame->ActionSaveFax, EditFrame->ActionSaveAs, EditFrame->ActionEndEdit})
    MMFile->addAction(a);
  MMFile->addAction(ActionExit);
  QMenu* MMView = MainMenu1->addMenu(QString());
  MMView->setObjectName("MMView");
  for (QAction* a : {ActionShowToolBar, ActionShowStatus, ActionShowTool2, ActionShowDescription, ActionShowFiler})
    MMView->addAction(a);
  MMView->addSeparator();
  // Gets only its name in this function and no entries. The pointer is kept in a member, unlike
  // those of the File and Edit menus, so other methods can reach the menu.
  MMScale = MMView->addMenu(QString());
  MMScale->setObjectName("MMScale");
  // The display filters of the control bar's combos, strongest first.
  struct TFilterMenu {
    QMenu** menu;
    const char* name;
    int items;
    int32_t TKXDocInfo::*index;
  };
  for (const TFilterMenu& f : {TFilterMenu{&MMClear, "MMClear", 4, &TKXDocInfo::ClearIndex},
                               TFilterMenu{&MMCorr, "MMCorr", 3, &TKXDocInfo::CorrectionIndex}}) {
    *f.menu = MMView->addMenu(QString());
    (*f.menu)->setObjectName(f.name);
    // The group makes the entries exclusive, so choosing one clears the tick of the others. It
    // belongs to the menu and goes away with it. No entry is ticked at this point.
    auto* group = new QActionGroup(*f.menu);
    for (int i = 0; i < f.items; ++i) {
      QAction* a = (*f.menu)->addAction(QString::number(i + 1));
      a->setObjectName(QString("%1%2").arg(f.name).arg(i));
      a->setCheckable(true);
      // Captions count up while the stored index counts down. In MMClear with 4 entries, caption 1
      // carries 3 and caption 4 carries 0; in MMCorr with 3 entries, caption 1 carries 2 and
      // caption 3 carries 0. Object names follow the position, so MMClear0 is the entry with index
      // 3.
      a->setData(f.items - 1 - i);
      group->addAction(a);
      // The field pointer is copied into the lambda because the table row is gone once the loop
      // ends. The index is stored before the reload so that the page is loaded with the new value.
      // Ticking an entry from code does not fire triggered and so causes no reload.
      connect(a, &QAction::triggered, this, [this, a, index = f.index] {
        Viewer.DocInfo.*index = a->data().toInt();
        ReloadPage();
      });
    }
  }
  MMRotate = MMView->addMenu(QString());
  MMRotate->setObjectName("MMRotate");
  // Gives the entries 0°, 90°, 180° and 270°, named MM0 to MM3, and passes the position, not the
  // degrees, to SetRotationIndex. These entries are in no action group, so Qt itself clears no
  // other tick when one is chosen.
  for (int i = 0; i < 4; ++i) {
    QAction* a = MMRotate->addAction(QString::number(90 * i) + QChar(0xB0));
    a->setObjectName(QString("MM%1").arg(i));
    a->setCheckable(true);
    connect(a, &QAction::triggered, this, [this, i] { SetRotationIndex(i); });
  }
  MMView->addAction(ActionMulti);
  MMView->addAction(ActionShowBW);
  MMView->addAction(AcUpScale);
  MMView->addAction(AcDownScale);
  MMView->addAction(pmiUpdate);
  QMenu* MMEdit = MainMenu1->addMenu(QString());
  MMEdit->setObjectName("MMEdit");
  for (QAction* a : {ActionDelPage, ActionMovePages, ActionRotatePage, ActionRotateAllPages, ActionMergePage, ActionSplitDoc,
                     ActionMergeDoc})
    MMEdit->addAction(a);
  AddFragmentMenus(MMFile);
  MMEdit->addSeparator();
  MMEdit->addAction(ActionCopy);
  MMEdit->addAction(ActionMove);
  MMEdit->addAction(ActionNewUser);
  // The editor's menu, shown in edit mode only.
  QMenu* MMImage = MainMenu1->addMenu(QString());
  MMImage->setObjectName("MMImage");
  for (QAction* a : {EditFrame->ActionUndo, EditFrame->ActionRedo, EditFrame->ActionImageCut, EditFrame->ActionImageCopy,
                     EditFrame->ActionImagePast, EditFrame->ActionRotate, EditFrame->ActionStretch,
                     EditFrame->ActionCorrect, EditFrame->ActionFaxOptions})
    MMImage->addAction(a);
  // A menu in the menu bar is shown or hidden through its menuAction. Calling setVisible on the
  // QMenu itself would act on the popup and leave the title in the bar.
  MMImage->menuAction()->setVisible(false);
  SetEditMenus(*this, false);
  QMenu* MMHelp = MainMenu1->addMenu(QString());
  MMHelp->setObjectName("MMHelp");
  MMHelp->addAction(MMContents);
  MMHelp->addAction(ActionHelpContext);
  MMHelp->addSeparator();
  MMHelp->addAction(ActionAbout);
  // A separate popup for the help button. It shares the contents and about actions with MMHelp but
  // starts with N12 in place of MMContents.
  pmHelp = new QMenu(this);
  pmHelp->setObjectName("pmHelp");
  pmHelp->addAction(N12);
  pmHelp->addAction(ActionHelpContext);
  pmHelp->addSeparator();
  pmHelp->addAction(ActionAbout);
  ActionAboutHelp->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
  ActionAboutHelp->setIconVisibleInMenu(false);
  // Added after the editor's buttons, which puts help behind them on the bar. The button widget
  // exists only once the action has been added, so it can be given its object name only after this
  // line.
  ToolBar->addAction(ActionAboutHelp);
  if (QWidget* tbAbout = ToolBar->widgetForAction(ActionAboutHelp)) tbAbout->setObjectName("tbAbout");
  // Reuses actions from the File menu, so disabling one of them greys it here as well and no
  // handler has to be connected again.
  MainPopupMenu = new QMenu(this);
  MainPopupMenu->setObjectName("MainPopupMenu");
  for (QAction* a : {ActionPrev, ActionNext, ActionErase, ActionSend})
    MainPopupMenu->addAction(a);
  MainPopupMenu->addSeparator();
  for (QAction* a : {ActionPrint, ActionSaveAs, ActionShowProperties}) MainPopupMenu->addAction(a);

  // The switches listen to toggled, so a setChecked from code that changes the state shows or
  // hides the bar just as a click does. A call that leaves the tick as it was does nothing.
  connect(ActionShowToolBar, &QAction::toggled, ToolBar, &QWidget::setVisible);
  connect(ActionShowStatus, &QAction::toggled, statusBar(), &QWidget::setVisible);
  // The panel needs both the tick and FaxMode. Ticking the switch while FaxMode is off leaves the
  // panel hidden though the tick stays. The lambda runs only on a toggle, so a later change of
  // FaxMode does not reach the panel through it. DescriptionBar follows the same rule.
  connect(ActionShowTool2, &QAction::toggled, this, [this](bool on) { PanelTool2->setVisible(on && Viewer.DocInfo.FaxMode); });
  connect(ActionShowDescription, &QAction::toggled, this,
          [this](bool on) { DescriptionBar->setVisible(on && Viewer.DocInfo.FaxMode); });
  connect(ActionShowFiler, &QAction::toggled, PanelLeft, &QWidget::setVisible);
}

// Sets texts on objects that already exist and creates none, so it can run again when the texts
// have to change. It must come after the actions and menus are made, as the table takes the
// current values of the action pointers.
void TManagerMainForm::SetMenuTexts() {
  // Each row gives the action, then fallback text, key and section for the caption, then the same
  // three for the hint. Rows with null pointers and 0 have no hint of their own. Keys must be
  // paired with the right section, since similar captions come from different ones.
  const kx::TActionText actions[] = {
      {ActionOpen, "Открыть", "cOpen", lsCommon, "Открыть сообщение", "cOpenHint", lsCommon, true},
      {ActionPrev, "Предыдущее", "cPrevMes", lsManager, "Предыдущее сообщение", "cPrevHint", lsManager, false},
      {ActionNext, "Следующее", "cNextMes", lsManager, "Следующее сообщение", "cNextHint", lsManager, false},
      {ActionErase, "Удалить", "cDelete", lsCommon, "Удалить сообщение", "cEraseHint", lsCommon, false},
      {ActionSend, "Отправить", "cSend", lsCommon, "Отправить документ", "cSendHint", lsCommon, false},
      {ActionSendPage, "Отправить текущую страницу", "cSendCurrentPage", lsManager, nullptr, nullptr, 0, false},
      {ActionShowProperties, "Свойства", "cFaxOptions", lsManager, nullptr, nullptr, 0, true},
      {ActionExit, "Выход", "cExit", lsCommon, "Выход из программы", "cExitHint", lsCommon, false},
      {ActionShowToolBar, "Панель инструментов", "cShowToolBar", lsCommon, nullptr, nullptr, 0, false},
      {ActionShowStatus, "Строка состояния", "cShowStatusBar", lsCommon, nullptr, nullptr, 0, false},
      {ActionShowTool2, "Панель управления", "cShowControlBar", lsManager, nullptr, nullptr, 0, false},
      {ActionShowDescription, "Описание", "cDescr", lsCommon, nullptr, nullptr, 0, false},
      {ActionShowFiler, "Папки", "cTree", lsCommon, "Показать или скрыть панель папок", "cShowFilerHint", lsManager, false},
      {AcUpScale, "Увеличить", "cUpScale", lsManager, "Увеличить масштаб", "cUpScaleHint", lsManager, false},
      {AcDownScale, "Уменьшить", "cDownScale", lsManager, "Уменьшить масштаб", "cDownScaleHint", lsManager, false},
      {ActionAbout, "О программе", "cAbout", lsCommon, nullptr, nullptr, 0, false},
      {MMContents, "Справка", "cHelp", lsCommon, nullptr, nullptr, 0, false},
      {N12, "Справка", "cHelp", lsCommon, nullptr, nullptr, 0, false},
      {ActionHelpContext, "Содержание", "cContext", lsCommon, nullptr, nullptr, 0, false},
      {ActionAboutHelp, "Справка", "cHelp", lsCommon, "Справка. О программе", "cAboutHint", lsCommon, false},
      {pmiUpdate, "Обновить", "cflUpDate", lsManager, nullptr, nullptr, 0, false},
      {ActionShowBW, "Черно-белый просмотр", "cBWColorCaption", lsManager, "Показать цветную страницу черно-белой",
       "cBMColorHint", lsManager, false},
      {ActionMulti, "Все сообщения папки", "cMulti", lsManager, "Показать первые страницы всех сообщений папки",
       "cMultiHint", lsManager, false},
      {ActionCopy, "Копировать", "cCopy", kx::lsCommon, "Копировать сообщение в другую папку", "cCopyHint", lsManager, true},
      {ActionMove, "Переместить", "cMove", kx::lsCommon, "Переместить сообщение в другую папку", "cMoveHint", lsManager, true},
      {pmiRename, "Переименовать", "cRename", kx::lsCommon, nullptr, nullptr, 0, false},
      {ActionSaveAs, "Сохранить как", "cSaveAs", kx::lsCommon, "Сохранить как", "csdSaveAs", lsMovraFax, true},
      {ActionPrint, "Печать", "cPrint", lsManager, "Печать документа", "cPrintHint", lsManager, true},
      {ActionDelPage, "Удалить страницу", "cDelPageCaption", lsManager, "Удалить текущую страницу", "cDelPageHint", lsManager, false},
      {ActionMovePages, "Переставить страницы", "cMovePage", lsManager, "Переставить или удалить страницы", "cMovePageHint", lsManager, true},
      {ActionRotatePage, "Перевернуть страницу", "cRotatePage", lsManager, "Перевернуть текущую страницу", "cRotatePageHint", lsManager, false},
      {ActionRotateAllPages, "Перевернуть все страницы", "cRotateAllPages", lsManager, "Перевернуть все страницы", "cRotateAllPagesHint", lsManager, false},
      {ActionMergePage, "Объединить страницы", "cMergePage", lsManager, "Объединить текущую страницу со следующей", "cMergePageHint", lsManager, false},
      {ActionSplitDoc, "Разделить документ", "cSplitDoc", lsManager, "Разделить документ на два с текущей страницы", "cSplitDocHint", lsManager, true},
      {ActionSendByEmail, "Отправить по e-mail", "cSendToEmail", kx::lsCommon, nullptr, nullptr, 0, false},
      {ActionEdit, "Графический редактор", "cRunExtEdit", lsManager, "Открыть в графическом редакторе", "cExtEditHint", lsManager, false},
      {ActionMergeDoc, "Добавить документ", "cMergeDoc", lsManager, "Добавить в конец другой документ", "cMergeDocHint", lsManager, true},
      {ActionNewUser, "Добавить пользовательскую папку", "cAddNewUser", lsManager, "Добавить ссылку на папку",
       "cAddNewUserHint", lsManager, true},
      {ActionEditUser, "Настройка", "cSetup", lsCommon, nullptr, nullptr, 0, true},
      {ActionDeleteUser, "Удалить", "cDelete", lsCommon, nullptr, nullptr, 0, false},
      {ActionRenameUser, "Переименовать", "cRename", lsCommon, nullptr, nullptr, 0, false},
  };
  kx::ApplyActionTexts(actions);
  // The folder panel's label and its close button borrow the texts of ActionShowFiler, so they
  // have to be read after the call above has applied the new ones. The button is looked up by name
  // and skipped if it is not there.
  lbFiler->setText(ActionShowFiler->text());
  if (auto* b = findChild<QToolButton*>("sbClose2")) b->setToolTip(ActionShowFiler->statusTip());
  // Here name is the object name given in CreateMenus, def the fallback title, and key with
  // section the place of the translated one.
  struct TMenuText {
    const char* name;
    const char* def;
    const char* key;
    int section;
  };
  const TMenuText menus[] = {{"MMFile", "Файл", "cFile", lsCommon},
                             {"MMView", "Вид", "cView", lsCommon},
                             {"MMEdit", "Правка", "cEdit", lsCommon},
                             {"MMActionNewFax", "Создать", "cCreate", lsCommon},
                             {"MMImage", "Изображение", "cImage", lsManager},
                             {"MMScale", "Масштаб", "cCScale", lsManager},
                             {"MMRotate", "Поворот", "cCCRotate", lsManager},
                             {"MMClear", "Очистка", "cCClear", lsManager},
                             {"MMCorr", "Коррекция", "cCCorrection", lsManager},
                             {"MMHelp", "Помощь", "cHelp", lsCommon}};
  // The search goes through all levels of children, so submenus such as MMScale are found like the
  // top ones. A name that matches no menu is passed over silently, and a menu missing from the
  // table keeps its empty title.
  for (const TMenuText& t : menus)
    if (auto* m = findChild<QMenu*>(t.name)) m->setTitle(LangText(t.def, t.key, t.section));
  // Copies the title just set, so it has to follow the loop; before it, the tip would take the old
  // or empty title.
  if (auto* m = findChild<QMenu*>("MMActionNewFax")) m->menuAction()->setStatusTip(m->title());
}

}  // namespace kxmanager
