#include "movrafax/menu_accelerators.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

namespace movrafax {

namespace {

// The text as shown: "&&" is one ampersand, "&x" a marker, an ampersand before a blank or at the
// end a literal one.
QString Plain(const QString& text) {
  QString plain;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size() && !text[i + 1].isSpace()) {
      if (text[i + 1] == '&') plain += '&';
      ++i;
      plain += text[i] == '&' ? QString() : QString(text[i]);
      continue;
    }
    plain += text[i];
  }
  return plain;
}

// The window's own entries: its actions and menus are named; the tree's are not.
bool Own(QAction* action) {
  if (action->isSeparator()) return false;
  const QObject* named = action->menu() ? static_cast<QObject*>(action->menu()) : action;
  return !named->objectName().isEmpty();
}

void SetAccelerators(const QList<QAction*>& actions, QString used = {}) {
  for (QAction* action : actions) {
    if (!Own(action)) continue;
    action->setText(WithAccelerator(action->text(), used));
    if (QMenu* menu = action->menu()) SetAccelerators(menu->actions());
  }
}

}  // namespace

QString WithAccelerator(const QString& text, QString& used) {
  const QString plain = Plain(text);
  QString result;
  bool placed = false;
  for (const QChar c : plain) {
    if (c == '&') {
      result += "&&";
      continue;
    }
    if (!placed && c.isLetterOrNumber() && !used.contains(c.toLower())) {
      result += '&';
      used += c.toLower();
      placed = true;
    }
    result += c;
  }
  return result;
}

void SetMenuAccelerators(QMenuBar* bar, const QString& reserved) {
  if (bar) SetAccelerators(bar->actions(), reserved.toLower());
}

void InstallMenuKey(QWidget* window, QMenuBar* bar) {
  auto* key = new QShortcut(QKeySequence(Qt::Key_F10), window);
  key->setObjectName("MenuKey");
  QObject::connect(key, &QShortcut::activated, bar, [bar] {
    for (QAction* action : bar->actions())
      if (action->isVisible() && action->isEnabled() && action->menu()) {
        bar->setActiveAction(action);
        return;
      }
  });
}

}  // namespace movrafax
