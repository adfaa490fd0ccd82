// What the tests of the log book window share: the desktop units, a stand-in of the main
// program's window, and a fixture that starts the window offscreen on its own suite folder with
// message boxes answered by the test.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "client/common/desktop_app.h"
#include "client/common/lang_unit.h"
#include "client/common/message_dialogs.h"
#include "client/common/tests/widgets_test_support.h"
#include "logbook/columns.h"
#include "logbook/logbook_messages.h"
#include "logbook/main_window_lb.h"
#include "logbook/row_list_model.h"
#include "logbook/tests/logbook_fixture.h"
#include "platform/clock/clock.h"
#include "platform/msg/msg.h"

namespace logbook::testing {

using kx::testing::App;

inline kx::TDesktopUnits& Units() {
  App();
  static kx::TDesktopUnits units;
  return units;
}

// A window of the main program's class and caption, so that a client-mode start does not start
// the main program.
class TMainProgramStandIn {
 public:
  TMainProgramStandIn()
      : window_(platform::CreateWindow(kMainProgramWindowClass, "MovraFax",
                                       [](platform::WindowId w, uint32_t m, uint64_t wp, int64_t lp) {
                                         return platform::DefWindowProc(w, m, wp, lp);
                                       })) {}
  ~TMainProgramStandIn() { platform::DestroyWindow(window_); }

 private:
  platform::WindowId window_;
};

class LogBookWindow : public ::testing::Test, public TSuiteFolder {
 protected:
  void SetUp() override {
    Units();
    kx::SetMessageBoxDouble([this](const kx::TMessageBoxRequest& box) {
      boxes.push_back(box);
      return answer;
    });
  }
  void TearDown() override {
    form.reset();
    kx::SetMessageBoxDouble({});
    kx::LanguageName = "Russian";
    kx::SetLanguageFlags();
    kx::LangIni.reset();
  }

  void Start(const std::vector<std::string>& arguments = {}) {
    form = std::make_unique<TMainWindowLB>();
    ASSERT_TRUE(form->FormCreate(arguments)) << platform::MessageErrorText(platform::LastMessageError());
    form->resize(1000, 600);
    form->show();
    QApplication::processEvents();
  }
  // One tick of the window's timer: the clock moves on 200 ms and what is due is delivered.
  void Tick(platform::TestClock& clock) {
    clock.Advance(kTimer1Ms);
    Units().Pump().Pump();
  }
  void Deliver() { Units().Pump().Pump(); }

  // The text of column `id` of row `row` of the main list.
  std::string Cell(int row, int id) const {
    const TBuiltColumns& built = form->Built;
    for (size_t i = 0; i < built.shownIds.size(); ++i)
      if (built.shownIds[i] == id)
        return form->Model1()->data(form->Model1()->index(row, static_cast<int>(i) + 1), Qt::DisplayRole).toString().toStdString();
    ADD_FAILURE() << "column " << id << " not shown";
    return {};
  }
  std::vector<std::string> Column(int id) const {
    std::vector<std::string> texts;
    for (int row = 0; row < form->Model1()->rowCount(); ++row) texts.push_back(Cell(row, id));
    return texts;
  }
  std::vector<int32_t> ListedSerials() const {
    std::vector<int32_t> serials;
    for (const RowCacheEntry& row : form->Rows1) serials.push_back(row.Serial);
    return serials;
  }
  std::vector<int32_t> SelectedSerials() const {
    std::vector<int32_t> serials;
    for (int row : form->SelectedRows()) serials.push_back(form->Rows1[row].Serial);
    return serials;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const kx::TMessageBoxRequest& box : boxes) texts.push_back(box.text);
    return texts;
  }
  std::vector<std::string> TreeTexts() const {
    std::vector<std::string> texts;
    for (QTreeWidgetItemIterator it(form->JournalTree()); *it; ++it) texts.push_back((*it)->text(0).toStdString());
    return texts;
  }
  QTreeWidgetItem* TreeItem(const std::string& text) const {
    for (QTreeWidgetItemIterator it(form->JournalTree()); *it; ++it)
      if ((*it)->text(0).toStdString() == text) return *it;
    return nullptr;
  }
  uint32_t Registered(TRegisteredMessage message) const {
    return platform::RegisterWindowMessage(kRegisteredMessageNames[message]);
  }
  // Answers the next modal dialog: the journal name typed and OK, or Cancel when `name` is null.
  void AnswerSetupDialog(const char* name) {
    QTimer::singleShot(0, [name] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_TRUE(dialog);
      ASSERT_EQ(dialog->objectName(), "TSetupDialog");
      if (!name) {
        dialog->findChild<QPushButton*>("CancelBtn")->click();
        return;
      }
      dialog->findChild<QLineEdit*>("edJournalName")->setText(QString::fromUtf8(name));
      dialog->findChild<QPushButton*>("OKBtn")->click();
    });
  }
  void UseEnglish() {
    fs::copy_file(std::string(KX_SOURCE_DIR) + "/client/common/English.lng", Data() + "English.lng",
                  fs::copy_options::overwrite_existing);
    Ini().WriteString("User", "Language", "English");
  }

  std::unique_ptr<TMainWindowLB> form;
  std::vector<kx::TMessageBoxRequest> boxes;
  int answer = kx::mrYes;
};

}  // namespace logbook::testing
