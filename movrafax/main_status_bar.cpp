// The main window's status bar: a blank and the long hint of the control or menu item under the
// mouse. "Строка состояния" in the View menu shows or hides it; the choice is kept ([History]
// ShowStatusBar).
#include <QEvent>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QVBoxLayout>

#include "movrafax/main_window.h"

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
  AddBarItem(statusBar_, "NStatusBar", "ShowStatusBar", "Строка состояния", "cShowStatusBar");
}

}  // namespace movrafax
