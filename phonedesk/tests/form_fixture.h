// What the tests of the phone book's window share: a program folder of the built programs and
// libraries whose main program is a stand-in script that notes how it was started, the window
// made in this process with its first tick done, the message boxes answered and noted, and the
// modal dialogs (kxabon's record dialog, the password dialog) answered as a user would.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/common/desktop_app.h"
#include "client/common/message_dialogs.h"
#include "client/common/tests/widgets_test_support.h"
#include "phonedesk/main_form.h"
#include "phonedesk/tests/book_fixture.h"

namespace phonedesk::testing {

inline kx::TDesktopUnits& Units() {
  kx::testing::App();
  static kx::TDesktopUnits units;
  return units;
}

// Runs each step on the modal dialog that is up when its turn comes, in order.
inline void Answer(std::vector<std::function<void(QDialog&)>> steps) {
  auto remaining = std::make_shared<std::vector<std::function<void(QDialog&)>>>(std::move(steps));
  auto next = std::make_shared<std::function<void()>>();
  *next = [remaining, next] {
    if (remaining->empty()) return;
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!box) {
      QTimer::singleShot(20, *next);
      return;
    }
    auto step = remaining->front();
    remaining->erase(remaining->begin());
    QTimer::singleShot(0, *next);
    step(*box);
  };
  QTimer::singleShot(0, *next);
}

// Key presses carrying each character of `text`, as a keyboard of any layout sends them (QTest's
// own key clicks know only Latin-1 keys).
inline void TypeText(QWidget* widget, const QString& text) {
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
  }
}

inline void TypeInto(QDialog& dialog, const char* field, const QString& text) {
  auto* edit = dialog.findChild<QLineEdit*>(field);
  ASSERT_NE(edit, nullptr) << field;
  edit->selectAll();
  TypeText(edit, text);
}

// A text that holds nothing but English: no Cyrillic, no "?key" of a text the language file lacks.
inline bool IsEnglishText(const QString& text) {
  for (QChar c : text)
    if (c.unicode() >= 0x80 && c != QChar(0xD7)) return false;
  return !text.startsWith('?') && !text.contains(" ?");
}

// The captions of a form's labels, buttons, group boxes and tabs that are not English.
inline std::vector<std::string> NonEnglishTexts(QWidget& form) {
  std::vector<QString> texts = {form.windowTitle()};
  for (auto* label : form.findChildren<QLabel*>()) texts.push_back(label->text());
  for (auto* button : form.findChildren<QAbstractButton*>()) texts.push_back(button->text());
  for (auto* box : form.findChildren<QGroupBox*>()) texts.push_back(box->title());
  for (auto* tabs : form.findChildren<QTabWidget*>())
    for (int i = 0; i < tabs->count(); ++i) texts.push_back(tabs->tabText(i));
  std::vector<std::string> wrong;
  for (const QString& text : texts)
    if (!IsEnglishText(text)) wrong.push_back(text.toStdString());
  return wrong;
}

class FormSuite : public PrivateSuite {
 public:
  FormSuite() : PrivateSuite(TProgramFolder::kStandInMainProgram) {
    Units();
    previous_ = kx::SetMessageBoxDouble([this](const kx::TMessageBoxRequest& box) {
      boxes.push_back(box.text);
      return answer;
    });
  }
  ~FormSuite() {
    form.reset();
    kx::SetMessageBoxDouble(previous_);
  }
  std::string MainProgramStarts() const {
    std::string text;
    std::ifstream in(Program() + "movrafax.args");
    std::getline(in, text, '\0');
    return text;
  }
  void Settings(const std::vector<std::tuple<std::string, std::string, std::string>>& keys) {
    platform::IniFile(Settings()).Update([&](platform::IniEditor& e) {
      for (const auto& [section, key, value] : keys) e.WriteString(section, key, value);
    });
  }
  using PrivateSuite::Settings;
  void English() {
    fs::copy_file(std::string(KX_PROGRAM_DIR) + "/English.lng", data_ + "English.lng",
                  fs::copy_options::overwrite_existing);
    Settings({{"User", "Language", "English"}});
  }

  // The window up, shown, and its first tick (which loads the books) done.
  bool Start(const TStartArguments& start = {}) {
    form = std::make_unique<Tfm1>();
    if (!form->FormCreate(start)) return false;
    form->show();
    auto* timer = form->findChild<QTimer*>("Timer2");
    const bool started = QTest::qWaitFor([&] { return !timer->isActive(); }, 5000) && QTest::qWaitForWindowExposed(form.get());
    QTest::qWait(20);  // the layouts the first tick changed
    return started;
  }
  QTreeWidget* Tree() const { return form->findChild<QTreeWidget*>("tree_spr"); }
  std::vector<std::string> TreeTexts() const {
    std::vector<std::string> texts;
    for (QTreeWidgetItemIterator it(Tree()); *it; ++it) texts.push_back((*it)->text(0).toStdString());
    return texts;
  }
  // Clicks the tree node of that text, as the user does to show a book.
  void ClickNode(const std::string& text) {
    for (QTreeWidgetItemIterator it(Tree()); *it; ++it)
      if ((*it)->text(0).toStdString() == text) {
        Tree()->scrollToItem(*it);
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualItemRect(*it).center());
        return;
      }
    ADD_FAILURE() << "no node " << text;
  }
  // Types a name into the tree's editor of the node being renamed and presses Enter.
  void TypeNodeName(const QString& name) {
    QLineEdit* editor = nullptr;
    for (QLineEdit* open : Tree()->findChildren<QLineEdit*>())
      if (open->isVisible()) editor = open;  // a closed editor lingers hidden until it is deleted
    ASSERT_NE(editor, nullptr) << "the node is not being edited";
    editor->selectAll();
    TypeText(editor, name);
    QTest::keyClick(editor, Qt::Key_Return);
    // The view commits the editor's text and closes it from its event queue.
    QCoreApplication::processEvents();
  }
  std::vector<std::string> Names(int list) const {
    std::vector<std::string> names;
    for (const TAbItem& item : form->Lists[list].items) names.push_back(platform::Cp1251ToUtf8(item.LastName));
    return names;
  }
  std::string Grab(const std::string& name) {
    QTest::qWait(20);
    return kx::testing::SaveGrab(*form, "phonedesk-" + name);
  }

  std::unique_ptr<Tfm1> form;
  std::vector<std::string> boxes;
  int answer = kx::mrYes;

 private:
  kx::TMessageBoxDouble previous_;
};

}  // namespace phonedesk::testing
