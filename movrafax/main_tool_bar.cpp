// The main window's tool bar (ToolBar1) under the menu: the actions used most, each with its
// picture, automatic answering and e-mail delivery with their marks, and the stand-alone mode of a
// modem with its own clock or memory (tbKeltoProClock).
// "Панель кнопок" in the View menu shows or hides it; the choice is kept ([History] ShowToolBar).
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "client/common/lang_qt.h"
#include "client/common/main_ini.h"
#include "movrafax/language_switch.h"
#include "movrafax/main_face.h"
#include "movrafax/main_window.h"
#include "movrafax/settings_store.h"
#include "movrafax/tree_pictures.h"

namespace movrafax {

namespace {

// A button's picture: one of the application tree's (>= 0), else the desktop theme's picture of
// that name, or a standard one of the style where the theme has none.
struct TToolButton {
  const char* action;
  const char* button;  // the object name of the button
  int treePicture;
  const char* theme;
  QStyle::StandardPixmap standard;
};

constexpr int kNoTreePicture = -1;

}  // namespace

void TKXForm1::InstallToolBar() {
  toolBar_ = new QToolBar(this);
  toolBar_->setObjectName("ToolBar1");
  toolBar_->setMovable(false);
  toolBar_->setFloatable(false);
  toolBar_->setIconSize(QSize(20, 20));
  const TToolButton buttons[] = {
      {"ActionSend", "tbSend", kNoTreePicture, "document-send", QStyle::SP_ArrowForward},
      {"ActionOpen", "tbOpen", kNoTreePicture, "document-open", QStyle::SP_DialogOpenButton},
      {"ActionVoice", "tbVoice", kNoTreePicture, "audio-input-microphone", QStyle::SP_MediaVolume},
      {nullptr, nullptr, 0, nullptr, {}},
      {"ActionPhoneBook", "tbPhoneBook", 6, nullptr, {}},
      {"ActionLogBook", "tbLogBook", 7, nullptr, {}},
      {"ActionView", "tbView", 19, nullptr, {}},
      {"ActionScriptEd", "tbScriptEd", 18, nullptr, {}},
      {nullptr, nullptr, 0, nullptr, {}},
      {"ActionAuto", "sbAuto1", kNoTreePicture, "call-start", QStyle::SP_MediaPlay},
      {"ActionEmail", "tbFwd", kNoTreePicture, "mail-forward", QStyle::SP_DriveNetIcon},
      {"ActionKelto_USR", "tbKeltoProClock", kNoTreePicture, "appointment-new", QStyle::SP_BrowserReload},
      {"ActionSetup", "tbSetup", kNoTreePicture, "preferences-system", QStyle::SP_DesktopIcon},
  };
  for (const TToolButton& b : buttons) {
    if (!b.action) {
      toolBar_->addSeparator();
      continue;
    }
    auto* action = findChild<QAction*>(b.action);
    if (!action) continue;
    if (action->icon().isNull())
      action->setIcon(b.treePicture >= 0 ? TreePicture(b.treePicture, 0)
                                         : QIcon::fromTheme(b.theme, style()->standardIcon(b.standard)));
    toolBar_->addAction(action);
    // The button follows its action: caption as its tool tip, check mark, visibility.
    if (auto* button = qobject_cast<QToolButton*>(toolBar_->widgetForAction(action))) button->setObjectName(b.button);
  }

  AddBarItem(toolBar_, "NToolBar", "ShowToolBar", "Панель кнопок", "cShowToolBar");
  // The menu and the tool bar above the machine, as one area that the tree panel starts below.
  if (auto* column = qobject_cast<QVBoxLayout*>(layout()); column && menuBar_) {
    column->setMenuBar(nullptr);
    auto* area = new QWidget(this);
    area->setObjectName("MenuArea");
    auto* rows = new QVBoxLayout(area);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addWidget(menuBar_);
    rows->addWidget(toolBar_);
    column->setMenuBar(area);
  }
}

void TKXForm1::AddBarItem(QWidget* bar, const char* name, const char* key, const char* caption, const char* captionKey) {
  auto* shown = new QAction(this);
  shown->setObjectName(name);
  shown->setCheckable(true);
  shown->setChecked(kx::ReadIniBool("History", key, true));
  OnLanguageTexts(shown, [shown, caption, captionKey] {
    shown->setText(kx::LangText(caption, captionKey, kx::lsCommon));
  });
  connect(shown, &QAction::toggled, this, [this, bar](bool on) {
    bar->setVisible(on);
    RelayoutForBars();
  });
  bar->setVisible(shown->isChecked());
  if (menuBar_)
    if (auto* view = menuBar_->findChild<QMenu*>("NView")) view->addAction(shown);
}

void TKXForm1::RelayoutForBars() {
  // The machine and the tree panel take the new room as after a resize.
  layout()->activate();
  QResizeEvent resized(size(), size());
  QCoreApplication::sendEvent(this, &resized);
}

void TKXForm1::SaveWindowBars() {
  if (const auto* shown = findChild<QAction*>("NToolBar")) SaveBool("History", "ShowToolBar", shown->isChecked());
  if (const auto* shown = findChild<QAction*>("NStatusBar")) SaveBool("History", "ShowStatusBar", shown->isChecked());
}

}  // namespace movrafax
