// The phone book's text exchange in its window, offscreen, through its dialogs: a book exported
// and imported again field for field (Python's csv module reading the export and writing a file
// to import), a DOS file made by iconv, an empty file, the one-touch list filled up to its
// capacity, and the wizard in English.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include <cstdio>

#include "phonedesk/tests/form_fixture.h"

namespace phonedesk {
namespace {

using namespace testing;

// Column of the export (last, first, middle, title, company, country, area, fax, phone, notes)
// for each wizard list.
const std::vector<std::pair<const char*, int>> kExportColumns = {
    {"fild_fam", 0}, {"fild_im", 1}, {"fild_oth", 2}, {"fild_tit", 3}, {"fild_firm", 4},
    {"fild_stat", 5}, {"fild_reg", 6}, {"fild_fax", 7}, {"fild_tel", 8}, {"fild_dop", 9}};

// Runs a shell command and returns what it prints on standard output. Neither the exit status nor
// standard error reaches the caller, so a command that fails shows up as empty or short output, or
// as an input file the later import checks trip over.
std::string Shell(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// A test writes its books and settings, queues the answers to the dialogs to come, and then
// triggers an action. The order matters: the action does not return while a modal dialog is up, so
// a step queued after it would come too late.
class PhonedeskExchange : public ::testing::Test, public FormSuite {
 protected:
  // Makes `book` the one the window opens with, which is why the setting is written before Start.
  // The file chooser is replaced afterwards because each Start makes a new form.
  bool StartWith(const std::string& book) {
    Settings({{"Spr", "NameSpr", book}});
    if (!Start()) return false;
    // Takes the place of the file dialog and reports a file as chosen. It captures `this`, so the
    // two paths are read when the window asks and not when the hook is set.
    form->ChooseTextFile = [this](bool save, const std::string&, std::string& file) {
      file = save ? exportFile : importFile;
      return true;
    };
    return true;
  }
  void ClickFirstRow() {
    auto* view = form->findChild<QTableView*>("Spis_spr");
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 1)).center());
  }
  // The wizard's two pages: `first` on page one, then the mapping, then "Готово".
  std::function<void(QDialog&)> Wizard(std::function<void(QDialog&)> first, bool mapByExport, const std::string& grab = "") {
    // The step runs later from a timer, after Wizard has returned, so it holds copies of the
    // arguments. An empty `first` or `grab` skips that part.
    return [=](QDialog& d) {
      EXPECT_EQ(d.objectName(), "TFild_impDlg");
      if (first) first(d);
      if (!grab.empty()) kx::testing::SaveGrab(d, "phonedesk-" + grab + "-import-page1");
      QTest::mouseClick(d.findChild<QPushButton*>("OkBtn"), Qt::LeftButton);
      // The same button turns the page and finishes the wizard, so the panel of page two has to be
      // up before the field lists are set and the button is clicked again.
      ASSERT_TRUE(d.findChild<QWidget*>("Panel1")->isVisible());
      if (mapByExport)
        for (const auto& [name, column] : kExportColumns) d.findChild<QComboBox*>(name)->setCurrentIndex(column);
      if (!grab.empty()) kx::testing::SaveGrab(d, "phonedesk-" + grab + "-import-page2");
      QTest::mouseClick(d.findChild<QPushButton*>("OkBtn"), Qt::LeftButton);
    };
  }
  std::string exportFile = data_ + "клиенты.csv";
  std::string importFile = data_ + "import.csv";
};

// A full round trip: a protected book goes out to text, a second reader (Python) confirms the
// format, and the same text comes back into another book.
TEST_F(PhonedeskExchange, AnExportedBookReadsInPythonAndImportsBackFieldForField) {
  const std::string book = Books() + "Клиенты.bkx";
  // The values hold what a semicolon-separated file must quote: the delimiter itself, quotation
  // marks and, in the notes, a line break.
  TSubscriber hard("Смит; \"Джон\"", "Иван", "555;666", "", "ООО \"Ромашка\"", "495", "7");
  hard.notes = "первая строка\r\nвторая строка";
  hard.title = "д-р";
  hard.middleName = "Петрович";
  const std::vector<TAbonRecord> records = Subscribers({hard, {"Петров", "", "", "1234", "", "", "44"}, {"Сидоров"}});
  WriteBook(book, records, HeaderWith(kx::MakePasswordCheck("pw")));
  // A book without subscribers to import into; its tree node reads "Новый (0)".
  WriteBook(Books() + "Новый.bkx", {});
  Answer({[](QDialog& d) {
    TypeInto(d, "Ed_pass", "pw");
    QTest::mouseClick(d.findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
  }});
  ASSERT_TRUE(StartWith(book));
  ClickFirstRow();
  ASSERT_TRUE(form->F_exp->isEnabled());
  form->F_exp->trigger();
  // Four rows are the line of names and three subscribers, each with ten columns. The last value
  // printed is the notes column, through repr so that its line break can be compared.
  const std::string python = Shell("PYTHONIOENCODING=utf-8 python3 -c 'import csv,sys\n"
                                 "rows = list(csv.reader(open(sys.argv[1], newline=\"\", encoding=\"cp1251\"), delimiter=\";\"))\n"
                                 "print(len(rows), [len(r) for r in rows], rows[0][0], rows[1][0], repr(rows[1][9]))' '" +
                                 exportFile + "'");
  EXPECT_EQ(python, "4 [10, 10, 10, 10] Фамилия Смит; \"Джон\" 'первая строка\\r\\nвторая строка'\n");
  struct stat st {};
  ASSERT_EQ(stat(exportFile.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the plain export of a protected book is the user's alone";

  // The copy is taken before the export is appended to, so the import below reads four lines and
  // not seven.
  fs::copy_file(exportFile, importFile, fs::copy_options::overwrite_existing);

  // Appending writes no second line of names.
  Answer({[](QDialog& d) { QTest::mouseClick(d.findChild<QPushButton*>("AppendBtn"), Qt::LeftButton); }});
  // The 4 lines already there plus the 3 records again make 7; a repeated line of names would make
  // 8.
  form->F_exp->trigger();
  EXPECT_EQ(Shell("python3 -c 'import csv,sys; print(len(list(csv.reader(open(sys.argv[1], newline=\"\", encoding=\"cp1251\"), "
                "delimiter=\";\"))))' '" + exportFile + "'"),
            "7\n");

  // The export imported into a new book: the line of names is no record.
  ClickNode("Новый (0)");
  Answer({Wizard({}, true, "ru")});
  form->F_imp->trigger();
  // RecordsIn counts the book's header record too: 1 + 3 subscribers = 4.
  ASSERT_EQ(RecordsIn(Books() + "Новый.bkx"), 4);
  // Record 0 is the header, so subscriber i is read back from record i + 1.
  for (int i = 0; i < 3; ++i) {
    const TAbonRecord back = ReadBack(Books() + "Новый.bkx", i + 1);
    const TAbonRecord& original = records[static_cast<size_t>(i)];
    EXPECT_EQ(KX_TEXT(back.LastName), KX_TEXT(original.LastName));
    EXPECT_EQ(KX_TEXT(back.FirstName), KX_TEXT(original.FirstName));
    EXPECT_EQ(KX_TEXT(back.MiddleName), KX_TEXT(original.MiddleName));
    EXPECT_EQ(KX_TEXT(back.Title), KX_TEXT(original.Title));
    EXPECT_EQ(KX_TEXT(back.Company), KX_TEXT(original.Company));
    EXPECT_EQ(KX_TEXT(back.Fax), KX_TEXT(original.Fax));
    EXPECT_EQ(KX_TEXT(back.Phone), KX_TEXT(original.Phone));
    EXPECT_EQ(KX_TEXT(back.CountryCode), KX_TEXT(original.CountryCode));
    EXPECT_EQ(kx::FieldText(back.Notes), kx::FieldText(original.Notes)) << i;
  }
  // The area code is compared apart from the loop because the import fills an empty one: the first
  // record keeps its 495, the second had none and does not come back as it was.
  EXPECT_EQ(KX_TEXT(ReadBack(Books() + "Новый.bkx", 1).AreaCode), "495");
  EXPECT_EQ(KX_TEXT(ReadBack(Books() + "Новый.bkx", 2).AreaCode), "812") << "an empty area code takes the user's own";
  EXPECT_EQ(Names(0).size(), 3u);
  // The mapping made in the wizard is kept in the settings. The tests that call Wizard with
  // `mapByExport` false write this same string beforehand and leave the field lists alone.
  EXPECT_EQ(platform::IniFile(Settings()).ReadString("Spr", "conform_filds", ""), "3$0$1$2$4$5$6$7$8$9$10$11$12$13$14$15$");
}

TEST_F(PhonedeskExchange, AFileWrittenByPythonsCsvImportsFieldForFieldWithTheStoredMapping) {
  const std::string book = Books() + "Пусто.bkx";
  WriteBook(book, {});
  Settings({{"Spr", "conform_filds", "3$0$1$2$4$5$6$7$8$9$10$11$12$13$14$15$"}});
  // Python's writer quotes just the fields that need it and the notes hold a lone line feed, so
  // the file differs in form from the window's own export.
  Shell("python3 -c 'import csv,sys\n"
      "w = csv.writer(open(sys.argv[1], \"w\", newline=\"\", encoding=\"cp1251\"), delimiter=\";\")\n"
      "w.writerow([\"Фамилия\",\"Имя\",\"Отчество\",\"Титул\",\"Организация\",\"Код страны\",\"Код города\",\"Факс\",\"Телефон\",\"Примечание\"])\n"
      "w.writerow([\"Орлов\",\"Олег\",\"\",\"\",\"Фирма; \\\"Север\\\"\",\"7\",\"495\",\"123\",\"456\",\"две\\nстроки\"])\n"
      "w.writerow([\"Уткин\",\"\",\"\",\"проф.\",\"\",\"\",\"\",\"\",\"789\",\"\"])' '" +
      importFile + "'");
  ASSERT_TRUE(StartWith(book));
  Answer({Wizard({}, false)});
  form->F_imp->trigger();
  // The header record and two subscribers: the line of names is dropped here too, with the mapping
  // taken from the settings.
  ASSERT_EQ(RecordsIn(book), 3);
  const TAbonRecord orlov = ReadBack(book, 1);
  EXPECT_EQ(KX_TEXT(orlov.LastName), "Орлов");
  EXPECT_EQ(KX_TEXT(orlov.FirstName), "Олег");
  EXPECT_EQ(KX_TEXT(orlov.Company), "Фирма; \"Север\"");
  EXPECT_EQ(KX_TEXT(orlov.AreaCode), "495");
  EXPECT_EQ(KX_TEXT(orlov.Fax), "123");
  EXPECT_EQ(KX_TEXT(orlov.Phone), "456");
  // The line break inside a quoted field stays a single line feed; it neither ends the record nor
  // turns into a carriage return and line feed.
  EXPECT_EQ(platform::Cp1251ToUtf8(kx::FieldText(orlov.Notes)), "две\nстроки");
  const TAbonRecord utkin = ReadBack(book, 2);
  EXPECT_EQ(KX_TEXT(utkin.Title), "проф.");
  EXPECT_EQ(KX_TEXT(utkin.Phone), "789");
  // Уткин's row has an empty country code and the import fills in 7, as it fills an empty area
  // code in the test above.
  EXPECT_EQ(KX_TEXT(utkin.CountryCode), "7");
}

TEST_F(PhonedeskExchange, ADosFileImportsReadableRussianOnlyWithDosChosen) {
  const std::string book = Books() + "Пусто.bkx";
  WriteBook(book, {});
  Settings({{"Spr", "conform_filds", "3$0$1$2$4$5$6$7$8$9$10$11$12$13$14$15$"}});
  // There is no line of names here, so the first line is itself a subscriber. It is written as
  // UTF-8 and then turned into code page 866 by iconv.
  std::ofstream(data_ + "utf8.csv") << "\"Ёлкин\";\"Пётр\";\"\";\"\";\"Ёж\";\"7\";\"812\";\"1\";\"\";\"\"\r\n";
  Shell("iconv -f UTF-8 -t CP866 '" + data_ + "utf8.csv' > '" + importFile + "'");
  ASSERT_TRUE(StartWith(book));
  auto choose = [](bool dos) {
    return [dos](QDialog& d) {
      auto* form = d.findChild<QRadioButton*>(dos ? "f_form0" : "f_form1");
      ASSERT_TRUE(form->isVisible());
      form->click();
    };
  };
  // The same file is imported twice into one book, first with the DOS choice off and then on, so
  // that the two readings can be compared side by side.
  Answer({Wizard(choose(false), false)});
  form->F_imp->trigger();
  Answer({Wizard(choose(true), false)});
  form->F_imp->trigger();
  // One header and one record from each import: the wrong choice is no error, it just yields
  // unreadable text in record 1.
  ASSERT_EQ(RecordsIn(book), 3);
  EXPECT_NE(KX_TEXT(ReadBack(book, 1).LastName), "Ёлкин");
  EXPECT_EQ(KX_TEXT(ReadBack(book, 2).LastName), "Ёлкин");
  EXPECT_EQ(KX_TEXT(ReadBack(book, 2).FirstName), "Пётр");
  EXPECT_EQ(KX_TEXT(ReadBack(book, 2).Company), "Ёж");
}

TEST_F(PhonedeskExchange, AnEmptyFileIsRefusedWithItsNameAndCreatesNothing) {
  const std::string book = Books() + "Пусто.bkx";
  WriteBook(book, {});
  importFile = data_ + "пустой.csv";
  std::ofstream(importFile).close();
  ASSERT_TRUE(StartWith(book));
  // No answer is queued, since the refusal has to come as a message box before the wizard opens.
  form->F_imp->trigger();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), "Файл пустой.csv нулевой длины");
  EXPECT_EQ(RecordsIn(book), 1);
  // A refused import leaves no mapping behind in the settings either.
  EXPECT_TRUE(platform::IniFile(Settings()).ReadString("Spr", "conform_filds", "").empty());
}

TEST_F(PhonedeskExchange, AnImportIntoTheOneTouchListStopsWhenItIsFull) {
  TBookHeader header = HeaderWith();
  header.OneTouchCapacity = 8;
  std::vector<TSubscriber> entries(8);
  // Slots 1 to 6 are taken, with fax numbers 100 to 105; the last two of the eight entries stay
  // blank.
  for (int i = 0; i < 6; ++i) entries[static_cast<size_t>(i)] = {"Занят " + std::to_string(i), "", std::to_string(100 + i)};
  WriteBook(Service() + "onetouch.bkx", Subscribers(entries), header);
  Settings({{"Spr", "conform_filds", "3$0$1$2$4$5$6$7$8$9$10$11$12$13$14$15$"}});
  std::string lines;
  for (int i = 0; i < 5; ++i) lines += "\"Новый " + std::to_string(i) + "\";\"\";\"\";\"\";\"\";\"7\";\"812\";\"20" + std::to_string(i) + "\";\"\";\"\"\r\n";
  std::ofstream(importFile) << platform::Utf8ToCp1251(lines);
  ASSERT_TRUE(StartWith(Service() + "onetouch.bkx"));
  ASSERT_TRUE(form->F_imp->isEnabled());
  Answer({Wizard({}, false)});
  form->F_imp->trigger();
  // 9 is the header and eight slots. An import here fills blank slots and does not append, so the
  // count is the same before and after.
  EXPECT_EQ(RecordsIn(Service() + "onetouch.bkx"), 9) << "the list keeps its slots";
  EXPECT_EQ(KX_TEXT(ReadBack(Service() + "onetouch.bkx", 7).LastName), "Новый 0");
  EXPECT_EQ(KX_TEXT(ReadBack(Service() + "onetouch.bkx", 8).LastName), "Новый 1");
  ASSERT_FALSE(boxes.empty());
  // 8 slots less 6 taken leave room for 2 of the 5 lines; the other three are not imported, and
  // the box says so.
  EXPECT_EQ(boxes.back(), "Список быстрого набора заполнен: импортировано записей 2 из 5");
  EXPECT_FALSE(form->F_imp->isEnabled());
}

TEST_F(PhonedeskExchange, InEnglishTheWizardIsEnglishAndHasNoDosChoice) {
  English();
  const std::string book = Books() + "Clients.bkx";
  WriteBook(book, {});
  std::ofstream(importFile) << "Smith,John\r\n";
  ASSERT_TRUE(StartWith(book));
  Answer({[](QDialog& d) {
    EXPECT_FALSE(d.findChild<QWidget*>("f_form")->isVisible());
    EXPECT_EQ(NonEnglishTexts(d), std::vector<std::string>{});
    // The file has a comma and no semicolon, and the wizard has already picked the comma when page
    // one appears.
    EXPECT_EQ(d.findChild<QComboBox*>("f_rasd")->currentText(), ",") << "the first line's delimiter";
    kx::testing::SaveGrab(d, "phonedesk-en-import-page1");
    QTest::mouseClick(d.findChild<QPushButton*>("OkBtn"), Qt::LeftButton);
    d.findChild<QComboBox*>("fild_fam")->setCurrentIndex(0);
    d.findChild<QComboBox*>("fild_im")->setCurrentIndex(1);
    EXPECT_EQ(NonEnglishTexts(d), std::vector<std::string>{});
    // A list with no column chosen shows this entry. NonEnglishTexts does not look into combo
    // boxes, so the text is checked on its own.
    EXPECT_EQ(d.findChild<QComboBox*>("fild_tel")->currentText(), "Empty field");
    kx::testing::SaveGrab(d, "phonedesk-en-import-page2");
    QTest::mouseClick(d.findChild<QPushButton*>("OkBtn"), Qt::LeftButton);
  }});
  form->F_imp->trigger();
  // "Smith,John" names no fields, so the first line counts as a subscriber: header + 1 = 2.
  ASSERT_EQ(RecordsIn(book), 2);
  EXPECT_EQ(KX_TEXT(ReadBack(book, 1).FirstName), "John");
}

// Another program's file whose first line names some of the fields, in the captions of the
// language in use (in any case, with blanks): the wizard maps them by name and the line is no record.
TEST_F(PhonedeskExchange, ALineOfFieldNamesMapsItsColumnsAndIsNotImported) {
  struct Case {
    const char* language;
    const char* header;
  };
  // Russian comes first because English() writes the language into the settings, where it stays
  // for the rest of the test.
  for (const Case& c : {Case{"ru", "Фамилия, имя ,Организация,ФАКС,Телефон"},
                        Case{"en", "Last name,First name,Company,Fax,Phone"}}) {
    SCOPED_TRACE(c.language);
    if (std::string(c.language) == "en") English();
    const std::string book = Books() + "Import " + c.language + ".bkx";
    WriteBook(book, {});
    std::ofstream(importFile, std::ios::binary)
        << platform::Utf8ToCp1251(std::string(c.header) + "\r\nSmith,John,Acme,5551234,5554321\r\nBrown,Ann,,,777\r\n");
    ASSERT_TRUE(StartWith(book));
    Answer({[&](QDialog& d) {
      // The step sets no list itself: the indexes checked next are the wizard's own choice from
      // the line of names.
      QTest::mouseClick(d.findChild<QPushButton*>("OkBtn"), Qt::LeftButton);
      EXPECT_EQ(d.findChild<QComboBox*>("fild_fam")->currentIndex(), 0);
      EXPECT_EQ(d.findChild<QComboBox*>("fild_im")->currentIndex(), 1);
      EXPECT_EQ(d.findChild<QComboBox*>("fild_firm")->currentIndex(), 2);
      EXPECT_EQ(d.findChild<QComboBox*>("fild_fax")->currentIndex(), 3);
      EXPECT_EQ(d.findChild<QComboBox*>("fild_tel")->currentIndex(), 4);
      // Columns 0 to 4 are the file's five, so index 5 is the entry after them.
      EXPECT_EQ(d.findChild<QComboBox*>("fild_dop")->currentIndex(), 5) << "the empty entry";
      kx::testing::SaveGrab(d, std::string("phonedesk-") + c.language + "-import-named-columns");
      QTest::mouseClick(d.findChild<QPushButton*>("OkBtn"), Qt::LeftButton);
    }});
    form->F_imp->trigger();
    ASSERT_EQ(RecordsIn(book), 3) << "the header record and two contacts";
    const TAbonRecord smith = ReadBack(book, 1);
    EXPECT_EQ(KX_TEXT(smith.LastName), "Smith");
    EXPECT_EQ(KX_TEXT(smith.FirstName), "John");
    EXPECT_EQ(KX_TEXT(smith.Company), "Acme");
    EXPECT_EQ(KX_TEXT(smith.Fax), "5551234");
    EXPECT_EQ(KX_TEXT(smith.Phone), "5554321");
    // Brown's row has nothing for company and fax; the empty fields still hold their places, and
    // 777 lands in the fifth column, the phone.
    EXPECT_EQ(KX_TEXT(ReadBack(book, 2).Phone), "777");
    form->close();
    // Start builds the new form before it lets go of the old one, so the old one is destroyed
    // here, ahead of the next language.
    form.reset();
  }
}

}  // namespace
}  // namespace phonedesk
