// The Caller ID window, offscreen, on its own clock: what it shows of a call, its count-down,
// slide and fade, and the phone book buttons with the record dialog and the tips box answered.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <filesystem>
#include <fstream>

#include "client/common/ini_file.h"
#include "client/common/lang_ini.h"
#include "client/common/short_string.h"
#include "client/common/tests/widgets_test_support.h"
#include "client/kxcommon/aon_dialog.h"
#include "platform/codepage/codepage.h"
#include "platform/msg/msg.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

// The dialog gets its clock, line state, engine and record dialog from the hooks set here. Tests
// steer it by changing now_, lineMode_ and abonentResult_, and read what it did from commands_,
// books_ and numbers_.
class AonDialog : public ::testing::Test {
 protected:
  AonDialog() {
    testing::App();
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/kxaondlg-XXXXXX";
    root_ = mkdtemp(pattern);
    // The trailing slash is part of the value: paths are built by plain concatenation, as in data_
    // + "Image".
    data_ = root_ + "/";
    fs::create_directories(data_ + "Image");
    fs::create_directories(data_ + "PhoneBooks/Service");
    fs::create_directories(root_ + "/run");
    // Gives the process a runtime directory inside the test folder, so what is looked up through
    // this variable stays apart from the user's session.
    setenv("XDG_RUNTIME_DIR", (root_ + "/run").c_str(), 1);
    settings_ = std::make_unique<TIniFile>(data_ + "movrafax.ini");
    lang_.LoadLangFile("");
    // The place holds raw pointers to the fixture's members, and its hooks capture this. A dialog
    // using them must be gone before the fixture is.
    place_.lang = &lang_;
    place_.settings = settings_.get();
    place_.dataPath = data_;
    place_.winVersion = 4;
    // Reads now_ anew at every call, so a test moves time forward by assigning to it.
    place_.now = [this] { return now_; };
    place_.lineState = [this](int) { return lineMode_; };
    place_.sendEngineCommand = [this](int line, const std::string& command) { commands_.push_back(std::to_string(line) + command); };
    // Stands in for the record dialog: it notes the book and the phone number it was offered and
    // answers at once with abonentResult_.
    place_.setAbonent = [this](int, int, TAbonRecord& record, const std::string& book) {
      books_.push_back(book);
      numbers_.push_back(ShortStringText(record.Phone));
      return abonentResult_;
    };
  }
  ~AonDialog() override {
    // A dialog left open by a test is closed first, while the settings, the language texts and the
    // folder it refers to still exist.
    if (TKXAonDialog* shown = CurrentAonDialog()) shown->close();
    QApplication::processEvents();
    fs::remove_all(root_);
  }

  TKXAonDialog* Show(TAonCall call) {
    ShowAonDialog(place_, call);
    return CurrentAonDialog();
  }
  // A label with this object name must exist, since the result of findChild is used directly.
  static QString Label(QWidget* w, const char* name) { return w->findChild<QLabel*>(name)->text(); }
  // isHidden() reports the widget's own state. isVisible() would also depend on whether its
  // parents are shown.
  static bool Visible(QWidget* w, const char* name) { return !w->findChild<QWidget*>(name)->isHidden(); }
  // QImage picks the format from the file name's extension, so a .bmp and a .jpg written here are
  // real pictures of their kind.
  void WritePicture(const std::string& name, QColor colour) {
    QImage image(16, 20, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString(data_ + "Image/" + name)));
  }

  std::string root_, data_;
  std::unique_ptr<TIniFile> settings_;
  TLangFile lang_ {TLangFile::Build::Programs};
  TAonPlace place_;
  QDateTime now_ = QDateTime(QDate(2026, 12, 17), QTime(10, 0, 0));
  int32_t lineMode_ = 1;
  int32_t abonentResult_ = 2;
  std::vector<std::string> commands_, books_, numbers_;
};

TEST_F(AonDialog, SmallRules) {
  EXPECT_EQ(JoinWithComma("", "b"), "b");
  EXPECT_EQ(JoinWithComma("a", "b"), "a, b");
  EXPECT_EQ(JoinWithComma("a", ""), "a");
  // An empty path gives 255 and an ordinary book 3, while the service books give 0 to 2. The
  // mixed-case "BlackList.bkx" shows that the spelling of the name may vary in case.
  EXPECT_EQ(ServiceListIndex("", data_), 255);
  EXPECT_EQ(ServiceListIndex(data_ + "PhoneBooks/Service/BlackList.bkx", data_), 1);
  EXPECT_EQ(ServiceListIndex(data_ + "PhoneBooks/Service/whitelist.bkx", data_), 2);
  EXPECT_EQ(ServiceListIndex(data_ + "PhoneBooks/Service/onetouch.bkx", data_), 0);
  EXPECT_EQ(ServiceListIndex(data_ + "PhoneBooks/clients.bkx", data_), 3);
  EXPECT_TRUE(IsPictureFile("/x/a.JPG"));
  EXPECT_FALSE(IsPictureFile("/x/a.png"));
  settings_->WriteString("Receive1", "RTypeAlias2", "Офис");
  EXPECT_EQ(RingTypeText(2, 1, lang_, *settings_), "Тип 2 (B) (Офис)");
  EXPECT_EQ(RingTypeText(2, 2, lang_, *settings_), "Тип 2 (B)");
  EXPECT_EQ(RingTypeText(5, 1, lang_, *settings_), "");
  // The book's own photo, then the default one.
  EXPECT_EQ(FindBookPhoto(data_ + "PhoneBooks/clients.bkx", data_), "");
  // The pictures are added from the least to the most specific, so each lookup shows the newer
  // file taking precedence: nothing, then the default, then the one named after the book.
  WritePicture("default.bmp", Qt::gray);
  EXPECT_EQ(FindBookPhoto(data_ + "PhoneBooks/clients.bkx", data_), data_ + "Image/default.bmp");
  WritePicture("clients.jpg", Qt::blue);
  EXPECT_EQ(FindBookPhoto(data_ + "PhoneBooks/clients.bkx", data_), data_ + "Image/clients.jpg");
}

TEST_F(AonDialog, IncomingCallShowsTheNumberTheSubscriberAndTheRingType) {
  settings_->WriteString("Receive1", "RTypeAlias2", "Офис");
  settings_->WriteInteger("History", "AonDlgShowStyle", 0);
  TAonCall call;
  // The phone label takes only the part in brackets, while the name label is filled from the
  // record's fields.
  call.number = "Иванов [84951234567]";
  call.bookPath = data_ + "PhoneBooks/clients.bkx";
  // The record holds code page 1251 bytes, so the UTF-8 literals are converted before they are
  // stored.
  SetShortString(call.record.LastName, platform::Utf8ToCp1251("Иванов"));
  SetShortString(call.record.FirstName, platform::Utf8ToCp1251("Пётр"));
  SetShortString(call.record.Company, platform::Utf8ToCp1251("Завод"));
  SetShortString(call.record.Phone, "84951234567");
  SetFieldText(call.record.Notes, platform::Utf8ToCp1251("после обеда"));
  call.ringType = 2;
  TKXAonDialog* dialog = Show(call);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), "Вам звонит...");
  EXPECT_EQ(Label(dialog, "lbAonPhone"), "84951234567");
  EXPECT_EQ(Label(dialog, "lbName"), "Иванов Пётр");
  EXPECT_EQ(Label(dialog, "lbCompany"), "Завод, после обеда");
  EXPECT_EQ(Label(dialog, "lbFoundedPhone"), "84951234567");
  EXPECT_EQ(Label(dialog, "lbFoundedPBook"), "clients.bkx");
  EXPECT_EQ(Label(dialog, "lbDRLine"), "Тип 2 (B) (Офис)");
  EXPECT_TRUE(Visible(dialog, "ToolBar1"));
  EXPECT_EQ(dialog->width(), 461);
  // Another program finds the window by its class and caption.
  const platform::WindowId window = platform::FindWindow("TKXAonDialog");
  ASSERT_NE(window, 0u);
  EXPECT_EQ(platform::GetWindowText(window), "Вам звонит...");
  EXPECT_FALSE(testing::SaveGrab(*dialog, "TKXAonDialog").empty());

  // An outgoing call without brackets and without a ring type; the new window replaces the old.
  TAonCall outgoing;
  outgoing.number = "5551234";
  outgoing.direction = 1;
  TKXAonDialog* second = Show(outgoing);
  // Lets pending events run, so that the replaced window is gone before the windows are counted
  // below.
  QApplication::processEvents();
  EXPECT_EQ(second->windowTitle(), "Исходящий звонок...");
  EXPECT_EQ(Label(second, "lbAonPhone"), "5551234");
  EXPECT_FALSE(Visible(second, "lbDRLine"));
  EXPECT_EQ(platform::FindWindows("TKXAonDialog").size(), 1u);
}

TEST_F(AonDialog, PopupSlidesUpFadesInAndAfterItsTimeFadesOutAndCloses) {
  settings_->WriteInteger("History", "ShowAonInt", 5);
  TAonCall call;
  call.number = "[5557654]";
  // A QPointer turns null when the dialog is deleted, which the end of this test relies on.
  QPointer<TKXAonDialog> dialog = Show(call);
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(dialog->Level(), 55);
  // QRect::bottom() is the last row inside the area, so one more is the first row below it: the
  // window starts fully out of sight.
  EXPECT_EQ(dialog->y(), area.bottom() + 1);
  EXPECT_TRUE(dialog->Sliding());
  const int step = dialog->height() / 8;
  dialog->Timer1Timer();
  EXPECT_EQ(dialog->y(), area.bottom() + 1 - step);
  EXPECT_EQ(Label(dialog, "lbTime"), "0:05");
  // The step is a whole-number division, so eight steps may fall short. A height of 100 gives
  // steps of 12 and reaches 96, and a ninth tick covers the remaining 4 without overshooting. The
  // limit of 20 ends the loop if the window gets stuck.
  for (int i = 0; i < 20 && dialog->y() > area.bottom() + 1 - dialog->height(); ++i) dialog->Timer1Timer();
  EXPECT_EQ(dialog->y(), area.bottom() + 1 - dialog->height());
  std::vector<int> levels;
  while (dialog->Sliding()) {
    dialog->Timer1Timer();
    levels.push_back(dialog->Level());
  }
  // The fade-in starts only after the slide, from 55 in steps of 20. The last step is cut from 215
  // to 200, the upper limit.
  EXPECT_EQ(levels, (std::vector<int>{75, 95, 115, 135, 155, 175, 195, 200}));
  // The count-down, once clicked: 30 seconds more.
  QTest::mouseClick(dialog->findChild<QLabel*>("lbTime"), Qt::LeftButton);
  // The clock has not moved since the window opened, so the 5 seconds from ShowAonInt and the 30
  // from the click add up to 35.
  EXPECT_EQ(dialog->CloseTime(), now_.addSecs(35));
  // One second past the closing time, so the next tick starts the fade-out.
  now_ = now_.addSecs(36);
  levels.clear();
  // The pointer is checked before and after each tick, since the dialog may be deleted on the way.
  // From 200 in steps of 20 the level reaches 0 on the tenth tick.
  for (int i = 0; i < 20 && dialog; ++i) {
    dialog->Timer1Timer();
    if (dialog) levels.push_back(dialog->Level());
    QApplication::processEvents();
  }
  EXPECT_EQ(levels, (std::vector<int>{180, 160, 140, 120, 100, 80, 60, 40, 20, 0}));
  // processEvents() does not carry out a deleteLater() when no event loop is running, so the
  // deferred deletion is delivered by hand.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(dialog.isNull());
  EXPECT_EQ(settings_->ReadString("History", "AonDlgFormStyle", ""), "1");
}

TEST_F(AonDialog, BlackListedCallerWithoutPhotosShowsTheListPicture) {
  // This is the only picture in the folder. With no photo in the record and none for the book, the
  // dialog falls back to it and puts its path into the record.
  WritePicture("blacklst.bmp", Qt::black);
  TAonCall call;
  call.number = "[666]";
  call.bookPath = data_ + "PhoneBooks/Service/blacklist.bkx";
  TKXAonDialog* dialog = Show(call);
  EXPECT_EQ(ShortStringText(dialog->Record().FilePath), data_ + "Image/blacklst.bmp");
  EXPECT_EQ(Label(dialog, "lbFoundedPBook"), "Черный список");
  const QPixmap photo = dialog->findChild<QLabel*>("Image1")->pixmap();
  EXPECT_EQ(photo.toImage().pixelColor(2, 2), QColor(Qt::black));
}

TEST_F(AonDialog, HangUpAndTheBookButtons) {
  fs::create_directories(data_ + "PhoneBooks");
  // The books must exist before the window opens. Empty files are enough, as only their names are
  // listed, sorted and without the extension.
  for (const char* book : {"work.bkx", "Family.bkx"}) std::ofstream(data_ + "PhoneBooks/" + book) << "";
  TAonCall call;
  call.number = "[5557654]";
  call.line = 2;
  TKXAonDialog* dialog = Show(call);
  EXPECT_EQ(dialog->BookNames(), (std::vector<std::string>{"Family", "work"}));
  auto* hangUp = dialog->findChild<QToolButton*>("tbHangUp");
  dialog->Timer1Timer();
  EXPECT_FALSE(hangUp->isEnabled());
  lineMode_ = 3;
  // The button follows the line state on a tick, not at the moment the state changes. Without this
  // tick it would still be disabled and ignore the click.
  dialog->Timer1Timer();
  EXPECT_TRUE(hangUp->isEnabled());
  QTest::mouseClick(hangUp, Qt::LeftButton);
  EXPECT_EQ(commands_, std::vector<std::string>{"2 /b"});

  // Adding to the white list with its filtering off offers to switch it on; Yes does.
  QTimer::singleShot(0, [] {
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->findChild<QLabel*>("lbTips")->text(),
              "В настоящий момент фильтрация по белому списку выключена. Включить?");
    box->findChild<QPushButton*>("YesBtn")->click();
  });
  QTest::mouseClick(dialog->findChild<QToolButton*>("ToolButton3"), Qt::LeftButton);
  EXPECT_EQ(books_, std::vector<std::string>{data_ + "PhoneBooks/Service/whitelist.bkx"});
  EXPECT_EQ(numbers_, std::vector<std::string>{"5557654"});
  EXPECT_EQ(settings_->ReadInteger("Voice", "FilterMode", 0), 2);
  // Switched on: no question the next time; with the tip hidden none either.
  QTest::mouseClick(dialog->findChild<QToolButton*>("ToolButton3"), Qt::LeftButton);
  settings_->WriteBool("Tips", "HideTips2", true);
  QTest::mouseClick(dialog->findChild<QToolButton*>("ToolButton4"), Qt::LeftButton);
  // One entry from the first click and one from each of the two repeats: the number is offered to
  // a book whether or not a question is asked.
  EXPECT_EQ(books_.size(), 3u);
  EXPECT_EQ(settings_->ReadInteger("Voice", "FilterMode", 0), 2);
}

TEST_F(AonDialog, CompactViewAndTheSavedPlace) {
  // With this style the window opens at the stored position, where the popup test sees it slide in
  // from below the screen.
  settings_->WriteInteger("History", "AonDlgShowStyle", 0);
  settings_->WriteInteger("History", "AonPanelLeft1", 40);
  settings_->WriteInteger("History", "AonPanelTop1", 50);
  TAonCall call;
  call.number = "[5557654]";
  SetShortString(call.record.Company, "ACME");
  SetShortString(call.record.LastName, "Smith");
  TKXAonDialog* dialog = Show(call);
  EXPECT_EQ(dialog->pos(), QPoint(40, 50));
  EXPECT_FALSE(Visible(dialog, "PaintBoxClose"));
  dialog->PaintBoxSizeClick();
  EXPECT_TRUE(dialog->CompactView());
  EXPECT_FALSE(Visible(dialog, "ToolBar1"));
  // The compact view hides the tool bar and joins name and company in a single label.
  EXPECT_EQ(Label(dialog, "lbName"), "Smith, ACME");
  EXPECT_FALSE(testing::SaveGrab(*dialog, "TKXAonDialog-compact").empty());
  dialog->move(70, 80);
  // The position is read from the settings right after this call, so the message has to be handled
  // before SendMessage returns.
  platform::SendMessage(dialog->MessageWindow(), TKXAonDialog::WM_SAVE_POSITION, 0, 0);
  EXPECT_EQ(settings_->ReadInteger("History", "AonPanelLeft1", 0), 70);
  dialog->close();
  // Closing in the compact view stores 3, where the popup test finds 1.
  EXPECT_EQ(settings_->ReadInteger("History", "AonDlgFormStyle", 0), 3);
}

}  // namespace
}  // namespace kx
