// The send wizard driven as a user drives it, offscreen, from the main window's F5 to the command
// text in the line record; a line record made here stands in for the engine. One grab of each
// sheet is kept in test-artifacts/.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTimeEdit>
#include <QSlider>
#include <QDateEdit>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "client/common/desktop_app.h"
#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/short_string.h"
#include "client/common/tests/tool_output.h"
#include "client/common/tests/widgets_test_support.h"
#include "client/kxcovpg/tests/cover_template_fixture.h"
#include "shared_records/book_records.h"
#include "shared_records/line_record.h"
#include "kxcore32/system/schedule_job.h"
#include "movrafax/engine_events.h"
#include "movrafax/library_binding.h"
#include "movrafax/main_texts.h"
#include "movrafax/main_window.h"
#include "movrafax/program_settings.h"
#include "movrafax/send_handover.h"
#include "movrafax/send_wizard/batch_model.h"
#include "movrafax/send_wizard/cover_page_mapping.h"
#include "movrafax/send_wizard/send_dialog.h"
#include "movrafax/send_wizard/time_table_sheet.h"
#include "platform/codepage/codepage.h"
#include "movrafax/state_records.h"
#include "movrafax/tests/wizard_test_support.h"
#include "platform/ini/ini.h"
#include "platform/msg/msg.h"
#include "platform/shm/shared_memory.h"
#include "platform/testing/test_env.h"
#include "tools/faxsim/faxsim_client.h"

namespace movrafax {
namespace {

using testing::IniValues;
using testing::ReadTiffPages;

// Searches the whole widget tree below `parent` by Qt object name and by type, so a widget with
// the right name but another class counts as missing. A miss is recorded as a non-fatal failure
// and null comes back; the test function itself goes on.
template <class W>
W* Find(QWidget* parent, const char* name) {
  W* widget = parent->findChild<W*>(name);
  EXPECT_NE(widget, nullptr) << name;
  return widget;
}

// Sends a real left click to the middle of the button, after checking that a user could press it.
// The ASSERT returns from this helper only: when the button is hidden or greyed, the failure is
// recorded, no click is sent and the calling test continues with its next step.
void Click(QWidget* parent, const char* name) {
  auto* button = Find<QAbstractButton>(parent, name);
  ASSERT_TRUE(button && button->isEnabled() && button->isVisible()) << name;
  QTest::mouseClick(button, Qt::LeftButton);
}

// Replaces a field's text by single key presses, so that filters and per-key handlers run as they
// do for a user; setting the text directly would bypass them. Unlike Click, it does not ask for
// visibility, and several tests rely on that to fill cbPhone while another sheet is in front.
void Type(QWidget* parent, const char* name, const QString& text) {
  QWidget* field = Find<QWidget>(parent, name);
  // An editable combo box does its editing in an inner line edit, so the keys must go there. For
  // other fields, spin boxes included, the widget itself receives them.
  if (auto* box = qobject_cast<QComboBox*>(field)) field = box->lineEdit();
  field->setFocus();
  // Ctrl+A selects the old content, so the first typed character replaces it. Without it the new
  // text would be inserted into whatever the field already held.
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(field, text);
}

// A picture with more than one colour: a page is drawn, not an empty box.
bool ShowsAPage(QWidget* preview) {
  // Grabs the widget as drawn and counts pixels darker than grey level 100. More than 50 of them
  // are needed, so a plain light area fails; the probe near the top edge must also not be 0, which
  // as a QRgb is a fully transparent pixel.
  const QImage image = preview->grab().toImage();
  QRgb first = image.pixel(image.width() / 2, 5);
  int dark = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 100) ++dark;
  return dark > 50 && first != 0;
}

// Gives each test a fresh data folder, registry file, telephony file, line record and main window.
// Process-wide state such as Settings, CurrentLineBlock, the language and the static hooks is not
// rebuilt here as a whole, so a test that changes more of it has to put it back itself.
class SendWizard : public ::testing::Test {
 protected:
  // The order matters: the environment variables are already set by the member initialisers, then
  // the files and the line record are written, and only then is the main window created, so that
  // it starts with all of them in place.
  void SetUp() override {
    Objects();
    kx::testing::App();
    std::filesystem::create_directories(data_);
    // The current location has country code 7, which is why tests that type no country still
    // expect numbers starting with +7. Country 999 is there for the number field test, where
    // choosing it greys the area code.
    std::ofstream(telephony_, std::ios::trunc)
        << "[Telephony]\nCurrentLocation=2\n"
           "[Location2]\nName=Office\nCountryCode=7\nCityCode=812\n"
           "[Country999]\nCountryCode=999\nName=Islands\nLongDistanceRule=G\n";
    // These two values direct the program to the shipped program folder and to this test's own
    // data folder. Both end in a slash because file names are appended to them directly, as in
    // data_ + "movrafax.ini".
    platform::IniFile(registry_).Update([&](platform::IniEditor& e) {
      e.WriteString("SOFTWARE\\Movra\\MovraFax", "Path", std::string(KX_PROGRAM_DIR) + "/");
      e.WriteString("SOFTWARE\\Movra\\MovraFax", "DataPath", data_);
    });
    ASSERT_TRUE(record_.Create(LineRecordName(1, false), sizeof(LineRecord)));
    Record()->engineWindow = 77;  // an engine serves the line: commands wait in the record
    // Answers each message box with OK and keeps its text, so no modal box can stall a test. Tests
    // then compare boxes_ with the boxes they expect, or require it to be empty.
    kx::SetMessageBoxDouble([this](const kx::TMessageBoxRequest& request) {
      boxes_.push_back(request.text);
      return kx::mrOk;
    });
    // This request state is a global and outlives a test, so it is set back to its defaults before
    // the main window is made.
    SendRequest = TSendRequestState();
    document_ = data_ + "five pages.tif";
    ASSERT_TRUE(faxsim::WriteTestPages(document_, 5, 300));
    // Replaces the file dialog for the open button: it returns the five-page document at once and
    // notes which kind of file was asked for. Tests that need other files assign their own
    // function here, and openKinds_ then stays empty.
    TSendDialog::OpenDocumentDialog = [this](const std::string&, int kind) {
      openKinds_.push_back(kind);
      return document_;
    };
    form_ = std::make_unique<TKXForm1>();
    ASSERT_TRUE(form_->FormCreate({}));
    form_->show();
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    // Clears the command buffer after the main window has been created, so that a text found there
    // later came from the steps of the test. The tests in which nothing may be sent compare it
    // with an empty string.
    std::memset(Record()->engineCommandText, 0, sizeof Record()->engineCommandText);
  }
  // The window is closed and destroyed here, while the record, the environment variables and the
  // folder still exist, since members are destroyed only after TearDown. The message box function
  // is dropped last because it captures this fixture and closing the window may still show a box.
  void TearDown() override {
    if (form_) form_->close();
    form_.reset();
    kx::SetMessageBoxDouble({});
  }
  LineRecord* Record() const { return static_cast<LineRecord*>(record_.data()); }
  // Reads the settings file anew on each call, so a test can compare its state before, during and
  // after a wizard run. The bytes are returned as stored, and a file that does not exist gives an
  // empty string.
  std::string Ini() const {
    std::ifstream in(data_ + "movrafax.ini", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Presses F5 and runs `drive` on the wizard once it shows; returns when the wizard closed.
  template <class Drive>
  void OpenWizard(Drive drive) {
    // The window must be active first, or the F5 key press further down might not reach its
    // shortcut.
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    bool driven = false;
    // The timer is queued before F5 is pressed, because the key press does not return while the
    // wizard is open. The shot fires inside the wizard's own event loop and runs `drive` there.
    // Capturing locals by reference is fine for the same reason: they outlive the nested loop.
    QTimer::singleShot(0, [&] {
      TSendDialog* wizard = form_->SendDialog();
      ASSERT_NE(wizard, nullptr);
      ASSERT_TRUE(QTest::qWaitForWindowExposed(wizard));
      // A failed ASSERT inside `drive` returns from `drive` alone, so control comes back here and
      // a wizard that is still visible is rejected below. Without that, the nested loop would go
      // on waiting and the test would hang.
      drive(*wizard);
      driven = true;
      if (wizard->isVisible()) wizard->reject();  // a failed step must not leave it open
    });
    QTest::keyClick(form_.get(), Qt::Key_F5);
    // Holds only if the key press opened the wizard and the driver ran to its end before the key
    // press returned. The next line checks that the main window has dropped its pointer to the
    // closed wizard.
    EXPECT_TRUE(driven);
    EXPECT_EQ(form_->SendDialog(), nullptr);
  }

  // A 2-page and a 3-page fax for a batch in the send folder, offered in this order.
  void OfferTwoAndThreePages(const std::string& send, const std::string& two, const std::string& three) {
    // The ASSERTs below return from this helper only, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop as well. The files go outside the send folder as the callers
    // name them, so that folder holds nothing but the batch result.
    std::filesystem::create_directories(send);
    ASSERT_TRUE(faxsim::WriteTestPages(two, 2, 200));
    ASSERT_TRUE(faxsim::WriteTestPages(three, 3, 100));
    ChooseInTurn({two, three});
  }

  // The open dialog hands out these files in turn, then nothing.
  void ChooseInTurn(std::vector<std::string> files) {
    // The list is moved into the function object, which is mutable so that it can shorten its own
    // copy: with {two, three} the first call gives two, the second three and the third an empty
    // name.
    TSendDialog::OpenDocumentDialog = [files = std::move(files)](const std::string&, int) mutable {
      if (files.empty()) return std::string();
      const std::string file = files.front();
      files.erase(files.begin());
      return file;
    };
  }

  // One runtime folder and namespace for the process: the window layer keeps the first it saw.
  static platform::testing::IsolatedObjects& Objects() { return platform::testing::ProcessObjects(); }
  // Members are constructed in the order written: the paths are built from folder_, and the
  // environment variables from those paths. Moving folder_ further down would use it before it
  // exists. Destruction runs backwards, so the window goes before the record, and the folder last.
  platform::testing::TempFolder folder_;
  std::string data_ = folder_.path() + "/data/";
  std::string registry_ = folder_.path() + "/registry.ini";
  std::string telephony_ = folder_.path() + "/telephony.ini";
  platform::testing::ScopedEnv registryFile_{"KX_REGISTRY_FILE", registry_};
  platform::testing::ScopedEnv telephonyFile_{"KX_TELEPHONY_FILE", telephony_};
  platform::SharedMemory record_;
  std::unique_ptr<TKXForm1> form_;
  // The file name contains a space, so the command text test also proves that the path is quoted.
  std::string document_;
  std::vector<std::string> boxes_;
  std::vector<int> openKinds_;
};

// Follows one send through all its outputs. The page range chosen on the first sheet and the
// number composed on the third must reappear in the command text, the line record, the history
// keys and the global line block.
TEST_F(SendWizard, F5ToFinishSendsTheChosenPageToTheNumberWithItsAreaCode) {
  OpenWizard([&](TSendDialog& w) {
    auto* sheets = Find<QStackedWidget>(&w, "PageControl1");
    EXPECT_EQ(sheets->currentWidget()->objectName(), "MessSheet");
    EXPECT_EQ(w.windowTitle(), "Мастер подготовки сообщения");
    // The label reads current page/page count. The document opens at page 1, where there is no
    // previous page, and two clicks on the next button lead to "3/5".
    Click(&w, "btnOpenFile");
    EXPECT_EQ(openKinds_, std::vector<int>{4});
    EXPECT_EQ(Find<QLabel>(&w, "lbPages")->text(), "1/5");
    EXPECT_FALSE(Find<QToolButton>(&w, "bbPrevPage")->isEnabled());
    EXPECT_TRUE(ShowsAPage(Find<QWidget>(&w, "pbPage")));
    EXPECT_FALSE(Find<QLabel>(&w, "lbTrTime")->text().isEmpty());
    EXPECT_EQ(Find<QLabel>(&w, "lbAction")->text(), "Подготовка сообщения");
    Click(&w, "bbNextPage");
    Click(&w, "bbNextPage");
    EXPECT_EQ(Find<QLabel>(&w, "lbPages")->text(), "3/5");

    // The pages to send are chosen apart from the page being previewed. First and last are both 3,
    // which must come out as ":3:3" in the command and as 3 and 3 in CurrentLineBlock.
    Click(&w, "rbSelected");
    Type(&w, "sedFirstPage", "3");
    Type(&w, "sedLastPage", "3");
    EXPECT_EQ(Find<QSpinBox>(&w, "sedLastPage")->value(), 3);
    kx::testing::SaveGrab(w, "send_wizard_0_document");

    Click(&w, "NextBtn");
    EXPECT_EQ(sheets->currentWidget()->objectName(), "ActionSheet");
    EXPECT_TRUE(Find<QToolButton>(&w, "sbAutoTrans")->isChecked()) << "LastSendMode 0 preselects the automatic send";
    EXPECT_TRUE(Find<QToolButton>(&w, "sbSchedule")->isVisible()) << "the schedule action is offered";
    kx::testing::SaveGrab(w, "send_wizard_4_action");

    // Clicking an action both chooses it and moves on to the next sheet, so no click on NextBtn
    // follows. On this road the recipient sheet is the last one, and the button there changes from
    // going on to finishing.
    Click(&w, "sbAutoTrans");
    EXPECT_EQ(sheets->currentWidget()->objectName(), "AddrSheet");
    EXPECT_EQ(Find<QPushButton>(&w, "NextBtn")->text(), "Готово");
    EXPECT_FALSE(Find<QPushButton>(&w, "NextBtn")->isEnabled()) << "no number yet";
    // Area "812" and phone "5551234" together with the location's country 7 give "+7 (812)
    // 5551234". The country is not typed anywhere in this test.
    Type(&w, "edArea", "812");
    Type(&w, "cbPhone", "5551234");
    Type(&w, "cbToCompany", "Movra Ltd");
    Type(&w, "cbTitle", "Ivan Petrov");
    // No telephony line serves the modem, so the number is shown as it will be sent.
    EXPECT_EQ(Find<QLineEdit>(&w, "edDialNumber")->text(), "+7 (812) 5551234");
    EXPECT_EQ(Find<QLabel>(&w, "lbStep")->text(), "Шаг 3");
    kx::testing::SaveGrab(w, "send_wizard_1_address");
    Click(&w, "NextBtn");
  });
  // A message box during the run is not expected here; its text is reported as a failure, which
  // explains the mismatches that would follow below.
  for (const std::string& box : boxes_) ADD_FAILURE() << box;
  const std::string tif = "\"" + document_ + "\"";
  // The command is built from the sheets: /s carries the quoted document path and the page range 3
  // to 3, and both /t and /tc carry the composed number in quotes, since it contains spaces.
  EXPECT_EQ(std::string(Record()->engineCommandText),
            "/g5 /s:" + tif + ":3:3 /t:\"+7 (812) 5551234\" /tc:\"+7 (812) 5551234\"");
  EXPECT_EQ(Record()->commandPending, 1);
  EXPECT_EQ(std::string(Record()->addressee), "Ivan Petrov");
  EXPECT_EQ(std::string(Record()->company), "Movra Ltd");
  const auto ini = IniValues(Ini());
  EXPECT_EQ(ini.at("History.OldFile1"), document_);
  EXPECT_EQ(ini.at("History.OldFileIndex"), "1");
  // One history entry joins number, company and name with "$" in this order. The number is stored
  // as composed, not as the bare digits typed.
  EXPECT_EQ(ini.at("History.OldAbonent1"), "+7 (812) 5551234$Movra Ltd$Ivan Petrov");
  EXPECT_EQ(ini.at("Send.LastSendMode"), "0");
  EXPECT_EQ(CurrentLineBlock.FirstPage, 3);
  EXPECT_EQ(CurrentLineBlock.LastPage, 3);
}

TEST_F(SendWizard, ALineBusyWithASessionRefusesTheFinishedSendAndSendsNothing) {
  // The line becomes busy after SetUp has created the main window, so the window starts on an idle
  // record. The refusal comes with the last click: all sheets can still be filled, then one box
  // appears and neither the command nor the addressee reaches the record.
  Record()->lineState = kLineStateSending;
  Record()->statusCode = 32;
  OpenWizard([&](TSendDialog& w) {
    Click(&w, "btnOpenFile");
    Click(&w, "NextBtn");
    Click(&w, "sbAutoTrans");
    Type(&w, "cbPhone", "5551234");
    Click(&w, "NextBtn");
  });
  EXPECT_EQ(boxes_, std::vector<std::string>{"Не завершен предыдущий сеанс"});
  EXPECT_EQ(std::string(Record()->engineCommandText), "");
  EXPECT_EQ(Record()->addressee[0], 0);
}

// The side panel as the wizard opens, before any action is chosen: the steps of the send the action
// sheet will offer (the schedule's among them), and a hint that names the button as the sheet shows it.
// The step row counts the steps of the road the action sheet will take (the last send mode, an
// automatic send: document, action, recipient) and keeps that length from sheet to sheet; the
// schedule's road has five.
TEST_F(SendWizard, TheStepRowShowsTheStepsThatExistAndTheHintNamesTheOpenButton) {
  OpenWizard([&](TSendDialog& w) {
    // Counts the pictures Image3 to Image7, five places in all, which is just the length of the
    // schedule's road. A visible label whose "picture" property is spNone is an empty place and
    // does not count.
    auto steps = [&] {
      int shown = 0;
      for (int tag = 3; tag <= 7; ++tag) {
        auto* picture = Find<QLabel>(&w, ("Image" + std::to_string(tag)).c_str());
        if (picture->isVisible() && picture->property("picture").toInt() != spNone) ++shown;
      }
      return shown;
    };
    const int shown = steps();
    EXPECT_EQ(shown, 3) << "document, action, recipient";
    const QString button = Find<QAbstractButton>(&w, "btnOpenFile")->text();
    const QString hint = Find<QLabel>(&w, "lbDescrAction")->text();
    // The hint quotes the button's caption. Comparing it with the live text of the button catches
    // a caption that was changed in one of the two places only.
    EXPECT_TRUE(hint.contains("\"" + button + "\"")) << hint.toStdString() << " / " << button.toStdString();
    EXPECT_FALSE(kx::testing::SaveGrab(w, "movrafax_send_wizard_first_sheet").empty());
    Click(&w, "btnOpenFile");
    Click(&w, "NextBtn");
    EXPECT_EQ(steps(), 3) << "the action sheet presses the expected action";
    Click(&w, "NextBtn");
    EXPECT_EQ(steps(), 3) << "the recipient";
    // Going back to the action sheet and choosing the schedule must lengthen the row from 3 to 5,
    // since recipient source and delivery times are added to the road.
    Click(&w, "BackBtn");
    Click(&w, "sbSchedule");
    EXPECT_EQ(steps(), 5) << "document, action, recipient source, recipient, delivery times";
  });
}

TEST_F(SendWizard, ViewingTheDocumentHandsItsFieldValuesToTheMessageManager) {
  // A message manager of the test's own: it writes down its arguments.
  const std::string programs = folder_.path() + "/programs/";
  const std::string arguments = folder_.path() + "/manager-arguments";
  std::filesystem::create_directories(programs);
  // The script writes its arguments to a .tmp file and renames it at the end. The wait below only
  // looks for the final name, so it cannot pick up a half-written list. One argument goes on each
  // line, which keeps the space in the document's path intact.
  std::ofstream(programs + "kxmanager") << "#!/bin/sh\nprintf '%s\\n' \"$@\" > " << arguments << ".tmp && mv "
                                         << arguments << ".tmp " << arguments << "\n";
  std::filesystem::permissions(programs + "kxmanager", std::filesystem::perms::owner_all);
  const std::string savedPrograms = kx::ProgramPath;
  // The program folder is a global from which helper programs are started. It is pointed at the
  // folder with the script for this run and put back afterwards, or later tests would start the
  // script as well.
  kx::ProgramPath = programs;
  OpenWizard([&](TSendDialog& w) {
    Click(&w, "btnOpenFile");
    Click(&w, "bbNextPage");
    Click(&w, "NextBtn");
    Click(&w, "sbAutoTrans");
    Type(&w, "cbPhone", "5551234");
    Type(&w, "cbToCompany", "Movra Ltd");
    // Cyrillic text comes in as typed text of the input method (QTest types ASCII keys only).
    Find<QComboBox>(&w, "cbTitle")->lineEdit()->insert("Иван Петров");
    Click(&w, "BtnViewFile3");
    // The block is opened while the wizard is still showing, because it exists no longer than the
    // wizard; the last check of the test confirms that it is gone.
    platform::SharedMemory block;
    ASSERT_TRUE(block.Open(kCoverPageMappingName));
    const auto* values = static_cast<const TCoverPageMapping*>(block.data());
    EXPECT_TRUE(CoverMappingIsFor(*values, document_));
    // Text in the block is stored in code page 1251, so it is converted before it is compared with
    // the UTF-8 literal.
    EXPECT_EQ(platform::Cp1251ToUtf8(values->addressee), "Иван Петров");
    EXPECT_EQ(std::string(values->destination), "Movra Ltd");
    EXPECT_EQ(values->pageCount, 5);
    // The block carries the bare digits typed into the phone field, not the composed form with
    // country and area that the dial number shows.
    EXPECT_EQ(std::string(values->remoteFaxNumber), "5551234");
    // The message manager is a separate process and the click does not wait for it, so its output
    // is polled for up to ten seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(arguments); }, 10000));
    Click(&w, "CancelBtn");
  });
  kx::ProgramPath = savedPrograms;
  std::ifstream in(arguments);
  std::vector<std::string> seen;
  for (std::string line; std::getline(in, line);) seen.push_back(line);
  // The page is "2" because the preview was moved on once from page 1; it is passed as the user
  // last saw it.
  EXPECT_EQ(seen, (std::vector<std::string>{document_, std::to_string(form_->WindowId()), "2"}))
      << "the document, the main window and the page shown";
  EXPECT_FALSE(platform::SharedMemoryInUse(kCoverPageMappingName)) << "gone with the wizard";
}

TEST_F(SendWizard, SavingUnderAnotherNameCopiesTheDocumentAndClosesTheWizard) {
  const std::string copy = data_ + "saved copy.tif";
  OpenWizard([&](TSendDialog& w) {
    Click(&w, "btnOpenFile");
    Click(&w, "NextBtn");
    // The save dialog is modal and the click on sbSaveAs below does not return until it closes, so
    // its answer has to be queued first. `accept` is a protected slot of QFileDialog, hence the
    // call by name through the meta-object.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      dialog->selectFile(QString::fromStdString(copy));
      QMetaObject::invokeMethod(dialog, "accept");
    });
    Click(&w, "sbSaveAs");
  });
  std::ifstream original(document_, std::ios::binary), saved(copy, std::ios::binary);
  ASSERT_TRUE(original && saved) << "the user's document stays where it was";
  EXPECT_TRUE(std::equal(std::istreambuf_iterator<char>(original), {}, std::istreambuf_iterator<char>(saved)));
  // The copy is made under a temporary name; none may be left beside the finished file.
  EXPECT_FALSE(std::filesystem::exists(copy + ".tmp~"));
  // The history takes the name of the new copy, not that of the original, and saving counts as a
  // send mode of its own, remembered as 3.
  EXPECT_EQ(IniValues(Ini()).at("History.OldFile1"), copy);
  EXPECT_EQ(IniValues(Ini()).at("Send.LastSendMode"), "3");
  EXPECT_EQ(std::string(Record()->engineCommandText), "") << "nothing is sent";
}

TEST_F(SendWizard, TheRecipientIsSavedIntoTheOnlyPhonebookAsANewEntry) {
  std::filesystem::create_directories(data_ + "PhoneBooks");
  std::ofstream(data_ + "PhoneBooks/Clients.bkx") << std::string(1121, '\0');
  const std::string calls = folder_.path() + "/calls";
  // The phonebook library loaded in this test notes its calls in the file named by this variable,
  // so it has to be set before the save button is clicked.
  platform::testing::ScopedEnv callFile("KX_FAKE_CALL_FILE", calls);
  OpenWizard([&](TSendDialog& w) {
    Click(&w, "btnOpenFile");
    Click(&w, "NextBtn");
    Click(&w, "sbAutoTrans");
    EXPECT_FALSE(Find<QToolButton>(&w, "bbSavePNumber")->isEnabled()) << "no number yet";
    Type(&w, "cbPhone", "5551234");
    EXPECT_EQ(Find<QComboBox>(&w, "cbPBooks")->count(), 1);
    EXPECT_TRUE(Find<QToolButton>(&w, "bbSavePNumber")->isVisible());
    const std::string savedPrograms = kx::ProgramPath;
    // The program folder is switched for this one click, so that the library is loaded from the
    // test folder while the rest of the wizard keeps working with the real one.
    kx::ProgramPath = KX_FAKE_LIBRARIES "/";
    Click(&w, "bbSavePNumber");
    kx::ProgramPath = savedPrograms;
    Click(&w, "CancelBtn");
  });
  std::ifstream in(calls);
  std::string call;
  std::getline(in, call);
  // Only the start and the end of the recorded line are compared. The end shows that the single
  // book in PhoneBooks was taken, by its full path, without the user choosing it.
  EXPECT_TRUE(call.starts_with("abonent ")) << call;
  EXPECT_TRUE(call.ends_with(" 1 2 " + data_ + "PhoneBooks/Clients.bkx -1")) << call;
}

TEST_F(SendWizard, AHandedDocumentIsChosenButACoverTemplateIsNot) {
  form_->TakeArguments({document_});
  OpenWizard([&](TSendDialog& w) {
    EXPECT_EQ(Find<QLabel>(&w, "lbPages")->text(), "1/5");
    // Entry 0 of the list is "none", so index 1 is the first real file: the document handed over
    // is already chosen when the wizard opens.
    EXPECT_EQ(Find<QComboBox>(&w, "cbSendFileName")->currentIndex(), 1);
    Click(&w, "CancelBtn");
  });
  // The template is a byte-for-byte copy of the fax that was accepted above. Just its name
  // differs, so a refusal can only come from the name and not from the content.
  const std::string cover = data_ + "cover.kxc";
  std::filesystem::copy_file(document_, cover);
  form_->TakeArguments({cover});
  OpenWizard([&](TSendDialog& w) {
    EXPECT_EQ(Find<QComboBox>(&w, "cbSendFileName")->currentIndex(), 0) << "the \"none\" entry";
    Click(&w, "CancelBtn");
  });
}

// Takes the settings before and after a cancelled run and lists the differences. The first loop
// finds new and changed keys, the second those that disappeared. The manual send was chosen and a
// number typed, yet neither the last send mode nor the recipient may appear among them.
TEST_F(SendWizard, CancelWritesOnlyTheKeysThatAreAlwaysWritten) {
  const auto before = IniValues(Ini());
  OpenWizard([&](TSendDialog& w) {
    Click(&w, "btnOpenFile");
    Click(&w, "NextBtn");
    Click(&w, "sbManualTrans");
    Type(&w, "cbPhone", "5551234");
    Click(&w, "CancelBtn");
  });
  EXPECT_EQ(std::string(Record()->engineCommandText), "");
  const auto after = IniValues(Ini());
  std::vector<std::string> changed;
  for (const auto& [key, value] : after)
    if (!before.contains(key) || before.at(key) != value) changed.push_back(key);
  for (const auto& [key, value] : before)
    if (!after.contains(key)) changed.push_back(key);
  EXPECT_EQ(changed, (std::vector<std::string>{"History.DesignTab", "History.Email2PDF", "MovraDrv1.RotateFaxPage"}));
}

TEST_F(SendWizard, TheSendWindowSchedulingAndRecipientSourceSheets) {
  OpenWizard([&](TSendDialog& w) {
    Click(&w, "btnOpenFile");
    // Fills the phone field of the recipient sheet while the document sheet is in front. The send
    // window has a phone field of its own, cbPhone2, and must take the text over when the mode
    // changes.
    Type(&w, "cbPhone", "5550001");
    EXPECT_TRUE(Find<QRadioButton>(&w, "rbSendWindow")->isVisible());
    EXPECT_TRUE(Find<QRadioButton>(&w, "rbSendWindow")->isEnabled());
    Click(&w, "rbSendWindow");
    auto* sheets = Find<QStackedWidget>(&w, "PageControl1");
    EXPECT_EQ(sheets->currentWidget()->objectName(), "ExpressSheet");
    EXPECT_EQ(w.windowTitle(), "Передача сообщения");
    EXPECT_EQ(Find<QComboBox>(&w, "cbPhone2")->currentText(), "5550001") << "the entries follow the mode";
    EXPECT_EQ(Find<QLabel>(&w, "lbPages2")->text(), "1/5");
    EXPECT_TRUE(Find<QPushButton>(&w, "bbAutoTrans")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(&w, "NextBtn")->isVisible());
    EXPECT_TRUE(ShowsAPage(Find<QWidget>(&w, "pbPageE")));
    Type(&w, "cbPhone2", "T");
    EXPECT_FALSE(Find<QPushButton>(&w, "bbAutoTrans")->isEnabled()) << "T alone is no number";
    kx::testing::SaveGrab(w, "send_wizard_5_send_window");

    Click(&w, "rbWizard");
    EXPECT_EQ(sheets->currentWidget()->objectName(), "MessSheet");
    // Jumps straight to a sheet for its picture; on the normal road it appears only after the
    // schedule action is chosen.
    w.SetTabVisible(wsSelAbonSheet);
    kx::testing::SaveGrab(w, "send_wizard_2_recipient_source");
    Click(&w, "CancelBtn");
  });
}

TEST_F(SendWizard, TheNumberFieldsTakeDigitsAndACountryWithoutAreasGreysTheArea) {
  OpenWizard([&](TSendDialog& w) {
    Click(&w, "btnOpenFile");
    Click(&w, "NextBtn");
    Click(&w, "sbAutoTrans");
    auto* area = Find<QLineEdit>(&w, "edArea");
    // Five characters are typed and three survive: "8", "1" and "2". The letter and the shifted
    // key are dropped one by one, so the digits after them still get in.
    Type(&w, "edArea", "8a1!2");
    EXPECT_EQ(area->text(), "812") << "letters and shifted keys insert nothing";
    QTest::keyClick(area, Qt::Key_Backspace);
    EXPECT_EQ(area->text(), "81");
    // Country 999 has no area codes under its rule in the telephony file. The area field is then
    // disabled and holds a single space rather than being empty.
    Type(&w, "edCountry", "999");
    auto* codes = Find<QListWidget>(&w, "lbxCodes");
    EXPECT_EQ(Find<QLineEdit>(&w, "edCountry")->text(), "999") << codes->count();
    EXPECT_FALSE(area->isEnabled());
    EXPECT_EQ(area->text(), " ");
    auto* country = Find<QLineEdit>(&w, "edCountry");
    // The right arrow at the end of the text moves on to the next field. With the area disabled,
    // the focus has to land in the phone number instead of staying where it is.
    QTest::keyClick(country, Qt::Key_End);
    QTest::keyClick(country, Qt::Key_Right);
    EXPECT_TRUE(Find<QComboBox>(&w, "cbPhone")->lineEdit()->hasFocus()) << "the area is skipped";
    Type(&w, "edCountry", "7");
    EXPECT_TRUE(area->isEnabled());
    Click(&w, "CancelBtn");
  });
}

TEST_F(SendWizard, ARewrittenDocumentIsShownAgainAndADeletedOneDisablesViewing) {
  OpenWizard([&](TSendDialog& w) {
    Click(&w, "btnOpenFile");
    EXPECT_EQ(Find<QLabel>(&w, "lbPages")->text(), "1/5");
    // A printer path rewrites the document while the wizard is open.
    ASSERT_TRUE(faxsim::WriteTestPages(document_ + ".new", 3, 200));
    // The new version is written under another name and renamed over the old one, so the wizard
    // sees either the five pages or the three, not a file in the middle of being written.
    std::filesystem::rename(document_ + ".new", document_);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Find<QLabel>(&w, "lbPages")->text() == "1/3"; }, 5000));
    std::filesystem::remove(document_);
    // The timer handler is called directly, and no events are processed between the calls, so
    // exactly nine misses are counted before the check. The wait below then lets the wizard's own
    // timer supply the rest.
    for (int tick = 0; tick < 9; ++tick) w.Timer2Timer();
    EXPECT_TRUE(Find<QToolButton>(&w, "BtnViewFile")->isEnabled()) << "nine misses are not yet a missing file";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Find<QToolButton>(&w, "BtnViewFile")->isEnabled(); }, 5000));
    Click(&w, "CancelBtn");
  });
}

// The schedule road: action, recipient source, a typed number, the delivery times; "Готово" stores
// the job in the schedule files, as kxcore32 keeps them.
TEST_F(SendWizard, AScheduledJobIsStoredWithTheSheetsChoices) {
  // An hour ago, taken as a date and a time together: a run at 00:20 gives 23:20 of the day
  // before, and both pickers are set from this one value so that the pair stays right.
  const QDateTime earliest = QDateTime::currentDateTime().addSecs(-3600);
  OpenWizard([&](TSendDialog& w) {
    auto* sheets = Find<QStackedWidget>(&w, "PageControl1");
    Click(&w, "btnOpenFile");
    Click(&w, "NextBtn");
    Click(&w, "sbSchedule");
    EXPECT_EQ(sheets->currentWidget()->objectName(), "SelAbonSheet");
    Click(&w, "rbSingle");
    Click(&w, "NextBtn");
    EXPECT_EQ(sheets->currentWidget()->objectName(), "AddrSheet");
    Type(&w, "cbPhone", "5551234");
    Type(&w, "cbToCompany", "Movra Ltd");
    Click(&w, "NextBtn");
    ASSERT_EQ(sheets->currentWidget()->objectName(), "TimeTableSheet");
    EXPECT_EQ(Find<QPushButton>(&w, "NextBtn")->text(), "Готово");
    EXPECT_FALSE(Find<QRadioButton>(&w, "rbDefault")->isEnabled()) << "a typed recipient has no phonebook graph";
    EXPECT_FALSE(Find<QRadioButton>(&w, "rbDefaultPrior")->isEnabled());
    EXPECT_TRUE(Find<QRadioButton>(&w, "rbPrior")->isChecked());
    // The box switches on the earliest time alone. The latest time stays off, which is why the
    // stored job has an expiry year of 0.
    Click(&w, "cbTimeLimit");
    Find<QDateEdit>(&w, "DatePicker1")->setDate(earliest.date());
    Find<QTimeEdit>(&w, "TimePicker1")->setTime(earliest.time());
    Click(&w, "cbRepDelivery");
    // The 2 entered here is stored as 3 repetitions, and 1 hour 30 minutes become 1 * 60 + 30 = 90
    // minutes between them.
    Find<QSpinBox>(&w, "seMaxOkAtt")->setValue(2);
    Find<QSpinBox>(&w, "seHours")->setValue(1);
    Find<QSpinBox>(&w, "seMinutes")->setValue(30);
    // The start priority is set last on purpose. Minimum 5 and step 4 are accepted first, then the
    // start of 3 pulls both down to 3; in the opposite order there would be nothing to pull.
    Find<QSlider>(&w, "tbMinPrior")->setValue(5);
    Find<QSlider>(&w, "tbStepPrior")->setValue(4);
    Find<QSlider>(&w, "tbStartPrior")->setValue(3);
    EXPECT_EQ(Find<QSlider>(&w, "tbMinPrior")->value(), 3) << "the start priority pulls the minimum down";
    EXPECT_EQ(Find<QSlider>(&w, "tbStepPrior")->value(), 3);
    Find<QCheckBox>(&w, "cbRecAnswer")->setChecked(true);
    Find<QSpinBox>(&w, "seRecTime2")->setValue(40);
    kx::testing::SaveGrab(w, "send_wizard_6_time_table");
    Click(&w, "NextBtn");
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), swrSchedule);
  });
  // Only the question whether scheduled sending goes on.
  EXPECT_EQ(boxes_, std::vector<std::string>{WT_TipText(1)});
  std::ifstream jobs(data_ + "Service/" SCHEDULE_JOB_FILE, std::ios::binary);
  std::ifstream details(data_ + "Service/" SCHEDULE_DETAIL_FILE, std::ios::binary);
  ScheduleJob job{};
  ScheduleJobDetail detail{};
  // Both files are plain arrays of records without a header. The first record of one belongs to
  // the first record of the other, so one read from each gives the whole job.
  ASSERT_TRUE(jobs.read(reinterpret_cast<char*>(&job), sizeof job));
  ASSERT_TRUE(details.read(reinterpret_cast<char*>(&detail), sizeof detail));
  EXPECT_EQ(job.startTime.year, earliest.date().year());
  EXPECT_EQ(job.startTime.day, earliest.date().day());
  EXPECT_EQ(job.startTime.hour, earliest.time().hour());
  EXPECT_EQ(job.startTime.minute, earliest.time().minute());
  EXPECT_EQ(job.expiryTime.year, 0);
  EXPECT_NE(job.queueTime.year, 0) << "stamped by kxcore32";
  EXPECT_EQ(job.priority, 3);
  // All bits set: the job is not tied to one line.
  EXPECT_EQ(job.lineMask, -1);
  EXPECT_EQ(detail.repetitions, 3);
  EXPECT_EQ(detail.minutesBetweenRepetitions, 90);
  EXPECT_EQ(detail.lowestPriority, 3);
  EXPECT_EQ(detail.priorityStep, 3);
  EXPECT_EQ(detail.voiceSeconds, 40);
  EXPECT_EQ(std::string(detail.document), platform::Utf8ToCp1251(document_));
  EXPECT_NE(std::string(detail.dialNumber).find("5551234"), std::string::npos) << detail.dialNumber;
  EXPECT_EQ(std::string(detail.company), "Movra Ltd");
  EXPECT_EQ(std::string(Record()->engineCommandText), "") << "nothing is sent now";
}

// The phone book's records with their company, first name, fax and phone (record 0 a zeroed header
// unless `withoutHeader`).
void WriteBook(const std::string& path, const std::vector<std::array<const char*, 4>>& entries, bool withoutHeader = false) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // A zeroed record 0 keeps the place of the header. The phonebook's selection file has none and
  // its entries start at the beginning of the file, which is what `withoutHeader` is for.
  std::vector<TAbonRecord> records(withoutHeader ? 0 : 1);
  for (const auto& [company, name, fax, phone] : entries) {
    TAbonRecord& r = records.emplace_back();
    // The strings in a record are in code page 1251. Fax and phone hold digits only and are stored
    // as they are.
    kx::SetShortString(r.Company, platform::Utf8ToCp1251(company));
    kx::SetShortString(r.FirstName, platform::Utf8ToCp1251(name));
    kx::SetShortString(r.Fax, fax);
    kx::SetShortString(r.Phone, phone);
    // The whole-book test relies on this value: its job takes the priority from the entry and must
    // come out with 3.
    r.Priority = 3;
  }
  // The records are written as they lie in memory, so the file has exactly the layout of
  // TAbonRecord.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(records.data()), static_cast<std::streamsize>(records.size() * sizeof(TAbonRecord)));
}

// A radio button or check box takes a click on its mark and its text only, not on the empty rest of
// a wide row.
void ClickOnIndicator(QWidget* parent, const char* name) {
  auto* button = Find<QAbstractButton>(parent, name);
  ASSERT_TRUE(button && button->isEnabled() && button->isVisible()) << name;
  // Eight pixels from the left edge and halfway down lies on the mark. Click aims at the middle of
  // the widget, which in a wide row can be empty space that takes no clicks.
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

// The document, the schedule action and "Choose from the phonebook" on the recipient source sheet.
void ChooseFromThePhonebook(TSendDialog& w) {
  Click(&w, "btnOpenFile");
  Click(&w, "NextBtn");
  Click(&w, "sbSchedule");
  ASSERT_EQ(Find<QStackedWidget>(&w, "PageControl1")->currentWidget()->objectName(), "SelAbonSheet");
  ClickOnIndicator(&w, "rbSelect");
}

// The details of the jobs in the schedule, in slot order.
std::vector<ScheduleJobDetail> StoredJobDetails(const std::string& data) {
  std::vector<ScheduleJobDetail> details;
  std::ifstream in(data + "Service/" SCHEDULE_DETAIL_FILE, std::ios::binary);
  // A slot without a dial number is free and is left out, so the result holds the stored jobs
  // alone. A record cut short at the end of the file ends the loop.
  for (ScheduleJobDetail d{}; in.read(reinterpret_cast<char*>(&d), sizeof d);)
    if (d.dialNumber[0]) details.push_back(d);
  return details;
}

// "Choose from the phonebook" with every record of the book: one job for each recipient with a
// number of the kind chosen, the other kind taken where it is missing.
TEST_F(SendWizard, AScheduledJobGoesToEveryRecipientOfTheWholeBook) {
  // Ann has a fax number only, Bob a phone number only and Ned neither. With the alternative
  // number allowed this gives two jobs, to 5550001 and 5550002, and none for Ned.
  WriteBook(data_ + "PhoneBooks/clients.bkx",
            {{"Acme", "Ann", "5550001", ""}, {"Beta", "Bob", "", "5550002"}, {"Nobody", "Ned", "", ""}});
  std::vector<int> calls;
  // The hook is a static that refers to a local vector, so it has to be emptied before the test
  // ends.
  TSendDialog::CallPhonebook = [&](int code) { calls.push_back(code); };
  OpenWizard([&](TSendDialog& w) {
    auto* sheets = Find<QStackedWidget>(&w, "PageControl1");
    ChooseFromThePhonebook(w);
    EXPECT_EQ(Find<QComboBox>(&w, "cbPBooks")->currentText(), "clients");
    ClickOnIndicator(&w, "cbAllBook");
    EXPECT_TRUE(Find<QCheckBox>(&w, "cbUseAltPhone")->isChecked()) << "the alternative phone is used by default";
    kx::testing::SaveGrab(w, "send_wizard_2_recipient_source_book");
    Click(&w, "NextBtn");
    ASSERT_EQ(sheets->currentWidget()->objectName(), "TimeTableSheet");
    // These two choices, disabled for a typed recipient, are available because the recipients come
    // from a phonebook.
    ClickOnIndicator(&w, "rbDefault");
    ClickOnIndicator(&w, "rbDefaultPrior");
    Click(&w, "NextBtn");
    EXPECT_EQ(w.result(), swrSchedule);
  });
  EXPECT_TRUE(calls.empty()) << "the whole book needs no selection";
  const auto details = StoredJobDetails(data_);
  ASSERT_EQ(details.size(), 2u);
  EXPECT_NE(std::string(details[0].dialNumber).find("5550001"), std::string::npos) << details[0].dialNumber;
  EXPECT_EQ(std::string(details[0].company), "Acme");
  EXPECT_EQ(std::string(details[0].addressee), "Ann");
  EXPECT_NE(std::string(details[1].dialNumber).find("5550002"), std::string::npos) << details[1].dialNumber;
  EXPECT_EQ(std::string(details[1].document), platform::Utf8ToCp1251(document_));
  // "As given in the phone book": each entry's own priority and sending times (none here).
  std::ifstream in(data_ + "Service/" SCHEDULE_JOB_FILE, std::ios::binary);
  ScheduleJob job{};
  ASSERT_TRUE(in.read(reinterpret_cast<char*>(&job), sizeof job));
  EXPECT_EQ(job.priority, 3);
  EXPECT_EQ(job.timeTable, 0);
  TSendDialog::CallPhonebook = {};
}

// "Choose from the phonebook" without the whole book: the book is named for the phonebook, which is
// asked for a selection (code 8); its step back shows the times, and the job goes to the selection.
TEST_F(SendWizard, AScheduledJobGoesToThePhonebooksSelection) {
  // The book has two entries but the selection made below has one, so a single job for Beta proves
  // that the selection was read and not the book.
  WriteBook(data_ + "PhoneBooks/clients.bkx", {{"Acme", "Ann", "5550001", ""}, {"Beta", "Bob", "5550002", ""}});
  std::vector<int> calls;
  TSendDialog::CallPhonebook = [&](int code) { calls.push_back(code); };
  OpenWizard([&](TSendDialog& w) {
    auto* sheets = Find<QStackedWidget>(&w, "PageControl1");
    ChooseFromThePhonebook(w);
    Click(&w, "NextBtn");
    EXPECT_EQ(calls, std::vector<int>{8});
    EXPECT_EQ(sheets->currentWidget()->objectName(), "SelAbonSheet") << "the wizard waits for the selection";
    EXPECT_EQ(IniValues(Ini())["Spr.NameSpr"], data_ + "PhoneBooks/clients.bkx");
    // The test plays the phonebook's part: it writes the selection file first and then reports
    // back with the step message. The order is needed, because the wizard goes on as soon as the
    // message arrives. Calling WindowProc directly makes that happen before the next line.
    WriteBook(data_ + "Out/send.bkx", {{"Beta", "Bob", "5550002", ""}}, true);
    form_->WindowProc(WM_SEND_DIALOG_STEP, 0, 0);
    ASSERT_EQ(sheets->currentWidget()->objectName(), "TimeTableSheet");
    Click(&w, "NextBtn");
    EXPECT_EQ(w.result(), swrSchedule);
  });
  const auto details = StoredJobDetails(data_);
  ASSERT_EQ(details.size(), 1u);
  EXPECT_NE(std::string(details[0].dialNumber).find("5550002"), std::string::npos) << details[0].dialNumber;
  EXPECT_EQ(std::string(details[0].company), "Beta");
  TSendDialog::CallPhonebook = {};
}

// Documents handed over while the wizard is open are joined in the order they came ([Send]
// AppendNewFile, on by default): the join of all is the document, the join before it is removed.
// With the setting off, the latest document replaces the others.
TEST_F(SendWizard, DocumentsHandedOverToTheOpenWizardAreJoinedOrReplaced) {
  const std::string a = data_ + "a.tif", b = data_ + "b.tif", c = data_ + "c.tif";
  ASSERT_TRUE(faxsim::WriteTestPages(a, 1, 300));
  ASSERT_TRUE(faxsim::WriteTestPages(b, 2, 200));
  ASSERT_TRUE(faxsim::WriteTestPages(c, 1, 100));
  struct Case {
    bool append;
    std::string chosen;
    size_t pages;
  };
  // With joining on, a (1 page) and b (2) give "a [2].tif" with 3 pages, and c (1) makes it "a
  // [3].tif" with 4; the number in brackets counts the documents. With joining off, c alone
  // remains, with 1 page.
  for (const Case& k : {Case{true, data_ + "a [3].tif", 4}, Case{false, c, 1}}) {
    SCOPED_TRACE(k.append ? "joined" : "replaced");
    Settings.AppendNewFile = k.append;
    OpenWizard([&](TSendDialog& w) {
      form_->TakeArguments({a});
      form_->TakeArguments({b});
      if (k.append) {
        EXPECT_EQ(CurrentLineBlock.LastFileName, data_ + "a [2].tif");
        EXPECT_EQ(ReadTiffPages(data_ + "a [2].tif").size(), 3u);
      }
      form_->TakeArguments({c});
      EXPECT_EQ(CurrentLineBlock.LastFileName, k.chosen);
      EXPECT_EQ(Find<QComboBox>(&w, "cbSendFileName")->currentText(), QString::fromStdString(k.chosen));
      // The label counts the documents joined, in red.
      EXPECT_EQ(Find<QLabel>(&w, "lbPages")->text(), QString("1/%1").arg(k.pages) + (k.append ? " [3]" : ""));
      EXPECT_EQ(Find<QLabel>(&w, "lbPages")->styleSheet().contains("red"), k.append);
      if (k.append) {
        QApplication::processEvents();  // the label's new width is laid out
        kx::testing::SaveGrab(w, "send_wizard_0_joined_handover");
      }
      Click(&w, "CancelBtn");
    });
    EXPECT_EQ(ReadTiffPages(k.chosen).size(), k.pages);
    EXPECT_FALSE(std::filesystem::exists(data_ + "a [2].tif")) << "the earlier join is removed";
    EXPECT_EQ(std::filesystem::exists(data_ + "a [3].tif"), k.append);
    // Cancelling leaves the join on disk. It is deleted here so that the second round, which
    // expects no such file, does not find the one from the first.
    std::filesystem::remove(data_ + "a [3].tif");
  }
  Settings.AppendNewFile = true;
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// The design area's other elements: [Send] LogoMode and SignMode come back as the user left them,
// the logo and the blank start at "none", and the line's signature is kept while the design
// elements are not hidden, in both languages.
TEST_F(SendWizard, TheLogoAndSignatureModesAndTheSignatureAreKept) {
  struct Language {
    const char* name;
    QString other, everyPage;
  };
  for (const Language& language : {Language{"Russian", "Другие элементы оформления", "на каждой странице"},
                                   Language{"English", "Other", "on every page"}}) {
    SCOPED_TRACE(language.name);
    kx::LanguageName = language.name;
    kx::SetLanguageFlags();
    if (language.name == std::string("English")) kx::OpenLanguageFile(std::string(KX_PROGRAM_DIR) + "/English.lng");
    // The modes are written before the wizard opens, since it is the opening that must bring them
    // back. Afterwards the same keys are read again to see that a finished send kept them.
    kx::WriteIniIntIfChanged("Send", "LogoMode", 1);
    kx::WriteIniIntIfChanged("Send", "SignMode", 1);
    Settings.HideOtherDesignElements = false;
    // Both a logo and a signature are set for the line, but they fare differently: the signature
    // is shown in its list and kept, while the logo list starts at "none" and the finished send
    // clears the field.
    CurrentLineBlock.LogoFile = data_ + "logo.tif";
    CurrentLineBlock.SignatureFile = data_ + "sign.tif";
    OpenWizard([&](TSendDialog& w) {
      auto* design = Find<QTabWidget>(&w, "PageControl2");
      // The design area is hidden but its widgets exist, so they can be looked up and checked. For
      // the picture it is brought to its fourth tab and given a size by hand.
      EXPECT_FALSE(design->isVisible()) << "the design area stays hidden";
      EXPECT_EQ(design->tabText(3), language.other);
      EXPECT_EQ(Find<QComboBox>(&w, "cmbLogo")->currentIndex(), 0);
      EXPECT_FALSE(Find<QComboBox>(&w, "cmbLogo")->isEnabled());
      EXPECT_FALSE(Find<QComboBox>(&w, "cmbBlank")->isEnabled());
      EXPECT_FALSE(Find<QToolButton>(&w, "btnOpenLogo")->isEnabled());
      EXPECT_FALSE(Find<QToolButton>(&w, "btnOpenBlank")->isEnabled());
      EXPECT_EQ(Find<QComboBox>(&w, "cmbSignature")->currentText(), QString::fromStdString(data_ + "sign.tif"));
      EXPECT_TRUE(Find<QRadioButton>(&w, "rgLogoMode1")->isChecked());
      EXPECT_EQ(Find<QRadioButton>(&w, "rgSignMode1")->text(), language.everyPage);
      design->setCurrentIndex(3);
      design->resize(520, 320);
      kx::testing::SaveGrab(*design, std::string("send_wizard_design_other_") + language.name);
      // A detour to the recipient source sheet for its picture. The message sheet has to be
      // brought back before the send goes on from there.
      w.SetTabVisible(wsSelAbonSheet);
      kx::testing::SaveGrab(w, std::string("send_wizard_2_recipient_source_") + language.name);
      w.SetTabVisible(wsMessSheet);
      Click(&w, "btnOpenFile");
      Click(&w, "NextBtn");
      Click(&w, "sbAutoTrans");
      Type(&w, "cbPhone", "5551234");
      Click(&w, "NextBtn");
      EXPECT_EQ(w.result(), swrAutoSend);
    });
    EXPECT_EQ(IniValues(Ini())["Send.LogoMode"], "1");
    EXPECT_EQ(IniValues(Ini())["Send.SignMode"], "1");
    EXPECT_EQ(CurrentLineBlock.SignatureFile, data_ + "sign.tif");
    EXPECT_EQ(CurrentLineBlock.LogoFile, "") << "the logo starts at none";
    EXPECT_EQ(CurrentLineBlock.CoverPage, 4);
  }
  // Language, language file and settings are globals; they are put back so that the tests that
  // follow find Russian texts and the hidden design elements again.
  Settings.HideOtherDesignElements = true;
  kx::LanguageName = "Russian";
  kx::SetLanguageFlags();
  kx::LangIni.reset();
}


TEST_F(SendWizard, AWindowThatNeverOpensIsRefusedWithBothTimes) {
  OpenWizard([&](TSendDialog& w) {
    Click(&w, "btnOpenFile");
    Type(&w, "cbPhone", "5551234");
    // The phonebook's step back: the wizard goes on to the delivery times.
    form_->WindowProc(WM_SEND_DIALOG_STEP, 0, 0);
    auto* sheets = Find<QStackedWidget>(&w, "PageControl1");
    ASSERT_EQ(sheets->currentWidget()->objectName(), "TimeTableSheet");
    Click(&w, "cbTimeLimit");
    Click(&w, "cbTimeLimit2");
    const QDate today = QDate::currentDate();
    Find<QDateEdit>(&w, "DatePicker1")->setDate(today);
    Find<QDateEdit>(&w, "DatePicker2")->setDate(today);
    Find<QTimeEdit>(&w, "TimePicker1")->setTime(QTime(23, 30));
    Find<QTimeEdit>(&w, "TimePicker2")->setTime(QTime(10, 0));
    // Setting a time from code does not emit editingFinished, which normally comes when the user
    // leaves the field. It is emitted by hand because that signal starts the correction of the end
    // time: 23:30 plus one hour wraps to 0:30 while the date stays, so the end now lies before the
    // start.
    emit Find<QTimeEdit>(&w, "TimePicker1")->editingFinished();
    EXPECT_EQ(Find<QTimeEdit>(&w, "TimePicker2")->time(), QTime(0, 30)) << "an hour later, on the same day";
    // Forgets earlier boxes, so that the count of one below belongs to this click.
    boxes_.clear();
    Click(&w, "NextBtn");
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].find("23:30"), std::string::npos) << boxes_[0];
    // "0:30" does not occur within "23:30", so this check and the one before it really look for
    // two different times.
    EXPECT_NE(boxes_[0].find("0:30"), std::string::npos) << boxes_[0];
    EXPECT_TRUE(w.isVisible()) << "the wizard stays open";
    Click(&w, "CancelBtn");
  });
  EXPECT_FALSE(std::filesystem::exists(data_ + "Service/" SCHEDULE_JOB_FILE));
}

// "Другой" hands the user all three priority bars; the phonebook's priority takes them all away.
TEST_F(SendWizard, TheOwnPriorityLetsTheUserMoveEveryBar) {
  // The sheet is tested alone, without the wizard or the main window around it.
  TTimeTableSheet sheet;
  sheet.TimeTableSheetShow(true);
  const std::initializer_list<QSlider*> bars{sheet.tbStartPrior, sheet.tbMinPrior, sheet.tbStepPrior};
  sheet.rbDefaultPrior->click();
  for (QSlider* bar : bars) EXPECT_FALSE(bar->isEnabled()) << bar->objectName().toStdString();
  sheet.rbPrior->click();
  for (QSlider* bar : bars) EXPECT_TRUE(bar->isEnabled()) << bar->objectName().toStdString();
  // The start is set high first, as the other two bars may not exceed it. There is then room for
  // the keys: the minimum goes from 2 to 2 + 4 = 6, and the step from 1 to 2.
  sheet.tbStartPrior->setValue(10);
  sheet.tbMinPrior->setValue(2);
  sheet.tbStepPrior->setValue(1);
  QTest::keyClick(sheet.tbMinPrior, Qt::Key_PageUp);
  QTest::keyClick(sheet.tbStepPrior, Qt::Key_Up);
  EXPECT_EQ(sheet.tbMinPrior->value(), 6) << "a page is four";
  EXPECT_EQ(sheet.tbStepPrior->value(), 2);
  EXPECT_EQ(sheet.lbMinPriorVal->text(), "6");
  EXPECT_EQ(sheet.lbStepPriorVal->text(), "2");
}

// The sheet's options that need a phonebook or a graph are off for a typed recipient with the
// graphless time tables; the job takes the default job's limits and the chosen header's language.
TEST_F(SendWizard, AScheduledJobTakesTheDefaultLimitsAndTheHeaderLanguage) {
  // The sixth slot (the second language's second header) has a template with the sender's field.
  const std::string header = data_ + "Headers/second language.kxc";
  std::filesystem::create_directories(data_ + "Headers");
  ASSERT_EQ(kx::testing::WriteTemplate(header, {kx::testing::TemplateField(kx::cfkSender, "From:", 60, 20, 900, 50)}, 300) &
                0xFFFF,
            0);
  platform::IniFile(data_ + "movrafax.ini").Update([&](platform::IniEditor& e) {
    e.WriteString("User", "CoverHeaderFile1E", header);
    e.WriteString("Send", "Repeat", "4");
    e.WriteString("Send", "Interval", "120");
    e.WriteString("Send", "NEr16", "2");
  });
  // The same numbers as in the file are put into the settings in memory, because the main window
  // already exists by now. They must arrive in the job as 4 attempts, 120 seconds apart.
  Settings.RepeatCount = 4;
  Settings.RetryInterval = 120;
  Settings.NEr16 = 2;
  int jobSettingsOpened = 0;
  TSendDialog::OpenDefaultJobSettings = [&](QWidget* wizard) {
    EXPECT_NE(wizard, nullptr);
    ++jobSettingsOpened;
  };
  OpenWizard([&](TSendDialog& w) {
    Click(&w, "btnOpenFile");
    auto* headers = Find<QComboBox>(&w, "cbHeaders");
    ASSERT_EQ(headers->count(), 8) << "the eight header slots";
    // The header is chosen with the arrow keys, as a user does, up to index 5. Counting from zero,
    // that is the second header of the second language, with four slots to a language.
    headers->setFocus();
    while (headers->currentIndex() < 5) QTest::keyClick(headers, Qt::Key_Down);
    auto* preview = Find<QLabel>(&w, "pbHeader");
    EXPECT_TRUE(preview->isVisible()) << "the chosen template is drawn";
    const QImage band = preview->pixmap().toImage();
    // Counts pixels below grey 200 in the drawn header. More than 20 show that the template's
    // content was painted and not just an empty band.
    int dark = 0;
    for (int y = 0; y < band.height(); ++y)
      for (int x = 0; x < band.width(); ++x) dark += qGray(band.pixel(x, y)) < 200;
    EXPECT_GT(dark, 20) << "the template's frame and field";
    kx::testing::SaveGrab(w, "send_wizard_0_document_header");
    // Switched off and on again: the first click must grey the header list, the second brings it
    // back, so the job is stored with the header line after all.
    Click(&w, "cbHeader2");
    EXPECT_FALSE(headers->isEnabled()) << "no header line, no header to choose";
    Click(&w, "cbHeader2");
    EXPECT_TRUE(headers->isEnabled());
    Type(&w, "cbPhone", "5551234");
    // The phonebook's step message takes the wizard straight to the delivery times, without the
    // action and recipient sheets.
    form_->WindowProc(WM_SEND_DIALOG_STEP, 0, 0);
    ASSERT_EQ(Find<QStackedWidget>(&w, "PageControl1")->currentWidget()->objectName(), "TimeTableSheet");
    EXPECT_EQ(Find<QComboBox>(&w, "cbGraph")->count(), 0) << "kxttable here has no graphs";
    EXPECT_FALSE(Find<QComboBox>(&w, "cbGraph")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(&w, "btnTTSEtup")->isEnabled());
    EXPECT_FALSE(Find<QCheckBox>(&w, "cbReplace")->isEnabled()) << "no phonebook recipients";
    EXPECT_FALSE(Find<QCheckBox>(&w, "cbPostponed")->isVisibleTo(&w));
    EXPECT_FALSE(Find<QWidget>(&w, "gbLines")->isVisibleTo(&w)) << "jobs go to any line";
    Click(&w, "btnSchSetup");
    EXPECT_EQ(jobSettingsOpened, 1);
    Click(&w, "NextBtn");
    EXPECT_EQ(w.result(), swrSchedule);
  });
  TSendDialog::OpenDefaultJobSettings = {};
  std::ifstream jobs(data_ + "Service/" SCHEDULE_JOB_FILE, std::ios::binary);
  std::ifstream details(data_ + "Service/" SCHEDULE_DETAIL_FILE, std::ios::binary);
  ScheduleJob job{};
  ScheduleJobDetail detail{};
  ASSERT_TRUE(jobs.read(reinterpret_cast<char*>(&job), sizeof job));
  ASSERT_TRUE(details.read(reinterpret_cast<char*>(&detail), sizeof detail));
  EXPECT_EQ(detail.mostAttempts, 4);
  EXPECT_EQ(detail.secondsBetweenAttempts, 120);
  const uint16_t limits[SCHEDULE_FAILURE_CLASSES] = {3, 2, 10, 2, 3, 0, 1};
  for (int c = 0; c < SCHEDULE_FAILURE_CLASSES; ++c) EXPECT_EQ(detail.failureLimits[c], limits[c]) << "class " << c;
  EXPECT_TRUE(job.flags & SCHEDULE_SEND_OPTION_2) << "a header of the second language";
  EXPECT_FALSE(job.flags & SCHEDULE_SEND_OPTION_1) << "with the header line";
  EXPECT_FALSE(job.flags & SCHEDULE_INTRODUCTION);
  const auto ini = IniValues(Ini());
  EXPECT_EQ(ini.at("User.HeaderLanguage"), "1");
  // The chosen slot, index 5, comes back here in two keys: the language as 1, counted from 0, and
  // the header as 0x10 | 1, which is 17 in the file.
  EXPECT_EQ(ini.at("User.ShortHeader"), std::to_string(0x10 | 1));
}

// A time-table library with two graphs; the editor reports each graph it opens as changed.
int32_t TwoGraphs() { return 2; }
// Fills buffers that the caller owns. Each name starts with a length byte followed by its
// characters in code page 1251, without a terminating zero. The count returned has to agree with
// TwoGraphs.
int32_t GraphNames(uint8_t** names) {
  const char* texts[] = {"Круглосуточный", "Ночь"};
  for (int i = 0; i < 2; ++i) {
    const std::string cp = platform::Utf8ToCp1251(texts[i]);
    names[i][0] = static_cast<uint8_t>(cp.size());
    std::copy(cp.begin(), cp.end(), names[i] + 1);
  }
  return 2;
}
// A global, because the library's functions are plain pointers and a lambda with captures cannot
// take their place. The test empties it before use.
std::vector<int32_t> editedGraphs;
int32_t EditGraph(int32_t, int32_t, int32_t, int32_t graph) {
  editedGraphs.push_back(graph);
  return graph;
}

// The remembered graph is chosen; only the graphs after the first can be edited, and an edit
// keeps the choice; the job runs by the graph chosen.
TEST_F(SendWizard, TheRememberedGraphIsChosenAndOnlyLaterGraphsAreEdited) {
  // The table of library functions is shared by the whole program, so it is saved as a whole and
  // restored after the wizard has closed.
  const TClientExports saved = Client;
  Client.Get_size_spis = &TwoGraphs;
  Client.get_spis_graph = &GraphNames;
  Client.Set_time_tabl = &EditGraph;
  editedGraphs.clear();
  platform::IniFile(data_ + "movrafax.ini").Update([](platform::IniEditor& e) {
    e.WriteString("History", "LastGraphName", "Ночь");
    e.WriteString("History", "LastTimeSchedMode", "1");
  });
  OpenWizard([&](TSendDialog& w) {
    Click(&w, "btnOpenFile");
    Type(&w, "cbPhone", "5551234");
    form_->WindowProc(WM_SEND_DIALOG_STEP, 0, 0);
    auto* graphs = Find<QComboBox>(&w, "cbGraph");
    ASSERT_EQ(graphs->count(), 2);
    EXPECT_TRUE(graphs->isEnabled());
    EXPECT_EQ(graphs->currentText(), "Ночь");
    Click(&w, "btnTTSEtup");
    // The editor received index 1, the graph remembered by name from the settings, and not simply
    // the first in the list.
    EXPECT_EQ(editedGraphs, std::vector<int32_t>{1});
    EXPECT_EQ(graphs->currentIndex(), 1) << "the choice stays after the edit";
    graphs->setFocus();
    QTest::keyClick(graphs, Qt::Key_Up);
    EXPECT_EQ(graphs->currentIndex(), 0);
    EXPECT_FALSE(Find<QPushButton>(&w, "btnTTSEtup")->isEnabled()) << "the first graph is not edited here";
    // Returns to the second graph after the look at the first, so that the job stored below must
    // carry time table 1.
    QTest::keyClick(graphs, Qt::Key_Down);
    Click(&w, "NextBtn");
    EXPECT_EQ(w.result(), swrSchedule);
  });
  Client = saved;
  std::ifstream jobs(data_ + "Service/" SCHEDULE_JOB_FILE, std::ios::binary);
  ScheduleJob job{};
  ASSERT_TRUE(jobs.read(reinterpret_cast<char*>(&job), sizeof job));
  EXPECT_EQ(job.timeTable, 1);
  // The settings are compared as raw bytes, so the expected name is converted to code page 1251.
  EXPECT_EQ(IniValues(Ini()).at("History.LastGraphName"), platform::Utf8ToCp1251("Ночь"));
}

// The time-table and batch sheets in English, from the shipped language file.
TEST_F(SendWizard, TheTimeTableAndBatchSheetsInEnglish) {
  kx::LanguageName = "English";
  kx::SetLanguageFlags();
  kx::OpenLanguageFile(std::string(KX_PROGRAM_DIR) + "/English.lng");
  const std::string two = data_ + "two.tif";
  ASSERT_TRUE(faxsim::WriteTestPages(two, 2, 200));
  TSendDialog::OpenDocumentDialog = [&](const std::string&, int) { return two; };
  OpenWizard([&](TSendDialog& w) {
    Click(&w, "btnOpenFile");
    Type(&w, "cbPhone", "5551234");
    form_->WindowProc(WM_SEND_DIALOG_STEP, 0, 0);
    EXPECT_EQ(Find<QWidget>(&w, "gbSchedPar")->property("title").toString(), "Default settings");
    EXPECT_EQ(Find<QPushButton>(&w, "btnSchSetup")->text(), "Set up");
    kx::testing::SaveGrab(w, "send_wizard_6_time_table_en");
    Click(&w, "CancelBtn");
  });
  OpenWizard([&](TSendDialog& w) {
    Click(&w, "bbBatch");
    Click(&w, "bbAddBatch");
    EXPECT_EQ(Find<QLabel>(&w, "lbPages3")->text(), "1/2");
    kx::testing::SaveGrab(w, "send_wizard_7_batch_en");
    Click(&w, "CancelBtn");
  });
  TSendDialog::OpenDocumentDialog = {};
  // Back to Russian, and the language file is let go; otherwise the tests that follow would
  // compare Russian texts with English ones.
  kx::LanguageName = "Russian";
  kx::SetLanguageFlags();
  kx::LangIni.reset();
}

// After a stored job tip 1 asks whether scheduled sending goes on while it is off: No leaves it
// off, Yes switches it for the line's engine, and once on nothing is asked.
TEST_F(SendWizard, Tip1OffersScheduledSendingAfterAStoredJob) {
  std::vector<int> tips;
  int answer = 7;
  // Receives the tips instead of a message box and returns the answer of the current round. It
  // refers to local variables, so it is removed at the end of the test.
  TipHooks.box = [&](int32_t tip, int32_t, int32_t, const std::string& text) {
    tips.push_back(tip);
    EXPECT_NE(text.find("рассылк"), std::string::npos) << text;
    return answer;
  };
  const auto storeAJob = [&] {
    OpenWizard([&](TSendDialog& w) {
      Click(&w, "btnOpenFile");
      Type(&w, "cbPhone", "5551234");
      form_->WindowProc(WM_SEND_DIALOG_STEP, 0, 0);
      Click(&w, "NextBtn");
      EXPECT_EQ(w.result(), swrSchedule);
    });
  };
  struct Case {
    int answer;
    size_t tipsShown;
    const char* on;
  };
  // 7 is No and 6 is Yes, as in the Windows message box. Round one asks and stays off; round two
  // asks again, for two tips in all, and switches on; round three asks nothing, so the count stays
  // at 2 and its No has no effect.
  for (const Case& c : {Case{7, 1, "0"}, Case{6, 2, "1"}, Case{7, 2, "1"}}) {
    answer = c.answer;
    std::memset(Record()->engineCommandText, 0, sizeof Record()->engineCommandText);
    storeAJob();
    EXPECT_EQ(tips.size(), c.tipsShown);
    const auto ini = IniValues(Ini());
    // A key that was not written yet counts as off. Both the line's own switch and the general one
    // have to agree.
    EXPECT_EQ(ini.count("Send1.ScheduleOn") ? ini.at("Send1.ScheduleOn") : "0", c.on) << "answer " << c.answer;
    EXPECT_EQ(ini.count("Send.SchedSendOn") ? ini.at("Send.SchedSendOn") : "0", c.on);
  }
  for (int tip : tips) EXPECT_EQ(tip, 1);
  TipHooks.box = {};
}

// A batch of a 2-page and a 3-page fax: one TIFF of five pages in list order in the send folder,
// which becomes the wizard's document; the next default name carries " (2)".
TEST_F(SendWizard, AFaxBatchJoinsItsDocumentsInListOrder) {
  const std::string send = data_ + "Send/", two = data_ + "two.tif", three = data_ + "three.tif";
  ASSERT_NO_FATAL_FAILURE(OfferTwoAndThreePages(send, two, three));
  std::string batchName;
  OpenWizard([&](TSendDialog& w) {
    // The target folder is set once the wizard is open and before the batch sheet is shown, so
    // that the batch is stored in this test's send folder.
    CurrentLineBlock.SendPath = send;
    Click(&w, "bbBatch");
    auto* sheets = Find<QStackedWidget>(&w, "PageControl1");
    ASSERT_EQ(sheets->currentWidget()->objectName(), "BatchSheet");
    EXPECT_FALSE(Find<QPushButton>(&w, "NextBtn")->isEnabled()) << "an empty batch";
    Click(&w, "bbAddBatch");
    Click(&w, "bbAddBatch");
    EXPECT_EQ(Find<QListWidget>(&w, "lbxBatch")->count(), 2);
    EXPECT_FALSE(Find<QToolButton>(&w, "bbPlay")->isVisible()) << "a fax batch";
    batchName = Find<QLineEdit>(&w, "edBatchName")->text().toStdString();
    EXPECT_EQ(batchName.rfind("Пакет ", 0), 0u) << batchName;
    kx::testing::SaveGrab(w, "send_wizard_7_batch");
    Click(&w, "NextBtn");
    EXPECT_EQ(sheets->currentWidget()->objectName(), "MessSheet");
    EXPECT_EQ(Find<QLabel>(&w, "lbPages")->text(), "1/5");
    // Opening the batch sheet again starts from the wizard's current document, which is now the
    // joined file: one entry and not the two it was made of.
    Click(&w, "bbBatch");
    EXPECT_EQ(Find<QListWidget>(&w, "lbxBatch")->count(), 1) << "the batch is the chosen file now";
    Click(&w, "CancelBtn");
  });
  TSendDialog::OpenDocumentDialog = {};
  const std::string batch = send + batchName + ".tif";
  const auto pages = testing::ReadTiffPages(batch);
  ASSERT_EQ(pages.size(), 5u) << batch;
  // The pages of both sources in list order, two and then three. Comparing page by page shows a
  // wrong order as well as a damaged page.
  auto expected = testing::ReadTiffPages(two);
  for (const auto& page : testing::ReadTiffPages(three)) expected.push_back(page);
  for (size_t i = 0; i < 5; ++i) EXPECT_TRUE(pages[i] == expected[i]) << "page " << i + 1;
  for (const auto& entry : std::filesystem::directory_iterator(send))
    EXPECT_EQ(entry.path().filename().string().rfind(".writing-", 0), std::string::npos) << "no temporary file stays";
  CurrentLineBlock.SendPath = send;
  // The batch just made still exists under its default name, so the next proposal has to avoid it.
  EXPECT_EQ(MakeBatchFileName(send, false), send + batchName + " (2).tif");
}

// The batch sheet previews the selected document with its own page keys; "4 -> 1" joins four
// pages reduced onto one.
TEST_F(SendWizard, TheBatchPreviewShowsTheSelectedDocumentAndFourToOneReducesThePages) {
  const std::string send = data_ + "Send/", two = data_ + "two.tif", three = data_ + "three.tif";
  ASSERT_NO_FATAL_FAILURE(OfferTwoAndThreePages(send, two, three));
  std::string batch;
  OpenWizard([&](TSendDialog& w) {
    CurrentLineBlock.SendPath = send;
    Click(&w, "bbBatch");
    EXPECT_FALSE(Find<QWidget>(&w, "Panel4")->isVisible()) << "nothing to preview";
    Click(&w, "bbAddBatch");
    Click(&w, "bbAddBatch");
    EXPECT_TRUE(Find<QWidget>(&w, "Panel4")->isVisible());
    auto* pages = Find<QLabel>(&w, "lbPages3");
    EXPECT_EQ(pages->text(), "1/3") << "the added document is selected";
    EXPECT_FALSE(Find<QToolButton>(&w, "bbPrevPage3")->isEnabled());
    // The second file, with three pages, is selected after the two additions. Its preview moves to
    // "2/3", and the Up key then selects the first file, whose preview begins at its own page 1 of
    // 2.
    Click(&w, "bbNextPage3");
    EXPECT_EQ(pages->text(), "2/3");
    EXPECT_FALSE(Find<QLabel>(&w, "lbTrTime3")->text().isEmpty()) << "the size is shown";
    QTest::keyClick(Find<QListWidget>(&w, "lbxBatch"), Qt::Key_Up);
    EXPECT_EQ(pages->text(), "1/2");
    EXPECT_TRUE(ShowsAPage(Find<QWidget>(&w, "pbPage3")));
    kx::testing::SaveGrab(w, "send_wizard_7_batch_preview");
    Click(&w, "cb4to1");
    // The name is read before the next click, which leaves the batch sheet. Five pages at four to
    // a sheet fill one sheet and start a second, hence "1/2" below.
    batch = send + Find<QLineEdit>(&w, "edBatchName")->text().toStdString() + ".tif";
    Click(&w, "NextBtn");
    EXPECT_EQ(Find<QLabel>(&w, "lbPages")->text(), "1/2") << "the message sheet shows the batch";
    Click(&w, "CancelBtn");
  });
  TSendDialog::OpenDocumentDialog = {};
  // libtiff's own count: five pages in quarters give two.
  const std::string info = kx::testing::ToolOutput("tiffinfo '" + batch + "' 2>/dev/null | grep -c 'Image Width'");
  EXPECT_EQ(std::stoi(info), 2) << batch;
}

TEST_F(SendWizard, AVoiceBatchIsAPlaylistOfItsFilesAndTones) {
  const std::string send = data_ + "Send/";
  std::filesystem::create_directories(send);
  const std::string fax = data_ + "fax.tif", first = data_ + "first.wav", second = data_ + "second.wav";
  ASSERT_TRUE(faxsim::WriteTestPages(fax, 1, 100));
  for (const std::string& wave : {first, second})
    ASSERT_EQ(std::system(("sox -n -r 8000 -b 16 -c 1 '" + wave + "' synth 0.3 sine 440").c_str()), 0);
  // The fax comes first in the list, which makes it a fax batch at the start; the wave files
  // follow for the change to a voice batch.
  ChooseInTurn({fax, first, second});
  std::string mix;
  OpenWizard([&](TSendDialog& w) {
    CurrentLineBlock.SendPath = send;
    Click(&w, "bbBatch");
    Click(&w, "bbAddBatch");
    Click(&w, "bbAddBatch");
    EXPECT_FALSE(Find<QToolButton>(&w, "bbPlay")->isVisible());
    // The wave file moved to the top makes it a voice batch.
    Click(&w, "bbUp");
    EXPECT_TRUE(Find<QToolButton>(&w, "bbPlay")->isVisible()) << "a voice batch";
    EXPECT_FALSE(Find<QWidget>(&w, "Panel4")->isVisible()) << "no pages to preview";
    auto* list = Find<QListWidget>(&w, "lbxBatch");
    // The fax is now in row 1 and is removed. Adding the second wave and the tone gives first,
    // second, 123, the order the playlist must keep.
    list->setCurrentRow(1);
    Click(&w, "bbRemoveBatch");
    Click(&w, "bbAddBatch");
    Type(&w, "edTone", "123");
    Click(&w, "bbAddTone");
    EXPECT_EQ(list->item(2)->text(), "DTMF: 123");
    EXPECT_FALSE(Find<QToolButton>(&w, "bbPlay")->isEnabled()) << "a tone is not played on the card";
    mix = send + Find<QLineEdit>(&w, "edBatchName")->text().toStdString() + ".mix";
    Click(&w, "NextBtn");
    // The playlist opens again as the same three entries.
    Click(&w, "bbBatch");
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text().toStdString(), first);
    EXPECT_EQ(list->item(1)->text().toStdString(), second);
    EXPECT_EQ(list->item(2)->text(), "DTMF: 123");
    Click(&w, "CancelBtn");
  });
  TSendDialog::OpenDocumentDialog = {};
  std::ifstream in(mix, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The playlist is plain text with one entry to a line and CR LF at the end of each, the last
  // included. A tone is its digits after "&", which tells it from a file name.
  EXPECT_EQ(text, first + "\r\n" + second + "\r\n&123\r\n");
}

// The e-mail road: the document, stamped with its header line in a copy in Temp/ (as a PDF when
// asked), reaches a recording mail composer found first on PATH as one argument.
TEST_F(SendWizard, AMailedFaxIsAStampedCopyInTempHandedToTheComposer) {
  const std::string bin = folder_.path() + "/bin", log = folder_.path() + "/composer.log";
  std::filesystem::create_directories(bin);
  platform::testing::WriteArgumentRecorder(bin + "/xdg-email", log);
  // The recorder's folder is put in front of the old PATH, so the mail composer is found there
  // first while the other tools can still be found behind it.
  platform::testing::ScopedEnv path("PATH", bin + ":" + std::getenv("PATH"));
  for (const bool pdf : {true, false}) {
    // The log of the first round would satisfy the wait below at once and show the old arguments,
    // so it is removed before the second.
    std::filesystem::remove(log);
    OpenWizard([&](TSendDialog& w) {
      Click(&w, "btnOpenFile");
      Click(&w, "NextBtn");
      ASSERT_TRUE(Find<QToolButton>(&w, "sbEMail")->isVisible()) << "the e-mail action is offered";
      Find<QCheckBox>(&w, "cbConvertEmail2PDF")->setChecked(pdf);
      Click(&w, "sbEMail");
      Click(&w, "NextBtn");  // a single recipient
      Type(&w, "cbPhone", "5551234");
      Click(&w, "NextBtn");
      EXPECT_EQ(w.result(), swrEMail);
    });
    EXPECT_TRUE(boxes_.empty()) << ::testing::PrintToString(boxes_);
    // The composer runs as a process of its own, so the log can appear some time after the wizard
    // has closed.
    ASSERT_TRUE(platform::testing::WaitFor([&] { return std::filesystem::exists(log); }, std::chrono::seconds(10)));
    std::ifstream in(log);
    std::vector<std::string> args;
    for (std::string line; std::getline(in, line);) args.push_back(line);
    // The attachment is the argument right after "--attach". Its name contains a space, so finding
    // it whole shows that it was passed as one argument.
    const auto attach = std::find(args.begin(), args.end(), "--attach");
    ASSERT_NE(attach, args.end()) << ::testing::PrintToString(args);
    ASSERT_NE(attach + 1, args.end());
    const std::string attached = *(attach + 1);
    EXPECT_EQ(attached, data_ + "Temp/@five pages." + (pdf ? "pdf" : "tif"));
    if (pdf) {
      const std::string info = kx::testing::ToolOutput("pdfinfo '" + attached + "' 2>&1");
      const size_t pages = info.find("Pages:");
      ASSERT_NE(pages, std::string::npos) << info;
      // "Pages:" is six characters long; std::stoi skips the blanks that follow it and reads the
      // 5.
      EXPECT_EQ(std::stoi(info.substr(pages + 6)), 5) << info;
      EXPECT_FALSE(std::filesystem::exists(data_ + "Temp/@five pages.tif")) << "the stamped copy is gone";
    } else {
      EXPECT_EQ(testing::ReadTiffPages(attached).size(), 5u);
    }
    // Removed so that the name is free again: a copy that is still there would make the next one
    // take a numbered name.
    std::filesystem::remove(attached);
  }
}

TEST_F(SendWizard, AnotherFileIsMailedAsAPlainCopyThatNeverOverwrites) {
  const std::string text = data_ + "note.txt";
  std::ofstream(text) << "hello";
  OpenWizard([&](TSendDialog& w) {
    // Sets the file directly, without the open dialog, and prepares the attachment twice from the
    // same source. The second call finds the first copy still there and must choose "@note
    // (2).txt" instead of writing over it.
    w.SetChosenFile(text);
    std::string error;
    EXPECT_EQ(w.PrepareEmailAttachment(false, &error), data_ + "Temp/@note.txt");
    EXPECT_EQ(w.PrepareEmailAttachment(false, &error), data_ + "Temp/@note (2).txt");
    EXPECT_TRUE(error.empty()) << error;
    Click(&w, "CancelBtn");
  });
  std::ifstream in(data_ + "Temp/@note (2).txt");
  std::string copied;
  std::getline(in, copied);
  EXPECT_EQ(copied, "hello");
}

// The phonebook's "Fax number" while the wizard is closed: the wizard opens with the recipient
// the phonebook wrote, its dial number composed from them.
TEST_F(SendWizard, ARecipientHandedOverByThePhonebookFillsTheWizardThatOpens) {
  kx::NameOrder = "tfio";
  platform::IniFile(data_ + "movrafax.ini").Update([](platform::IniEditor& e) {
    e.WriteString("History", "LastPhoneNumber", "5557777");
    e.WriteString("History", "LastCountry", "7");
    e.WriteString("History", "LastRegion", "495");
    e.WriteString("History", "LastFam", "Smith");
    e.WriteString("History", "LastName", "John");
    e.WriteString("History", "LastCompany", "Acme");
  });
  kx::TDesktopUnits units;  // the main window's messages come through the pump
  bool driven = false;
  // The wizard is opened by a posted message here and not by F5, so OpenWizard cannot drive it.
  // The timer looks for the wizard every 20 ms and goes on firing inside the wizard's own event
  // loop.
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    TSendDialog* wizard = form_->SendDialog();
    if (!wizard || !wizard->isVisible()) return;
    // Stopped before the checks, so that events processed while they run cannot start them a
    // second time.
    poll.stop();
    EXPECT_EQ(Find<QLineEdit>(wizard, "edCountry")->text(), "7");
    EXPECT_EQ(Find<QLineEdit>(wizard, "edArea")->text(), "495");
    EXPECT_EQ(Find<QComboBox>(wizard, "cbPhone")->currentText(), "5557777");
    EXPECT_EQ(Find<QComboBox>(wizard, "cbTitle")->currentText().trimmed(), "Smith John");
    EXPECT_EQ(Find<QComboBox>(wizard, "cbToCompany")->currentText(), "Acme");
    EXPECT_EQ(Find<QLineEdit>(wizard, "edDialNumber")->text(), "+7 (495) 5557777");
    kx::testing::SaveGrab(*wizard, "send_wizard_phonebook_recipient");
    driven = true;
    // Closes the wizard, which ends its nested loop and lets the wait at the end of the test
    // return.
    wizard->reject();
  });
  poll.start();
  // Only queues the message; the wizard opens when the wait below processes events. No key was
  // pressed and no field filled, so what the checks find came from the History keys written above.
  platform::PostMessage(form_->WindowId(), WM_SEND_REQUEST, 0, 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return driven; }, 20000));
  // Stops the timer also when the wizard did not appear in time; its function refers to the locals
  // of this test.
  poll.stop();
}

}  // namespace
}  // namespace movrafax
