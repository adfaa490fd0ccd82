// The journal settings dialog, offscreen, opened from the window as the user opens it: the size
// limit raised, lowered with No and with Yes, hidden with archives on; a built-in journal's filter
// disabled; dragged columns listed in their new order; an emptied limit restored; pictures of its
// pages in both languages.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <functional>

#include "logbook/setup_dialog.h"
#include "logbook/tests/window_fixture.h"

namespace logbook {
namespace {

using namespace testing;
using kx::testing::SaveGrab;

// Drives the dialog through the main window. The inherited fixture supplies `form`, `boxes`, which
// collects the message boxes shown, and `answer`, the reply they get.
class SetupDialog : public LogBookWindow {
 protected:
  // Opens the journal's settings, lets `act` work on the dialog and closes it with OK (or Cancel).
  void WithDialog(const std::function<void(TSetupDialog&)>& act, bool ok = true) {
    // Queued before the action is triggered, because the modal dialog blocks trigger() until it
    // closes; the timer then fires inside the dialog's own event loop. For the same reason the
    // captured references stay valid.
    QTimer::singleShot(0, [&] {
      auto* dialog = dynamic_cast<TSetupDialog*>(QApplication::activeModalWidget());
      // Leaves only the lambda when it fails, before the pointer is used.
      ASSERT_TRUE(dialog);
      act(*dialog);
      // Closes the dialog and so lets trigger() return. Without it the test would hang.
      dialog->findChild<QPushButton*>(ok ? "OKBtn" : "CancelBtn")->click();
    });
    form->findChild<QAction*>("ActionSetup")->trigger();
  }
  void SetRecords(TSetupDialog& dialog, int value) {
    // The limit is on the third page, which is brought to the front before the value is set.
    dialog.findChild<QTabWidget*>("PageControl1")->setCurrentIndex(2);
    dialog.findChild<QSpinBox*>("sedRecords")->setValue(value);
  }
  // The qualified name is needed, since this method hides the fixture's function of the same name.
  // The phones come in the order in which the file holds them.
  std::vector<std::string> Phones() const { return testing::Phones(ReadBack().records); }
};

// Fourteen sessions in a ring of twelve: the file holds them wrapped, the oldest not at slot 1.
std::vector<TSession> Wrapped() {
  std::vector<TSession> sessions;
  for (int i = 1; i <= 14; ++i) sessions.push_back({std::to_string(100 + i), 0, 0, "", i});
  return sessions;
}
// The phones of sessions `first` to `last`, both included: Numbers(3, 14) runs from "103" to
// "114".
std::vector<std::string> Numbers(int first, int last) {
  std::vector<std::string> numbers;
  for (int i = first; i <= last; ++i) numbers.push_back(std::to_string(100 + i));
  return numbers;
}

TEST_F(SetupDialog, RaisingTheLimitRewritesTheLogBookOnceOldestFirst) {
  Write(Wrapped(), 12);
  // Checks the starting point: sessions 13 and 14 have taken the slots of 1 and 2, so the oldest
  // one left, 103, is not first. Otherwise the order checked below would prove nothing.
  ASSERT_NE(Phones().front(), "103");
  Ini().WriteInteger("Report", "Records", 12);
  Start();
  const int loads = form->LoadCount;
  WithDialog([&](TSetupDialog& dialog) { SetRecords(dialog, 20); });
  // The same twelve records, now in order of age from the first slot on.
  EXPECT_EQ(Phones(), Numbers(3, 14));
  EXPECT_EQ(Ini().ReadInteger("Report", "Records", 0), 20);
  EXPECT_GT(form->LoadCount, loads);
  // Raising the limit loses no record, so no question is asked.
  EXPECT_TRUE(boxes.empty());
}

TEST_F(SetupDialog, ALoweredLimitAnsweredNoChangesNeitherFileNorKey) {
  Write(Wrapped(), 12);
  Ini().WriteInteger("Report", "Records", 12);
  // The whole file is kept as bytes, so that even a rewrite with the same records in another order
  // would be noticed.
  std::string before;
  kx::ReadWholeFile(LogBook(), before);
  Start();
  answer = kx::mrNo;
  // The ring holds twelve records, so a limit of 10 would cost two and brings up the question.
  WithDialog([&](TSetupDialog& dialog) { SetRecords(dialog, 10); });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            "Установленный максимальный размер журнала меньше, чем его фактический размер. Удалить лишние записи?");
  std::string after;
  kx::ReadWholeFile(LogBook(), after);
  EXPECT_EQ(after, before);
  // After No the key keeps its old value too, although the dialog was closed with OK. Key and file
  // stay in step.
  EXPECT_EQ(Ini().ReadInteger("Report", "Records", 0), 12);

  answer = kx::mrYes;
  WithDialog([&](TSetupDialog& dialog) { SetRecords(dialog, 10); });
  // Of 103 to 114 the two oldest, 103 and 104, are gone, and the ten left are in order of age.
  EXPECT_EQ(Phones(), Numbers(5, 14)) << "the newest are kept";
  EXPECT_EQ(Ini().ReadInteger("Report", "Records", 0), 10);
}

TEST_F(SetupDialog, WithArchivesOnTheLimitIsNeitherShownNorApplied) {
  Write(Wrapped(), 20);
  Ini().WriteBool("Report", "Archive", true);
  Ini().WriteInteger("Report", "Records", 20);
  Start();
  WithDialog([&](TSetupDialog& dialog) {
    EXPECT_FALSE(dialog.findChild<QSpinBox*>("sedRecords")->isVisibleTo(&dialog));
    // A value set behind the hidden control must be ignored on OK; applied, it would cut the
    // fourteen records to ten.
    dialog.findChild<QSpinBox*>("sedRecords")->setValue(10);
  });
  EXPECT_EQ(Phones().size(), 14u);
  EXPECT_EQ(Ini().ReadInteger("Report", "Records", 0), 20);
}

TEST_F(SetupDialog, ABuiltInJournalShowsItsFilterDisabled) {
  Write({{"1"}});
  Start();
  // The dialog takes the journal shown in the window, so the journal is selected before it opens.
  form->SelectJournal(kJournalIncoming);
  WithDialog([&](TSetupDialog& dialog) {
    // Checks of several kinds, to show that the whole filter is locked and not just the direction
    // that defines this journal.
    for (const char* name : {"cbSessionIn", "cbFileFax", "cbResultOK", "cbLastHours", "cbPBox", "cbDRType"})
      EXPECT_FALSE(dialog.findChild<QCheckBox*>(name)->isEnabled()) << name;
    EXPECT_FALSE(dialog.findChild<QLineEdit*>("edJournalName")->isEnabled());
    EXPECT_TRUE(dialog.findChild<QCheckBox*>("cbSessionIn")->isChecked());
    EXPECT_FALSE(dialog.findChild<QCheckBox*>("cbSessionOut")->isChecked()) << "contradicts the journal";
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Настройка отчета: Входящие сессии");
  }, false);
}

TEST_F(SetupDialog, DraggedColumnsAreListedInTheirNewOrder) {
  Write({{"1"}});
  Start();
  QHeaderView* header = form->ListView1()->horizontalHeader();
  // The file column (id 3, logical 4) dragged before the date (logical 1).
  header->moveSection(header->visualIndex(4), 1);
  WithDialog([&](TSetupDialog& dialog) {
    auto* list = dialog.findChild<QListWidget*>("CheckListBox1");
    // Sixteen of the seventeen columns: the user column belongs to the network modes and is not
    // offered here.
    ASSERT_EQ(list->count(), 16);
    EXPECT_EQ(list->item(0)->text().toStdString(), "Имя файла");
    EXPECT_EQ(list->item(1)->text().toStdString(), "Дата сеанса");
    // Column 12 is outside the default 0xFFF and so hidden. The drag reorders the shown columns
    // and leaves its place alone.
    EXPECT_EQ(list->item(12)->text().toStdString(), "Описание файла") << "a hidden column keeps its place";
    EXPECT_EQ(list->item(12)->checkState(), Qt::Unchecked);
  }, false);
}

TEST_F(SetupDialog, AnEmptiedLimitIsRestoredWhenLeft) {
  Write({{"1"}});
  Ini().WriteInteger("Report", "Records", 700);
  Start();
  WithDialog([&](TSetupDialog& dialog) {
    dialog.findChild<QTabWidget*>("PageControl1")->setCurrentIndex(2);
    auto* records = dialog.findChild<QSpinBox*>("sedRecords");
    records->setFocus();
    // Clears the line edit inside the spin box, as a user deleting the digits would, which is not
    // the same as setting a value.
    records->findChild<QLineEdit*>()->clear();
    // Calls the handler for leaving the field directly, so the check does not depend on focus
    // moving in an offscreen window.
    dialog.sedRecordsExit();
    EXPECT_EQ(records->value(), 700);
  });
  // The dialog was closed with OK, so this shows that the restored number was stored and not an
  // empty or smallest one.
  EXPECT_EQ(Ini().ReadInteger("Report", "Records", 0), 700);
}

TEST_F(SetupDialog, PicturesOfItsPagesInRussianAndEnglish) {
  Write({{"1"}});
  for (const char* language : {"ru", "en"}) {
    if (std::string(language) == "en") {
      // The Russian window is destroyed before the language changes, and Start then builds a new
      // one with English texts.
      form.reset();
      UseEnglish();
    }
    Start();
    WithDialog([&](TSetupDialog& dialog) {
      auto* pages = dialog.findChild<QTabWidget*>("PageControl1");
      dialog.resize(640, 520);
      for (int page = 0; page < 3; ++page) {
        pages->setCurrentIndex(page);
        // Lets the page lay itself out and paint before it is grabbed.
        QApplication::processEvents();
        SaveGrab(dialog, "logbook-setup-page" + std::to_string(page) + "-" + language);
      }
    }, false);
    form->DetailsPanel();
    form->findChild<QAction*>("ActionDop")->trigger();
    // One row is selected and its record refreshed, so that the panel and the menus have a record
    // to show.
    form->SelectRows({0}, 0);
    form->RefreshCurrentRecord();
    SaveGrab(*form, std::string("logbook-commands-") + language);
    // The record's menu with its phone books, and the new mark's menu, as they pop up.
    auto* popup = form->findChild<QMenu*>("PopupMenuMain");
    ASSERT_NE(popup, nullptr);
    // popup() returns at once, unlike exec(), so the menu can be grabbed while it is open. It is
    // hidden again before the next one opens.
    popup->popup(QPoint(200, 200));
    QApplication::processEvents();
    SaveGrab(*popup, std::string("logbook-record-menu-") + language);
    popup->hide();
    form->ShowFlagsMenu(QPoint(200, 200));
    QApplication::processEvents();
    SaveGrab(*form->FlagsMenu(), std::string("logbook-flags-menu-") + language);
    form->FlagsMenu()->hide();
  }
}

}  // namespace
}  // namespace logbook
