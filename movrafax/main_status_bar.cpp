// The main window's status bar: a blank and the long hint of the control or menu item under the
// mouse. "Строка состояния" in the View menu shows or hides it; the choice is kept ([History]
// ShowStatusBar).
#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QVBoxLayout>

#include "client/common/lang_qt.h"
#include "client/common/main_ini.h"
#include "movrafax/language_switch.h"
#include "movrafax/main_window.h"
#include "movrafax/settings_store.h"

namespace movrafax {

namespace {

// The hints that reach the window, from its controls and its menus, go to the status bar.
class THintDisplay : public QObject {
 public:
  THintDisplay(QWidget* form, QStatusBar* bar) : QObject(form), bar_(bar) { form->installEventFilter(this); }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::StatusTip) return false;
    const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
    bar_->showMessage(tip.isEmpty() ? QString() : " " + tip);
    return true;
  }

 private:
  QStatusBar* bar_;
};

}  // namespace

void TKXForm1::InstallStatusBar() {
  statusBar_ = new QStatusBar(this);
  statusBar_->setObjectName("StatusBar");
  statusBar_->setSizeGripEnabled(false);
  if (auto* column = qobject_cast<QVBoxLayout*>(layout())) {
    column->addStretch(1);
    column->addWidget(statusBar_);
  }
  new THintDisplay(this, statusBar_);
  auto* shown = new QAction(this);
  shown->setObjectName("NStatusBar");
  shown->setCheckable(true);
  shown->setChecked(kx::ReadIniBool("History", "ShowStatusBar", true));
  OnLanguageTexts(shown, [shown] { shown->setText(kx::LangText("Строка состояния", "cShowStatusBar", kx::lsCommon)); });
  connect(shown, &QAction::toggled, this, [this](bool on) {
    statusBar_->setVisible(on);
    RelayoutForBars();
  });
  statusBar_->setVisible(shown->isChecked());
  if (menuBar_)
    if (auto* view = menuBar_->findChild<QMenu*>("NView")) view->addAction(shown);
}

}  // namespace movrafax
