// The phone book's settings dialog in its window, offscreen, driven by keys and clicks: OK
// writes only the keys that change and the list takes its columns, Cancel changes nothing,
// "Применить" shows the new font and colour while the dialog stays up, and the name parts and
// sort options re-sort the list.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>

#include <algorithm>
#include <sstream>

#include "client/common/lang_unit.h"
#include "client/common/tests/widget_input.h"
#include "phonedesk/dialog_placement.h"
#include "phonedesk/tests/form_fixture.h"

namespace phonedesk {
namespace {

using namespace testing;

// Runs `step` on the next modal dialog that opens over `over`.
void OnDialogOver(QDialog* over, std::function<void(QDialog&)> step) {
  // The function is held by a shared pointer that it also captures itself, because it has to
  // outlive this call and hand itself to the timer again.
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [over, step, poll] {
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // `over` is itself modal, so it is what the poll sees until the expected dialog opens on top.
    // Until then the poll looks again every 20 ms. Call this before the click that opens the
    // dialog, as that click returns only after the dialog has closed.
    if (!box || box == over) {
      QTimer::singleShot(20, *poll);
      return;
    }
    step(*box);
  };
  QTimer::singleShot(0, *poll);
}

// Matches the whole text and returns the first hit. A missing item is recorded as a failure and
// gives null, which the click helpers below check before use.
QListWidgetItem* ItemOf(QDialog& d, const char* list, const QString& text) {
  auto* box = d.findChild<QListWidget*>(list);
  for (int i = 0; i < box->count(); ++i)
    if (box->item(i)->text() == text) return box->item(i);
  ADD_FAILURE() << "no item " << text.toStdString() << " in " << list;
  return nullptr;
}

// Gives the items in their shown order, unchecked ones included, so it tells the order but not
// which are switched on.
std::vector<std::string> ItemTexts(QDialog& d, const char* list) {
  std::vector<std::string> texts;
  auto* box = d.findChild<QListWidget*>(list);
  for (int i = 0; i < box->count(); ++i) texts.push_back(box->item(i)->text().toStdString());
  return texts;
}

// Selects the item by a click on its text and toggles its check with the space bar.
void ToggleItem(QDialog& d, const char* list, const QString& text) {
  auto* box = d.findChild<QListWidget*>(list);
  QListWidgetItem* item = ItemOf(d, list, text);
  ASSERT_NE(item, nullptr);
  // The item's rectangle is in viewport coordinates, so the click goes to the viewport, while the
  // key goes to the list widget that handles it.
  QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->visualItemRect(item).center());
  QTest::keyClick(box, Qt::Key_Space);
}

// Leaves the check mark alone; it is used to choose the item that an up button will then move.
void SelectItem(QDialog& d, const char* list, const QString& text) {
  auto* box = d.findChild<QListWidget*>(list);
  QListWidgetItem* item = ItemOf(d, list, text);
  ASSERT_NE(item, nullptr);
  QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->visualItemRect(item).center());
}

void Click(QDialog& d, const char* name) { kx::testing::Click(&d, name); }

// Real clicks need a visible control, so the right page must be in front: the columns and font are
// used on page 0, the delimiter on page 1, the name parts and sort options on page 2.
void ShowPage(QDialog& d, int page) { d.findChild<QTabWidget*>("PageControl1")->setCurrentIndex(page); }

void GrabPages(QDialog& d, const std::string& language) {
  for (int page = 0; page < 3; ++page) {
    ShowPage(d, page);
    // Gives the new page a moment to be laid out and painted before its picture is taken.
    QTest::qWait(10);
    kx::testing::SaveGrab(d, "phonedesk-" + language + "-settings-page" + std::to_string(page));
  }
  // Goes back to the first page, because steps that follow click on its column list.
  ShowPage(d, 0);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // Drops the carriage return, so a file with CRLF line ends compares equal to the same text
    // with LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The lines of `after` that `before` lacks, and those it lost.
std::pair<std::vector<std::string>, std::vector<std::string>> LineDiff(const std::string& before, const std::string& after) {
  std::vector<std::string> a = Lines(before), b = Lines(after), added, removed;
  // set_difference needs sorted input. Sorting also means that a line which only moved is no
  // difference, while a changed value shows up twice: the new line as added, the old one as
  // removed.
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(added));
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(removed));
  return {added, removed};
}

class PhonedeskSettings : public ::testing::Test, public FormSuite {
 protected:
  // The three records sort differently under each rule the tests use: by last name with the
  // bracket skipped, third, second, first; with the bracket counted, second, third, first; by
  // first name, first, second, third.
  PhonedeskSettings() {
    WriteBook(book_, Subscribers({{"Вега", "Анна", "111", "4444", "Гамма"},
                                  {"(Бета", "Борис", "222", "5555", "Дельта"},
                                  {"Альфа", "Вера", "333", "6666", "Ёлка"}}));
    Settings({{"Spr", "NameSpr", book_}, {"Spr", "sp_sort", "2"}, {"Spr", "order", "tfio"}, {"Spr", "sortfi", "0"}});
  }
  QTableView* View(int list) const { return form->findChild<QTableView*>(list == 0 ? "Spis_spr" : "spis_spr1"); }
  std::vector<std::string> Headers(int list) const {
    std::vector<std::string> texts;
    // Starts at column 1, so the expected lists leave out column 0. Hidden columns do not appear,
    // as the model has none for them.
    for (int column = 1; column < View(list)->model()->columnCount(); ++column)
      texts.push_back(View(list)->model()->headerData(column, Qt::Horizontal).toString().toStdString());
    return texts;
  }
  std::string FileBytes(const std::string& path) const {
    // Read in binary, so line ends and non-UTF-8 bytes are compared exactly as they are on disk.
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  TBookHeader BookHeader() const {
    // Zeroed first, so a failed read gives zeros that the checks can catch and not leftover
    // memory.
    TBookHeader header {};
    kx::ReadBookRecord(book_, 0, &header);
    return header;
  }
  // The settings dialog by its key, answered by the steps.
  void OpenSettings(std::vector<std::function<void(QDialog&)>> steps) {
    form->activateWindow();
    View(0)->setFocus();
    // F2 goes to the list, so the window's activation and the focus must have taken effect before
    // the key is sent.
    QCoreApplication::processEvents();
    Answer(std::move(steps));
    QTest::keyClick(View(0), Qt::Key_F2);
  }

  // The base classes are built before this member, so Books() can be called here, and the member
  // is ready before the constructor's body writes the book.
  std::string book_ = Books() + "Клиенты.bkx";
};

TEST_F(PhonedeskSettings, OkWritesOnlyTheChangedKeysAndTheListTakesItsNewColumns) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(Headers(0), (std::vector<std::string>{"Имя", "Организация", "Факс", "Телефон", "Примечание"}));
  // Taken after Start, so that anything the window writes while starting does not count as a
  // change made by the dialog.
  const std::string before = FileBytes(Settings());
  OpenSettings({[](QDialog& d) {
    EXPECT_EQ(d.objectName(), "TparDlg");
    EXPECT_EQ(d.windowTitle().toStdString(), "Настройка параметров");
    EXPECT_EQ(d.findChild<QTabWidget*>("PageControl1")->currentIndex(), 0);
    EXPECT_EQ(ItemTexts(d, "Fild_box"),
              (std::vector<std::string>{"Титул", "Имя", "Организация", "Факс", "Телефон", "Примечание"}));
    EXPECT_EQ(ItemOf(d, "Fild_box", "Титул")->checkState(), Qt::Unchecked);
    EXPECT_FALSE(d.findChild<QPushButton*>("btnUp")->isEnabled());  // nothing selected yet
    EXPECT_EQ(ItemTexts(d, "OrdBox"), (std::vector<std::string>{"Фамилия", "Имя", "Отчество"}));
    GrabPages(d, "ru");
    ToggleItem(d, "Fild_box", "Телефон");
    SelectItem(d, "Fild_box", "Факс");
    // The fax moves up one place and changes places with the company. The telephone was just
    // unchecked, so it keeps its place in this list and leaves the window's columns.
    Click(d, "btnUp");
    EXPECT_EQ(ItemTexts(d, "Fild_box"),
              (std::vector<std::string>{"Титул", "Имя", "Факс", "Организация", "Телефон", "Примечание"}));
    ShowPage(d, 1);
    Click(d, "f_firstline");
    auto* delimiter = d.findChild<QComboBox*>("f_rasd");
    EXPECT_EQ(delimiter->currentText().toStdString(), ";");
    // The old delimiter is selected first so that the typed comma replaces it; otherwise the field
    // would hold both.
    delimiter->lineEdit()->selectAll();
    TypeText(delimiter->lineEdit(), ",");
    Click(d, "btnOk");
  }});
  // The file, the book and the list are read only after the last modal dialog has gone, so the
  // checks see the finished result of OK.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !QApplication::activeModalWidget(); }, 5000));
  const auto [added, removed] = LineDiff(before, FileBytes(Settings()));
  EXPECT_EQ(added, (std::vector<std::string>{"cfirst=0", "cpar_rasd=,"}));
  // Nothing is removed because neither key was in the file before: a value still at its default is
  // not written. The column changes are absent here since they go into the book's header.
  EXPECT_EQ(removed, std::vector<std::string>{});
  EXPECT_EQ(Headers(0), (std::vector<std::string>{"Имя", "Факс", "Организация", "Примечание"}));
  const TBookHeader header = BookHeader();
  EXPECT_EQ(header.ColumnMask & (1u << 5), 0u);  // the telephone column hidden in the book's view
  // Company and fax, columns 3 and 4, have changed places. The hidden telephone is told by the
  // mask and not by the order.
  EXPECT_EQ(header.ColumnOrder[3], 4);
  EXPECT_EQ(header.ColumnOrder[4], 3);
}

TEST_F(PhonedeskSettings, CancelChangesNothingAndApplyShowsTheNewFontAndColourAtOnce) {
  ASSERT_TRUE(Start());
  const std::string settings = FileBytes(Settings());
  const std::string bookBytes = FileBytes(book_);
  const QFont font = View(0)->font();
  OpenSettings({[](QDialog& d) {
    ToggleItem(d, "Fild_box", "Факс");
    // Set up before the click on the font button, which does not return until the font dialog is
    // closed.
    OnDialogOver(&d, [](QDialog& fonts) {
      static_cast<QFontDialog&>(fonts).setCurrentFont(QFont("DejaVu Serif", 16));
      fonts.accept();
    });
    Click(d, "btnChen");
    // The dialog's own label already shows the chosen size, which proves that there was a change
    // for Cancel to discard.
    EXPECT_EQ(d.findChild<QLabel*>("f_size")->text().toStdString(), "16");
    ShowPage(d, 2);
    Click(d, "delim");
    Click(d, "btnCancel");
  }});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !QApplication::activeModalWidget(); }, 5000));
  // Both files are compared byte for byte, so even rewriting them with other content in an unused
  // place would show.
  EXPECT_EQ(FileBytes(Settings()), settings);
  EXPECT_EQ(FileBytes(book_), bookBytes);
  EXPECT_EQ(View(0)->font(), font);
  EXPECT_EQ(Headers(0), (std::vector<std::string>{"Имя", "Организация", "Факс", "Телефон", "Примечание"}));

  bool appliedWhileUp = false;
  OpenSettings({[&](QDialog& d) {
    EXPECT_EQ(d.findChild<QLabel*>("f_size")->text().toStdString(), "8");  // the book's font again
    OnDialogOver(&d, [](QDialog& fonts) {
      QFont chosen("DejaVu Serif", 14);
      chosen.setBold(true);
      static_cast<QFontDialog&>(fonts).setCurrentFont(chosen);
      fonts.accept();
    });
    Click(d, "btnChen");
    EXPECT_EQ(d.findChild<QLabel*>("f_name")->text().toStdString(), "DejaVu Serif");
    OnDialogOver(&d, [](QDialog& colours) {
      static_cast<QColorDialog&>(colours).setCurrentColor(QColor(255, 255, 200));
      colours.accept();
    });
    Click(d, "btnChen1");
    Click(d, "btnPr");
    // The list must take the font while the dialog is still open; a change that came only with its
    // closing would leave this false. The variable belongs to the test, which waits for the dialog
    // to end before reading it.
    appliedWhileUp = QTest::qWaitFor([&] { return View(0)->font().family() == "DejaVu Serif"; }, 3000) && d.isVisible();
    kx::testing::SaveGrab(*form, "phonedesk-ru-settings-applied");
    Click(d, "btnCancel");
  }});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !QApplication::activeModalWidget(); }, 5000));
  EXPECT_TRUE(appliedWhileUp);
  // The dialog was left with Cancel, so these checks also show that Cancel does not take back what
  // was applied before it.
  EXPECT_EQ(View(0)->font().pointSize(), 14);
  EXPECT_TRUE(View(0)->font().bold());
  EXPECT_EQ(View(0)->palette().color(QPalette::Base), QColor(255, 255, 200));
  EXPECT_EQ(FileBytes(Settings()), settings);  // no key changed
  const TBookHeader header = BookHeader();
  EXPECT_EQ(KX_TEXT(header.FontName), "DejaVu Serif");
  EXPECT_EQ(header.FontSize, 14);
  EXPECT_EQ(header.FontStyle, 1);
  // The colour is stored with blue in the high byte, then green, then red: (255, 255, 200) gives
  // C8, FF, FF.
  EXPECT_EQ(static_cast<uint32_t>(header.ListColor), 0xC8FFFFu);
  Grab("ru-settings-list");
}

TEST_F(PhonedeskSettings, NamePartsAndLeadingCharactersReSortTheList) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(Names(0), (std::vector<std::string>{"Альфа", "(Бета", "Вега"}));
  OpenSettings({[](QDialog& d) {
    ShowPage(d, 2);
    EXPECT_FALSE(d.findChild<QCheckBox*>("sort_reg")->isVisible());
    EXPECT_TRUE(d.findChild<QRadioButton*>("F_sortfi0")->isChecked());
    // Switches off the skipping of leading characters, so the opening bracket counts and, standing
    // before the letters, brings its record to the top.
    Click(d, "delim");
    Click(d, "btnOk");
  }});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !QApplication::activeModalWidget(); }, 5000));
  EXPECT_EQ(Names(0), (std::vector<std::string>{"(Бета", "Альфа", "Вега"}));

  OpenSettings({[](QDialog& d) {
    ShowPage(d, 2);
    SelectItem(d, "OrdBox", "Имя");
    Click(d, "btnOrd_up");
    EXPECT_EQ(ItemTexts(d, "OrdBox"), (std::vector<std::string>{"Имя", "Фамилия", "Отчество"}));
    // Moving a part to the front also switches the sort to that part, which is why the saved
    // sortfi becomes 1 without a click on the radio button.
    EXPECT_TRUE(d.findChild<QRadioButton*>("F_sortfi1")->isChecked());  // the part now first
    ToggleItem(d, "OrdBox", "Отчество");
    Click(d, "btnOk");
  }});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !QApplication::activeModalWidget(); }, 5000));
  EXPECT_EQ(Names(0), (std::vector<std::string>{"Вега", "(Бета", "Альфа"}));  // by first names
  // Columns can be moved and hidden, so the name column's number is translated into its present
  // place in the view before the cell is read.
  const int nameColumn = ViewColumnOf(form->Lists[0], 2);
  EXPECT_EQ(View(0)->model()->index(0, nameColumn).data().toString().trimmed().toStdString(), "Анна Вега");
  const platform::IniFile ini(Settings());
  // The first name now stands ahead of the last name, so the letters i and f have changed places
  // against the tfio set by the constructor.
  EXPECT_EQ(ini.ReadString("Spr", "order", ""), "tifo");
  EXPECT_EQ(ini.ReadString("Spr", "florder", ""), "11");
  EXPECT_EQ(ini.ReadString("Spr", "sortfi", ""), "1");
  EXPECT_EQ(ini.ReadString("Spr", "sdelim", ""), "1");
}

TEST_F(PhonedeskSettings, InEnglishTheSettingsDialogIsEnglish) {
  English();
  ASSERT_TRUE(Start());
  OpenSettings({[](QDialog& d) {
    EXPECT_EQ(NonEnglishTexts(d), std::vector<std::string>{});
    for (const char* list : {"Fild_box", "OrdBox"})
      for (const std::string& text : ItemTexts(d, list)) EXPECT_TRUE(IsEnglishText(QString::fromStdString(text))) << text;
    EXPECT_EQ(ItemTexts(d, "OrdBox"), (std::vector<std::string>{"Last name", "First name", "Middle name"}));
    GrabPages(d, "en");
    Click(d, "btnCancel");
  }});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !QApplication::activeModalWidget(); }, 5000));
}

}  // namespace
}  // namespace phonedesk

namespace phonedesk {
namespace {

// The first case shows the plain rule: 100 + (600 - 200) / 2 = 300 and 100 + (400 - 100) / 2 =
// 250. In the third, y would be 550 and the bottom 850, past 768, so y becomes 768 - 300 - 30 =
// 438. In the fourth, x would be 1050, so it becomes 1024 - 300 - 3 = 721.
TEST(DialogPlacement, CentredOverTheMainWindowAndKeptOnTheScreen) {
  const QSize screen(1024, 768);
  struct Case {
    QRect main;
    QSize dialog;
    QPoint expected;
  } cases[] = {
      {{100, 100, 600, 400}, {200, 100}, {300, 250}},
      {{-500, -400, 300, 200}, {200, 100}, {3, 3}},         // at least 3 from the left and top
      {{100, 500, 600, 400}, {200, 300}, {300, 438}},       // would pass the bottom: 30 above it
      {{900, 100, 600, 400}, {300, 100}, {721, 250}},       // would pass the right edge: 3 inside
      {{0, 0, 1024, 768}, {400, 900}, {312, -162}},         // taller than the screen
      {{101, 101, 601, 401}, {200, 100}, {301, 251}},       // halves round toward zero
  };
  // The dialog taller than the screen fixes the order of the rules: the bottom limit has the last
  // word, 768 - 900 - 30 = -162, and is not raised to 3 again. In the last case 401 / 2 counts as
  // 200, so x is 301.
  for (const Case& c : cases)
    EXPECT_EQ(CenteredOverMain(c.main, c.dialog, screen), c.expected) << c.main.x() << "," << c.main.y();
}

}  // namespace
}  // namespace phonedesk
