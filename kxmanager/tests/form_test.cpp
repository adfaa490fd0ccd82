// The manager's window, offscreen, driven as a user would: its start-up with the real libraries,
// the tree and the list with real folder watching, erasing to the trash, a received message
// shown on the engine's request with its page compared with libtiff's decode, the film strip.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <set>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDropEvent>
#include <QUrl>
#include <QMimeData>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QListView>
#include <QMenu>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QHeaderView>
#include <QTreeView>
#include <QTreeWidget>
#include <QWheelEvent>

#include "client/common/desktop_app.h"
#include "client/common/gen_tips_box.h"
#include "client/common/log_book_file.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/short_string.h"
#include "client/common/tests/tool_bar_checks.h"
#include "client/common/tests/tool_output.h"
#include "kxmanager/editor/edit_frame.h"
#include "kxmanager/manager_libraries.h"
#include "kxmanager/manager_main_form.h"
#include "kxmanager/manager_messages.h"
#include "kxmanager/page_screen.h"
#include "kxmanager/page_viewer.h"
#include "kxmanager/tests/manager_fixture.h"
#include "kxmanager/tests/qt_app.h"
#include "kxmanager/tests/voice_fixture.h"
#include "kxmanager/voice_panel.h"
#include "kxmanager/editor/new_fax_form.h"
#include "kxmanager/tests/window_fixture.h"
#include "platform/ini/ini.h"
#include "platform/lock/write_mark.h"
#include "platform/codepage/codepage.h"
#include "platform/gdi/bitmap.h"
#include "platform/msg/msg.h"

namespace kxmanager {
namespace {

using namespace testing;

// The square that WriteFaxTiff is given for nearly all the test pages: left 200, top 300, side
// 200, so on page 1 it covers columns 200 to 400 and rows 300 to 500. On later pages it stands 100
// rows lower per page, so page 3 has it at rows 500 to 700. The pixel checks further down are
// worked out from these numbers; a change here moves their expected points.
constexpr TSquare kSquare{200, 300, 200};

// Takes the names from the form's own list of items and sorts them, so the result can be compared
// without regard to the sort order the list view has at that moment. It therefore says what is
// listed, not in which order it is shown.
std::vector<std::string> ListedNames(const TManagerMainForm& form) {
  std::vector<std::string> names;
  for (const TShellItem& item : form.ShellItems) names.push_back(item.FileName);
  std::sort(names.begin(), names.end());
  return names;
}

// Holds one manager window and takes the place of the message boxes for the length of a test. A
// box the form raises is recorded in boxes and answered at once with Yes, so nothing blocks and a
// test can check the text, the number of questions, or that there were none. Tests call Start
// after they have put files and settings in place, because the form reads these as it starts. A
// test that needs other answers sets its own double; TearDown puts back the one from before SetUp.
class ManagerFormTest : public ::testing::Test, public PrivateSuite {
 protected:
  // The argument goes on to PrivateSuite and decides which open library the manager finds. It is a
  // constructor argument because the base is built before SetUp runs; ManagerWithoutOpenDialog
  // uses it to ask for a missing library.
  explicit ManagerFormTest(TOpenLibrary open = TOpenLibrary::StandIn) : PrivateSuite(open) {}
  void SetUp() override {
    Units();
    // Setting a double returns the one it replaces, which is kept for TearDown. The lambda
    // captures this and writes to boxes, so it must not stay installed after the fixture is gone.
    previous_ = kx::SetMessageBoxDouble([this](const kx::TMessageBoxRequest& box) {
      boxes.push_back(box);
      return kx::mrYes;
    });
  }
  void TearDown() override {
    // The form goes first, while the double is still in place, so that a box raised as the window
    // is destroyed is answered and does not wait for a user.
    form.reset();
    kx::SetMessageBoxDouble(previous_);
  }
  // The window up and its first tick done.
  void Start(const std::vector<std::string>& arguments = {}) {
    // The assignment builds the new form before it destroys an old one, so two managers would
    // exist for a moment. Tests that start a second time therefore call form.reset() first.
    form = std::make_unique<TManagerMainForm>();
    ASSERT_TRUE(form->FormCreate(arguments));
    // This comes after FormCreate, so it overrides whatever size the form took from the settings.
    // Tests about the first start's size create the form themselves and do not call Start.
    form->resize(900, 700);
    form->show();
    // The wait runs the event loop until the form clears FirstTick, for at most five seconds.
    // Tests look at the list and the shown document straight after Start and count on this.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->FirstTick; }, 5000));
  }
  // Owned by the fixture. Pointers a test has got from findChild belong to this window and die
  // with it, so they have to be looked up again after a reset and a new Start.
  std::unique_ptr<TManagerMainForm> form;
  // The requests in the order they were raised. Nothing clears them between two starts in one
  // test; a test that counts from a certain point clears the vector itself.
  std::vector<kx::TMessageBoxRequest> boxes;
  kx::TMessageBoxDouble previous_;
};

TEST_F(ManagerFormTest, StartsWithItsWindowClassCaptionTreeAndTheInboxListed) {
  ASSERT_TRUE(WriteFaxTiff(Inbox() + "f0000001.tif", 1, 1100, false, kSquare));
  Start();
  EXPECT_TRUE(boxes.empty()) << boxes.front().text;
  EXPECT_EQ(platform::FindWindow(kManagerWindowClass, "MovraFax: Менеджер сообщений"), form->WindowId());
  EXPECT_EQ(form->ListedFolder, Inbox());
  EXPECT_EQ(ListedNames(*form), std::vector<std::string>{"f0000001.tif"});
  // Started without a file: the selected message is shown.
  EXPECT_EQ(form->windowTitle().toStdString(), "MovraFax: Менеджер сообщений - [f0000001.tif]");
  EXPECT_EQ(platform::GetWindowText(form->WindowId()), form->windowTitle().toStdString());
  auto* tree = form->findChild<QTreeWidget*>("TreeView");
  ASSERT_NE(tree, nullptr);
  QStringList texts;
  // The iterator goes through the tree with a parent before its children and the children from top
  // to bottom, so this one list checks the names and their order: the root, its six folders, and
  // the add node inside the last of them.
  for (QTreeWidgetItemIterator it(tree); *it; ++it) texts << (*it)->text(0);
  EXPECT_EQ(texts, (QStringList{"Папки", "Входящие", "Исходящие", "Служебные", "Шаблоны титульных листов", "Печати",
                                "Пользовательские", "Добавить"}));
  ASSERT_NE(tree->currentItem(), nullptr);
  EXPECT_EQ(tree->currentItem()->text(0), "Входящие");
  SaveGrab(form.get(), "manager-started");
}

TEST_F(ManagerFormTest, AFaxCopiedIntoTheInboxAppearsWithinASecondAndNoneWhileWatchingIsPaused) {
  Start();
  const std::string source = objects_.folder().path() + "/source.tif";
  ASSERT_TRUE(WriteFaxTiff(source, 1, 1100, false, kSquare));
  QTest::qWait(700);  // the watcher arms itself half a second after the first listing

  fs::copy_file(source, Inbox() + "copied.tif");
  // The limit of 1000 ms is part of what is tested. The wait ends as soon as the name is there, so
  // a long limit here would let a slow watcher pass.
  EXPECT_TRUE(QTest::qWaitFor([&] { return ListedNames(*form) == std::vector<std::string>{"copied.tif"}; }, 1000));

  form->NotificationThread.WatchPaused = true;
  // The pause gets 600 ms to take hold before the next file is copied, so that the copy falls well
  // inside it.
  QTest::qWait(600);
  fs::copy_file(source, Inbox() + "while-paused.tif");
  // Longer than the second in which an unpaused copy has to be listed, so a name still absent now
  // was held back by the pause and is not merely late.
  QTest::qWait(1500);
  EXPECT_EQ(ListedNames(*form), std::vector<std::string>{"copied.tif"}) << "listed while watching was paused";
  form->NotificationThread.WatchPaused = false;
  // Nothing changes in the folder after the pause ends. The file copied meanwhile has to be found
  // all the same, so changes made during a pause must not be lost.
  EXPECT_TRUE(QTest::qWaitFor([&] { return ListedNames(*form).size() == 2; }, 4000)) << "not listed after the pause";

  // A fax the engine is still writing appears when its writer lets go of it.
  platform::FileWriteMark arriving;
  fs::copy_file(source, Inbox() + "f0000002.tif");
  ASSERT_TRUE(arriving.Hold(Inbox() + "f0000002.tif"));
  // Opens the file for appending and closes it with nothing added. The size stays the same, but
  // another writer has come and gone while the mark is held, and the mark alone must keep the file
  // off the list.
  std::ofstream(Inbox() + "f0000002.tif", std::ios::app) << "";
  QTest::qWait(1200);
  EXPECT_EQ(ListedNames(*form).size(), 2u) << "a fax still arriving was listed";
  arriving.Release();
  // No write follows the release, so letting go of the mark has to be enough to bring the file
  // into the list.
  EXPECT_TRUE(QTest::qWaitFor([&] { return ListedNames(*form).size() == 3; }, 1000));
}

TEST_F(ManagerFormTest, DeleteSendsTheMessageToTheTrashAndShowsTheNextOne) {
  ASSERT_TRUE(WriteFaxTiff(Inbox() + "a.tif", 1, 1100, false, kSquare));
  ASSERT_TRUE(WriteFaxTiff(Inbox() + "b.tif", 1, 1100, false, kSquare));
  Start();
  ASSERT_EQ(form->Viewer.DocInfo.CurrentFileName, "a.tif");
  form->findChild<QAction*>("ActionErase")->trigger();
  EXPECT_FALSE(fs::exists(Inbox() + "a.tif"));
  EXPECT_TRUE(fs::exists(TrashFiles() + "a.tif"));
  // The desktop trash keeps two parts for a file: the file itself under files, and an entry of the
  // same name with .trashinfo added under info, from which a file manager can restore it. Both
  // have to be there for a proper move to the trash.
  EXPECT_TRUE(fs::exists(TrashFiles() + "../info/a.tif.trashinfo"));
  ASSERT_EQ(boxes.size(), 1u) << "the user is asked first; " << boxes.back().text;
  // The next message is shown from the event loop and not inside the trigger, hence the wait.
  // After it the erased name must be gone from the list too.
  EXPECT_TRUE(QTest::qWaitFor([&] { return form->Viewer.DocInfo.CurrentFileName == "b.tif"; }, 2000));
  EXPECT_EQ(ListedNames(*form), std::vector<std::string>{"b.tif"});

  // Answering No keeps the message and its entry.
  kx::SetMessageBoxDouble([](const kx::TMessageBoxRequest&) { return kx::mrNo; });
  form->findChild<QAction*>("ActionErase")->trigger();
  // Gives a removal that runs late from the event loop the time to happen; without the wait the
  // checks below could pass too early.
  QTest::qWait(200);
  EXPECT_TRUE(fs::exists(Inbox() + "b.tif"));
  EXPECT_EQ(ListedNames(*form), std::vector<std::string>{"b.tif"});
}

TEST_F(ManagerFormTest, TheEnginesRequestShowsTheReceivedFaxItsPagesAndClearsItsNewMark) {
  Start();
  const std::string fax = Inbox() + "f0000007.tif";
  ASSERT_TRUE(WriteFaxTiff(fax, 3, 2200, true, kSquare));
  // The log book holds the reception, marked new.
  fs::create_directories(data_ + "Service");
  // Header and record start zeroed, so fields that are not named here are zero in the file. The
  // header's serial of 1 agrees with the one record that follows.
  TLogBookHeader header{};
  header.LastSerial = 1;
  header.NextSlot = 1;
  TLogRecord record{};
  record.Serial = 1;
  record.Flags = kLogFlagNew;
  // Copies at most one byte less than the field holds. The record was zeroed, so the last byte
  // stays 0 and the name is terminated even when a long path is cut.
  std::strncpy(record.FileName, fax.c_str(), sizeof record.FileName - 1);
  // The stream is a temporary and closes at the end of this statement, so the log book is complete
  // on disk before the request is posted.
  std::ofstream(kx::LogBookPath(data_), std::ios::binary) << kx::LogBookBytes(header, {record});

  // The window message has room for two numbers only, so the path travels through the settings
  // file. It must be written before the message is posted, or the manager would read an older name
  // or none.
  platform::IniFile(data_ + "movrafax.ini").WriteString("View", "OpenFile", fax);
  ASSERT_TRUE(platform::PostMessage(platform::FindWindow(kManagerWindowClass), WM_OPEN_VIEW_FILE, 1, 0));
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->Viewer.DocInfo.CurrentFileName == "f0000007.tif"; }, 3000));
  EXPECT_TRUE(form->windowTitle().endsWith("f0000007.tif]"));
  EXPECT_EQ(form->findChild<QLabel*>("lbPage")->text(), "Стр. 1 из 3");
  // The thumbnails have to be complete before the film strip is used below, since paging with the
  // strip stops at the pages made so far.
  EXPECT_TRUE(QTest::qWaitFor([&] { return form->Viewer.DocInfo.Thumbnails.size() == 3; }, 5000));
  EXPECT_TRUE(form->findChild<QWidget*>("FilmPanel")->isVisible());

  // The screen at 50 % from the page's top left, against libtiff's decode reduced alike.
  form->SetScaleIndex(2);
  QWidget* screen = form->findChild<QWidget*>("pbScreen");
  QTest::qWait(50);
  const QImage grab = screen->grab().toImage().convertToFormat(QImage::Format_Grayscale8);
  SaveGrab(form.get(), "manager-received-fax");
  const TGreyPage reference = Reduced(DecodeWithLibtiff(fax, 1), 50);
  // Only the part that both pictures have is compared, as the screen may be smaller or larger than
  // the reduced page. The check on the width keeps a tiny overlap from passing as a match.
  const int w = std::min(grab.width(), reference.width), h = std::min(grab.height(), reference.height);
  ASSERT_GT(w, 300);
  double difference = 0;
  int dark = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int g = qGray(grab.pixel(x, y));
      // Adds up the grey differences; divided by the number of pixels they must stay below 6 of
      // 255. That leaves room for small differences in how the two sides reduce the page, but not
      // for a shifted or missing picture.
      difference += std::abs(g - reference.at(x, y));
      // Counted apart from the mean, because a white screen differs from the page only where the
      // page has ink. The square alone is 100 by 100 pixels at 50 %, that is 10,000 dark pixels,
      // twice the 5000 asked for.
      dark += g < 100;
    }
  EXPECT_GT(dark, 5000) << "the page on the screen is blank";
  EXPECT_LT(difference / (w * h), 6.0);

  kx::TLogBookImage image;
  // The whole chain is tried again on each pass: a read that fails, for instance while the file is
  // being rewritten, counts as not yet, and the test for an empty list protects records[0].
  EXPECT_TRUE(QTest::qWaitFor([&] {
    return kx::ReadLogBook(kx::LogBookPath(data_), image) && !image.records.empty() &&
           !(image.records[0].Flags & kLogFlagNew);
  }, 5000)) << "the record's new mark stays";

  // Page 3 from the film strip, then a quarter turn moves the square.
  auto* film = form->findChild<TFilmStrip*>("pbFilm");
  ASSERT_NE(film, nullptr);
  // Integer arithmetic: 2200 / 24 is 91, and 3 more for the gap makes 94 rows for one thumbnail.
  // The third starts at 188, so row 198 lies ten rows inside it. This holds while the strip is not
  // scrolled.
  const int32_t third = film->FilmPageAt(2 * (2200 / 24 + 3) + 10);
  EXPECT_EQ(third, 3);
  QTest::mouseClick(film, Qt::LeftButton, Qt::NoModifier, QPoint(20, 2 * (2200 / 24 + 3) + 10));
  EXPECT_EQ(form->Viewer.DocInfo.CurrentPage, 3);
  EXPECT_EQ(form->findChild<QLabel*>("lbPage")->text(), "Стр. 3 из 3");
  // The wheel over the strip: up goes back a page, down forward, never past the pages made.
  auto wheel = [&](int delta) {
    // A delta of 120 is one notch of a usual wheel in Qt. sendEvent calls the strip directly, so
    // the page can be checked right after without running the event loop.
    QWheelEvent event(QPointF(20, 20), film->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(film, &event);
  };
  wheel(120);
  EXPECT_EQ(form->Viewer.DocInfo.CurrentPage, 2);
  wheel(-120);
  wheel(-120);
  // From page 2 the first notch down goes to page 3 and the second has nowhere to go, so the page
  // stays at the last one.
  EXPECT_EQ(form->Viewer.DocInfo.CurrentPage, 3);
  EXPECT_GE(form->Viewer.DocInfo.FilmTop, 1);
  form->SetRotationIndex(1);
  // Page 3's square starts at row 500: turned clockwise at 50 % its top is at 100 and its left
  // at the view's width less 350. The screen is moved to the view's right end.
  TKXDocInfo& d = form->Viewer.DocInfo;
  ASSERT_GT(d.ViewWidth, screen->width());
  // Set past the end on purpose. The largest valid offset is ViewWidth less the screen's width,
  // and painting the screen has to bring the field back to it, which is checked after the grab.
  d.ScrollX = d.ViewWidth;
  screen->update();
  QTest::qWait(50);
  SaveGrab(form.get(), "manager-turned");
  const QImage turned = screen->grab().toImage().convertToFormat(QImage::Format_Grayscale8);
  EXPECT_EQ(d.ScrollX, d.ViewWidth - screen->width()) << "the scroll is kept inside the view";
  // The square of page 3 covers rows 500 to 700, at 50 % 250 to 350. A clockwise quarter turn maps
  // row r to column width - r, so the columns run from ViewWidth - 350 to ViewWidth - 250; taking
  // off ScrollX gives the screen column. Its old columns 200 to 400 become rows 100 to 200.
  const int left = d.ViewWidth - 350 - d.ScrollX;
  // The centre of the turned square, 50 columns in and at row 150. The three checks after it step
  // just outside: ten columns to the left, and ten rows below and above its edges at 200 and 100.
  // Together they pin down its place, so a turn the other way fails.
  EXPECT_LT(qGray(turned.pixel(left + 50, 150)), 100) << "no square where the turn puts it";
  EXPECT_GT(qGray(turned.pixel(left - 10, 150)), 200);
  EXPECT_GT(qGray(turned.pixel(left + 50, 210)), 200);
  EXPECT_GT(qGray(turned.pixel(left + 50, 90)), 200);
}

TEST_F(ManagerFormTest, ADamagedTiffShowsItsMessageOnTheScreen) {
  std::ofstream(Inbox() + "broken.tif", std::ios::binary) << "II*\0 not a fax";
  Start({Inbox() + "broken.tif"});
  EXPECT_TRUE(form->Viewer.DocInfo.LoadError);
  EXPECT_EQ(form->Viewer.LoadErrorLines(),
            std::vector<std::string>{"Неверный формат файла или формат не поддерживается"});
  const QImage grab = form->findChild<QWidget*>("pbScreen")->grab().toImage();
  int white = 0;
  // Counts the bright pixels. The message is drawn light on a darker screen, so more than a
  // hundred of them mean that text was really painted, not just stored in LoadErrorLines.
  for (int y = 0; y < grab.height(); ++y)
    for (int x = 0; x < grab.width(); ++x) white += qGray(grab.pixel(x, y)) > 240;
  EXPECT_GT(white, 100) << "no message text painted";
  SaveGrab(form.get(), "manager-damaged-tiff");
  EXPECT_FALSE(form->findChild<QAction*>("ActionSend")->isEnabled());
}

// What the command line names and the manager cannot show says so: a path that does not exist
// (named), and a TIFF of another program under the fax document's extension.
TEST_F(ManagerFormTest, AMissingOrForeignStartFileShowsAMessageNamingIt) {
  // A good message lies beside the missing one, so the manager has something it could show instead
  // and the test can see that it does not. The same file is the source for the foreign TIFF below.
  ASSERT_TRUE(WriteFaxTiff(Inbox() + "f0000001.tif", 2, 1100, false, kSquare));
  const std::string gone = Inbox() + "gone.tif";
  Start({gone});
  EXPECT_TRUE(form->Viewer.DocInfo.LoadError);
  EXPECT_EQ(form->Viewer.DocInfo.CurrentFile, gone) << "no other file is shown";
  EXPECT_EQ(form->Viewer.LoadErrorLines(), (std::vector<std::string>{"Ошибка в командной строке", gone}));
  SaveGrab(form.get(), "manager-missing-start-file-ru");
  // Closed and destroyed before the second start, so that there is one manager window at a time
  // and the second begins from nothing.
  form->close();
  form.reset();

  const std::string foreign = Inbox() + "foreign.kxf";
  // tiffcp writes the fax again with LZW compression: a valid TIFF, but not one in a fax coding,
  // under the kxf extension. Its error output is joined to the normal output and shown if no file
  // was made.
  const std::string made = kx::testing::ToolOutput("tiffcp -c lzw '" + Inbox() + "f0000001.tif' '" + foreign + "' 2>&1");
  ASSERT_TRUE(fs::exists(foreign)) << made;
  Start({foreign});
  EXPECT_TRUE(form->Viewer.DocInfo.LoadError);
  EXPECT_EQ(form->Viewer.LoadErrorLines(),
            std::vector<std::string>{"Неверный формат файла или формат не поддерживается"})
      << "as for other bad files";
  SaveGrab(form.get(), "manager-foreign-kxf-ru");
}

// The File menu lists each command once, in the viewer and in the page editor.
TEST_F(ManagerFormTest, TheFileMenuListsSaveAsOnceInEitherMode) {
  ASSERT_TRUE(WriteFaxTiff(Inbox() + "f0000001.tif", 1, 1100, false, kSquare));
  Start({Inbox() + "f0000001.tif"});
  auto shown = [&] {
    std::vector<std::string> texts;
    // Hidden entries and separators are left out, so the result is what a user sees on opening the
    // menu in the current mode. It is read anew for each mode because the visible actions change.
    for (QAction* action : form->findChild<QMenu*>("MMFile")->actions())
      if (action->isVisible() && !action->isSeparator()) texts.push_back(action->text().toStdString());
    return texts;
  };
  for (bool edit : {false, true}) {
    SCOPED_TRACE(edit ? "editing" : "viewing");
    if (edit) {
      ASSERT_TRUE(form->EditFrame->ActionSwitchToEditExecute());
    }
    const std::vector<std::string> texts = shown();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Сохранить как..."), 1) << ::testing::PrintToString(texts);
    // A set keeps one of each text, so equal sizes mean that no command appears twice. This finds
    // a double of any entry, not just of Save as.
    std::set<std::string> once(texts.begin(), texts.end());
    EXPECT_EQ(once.size(), texts.size()) << ::testing::PrintToString(texts);
  }
  SaveGrab(form.get(), "manager-editing-ru");
  // Leaves the page editor before TearDown destroys the form, so the window does not go away in
  // the middle of editing.
  form->EditFrame->ActionEndEditExecute();
}

// Without a picture editor the message says where to choose one.
TEST_F(ManagerFormTest, WithoutAPictureEditorTheMessageNamesTheSettingsPage) {
  ASSERT_TRUE(WriteFaxTiff(Inbox() + "f0000001.tif", 1, 1100, false, kSquare));
  Start({Inbox() + "f0000001.tif"});
  // Drops what the start may have raised, so the count of one below belongs to the edit command
  // alone.
  boxes.clear();
  form->ActionEditExecute();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Не задано имя графического редактора\nНастройка параметров \u2192 Папки и файлы \u2192 Редакторы");
}

// The rotation dial turns the page where it is clicked, and a quarter on where the arrow points.
TEST_F(ManagerFormTest, TheRotationDialTurnsThePageWhenClicked) {
  ASSERT_TRUE(WriteFaxTiff(Inbox() + "f0000001.tif", 1, 1100, false, kSquare));
  Start({Inbox() + "f0000001.tif"});
  QWidget* dial = form->findChild<QWidget*>("RotImage");
  ASSERT_TRUE(dial);
  ASSERT_EQ(form->Viewer.DocInfo.RotationIndex, 0);
  // RotationIndex counts quarter turns clockwise, from 0 for upright to 3. The three clicks take
  // it from 0 to 1 by the centre, to 2 by the bottom, and to 3 by the bottom again, since the
  // arrow already points there.
  const QPoint centre = dial->rect().center();
  QTest::mouseClick(dial, Qt::LeftButton, {}, centre);
  EXPECT_EQ(form->Viewer.DocInfo.RotationIndex, 1) << "the centre turns a quarter on";
  // Two pixels above the lower edge, so that the click still falls inside the widget.
  QTest::mouseClick(dial, Qt::LeftButton, {}, QPoint(centre.x(), dial->height() - 2));
  EXPECT_EQ(form->Viewer.DocInfo.RotationIndex, 2) << "the bottom turns the page upside down";
  QTest::mouseClick(dial, Qt::LeftButton, {}, QPoint(centre.x(), dial->height() - 2));
  EXPECT_EQ(form->Viewer.DocInfo.RotationIndex, 3) << "the side the arrow points to turns a quarter on";
}

// The page scrolls from the keyboard once it has the focus: arrows, a screen with PgUp and PgDn,
// the top and the bottom with Home and End.
TEST_F(ManagerFormTest, TheKeysScrollThePage) {
  ASSERT_TRUE(WriteFaxTiff(Inbox() + "f0000001.tif", 1, 2200, true, kSquare));
  Start({Inbox() + "f0000001.tif"});
  form->SetScaleIndex(0);
  QWidget* screen = form->findChild<QWidget*>("pbScreen");
  ASSERT_TRUE(screen);
  TKXDocInfo& d = form->Viewer.DocInfo;
  // The numbers below are for scrolling that is not cut short. PgDn ends at one full screen
  // height, so the view has to be at least two screens high for that to be a valid offset.
  ASSERT_GT(d.ViewHeight, screen->height());
  // The click gives the page the keyboard focus; it must come before the keys, and ScrollY is then
  // set to a known start.
  QTest::mouseClick(screen, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_TRUE(screen->hasFocus());
  d.ScrollY = 0;
  QTest::keyClick(screen, Qt::Key_Down);
  EXPECT_EQ(d.ScrollY, 40);
  QTest::keyClick(screen, Qt::Key_PageDown);
  // A page step is the screen's height less 40, which leaves a strip of 40 rows in view from the
  // page before. From 40 it ends at exactly the height: with a screen of 500 rows, 40 + 460 = 500.
  EXPECT_EQ(d.ScrollY, 40 + screen->height() - 40);
  QTest::keyClick(screen, Qt::Key_End);
  EXPECT_EQ(d.ScrollY, d.ViewHeight - screen->height());
  QTest::keyClick(screen, Qt::Key_PageUp);
  // Back from the end by the same step: with a view of 2200 and a screen of 500 rows, End stands
  // at 1700 and PgUp goes to 1240.
  EXPECT_EQ(d.ScrollY, d.ViewHeight - screen->height() - (screen->height() - 40));
  QTest::keyClick(screen, Qt::Key_Home);
  EXPECT_EQ(d.ScrollY, 0);
}

// The list's dates show whole.
TEST_F(ManagerFormTest, TheDateColumnShowsItsDatesWhole) {
  ASSERT_TRUE(WriteFaxTiff(Inbox() + "f0000001.tif", 1, 1100, false, kSquare));
  Start({Inbox() + "f0000001.tif"});
  auto* list = form->findChild<QTreeView*>("lvFileList");
  ASSERT_TRUE(list);
  ASSERT_GE(list->model()->rowCount(), 1);
  const QString date = list->model()->index(0, 1).data().toString();
  ASSERT_FALSE(date.isEmpty());
  // Compared with the width of the text in the list's own font. A narrower column would cut the
  // date off with an ellipsis.
  EXPECT_GE(list->columnWidth(1), list->fontMetrics().horizontalAdvance(date)) << date.toStdString();
}

// The page shows scroll bars while it overflows the screen; they follow the keys and move the
// page, and go when the page fits.
TEST_F(ManagerFormTest, ScrollBarsFollowAndMoveTheOverflowingPage) {
  ASSERT_TRUE(WriteFaxTiff(Inbox() + "f0000001.tif", 1, 2200, true, kSquare));
  Start({Inbox() + "f0000001.tif"});
  auto* screen = form->findChild<QWidget*>("pbScreen");
  auto* vertical = form->findChild<QScrollBar*>("ScreenVScroll");
  auto* horizontal = form->findChild<QScrollBar*>("ScreenHScroll");
  ASSERT_TRUE(screen && vertical && horizontal);
  TKXDocInfo& d = form->Viewer.DocInfo;
  form->SetScaleIndex(0);
  QApplication::processEvents();
  ASSERT_TRUE(QTest::qWaitFor([&] { return vertical->isVisible(); }, 2000));
  // A bar that appears takes room from the screen, so the layout has to settle before the ranges
  // are compared with the screen's size.
  QApplication::processEvents();
  // The range is the number of rows that do not fit, so the value of the bar and ScrollY are the
  // same number and no conversion is needed between them.
  EXPECT_EQ(vertical->maximum(), d.ViewHeight - screen->height());
  EXPECT_EQ(horizontal->isVisible(), d.ViewWidth > screen->width());
  if (horizontal->isVisible()) {
    EXPECT_EQ(horizontal->maximum(), d.ViewWidth - screen->width());
  }
  // Changing the value signals the form directly, so ScrollY has followed by the time of the next
  // line.
  vertical->setValue(300);
  EXPECT_EQ(d.ScrollY, 300) << "the bar moves the page";
  QTest::mouseClick(screen, Qt::LeftButton, {}, QPoint(10, 10));
  QTest::keyClick(screen, Qt::Key_End);
  QApplication::processEvents();
  EXPECT_EQ(vertical->value(), d.ScrollY) << "the bar follows the keys";
  EXPECT_EQ(vertical->value(), vertical->maximum());
  SaveGrab(form.get(), "manager-scroll-bars-ru");
  // The form reads its language from the shared settings when it is told of a change, so the key
  // is written first. The language is put back after the picture, and the test goes on as it
  // began.
  kx::MainIni->WriteString("User", "Language", "English");
  form->WMLanguageChanged();
  QApplication::processEvents();
  SaveGrab(form.get(), "manager-scroll-bars-en");
  kx::MainIni->WriteString("User", "Language", "Russian");
  form->WMLanguageChanged();
  // At this scale the page is smaller than the screen in both directions, so both bars have to go.
  form->SetScaleIndex(5);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !vertical->isVisible() && !horizontal->isVisible(); }, 2000))
      << "a page that fits has no bars";
}

// At its first start's size, in Russian and in English, every tool bar button is in reach
// without the overflow menu, and the folder tree's column shows every name whole.
TEST_F(ManagerFormTest, AtTheDefaultSizeTheToolBarFitsAndTheFolderNamesShowWhole) {
  ASSERT_TRUE(WriteFaxTiff(Inbox() + "f0000001.tif", 1, 1100, false, kSquare));
  platform::IniFile(data_ + "movrafax.ini").WriteString("User", "Language", "Russian");
  // Built by hand and not with Start, which would resize the window to 900 by 700. No size is
  // stored yet, so the form opens at its own default, checked below as 780 by 580.
  form = std::make_unique<TManagerMainForm>();
  ASSERT_TRUE(form->FormCreate({}));
  form->show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form->FirstTick; }, 5000));
  ASSERT_EQ(form->size(), QSize(780, 580));
  auto* bar = form->findChild<QToolBar*>("ToolBar");
  auto* tree = form->findChild<QTreeWidget*>("TreeView");
  ASSERT_TRUE(bar && tree);
  for (const char* language : {"Russian", "English"}) {
    SCOPED_TRACE(language);
    kx::MainIni->WriteString("User", "Language", language);
    form->WMLanguageChanged();
    QApplication::processEvents();
    // The helper checks that the buttons are in reach and calls back with an action and its
    // button: the action needs an icon, and the button has to show the action's current tip, also
    // after a change of language.
    kx::testing::ExpectToolBarShowsAll(bar, [](QAction* action, QWidget* button) {
      EXPECT_FALSE(action->icon().isNull()) << action->objectName().toStdString();
      EXPECT_EQ(button->toolTip(), action->toolTip());
    });
    // The names inside closed nodes have no place on the screen and could not be measured, so the
    // whole tree is opened first.
    tree->expandAll();
    QApplication::processEvents();
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
      const QRect shown = tree->visualItemRect(*it);
      const int needed = tree->fontMetrics().horizontalAdvance((*it)->text(0));
      // The item's rectangle is relative to the visible part, so the scroll offset is added to get
      // its left edge within the column. With the edge at 40, a scroll of 10 and a column of 200,
      // the text has 150 pixels.
      EXPECT_GE(tree->columnWidth(0) - (shown.left() + tree->horizontalScrollBar()->value()), needed)
          << (*it)->text(0).toStdString();
      // For the language the window was started in, the names must also end inside the panel, so
      // that they are read without scrolling sideways.
      if (language[0] == 'R') {
        EXPECT_LE(shown.left() + needed, tree->viewport()->width()) << "in view: " << (*it)->text(0).toStdString();
      }
    }
    SaveGrab(form.get(), std::string("manager-default-size-") + (language[0] == 'R' ? "ru" : "en"));
  }
}

TEST_F(ManagerFormTest, ASwitchToALongerLanguageWidensTheFolderPanelForItsNames) {
  ASSERT_TRUE(WriteFaxTiff(Inbox() + "f0000001.tif", 1, 1100, false, kSquare));
  // Started in English on purpose: the folder panel first takes a width that suits the English
  // names, and the switch below has to make it wide enough for the Russian ones.
  platform::IniFile(data_ + "movrafax.ini").WriteString("User", "Language", "English");
  form = std::make_unique<TManagerMainForm>();
  ASSERT_TRUE(form->FormCreate({}));
  form->show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form->FirstTick; }, 5000));
  auto* tree = form->findChild<QTreeWidget*>("TreeView");
  kx::MainIni->WriteString("User", "Language", "Russian");
  form->WMLanguageChanged();
  QApplication::processEvents();
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    const QRect shown = tree->visualItemRect(*it);
    // An item in a closed node has no rectangle. Unlike the test before, this one leaves the tree
    // as the form opened it and measures what is in view.
    if (!shown.isValid()) continue;
    const int needed = tree->fontMetrics().horizontalAdvance((*it)->text(0));
    EXPECT_LE(shown.left() + needed, tree->viewport()->width()) << (*it)->text(0).toStdString();
  }
  SaveGrab(form.get(), "manager-language-switched-ru");
}

TEST_F(ManagerFormTest, ClosingWritesItsKeys) {
  ASSERT_TRUE(WriteFaxTiff(Inbox() + "f0000001.tif", 1, 1100, false, kSquare));
  Start();
  form->SetScaleIndex(4);
  // The settings are written while the window closes, so they can be read from the file although
  // the form object still exists.
  form->close();
  platform::IniFile settings(data_ + "movrafax.ini");
  EXPECT_EQ(settings.ReadString("View", "IndexScale", ""), "4");
  EXPECT_EQ(settings.ReadString("History", "LastViewFileName", ""), Inbox() + "f0000001.tif");
  EXPECT_EQ(settings.ReadString("History", "LastFileName", ""), Inbox() + "f0000001.tif");
  EXPECT_EQ(settings.ReadString("View", "MaskIndex", ""), "0");
  EXPECT_FALSE(settings.ReadString("View", "ViewerWindowFaxWidth", "").empty());
}

TEST_F(ManagerFormTest, TheTreeComesBackScrolledAndFoldedAsItWasLeft) {
  {
    // This object ends with its block, before the form is started and reads the same file.
    platform::IniFile settings(data_ + "movrafax.ini");
    for (int n = 1; n <= 20; ++n) {
      const std::string folder = objects_.folder().path() + "/own" + std::to_string(n) + "/";
      fs::create_directories(folder);
      // Numbering the names from 101 to 120 keeps them at three digits, so that sorting by name
      // gives the same order as the numbers. With 1 to 20, the name ending in 10 would come before
      // the one ending in 2 and the node numbers below would not hold.
      settings.WriteString("Folders", "User" + std::to_string(n), "Папка " + std::to_string(100 + n));
      settings.WriteString("Folders", "Folder" + std::to_string(n), folder);
    }
    settings.WriteString("View", "TVTopIndex", "12");
    settings.WriteString("User", "Language", "Russian");
  }
  // Started on a message of the eighth user folder (node 14), which the top node 12 shows.
  const std::string shown = objects_.folder().path() + "/own8/m.tif";
  ASSERT_TRUE(WriteFaxTiff(shown, 1, 1100, false, kSquare));
  Start({shown});
  auto* tree = form->findChild<QTreeWidget*>("TreeView");
  const auto topIndex = [&] {
    const QTreeWidgetItem* top = tree->itemAt(QPoint(1, 1));
    // The item keeps its node number in its user data. Counted from the root as 0, the six folders
    // are 1 to 6 and the user folders follow from 7, so the sixth of them is node 12 and the
    // eighth is 14. An empty spot gives -1, which matches no node.
    return top ? top->data(0, Qt::UserRole).toInt() : -1;
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return topIndex() == 12; }, 2000)) << topIndex();
  SaveGrab(form.get(), "manager-tree-top-index");
  // Child 3 of the root is node 4, because the root itself is node 0. That is the number expected
  // in the settings after the close.
  tree->scrollToItem(tree->topLevelItem(0)->child(3), QAbstractItemView::PositionAtTop);
  QTreeWidgetItem* users = tree->findItems("Пользовательские", Qt::MatchExactly | Qt::MatchRecursive).value(0);
  ASSERT_NE(users, nullptr);
  EXPECT_TRUE(users->isExpanded());
  form->close();
  platform::IniFile settings(data_ + "movrafax.ini");
  EXPECT_EQ(settings.ReadString("View", "TVTopIndex", ""), "4");
  EXPECT_EQ(settings.ReadString("View", "ExpandUsersFolders", ""), "1");

  // Folded at the last close, the user folders start folded; unfolded, they are kept so.
  form.reset();
  // Written after the close, which has just stored 1 for the open node; done earlier, the close
  // would overwrite it.
  settings.WriteString("View", "ExpandUsersFolders", "0");
  ASSERT_TRUE(WriteFaxTiff(Inbox() + "f.tif", 1, 1100, false, kSquare));
  Start({Inbox() + "f.tif"});  // a message of a user folder would unfold its node
  // The pointers from before the reset belonged to the destroyed window, so the tree and its node
  // are looked up again.
  tree = form->findChild<QTreeWidget*>("TreeView");
  users = tree->findItems("Пользовательские", Qt::MatchExactly | Qt::MatchRecursive).value(0);
  ASSERT_NE(users, nullptr);
  EXPECT_FALSE(users->isExpanded());
  users->setExpanded(true);
  form->close();
  EXPECT_EQ(settings.ReadString("View", "ExpandUsersFolders", ""), "1");
}

TEST_F(ManagerFormTest, TheVoicePanelStepsAndErasesTheFolderPanelClosesAndNewDropsDownItsKinds) {
  // Three short voice messages and one fax share the folder. Started on the first voice message,
  // the window takes the voice view, and the fax serves later to change to the fax view.
  for (const char* name : {"a.wav", "b.wav", "c.wav"}) ASSERT_TRUE(MakeWave(Inbox() + name, 0.3, "sine 440"));
  ASSERT_TRUE(WriteFaxTiff(Inbox() + "f.tif", 1, 1100, false, kSquare));
  Start({Inbox() + "a.wav"});
  ASSERT_EQ(form->Viewer.DocInfo.CurrentFileName, "a.wav");
  auto* prev = form->findChild<QToolButton*>("sbPrev");
  auto* next = form->findChild<QToolButton*>("sbNext");
  auto* erase = form->findChild<QToolButton*>("sbErase");
  ASSERT_TRUE(prev && next && erase);
  ASSERT_TRUE(form->VoicePanel->isVisible());
  EXPECT_TRUE(next->isVisible());
  EXPECT_FALSE(prev->isEnabled()) << "the first message has none before it";
  QTest::mouseClick(next, Qt::LeftButton);
  EXPECT_EQ(form->Viewer.DocInfo.CurrentFileName, "b.wav");
  EXPECT_TRUE(prev->isEnabled());
  QTest::mouseClick(prev, Qt::LeftButton);
  EXPECT_EQ(form->Viewer.DocInfo.CurrentFileName, "a.wav");
  // The question whether to erase is answered Yes by the fixture. The file is gone at once, while
  // the next message is shown a little later and is waited for.
  QTest::mouseClick(erase, Qt::LeftButton);
  EXPECT_FALSE(fs::exists(Inbox() + "a.wav"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return form->Viewer.DocInfo.CurrentFileName == "b.wav"; }, 2000));
  EXPECT_FALSE(form->findChild<QAction*>("ActionNewDoc")->isVisible()) << "New is a command of the fax view";
  // The loop ends with English, and the texts expected further down, such as Create, rely on that.
  for (const char* language : {"Russian", "English"}) {
    kx::MainIni->WriteString("User", "Language", language);
    form->WMLanguageChanged();
    QApplication::processEvents();
    EXPECT_FALSE(form->findChild<QToolButton*>("sbClose2")->toolTip().isEmpty());
    SaveGrab(form.get(), std::string("manager-voice-speed-buttons-") + (language[0] == 'R' ? "ru" : "en"));
  }

  // The folder panel's own close button hides it as the View menu does.
  auto* panel = form->findChild<QWidget*>("PanelLeft");
  QAction* filer = form->findChild<QAction*>("ActionShowFiler");
  ASSERT_TRUE(panel->isVisible());
  QTest::mouseClick(form->findChild<QToolButton*>("sbClose2"), Qt::LeftButton);
  EXPECT_FALSE(panel->isVisible());
  // The button and the menu command share one state: hiding the panel with the button must also
  // clear the check mark, or the next use of the command would seem to do nothing.
  EXPECT_FALSE(filer->isChecked());
  filer->trigger();
  EXPECT_TRUE(panel->isVisible());

  // In the fax view New drops down a new fax and a new cover page, as the File menu's Create does.
  form->OpenMessageFile(Inbox() + "f.tif");
  QAction* newDoc = form->findChild<QAction*>("ActionNewDoc");
  EXPECT_TRUE(newDoc->isVisible());
  auto* button = form->findChild<QToolButton*>("tbNewDoc2");
  ASSERT_NE(button, nullptr);
  QApplication::processEvents();  // the tool bar lays the button out again
  EXPECT_TRUE(button->isVisible());
  EXPECT_EQ(button->popupMode(), QToolButton::InstantPopup);
  const QList<QAction*> kinds = newDoc->menu()->actions();
  ASSERT_EQ(kinds.size(), 2);
  EXPECT_EQ(kinds[0]->objectName(), "ActionNewFax");
  EXPECT_EQ(kinds[1]->objectName(), "mmNewCoverPage");
  auto* create = form->findChild<QMenu*>("MMActionNewFax");
  ASSERT_NE(create, nullptr);
  // Compares pointers: both menus hold the same two action objects, so a change to a command's
  // text or state shows in both places.
  EXPECT_EQ(create->actions(), kinds);
  EXPECT_EQ(create->title(), "Create");
  EXPECT_EQ(newDoc->toolTip(), "Create");
  SaveGrab(form.get(), "manager-new-document-button-en");
  // Takes the place of running the dialog, which would wait for a user. Accepting it and returning
  // true lets the command go on as after OK, so the editor opens with an untitled cover page.
  form->EditFrame->RunNewFaxForm = [](TNewFaxForm& dialog) {
    dialog.accept();
    return true;
  };
  kinds[1]->trigger();
  ASSERT_TRUE(form->EditFrame->EditMode);
  EXPECT_EQ(form->Viewer.DocInfo.CurrentFileName, "untitled.kxc");
  auto* editButton = form->findChild<QToolButton*>("tbNewDoc");
  ASSERT_NE(editButton, nullptr);
  EXPECT_TRUE(editButton->isVisible()) << "the editor's tool bar has New too";
  SaveGrab(form.get(), "manager-new-document-editor-en");
}

TEST_F(ManagerFormTest, AUserFolderIsAddedListedAndItsLinkRemoved) {
  const std::string own = objects_.folder().path() + "/Архив/";
  fs::create_directories(own);
  ASSERT_TRUE(WriteFaxTiff(own + "old.tif", 1, 1100, false, kSquare));
  Start();
  // Stands for the folder dialog: it fills in the chosen path and returns true, as if the user had
  // confirmed.
  form->BrowseForUserFolder = [&](const std::string&, std::string& folder) {
    folder = own;
    return true;
  };
  auto* tree = form->findChild<QTreeWidget*>("TreeView");
  QTreeWidgetItem* add = tree->findItems("Добавить", Qt::MatchExactly | Qt::MatchRecursive).value(0);
  ASSERT_NE(add, nullptr);
  tree->setCurrentItem(add);  // a click on the add node asks for the folder
  ASSERT_NE(tree->currentItem(), nullptr);
  // The new link is named after the last part of the folder's path, becomes the current node, and
  // its content is listed, all within the selection of the add node.
  EXPECT_EQ(tree->currentItem()->text(0), "Архив");
  EXPECT_EQ(form->ListedFolder, own);
  EXPECT_EQ(ListedNames(*form), std::vector<std::string>{"old.tif"});
  platform::IniFile settings(data_ + "movrafax.ini");
  EXPECT_EQ(settings.ReadString("Folders", "Folder1", ""), own);

  form->findChild<QAction*>("ActionDeleteUser")->trigger();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Удалить ссылку на пользовательскую папку Архив?");
  EXPECT_TRUE(tree->findItems("Архив", Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
  // The link is gone from the settings as well as from the tree, and with its folder no longer
  // there the list goes back to the inbox.
  EXPECT_EQ(settings.ReadString("Folders", "User1", ""), "");
  EXPECT_EQ(form->ListedFolder, Inbox());
  EXPECT_TRUE(fs::exists(own + "old.tif")) << "only the link goes";
}

// User folders numbered 1, 2, ... in the settings, each a folder of its own with one message.
std::vector<std::string> MakeUserFolders(const std::string& base, const std::string& ini,
                                         const std::vector<std::string>& names) {
  std::vector<std::string> folders;
  // The keys have to be in the file before the form starts, so tests call this function ahead of
  // Start.
  platform::IniFile settings(ini);
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string folder = base + "/user" + std::to_string(i + 1) + "/";
    fs::create_directories(folder);
    // The message has the same name in each folder, so a test tells the folders apart by their
    // path.
    WriteFaxTiff(folder + "m.tif", 1, 1100, false, kSquare);
    settings.WriteString("Folders", "User" + std::to_string(i + 1), names[i]);
    settings.WriteString("Folders", "Folder" + std::to_string(i + 1), folder);
    // The result counts from 0 while the settings count from 1: folders[1] is the path stored as
    // Folder2.
    folders.push_back(folder);
  }
  return folders;
}

QStringList UserFolderTexts(QTreeWidget* tree) {
  QStringList texts;
  // The user folders hang under the last child of the root. The texts come in the order shown and
  // end with the add node, which is why the expected lists do too.
  QTreeWidgetItem* users = tree->topLevelItem(0)->child(tree->topLevelItem(0)->childCount() - 1);
  for (int i = 0; i < users->childCount(); ++i) texts << users->child(i)->text(0);
  return texts;
}

TEST_F(ManagerFormTest, AUserFolderIsRenamedInPlaceSortedAgainAndANewOneOpensForRenaming) {
  const std::vector<std::string> folders =
      MakeUserFolders(objects_.folder().path(), data_ + "movrafax.ini", {"Банк", "Договоры", "Архив"});
  platform::IniFile settings(data_ + "movrafax.ini");
  settings.WriteString("User", "Language", "Russian");
  Start();
  auto* tree = form->findChild<QTreeWidget*>("TreeView");
  // Shown by name, although the settings hold them in another order. The add node is not part of
  // the sorting: by the alphabet it would come before the third folder, yet it stays last.
  ASSERT_EQ(UserFolderTexts(tree), (QStringList{"Архив", "Банк", "Договоры", "Добавить"}));
  tree->setCurrentItem(tree->findItems("Договоры", Qt::MatchExactly | Qt::MatchRecursive).value(0));
  ASSERT_EQ(form->ListedFolder, folders[1]);
  auto* rename = form->findChild<QAction*>("ActionRenameUser");
  ASSERT_NE(rename, nullptr);
  // The tree makes a line edit for one rename and drops it afterwards, so it is looked up at each
  // use and is null when no name is being edited.
  const auto editor = [&] { return tree->viewport()->findChild<QLineEdit*>(); };
  rename->trigger();
  ASSERT_NE(editor(), nullptr);
  SaveGrab(form.get(), "manager-user-folder-rename-ru");
  // Delete edits the name; it does not erase the message shown.
  QTest::keyClick(editor(), Qt::Key_A, Qt::ControlModifier);
  editor()->insert("Акты");  // the test keyboard has no Cyrillic keys
  QTest::keyClick(editor(), Qt::Key_X);
  // Takes out the letter just typed: the cursor goes one step left, in front of the x, and Delete
  // removes it. The name is then as it was inserted, which shows that Delete worked inside the
  // editor.
  QTest::keyClick(editor(), Qt::Key_Left);
  QTest::keyClick(editor(), Qt::Key_Delete);
  EXPECT_EQ(editor()->text(), "Акты");
  QTest::keyClick(editor(), Qt::Key_Return);
  QApplication::processEvents();  // the edit is taken after the key
  // The message is still there and no question was raised, so the key did not reach the command
  // that erases messages.
  EXPECT_TRUE(fs::exists(folders[1] + "m.tif"));
  EXPECT_TRUE(boxes.empty()) << boxes.front().text;
  // The folder keeps its number 2 in the settings and gets a new name there. The sorting is a
  // matter of the tree and renumbers nothing.
  EXPECT_EQ(settings.ReadString("Folders", "User2", ""), "Акты");
  // Sorted by name, it moves to the top and stays selected and listed.
  EXPECT_TRUE(QTest::qWaitFor([&] { return UserFolderTexts(tree).value(0) == "Акты"; }, 1000)) << UserFolderTexts(tree).join(",").toStdString();
  EXPECT_EQ(UserFolderTexts(tree), (QStringList{"Акты", "Архив", "Банк", "Добавить"}));
  ASSERT_NE(tree->currentItem(), nullptr);
  EXPECT_EQ(tree->currentItem()->text(0), "Акты");
  EXPECT_EQ(form->ListedFolder, folders[1]);

  // An empty name keeps the old one: the settings' list of user folders ends at an empty name.
  rename->trigger();
  ASSERT_NE(editor(), nullptr);
  QTest::keyClick(editor(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(editor(), Qt::Key_Delete);
  QTest::keyClick(editor(), Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(settings.ReadString("Folders", "User2", ""), "Акты");
  EXPECT_EQ(UserFolderTexts(tree).value(0), "Акты");

  // A new user folder opens its name for editing at once.
  const std::string added = objects_.folder().path() + "/Новая/";
  fs::create_directories(added);
  form->BrowseForUserFolder = [&](const std::string&, std::string& folder) {
    folder = added;
    return true;
  };
  form->findChild<QAction*>("ActionNewUser")->trigger();
  // The editor opens after the trigger has returned, hence the wait; its first text is the name
  // taken from the folder's path.
  ASSERT_TRUE(QTest::qWaitFor([&] { return editor() && editor()->isVisible(); }, 2000));
  EXPECT_EQ(editor()->text(), "Новая");
  QTest::keyClick(editor(), Qt::Key_A, Qt::ControlModifier);
  editor()->insert("Счета");
  QTest::keyClick(editor(), Qt::Key_Return);
  QApplication::processEvents();
  // Three folders were there, so the new one gets the next number, 4. The name typed replaces the
  // first one, while the path stays as chosen.
  EXPECT_EQ(settings.ReadString("Folders", "User4", ""), "Счета");
  EXPECT_EQ(settings.ReadString("Folders", "Folder4", ""), added);

  kx::MainIni->WriteString("User", "Language", "English");
  form->WMLanguageChanged();
  tree->setCurrentItem(tree->findItems("Банк", Qt::MatchExactly | Qt::MatchRecursive).value(0));
  EXPECT_EQ(rename->text(), "Rename");
  rename->trigger();
  ASSERT_NE(editor(), nullptr);
  SaveGrab(form.get(), "manager-user-folder-rename-en");
  QTest::keyClick(editor(), Qt::Key_Escape);
  EXPECT_EQ(settings.ReadString("Folders", "User1", ""), "Банк");
}

TEST_F(ManagerFormTest, UnsortedUserFoldersAreReorderedByDraggingAndRenumbered) {
  const std::vector<std::string> folders =
      MakeUserFolders(objects_.folder().path(), data_ + "movrafax.ini", {"Первая", "Вторая", "Третья"});
  platform::IniFile settings(data_ + "movrafax.ini");
  settings.WriteString("User", "Language", "Russian");
  // Dragging is offered only while the folders are not sorted by name; with this off, they are
  // shown in the order of their numbers.
  settings.WriteString("History", "SortUserFolders", "0");
  Start();
  auto* tree = form->findChild<QTreeWidget*>("TreeView");
  tree->expandAll();
  QApplication::processEvents();
  ASSERT_EQ(UserFolderTexts(tree), (QStringList{"Первая", "Вторая", "Третья", "Добавить"}));
  // Worked out at each use, because the rows change places after a drop.
  const auto centre = [&](const QString& text) {
    return tree->visualItemRect(tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive).value(0)).center();
  };
  // The drag is dropped where `target` is, as the user would let it go.
  QString target;
  int drags = 0;
  // Stands for the drag that the system would run, which would hold the test until a real mouse
  // button is let go. It sends the enter and the drop to the tree itself. The data is handed over
  // to it, so it deletes the data at the end.
  form->RunTreeDrag = [&](QMimeData* data) {
    ++drags;
    const QPoint at = centre(target);
    QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted()) << target.toStdString();
    QDropEvent drop(QPointF(at), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &drop);
    delete data;
  };
  const auto drag = [&](const QString& from, const QString& to, int distance) {
    target = to;
    const QPoint start = centre(from);
    auto send = [&](QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons held) {
      QMouseEvent event(type, QPointF(at), QPointF(tree->viewport()->mapToGlobal(at)), button, held, Qt::NoModifier);
      QApplication::sendEvent(tree->viewport(), &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // A move has no button of its own, so the button is NoButton while the left one is reported as
    // held. The distance is horizontal and small, so the pointer stays on the same row and only
    // the length of the move decides.
    send(QEvent::MouseMove, start + QPoint(distance, 0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, start + QPoint(distance, 0), Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
  };
  // Four pixels are a click; five start the drag.
  drag("Первая", "Добавить", 4);
  EXPECT_EQ(drags, 0);
  drag("Первая", "Добавить", 5);
  EXPECT_EQ(drags, 1);
  // Dropped on the add node, the folder goes to the end of the user folders, still in front of
  // that node.
  EXPECT_EQ(UserFolderTexts(tree), (QStringList{"Вторая", "Третья", "Первая", "Добавить"}));
  const std::vector<std::pair<std::string, std::string>> renumbered = {
      {"Вторая", folders[1]}, {"Третья", folders[2]}, {"Первая", folders[0]}};
  // Names and paths have to move together and the numbers have to run from 1 without a gap,
  // because the list in the settings is read in that way.
  for (size_t i = 0; i < renumbered.size(); ++i) {
    EXPECT_EQ(settings.ReadString("Folders", "User" + std::to_string(i + 1), ""), renumbered[i].first);
    EXPECT_EQ(settings.ReadString("Folders", "Folder" + std::to_string(i + 1), ""), renumbered[i].second);
  }
  // Dropped on another folder, it takes the place in front of that one, which brings back the
  // first order.
  drag("Первая", "Вторая", 8);
  EXPECT_EQ(UserFolderTexts(tree), (QStringList{"Первая", "Вторая", "Третья", "Добавить"}));
  EXPECT_EQ(settings.ReadString("Folders", "User1", ""), "Первая");
  EXPECT_EQ(settings.ReadString("Folders", "Folder1", ""), folders[0]);
  SaveGrab(form.get(), "manager-user-folders-reordered-ru");

  // Sorted by name, the folders keep their order and no drag starts.
  kx::MainIni->WriteString("History", "SortUserFolders", "1");
  drag("Первая", "Добавить", 8);
  // Still the two drags from before: the one that started at five pixels and the one that brought
  // the folder back.
  EXPECT_EQ(drags, 2);
  EXPECT_EQ(settings.ReadString("Folders", "User1", ""), "Первая");
}

TEST_F(ManagerFormTest, TheListsViewStylesAndColumnsAreOfferedAndKept) {
  for (const char* name : {"a.tif", "b.tif", "c.tif"}) ASSERT_TRUE(WriteFaxTiff(Inbox() + name, 1, 1100, false, kSquare));
  {
    platform::IniFile settings(data_ + "movrafax.ini");
    settings.WriteString("User", "Language", "Russian");
    // The date column shown first, then the name; the size column 70 wide.
    settings.WriteString("View", "ColumnsOrder", EncodeColumnsOrder({1, 0, 2, 3, 4}));
    settings.WriteString("View", "ColWidth2", "70");
  }
  Start();
  auto* report = form->findChild<QTreeView*>("lvFileList");
  auto* icons = form->findChild<QListView*>("lvFileIcons");
  ASSERT_TRUE(report && icons);
  EXPECT_TRUE(report->isVisible()) << "without a stored style the details show";
  // Asks which column stands at the left edge. Column numbers do not change when the user moves a
  // column, so 1 is still the date.
  EXPECT_EQ(report->header()->logicalIndex(0), 1);
  EXPECT_EQ(report->columnWidth(2), 70);
  auto* popup = form->findChild<QMenu*>("FileListPopUp");
  ASSERT_NE(popup, nullptr);
  QStringList items;
  // A submenu goes by the name of its menu and a plain entry by its own; a separator has no name
  // and gives the empty text expected in third place.
  for (QAction* a : popup->actions()) items << (a->menu() ? a->menu()->objectName() : a->objectName());
  EXPECT_EQ(items.mid(0, 3), (QStringList{"pmiView", "pmiSortType", ""}));
  QStringList styles;
  for (QAction* a : form->findChild<QMenu*>("pmiView")->actions()) styles << a->text();
  EXPECT_EQ(styles, (QStringList{"Крупные значки", "Мелкие значки", "Список", "Таблица"}));
  EXPECT_TRUE(form->findChild<QAction*>("pmiReport")->isChecked());
  SaveGrab(form.get(), "manager-list-report-ru");

  // The user widens the name column, then picks the small icons: the widths are kept first.
  report->setColumnWidth(0, 180);
  form->findChild<QAction*>("pmiSmallIcon")->trigger();
  EXPECT_TRUE(icons->isVisible());
  EXPECT_FALSE(report->isVisible());
  EXPECT_EQ(icons->viewMode(), QListView::ListMode);
  EXPECT_EQ(icons->flow(), QListView::LeftToRight);
  EXPECT_EQ(icons->gridSize().width(), 180) << "the name column's width is the items' width";
  EXPECT_EQ(kx::ReadIniInteger("View", "ColWidth0", 0), 180);
  // The icons show the same rows and selection: a click on the last opens it.
  QApplication::processEvents();
  // Row 2 of the model is the last of the three files. The click goes to the viewport, the part of
  // the view that gets the mouse.
  const QRect last = icons->visualRect(icons->model()->index(2, 0));
  ASSERT_TRUE(last.isValid());
  QTest::mouseClick(icons->viewport(), Qt::LeftButton, {}, last.center());
  EXPECT_EQ(form->Viewer.DocInfo.CurrentFileName, "c.tif");
  EXPECT_EQ(form->SelectedListIndex(), 2);
  SaveGrab(form.get(), "manager-list-small-icons-ru");
  form->findChild<QAction*>("pmiLageIcon")->trigger();
  EXPECT_EQ(icons->viewMode(), QListView::IconMode);
  form->findChild<QAction*>("pmiList")->trigger();
  EXPECT_EQ(icons->flow(), QListView::TopToBottom);
  // The sort menu: by date, then by date again turns the direction.
  form->findChild<QAction*>("pmiByDate")->trigger();
  EXPECT_EQ(form->SortType, 1);
  const int direction = form->SortDirection;
  form->findChild<QAction*>("pmiByDate")->trigger();
  // The same command a second time keeps the sort type and changes the sign of the direction, so
  // it works with either direction to begin with.
  EXPECT_EQ(form->SortDirection, -direction);
  EXPECT_TRUE(form->findChild<QAction*>("pmiByDate")->isChecked());
  kx::MainIni->WriteString("User", "Language", "English");
  form->WMLanguageChanged();
  EXPECT_EQ(form->findChild<QAction*>("pmiList")->text(), "List");
  EXPECT_EQ(form->findChild<QMenu*>("pmiSortType")->title(), "Arrange icons");
  SaveGrab(form.get(), "manager-list-list-en");
  form->close();
  platform::IniFile settings(data_ + "movrafax.ini");
  // The style is stored as the position in the view menu: 0 for large icons, 1 for small ones, 2
  // for the list and 3 for the table, as the end of this test shows.
  EXPECT_EQ(settings.ReadString("View", "ViewStyle", ""), "2");
  EXPECT_EQ(settings.ReadString("View", "ColumnsOrder", ""), "BAAAAAAACAAADAAAEAAA");
  EXPECT_EQ(settings.ReadString("View", "SortType", ""), "1");

  // Started again in the list view; back in the report the columns are as they were left.
  form.reset();
  Start();
  icons = form->findChild<QListView*>("lvFileIcons");
  report = form->findChild<QTreeView*>("lvFileList");
  EXPECT_TRUE(icons->isVisible());
  EXPECT_TRUE(form->findChild<QAction*>("pmiList")->isChecked());
  form->findChild<QAction*>("pmiReport")->trigger();
  EXPECT_TRUE(report->isVisible());
  EXPECT_EQ(report->header()->logicalIndex(0), 1);
  EXPECT_EQ(report->columnWidth(0), 180);
  // Moves by position, not by column number: the name column stands at position 1 and goes to 0,
  // which restores the normal order.
  report->header()->moveSection(report->header()->visualIndex(0), 0);
  report->setColumnWidth(3, 44);
  SaveGrab(form.get(), "manager-list-report-en");
  form->close();
  EXPECT_EQ(settings.ReadString("View", "ColumnsOrder", ""), "AAAABAAACAAADAAAEAAA");
  EXPECT_EQ(settings.ReadString("View", "ColWidth3", ""), "44");
  EXPECT_EQ(settings.ReadString("View", "ViewStyle", ""), "3");
}

TEST_F(ManagerFormTest, TheFaxAndTheVoiceViewEachKeepTheirOwnWindowLayout) {
  ASSERT_TRUE(WriteFaxTiff(Inbox() + "a.tif", 1, 1100, false, kSquare));
  ASSERT_TRUE(MakeWave(Inbox() + "b.wav", 0.3, "sine 440"));
  {
    platform::IniFile settings(data_ + "movrafax.ini");
    // Only the voice view has a stored size, so the change to it below must bring this size and
    // not keep the one of the fax view.
    settings.WriteString("View", "ViewerWindowWavWidth", "640");
    settings.WriteString("View", "ViewerWindowWavHeight", "500");
  }
  Start({Inbox() + "a.tif"});
  form->resize(760, 560);
  form->OpenMessageFile(Inbox() + "b.wav");
  ASSERT_FALSE(form->Viewer.DocInfo.FaxMode);
  EXPECT_EQ(form->size(), QSize(640, 500)) << "the voice view's own layout";
  platform::IniFile settings(data_ + "movrafax.ini");
  // Changing the view stores the layout of the one that is left, before the other's is taken. The
  // fax view's 760 by 560 is therefore in the file here and comes back below, while the voice
  // view's 700 by 520 is stored in its turn.
  EXPECT_EQ(settings.ReadString("View", "ViewerWindowFaxWidth", ""), "760") << "the fax view's layout kept when left";
  form->resize(700, 520);
  form->OpenMessageFile(Inbox() + "a.tif");
  EXPECT_EQ(form->size(), QSize(760, 560));
  EXPECT_EQ(settings.ReadString("View", "ViewerWindowWavWidth", ""), "700");
  form->close();
  EXPECT_EQ(settings.ReadString("View", "ViewerWindowFaxHeight", ""), "560");
  EXPECT_EQ(settings.ReadString("View", "ViewerWindowWavHeight", ""), "520");
}

TEST_F(ManagerFormTest, SpaceShowsThePageAloneAndTheBarsSwitchesWaitForItsEnd) {
  ASSERT_TRUE(WriteFaxTiff(Inbox() + "a.tif", 1, 1100, false, kSquare));
  Start({Inbox() + "a.tif"});
  QAction* switches[] = {form->findChild<QAction*>("ActionShowToolBar"), form->findChild<QAction*>("ActionShowTool2"),
                         form->findChild<QAction*>("ActionShowDescription"), form->findChild<QAction*>("ActionShowFiler"),
                         form->findChild<QAction*>("ActionShowStatus")};
  auto* bar = form->findChild<QToolBar*>("ToolBar");
  // With the focus on the page, no button or text field takes the space for itself.
  form->findChild<QWidget*>("pbScreen")->setFocus();
  QTest::keyClick(form.get(), Qt::Key_Space);
  EXPECT_FALSE(bar->isVisible());
  EXPECT_FALSE(form->findChild<QWidget*>("PanelLeft")->isVisible());
  // While the page stands alone, the switches for the bars are disabled. A bar turned on in
  // between would spoil the state that the second Space brings back.
  for (QAction* a : switches) EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
  QTest::keyClick(form.get(), Qt::Key_Space);
  EXPECT_TRUE(bar->isVisible());
  for (QAction* a : switches) EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
}

TEST_F(ManagerFormTest, AUserFolderThatWentAwayIsNamedAndItsLinkOffered) {
  ASSERT_TRUE(WriteFaxTiff(Inbox() + "a.tif", 1, 1100, false, kSquare));
  const std::vector<std::string> folders =
      MakeUserFolders(objects_.folder().path(), data_ + "movrafax.ini", {"Архив", "Банк"});
  platform::IniFile settings(data_ + "movrafax.ini");
  settings.WriteString("User", "Language", "Russian");
  Start({Inbox() + "a.tif"});
  // Removed after the start, so the tree still has a node whose folder is gone, as with a drive
  // taken away while the program runs.
  fs::remove_all(folders[0]);
  auto* tree = form->findChild<QTreeWidget*>("TreeView");
  // Two boxes come up for one selection: the notice that the folder is not available, and the
  // question about its link. The first round answers No and keeps the link, the second answers Yes
  // and removes it. The list has exactly the four answers used.
  std::vector<int> answers = {kx::mrOk, kx::mrNo, kx::mrOk, kx::mrYes};
  kx::SetMessageBoxDouble([&](const kx::TMessageBoxRequest& box) {
    boxes.push_back(box);
    const int answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  });
  for (bool remove : {false, true}) {
    SCOPED_TRACE(remove);
    boxes.clear();
    tree->setCurrentItem(tree->findItems("Архив", Qt::MatchExactly | Qt::MatchRecursive).value(0));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Пользовательская папка недоступна " + folders[0]);
    EXPECT_EQ(boxes[1].text, "Удалить ссылку на пользовательскую папку Архив?");
    EXPECT_EQ(form->ListedFolder, Inbox()) << "the listing stays";
    ASSERT_NE(tree->currentItem(), nullptr);
    EXPECT_EQ(tree->currentItem()->text(0), "Входящие");
    EXPECT_EQ(tree->findItems("Архив", Qt::MatchExactly | Qt::MatchRecursive).isEmpty(), remove);
  }
  // The second folder moved up to number 1 when the first link was removed, so the numbers again
  // start at 1 with no gap.
  EXPECT_EQ(settings.ReadString("Folders", "User1", ""), "Банк");
}

TEST_F(ManagerFormTest, KeysInTheListOpenOnlyTheMessageTheyRestOn) {
  for (const char* name : {"a.tif", "b.tif", "c.tif"}) ASSERT_TRUE(WriteFaxTiff(Inbox() + name, 1, 1100, false, kSquare));
  Start();
  ASSERT_EQ(form->Viewer.DocInfo.CurrentFileName, "a.tif");
  QWidget* list = form->findChild<QWidget*>("lvFileList");
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Down);
  // The selection has followed both keys at once while the document is still the first one:
  // opening waits until the keys rest. That way, running down a long list does not load the
  // messages passed over.
  EXPECT_EQ(form->SelectedListIndex(), 2);
  EXPECT_EQ(form->Viewer.DocInfo.CurrentFileName, "a.tif") << "opened while the keys moved";
  EXPECT_TRUE(QTest::qWaitFor([&] { return form->Viewer.DocInfo.CurrentFileName == "c.tif"; }, 1000)) << form->SelectedListIndex() << form->Viewer.DocInfo.CurrentFileName;
  // The commands for the previous and the next message open it directly, with no wait for a rest.
  form->findChild<QAction*>("ActionPrev")->trigger();
  EXPECT_EQ(form->Viewer.DocInfo.CurrentFileName, "b.tif");
  form->findChild<QAction*>("ActionNext")->trigger();
  form->findChild<QAction*>("ActionNext")->trigger();
  EXPECT_EQ(form->Viewer.DocInfo.CurrentFileName, "c.tif") << "next on the last entry does nothing";
}

TEST_F(ManagerFormTest, SendingHandsTheDocumentToTheMainProgramAndTheCallerIsToldAtClose) {
  const std::string first = Inbox() + "a.tif", second = Inbox() + "b.tif";
  ASSERT_TRUE(WriteFaxTiff(first, 2, 1100, false, kSquare));
  ASSERT_TRUE(WriteFaxTiff(second, 1, 1100, false, kSquare));
  std::vector<platform::Msg> got;
  auto record = [&](platform::WindowId w, uint32_t message, uint64_t wParam, int64_t lParam) {
    // Numbers from 0x400 up are for a program's own messages; the general window messages below
    // are not recorded. They still go on to the default handling, as for an ordinary window.
    if (message >= 0x400) got.push_back({w, message, wParam, lParam});
    return platform::DefWindowProc(w, message, wParam, lParam);
  };
  // A window with the class of the main program, so that the manager finds it by class and posts
  // its request here.
  const platform::WindowId mainProgram = platform::CreateWindow(kMainProgramWindowClass, "MovraFax", record);
  const platform::WindowId caller = platform::CreateWindow("TCaller", "caller", record);
  // The second argument is the caller's window number as decimal text, to which the manager
  // reports when it closes.
  Start({first, std::to_string(caller)});
  form->findChild<QAction*>("ActionNext")->trigger();
  form->findChild<QAction*>("ActionPrev")->trigger();
  EXPECT_EQ(form->Viewer.DocInfo.CurrentFile, first);
  form->findChild<TFilmStrip*>("pbFilm");
  form->ShowDocument(first, 2);
  form->findChild<QAction*>("ActionSendPage")->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !got.empty(); }, 2000));
  EXPECT_EQ(got[0].window, mainProgram);
  EXPECT_EQ(got[0].message, WM_SEND_REQUEST);
  EXPECT_EQ(got[0].wParam, 1u);
  // The number of the page shown, which is page 2. The document's path is not in the message; it
  // is put into the settings, where the check below finds it.
  EXPECT_EQ(got[0].lParam, 2);
  EXPECT_EQ(platform::IniFile(data_ + "movrafax.ini").ReadString("History", "LastFileName", ""), first);

  // Still the start document at close: the caller hears nothing; another one: it is told.
  got.clear();
  // Moves away from the document the manager was started with, which is the condition for telling
  // the caller at the close.
  form->findChild<QAction*>("ActionNext")->trigger();
  EXPECT_EQ(form->Viewer.DocInfo.CurrentFile, second);
  form->close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !got.empty(); }, 2000));
  EXPECT_EQ(got[0].window, caller);
  EXPECT_EQ(got[0].message, WM_MANAGER_CLOSED);
  platform::DestroyWindow(mainProgram);
  platform::DestroyWindow(caller);
}

TEST_F(ManagerFormTest, StartedWithAFileViewOnlyAndAPageShowsThatPageUncleaned) {
  const std::string fax = Inbox() + "f0000003.tif";
  ASSERT_TRUE(WriteFaxTiff(fax, 3, 1100, false, kSquare));
  platform::IniFile(data_ + "movrafax.ini").WriteString("View", "IndexClear", "2");
  Start({fax, "/v", "2"});
  EXPECT_EQ(form->Viewer.DocInfo.CurrentPage, 2);
  // The stored filter index of 2 is not used when the manager starts for viewing only. The close
  // then writes the index in use, so the settings hold 0 afterwards.
  EXPECT_EQ(form->Viewer.DocInfo.ClearIndex, 0);
  EXPECT_TRUE(form->Start.viewOnlyStart);
  form->close();
  EXPECT_EQ(platform::IniFile(data_ + "movrafax.ini").ReadString("View", "IndexClear", ""), "0");
}

TEST_F(ManagerFormTest, APageBeyondTheDocumentShowsItsFirstPage) {
  const std::string fax = Inbox() + "f0000004.tif";
  ASSERT_TRUE(WriteFaxTiff(fax, 2, 1100, false, kSquare));
  // The second argument is 0 in place of a caller's window, and the third asks for page 9 of a
  // document with two pages.
  Start({fax, "0", "9"});
  EXPECT_EQ(form->Viewer.DocInfo.CurrentPage, 1);
  EXPECT_EQ(form->Viewer.DocInfo.CurrentFile, fax);
}

TEST_F(ManagerFormTest, ThePropertiesWindowShowsTheDocumentAndItsPage) {
  const std::string fax = Inbox() + "f0000005.tif";
  ASSERT_TRUE(WriteFaxTiff(fax, 2, 2200, true, kSquare));
  Start({fax});
  std::map<std::string, std::string> shown;
  // Triggering the command does not return until the dialog is closed. The timer is therefore set
  // before it and fires inside the dialog's own event loop, reads the labels and accepts the
  // dialog. Without a dialog the map stays empty and the checks fail.
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog) return;
    for (QLabel* label : dialog->findChildren<QLabel*>())
      if (label->objectName().endsWith("ValueLabel"))
        shown[label->objectName().toStdString()] = label->text().toStdString();
    SaveGrab(dialog, "manager-properties");
    static_cast<QDialog*>(dialog)->accept();
  });
  form->findChild<QAction*>("ActionShowProperties")->trigger();
  EXPECT_EQ(shown["PageCountValueLabel"], "2");
  EXPECT_EQ(shown["ViewPageNumValueLabel"], "1");
  EXPECT_EQ(shown["SizeValueLabel"], "1728x2200 pixels");
  EXPECT_EQ(shown["DimensionValueLabel"], "204x196 dpi");
  EXPECT_EQ(shown["CompValueLabel"], "CCITTFAX3");
  EXPECT_EQ(shown["ColorValueLabel"], "1 bit");
}

TEST_F(ManagerFormTest, TheMultiDocumentViewShowsThePagesOneOfEveryMessageWithItsTip) {
  ASSERT_TRUE(WriteFaxTiff(Inbox() + "a.tif", 3, 2200, true, kSquare));
  ASSERT_TRUE(WriteFaxTiff(Inbox() + "b.tif", 1, 1100, false, TSquare{800, 400, 300}));
  Start();
  form->findChild<QAction*>("ActionMulti")->setChecked(true);
  auto* view = form->findChild<QListView*>("lvMultiPages");
  ASSERT_TRUE(view->isVisible());
  EXPECT_FALSE(form->findChild<QWidget*>("pbScreen")->isVisible());
  QAbstractItemModel* model = view->model();
  // One row for each message, not for each page: the two files have four pages between them.
  ASSERT_EQ(model->rowCount(), 2);
  const QImage picture = model->data(model->index(0, 0), Qt::DecorationRole).value<QImage>();
  // The page is 1728 pixels wide, so 10 % is 172.8, rounded to 173. After the step to 25 % the
  // width is 432.
  EXPECT_EQ(picture.size(), QSize(173, 234));  // 10 %
  // The square of page 1 (200..400, 300..500) at 10 % inside the frame.
  EXPECT_LT(qGray(picture.pixel(1 + 30, 1 + 40)), 128);
  EXPECT_GT(qGray(picture.pixel(1 + 100, 1 + 150)), 150);
  const QString tip = model->data(model->index(0, 0), Qt::ToolTipRole).toString();
  EXPECT_TRUE(tip.contains("Страниц: 3")) << tip.toStdString();
  EXPECT_TRUE(tip.contains("Разрешение: 204x196")) << tip.toStdString();
  QTest::qWait(50);
  SaveGrab(form.get(), "manager-multi-view");

  form->findChild<QAction*>("AcUpScale")->trigger();  // 10 % -> 25 %
  EXPECT_EQ(form->Viewer.DocInfo.ThumbScaleIndex, 2);
  EXPECT_EQ(model->data(model->index(1, 0), Qt::DecorationRole).value<QImage>().size(), QSize(432, 585));

  // The signals are sent directly in place of mouse clicks. A click selects and loads the message
  // but stays in this view; activating it, as with a double click, goes on to the page screen.
  emit view->clicked(model->index(1, 0));
  EXPECT_EQ(form->Viewer.DocInfo.CurrentFileName, "b.tif");
  EXPECT_EQ(form->SelectedListIndex(), 1);
  emit view->activated(model->index(1, 0));
  EXPECT_FALSE(view->isVisible());
  EXPECT_TRUE(form->findChild<QWidget*>("pbScreen")->isVisible());
  EXPECT_EQ(form->Viewer.DocInfo.CurrentFileName, "b.tif");
  EXPECT_NE(form->Viewer.DocInfo.ViewBitmap, 0u);
}

class ManagerWithoutOpenDialog : public ManagerFormTest {
 protected:
  ManagerWithoutOpenDialog() : ManagerFormTest(TOpenLibrary::Missing) {}
};

TEST_F(ManagerWithoutOpenDialog, ShowsItsOneErrorBoxAndEnds) {
  form = std::make_unique<TManagerMainForm>();
  // Start is not used here, as it takes a failed FormCreate for an error. The test then looks for
  // the window by its class and must not find one.
  EXPECT_FALSE(form->FormCreate({}));
  ASSERT_EQ(boxes.size(), 1u) << boxes.back().text;
  EXPECT_EQ(boxes[0].text, "Ошибка при загрузке libkxopen.so");
  EXPECT_EQ(boxes[0].kind, kx::mdError);
  EXPECT_EQ(platform::FindWindow(kManagerWindowClass), 0u);
}

TEST_F(ManagerFormTest, TheDescriptionBarWritesTheDescriptionKeepingTheFileDate) {
  const std::string plain = Inbox() + "f0000021.tif";
  ASSERT_TRUE(WriteFaxTiff(plain, 1, 1100, false, kSquare));
  // A PDF goes through the same rewrite as in the log book, whose tests make one.
  const std::string tiff = Inbox() + "f0000022.tif", other = Inbox() + "f0000023.tif";
  Start({plain});  // binds the libraries while it runs
  // The list of source files ends with a null pointer.
  const char* sources[] = {plain.c_str(), nullptr};
  ASSERT_GT(Exports.GlueFaxsExEx(tiff.c_str(), sources, "Старое", 0, 0, 0, 0, 1, nullptr), 0);
  ASSERT_GT(Exports.GlueFaxsExEx(other.c_str(), sources, "Старое", 0, 0, 0, 0, 1, nullptr), 0);
  // The first window was needed only to have the libraries loaded while the two documents were
  // made; it ends before the cases start their own.
  form.reset();
  // Far enough in the past that a rewrite which lets the date become the present is seen at once.
  const auto date = fs::file_time_type::clock::now() - std::chrono::hours(50);
  struct TCase {
    std::string file, language, typed;
    bool byEnter;
  };
  for (const TCase& c : {TCase{tiff, "", "Счёт 12 для бухгалтерии", true}, TCase{other, "English", "Invoice 12", false}}) {
    SCOPED_TRACE(c.file);
    fs::last_write_time(c.file, date);
    platform::IniFile(data_ + "movrafax.ini").WriteString("User", "Language", c.language.empty() ? "Russian" : c.language);
    Start({c.file});
    auto* edit = form->findChild<QLineEdit*>("EditDescription");
    auto* apply = form->findChild<QPushButton*>("ApplyDesBtn");
    ASSERT_TRUE(edit && apply);
    EXPECT_EQ(edit->text().toStdString(), "Старое");
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_EQ(apply->text().toStdString(), c.language.empty() ? "Применить" : "Apply");
    edit->setFocus();
    edit->selectAll();
    // Typed key by key, Cyrillic letters as the keyboard sends them.
    for (const QChar ch : QString::fromStdString(c.typed)) {
      // The key code is unknown and the letter comes as the event's text, which is what a line
      // edit inserts. In this way letters without a key code of their own can be typed.
      QTest::sendKeyEvent(QTest::Press, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
      QTest::sendKeyEvent(QTest::Release, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    EXPECT_TRUE(apply->isEnabled());
    // Delete edits the text and leaves the message where it is.
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClick(edit, Qt::Key_Home);
    // Delete at the end of the text changes nothing, and at the start it removes the first letter.
    // The lines below type that letter again at the end, so "Invoice 12" becomes "nvoice 12I",
    // which is the text expected in the file.
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClick(edit, Qt::Key_End);
    const QString typed = QString::fromStdString(c.typed);
    QTest::sendKeyEvent(QTest::Press, edit, Qt::Key_unknown, typed.left(1), Qt::NoModifier);
    EXPECT_TRUE(fs::exists(c.file));
    EXPECT_TRUE(boxes.empty());
    SaveGrab(form.get(), "manager-description-" + std::string(c.language.empty() ? "ru" : "en"));
    if (c.byEnter) QTest::keyClick(edit, Qt::Key_Return);
    else QTest::mouseClick(apply, Qt::LeftButton);
    const std::string expected = (typed.mid(1) + typed.left(1)).toStdString();
    EXPECT_EQ(DocumentDescription(c.file), expected);
    EXPECT_EQ(fs::last_write_time(c.file), date);
    // What is in the field is now what the document holds, so there is nothing left to apply.
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    // No more than the document keeps.
    edit->setText(QString(80, QChar('x')));
    EXPECT_EQ(edit->text().size(), 63);
    form.reset();
  }
}

TEST_F(ManagerFormTest, AColourPageIsShownInBlackAndWhiteWhileAskedFor) {
  const std::string colour = Inbox() + "f0000031.tif", plain = Inbox() + "f0000032.tif";
  ASSERT_TRUE(WriteJpegTiff(colour, 1, 80));
  ASSERT_TRUE(WriteFaxTiff(plain, 1, 1100, false, kSquare));
  for (const char* language : {"Russian", "English"}) {
    SCOPED_TRACE(language);
    platform::IniFile(data_ + "movrafax.ini").WriteString("User", "Language", language);
    Start({colour});
    QAction* bw = form->findChild<QAction*>("ActionShowBW");
    ASSERT_TRUE(bw);
    EXPECT_EQ(bw->text().toStdString(), std::string(language) == "English" ? "Black and white" : "Черно-белый просмотр");
    ASSERT_TRUE(form->Viewer.DocInfo.ColorPage);
    EXPECT_TRUE(bw->isEnabled());
    EXPECT_FALSE(bw->isChecked());
    BITMAP info{};
    // The bits per pixel show how the page was rendered: more than one for colour, exactly one for
    // black and white. The handle is read from the document again after each switch, since the
    // page is rendered anew.
    ASSERT_TRUE(platform::GetBitmapObject(form->Viewer.DocInfo.RenderedPage, &info));
    EXPECT_GT(info.bmBitsPixel, 1);
    bw->trigger();
    EXPECT_TRUE(bw->isChecked());
    EXPECT_TRUE(form->Viewer.DocInfo.ShowBW);
    ASSERT_TRUE(platform::GetBitmapObject(form->Viewer.DocInfo.RenderedPage, &info));
    EXPECT_EQ(info.bmBitsPixel, 1) << "the page is shown in black and white";
    // popup returns at once, while exec would wait for a choice, so the open menu can be grabbed
    // and then closed.
    form->findChild<QMenu*>("MMView")->popup(form->mapToGlobal(QPoint(40, 20)));
    QApplication::processEvents();
    SaveGrab(form->findChild<QMenu*>("MMView"), std::string("manager-view-menu-") + language);
    form->findChild<QMenu*>("MMView")->close();
    bw->trigger();
    ASSERT_TRUE(platform::GetBitmapObject(form->Viewer.DocInfo.RenderedPage, &info));
    EXPECT_GT(info.bmBitsPixel, 1);
    // A black-and-white page has nothing to change; the thumbnail view neither.
    form->ShowDocument(plain, 1);
    EXPECT_FALSE(bw->isEnabled());
    // Back on the colour page, so that the switch is enabled again and the thumbnail view is what
    // turns it off next.
    form->ShowDocument(colour, 1);
    EXPECT_TRUE(bw->isEnabled());
    form->findChild<QAction*>("ActionMulti")->trigger();
    EXPECT_FALSE(bw->isEnabled());
    form.reset();
  }
}

TEST_F(ManagerFormTest, ThePageTurnedOnScreenIsSavedWithTheFileDateKept) {
  const std::string fax = Inbox() + "f0000041.tif";
  ASSERT_TRUE(WriteFaxTiff(fax, 2, 1100, false, kSquare));
  const auto date = fs::file_time_type::clock::now() - std::chrono::hours(30);
  fs::last_write_time(fax, date);
  for (const char* language : {"Russian", "English"}) {
    SCOPED_TRACE(language);
    platform::IniFile(data_ + "movrafax.ini").WriteString("User", "Language", language);
    Start({fax});
    auto* save = form->findChild<QToolButton*>("tbSaveRotate");
    ASSERT_TRUE(save);
    EXPECT_EQ(save->toolTip().toStdString(), std::string(language) == "English" ? "Save" : "Сохранить");
    EXPECT_FALSE(save->isEnabled());
    form->SetRotationIndex(1);
    // A quarter turn cannot be saved from here; the button waits for index 2, the half turn.
    EXPECT_FALSE(save->isEnabled()) << "90 degrees";
    form->SetRotationIndex(2);
    EXPECT_TRUE(save->isEnabled());
    SaveGrab(form.get(), std::string("manager-save-rotate-") + language);
    // Ends without saving, so the second language and the real save below begin with the same file
    // and date.
    form.reset();
  }
  Start({fax});
  form->SetRotationIndex(2);
  const TGreyPage before = DecodeWithLibtiff(fax, 1);
  // The centre of the square: column 300, row 400. After the half turn it is looked for at width -
  // 1 - 300, which is 1427 on a page 1728 wide, and at the height less 1 less 400.
  const int x = kSquare.left + kSquare.size / 2, y = (kSquare.top + kSquare.size / 2);
  ASSERT_LT(before.at(x, y), 128);
  QTest::mouseClick(form->findChild<QToolButton*>("tbSaveRotate"), Qt::LeftButton);
  EXPECT_TRUE(boxes.empty()) << boxes.front().text;
  const TGreyPage turned = DecodeWithLibtiff(fax, 1), second = DecodeWithLibtiff(fax, 2);
  ASSERT_EQ(turned.width, before.width);
  EXPECT_GT(turned.at(x, y), 128);
  EXPECT_LT(turned.at(turned.width - 1 - x, turned.height - 1 - y), 128) << "the square is at the opposite corner";
  // On page 2 the square stands 100 rows lower, so its centre is at row 500. It must be dark
  // still, because only the page shown is turned in the file.
  EXPECT_LT(second.at(x, y + 100), 128) << "the other page stays as it was";
  EXPECT_EQ(fs::last_write_time(fax), date);
  // The file now holds the page turned, so the view goes back to no rotation. Otherwise the page
  // would appear turned twice.
  EXPECT_EQ(form->Viewer.DocInfo.RotationIndex, 0);
  EXPECT_FALSE(form->findChild<QToolButton*>("tbSaveRotate")->isEnabled());
}

TEST_F(ManagerFormTest, ThePrintScaleIsSetOnTheControlBarAndKept) {
  const std::string fax = Inbox() + "f0000051.tif";
  ASSERT_TRUE(WriteFaxTiff(fax, 1, 1100, false, kSquare));
  platform::IniFile(data_ + "movrafax.ini").WriteString("Print", "PrintScale", "60");
  for (const char* language : {"Russian", "English"}) {
    SCOPED_TRACE(language);
    platform::IniFile(data_ + "movrafax.ini").WriteString("User", "Language", language);
    Start({fax});
    auto* scale = form->findChild<QSpinBox*>("sedPrintScale");
    ASSERT_TRUE(scale && scale->isVisible());
    EXPECT_EQ(form->findChild<QLabel*>("lbPrintScale")->text().toStdString(),
              std::string(language) == "English" ? "Scale, %" : "Масштаб печати, %");
    // The first round finds the 60 written above and leaves 45 at its close, so the second round
    // starts with 45. This shows that the value is kept from one start to the next.
    EXPECT_EQ(scale->value(), std::string(language) == "English" ? 45 : 60);
    SaveGrab(form.get(), std::string("manager-print-scale-") + language);
    auto* edit = form->findChild<QLineEdit*>("edPrintScale");
    ASSERT_TRUE(edit);
    edit->setFocus();
    edit->selectAll();
    // A 5 is below the least scale allowed, so the field must not take it as it is; the value has
    // to be 10 or more after Enter.
    QTest::keyClicks(edit, "5");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_GE(scale->value(), 10) << "no less than 10 %";
    edit->selectAll();
    QTest::keyClicks(edit, "45");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(scale->value(), 45);
    form->close();
    EXPECT_EQ(platform::IniFile(data_ + "movrafax.ini").ReadString("Print", "PrintScale", ""), "45");
    form.reset();
  }
}

TEST_F(ManagerFormTest, TheViewMenusFiltersFollowTheCombosHelpOpensAndEscapeOpensThePageMenu) {
  const std::string fax = Inbox() + "f0000061.tif";
  ASSERT_TRUE(WriteFaxTiff(fax, 1, 1100, false, kSquare));
  std::vector<int> opened;
  // A reference to the program's own opener, so the assignment below replaces it for the manager
  // too. The copy beside it is used to put it back at the end.
  auto& opener = kx::TGenTipsBox::HelpOpener();
  const auto previous = opener;
  opener = [&](int context) { opened.push_back(context); };
  for (const char* language : {"Russian", "English"}) {
    SCOPED_TRACE(language);
    const bool english = std::string(language) == "English";
    platform::IniFile(data_ + "movrafax.ini").WriteString("User", "Language", language);
    Start({fax});
    auto* clear = form->findChild<QComboBox*>("ecbClear");
    auto* corr = form->findChild<QComboBox*>("ecbCorr");
    auto* menuClear = form->findChild<QMenu*>("MMClear");
    ASSERT_TRUE(clear && corr && menuClear && form->findChild<QMenu*>("MMCorr"));
    // The menu's strongest item is the combo's last entry.
    QAction* strongest = form->findChild<QAction*>("MMClear0");
    // The menu counts in the opposite direction to the combo: MMClear0 is entry 3 and MMClear2 is
    // entry 1. The correction menu does the same, so MMCorr2 is its entry 0.
    EXPECT_EQ(strongest->text(), clear->itemText(3));
    strongest->trigger();
    EXPECT_EQ(form->Viewer.DocInfo.ClearIndex, 3);
    EXPECT_EQ(clear->currentIndex(), 3);
    clear->setCurrentIndex(1);
    // Setting the index in code does not send activated, which Qt keeps for a choice by the user,
    // so the signal is sent by hand.
    emit clear->activated(1);
    EXPECT_TRUE(form->findChild<QAction*>("MMClear2")->isChecked());
    EXPECT_FALSE(strongest->isChecked());
    form->findChild<QAction*>("MMCorr2")->trigger();
    EXPECT_EQ(corr->currentIndex(), 0);
    EXPECT_EQ(form->Viewer.DocInfo.CorrectionIndex, 0);
    menuClear->popup(form->mapToGlobal(QPoint(60, 20)));
    QApplication::processEvents();
    SaveGrab(menuClear, std::string("manager-clear-menu-") + language);
    menuClear->close();

    opened.clear();
    form->findChild<QAction*>("MMContents")->trigger();
    form->findChild<QAction*>("ActionHelpContext")->trigger();
    // The two help commands open different topics, recorded in the order they were triggered. The
    // list is cleared in each round, so it holds just these two.
    EXPECT_EQ(opened, (std::vector<int>{67, 47}));
    auto* help = form->findChild<QMenu*>("pmHelp");
    QTest::mouseClick(form->findChild<QToolButton*>("tbAbout"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return help->isVisible(); }, 2000));
    EXPECT_EQ(help->actions().front()->text().toStdString(), english ? "Help" : "Справка");
    SaveGrab(help, std::string("manager-help-menu-") + language);
    help->close();

    auto* popup = form->findChild<QMenu*>("MainPopupMenu");
    form->findChild<QWidget*>("pbScreen")->setFocus();
    // The key goes to the window while the page has the focus. The menu comes up afterwards and is
    // waited for, then closed so that it does not stay open over the next round.
    QTest::keyClick(form.get(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }, 2000));
    SaveGrab(popup, std::string("manager-page-menu-") + language);
    popup->close();
    form.reset();
  }
  opener = previous;
}

TEST_F(ManagerFormTest, AFileDroppedOnThePageScreenIsOpenedWithItsFolderListed) {
  const std::string shown = Inbox() + "f0000071.tif";
  ASSERT_TRUE(WriteFaxTiff(shown, 1, 1100, false, kSquare));
  const std::string elsewhere = data_ + "Archive/";
  fs::create_directories(elsewhere);
  const std::string dropped = elsewhere + "f0000072.tif";
  ASSERT_TRUE(WriteFaxTiff(dropped, 2, 1100, false, kSquare));
  std::ofstream(elsewhere + "notes.txt") << "not a message";
  Start({shown});
  QWidget* screen = form->findChild<QWidget*>("pbScreen");
  // Does what a drop from a file manager does: the target is first asked whether it takes the
  // data, and a refusal ends it there, as no drop would follow. The data lives on the stack, which
  // suffices because both events are handled before sendEvent returns.
  auto dropOn = [&](QWidget* target, const std::string& file) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
  };
  EXPECT_FALSE(dropOn(screen, elsewhere + "notes.txt")) << "not a message file";
  EXPECT_EQ(form->Viewer.DocInfo.CurrentFile, shown);
  ASSERT_TRUE(dropOn(screen, dropped));
  EXPECT_EQ(form->Viewer.DocInfo.CurrentFile, dropped);
  EXPECT_EQ(form->Viewer.DocInfo.CurrentPage, 1);
  // Opening a file from another folder also changes the listed folder. The second drop below
  // depends on it, since its file goes to the folder listed then.
  EXPECT_EQ(form->ListedFolder, elsewhere);
  EXPECT_TRUE(fs::exists(dropped)) << "opened where it lies, not moved";
  EXPECT_TRUE(fs::exists(shown));
  // On the multi-document view the file goes into the folder shown, as onto the list.
  form->findChild<QAction*>("ActionMulti")->trigger();
  ASSERT_TRUE(form->Viewer.DocInfo.MultiView);
  // Sent to the viewport, because that is the part of an item view that receives drags. The file
  // dropped is the one from the inbox; with no Ctrl held it is moved, so it disappears there and
  // appears in the listed folder.
  ASSERT_TRUE(dropOn(form->findChild<QListView*>("lvMultiPages")->viewport(), shown)) << (boxes.empty() ? "" : boxes.back().text);
  EXPECT_TRUE(fs::exists(elsewhere + "f0000071.tif"));
  EXPECT_FALSE(fs::exists(shown)) << "moved without Ctrl";
}

}  // namespace
}  // namespace kxmanager
