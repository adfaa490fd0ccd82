// The log book window, offscreen, on log books written by kxlib's writer: the list model under
// Qt's model tester, the texts of its columns, the timer's reloads after the main program's
// notices and after the file changed, the new-mark messages, the user journals, deleting rows,
// the network modes without their libraries, the keys written at closing, both languages, and
// pictures of the window and its forms.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/common/desktop_app.h"
#include "client/common/gen_tips_box.h"
#include "client/common/lang_unit.h"
#include "client/common/message_dialogs.h"
#include "client/common/tests/widgets_test_support.h"
#include "logbook/details_panel.h"
#include "logbook/journals.h"
#include "logbook/library_binding.h"
#include "logbook/logbook_messages.h"
#include "logbook/main_window_lb.h"
#include "logbook/row_icons.h"
#include "logbook/row_list_model.h"
#include "logbook/search_dialog.h"
#include "logbook/tests/logbook_fixture.h"
#include "logbook/tests/window_fixture.h"
#include "platform/clock/clock.h"
#include "platform/msg/msg.h"

namespace logbook {
namespace {

using namespace testing;
using ::testing::Contains;
using ::testing::Not;
using kx::testing::App;
using kx::testing::SaveGrab;

// Flags are 0, so the record is an incoming one until the caller sets kLogFlagOutgoing. The
// duration is the same 1 min 5 s for each record made here, which the column test expects as
// "1:05".
TLogRecord Fax(const std::string& phone, int minute, uint16_t result, uint16_t pages, uint16_t speed) {
  TLogRecord record = MakeRecord({phone, 0, result, "", minute});
  record.Pages = pages;
  record.Speed = speed;
  record.DurationMin = 1;
  record.DurationSec = 5;
  return record;
}

// The braces of Write hold phone, flags, result, file and minute, in that order. Of the three
// records only 102 carries kLogFlagOutgoing, so it alone may remain when the outgoing journal is
// opened at the end.
TEST_F(LogBookWindow, ShowsTheGeneralJournalUnderTheModelTester) {
  Write({{"101", 0, 0, "", 1}, {"102", kLogFlagOutgoing, 16, "", 2}, {"103", 0, 0, "", 3}});
  Start();
  EXPECT_EQ(form->Caption(), "MovraFax: Журнал [Общий]");
  EXPECT_EQ(platform::FindWindow(kLogBookWindowClass), form->WindowId());
  // Fatal makes a breach of the model's contract end the run at the very signal that caused it.
  // The tester needs the window's model, so it comes after Start, and it is gone at the end of the
  // body, before TearDown destroys the window.
  QAbstractItemModelTester tester(form->Model1(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(Column(colPhone), (std::vector<std::string>{"101", "102", "103"}));
  // Row numbers count from 0, so 2 is the last of the three rows.
  EXPECT_EQ(form->SelectedRows(), std::vector<int>{2}) << "the first load selects the newest";
  EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text);
  EXPECT_EQ(form->StatusPanel(1)->text().toStdString(), " Число записей: 3/3 ");

  // Reversed, reloaded, reset: the tester watches each.
  form->findChild<QAction*>("ActionReverse")->trigger();
  EXPECT_EQ(Column(colPhone), (std::vector<std::string>{"103", "102", "101"}));
  // The serials are read from Rows1 at the selected rows. Record 3 moved from row 2 to row 0, so a
  // selection that stayed on its row number would give 1 here.
  EXPECT_EQ(SelectedSerials(), std::vector<int32_t>{3}) << "the selection follows its record";
  // Back to the first order, so that the record appended next comes last and back() finds it.
  form->findChild<QAction*>("ActionReverse")->trigger();
  // Write adds to the log book that is there: 104 becomes the fourth record, and the list shows it
  // once it is reloaded.
  Write({{"104", 0, 0, "", 4}});
  form->ReloadKeepingView();
  EXPECT_EQ(Column(colPhone).back(), "104");
  // The "Открыть" menu names the journals with their Alt keys.
  QMenu* open = form->findChild<QMenu*>("NLogBooks");
  ASSERT_TRUE(open);
  std::map<std::string, std::string> keys;
  QAction* outgoing = nullptr;
  for (QAction* action : open->actions()) {
    // A separator would put an entry of its own into the map and spoil the comparison below.
    if (action->isSeparator()) continue;
    keys[action->text().toStdString()] = action->shortcut().toString().toStdString();
    if (action->shortcut() == QKeySequence(Qt::ALT | Qt::Key_O)) outgoing = action;
  }
  // The map sorts by text, so this checks each name with its key but not the order of the menu's
  // entries.
  EXPECT_EQ(keys, (std::map<std::string, std::string>{{"Общий", "Alt+C"},
                                                      {"Входящие сессии", "Alt+I"},
                                                      {"Исходящие сессии", "Alt+O"},
                                                      {"Новые сообщения", "Alt+N"},
                                                      {"Принятые сообщения", "Alt+R"},
                                                      {"Отправленные сообщения", "Alt+S"}}));
  ASSERT_TRUE(outgoing);
  // Opening a journal through the menu must move four things together: the current journal, the
  // check mark, the listed rows and the caption.
  outgoing->trigger();
  EXPECT_EQ(form->CurrentJournal, kJournalOutgoing);
  EXPECT_TRUE(outgoing->isChecked());
  EXPECT_EQ(Column(colPhone), std::vector<std::string>{"102"});
  EXPECT_EQ(form->Caption(), "MovraFax: Журнал [Отчет: Исходящие сессии]");
}

// Each record is written in the order of the table below, so row i of the list is compared with
// entry i. The records differ in the one or two fields that decide a column's text; the other
// columns must stay empty or constant.
TEST_F(LogBookWindow, TheColumnsShowTheRecordsAsTheTableSays) {
  std::vector<TLogRecord> records;
  records.push_back(Fax("OK", 1, 0, 5, 14400));
  records.push_back(Fax("stop", 2, 8, 0, 0));
  records.push_back(Fax("busy", 3, 16, 0, 0));
  records.push_back(Fax("handoff", 4, 119, 0, 0));
  records.push_back(Fax("other", 5, 20, 0, 0));
  // A record sent from here shows both page counts: Pages2 = 2 and Pages = 5 give "2/5". The first
  // record also has Pages = 5 but names no file, and its pages cell is expected to be empty.
  TLogRecord sent = Fax("sent", 6, 0, 5, 9600);
  sent.Flags = kLogFlagOutgoing | kLogFlagSentFromHere;
  sent.Pages2 = 2;
  kx::SetFieldText(sent.FileName, Data() + "In/sent.tif");
  records.push_back(sent);
  // For a .mix file the page count is a length in tenths of a second: 95 gives "9.5 с".
  TLogRecord voice = Fax("voice", 7, 61, 95, 0);
  kx::SetFieldText(voice.FileName, Data() + "In/v.mix");
  records.push_back(voice);
  // 1253 tenths are 125.3 seconds, which is over a minute and so is split: 2 minutes and 5.3
  // seconds.
  TLogRecord longVoice = Fax("long voice", 8, 61, 1253, 0);
  kx::SetFieldText(longVoice.FileName, Data() + "In/w.mix");
  records.push_back(longVoice);
  TLogRecord second = Fax("same session", 8, 0, 1, 0);
  second.Line = 1;
  records.push_back(second);
  MessageFile("sent.tif");
  MessageFile("v.mix");
  MessageFile("w.mix");
  WriteRecords(records);

  // Short result texts first, then kxlib's.
  Ini().WriteBool("Report", "FullErrorDescription", false);
  Start();
  struct Row {
    const char* phone;
    const char* result;
    const char* pages;
    const char* speed;
    const char* date;
  };
  // Results 0, 8, 16 and 119 have short words of their own; other codes show as "Er" and the
  // number, here 20 and 61. A speed of 0 shows as nothing, and the mark before the date is "<" for
  // outgoing and ">" for incoming.
  const std::vector<Row> table = {
      {"OK", "OK", "", "14400", "> 05.03.2024"},
      {"stop", "Stop", "", "", "> 05.03.2024"},
      {"busy", "Busy", "", "", "> 05.03.2024"},
      {"handoff", "Handoff", "", "", "> 05.03.2024"},
      {"other", "Er 20", "", "", "> 05.03.2024"},
      {"sent", "OK", "2/5", "9600", "< 05.03.2024"},
      {"voice", "Er 61", "9.5 с", "", "> 05.03.2024"},
      {"long voice", "Er 61", "2 мин. 5.3 с", "", "> 05.03.2024"},
      {"same session", "OK", "", "", "> 05.03.2024"},
  };
  // An assertion, because the loop below asks for a cell in each of these rows.
  ASSERT_EQ(form->Model1()->rowCount(), static_cast<int>(table.size()));
  for (size_t i = 0; i < table.size(); ++i) {
    // Adds the record's phone to a failure message, as the checks in the loop are the same lines
    // for each row.
    SCOPED_TRACE(table[i].phone);
    const int row = static_cast<int>(i);
    EXPECT_EQ(Cell(row, colPhone), table[i].phone);
    EXPECT_EQ(Cell(row, colResult), table[i].result);
    EXPECT_EQ(Cell(row, colPages), table[i].pages);
    EXPECT_EQ(Cell(row, colSpeed), table[i].speed);
    EXPECT_EQ(Cell(row, colDate), table[i].date);
    EXPECT_EQ(Cell(row, colDuration), "1:05");
  }
  EXPECT_EQ(Cell(0, colTime), "10:01:00");
  EXPECT_EQ(Cell(8, colTime), "") << "the time shows on a session's first row only";
  EXPECT_EQ(Cell(5, colFile), "< sent.tif");
  EXPECT_EQ(Cell(0, colFile), "");
  EXPECT_EQ(Cell(5, colResolution), "200*100 dpi");
  EXPECT_EQ(ButtonCaptionText(3), "Да");
  // The window is destroyed before the setting is changed, and the next Start makes a new one that
  // works with the new value.
  form.reset();

  Ini().WriteBool("Report", "FullErrorDescription", true);
  Start();
  EXPECT_EQ(Cell(0, colResult), "OK");
  const std::string busy = Cell(2, colResult);
  // rfind with position 0 can match only at the start, so this means "begins with". The prefix is
  // 6 bytes long, and a size above 8 therefore leaves at least 3 bytes of description after it.
  EXPECT_EQ(busy.rfind("(16)  ", 0), 0u) << busy;
  EXPECT_GT(busy.size(), 8u) << "kxlib's text follows the code";
}

// The test clock is put in place before Start so that the window's timer runs on it. Time then
// moves only by Tick, 200 ms each, and the tick counts below are exact whatever the speed of the
// machine.
TEST_F(LogBookWindow, TheTimerReloadsFiveTicksAfterTheLastNoticeAndWhenTheFileChanged) {
  platform::TestClock clock(1000);
  clock.SetLocalTime(2024, 3, 5, 12, 0, 0);
  Write({{"1", 0, 0, "", 1}, {"2", 0, 0, "", 2}, {"3", 0, 0, "", 3}});
  Start();
  QAbstractItemModelTester tester(form->Model1(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  // Starting loads the list too, so the later checks count from this value and not from zero.
  const int loads = form->LoadCount;
  // Twenty ticks take in several looks at the file's age, each of which must find it unchanged.
  for (int i = 0; i < 20; ++i) Tick(clock);
  EXPECT_EQ(form->LoadCount, loads) << "nothing changed, nothing is loaded";

  // Three notices two ticks apart: one reload, five ticks after the last.
  for (int notice = 0; notice < 3; ++notice) {
    // A posted message waits in the queue. Deliver hands it over without moving the clock, so the
    // two ticks after it both count as time since this notice.
    platform::PostMessage(form->WindowId(), WM_LOGBOOK_REFRESH, 0, 0);
    Deliver();
    Tick(clock);
    Tick(clock);
  }
  EXPECT_EQ(form->LoadCount, loads);
  // Two ticks have already passed since the last notice, so the count starts at 2 and three more
  // make the expected 5. The limit of 20 turns a reload that never comes into a failed check and
  // not an endless loop.
  int ticks = 2;
  while (form->LoadCount == loads && ticks < 20) {
    Tick(clock);
    ++ticks;
  }
  EXPECT_EQ(form->LoadCount, loads + 1);
  EXPECT_EQ(ticks, 5);
  // The one reload must also settle the matter of the notices: ten more quiet ticks bring no
  // second one.
  for (int i = 0; i < 10; ++i) Tick(clock);
  EXPECT_EQ(form->LoadCount, loads + 1);

  // A record appended by kxlib: the file's age is looked at every fifth tick; the row chosen
  // stays chosen.
  form->SelectRows({1}, 1);
  Write({{"4", 0, 0, "", 4}});
  // Any five ticks in a row include one that looks at the file's age, so it does not matter where
  // in its cycle the timer stands. No notice is sent here; the changed file alone causes the
  // reload.
  for (int i = 0; i < 5; ++i) Tick(clock);
  EXPECT_EQ(form->LoadCount, loads + 2);
  EXPECT_EQ(Column(colPhone), (std::vector<std::string>{"1", "2", "3", "4"}));
  // Row 1 was chosen, which is the record with serial 2.
  EXPECT_EQ(SelectedSerials(), std::vector<int32_t>{2});
}

TEST_F(LogBookWindow, WhileTheNewMarkIsChangedElsewhereTheListWaitsAndThenShowsTheMark) {
  platform::TestClock clock(1000);
  clock.SetLocalTime(2024, 3, 5, 12, 0, 0);
  const std::vector<int32_t> serials = Write({{"1", 0, 0, "", 1}, {"2", 0, 0, "", 2}});
  Start();
  const int loads = form->LoadCount;
  // SendMessage returns only after the window has handled the message, so LogBusy can be checked
  // at once, without Deliver.
  platform::SendMessage(form->WindowId(), Registered(rmChangeNewAttrBegin), 0, 1);
  EXPECT_TRUE(form->Access.LogBusy);
  // The file does change while the window is held back. Without the busy state, the fifteen ticks
  // that follow would be enough for a reload.
  Write({{"3", 0, 0, "", 3}});
  for (int i = 0; i < 15; ++i) Tick(clock);
  EXPECT_EQ(form->LoadCount, loads) << "no reload while another program changes a record";
  EXPECT_FALSE(form->Rows1[1].Flags & kLogFlagNew);
  // The end message carries 1 and the serial of the second record. The window finds that row by
  // its serial and changes its flags in Rows1 directly; the unchanged LoadCount below shows that
  // nothing was read again.
  platform::SendMessage(form->WindowId(), Registered(rmChangeNewAttrEnd), 1, serials[1]);
  EXPECT_FALSE(form->Access.LogBusy);
  EXPECT_TRUE(form->Rows1[1].Flags & kLogFlagNew) << "the row takes the mark at once";
  EXPECT_EQ(form->LoadCount, loads) << "the end message takes the file's age as it is";
}

TEST_F(LogBookWindow, UserJournalsAreMadeRenamedAndDeleted) {
  Write({{"1", 0, 0, "", 1}});
  Start();
  // Each journal's layout is written as the list leaves it.
  form->SelectJournal(kJournalIncoming);
  form->SelectJournal(kJournalGeneral);
  const std::vector<std::string> before = TreeTexts();
  // The whole text of the settings file is kept, so that the comparison after Cancel notices a
  // change to a key of whatever name.
  const std::string iniBefore = [&] {
    std::string text;
    kx::ReadWholeFile(Data() + "movrafax.ini", text);
    return text;
  }();

  // Cancelled: neither the tree nor the settings change.
  AnswerSetupDialog(nullptr);
  // The call stays inside the modal dialog until it is closed. The answer has to be queued before
  // it, since its zero timer fires in the dialog's own event loop.
  form->NCreateJournalClick();
  EXPECT_EQ(TreeTexts(), before);
  std::string iniNow;
  kx::ReadWholeFile(Data() + "movrafax.ini", iniNow);
  EXPECT_EQ(iniNow, iniBefore);
  EXPECT_EQ(form->CurrentJournal, kJournalGeneral);

  // Journals are numbered in the order they are made, and the number ends each key: the second
  // gets UserJournal2 and UserJournalHours2. The hours are 24 when the dialog leaves them alone.
  for (const char* name : {"Первый", "Второй", "Третий"}) {
    AnswerSetupDialog(name);
    form->NCreateJournalClick();
  }
  EXPECT_EQ(Ini().ReadString("Report", "UserJournal1", ""), "Первый");
  EXPECT_EQ(Ini().ReadString("Report", "UserJournal3", ""), "Третий");
  EXPECT_EQ(Ini().ReadInteger("Report", "UserJournalHours2", 0), 24);
  ASSERT_TRUE(TreeItem("Третий"));
  EXPECT_EQ(form->Caption(), "MovraFax: Журнал [Отчет: Третий]");

  // Renamed in place; an empty name keeps the old one.
  QTreeWidgetItem* second = TreeItem("Второй");
  ASSERT_TRUE(second);
  // Setting the text raises the same item change as typing in the tree, so the window's handler
  // runs inside this call. Two spaces count as an empty name, and the old text is put back.
  second->setText(0, "  ");
  EXPECT_EQ(second->text(0).toStdString(), "Второй");
  second->setText(0, "Другой");
  EXPECT_EQ(Ini().ReadString("Report", "UserJournal2", ""), "Другой");

  // Deleting the second of three: the third moves up, its keys with it; the last number's keys go.
  Ini().WriteInteger("Report", "UserJournalMask3", 12345);
  // 48 differs from the 24 a new journal gets, and 12345 from the default of 0 used when reading.
  // Found under number 2 later, they prove that the values moved and were not made anew.
  Ini().WriteInteger("Report", "UserJournalHours3", 48);
  // The deletion takes the journal from the tree's current item, so the item is made current
  // before each call.
  form->JournalTree()->setCurrentItem(TreeItem("Другой"));
  // The message box double reads this member each time a box appears, so it must be set before the
  // click.
  answer = kx::mrNo;
  form->NDeleteJournalClick();
  EXPECT_TRUE(TreeItem("Другой")) << "No keeps it";
  answer = kx::mrYes;
  form->JournalTree()->setCurrentItem(TreeItem("Другой"));
  form->NDeleteJournalClick();
  EXPECT_EQ(Texts().back(), "Удалить отчет \"Другой\"?");
  EXPECT_FALSE(TreeItem("Другой"));
  kx::TIniFile ini(Data() + "movrafax.ini");
  EXPECT_EQ(ini.ReadString("Report", "UserJournal1", ""), "Первый");
  EXPECT_EQ(ini.ReadString("Report", "UserJournal2", ""), "Третий");
  EXPECT_EQ(ini.ReadInteger("Report", "UserJournalMask2", 0), 12345);
  EXPECT_EQ(ini.ReadInteger("Report", "UserJournalHours2", 0), 48);
  // The last number's keys must really be gone. Left behind, they would still describe a third
  // journal after only two remain.
  EXPECT_FALSE(ini.ValueExists("Report", "UserJournal3"));
  EXPECT_FALSE(ini.ValueExists("Report", "UserJournalMask3"));
  EXPECT_FALSE(ini.ValueExists("Report", "UserJournalHours3"));
  // The full list of items in tree order, group headings included, so a misplaced or doubled item
  // is noticed as well as a missing one.
  EXPECT_EQ(TreeTexts(), (std::vector<std::string>{"Журнал", "Общий", "Встроенные отчеты", "Входящие сессии",
                                                   "Исходящие сессии", "Новые сообщения", "Принятые сообщения",
                                                   "Отправленные сообщения", "Настраиваемые отчеты", "Первый",
                                                   "Третий", "Создать новый"}));
  EXPECT_EQ(form->CurrentJournal, kJournalGeneral);
}

TEST_F(LogBookWindow, DeletingRowsRewritesTheLogBookAndOffersTheirFiles) {
  const std::string fax = MessageFile("f.tif");
  Write({{"1", 0, 0, "", 1}, {"2", 0, 0, fax, 2}, {"3", 0, 0, "", 3}, {"4", 0, 0, "", 4}});
  Start();
  QAbstractItemModelTester tester(form->Model1(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  // These rows are phones 2 and 3. Only phone 2 names a file, so the deletion has exactly one file
  // to deal with.
  form->SelectRows({1, 2}, 1);
  form->ListView1()->setFocus();
  answer = kx::mrNo;
  QTest::keyClick(form->ListView1(), Qt::Key_Delete);
  EXPECT_EQ(Phones(ReadBack().records).size(), 4u) << "No deletes nothing";
  answer = kx::mrYes;
  // Drops the question that was answered No, so that boxes[0] is the first question of the second
  // try.
  boxes.clear();
  QTest::keyClick(form->ListView1(), Qt::Key_Delete);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0].text, "Удалить отмеченные записи?");
  EXPECT_EQ(boxes[0].caption, "Подтверждение");
  // ReadBack reads the log book from disk, while the next check reads the list; both must have
  // lost the same two records.
  EXPECT_EQ(Phones(ReadBack().records), (std::vector<std::string>{"1", "4"}));
  EXPECT_EQ(Column(colPhone), (std::vector<std::string>{"1", "4"}));
  // Row 1 now holds phone 4, the row that moved up into the place of the first deleted one.
  EXPECT_EQ(form->SelectedRows(), std::vector<int>{1});
  EXPECT_FALSE(fs::exists(fax)) << "the one file of the deleted rows goes with them";
}

TEST_F(LogBookWindow, ClientModeWithoutTheNetworkLibrariesWarnsAndChangesNothing) {
  TMainProgramStandIn mainProgram;
  Ini().WriteBool("User", "Client", true);
  Write({{"1", 0, 0, "", 1}});
  Start();
  const std::vector<std::string> texts = Texts();
  // The warnings of a start are caught by the message box double from SetUp. A client asks for
  // libkxnetcl.so and libkxusers.so but not for the server's library.
  EXPECT_THAT(texts, Contains("Ошибка при загрузке libkxnetcl.so"));
  EXPECT_THAT(texts, Contains("Ошибка при загрузке libkxusers.so"));
  EXPECT_THAT(texts, Not(Contains("Ошибка при загрузке libkxserv.so")));
  EXPECT_TRUE(form->Rows1.empty()) << "a client fetches the list from the server";
  EXPECT_EQ(form->UsersTree()->topLevelItemCount(), 0);
  QTest::qWait(300);
  SaveGrab(*form, "logbook-client-ru");
  // A row as a fetched list would give one.
  form->Rows1 = {RowCacheEntry{}};
  form->Rows1[0].RecordNumber = 1;
  form->Rows1[0].Serial = 1;
  // Rows1 was filled without the model's knowledge, so the model has to be reset before a row can
  // be selected in the view.
  form->Model1()->Reset(&form->Rows1, &form->Built, true);
  form->SelectRows({0}, 0);
  boxes.clear();
  form->ActionDeleteStringExecute();
  // Exactly one box: the missing connection is reported in place of the question whether to
  // delete.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Нет соединения с сервером");
  EXPECT_EQ(boxes[0].caption, "Ошибка");
  // The window is closed and destroyed before the log book is read, so that the check also covers
  // what closing does.
  form->close();
  form.reset();
  EXPECT_EQ(Phones(ReadBack().records), std::vector<std::string>{"1"}) << "a client leaves the log book alone";
}

TEST_F(LogBookWindow, ServerModeWarnsOfItsLibrariesAndShowsTheDeletedRecordsJournal) {
  Ini().WriteBool("Server", "Server", true);
  // The second record is already marked as deleted. It must be the only one listed in the deleted
  // records' journal opened below.
  Write({{"1", 0, 0, "", 1}, {"2", kFlagMarkedDeleted, 0, "", 2}});
  Start();
  const std::vector<std::string> texts = Texts();
  EXPECT_THAT(texts, Contains("Ошибка при загрузке libkxusers.so"));
  EXPECT_THAT(texts, Contains("Ошибка при загрузке libkxserv.so"));
  EXPECT_THAT(texts, Not(Contains("Ошибка при загрузке libkxnetcl.so")));
  // The timer's handler is called directly, so the test neither waits nor needs a test clock.
  for (int i = 0; i < 3; ++i) form->Timer1Timer();
  ASSERT_GE(form->UsersTree()->topLevelItemCount(), 3);
  EXPECT_EQ(form->UsersTree()->topLevelItem(0)->text(0).toStdString(), "Не фильтровать");
  EXPECT_EQ(form->UsersTree()->topLevelItem(1)->text(0).toStdString(), "Сервер");
  form->SelectJournal(kJournalDeleted);
  EXPECT_EQ(Column(colPhone), std::vector<std::string>{"2"});
  QTest::qWait(300);
  SaveGrab(*form, "logbook-server-ru");
}

TEST_F(LogBookWindow, ClosingWritesTheWindowsKeys) {
  Write({{"1", 0, 0, "", 1}});
  Start();
  // The journal and the grid are both changed from how the window starts, so that closing has
  // something to write that can be told from the defaults.
  form->SelectJournal(kJournalIncoming);
  form->findChild<QAction*>("NGrid")->setChecked(false);
  form->close();
  form.reset();
  kx::TIniFile ini(Data() + "movrafax.ini");
  EXPECT_EQ(ini.ReadInteger("Report", "LatestViewJournal", 0), kJournalIncoming);
  // The default passed here is true, so a key that was never written fails the check just as a
  // wrong value does.
  EXPECT_FALSE(ini.ReadBool("Report", "ShowGrid", true));
  EXPECT_TRUE(ini.ValueExists("Report", "JournalWindowWidth"));
  EXPECT_TRUE(fs::exists(LogBook()));

  // The next start opens that journal.
  Start();
  EXPECT_EQ(form->CurrentJournal, kJournalIncoming);
}

TEST_F(LogBookWindow, TheLanguageFileNamesEveryText) {
  UseEnglish();
  Write({{"1", 0, 0, "", 1}});
  Start();
  EXPECT_EQ(form->Caption(), "MovraFax: Log book [General]");
  form->close();
  form.reset();
  Ini().WriteString("User", "Language", "Russian");
  Start();
  // The Russian texts return although English.lng still lies in the data folder: the Language key
  // decides, not the presence of the file.
  EXPECT_EQ(form->Caption(), "MovraFax: Журнал [Общий]");
  UseEnglish();
  // The running window takes the new language during this call, from the key that UseEnglish has
  // just written and without a restart.
  platform::SendMessage(form->WindowId(), WM_LANGUAGE_CHANGED, 0, 0);
  EXPECT_EQ(form->Caption(), "MovraFax: Log book [General]");
}

// A user who never chose a language: the locale's is taken, with the file shipped beside the
// programs, and the bound libraries' texts (the status bar's result) come in the same language.
TEST_F(LogBookWindow, AnEnglishLocaleWithoutALanguageKeyReadsTheProgramFoldersFile) {
  kx::testing::TEnglishLocale locale;
  // A precondition of the test: with no language file in the data folder, the English texts can
  // only come from the programs' folder.
  ASSERT_FALSE(fs::exists(Data() + "English.lng"));
  Write({{"1", 0, 0, "", 1}});
  Start();
  EXPECT_EQ(form->Caption(), "MovraFax: Log book [General]");
  form->SelectRows({0}, 0);
  QApplication::processEvents();
  const std::string status = form->findChild<QLabel*>("StatusPanel0")->text().toStdString();
  // Needed beside the next check, since all_of is true for an empty text.
  EXPECT_FALSE(status.empty());
  // In UTF-8 each Cyrillic letter is made of bytes from 0x80 up. The cast matters where char is
  // signed: such bytes would be negative there and pass as smaller than 0x80.
  EXPECT_TRUE(std::all_of(status.begin(), status.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
      << "Cyrillic in the English window's status bar: " << status;
  SaveGrab(*form, "logbook-locale-en");
}

// The search moves the selection of the main list: the details panel and the status bar follow.
TEST_F(LogBookWindow, TheDetailsFollowTheRowTheSearchSelects) {
  Write({{"1230", 0, 0, "", 1}, {"4560", 0, 0, "", 2}, {"7777", 0, 0, "", 3}});
  Start();
  form->findChild<QAction*>("ActionDop")->setChecked(true);
  form->ActionDopExecute();
  form->SelectRows({0}, 0);
  // Brings the details to row 0 first, so that the change to 4560 later can only come from the
  // search.
  form->RefreshCurrentRecord();
  QLabel* phone = form->DetailsPanel()->findChild<QLabel*>("lbPhone");
  ASSERT_TRUE(phone);
  EXPECT_EQ(phone->text().toStdString(), "1230");
  form->ActionSearchExecute();
  TSearDlg* dialog = form->SearchDialog();
  ASSERT_TRUE(dialog);
  dialog->Edit(sfPhone)->setText("4560");
  // The dialog opens filled from the current record, date included. With the switch off, the phone
  // is left to decide the match.
  dialog->Switch(sfDate)->setChecked(false);
  dialog->findChild<QPushButton*>("OKBtn")->click();
  ASSERT_EQ(SelectedSerials(), std::vector<int32_t>{form->Rows1[1].Serial});
  // RefreshCurrentRecord is deliberately not called again here: the panel has to follow the
  // selection by itself.
  EXPECT_EQ(phone->text().toStdString(), "4560") << "the details show the row the search selected";
  SaveGrab(*form, "logbook-search-details-ru");
}

// The incoming and outgoing journals' images point as the rows' marks do.
TEST_F(LogBookWindow, TheTreesArrowsPointAsTheRowsDo) {
  TLogRecord in = MakeRecord({"1", 0, 0, "", 1});
  TLogRecord out = MakeRecord({"2", 0, 0, "", 2});
  out.Flags = static_cast<uint16_t>(out.Flags | kLogFlagOutgoing);
  WriteRecords({in, out});
  Start();
  const std::vector<std::string> dates = Column(colDate);
  ASSERT_EQ(dates.size(), 2u);
  for (size_t row = 0; row < dates.size(); ++row) {
    const bool outgoing = form->Rows1[row].Flags & kLogFlagOutgoing;
    // A date cell begins with the mark and a space, as in "> 05.03.2024", so its first two
    // characters are compared. Tree image 7 belongs to outgoing rows and 6 to incoming ones.
    EXPECT_EQ(dates[row].substr(0, 2), std::string(TreeImageMark(outgoing ? 7 : 6)) + " ") << dates[row];
  }
  // The loop only proves that tree and rows agree. This fixes one mark by its character, so that
  // both being turned round together would fail.
  EXPECT_EQ(std::string(TreeImageMark(6)), ">");
  SaveGrab(*form->JournalTree(), "logbook-tree-ru");
}

TEST_F(LogBookWindow, HelpOpensItsPagesAndTheHelpButtonItsMenu) {
  std::vector<int> opened;
  auto& opener = kx::TGenTipsBox::HelpOpener();
  // The opener is shared beyond this test, and the one set next refers to a local vector. The
  // previous one is kept so that it can be put back at the end.
  const auto previous = opener;
  opener = [&](int context) { opened.push_back(context); };
  Write({{"1", 0, 0, "", 1}});
  Start();
  QTest::keyClick(form.get(), Qt::Key_F1);
  form->findChild<QAction*>("ActionHelpContext")->trigger();
  form->findChild<QAction*>("N12")->trigger();
  EXPECT_EQ(opened, (std::vector<int>{59, 47, 59}));
  auto* help = form->findChild<QMenu*>("pmHelp");
  ASSERT_TRUE(help);
  // Russian goes first because the window starts in it; the second pass switches the same window
  // to English while it is open.
  for (const bool english : {false, true}) {
    if (english) {
      UseEnglish();
      platform::SendMessage(form->WindowId(), WM_LANGUAGE_CHANGED, 0, 0);
    }
    QTest::mouseClick(form->findChild<QToolButton*>("tbAbout"), Qt::LeftButton);
    // The wait runs the event loop, which the menu needs to appear, and gives up after 2 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return help->isVisible(); }, 2000));
    QStringList texts;
    for (QAction* a : help->actions())
      if (!a->isSeparator()) texts << a->text();
    EXPECT_EQ(texts, english ? QStringList({"Help", "Contents", "About"}) : QStringList({"Справка", "Содержание", "О программе"}));
    kx::testing::SaveGrab(*help, english ? "logbook-help-menu-en" : "logbook-help-menu-ru");
    kx::testing::SaveGrab(*form, english ? "logbook-help-en" : "logbook-help-ru");
    // Closed so that the click of the next pass opens the menu anew with the texts of the other
    // language.
    help->close();
  }
  opener = previous;
}

TEST_F(LogBookWindow, TheSearchCollectsSelectsNarrowsAndGoesToARow) {
  Write({{"1230", 0, 0, "", 1}, {"4560", 0, 0, "", 2}, {"1239", 0, 0, "", 3}, {"7777", 0, 0, "", 4}});
  Start();
  QAbstractItemModelTester tester(form->Model2(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  form->SelectRows({0}, 0);
  form->ActionSearchExecute();
  TSearDlg* dialog = form->SearchDialog();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->windowTitle().toStdString(), "Поиск");
  EXPECT_EQ(dialog->Edit(sfPhone)->text().toStdString(), "1230") << "the current record fills the edits";
  EXPECT_EQ(dialog->Edit(sfDate)->text().toStdString(), "05.03.2024");
  EXPECT_TRUE(dialog->Switch(sfDate)->isChecked());
  EXPECT_FALSE(dialog->Switch(sfTo)->isChecked()) << "an empty edit is off";
  EXPECT_EQ(dialog->Edit(sfResult)->text().toStdString(), "");
  // Semicolons separate alternatives, and each matches a part of the number: 123 finds 1230 and
  // 1239, 456 finds 4560, and 7777 is left out, which gives the 3 rows below.
  dialog->Edit(sfPhone)->setText("123; 456");
  dialog->Switch(sfDate)->setChecked(false);
  dialog->findChild<QPushButton*>("OKBtn")->click();
  EXPECT_FALSE(form->SearchDialog());
  EXPECT_EQ(form->Rows2.size(), 3u);
  EXPECT_TRUE(form->SearchPanel()->isVisibleTo(form.get()));
  EXPECT_EQ(form->SelectedRows(), (std::vector<int>{0, 1, 2})) << "the matching rows are selected";
  EXPECT_EQ(form->StatusPanel(1)->text().toStdString(), " Число записей: 3/4 ");
  EXPECT_EQ(Ini().ReadString("LBSearch", "Phone", ""), "123; 456");
  // Each field has the bit of its number in CheckMask. Only the phone and date bits are looked at:
  // the phone was on and the date was switched off, so just the phone's bit may be set.
  EXPECT_EQ(Ini().ReadInteger("LBSearch", "CheckMask", 0) & ((1 << sfPhone) | (1 << sfDate)), 1 << sfPhone);
  QTest::qWait(200);
  SaveGrab(*form, "logbook-search-results-ru");

  // From the results list the search narrows them.
  form->activateWindow();
  form->ListView2()->setFocus();
  QApplication::processEvents();
  // MainListActive tells the search which list it works on, so the focus must have reached the
  // results before the dialog is opened.
  ASSERT_FALSE(form->MainListActive) << "the results list has the focus";
  form->ActionSearchExecute();
  ASSERT_TRUE(form->SearchDialog());
  // Of the three results 1230 and 4560 contain a 0 and 1239 does not, so two remain.
  form->SearchDialog()->Edit(sfPhone)->setText("0");
  form->SearchDialog()->Switch(sfDate)->setChecked(false);
  form->SearchDialog()->findChild<QPushButton*>("OKBtn")->click();
  ASSERT_EQ(form->Rows2.size(), 2u);
  EXPECT_EQ(form->Rows2[0].Serial, 1);
  EXPECT_EQ(form->Rows2[1].Serial, 2);

  // Go to: the main list's row of the current result.
  form->ListView2()->setFocus();
  // Row 1 of the results is the record with serial 2. The button must find that record in the main
  // list and select it there.
  form->ListView2()->setCurrentIndex(form->Model2()->index(1, 0));
  QApplication::processEvents();
  form->findChild<QToolButton*>("sbGoTo")->click();
  EXPECT_TRUE(form->MainListActive);
  EXPECT_EQ(SelectedSerials(), std::vector<int32_t>{2});

  // Select marks the rows and keeps the panel as it was; the count is of the selected rows.
  form->findChild<QToolButton*>("sbClose3")->click();
  EXPECT_FALSE(form->SearchPanel()->isVisibleTo(form.get()));
  form->ActionSearchExecute();
  form->SearchDialog()->Edit(sfPhone)->setText("7777");
  form->SearchDialog()->Switch(sfDate)->setChecked(false);
  form->SearchDialog()->findChild<QPushButton*>("bbSelect")->click();
  EXPECT_EQ(form->SelectedRows(), std::vector<int>{3});
  EXPECT_FALSE(form->SearchPanel()->isVisibleTo(form.get()));
  EXPECT_EQ(form->StatusPanel(1)->text().toStdString(), " Число записей: 1/4 ");

  // Every edit empty: Find changes nothing.
  form->ActionSearchExecute();
  // The dialog comes up filled from the current record, so every edit is emptied by its number,
  // from 0 up to the field count.
  for (int tag = 0; tag < kSearchFieldCount; ++tag) form->SearchDialog()->Edit(tag)->clear();
  form->SearchDialog()->findChild<QPushButton*>("OKBtn")->click();
  EXPECT_EQ(form->SelectedRows(), std::vector<int>{3});
  EXPECT_FALSE(form->SearchPanel()->isVisibleTo(form.get()));

  // Cancel keeps the settings.
  Ini().WriteString("LBSearch", "Phone", "kept");
  form->ActionSearchExecute();
  form->SearchDialog()->Edit(sfPhone)->setText("999");
  form->SearchDialog()->findChild<QPushButton*>("CancelBtn")->click();
  // The value written just before the dialog was opened is still there, so 999 was not stored.
  EXPECT_EQ(Ini().ReadString("LBSearch", "Phone", ""), "kept");
}

TEST_F(LogBookWindow, AskedForTheSearchItOpensItWithTheStoredCriteria) {
  Write({{"1230", 0, 0, "", 1}, {"4560", 0, 0, "", 2}});
  // The criteria are stored before the start. The phone must come back into the dialog, while the
  // stored date must not.
  Ini().WriteString("LBSearch", "Phone", "456");
  Ini().WriteString("LBSearch", "DateStr", "01.01.2020");
  Start();
  form->SelectJournal(kJournalIncoming);
  platform::SendMessage(form->WindowId(), WM_LOGBOOK_SHOW_SEARCH, 0, 0);
  // The message switches to the general journal at once, but the dialog itself is opened by the
  // next run of the timer's handler, called below.
  EXPECT_EQ(form->CurrentJournal, kJournalGeneral);
  form->Timer1Timer();
  ASSERT_TRUE(form->SearchDialog());
  EXPECT_EQ(form->SearchDialog()->Edit(sfPhone)->text().toStdString(), "456");
  EXPECT_EQ(form->SearchDialog()->Edit(sfDate)->text().toStdString(), "") << "the date text is not read back";
  EXPECT_NE(platform::FindWindow(kSearchDialogClass), 0u);
}

// Pictures of the window and its forms in both languages: a list with both shades and a colour
// of the journal's, the journal tree with user journals, the journal settings and the search.
void GrabAll(LogBookWindow& test, TMainWindowLB& form, const std::string& language) {
  QTest::qWait(300);
  SaveGrab(form, "logbook-general-" + language);
  form.SelectJournal(kJournalIncoming);
  QTest::qWait(200);
  SaveGrab(form, "logbook-incoming-" + language);
  form.SelectJournal(kJournalGeneral);
  // Queued before NCreateJournalClick, which does not return while its dialog is open. The
  // language is captured by value, and reject closes the dialog without making a journal, so the
  // tree is the same for the next pictures.
  QTimer::singleShot(0, [language] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_TRUE(dialog);
    QTest::qWait(100);
    SaveGrab(*dialog, "logbook-setup-" + language);
    dialog->reject();
  });
  form.NCreateJournalClick();
  form.ActionSearchExecute();
  // The search dialog is not modal: the call above has returned and the dialog is still open for
  // its picture.
  ASSERT_TRUE(form.SearchDialog());
  QTest::qWait(200);
  SaveGrab(*form.SearchDialog(), "logbook-search-" + language);
  form.SearchDialog()->reject();
  (void)test;
}

// Spreads the cases a picture should show over six records: odd ones are outgoing, number 1 is
// sent from here, number 3 is busy and has no file, number 4 is new.
std::vector<TLogRecord> ShowcaseRecords(const std::string& data) {
  std::vector<TLogRecord> records;
  const char* phones[] = {"+7 495 123-45-67", "84951112233", "201", "+7 812 000-11-22", "305", "84957654321"};
  for (int i = 0; i < 6; ++i) {
    TLogRecord record = Fax(phones[i], i, i == 3 ? 16 : 0, static_cast<uint16_t>(i + 1), 14400);
    if (i % 2) record.Flags |= kLogFlagOutgoing;
    if (i == 1) record.Flags |= kLogFlagSentFromHere;
    if (i == 4) record.Flags |= kLogFlagNew;
    kx::SetFieldText(record.RemoteId, "MOVRA " + std::to_string(i));
    if (i != 3) kx::SetFieldText(record.FileName, data + "In/m" + std::to_string(i) + ".tif");
    records.push_back(record);
  }
  // A copy of the last record without a file: it has the same time, phone and flags, and so gives
  // a second row beside the one with the file.
  TLogRecord second = records[5];
  kx::SetFieldText(second.FileName, "");
  records.push_back(second);
  return records;
}

TEST_F(LogBookWindow, PicturesInRussianAndEnglish) {
  for (int i = 0; i < 6; ++i) MessageFile("m" + std::to_string(i) + ".tif");
  Ini().WriteString("Report", "UserJournal1", "Отчет 1");
  // The user journal and the colour are in the settings before the first start, and they stay
  // there for the English pass, so both sets of pictures show the same content.
  Ini().WriteInteger("Report", "Color1", 0xE0FFE0);
  WriteRecords(ShowcaseRecords(Data()));
  Start();
  GrabAll(*this, *form, "ru");
  form->close();
  form.reset();
  // Switched only after the Russian window is destroyed; the second Start then builds a whole
  // window in English.
  UseEnglish();
  Start();
  GrabAll(*this, *form, "en");
  EXPECT_TRUE(fs::exists(std::string(KX_BINARY_DIR) + "/test-artifacts/logbook-general-en.png"));
}

}  // namespace
}  // namespace logbook
