// The phone book's window, offscreen, driven as a user would against the real kxabon library:
// the tree of books, making, renaming and deleting books, the repair start, sorting and the
// alphabet tabs, records added and edited through the record dialog, deleted, cut, copied and
// pasted, the one-touch slots, a record another program changed, and the texts in English.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QScrollBar>
#include <QTreeWidget>

#include "client/common/tests/tool_bar_checks.h"
#include "client/common/main_ini.h"
#include "phonedesk/tests/form_fixture.h"
#include "platform/msg/msg.h"

namespace phonedesk {
namespace {

using namespace testing;

// Helpers that work the window through its real widgets. List 0 is the upper list and list 1 the
// lower one. Row numbers are places in the list's present order, so they go stale once it is
// sorted, edited or read again.
class PhonedeskForm : public ::testing::Test, public FormSuite {
 protected:
  QTableView* View(int list) const { return form->findChild<QTableView*>(list == 0 ? "Spis_spr" : "spis_spr1"); }
  std::string Title(int list) const {
    return form->findChild<QLabel*>(list == 0 ? "Panel1" : "Panel2")->text().toStdString();
  }
  // Clicks as the mouse would, so selection, active list and enabled commands follow by the
  // window's own handlers. The row is scrolled into view first, because the rectangle of a row
  // outside the viewport would send the click elsewhere.
  void ClickRow(int list, int row, Qt::KeyboardModifiers modifiers = {}) {
    QTableView* view = View(list);
    const QModelIndex index = view->model()->index(row, 1);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, view->visualRect(index).center());
  }
  // Looks the name up in the list's items and returns its row, or -1 when it is not there. Of
  // several equal names the first one counts.
  int RowOf(int list, const std::string& lastName) const {
    const std::vector<std::string> names = Names(list);
    const auto it = std::find(names.begin(), names.end(), lastName);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
  }
  // Gives an empty string when the list has no current row, so a lost selection fails a comparison
  // instead of indexing with -1.
  std::string SelectedName(int list) const {
    const int row = form->CurrentRow(list);
    return row < 0 ? std::string() : Names(list)[static_cast<size_t>(row)];
  }
  // `identity` names a column whatever its present position; ViewColumnOf turns it into the view's
  // column. The click goes to the middle of the section, away from the edges where a press would
  // resize it: a section at 40 that is 100 wide is clicked at 90.
  void ClickColumn(int list, int identity) {
    QHeaderView* header = View(list)->horizontalHeader();
    const int column = ViewColumnOf(form->Lists[list], identity);
    ASSERT_GT(column, 0);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2));
  }
  // Opens the settings file anew for each question, so the answer is what the window has written
  // so far. A key that is not there gives an empty string.
  std::string Setting(const char* section, const char* key) const {
    return platform::IniFile(Settings()).ReadString(section, key, "");
  }
  // The book's bytes after its header record. Comparing these leaves out the view settings and the
  // password check in the header. A file shorter than one record makes substr throw, which fails
  // the test.
  std::string RecordBytes(const std::string& path) const {
    std::string bytes;
    kx::ReadWholeFile(path, bytes);
    return bytes.substr(kBookRecordSize);
  }
};

TEST_F(PhonedeskForm, ShowsTheTreeOfItsBooksAndOpensAProtectedOneWithItsPassword) {
  WriteBook(Books() + "Клиенты.bkx", Subscribers({{"Петров", "Иван", "5551234"}, {"Андреев", "", "", "5550000"}}));
  WriteBook(Books() + "Личный.bkx", Subscribers({{"Тайный"}}), HeaderWith(kx::MakePasswordCheck("pw")));
  ASSERT_TRUE(Start());
  EXPECT_EQ(form->windowTitle().toStdString(), "MovraFax: Телефонный справочник");
  // The window has to be found by class and title among the platform's windows as well, under the
  // same id the form reports.
  EXPECT_EQ(platform::FindWindow("TFm1", "MovraFax: Телефонный справочник"), form->WindowId());
  EXPECT_EQ(TreeTexts(), (std::vector<std::string>{"Справочники", "Специальные", "Быстрый набор", "Черный список (0)",
                                                   "Белый список (0)", "Клиенты (2)", "Личный (1)", "Создать новый"}));
  // No book is named in the settings here, so the list shows the first of the ordinary books. The
  // number counts subscribers without the header record.
  EXPECT_EQ(Title(0), "  Клиенты [2]");
  EXPECT_EQ(Tree()->currentItem()->text(0).toStdString(), "Клиенты (2)");
  // The test wrote no such file: starting the window made it, 1 header + 8 entries = 9 records.
  EXPECT_EQ(RecordsIn(Service() + "onetouch.bkx"), 9) << "the one-touch list is made with its eight entries";
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  Grab("ru-started");

  // Queued before the click, because ClickNode does not return until the password dialog it brings
  // up is closed.
  Answer({[](QDialog& d) {
    EXPECT_EQ(d.objectName(), "Tpass_spr");
    kx::testing::SaveGrab(d, "phonedesk-ru-password");
    TypeInto(d, "Ed_pass", "pw");
    QTest::keyClick(d.findChild<QLineEdit*>("Ed_pass"), Qt::Key_Return);
  }});
  ClickNode("Личный (1)");
  EXPECT_EQ(Title(0), "  Личный [1]");
  EXPECT_EQ(Names(0), std::vector<std::string>{"Тайный"});

  // Refused: the list keeps its book.
  Answer({[](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }});
  ClickNode("Клиенты (2)");
  Answer({[](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }});
  ClickNode("Личный (1)");
  // Личный was opened with its password above, yet it asks again once the list has left it; had it
  // not asked, the title would read Личный here.
  EXPECT_EQ(Title(0), "  Клиенты [2]");
}

TEST_F(PhonedeskForm, ANewBookIsNamedInTheTreeAndAnUnfitNameChangesNothingOnDisk) {
  WriteBook(Books() + "Клиенты.bkx", Subscribers({{"Петров"}}));
  // With numbers 1 and 2 taken, the new book below has to become number 3.
  WriteBook(Books() + "Справочник 1.bkx", {});
  WriteBook(Books() + "Справочник 2.bkx", {});
  ASSERT_TRUE(Start());
  form->F_new->trigger();
  const std::string made = Books() + "Справочник 3.bkx";
  ASSERT_TRUE(fs::exists(made));
  EXPECT_EQ(RecordsIn(made), 1);
  EXPECT_EQ(Title(0), "  Справочник 3 [0]");

  // Every path below the data folder, sorted because a directory is listed in no fixed order.
  // Comparing two such lists shows a file made, renamed or deleted, though not one whose contents
  // changed.
  const auto before = [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(data_)) names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> files = before();
  struct Refusal {
    const char* name;
    const char* box;
  };
  // A name with a path separator, the parent folder's name and a name already taken: the first two
  // could lead out of the books folder, the third would hit another book.
  for (const Refusal& r : {Refusal{"a/b", "Недопустимое имя справочника: a/b"},
                           Refusal{"..", "Недопустимое имя справочника: .."},
                           Refusal{"Клиенты", "Справочник с именем Клиенты существует."}}) {
    // The list of boxes grows through the whole test, so it is emptied to make the count of one
    // stand for this refusal.
    boxes.clear();
    TypeNodeName(QString::fromUtf8(r.name));
    ASSERT_EQ(boxes.size(), 1u) << r.name;
    EXPECT_EQ(boxes.front(), r.box);
    EXPECT_EQ(before(), files) << r.name;
    // TypeNodeName needs an open editor in the tree. F_new opened the first one; after each
    // refusal this command opens the next, and the last round leaves one for the fitting name
    // below.
    form->F_saveAs->trigger();
  }
  boxes.clear();
  TypeNodeName("Партнеры");
  ASSERT_TRUE(boxes.empty()) << boxes.front();
  // The book is renamed, not copied: the file under the offered name is gone.
  EXPECT_FALSE(fs::exists(made));
  EXPECT_TRUE(fs::exists(Books() + "Партнеры.bkx"));
  EXPECT_EQ(Title(0), "  Партнеры [0]");
  // The remembered book follows the new name while the window is still open; a stale path would
  // point to a file that no longer exists.
  EXPECT_EQ(Setting("Spr", "NameSpr"), Books() + "Партнеры.bkx");
  const std::vector<std::string> texts = TreeTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Партнеры (0)"), texts.end());
}

TEST_F(PhonedeskForm, ADeletedBookGoesToTheTrashAndBothListsShowingItShowTheBookBeforeIt) {
  WriteBook(Books() + "Архив.bkx", Subscribers({{"Старый"}}));
  WriteBook(Books() + "Клиенты.bkx", Subscribers({{"Петров"}, {"Сидоров"}}));
  WriteBook(Books() + "Партнеры.bkx", {});
  // Modspr 1 asks for two lists; NameSpr is the upper list's book and Name1Spr the lower one's.
  // Both get the same book, so one deletion has to move both.
  Settings({{"Spr", "Modspr", "1"}, {"Spr", "NameSpr", Books() + "Клиенты.bkx"}, {"Spr", "Name1Spr", Books() + "Клиенты.bkx"}});
  ASSERT_TRUE(Start());
  ASSERT_TRUE(form->TwoLists);
  EXPECT_EQ(Title(0), "  Клиенты [2]");
  EXPECT_EQ(Title(1), "  Клиенты [2]");
  Grab("ru-two-lists");

  // The message box double returns `answer`, so this is the user saying No; the book has to stay.
  answer = kx::mrNo;
  form->F_del->trigger();
  EXPECT_EQ(boxes.back(), "Вы действительно хотите удалить справочник Клиенты.bkx?");
  EXPECT_TRUE(fs::exists(Books() + "Клиенты.bkx"));

  answer = kx::mrYes;
  Tree()->setFocus();
  // The second try goes through the Delete key, which reaches the tree only while it has the
  // focus.
  QTest::keyClick(Tree(), Qt::Key_Delete);
  EXPECT_FALSE(fs::exists(Books() + "Клиенты.bkx"));
  EXPECT_TRUE(fs::exists(TrashFiles() + "Клиенты.bkx"));
  // Архив stands before Клиенты in the tree, so it takes over in both lists; neither may keep the
  // path of a deleted file.
  EXPECT_EQ(form->Lists[0].bookPath, Books() + "Архив.bkx");
  EXPECT_EQ(form->Lists[1].bookPath, Books() + "Архив.bkx");
  EXPECT_EQ(Title(1), "  Архив [1]");
  const std::vector<std::string> texts = TreeTexts();
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "Клиенты (2)"), texts.end());
}

TEST_F(PhonedeskForm, TheRepairStartOpensABookOfDamagedViewSettingsAndKeepsItsRecordsAndPassword) {
  TBookHeader header = HeaderWith(kx::MakePasswordCheck("pw"));
  // One entry of the stored column order is overwritten, which is enough for an ordinary start to
  // call the book damaged.
  header.ColumnOrder[1] = 9;
  const std::string book = Books() + "основной.bkx";
  WriteBook(book, Subscribers({{"Петров", "", "5551234"}, {"Сидоров"}}), header);
  // The records as written, taken before any window has touched the book, to compare with at the
  // end.
  const std::string records = RecordBytes(book);

  ASSERT_TRUE(Start());
  ClickNode("основной (2)");
  EXPECT_EQ(boxes.back(), "Справочник основной.bkx поврежден");
  EXPECT_NE(form->Lists[0].bookPath, book);
  form->close();

  // The first field of the start arguments, 10, asks for the repair start; the book refused a
  // moment ago now opens.
  ASSERT_TRUE(Start({10, ""}));
  // Repairing is no way past the password: the dialog still comes up before the records are shown.
  Answer({[](QDialog& d) {
    EXPECT_EQ(d.objectName(), "Tpass_spr");
    TypeInto(d, "Ed_pass", "pw");
    QTest::keyClick(d.findChild<QLineEdit*>("Ed_pass"), Qt::Key_Return);
  }});
  ClickNode("основной (2)");
  EXPECT_EQ(Title(0), "  основной [2]");
  EXPECT_EQ(RowOf(0, "Петров") >= 0 && RowOf(0, "Сидоров") >= 0, true);
  form->close();

  TBookHeader repaired;
  // Read from the file after closing. The column order has been put right in the header, while the
  // password check and all bytes after the header are those the test wrote.
  ASSERT_TRUE(kx::ReadBookRecord(book, 0, &repaired));
  EXPECT_EQ(ColumnOrderSum(repaired), 45);
  EXPECT_EQ(kx::PasswordCheckOf(repaired), kx::PasswordCheckOf(header));
  EXPECT_EQ(RecordBytes(book), records);
}

TEST_F(PhonedeskForm, TwoClicksOnAColumnSortDescendingAndATabFindsTheFirstOfItsLetter) {
  // The first names are chosen to sort differently: by first name Яковлев (Антон) would lead and
  // Петров (Яков) come last, so the order below proves that the last name decides.
  WriteBook(Books() + "Клиенты.bkx", Subscribers({{"Петров", "Яков"}, {"Андреев", "Олег"}, {"Яковлев", "Антон"},
                                                  {"Борисов", "Юрий"}, {"Павлов", "Борис"}, {"Сидоров", "Иван"}}));
  // Names sort by the last name (the Russian default, taken from the name order, is the first name).
  Settings({{"Spr", "sortfi", "0"}});
  ASSERT_TRUE(Start());
  // Column identity 2 is the name. The first click sorts ascending, the second one reverses the
  // order.
  ClickColumn(0, 2);
  EXPECT_EQ(Names(0), (std::vector<std::string>{"Андреев", "Борисов", "Павлов", "Петров", "Сидоров", "Яковлев"}));
  EXPECT_EQ(form->statusBar()->findChild<QLabel*>("StatusPanel1")->text().toStdString(), "Отсортировано по фамилии");
  ClickColumn(0, 2);
  EXPECT_EQ(Names(0), (std::vector<std::string>{"Яковлев", "Сидоров", "Петров", "Павлов", "Борисов", "Андреев"}));
  // Name ascending has the key 2, which the deletion test puts into its settings; the same column
  // descending is 12.
  EXPECT_EQ(form->Lists[0].sortKey, 12);

  auto* tabs = form->findChild<QTabBar*>("TabSet1");
  int tab = -1;
  // The tab is looked up by its letter, as its position depends on which tabs the window makes.
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->tabText(i) == "П") tab = i;
  ASSERT_GE(tab, 0);
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
  // In the descending order Петров stands above Павлов, so he is the first under П; in an
  // ascending list it would be Павлов.
  EXPECT_EQ(SelectedName(0), "Петров");
  Grab("ru-sorted");
  form->close();
  // Closing the window stores the sort key, direction included.
  EXPECT_EQ(Setting("Spr", "sp_sort"), "12");
}

TEST_F(PhonedeskForm, RecordsAreAddedAndEditedThroughTheRecordDialog) {
  const std::string book = Books() + "Клиенты.bkx";
  WriteBook(book, Subscribers({{"Петров", "", "5551234"}}), HeaderWith(kx::MakePasswordCheck("pw")));
  Settings({{"Spr", "NameSpr", book}});
  // The step that answers the password dialog, used again before each record dialog below.
  const auto password = [](QDialog& d) {
    EXPECT_EQ(d.objectName(), "Tpass_spr");
    TypeInto(d, "Ed_pass", "pw");
    QTest::keyClick(d.findChild<QLineEdit*>("Ed_pass"), Qt::Key_Return);
  };
  // The book named in the settings is protected, so the password is asked during Start and the
  // answer has to be waiting already.
  Answer({password});
  ASSERT_TRUE(Start());
  ASSERT_EQ(Title(0), "  Клиенты [1]");

  // The record dialog asks for a protected book's password itself.
  Answer({password, [](QDialog& d) {
    EXPECT_EQ(d.objectName(), "TAbonDlg");
    kx::testing::SaveGrab(d, "phonedesk-ru-record-dialog");
    TypeInto(d, "Fild_fam", "Кузнецов");
    TypeInto(d, "Fild_fax", "5557777");
    QTest::mouseClick(d.findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
  }});
  form->E_new->trigger();
  // Header, Петров and the new subscriber make 3. The new record goes to the end of the file, as
  // number 2, wherever the list sorts it.
  EXPECT_EQ(RecordsIn(book), 3);
  EXPECT_EQ(KX_TEXT(ReadBack(book, 2).LastName), "Кузнецов");
  EXPECT_EQ(Title(0), "  Клиенты [2]");
  EXPECT_EQ(SelectedName(0), "Кузнецов");
  const std::vector<std::string> texts = TreeTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Клиенты (2)"), texts.end());

  // The row is looked up afresh, since the added subscriber may have moved Петров.
  ClickRow(0, RowOf(0, "Петров"));
  Answer({password, [](QDialog& d) {
    TypeInto(d, "Fild_fam", "Петренко");
    QTest::mouseClick(d.findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
  }});
  form->E_edit->trigger();
  // An edit writes over the same record: number 1 stays number 1.
  EXPECT_EQ(KX_TEXT(ReadBack(book, 1).LastName), "Петренко");
  EXPECT_EQ(RowOf(0, "Петров"), -1);
  EXPECT_EQ(SelectedName(0), "Петренко");

  // A double click on the name opens the dialog too; cancelled, nothing changes.
  const std::string records = RecordBytes(book);
  Answer({password, [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }});
  QTableView* view = View(0);
  // The click has to land on the name column, whose place in the view may differ from its identity
  // 2.
  const QModelIndex name = view->model()->index(RowOf(0, "Петренко"), ViewColumnOf(form->Lists[0], 2));
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(name).center());
  EXPECT_EQ(RecordBytes(book), records);
}

TEST_F(PhonedeskForm, DeletingTwoOfFiveRecordsKeepsTheOldBookAsBakAndSelectsTheNeighbour) {
  const std::string book = Books() + "Клиенты.bkx";
  WriteBook(book, Subscribers({{"Андреев"}, {"Борисов"}, {"Власов"}, {"Громов"}, {"Данилов"}}));
  // Sorts by name ascending from the start, so rows 1 and 2 are Борисов and Власов.
  Settings({{"Spr", "sp_sort", "2"}});
  ASSERT_TRUE(Start());
  ClickRow(0, 1);
  // Ctrl adds the row to the selection; a plain click would replace it.
  ClickRow(0, 2, Qt::ControlModifier);
  ASSERT_EQ(form->SelectedRows(0), (std::vector<int>{1, 2}));
  EXPECT_FALSE(form->E_edit->isEnabled()) << "two records are never edited at once";
  EXPECT_FALSE(form->getfax->isEnabled());
  QTest::keyClick(View(0), Qt::Key_Delete);
  EXPECT_EQ(boxes.back(), "Вы действительно хотите удалить выбранные записи?");
  EXPECT_EQ(Names(0), (std::vector<std::string>{"Андреев", "Громов", "Данилов"}));
  // The header and three subscribers are left, while the .bak file still has the header and all
  // five: 4 against 6.
  EXPECT_EQ(RecordsIn(book), 4);
  EXPECT_EQ(RecordsIn(kx::ChangeFileExt(book, ".bak")), 6);
  // The record that followed the deleted ones moves up into their place and is selected, so the
  // user keeps his position in the list.
  EXPECT_EQ(SelectedName(0), "Громов");
  EXPECT_EQ(Title(0), "  Клиенты [3]");
}

TEST_F(PhonedeskForm, CutRecordsMoveOnlyWhenPastedAndACopyLeavesItsBookAlone) {
  const std::string archive = Books() + "Архив.bkx", clients = Books() + "Клиенты.bkx";
  WriteBook(archive, Subscribers({{"Петров", "", "5551234"}, {"Сидоров", "", "5550000"}}));
  WriteBook(clients, Subscribers({{"Иванов", "", "5559999"}}));
  // The archive is shown in the upper list and the clients in the lower one, each starting with
  // its own book.
  Settings({{"Spr", "Modspr", "1"}, {"Spr", "NameSpr", archive}, {"Spr", "Name1Spr", clients}});
  ASSERT_TRUE(Start());

  ClickRow(0, RowOf(0, "Петров"));
  form->E_cut->trigger();
  EXPECT_EQ(boxes.back(), "Вы действительно хотите вырезать выбранные записи?");
  EXPECT_EQ(RecordsIn(archive), 3) << "a cut record stays in its book until it is pasted";
  // Until it is pasted, a cut record is marked by grey text; that is the one visible change.
  EXPECT_EQ(View(0)->model()->data(View(0)->model()->index(RowOf(0, "Петров"), 1), Qt::ForegroundRole).value<QColor>(),
            QColor(Qt::gray));
  // A click makes its list the active one, and the paste goes into the active list.
  ClickRow(1, 0);
  ASSERT_EQ(form->ActiveList, 1);
  EXPECT_TRUE(form->E_ins->isEnabled());
  form->E_ins->trigger();
  // The paste does both halves of the move: the archive goes from 3 records to 2 and the clients
  // from 2 to 3, headers counted.
  EXPECT_EQ(Names(0), std::vector<std::string>{"Сидоров"});
  EXPECT_EQ(RecordsIn(archive), 2);
  EXPECT_EQ(RecordsIn(clients), 3);
  EXPECT_NE(RowOf(1, "Петров"), -1);
  EXPECT_FALSE(form->E_ins->isEnabled()) << "a cut is pasted once";

  // Copied from the lower list by a drop on the upper one.
  ClickRow(1, RowOf(1, "Иванов"));
  // The upper list receives the record selected in the other one. It is a copy this time: the
  // archive grows to 3 and the clients stay at 3.
  form->DropOnList(0, false);
  EXPECT_EQ(RecordsIn(archive), 3);
  EXPECT_EQ(RecordsIn(clients), 3);
  EXPECT_NE(RowOf(0, "Иванов"), -1);

  // Cut and never pasted: the book is whole after the window closes.
  ClickRow(0, RowOf(0, "Сидоров"));
  form->E_cut->trigger();
  form->close();
  EXPECT_EQ(RecordsIn(archive), 3);
}

TEST_F(PhonedeskForm, OneTouchSlotsAreBlankedByDeleteAndFilledByADropWhileOneIsFree) {
  TBookHeader header = HeaderWith();
  header.OneTouchCapacity = 8;
  // Eight blank entries, of which the first two are filled; six slots stay free.
  std::vector<TAbonRecord> entries(8, RecordOf({}));
  entries[0] = RecordOf({"Один", "", "111"});
  entries[1] = RecordOf({"Два", "", "222"});
  const std::string oneTouch = Service() + "onetouch.bkx";
  WriteBook(oneTouch, entries, header);
  const std::string clients = Books() + "Клиенты.bkx";
  WriteBook(clients, Subscribers({{"Петров", "", "5551234"}}));
  Settings({{"Spr", "Modspr", "1"}, {"Spr", "NameSpr", oneTouch}, {"Spr", "Name1Spr", clients}});
  ASSERT_TRUE(Start());
  // The title counts slots and not subscribers, so it says 8 with two entries filled.
  ASSERT_EQ(Title(0), "  Быстрый набор [8]");
  EXPECT_FALSE(form->findChild<QTabBar*>("TabSet1")->isVisible());
  ClickRow(0, 0);
  // The number of slots is fixed, so adding and pasting records are off here even with slots free;
  // the drop below is what fills one.
  EXPECT_FALSE(form->E_new->isEnabled());
  EXPECT_FALSE(form->E_ins->isEnabled());
  Grab("ru-one-touch");

  form->E_del->trigger();
  // Deleting blanks the slot and keeps its place: the count stays 9 and Два remains in slot 2.
  // Closing the gap would change which slot each entry belongs to.
  EXPECT_EQ(RecordsIn(oneTouch), 9);
  EXPECT_EQ(KX_TEXT(ReadBack(oneTouch, 1).LastName), "");
  EXPECT_EQ(KX_TEXT(ReadBack(oneTouch, 1).Fax), "");
  EXPECT_EQ(KX_TEXT(ReadBack(oneTouch, 2).LastName), "Два");
  // The book as it was before the deletion is kept beside it, here too.
  EXPECT_EQ(KX_TEXT(ReadBack(kx::ChangeFileExt(oneTouch, ".bak"), 1).LastName), "Один");

  ClickRow(1, 0);
  form->DropOnList(0, false);
  // The drop takes the lowest free slot: the first was just blanked and is used before 3 to 8.
  EXPECT_EQ(KX_TEXT(ReadBack(oneTouch, 1).LastName), "Петров");
  EXPECT_EQ(Names(0)[0], "Петров");

  // Every slot taken: a drop changes nothing.
  for (int slot = 3; slot <= 8; ++slot) {
    // Slots 3 to 8 are filled straight in the file, behind the window's back. WriteBookRecord
    // returns the number of the record it wrote.
    TAbonRecord filled = RecordOf({"Слот", "", std::to_string(slot)});
    ASSERT_EQ(kx::WriteBookRecord(filled, oneTouch, slot, 1), slot);
  }
  form->WindowId();
  // Makes the window read its books again; until then its list would still show the slots just
  // written as free.
  platform::SendMessage(form->WindowId(), WM_RELOAD_BOOKS, 0, 0);
  const std::string all = RecordBytes(oneTouch);
  ClickRow(1, 0);
  form->DropOnList(0, false);
  EXPECT_EQ(RecordBytes(oneTouch), all);
}

TEST_F(PhonedeskForm, ARecordAnotherProgramChangedIsNeverWrittenOver) {
  const std::string book = Books() + "Клиенты.bkx";
  WriteBook(book, Subscribers({{"Петров", "", "5551234"}}));
  ASSERT_TRUE(Start());
  // The file now says Другой while the list still shows Петров, as after a change by another
  // program.
  ASSERT_TRUE(kx::WriteBookRecord(RecordOf({"Другой", "", "5551234"}), book, 1, 1) == 1);
  ClickRow(0, 0);
  // No dialog answer is queued: the record is compared with the file before the record dialog
  // opens, and the refusal comes as a message box.
  form->E_edit->trigger();
  EXPECT_EQ(boxes.back(), "Запись изменена другой программой. Список прочитан заново.");
  EXPECT_EQ(Names(0), std::vector<std::string>{"Другой"});

  // Changed while the record dialog is open: the dialog's save is refused and the list read again.
  ClickRow(0, 0);
  QString refusal;
  // Here the change comes after the dialog has opened, so the check made before opening has
  // already passed and the one made on saving has to catch it.
  Answer({[&](QDialog& d) {
            ASSERT_EQ(kx::WriteBookRecord(RecordOf({"Третий", "", "5551234"}), book, 1, 1), 1);
            TypeInto(d, "Fild_fam", "Мой");
            QTest::mouseClick(d.findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
          },
          [&](QDialog& d) {
            // This refusal is a real message box on the screen, not one that goes through the
            // double, so the step reads its text and closes it.
            if (auto* box = qobject_cast<QMessageBox*>(&d)) refusal = box->text();
            d.accept();
          }});
  form->E_edit->trigger();
  EXPECT_EQ(refusal.toStdString(), "Запись изменена другой программой и не сохранена");
  // The other program's text stands in the file; what was typed in the dialog is dropped.
  EXPECT_EQ(KX_TEXT(ReadBack(book, 1).LastName), "Третий");
  EXPECT_EQ(Names(0), std::vector<std::string>{"Третий"});
}

TEST_F(PhonedeskForm, TheScheduleProgramsPickWritesThePlainDistributionListAndTellsItsJobDialog) {
  const std::string book = Books() + "Клиенты.bkx";
  WriteBook(book, Subscribers({{"Петров", "", "5551234"}, {"Сидоров", "", "5550000"}}),
            HeaderWith(kx::MakePasswordCheck("pw")));
  Settings({{"Spr", "NameSpr", book}});
  std::vector<std::pair<uint32_t, uint64_t>> received;
  // A window with the class and title of the schedule program's job dialog, made in this process.
  // It notes the messages from WM_USER upwards and passes all of them on to the default handling.
  const platform::WindowId job = platform::CreateWindow(
      "TStatusDlg", "Параметры задания", [&](platform::WindowId w, uint32_t message, uint64_t wParam, int64_t lParam) {
        if (message >= platform::WM_USER) received.emplace_back(message, wParam);
        return platform::DefWindowProc(w, message, wParam, lParam);
      });
  Answer({[](QDialog& d) {
    TypeInto(d, "Ed_pass", "pw");
    QTest::keyClick(d.findChild<QLineEdit*>("Ed_pass"), Qt::Key_Return);
  }});
  // The start argument 9 opens the window to pick subscribers: commands such as adding a record or
  // switching the view are hidden.
  ASSERT_TRUE(Start({9, ""}));
  EXPECT_TRUE(form->PickMode);
  EXPECT_FALSE(form->V_vid->isVisible());
  EXPECT_FALSE(form->E_new->isVisible());
  ClickRow(0, RowOf(0, "Сидоров"));
  EXPECT_TRUE(form->Sh_ins->isEnabled());
  EXPECT_FALSE(form->Sh_add->isEnabled());
  Grab("ru-schedule-pick");
  form->Sh_ins->trigger();

  const std::string list = data_ + "Out/send.bkx";
  // The list has no header record: one picked subscriber makes a file of exactly one record.
  ASSERT_EQ(fs::file_size(list), kBookRecordSize);
  struct stat st {};
  ASSERT_EQ(stat(list.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  TAbonRecord handed;
  std::string bytes;
  kx::ReadWholeFile(list, bytes);
  // The record starts at the first byte, so it can be copied from there without skipping a header.
  std::memcpy(&handed, bytes.data(), sizeof handed);
  EXPECT_EQ(KX_TEXT(handed.LastName), "Сидоров") << "the list is plain";
  // In the handed list the notes carry the path of the book the subscriber was picked from.
  EXPECT_EQ(platform::Cp1251ToUtf8(kx::FieldText(handed.Notes)), book);
  // The message arrives through the event loop, so the test has to keep the loop running until it
  // is there.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !received.empty(); }, 3000));
  EXPECT_EQ(received.front().first, platform::WM_USER + 60);
  // The parameter is unsigned on its way, so -1 travels as 18446744073709551615; the cast turns it
  // back.
  EXPECT_EQ(static_cast<int64_t>(received.front().second), -1);
  EXPECT_FALSE(form->isVisible());
  // The window's handler writes into the local `received`, so the window has to go before that
  // vector does.
  platform::DestroyWindow(job);
}

TEST_F(PhonedeskForm, AHandOverWithoutTheMainProgramStartsItToSendOrDial) {
  const std::string book = Books() + "Клиенты.bkx";
  // Петров has both a fax number and a phone number, Сидоров just a phone number; the two
  // hand-overs below depend on that difference.
  TSubscriber petrov("Петров", "Иван", "5551234", "5550001", "Рога и копыта", "495");
  WriteBook(book, Subscribers({petrov, {"Сидоров", "", "", "5550000"}}));
  ASSERT_TRUE(Start());

  // Two records selected: only one can be handed over.
  ClickRow(0, 0);
  ClickRow(0, 1, Qt::ControlModifier);
  Answer({[](QDialog& d) {
    EXPECT_EQ(d.objectName(), "TManyAbon");
    kx::testing::SaveGrab(d, "phonedesk-ru-many");
    QTest::mouseClick(d.findChild<QPushButton*>("CancelBtn"), Qt::LeftButton);
  }});
  form->HandOverNumber(0);
  // With the choice cancelled nothing may be started, so the note of the program's arguments is
  // still empty.
  EXPECT_EQ(MainProgramStarts(), "");

  ClickRow(0, RowOf(0, "Петров"));
  ASSERT_TRUE(form->getfax->isEnabled());
  form->getfax->trigger();
  // The program is started as a process of its own and writes its note some time later, hence the
  // wait.
  ASSERT_TRUE(QTest::qWaitFor([&] { return MainProgramStarts() == "/s\n"; }, 5000)) << MainProgramStarts();
  // The command line holds just "/s"; the number, the name and the book are left in the History
  // keys of the settings.
  EXPECT_EQ(Setting("History", "LastPhoneNumber"), "5551234");
  EXPECT_EQ(Setting("History", "LastFam"), "Петров");
  EXPECT_EQ(Setting("History", "LastRegion"), "495");
  EXPECT_EQ(Setting("History", "LastPhonePath"), book);
  EXPECT_FALSE(form->isVisible()) << "the window closes after a send hand-over";

  // Dialling a number without a fax number, answering Yes to using the phone number.
  ASSERT_TRUE(Start());
  ClickRow(0, RowOf(0, "Сидоров"));
  form->N12->trigger();
  EXPECT_EQ(boxes.back(), "Не указан номер факса, использовать номер телефона?");
  // The note is added to with each start: the first line is from the sending above, the second
  // from this one.
  ASSERT_TRUE(QTest::qWaitFor([&] { return MainProgramStarts() == "/s\n/s1\n"; }, 5000)) << MainProgramStarts();
  EXPECT_EQ(Setting("History", "LastPhoneNumber"), "5550000");
  EXPECT_TRUE(form->isVisible());
}

TEST_F(PhonedeskForm, APasswordTypedInItsDialogProtectsTheBookAndRemovingItGivesTheBookBack) {
  const std::string book = Books() + "Клиенты.bkx";
  std::vector<TAbonRecord> records = Subscribers({{"Петров", "Иван", "5551234"}, {"Сидоров"}, {"Андреев"}});
  // The third record names a file that does not exist, so the path itself has to survive setting
  // and removing the password. Text in records is in code page 1251, hence the conversion.
  kx::SetShortString(records[2].FilePath, platform::Utf8ToCp1251(data_ + "нет такого файла.tif"));
  WriteBook(book, records);
  Settings({{"Spr", "NameSpr", book}});
  const std::string plain = RecordBytes(book);
  // Looks through each file in the books folder, not just the book, so a backup or a working copy
  // left in plain text is found too.
  const auto holdsPlainName = [&] {
    for (const auto& entry : fs::directory_iterator(Books())) {
      std::string bytes;
      kx::ReadWholeFile(entry.path().string(), bytes);
      if (bytes.find(platform::Utf8ToCp1251("Сидоров")) != std::string::npos) return true;
    }
    return false;
  };
  // Reads the lock mark that the tree keeps as data of the book's node. When no node has that text
  // the answer is false.
  const auto locked = [&] {
    for (QTreeWidgetItemIterator it(Tree()); *it; ++it)
      if ((*it)->text(0) == "Клиенты (3)") return (*it)->data(0, Qt::UserRole + 2).toBool();
    return false;
  };
  const auto typePassword = [](const char* field, const char* text) {
    return [field, text](QDialog& d) {
      TypeInto(d, field, QString::fromUtf8(text));
      QTest::mouseClick(d.findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
    };
  };
  ASSERT_TRUE(Start());
  ClickRow(0, 0);
  ASSERT_TRUE(form->F_pass->isEnabled());
  // Setting a password takes two rounds in one dialog: the first OK leaves it open for the
  // confirmation, and the second step fills in the other field.
  Answer({[&](QDialog& d) {
            EXPECT_EQ(d.objectName(), "Tpass_spr");
            EXPECT_TRUE(d.findChild<QAbstractButton*>("Setpass")->isChecked());
            EXPECT_FALSE(d.findChild<QAbstractButton*>("Delpass")->isEnabled());
            kx::testing::SaveGrab(d, "phonedesk-ru-set-password");
            typePassword("Ed_pass", "секрет")(d);
            EXPECT_TRUE(d.isVisible()) << "the password is confirmed before it is set";
          },
          typePassword("Ed1_pass", "секрет")});
  form->F_pass->trigger();
  TBookHeader header;
  ASSERT_TRUE(kx::ReadBookRecord(book, 0, &header));
  // The header holds a check value made from the password in code page 1251, 20 characters long,
  // and not the password as typed.
  EXPECT_EQ(kx::PasswordCheckOf(header), kx::MakePasswordCheck(platform::Utf8ToCp1251("секрет")));
  EXPECT_EQ(kx::PasswordCheckOf(header).size(), 20u);
  EXPECT_NE(RecordBytes(book), plain);
  EXPECT_FALSE(holdsPlainName()) << "a plain copy of the book is left";
  EXPECT_TRUE(locked());
  EXPECT_EQ(RowOf(0, "Сидоров") >= 0, true) << "the list shows the records plain";
  form->close();

  // Opened again, the book asks for the password; a wrong one changes nothing.
  const std::string protectedBook = RecordBytes(book);
  // The wrong password is given while the window starts: Start itself still succeeds, but the list
  // does not take the book.
  Answer({[](QDialog& d) {
    TypeInto(d, "Ed_pass", "неверный");
    QTest::keyClick(d.findChild<QLineEdit*>("Ed_pass"), Qt::Key_Return);
  }});
  ASSERT_TRUE(Start());
  EXPECT_EQ(boxes.back(), "Пароль не верен");
  EXPECT_NE(form->Lists[0].bookPath, book);
  EXPECT_EQ(RecordBytes(book), protectedBook);
  EXPECT_TRUE(locked());

  Answer({typePassword("Ed_pass", "секрет")});
  ClickNode("Клиенты (3)");
  ASSERT_EQ(form->Lists[0].bookPath, book);
  // On a protected book the dialog offers just the removal, the reverse of the choice on a plain
  // one.
  Answer({[&](QDialog& d) {
    EXPECT_TRUE(d.findChild<QAbstractButton*>("Delpass")->isChecked());
    EXPECT_FALSE(d.findChild<QAbstractButton*>("Setpass")->isEnabled());
    typePassword("Ed_pass", "секрет")(d);
  }});
  form->F_pass->trigger();
  EXPECT_EQ(RecordBytes(book), plain) << "the text fields and the file paths come back byte for byte";
  EXPECT_FALSE(locked());

  // A confirmation that differs cancels the setting.
  Answer({typePassword("Ed_pass", "один"), typePassword("Ed1_pass", "другой")});
  form->F_pass->trigger();
  EXPECT_EQ(boxes.back(), "Подтверждение не верно! Пароль не будет установлен");
  EXPECT_EQ(RecordBytes(book), plain);
}

TEST_F(PhonedeskForm, AnotherProgramAddsToAProtectedBookWithItsPasswordAndTheWindowShowsTheRecordPlain) {
  const std::string book = Books() + "Клиенты.bkx";
  const std::string check = kx::MakePasswordCheck(platform::Utf8ToCp1251("секрет"));
  WriteBook(book, Subscribers({{"Петров", "Иван", "5551234"}}), HeaderWith(check));
  Settings({{"Spr", "NameSpr", book}});
  Answer({[](QDialog& d) {
    TypeInto(d, "Ed_pass", "секрет");
    QTest::mouseClick(d.findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
  }});
  ASSERT_TRUE(Start());
  ASSERT_EQ(form->Lists[0].bookPath, book);

  // kxabon in the other program asks the book's password itself before it takes the record.
  const auto call = [&](const char* password) {
    // The library runs in a second process, which is given the book, the password, a last name and
    // a fax number; its exit code is what the library call came to.
    platform::testing::Child caller({KX_ABON_CALLER, book, password, "Новиков", "5559999"});
    // With WNOHANG, waitid returns 0 for a child still running as well and leaves si_pid at 0, so
    // the zeroed structure tells the two cases apart. WNOWAIT leaves the child to be collected by
    // caller.Wait() for its exit code.
    siginfo_t info {};
    // The window keeps serving its messages while the other program works.
    if (!caller.started() ||
        !QTest::qWaitFor([&] { return waitid(P_PID, static_cast<id_t>(caller.pid()), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                                      info.si_pid != 0; },
                         30000))
      return -1;
    return caller.Wait();
  };
  EXPECT_EQ(call("неверный"), 0) << "a wrong password adds nothing";
  EXPECT_EQ(RecordsIn(book), 2);
  // The exit code is the new record's number: 0 is the header, 1 Петров, 2 the subscriber just
  // added.
  EXPECT_EQ(call("секрет"), 2) << "the record is appended";
  ASSERT_TRUE(QTest::qWaitFor([&] { return RowOf(0, "Новиков") >= 0; }, 5000)) << "the window reads its book again";
  EXPECT_EQ(KX_TEXT(ReadBack(book, 2).Fax), "5559999");
  std::string bytes;
  kx::ReadWholeFile(book, bytes);
  // The name is searched for in the form a plain record would hold it, code page 1251; a search
  // for the UTF-8 text would find nothing in either case.
  EXPECT_EQ(bytes.find(platform::Utf8ToCp1251("Новиков")), std::string::npos) << "the new record is scrambled too";
}

TEST_F(PhonedeskForm, ListsRememberingAnOutsideAddressBookShowTheDefaultBookAfterOneOutlookWarning) {
  WriteBook(Books() + "Клиенты.bkx", Subscribers({{"Петров"}}));
  // Both lists remember an outside address book, so each of them has to fall back to an ordinary
  // book when the window starts.
  Settings({{"History", "UseWab", "1"}, {"History", "UseMSOutlookAB", "1"}, {"History", "UseACT", "1"},
            {"Spr", "Modspr", "1"}, {"Spr", "cMso", "1"}, {"Spr", "cMso1", "1"}, {"Spr", "cAct1", "1"}});
  ASSERT_TRUE(Start());
  // The whole list of boxes is compared: one warning, though both lists asked for the same address
  // book.
  EXPECT_EQ(boxes, std::vector<std::string>{"Нет доступа к Адресной книге MS Outlook"});
  EXPECT_EQ(form->Lists[0].bookPath, Books() + "Клиенты.bkx");
  EXPECT_EQ(form->Lists[1].bookPath, Books() + "Клиенты.bkx");
  EXPECT_EQ(TreeTexts(), (std::vector<std::string>{"Справочники", "Специальные", "Быстрый набор", "Черный список (0)",
                                                   "Белый список (0)", "Клиенты (1)", "Создать новый"}));
  // The tree menu's copy of an outside address book stays off, on a book as on any node.
  auto* menu = form->findChild<QMenu*>("PopupMenu1");
  ASSERT_TRUE(menu->actions().contains(form->F_ImpMSo));
  for (const char* node : {"Клиенты (1)", "Создать новый"}) {
    for (QTreeWidgetItemIterator it(Tree()); *it; ++it)
      if ((*it)->text(0).toStdString() == node) {
        // The close is set for 50 ms after the request and the wait below lasts 80 ms, so the menu
        // has come and gone before its item is checked.
        QTimer::singleShot(50, menu, &QMenu::close);
        emit Tree()->customContextMenuRequested(Tree()->visualItemRect(*it).center());
      }
    QTest::qWait(80);
    EXPECT_FALSE(form->F_ImpMSo->isEnabled()) << node;
  }
  form->close();
  // The fallback is stored on closing, so the next start does not ask for the outside address book
  // again.
  EXPECT_EQ(Setting("Spr", "cMso"), "0");
  EXPECT_EQ(Setting("Spr", "cMso1"), "0");
}

TEST_F(PhonedeskForm, ANetworkClientWithoutItsNetworkLibraryWorksWithItsLocalBooks) {
  WriteBook(Books() + "Клиенты.bkx", Subscribers({{"Петров", "", "5551234"}}));
  // The quotation marks in RunPar hold "/d Сервер" together as one argument; they are not part of
  // what the started program gets.
  Settings({{"User", "Client", "1"}, {"Server", "RunPar", "/min \"/d Сервер\""}});
  ASSERT_TRUE(Start());
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  // The main program keeps the link to the server: the client's phone book starts it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return MainProgramStarts() == "/min /d Сервер\n"; }, 5000)) << MainProgramStarts();
  // On a network client the branch of special lists is absent from the tree, black and white lists
  // included.
  EXPECT_EQ(TreeTexts(), (std::vector<std::string>{"Справочники", "Клиенты (1)", "Создать новый"}));
  EXPECT_FALSE(fs::exists(Service() + "onetouch.bkx")) << "a network client keeps no one-touch list";
  form->F_new->trigger();
  EXPECT_TRUE(fs::exists(Books() + "Справочник 1.bkx"));
  Answer({[](QDialog& d) {
    TypeInto(d, "Fild_fam", "Новый");
    TypeInto(d, "Fild_fax", "5550000");
    QTest::mouseClick(d.findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
  }});
  form->E_new->trigger();
  // F_new made the new book the one shown, so the record goes there: header + 1 = 2.
  EXPECT_EQ(RecordsIn(Books() + "Справочник 1.bkx"), 2);
}

TEST_F(PhonedeskForm, InEnglishEveryTextOfTheWindowIsEnglish) {
  English();
  WriteBook(Books() + "Clients.bkx", Subscribers({{"Smith", "John", "5551234", "", "Acme"}, {"Brown", "Ann"}}));
  ASSERT_TRUE(Start());
  EXPECT_EQ(form->windowTitle().toStdString(), "MovraFax: Phone book");
  EXPECT_EQ(TreeTexts(), (std::vector<std::string>{"Phone books", "Special", "One-touch dialling", "Black list (0)",
                                                   "White list (0)", "Clients (2)", "Create a new one"}));
  auto english = IsEnglishText;
  // Covers the commands that are hidden or disabled as well. NonEnglishTexts looks at labels,
  // buttons, boxes and tabs, so actions, menus and column captions are checked here one by one.
  for (QAction* action : form->findChildren<QAction*>()) {
    EXPECT_TRUE(english(action->text())) << action->objectName().toStdString() << ": " << action->text().toStdString();
    EXPECT_TRUE(english(action->toolTip())) << action->objectName().toStdString();
  }
  for (QMenu* menu : form->findChildren<QMenu*>()) EXPECT_TRUE(english(menu->title())) << menu->title().toStdString();
  // Starts at 1, leaving out column 0, as ClickColumn does.
  for (int column = 1; column < View(0)->model()->columnCount(); ++column)
    EXPECT_TRUE(english(View(0)->model()->headerData(column, Qt::Horizontal).toString())) << column;
  ClickColumn(0, 2);
  EXPECT_EQ(form->statusBar()->findChild<QLabel*>("StatusPanel1")->text().toStdString(), "Sorted by last name");
  Grab("en-started");
  Answer({[](QDialog& d) {
    kx::testing::SaveGrab(d, "phonedesk-en-record-dialog");
    QTest::keyClick(&d, Qt::Key_Escape);
  }});
  form->E_new->trigger();
  form->V_vid->trigger();
  // The command switches the lower list on, and it comes up with the book the upper one shows.
  EXPECT_TRUE(form->TwoLists);
  EXPECT_EQ(Title(1), "  Clients [2]");
  Grab("en-two-lists");
}

// A user who never chose a language gets the locale's from the file beside the programs, in the
// window and in the record dialog the address book library shows.
TEST_F(PhonedeskForm, AnEnglishLocaleWithoutALanguageKeyGivesEnglishWindowAndRecordDialog) {
  kx::testing::TEnglishLocale locale;
  // No language file may lie in the data folder, or the test would show the way English() sets the
  // language and not the locale's.
  ASSERT_FALSE(fs::exists(data_ + "English.lng"));
  WriteBook(Books() + "Clients.bkx", Subscribers({{"Smith", "John", "5551234", "", "Acme"}}));
  ASSERT_TRUE(Start());
  EXPECT_EQ(form->windowTitle().toStdString(), "MovraFax: Phone book");
  // Filled with a word that the dialog step replaces: if the dialog never came up, the comparison
  // with an empty list would fail.
  std::vector<std::string> dialogTexts {"not shown"};
  Answer({[&dialogTexts](QDialog& d) {
    dialogTexts = NonEnglishTexts(d);
    kx::testing::SaveGrab(d, "phonedesk-locale-en-record-dialog");
    QTest::keyClick(&d, Qt::Key_Escape);
  }});
  form->E_new->trigger();
  EXPECT_EQ(dialogTexts, std::vector<std::string>{});
}

// "Dial number" is a plain button, no menu arrow beside its caption; a click opens the dial
// menu under it, its items enabled for the numbers the record has.
TEST_F(PhonedeskForm, TheDialButtonShowsNoMenuArrowAndOpensTheDialMenu) {
  WriteBook(Books() + "Clients.bkx", Subscribers({{"Smith", "John", "5551234", "", "Acme"}}));
  ASSERT_TRUE(Start());
  auto* button = form->findChild<QToolButton*>("btnNumb");
  auto* menu = form->findChild<QMenu*>("PopupMenu5");
  ASSERT_TRUE(button && menu);
  EXPECT_EQ(button->menu(), nullptr) << "a button owning its menu draws the arrow";
  // A bare button with the same caption and font gives the width to expect; an arrow would make
  // the real one wider.
  QToolButton plain;
  plain.setText(button->text());
  plain.setFont(button->font());
  EXPECT_EQ(button->sizeHint().width(), plain.sizeHint().width()) << "no room taken by an arrow";
  ClickNode("Clients (1)");
  ClickRow(0, 0);
  ASSERT_TRUE(button->isEnabled());
  Grab("ru-dial-button");
  kx::testing::SaveGrab(*button, "phonedesk-ru-dial-button-alone");
  // Queued before the click so that it runs once the menu is open; otherwise the menu would stay
  // up and hold the test.
  QTimer::singleShot(0, menu, [menu] { menu->close(); });
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }, 2000));
  // The item is looked at after the menu has opened, for the record selected above.
  EXPECT_TRUE(form->N12->isEnabled()) << "the record has a fax number";
  // The language is read when a window starts, so the old one goes before the settings change.
  form.reset();
  English();
  ASSERT_TRUE(Start());
  ClickNode("Clients (1)");
  ClickRow(0, 0);
  Grab("en-dial-button");
  kx::testing::SaveGrab(*form->findChild<QToolButton*>("btnNumb"), "phonedesk-en-dial-button-alone");
}

// The window comes back where it was closed: the frame's corner is stored, not its inside's.
TEST_F(PhonedeskForm, TheWindowStartsWhereItWasClosed) {
  ASSERT_TRUE(Start());
  form->move(130, 90);
  form->resize(700, 500);
  QApplication::processEvents();
  // pos() gives the corner of the frame and size() the inside without it. The pair is read after
  // the events are handled, so it is what the window really got and not just what was asked for.
  const QPoint corner = form->pos();
  const QSize inside = form->size();
  form->close();
  form.reset();
  // The default of -1 makes a key that was not written fail the comparison.
  EXPECT_EQ(kx::MainIni->ReadInteger("Spr", "S_Left", -1), corner.x());
  EXPECT_EQ(kx::MainIni->ReadInteger("Spr", "S_Top", -1), corner.y());
  ASSERT_TRUE(Start());
  QApplication::processEvents();
  EXPECT_EQ(form->pos(), corner);
  EXPECT_EQ(form->size(), inside);
}

// At the first start's 780 x 580 the tool bar fits with every command (the record commands as
// pictures with their caption as tool tip) and the tree shows its names whole, in both languages.
TEST_F(PhonedeskForm, AtTheDefaultSizeTheToolBarFitsAndTheTreeShowsItsNamesWhole) {
  WriteBook(Books() + "Clients.bkx", Subscribers({{"Smith", "John", "5551234", "", "Acme"}}));
  // Russian goes first, since English() changes the settings for every later start in this test.
  for (const char* language : {"Russian", "English"}) {
    SCOPED_TRACE(language);
    if (language[0] == 'E') English();
    ASSERT_TRUE(Start());
    ASSERT_EQ(form->size(), QSize(780, 580));
    auto* bar = form->findChild<QToolBar*>("ToolBar1");
    ASSERT_NE(bar, nullptr);
    kx::testing::ExpectToolBarShowsAll(bar);
    // These commands show a picture without a caption, so each needs both an icon and a tool tip
    // to be recognised.
    for (QAction* a : {form->E_new, form->E_edit, form->E_cut, form->E_copy, form->E_ins, form->s_find}) {
      EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
      EXPECT_FALSE(a->toolTip().isEmpty()) << a->objectName().toStdString();
    }
    auto* tree = form->findChild<QTreeWidget*>("tree_spr");
    // Collapsed branches would hide their names from the width check, so all are opened and the
    // layout is brought up to date before measuring.
    tree->expandAll();
    QApplication::processEvents();
    QStringList names;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) names << (*it)->text(0);
    // The column sizes itself to its longest name: the panel shows all of it without scrolling.
    EXPECT_LE(tree->columnWidth(0), tree->viewport()->width()) << names.join(", ").toStdString();
    EXPECT_FALSE(tree->horizontalScrollBar()->isVisible());
    Grab(std::string(language[0] == 'R' ? "ru" : "en") + "-default-size");
    form.reset();
  }
}

}  // namespace
}  // namespace phonedesk
