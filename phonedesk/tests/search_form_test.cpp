// The phone book's search in its window, offscreen, driven through the search dialog as a user
// would: records found in the shown book and in all books (a protected book only with its
// password), the result list and the way back to a found record, duplicates and their deletion,
// and the number replacement with its question and its .bak.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include "client/common/lang_unit.h"
#include "phonedesk/tests/form_fixture.h"

namespace phonedesk {
namespace {

using namespace testing;

// Each test writes its books and settings, calls Start, and then goes through Search, which queues
// the dialog's answers before the key press that opens it. Find builds the answer for the find
// page, while the duplicates and replacement tests hand in their own steps. Lists[0] is the upper
// list with the shown book, Lists[1] the lower one that takes the results. The checks compare the
// lists with the book files on disk, where a record count includes the header record.
class PhonedeskSearch : public ::testing::Test, public FormSuite {
 protected:
  QTableView* View(int list) const { return form->findChild<QTableView*>(list == 0 ? "Spis_spr" : "spis_spr1"); }
  // The row is scrolled into view first: visualRect is in viewport coordinates, and a click at a
  // point outside the visible part would miss the row.
  void ClickRow(int list, int row) {
    QTableView* view = View(list);
    const QModelIndex index = view->model()->index(row, 1);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
  }
  // The search dialog answered: its page, then `fill`, then the button.
  void Search(int page, std::function<void(QDialog&)> fill, const char* button = "OKBtn",
              std::vector<std::function<void(QDialog&)>> after = {}) {
    std::vector<std::function<void(QDialog&)>> steps = {[=](QDialog& d) {
      EXPECT_EQ(d.objectName(), "TsearDlg");
      // The page is brought to the front before `fill`, so the step works on the page that the
      // button will act on.
      d.findChild<QTabWidget*>("pagecontrol")->setCurrentIndex(page);
      fill(d);
      kx::testing::SaveGrab(d, std::string("phonedesk-") + (kx::IsRussian ? "ru" : "en") + "-search-page" +
                                   std::to_string(page));
      auto* pressed = d.findChild<QPushButton*>(button);
      // In a step, ASSERT_TRUE leaves just the step: with a disabled button the click is skipped
      // and the test function itself goes on.
      ASSERT_TRUE(pressed->isEnabled()) << button;
      QTest::mouseClick(pressed, Qt::LeftButton);
    }};
    // `after` answers the dialogs that come up behind the search dialog, in the order they open,
    // such as the password question of a protected book.
    steps.insert(steps.end(), after.begin(), after.end());
    // The search belongs to the upper list.
    form->activateWindow();
    View(0)->setFocus();
    // Lets the activation and the focus change take effect before the action's state is read and
    // the key is sent.
    QCoreApplication::processEvents();
    ASSERT_TRUE(form->s_find->isEnabled());
    // The answers must be queued before the key press, because the dialog it opens is modal and
    // has to be answered while it is up.
    Answer(steps);
    QTest::keyClick(View(0), Qt::Key_F, Qt::ControlModifier);
  }
  // Sets every choice both ways, off as well as on, so nothing left over from an earlier search
  // can change the result. The `field` number becomes part of the radio button's object name, so
  // the sf constants have to match those names.
  static std::function<void(QDialog&)> Find(int field, const QString& text, bool whole = false, bool caseSensitive = false,
                                            bool allBooks = false) {
    return [=](QDialog& d) {
      d.findChild<QRadioButton*>(QStringLiteral("ffild%1").arg(field))->click();
      d.findChild<QRadioButton*>(allBooks ? "Fpath1" : "Fpath0")->click();
      TypeInto(d, "model", text);
      d.findChild<QCheckBox*>("fword")->setChecked(whole);
      d.findChild<QCheckBox*>("freg")->setChecked(caseSensitive);
    };
  }
  // Opens the ini file anew on each call, so a check sees what has reached the disk. A missing key
  // reads as an empty string.
  std::string Setting(const char* section, const char* key) const {
    return platform::IniFile(Settings()).ReadString(section, key, "");
  }
  // The single "-" stands for no result list at all, which keeps it apart from a search that ran
  // and found nothing, an empty vector.
  std::vector<std::string> Results() const { return form->Lists[1].tempBook ? Names(1) : std::vector<std::string>{"-"}; }
};

TEST_F(PhonedeskSearch, FindsByFieldTextShowsTheResultsBelowAndGoesBackToTheSourceRecord) {
  const std::string book = Books() + "Клиенты.bkx";
  // The third value is the fax, the fourth the telephone, then company, area code and country
  // code. The first record's 555 matches "12" through the 812 in front of it (7 812 555); the
  // second's 1-2 matches as 12, with the dash left out, and is the one that equals it as a whole.
  std::vector<TAbonRecord> records = Subscribers({{"Петров", "Иван", "", "555", "Alpha Ltd", "812", "7"},
                                                  {"Сидоров", "", "", "1-2", "Ltd", "", ""},
                                                  {"Андреев", "", "333", "", "Beta", "495", "7"}});
  WriteBook(book, records);
  WriteBook(Books() + "Один.bkx", Subscribers({{"Единственный", "", "1"}}));
  // The books and the NameSpr key have to be in place before Start, since the window picks its
  // first book from them.
  Settings({{"Spr", "NameSpr", book}});
  ASSERT_TRUE(Start());
  ASSERT_TRUE(form->s_find->isEnabled());

  struct Case {
    const char* what;
    int field;
    const char* text;
    bool whole, caseSensitive;
    std::vector<std::string> found;
  } cases[] = {
      {"phone digits inside the full number", sfPhone, "12", false, false, {"Петров", "Сидоров"}},
      {"phone digits as the whole number", sfPhone, "12", true, false, {"Сидоров"}},
      {"company as a whole field", sfCompany, "Ltd", true, false, {"Сидоров"}},
      {"company containing the text", sfCompany, "Ltd", false, false, {"Петров", "Сидоров"}},
      {"Cyrillic in the other case", sfLastName, "ПЕТРОВ", false, false, {"Петров"}},
      {"case kept", sfLastName, "ПЕТРОВ", false, true, {}},
      {"no match", sfFax, "999", false, false, {}},
  };
  // All cases run in one window, so each search must replace the results of the one before. The
  // last two find nothing and must still leave both lists open.
  for (const Case& c : cases) {
    Search(spFind, Find(c.field, QString::fromUtf8(c.text), c.whole, c.caseSensitive));
    EXPECT_EQ(Results(), c.found) << c.what;
    EXPECT_TRUE(form->TwoLists) << c.what;
  }
  // A count of 1 is the header alone, as the last case found nothing. A missing file would pass
  // here too, which is why the stat below insists that it exists.
  EXPECT_FALSE(fs::exists(Books() + "$temp$.bkx") && RecordsIn(Books() + "$temp$.bkx") != 1)
      << "the result book holds no records";
  struct stat st {};
  ASSERT_EQ(stat((Books() + "$temp$.bkx").c_str(), &st), 0);
  // The result book may hold copies of subscribers' records, so its owner alone may read or write
  // it.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // The way back: a found record selected in the list of its book.
  Search(spFind, Find(sfCompany, "Ltd"));
  ASSERT_EQ(Results(), (std::vector<std::string>{"Петров", "Сидоров"}));
  Grab("ru-search-results");
  auto* goTo = form->findChild<QToolButton*>("btnGoTo");
  EXPECT_TRUE(goTo->isVisible());
  ClickRow(1, 1);
  ASSERT_TRUE(goTo->isEnabled());
  QTest::mouseClick(goTo, Qt::LeftButton);
  EXPECT_EQ(form->ActiveList, 0);
  // The name is compared and not the row number, because the record's row in the full book need
  // not be its row among the results.
  EXPECT_EQ(Names(0)[static_cast<size_t>(form->CurrentRow(0))], "Сидоров");

  // Select marks the matches in the shown book and copies nothing.
  ClickNode("Клиенты (3)");
  EXPECT_FALSE(form->TwoLists) << "a click in the tree ends the result list";
  Search(spFind, Find(sfCompany, "Ltd"), "btnVid");
  EXPECT_FALSE(form->Lists[1].tempBook);
  std::vector<std::string> selected;
  // Row numbers are turned into names through the shown order, so the check does not depend on
  // where the sort puts the records.
  for (int row : form->SelectedRows(0)) selected.push_back(Names(0)[static_cast<size_t>(row)]);
  EXPECT_EQ(selected, (std::vector<std::string>{"Петров", "Сидоров"}));

  // A book of one record.
  ClickNode("Один (1)");
  Search(spFind, Find(sfFax, "1"));
  EXPECT_EQ(Results(), (std::vector<std::string>{"Единственный"}));
  // The window is closed first, since the removal of the result book and the saved list mode are
  // both effects of the exit.
  form->close();
  EXPECT_FALSE(fs::exists(Books() + "$temp$.bkx")) << "the result book goes at exit";
  EXPECT_EQ(Setting("Spr", "Modspr"), "0") << "the result list opened the lower list; one list is kept";
}

TEST_F(PhonedeskSearch, AllBooksLeaveOutAProtectedBookWhosePasswordIsNotGiven) {
  WriteBook(Books() + "А.bkx", Subscribers({{"Кузнецов", "", "111"}, {"Смирнов"}}));
  WriteBook(Books() + "Б.bkx", Subscribers({{"Кузнецова", "", "222"}}));
  // The password check in the header is what makes this book protected; the books written without
  // one open with no question.
  WriteBook(Books() + "В.bkx", Subscribers({{"Кузнецов тайный", "", "333"}}), HeaderWith(kx::MakePasswordCheck("pw")));
  WriteBook(Service() + "whitelist.bkx", Subscribers({{"Кузнецов белый"}}));
  Settings({{"Spr", "NameSpr", Books() + "А.bkx"}});
  ASSERT_TRUE(Start());

  // Cancel in the password dialog must drop that one book and let the search go on to the books
  // after it.
  Search(spFind, Find(sfLastName, "кузнец", false, false, true), "OKBtn", {[](QDialog& d) {
           EXPECT_EQ(d.objectName(), "Tpass_spr");
           QTest::mouseClick(d.findChild<QPushButton*>("CancelBtn"), Qt::LeftButton);
         }});
  // Results stand in the order of the books, with the one from the service folder last; sorting by
  // name would put it before the second.
  EXPECT_EQ(Results(), (std::vector<std::string>{"Кузнецов", "Кузнецова", "Кузнецов белый"}));
  EXPECT_EQ(form->Lists[1].items[1].SourceBook, Books() + "Б.bkx");

  // The password is asked for again: the earlier Cancel is not remembered as an answer for this
  // book.
  Search(spFind, Find(sfLastName, "кузнец", false, false, true), "OKBtn", {[](QDialog& d) {
           TypeInto(d, "Ed_pass", "pw");
           QTest::mouseClick(d.findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
         }});
  EXPECT_EQ(Results(), (std::vector<std::string>{"Кузнецов", "Кузнецова", "Кузнецов тайный", "Кузнецов белый"}));
  std::string bytes;
  kx::ReadWholeFile(Books() + "$temp$.bkx", bytes);
  // Book text is stored in code page 1251, so the word is converted before the search; its UTF-8
  // bytes would not match even if the name stood there in the clear.
  EXPECT_EQ(bytes.find(platform::Utf8ToCp1251("тайный")), std::string::npos);

  // Going back to a record of another book opens that book above.
  ClickRow(1, 1);
  QTest::mouseClick(form->findChild<QToolButton*>("btnGoTo"), Qt::LeftButton);
  EXPECT_EQ(form->Lists[0].bookPath, Books() + "Б.bkx");
  EXPECT_EQ(Names(0)[static_cast<size_t>(form->CurrentRow(0))], "Кузнецова");
}

TEST_F(PhonedeskSearch, DuplicatesAreListedMarkedAndTheirDeletionLeavesTheFirst) {
  const std::string book = Books() + "Дубли.bkx";
  // 111-22 and 11122 are the same number once the dash is dropped, while 1111 shares just its
  // beginning. No record has a fax, so the same book also serves the empty fax search below.
  WriteBook(book, Subscribers({{"Первый", "", "", "111-22", "", "495", "7"},
                               {"Между", "", "", "1111", "", "495", "7"},
                               {"Второй", "", "", "11122", "", "495", "7"},
                               {"Без факса", "", "", "", "", "495", "7"}}));
  Settings({{"Spr", "NameSpr", book}});
  ASSERT_TRUE(Start());
  Search(spDuplicates, [](QDialog& d) { d.findChild<QRadioButton*>("fDupl1")->click(); });
  ASSERT_EQ(Results(), (std::vector<std::string>{"Первый", "Второй"}));
  EXPECT_FALSE(form->Lists[1].items[0].Duplicate);
  EXPECT_TRUE(form->Lists[1].items[1].Duplicate);
  // The later copy is selected and the first is not, so pressing Delete on a fresh result list
  // takes out copies and keeps one record of each group.
  EXPECT_EQ(form->SelectedRows(1), (std::vector<int>{1}));
  EXPECT_NE(form->findChild<QLabel*>("Panel2")->text().indexOf(QString::fromUtf8("Дубликаты")), -1);
  Grab("ru-duplicates");

  Search(spDuplicates, [](QDialog& d) { d.findChild<QRadioButton*>("fDupl0")->click(); });
  EXPECT_TRUE(Results().empty()) << "records without a fax are no duplicates";

  // The fax search emptied the result list, so the telephone duplicates have to be found again
  // before one can be deleted.
  Search(spDuplicates, [](QDialog& d) { d.findChild<QRadioButton*>("fDupl1")->click(); });
  View(1)->setFocus();
  ClickRow(1, 1);
  QTest::keyClick(View(1), Qt::Key_Delete);
  EXPECT_EQ(Results(), (std::vector<std::string>{"Первый"}));
  // The book began with four records and its header, 5 in all; one deletion leaves 4, and the .bak
  // checked below still has 5.
  EXPECT_EQ(RecordsIn(book), 4) << "the second of the group left its book";
  std::vector<std::string> kept = Names(0);
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"Без факса", "Между", "Первый"}));
  EXPECT_EQ(RecordsIn(kx::ChangeFileExt(book, ".bak")), 5);
}

TEST_F(PhonedeskSearch, AReplacementChangesWhatItsQuestionCountedAndKeepsTheBookAsBak) {
  const std::string book = Books() + "Номера.bkx";
  // With 8 replaced by nothing, 8123 becomes 123, but the last record's fax, 8, would become
  // empty, so 2 records count. With 90 that one becomes 90 and counts too, giving 3. The second
  // record changes in both numbers and still counts once; the third has another area code.
  WriteBook(book, Subscribers({{"Факс", "", "8123", "555", "", "812", "7"},
                               {"Оба", "", "8124", "8555", "", "812", "7"},
                               {"Другой город", "", "8125", "", "", "495", "7"},
                               {"Весь номер", "", "8", "", "", "812", "7"}}));
  Settings({{"Spr", "NameSpr", book}});
  ASSERT_TRUE(Start());
  const std::string before = [&] {
    std::string bytes;
    kx::ReadWholeFile(book, bytes);
    return bytes;
  }();
  auto mode0 = [](const char* replacement) {
    return [=](QDialog& d) {
      d.findChild<QRadioButton*>("Rbnum")->click();
      EXPECT_FALSE(d.findChild<QLineEdit*>("fsReg2")->isEnabled());
      TypeInto(d, "fsnum", "8");
      TypeInto(d, "fznum", replacement);
      TypeInto(d, "fsReg1", "812");
      TypeInto(d, "fscoun1", "7");
      EXPECT_EQ(d.findChild<QPushButton*>("OKBtn")->text(), QString::fromUtf8("Найти и заменить"));
      kx::testing::SaveGrab(d, "phonedesk-ru-search-replace");
    };
  };
  // Must be set before Search, because the question comes up and is answered while the search
  // runs.
  answer = kx::mrNo;
  Search(spReplace, mode0(""));
  EXPECT_EQ(boxes.back(), "Будет изменено записей: 2. Продолжить?")
      << "the whole number 8 would be lost and stays out of the count";
  std::string after;
  kx::ReadWholeFile(book, after);
  EXPECT_EQ(after, before) << "No changes nothing";

  answer = kx::mrYes;
  Search(spReplace, mode0("90"));
  EXPECT_EQ(boxes.back(), "Будет изменено записей: 3. Продолжить?");
  // Record 0 is the header, so index 1 is the first subscriber, in the order written to the file
  // and not in that of the list.
  EXPECT_EQ(KX_TEXT(ReadBack(book, 1).Fax), "90123");
  EXPECT_EQ(KX_TEXT(ReadBack(book, 1).Phone), "555");
  EXPECT_EQ(KX_TEXT(ReadBack(book, 2).Fax), "90124");
  EXPECT_EQ(KX_TEXT(ReadBack(book, 2).Phone), "90555");
  EXPECT_EQ(KX_TEXT(ReadBack(book, 3).Fax), "8125") << "another area code is not touched";
  EXPECT_EQ(KX_TEXT(ReadBack(book, 4).Fax), "90");
  std::string backup;
  kx::ReadWholeFile(kx::ChangeFileExt(book, ".bak"), backup);
  // Compared byte for byte with the state before both runs, so the backup is the book as it was
  // just ahead of the change.
  EXPECT_EQ(backup, before);
  EXPECT_EQ(form->SelectedRows(0).size(), 3u);
}

TEST_F(PhonedeskSearch, InEnglishTheSearchDialogIsEnglish) {
  English();
  WriteBook(Books() + "Clients.bkx", Subscribers({{"Smith", "John", "5551234", "", "Acme Ltd"}, {"Brown", "Ann"}}));
  Settings({{"Spr", "NameSpr", Books() + "Clients.bkx"}});
  ASSERT_TRUE(Start());
  for (int page : {spReplace, spDuplicates}) {
    Answer({[page](QDialog& d) {
      d.findChild<QTabWidget*>("pagecontrol")->setCurrentIndex(page);
      EXPECT_EQ(NonEnglishTexts(d), std::vector<std::string>{});
      kx::testing::SaveGrab(d, "phonedesk-en-search-page" + std::to_string(page));
      // Escape ends the dialog without starting a search, so the pages can be looked at one after
      // another with no result list opening.
      QTest::keyClick(&d, Qt::Key_Escape);
    }});
    form->s_find->trigger();
  }
  Search(spFind, Find(sfCompany, "ltd"));
  EXPECT_EQ(Results(), std::vector<std::string>{"Smith"});
  // The number in brackets is the count of found records, and the two leading spaces are part of
  // the label's text.
  EXPECT_EQ(form->findChild<QLabel*>("Panel2")->text().toStdString(), "  Search result [1]");
  Grab("en-search-results");
}

}  // namespace
}  // namespace phonedesk
