// The log book window's commands on records, offscreen, against the real libraries of the program
// folder: the quick view against kxcovpg's own rendering, open, send again and dial handed to
// stand-ins of the manager's and the main program's windows, mail through a stand-in xdg-email,
// the new mark, erasing into the trash, the export read back by Python's csv module, the archives,
// the purge and the details panel's edits.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <fstream>

#include "client/common/page_image.h"
#include "client/common/record_file.h"
#include "client/common/short_string.h"
#include "client/common/tests/private_cups.h"
#include "client/common/tests/tool_output.h"
#include "kxmanager/tests/manager_fixture.h"
#include "logbook/details_panel.h"
#include "logbook/library_binding.h"
#include "logbook/log_maintenance.h"
#include "logbook/quick_view.h"
#include "logbook/record_commands.h"
#include "logbook/tests/window_fixture.h"
#include "platform/binder/binder.h"
#include "platform/gdi/bitmap.h"

namespace logbook {
namespace {

using namespace testing;
using kx::testing::SaveGrab;
using kx::testing::ToolOutput;
using kxmanager::testing::WriteFaxTiff;
using platform::testing::ScopedEnv;
using platform::testing::WaitFor;

// A window of another program's class that records what it is sent.
class TRecordingWindow {
 public:
  // The procedure captures this, so the object must stay where it was built while the window
  // lives. Every message still goes on to DefWindowProc, recorded or not.
  TRecordingWindow(const char* className, const char* caption)
      : window_(platform::CreateWindow(className, caption, [this](platform::WindowId w, uint32_t m, uint64_t wp, int64_t lp) {
          // Win32 leaves the numbers from 0x400 up to programs, so the system's own traffic never
          // enters the list and tests can compare it whole. The lParam is not kept.
          if (m >= 0x400) messages.emplace_back(m, wp);
          return platform::DefWindowProc(w, m, wp, lp);
        })) {}
  // The window goes in the destructor's body, while messages still exists for anything the
  // procedure receives during destruction.
  ~TRecordingWindow() { platform::DestroyWindow(window_); }
  std::vector<std::pair<uint32_t, uint64_t>> messages;

 private:
  // Must stay declared after messages: members are built in declaration order, and the procedure
  // may run as soon as the window is created.
  platform::WindowId window_;
};

// Adds to the window fixture a private data home and a private program folder under the test's
// root. The environment is switched when the object is built; SetUp then makes the folders it
// points to.
class LogBookCommands : public LogBookWindow {
 protected:
  void SetUp() override {
    LogBookWindow::SetUp();
    fs::create_directories(Root() + "/share");
    fs::create_directories(Root() + "/bin");
  }
  // A fax of the In folder: 1728 wide, a black square at (200, 300).
  std::string FaxFile(const std::string& name, int pages) {
    const std::string path = Data() + "In/" + name;
    // EXPECT rather than ASSERT, because gtest's fatal assertions return nothing and cannot stand
    // in a function with a result. The path is therefore returned even when writing failed.
    EXPECT_TRUE(WriteFaxTiff(path, pages, 2200, true, {200, 300, 400}));
    return path;
  }
  // An incoming record with the new mark set. The source's literals are UTF-8 and the record's
  // text fields hold cp1251, hence the conversion; an empty file name gives a record without a
  // document.
  TLogRecord Received(const std::string& phone, const std::string& file, int minute, uint16_t pages = 1) {
    TLogRecord record = MakeRecord({phone, kLogFlagNew, 0, file, minute});
    record.Pages = pages;
    kx::SetFieldText(record.Addressee, platform::Utf8ToCp1251("Петров"));
    kx::SetFieldText(record.Destination, platform::Utf8ToCp1251("Завод"));
    return record;
  }
  // Selects one row and refreshes the current record at once, so a test may trigger an action on
  // the next line without turning the event loop first.
  void SelectRow(int row) {
    form->SelectRows({row}, row);
    form->RefreshCurrentRecord();
  }
  size_t ListedArchives() const { return ListArchives(Data() + "Service/").size(); }
  // Looks the action up by object name. An unknown name gives null, and the callers use the result
  // unchecked, so the names here must follow those in the window.
  QAction* Action(const char* name) { return form->findChild<QAction*>(name); }
  // A program of the given name first on PATH that writes its arguments, one a line, to `log`.
  void StandInProgram(const std::string& name, const std::string& log) {
    // Needs the bin folder that SetUp makes, and is found before an installed program of the same
    // name because path_ puts that folder first.
    platform::testing::WriteArgumentRecorder(Root() + "/bin/" + name, log);
  }

  // The desktop's trash lives in Trash under this folder, so erased files land below the test's
  // root, where tests look for them, and not in the user's own trash.
  ScopedEnv dataHome_{"XDG_DATA_HOME", Root() + "/share"};
  // The old PATH is read before it is replaced and stays behind the private folder, so python3,
  // tiffinfo and the other tools are still found. The null check matters because std::string
  // cannot be built from a null pointer.
  ScopedEnv path_{"PATH", Root() + "/bin:" + std::string(getenv("PATH") ? getenv("PATH") : "")};
};

TEST_F(LogBookCommands, QuickViewShowsThePageAsTheCoverLibraryRendersIt) {
  const std::string file = FaxFile("f0000001.tif", 2);
  // The .wav of the second record is never created; the quick view has to stay empty for that row.
  WriteRecords({Received("555", file, 1, 2), MakeRecord({"556", 0, 0, Data() + "In/v0000001.wav", 2})});
  platform::TestClock clock(1000);
  Start();
  SelectRow(0);
  Tick(clock);
  TQuickView* view = form->QuickView();
  ASSERT_TRUE(view->Bitmap()) << "the page was rendered";
  EXPECT_EQ(view->PageCount(), 2);
  EXPECT_TRUE(view->findChild<QWidget*>("bbNextPage2")->isVisible());
  // Page 1 of 2 is showing, so there is nothing to go back to.
  EXPECT_FALSE(view->findChild<QWidget*>("bbPrevPage2")->isEnabled());

  // kxcovpg's own page with the record's values, scaled to the width the view shows.
  TRecordCoverValues values;
  TLogRecord record;
  // The values come from the record the window itself holds, so that the reference page is filled
  // from the same data as the one on screen.
  ASSERT_TRUE(form->CurrentRecord(record));
  FillCoverValues(record, values);
  values.values.currentPage = 1;
  HBITMAP reference = Exports.CoverPageToHBITMAPExEx(file.c_str(), 1, &values.values, 0);
  ASSERT_TRUE(reference);
  // The picture is turned into a QImage before the bitmap handle is deleted on the next line.
  const QImage page = kx::PageBitmapImage(reference).convertToFormat(QImage::Format_Grayscale8);
  platform::DeleteBitmap(reference);
  const QRect area = view->PictureArea();
  const QImage shown = view->grab(area).toImage().convertToFormat(QImage::Format_Grayscale8);
  const QImage expected = page.scaledToWidth(area.width(), Qt::SmoothTransformation);
  // The scaled page and the picture area share a width but not necessarily a height, so only the
  // rows both have are compared.
  const int rows = std::min(area.height(), expected.height());
  // Guards the division below and keeps a collapsed view from passing on a few rows.
  ASSERT_GT(rows, 100);
  double difference = 0;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < area.width(); ++x) difference += std::abs(qGray(shown.pixel(x, y)) - qGray(expected.pixel(x, y)));
  // The mean grey difference per pixel, on a scale of 0 to 255, must stay under 6, about 2.4
  // percent. An area of 400 by 300 may thus differ by less than 720000 in sum, which leaves room
  // for different smoothing but not for a different page.
  EXPECT_LT(difference / (area.width() * rows), 6.0);
  SaveGrab(*form, "logbook-quick-view-ru");

  view->NextPage();
  EXPECT_EQ(view->Page(), 2);
  view->NextPage();
  EXPECT_EQ(view->Page(), 2) << "no page past the last";
  // A voice record shows nothing.
  SelectRow(1);
  Tick(clock);
  EXPECT_FALSE(view->Bitmap());
  EXPECT_FALSE(view->findChild<QWidget*>("bbNextPage2")->isVisible());
}

TEST_F(LogBookCommands, QuickViewHandsEachShownFaxToARunningManagerWhenSynchronised) {
  const std::string first = FaxFile("f0000011.tif", 2), second = FaxFile("f0000012.tif", 1);
  // Both settings run through the same steps, with the records, the settings, the recording window
  // and the form made anew in each round.
  for (const bool synchronised : {true, false}) {
    SCOPED_TRACE(synchronised);
    WriteRecords({Received("555", first, 1, 2), Received("556", second, 2)});
    Ini().WriteString("Report", "SendMesToManager", synchronised ? "1" : "0");
    // The first round leaves the second fax's path here; without clearing it the round that
    // expects nothing handed over would read that leftover.
    Ini().WriteString("View", "OpenFile", "");
    TRecordingWindow manager("TManagerMainForm", "Менеджер сообщений");
    platform::TestClock clock(1000);
    Start();
    SelectRow(0);
    Tick(clock);
    ASSERT_TRUE(form->QuickView()->Bitmap());
    Deliver();
    // Exactly one message per shown fax. It carries no path: the file travels through the
    // View/OpenFile setting, checked next.
    const std::vector<std::pair<uint32_t, uint64_t>> handed = {{WM_OPEN_VIEW_FILE, 0}};
    EXPECT_EQ(manager.messages, synchronised ? handed : decltype(handed) {});
    EXPECT_EQ(Ini().ReadString("View", "OpenFile", ""), synchronised ? first : "");
    // Cleared so that the second selection is counted alone.
    manager.messages.clear();
    SelectRow(1);
    Tick(clock);
    Deliver();
    EXPECT_EQ(manager.messages, synchronised ? handed : decltype(handed) {});
    EXPECT_EQ(Ini().ReadString("View", "OpenFile", ""), synchronised ? second : "");
    // The window closes before the next round rewrites the log book and the settings and starts
    // another.
    form.reset();
  }
}

TEST_F(LogBookCommands, OpenSendAndDialReachTheManagerAndTheMainProgram) {
  const std::string file = FaxFile("f0000002.tif", 1);
  WriteRecords({Received("Иванов [8 812 1234567]", file, 1)});
  const std::string out = Data() + "OUT/";
  fs::create_directories(out);
  // The name is already taken in the send folder, so the copy has to become "f0000002 (2).tif"
  // while this file keeps its contents.
  std::ofstream(out + "f0000002.tif") << "an older copy";
  Ini().WriteString("Send", "SendPath", out);
  TRecordingWindow manager("TManagerMainForm", "Менеджер сообщений");
  TRecordingWindow program(kMainProgramWindowClass, "MovraFax");
  Start();
  SelectRow(0);

  Action("ActionView")->trigger();
  Deliver();
  ASSERT_EQ(manager.messages.size(), 1u);
  EXPECT_EQ(manager.messages[0], std::make_pair(WM_OPEN_VIEW_FILE, uint64_t{0}));
  EXPECT_EQ(Ini().ReadString("View", "OpenFile", ""), file);

  Action("ActionSend")->trigger();
  Deliver();
  EXPECT_EQ(Ini().ReadString("History", "LastFileName", ""), out + "f0000002 (2).tif");
  // Sending keeps the whole phone field, name and brackets included; dialling further down takes
  // only the number between the brackets.
  EXPECT_EQ(Ini().ReadString("History", "LastPhoneNumber", ""), "Иванов [8 812 1234567]");
  EXPECT_EQ(Ini().ReadString("History", "LastCompany", ""), "Завод");
  std::string old;
  kx::ReadWholeFile(out + "f0000002.tif", old);
  EXPECT_EQ(old, "an older copy");
  // Sending copies, so the received fax stays in its folder.
  EXPECT_TRUE(fs::exists(file));

  Action("ActionDialPhoneNumber")->trigger();
  Deliver();
  // From "Иванов [8 812 1234567]" only "8 812 1234567" is left for the dialler.
  EXPECT_EQ(Ini().ReadString("History", "LastPhoneNumber", ""), "8 812 1234567");
  // Comparing the whole list also proves the order and that opening the fax sent nothing to the
  // main program.
  EXPECT_EQ(program.messages, (std::vector<std::pair<uint32_t, uint64_t>>{{WM_SEND_REQUEST, 1}, {WM_DIAL_REQUEST, 1}}));

  // The file gone: sending warns and hands nothing over.
  fs::remove(file);
  // The record still names the file, so the command is triggered as before and finds out only then
  // that the document is gone.
  Action("ActionSend")->trigger();
  EXPECT_THAT(Texts(), ::testing::Contains("Передача невозможна. Файл был удален"));
}

TEST_F(LogBookCommands, MailHandsOverACopyWithTheHeaderLine) {
  const std::string file = FaxFile("f0000003.tif", 1);
  WriteRecords({Received("555", file, 1)});
  const std::string log = Root() + "/xdg-email.args";
  StandInProgram("xdg-email", log);
  Start();
  SelectRow(0);
  Action("ActionEMail")->trigger();
  ASSERT_TRUE(WaitFor([&] { return fs::exists(log) && fs::file_size(log) > 0; }, std::chrono::seconds(10)));
  std::string args;
  kx::ReadWholeFile(log, args);
  const std::string copy = Data() + "Temp/@f0000003.tif";
  EXPECT_THAT(args, ::testing::HasSubstr(copy));
  EXPECT_THAT(ToolOutput("tiffinfo '" + copy + "' 2>&1"), ::testing::HasSubstr("Image Width: 1728"));
  // The original's top rows are white; the copy's carry the header's text.
  const kxmanager::testing::TGreyPage original = kxmanager::testing::DecodeWithLibtiff(file, 1);
  const kxmanager::testing::TGreyPage stamped = kxmanager::testing::DecodeWithLibtiff(copy, 1);
  // The loop below reads 40 rows, so the copy must have more than that.
  ASSERT_GT(stamped.height, 40);
  int blackOriginal = 0, blackStamped = 0;
  // Counts dark pixels in the top 40 rows, 69120 in all. The black square starts at row 300, so
  // the original gives 0; the header must add more than 200.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 1728; ++x) {
      blackOriginal += original.at(x, y) < 128;
      blackStamped += stamped.at(x, y) < 128;
    }
  EXPECT_EQ(blackOriginal, 0);
  EXPECT_GT(blackStamped, 200);
}

TEST_F(LogBookCommands, NewMarkToggledTwiceIsBackWhereItWas) {
  WriteRecords({Received("555", FaxFile("f0000004.tif", 1), 1)});
  Start();
  SelectRow(0);
  // Reads the log book from disk on every call and masks one bit, so the result is either 0 or
  // kLogFlagNew and can be compared with an earlier one directly.
  auto flags = [&] { return ReadBack().records[0].Flags & kLogFlagNew; };
  ASSERT_TRUE(flags());
  for (int round = 0; round < 2; ++round) {
    const uint16_t before = flags();
    // Opening the menu comes before the checks, since they test the action's state as the menu
    // shows it.
    form->ShowFlagsMenu(QPoint(10, 10));
    ASSERT_TRUE(Action("ActionFlagNew")->isEnabled());
    EXPECT_EQ(Action("ActionFlagNew")->isChecked(), before != 0);
    Action("ActionFlagNew")->trigger();
    form->FlagsMenu()->hide();
    // The toggle has to reach both the file and the row in memory. The first round clears the
    // mark, the second sets it again.
    ASSERT_TRUE(WaitFor([&] {
      Deliver();
      return flags() != before && (form->Rows1[0].Flags & kLogFlagNew) != before;
    }, std::chrono::seconds(10)));
  }
  EXPECT_TRUE(flags());
}

TEST_F(LogBookCommands, EraseSkipsTheDemoAndSendsTheOthersToTheTrash) {
  const std::string demo = Data() + "In/demo.tif";
  WriteFaxTiff(demo, 1, 400, false, {0, 0, 0});
  const std::string first = FaxFile("f0000005.tif", 1);
  const std::string second = FaxFile("f0000006.tif", 1);
  // Rows 1 and 3 name the same file on purpose, and row 0 names the demo, which erasing must leave
  // alone.
  WriteRecords({Received("1", demo, 1), Received("2", first, 2), Received("3", second, 3), Received("4", first, 4)});
  Start();
  form->SelectRows({0, 1, 2, 3}, 0);
  form->RefreshCurrentRecord();
  answer = kx::mrYes;
  Action("ActionErase")->trigger();
  EXPECT_THAT(Texts(), ::testing::Contains("Удалить отмеченные файлы?"));
  EXPECT_TRUE(fs::exists(demo));
  EXPECT_FALSE(fs::exists(first));
  EXPECT_FALSE(fs::exists(second));
  // The trash keeps the document under files and a description of the same name with .trashinfo
  // added under info; both halves are looked for.
  const std::string trash = Root() + "/share/Trash/";
  EXPECT_TRUE(fs::exists(trash + "files/f0000005.tif"));
  EXPECT_TRUE(fs::exists(trash + "info/f0000005.tif.trashinfo"));
  EXPECT_TRUE(fs::exists(trash + "info/f0000006.tif.trashinfo"));
  // The rows show the erased state; the new mark went with the file, in the record too.
  EXPECT_TRUE(form->Rows1[1].FileDeleted);
  // By row 3 the file has already gone with row 1, so there is nothing left to erase and its flag
  // stays unset.
  EXPECT_FALSE(form->Rows1[3].FileDeleted) << "a file shared by two rows marks only the first";
  const kx::TLogBookImage image = ReadBack();
  // The demo was not erased, so its new mark must survive.
  EXPECT_TRUE(image.records[0].Flags & kLogFlagNew);
  EXPECT_FALSE(image.records[1].Flags & kLogFlagNew);
  EXPECT_FALSE(image.records[2].Flags & kLogFlagNew);
}

// The file holds the visible columns' values without the list's direction arrows, and the
// direction as a column of its own in front.
TEST_F(LogBookCommands, ExportReadBackByPythonEqualsTheVisibleColumnsWithTheDirectionApart) {
  // The comma here and the quotes in the first record's phone are what CSV must quote; a field
  // written bare would split or lose characters when read back.
  TLogRecord sent = Received("2, 3", "", 2);
  sent.Flags = static_cast<uint16_t>(sent.Flags | kLogFlagOutgoing);
  WriteRecords({Received("+7 812 \"1\"", "", 1), sent, Received("Иванов", "", 3)});
  const std::string target = Data() + "export.csv";
  // An existing file has to be replaced entirely: the comparison covers all of the output, so any
  // rest of the old text fails it.
  std::ofstream(target) << "old";
  Ini().WriteBool("Report", "RunExcel", false);
  Start();
  form->ExportFileOverride = target;
  Action("ActionExport")->trigger();
  const std::string read = ToolOutput(
      "python3 -c \"import csv,sys; r=list(csv.reader(open(sys.argv[1], encoding='cp1251', newline='')));"
      "print('\\n'.join('|'.join(row) for row in r))\" '" + target + "'");
  std::string expected;
  TRowListModel* model = form->Model1();
  // Row -1 stands for the heading line, which takes its texts from headerData; the other rows come
  // from the cells.
  for (int row = -1; row < model->rowCount(); ++row) {
    std::vector<std::string> texts;
    texts.push_back(row < 0 ? "Направление" : (form->Rows1[static_cast<size_t>(row)].Flags & kLogFlagOutgoing) ? "исходящая" : "входящая");
    // Column 0 is left out of the expected text, and the direction word put in front takes its
    // place.
    for (int column = 1; column < model->columnCount(); ++column) {
      std::string text = row < 0 ? model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().toStdString()
                                 : model->data(model->index(row, column), Qt::DisplayRole).toString().toStdString();
      // shownIds has no entry for column 0, so column 1 is found at index 0.
      if (row >= 0 && form->Built.shownIds[static_cast<size_t>(column - 1)] == colDate) {
        EXPECT_TRUE(text.starts_with("< ") || text.starts_with("> ")) << "the list shows the arrow: " << text;
        // Drops the arrow and its space, two bytes, from the date cell; the export must hold the
        // bare date.
        text.erase(0, 2);
      }
      texts.push_back(text);
    }
    for (size_t i = 0; i < texts.size(); ++i) expected += (i ? "|" : "") + texts[i];
    expected += "\n";
  }
  EXPECT_EQ(read, expected);
  // Implied by the comparison above, but a failure here names the stray arrow directly.
  EXPECT_EQ(read.find("|< "), std::string::npos) << read;
  EXPECT_EQ(read.find("|> "), std::string::npos) << read;
  EXPECT_NE(read.find("исходящая|"), std::string::npos) << read;
}

// After an export the file goes to the desktop's program for it; when the desktop has none the
// user is told, naming the file, instead of nothing happening.
TEST_F(LogBookCommands, AnExportTheDesktopCannotOpenIsReportedByName) {
  WriteRecords({Received("1", "", 1)});
  const std::string target = Data() + "export.csv";
  Ini().WriteBool("Report", "RunExcel", true);
  const std::string opener = Root() + "/bin/xdg-open";
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" > '" << Root() << "/opened'\n"
                        << "echo 'xdg-open: no method available for opening' >&2\nexit 3\n";
  fs::permissions(opener, fs::perms::owner_all);
  Start();
  form->ExportFileOverride = target;
  // Emptied so that boxes[0] is the report of this export and not a message from the start.
  boxes.clear();
  Action("ActionExport")->trigger();
  // The opener's failure arrives after trigger has returned, so the event loop runs until a box
  // appears or ten seconds pass.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.empty(); }, 10000)) << "no word of the failure";
  EXPECT_EQ(boxes[0].text, "Не открыть файл " + target);
  EXPECT_EQ(ToolOutput("cat '" + Root() + "/opened'"), target + "\n");
}

TEST_F(LogBookCommands, ArchivesAreChosenRenamedAndDeleted) {
  WriteRecords({Received("1", "", 1)});
  const std::string service = Data() + "Service/";
  ASSERT_TRUE(CreateEmptyLogBook(service + "2023.mlg"));
  Start();
  QComboBox* box = form->Archives();
  ASSERT_TRUE(box->isVisible());
  ASSERT_EQ(box->count(), 2);
  EXPECT_EQ(box->itemText(0).toStdString(), "Текущий");
  box->setCurrentIndex(1);
  // QComboBox does not emit activated when the index is set from code, so the handler is called by
  // hand.
  form->cbArchivesClick();
  EXPECT_EQ(form->Access.LogPath, service + "2023.mlg");
  EXPECT_TRUE(form->Rows1.empty());
  ASSERT_TRUE(box->isEditable());
  answer = kx::mrYes;
  // A slash cannot be part of a file name. The refusal has to put the old name back into the box
  // and leave the archive where it was.
  box->setEditText("a/b");
  form->RenameArchiveFromBox();
  EXPECT_THAT(Texts(), ::testing::Contains("Невозможно переименовать файл"));
  EXPECT_EQ(box->currentText().toStdString(), "2023");
  EXPECT_TRUE(fs::exists(service + "2023.mlg"));
  box->setEditText("Архив");
  form->RenameArchiveFromBox();
  EXPECT_TRUE(fs::exists(service + "Архив.mlg"));
  // A successful rename moves three things together: the file, the path the window reads from and
  // the CurArchive setting.
  EXPECT_EQ(form->Access.LogPath, service + "Архив.mlg");
  EXPECT_EQ(Ini().ReadString("Report", "CurArchive", ""), service + "Архив.mlg");
  // Deletes the chosen archive, with the earlier mrYes as the confirmation. With no archive left
  // the box hides and the window returns to the current log book.
  form->N10Click();
  EXPECT_FALSE(fs::exists(service + "Архив.mlg"));
  EXPECT_TRUE(fs::exists(Root() + "/share/Trash/files/Архив.mlg"));
  EXPECT_FALSE(box->isVisible());
  EXPECT_EQ(form->Access.LogPath, service + "logbook.mlg");
}

TEST_F(LogBookCommands, PurgeOnItsDateMovesOldRecordsIntoAnArchive) {
  WriteRecords({Received("1", "", 1), Received("2", "", 2)});
  Ini().WriteBool("Report", "Archive", true);
  Ini().WriteInteger("Report", "KeepDays", 30);
  Start();
  form.reset();
  const std::string next = Ini().ReadString("Report", "NextPurgeDate", "");
  EXPECT_FALSE(next.empty()) << "the first start records the date only";
  EXPECT_EQ(ListedArchives(), 0u);
  // A date long past makes the purge due at the next start; the first start only wrote a date and
  // archived nothing.
  Ini().WriteString("Report", "NextPurgeDate", "2000-01-01");
  Start();
  EXPECT_GE(ListedArchives(), 1u) << "TrashLogBook made the archive";
  // After the purge the date is set afresh to the one the first start chose, not to a step on from
  // the year 2000.
  EXPECT_EQ(Ini().ReadString("Report", "NextPurgeDate", ""), next);
}

TEST_F(LogBookCommands, DetailsRenameTheSharedFileAndStoreTheDescription) {
  // Documents of the suite's own writer, which carry a description field.
  const std::string shared = Data() + "In/f0000007.tif";
  const std::string other = Data() + "In/f0000008.tif";
  {
    // Called for its effect only; the reference is not used.
    kx::TDesktopUnits& units = Units();
    (void)units;
    platform::SharedLibrary core;
    ASSERT_TRUE(core.Load(kx::ProgramPath + platform::SharedLibraryFileName("kxcore32")));
    auto* glue = core.Bind<decltype(::GlueFaxsExEx)>("GlueFaxsExEx");
    const std::string page = FaxFile("page.tif", 1);
    for (const std::string& target : {shared, other}) {
      // The list of input files ends with a null pointer.
      const char* inputs[] = {page.c_str(), nullptr};
      // Only the low 16 bits of the result are checked; 0 there is success.
      ASSERT_EQ(glue(target.c_str(), inputs, "old", nullptr, nullptr, nullptr, 0, 0, nullptr) & 0xFFFF, 0);
    }
    // Set back three hours, so that a document rewritten without restoring its time would show a
    // clearly different one at the end.
    fs::last_write_time(shared, fs::last_write_time(shared) - std::chrono::hours(3));
  }
  // Records 0 and 2 share one file and record 1 has its own: a rename from row 0 must reach both
  // sharers and leave the other alone.
  TLogRecord sent = MakeRecord({"1", kLogFlagOutgoing, 0, shared, 1});
  WriteRecords({sent, Received("2", other, 2), MakeRecord({"3", kLogFlagOutgoing, 0, shared, 3})});
  Start();
  Action("ActionDop")->trigger();
  SelectRow(0);
  TPanelExt* panel = form->DetailsPanel();
  ASSERT_TRUE(panel->isVisible());
  SaveGrab(*form, "logbook-details-ru");

  // A name that exists is refused.
  QTest::keyClick(panel->edFileName, Qt::Key_End);
  panel->edFileName->setText(QString::fromStdString(other));
  // Text set from code does not emit textEdited as typing does, so the button is enabled by hand.
  panel->btnApply->setEnabled(true);
  QTest::keyClick(panel->edFileName, Qt::Key_Return);
  EXPECT_THAT(Texts(), ::testing::Contains("Файл с таким именем существует"));
  EXPECT_TRUE(fs::exists(shared));

  const std::string renamed = Data() + "In/invoice.tif";
  // Taken after the refused rename and before the accepted one, so it is the time the renamed file
  // must still carry.
  const auto time = fs::last_write_time(shared);
  panel->edFileName->setText(QString::fromStdString(renamed));
  // Longer than the field: of 70 characters 63 are kept, the same cut in the record and in the
  // document itself.
  const std::string description(70, 'd');
  panel->edDescription->setText(QString::fromStdString(description));
  // One Return applies the new name and the description together.
  QTest::keyClick(panel->edDescription, Qt::Key_Return);
  const kx::TLogBookImage image = ReadBack();
  EXPECT_EQ(RecordFile(image.records[0]), renamed);
  EXPECT_EQ(RecordFile(image.records[2]), renamed);
  EXPECT_EQ(RecordFile(image.records[1]), other);
  EXPECT_EQ(kx::FieldText(image.records[0].Description), std::string(63, 'd'));
  char stored[FAX_DESCRIPTION_TEXT_BYTES] = {};
  Exports.GetDescription(renamed.c_str(), stored);
  EXPECT_EQ(std::string(stored), std::string(63, 'd'));
  EXPECT_EQ(fs::last_write_time(renamed), time) << "the modification time is kept";
}

TEST_F(LogBookCommands, ThePdfDescriptionIsWrittenByMakingTheDocumentAnew) {
  const std::string tiff = FaxFile("f0000009.tif", 3);
  const std::string pdf = Data() + "In/f0000009.pdf";
  WriteRecords({MakeRecord({"1", kLogFlagOutgoing, 0, pdf, 1})});
  Start();
  // The window is started first because the converter is called through Exports, and the check
  // shows that the function is there.
  ASSERT_TRUE(Exports.Tiff2Pdf);
  ASSERT_EQ(Exports.Tiff2Pdf(pdf.c_str(), tiff.c_str(), "", 0, 0), 0);
  fs::last_write_time(pdf, fs::last_write_time(pdf) - std::chrono::hours(5));
  const auto time = fs::last_write_time(pdf);
  // The PDF was made after the start, so the rows are read again before the panel is opened on it.
  form->ReloadKeepingView();
  Action("ActionDop")->trigger();
  SelectRow(0);
  TPanelExt* panel = form->DetailsPanel();
  panel->edDescription->setText(QString::fromStdString(std::string(70, 'p')));
  QTest::keyClick(panel->edDescription, Qt::Key_Return);
  char stored[FAX_DESCRIPTION_TEXT_BYTES] = {};
  Exports.GetDescription(pdf.c_str(), stored);
  EXPECT_EQ(std::string(stored), std::string(63, 'p'));
  // The document is made anew, so the page count proves that all three pages were carried over.
  EXPECT_THAT(ToolOutput("pdfinfo '" + pdf + "'"), ::testing::HasSubstr("Pages:           3"));
  EXPECT_EQ(fs::last_write_time(pdf), time);
  // Counts the entries of the Temp folder, which has to exist for the iterator to open.
  EXPECT_EQ(std::distance(fs::directory_iterator(Data() + "Temp"), fs::directory_iterator()), 0) << "no work file is left";
}

TEST_F(LogBookCommands, PrintCardPrintsOnePageWithTheNumberAndResult) {
  kx::testing::TPrivateCups cups(Root());
  ASSERT_TRUE(cups.Running()) << cups.Log();
  const std::string jobs = cups.AddFileQueue("Card");
  Ini().WriteString("Print", "PrintTo", "Card");
  // The flags are combined as int, so the cast is needed to put them into the braces without
  // narrowing.
  TLogRecord sent = MakeRecord({"+7 812 5550101", static_cast<uint16_t>(kLogFlagOutgoing | kLogFlagSentFromHere), 0,
                                FaxFile("f0000010.tif", 1), 1});
  sent.Pages = 1;
  sent.Pages2 = 1;
  WriteRecords({sent});
  Start();
  SelectRow(0);
  ASSERT_TRUE(Action("ActionPrintCard")->isEnabled());
  Action("ActionPrintCard")->trigger();
  ASSERT_TRUE(cups.Idle()) << cups.Log();
  // Waits for the queue's output file to have contents, since pdfinfo and pdftotext read it next.
  ASSERT_TRUE(WaitFor([&] { return fs::exists(jobs) && fs::file_size(jobs) > 0; }, std::chrono::seconds(30))) << cups.Log();
  EXPECT_THAT(ToolOutput("pdfinfo '" + jobs + "'"), ::testing::HasSubstr("Pages:           1"));
  const std::string text = ToolOutput("pdftotext '" + jobs + "' -");
  EXPECT_THAT(text, ::testing::HasSubstr("+7 812 5550101"));
  EXPECT_THAT(text, ::testing::HasSubstr("Нормальное завершение")) << text;
  // The message tests for emptiness itself, because boxes[0] does not exist when all went well.
  EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text);
}

TEST_F(LogBookCommands, PrintCardWithoutAPrinterNamesTheTab) {
  // The same kind of record as in the test above, but no printer is set, so the command must end
  // in the message.
  TLogRecord sent = MakeRecord({"1", static_cast<uint16_t>(kLogFlagOutgoing | kLogFlagSentFromHere), 0,
                                FaxFile("f0000011.tif", 1), 1});
  WriteRecords({sent});
  Start();
  SelectRow(0);
  Action("ActionPrintCard")->trigger();
  EXPECT_THAT(Texts(), ::testing::Contains("Выберите принтер на вкладке \"Печать — Общие\""));
}

TEST_F(LogBookCommands, AddingTheNumberToABookSavesASubscriberTheSuiteFinds) {
  platform::SharedLibrary abon, common;
  ASSERT_TRUE(abon.Load(platform::SharedLibraryFileName("kxabon")));
  ASSERT_TRUE(common.Load(platform::SharedLibraryFileName("kxcommon")));
  // The function types are spelled out here and must match the libraries' own; Bind gets nothing
  // but the name to go by.
  auto* createBook = abon.Bind<int32_t(const char*, int32_t)>("Create_NewBook");
  auto* searchAbonent = common.Bind<int32_t(const char*, char*, TAbonRecord*, int32_t)>("SearchAbonent");
  ASSERT_TRUE(createBook && searchAbonent);
  fs::create_directories(Data() + "PhoneBooks");
  // Success is a value other than 0 here, the reverse of the converter's result.
  ASSERT_NE(createBook("Clients.bkx", 0), 0);
  WriteRecords({Received("[84951234567]", FaxFile("f0000001.tif", 1), 1)});
  Start();
  SelectRow(0);
  auto* popup = form->findChild<QMenu*>("PopupMenuMain");
  ASSERT_NE(popup, nullptr);
  // The submenu is prepared when the popup is about to show, so the signal is emitted by hand and
  // no menu has to open.
  emit popup->aboutToShow();
  auto* books = form->findChild<QMenu*>("miAddPNumber");
  ASSERT_TRUE(books->isEnabled());
  QAction* clients = nullptr;
  for (QAction* action : books->actions())
    if (action->text() == "Clients") clients = action;
  ASSERT_NE(clients, nullptr);
  bool saved = false;
  QTimer answer;
  answer.setInterval(100);
  // The dialog holds up trigger() until it is closed, so it can only be answered from inside its
  // own event loop. This timer looks for it every 100 ms, checks the fields and presses OK.
  QObject::connect(&answer, &QTimer::timeout, [&] {
    QDialog* dialog = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->objectName() == "TAbonDlg" && widget->isVisible()) dialog = qobject_cast<QDialog*>(widget);
    if (!dialog) return;
    // Stopped before the checks, so that no later tick works on the same dialog again.
    answer.stop();
    EXPECT_EQ(dialog->findChild<QLineEdit*>("Fild_im")->text().toStdString(), "Петров");
    EXPECT_EQ(dialog->findChild<QLineEdit*>("Fild_firm")->text().toStdString(), "Завод");
    // Only the last seven digits are compared, which leaves open how the dialog writes the codes
    // before them.
    EXPECT_THAT(dialog->findChild<QLineEdit*>("Fild_fax")->text().toStdString(), ::testing::HasSubstr("1234567"));
    SaveGrab(*dialog, "logbook-add-number-ru");
    dialog->findChild<QPushButton*>("OKBtn")->click();
    saved = true;
  });
  answer.start();
  clients->trigger();
  // Set only by the timer, so a trigger that returns without showing the dialog fails here.
  ASSERT_TRUE(saved) << "the phone book's own dialog was shown";
  char book[512] = {};
  TAbonRecord found {};
  EXPECT_EQ(searchAbonent("84951234567", book, &found, 0), 10) << "an exact match in a book";
  EXPECT_THAT(std::string(book), ::testing::EndsWith("Clients.bkx"));
  // The book's texts are cp1251 short strings, converted before they are compared with the UTF-8
  // literals.
  EXPECT_EQ(platform::Cp1251ToUtf8(kx::ShortStringText(found.FirstName)), "Петров");
  EXPECT_EQ(platform::Cp1251ToUtf8(kx::ShortStringText(found.Company)), "Завод");
}

}  // namespace
}  // namespace logbook
