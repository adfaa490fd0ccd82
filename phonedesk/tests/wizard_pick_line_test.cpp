// A recipient picked in the phone book for the send wizard of the real main program, on the real
// engine: the wizard's phone-book button starts phonedesk, the fax number chosen there reaches
// the open wizard, and the send dials it on the faxsim bench.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <memory>

#include "client/common/desktop_app.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/tests/widget_input.h"
#include "client/common/tests/widgets_test_support.h"
#include "movrafax/main_window.h"
#include "movrafax/send_handover.h"
#include "movrafax/send_wizard/send_dialog.h"
#include "movrafax/state_records.h"
#include "movrafax/tests/run_support.h"
#include "phonedesk/main_form.h"
#include "phonedesk/tests/book_fixture.h"
#include "platform/ini/ini.h"
#include "platform/msg/msg.h"
#include "platform/testing/test_env.h"
#include "tools/faxsim/faxsim_client.h"

namespace phonedesk {
namespace {

using namespace testing;
using kx::testing::Click;

constexpr int kComPort = 9;
// FindWindow searches by class and caption together, so this text must equal the caption phonedesk
// gives its window.
constexpr char kPhonedeskCaption[] = "MovraFax: Телефонный справочник";

// A missing child or one of another kind gives "?": qobject_cast passes a null pointer through, so
// a wrong name ends in a readable mismatch and not in a crash.
QString FieldText(QWidget* parent, const char* name) {
  QWidget* field = parent->findChild<QWidget*>(name);
  if (auto* box = qobject_cast<QComboBox*>(field)) return box->currentText();
  if (auto* edit = qobject_cast<QLineEdit*>(field)) return edit->text();
  return "?";
}

// Holds the main program's window and the phone book's form in one process, with the fax bench as
// the far end of the line. The programs meet in the data folder's movrafax.ini and through window
// messages; the main program and the bench meet at the path in `line_`.
class WizardPickOnTheLine : public ::testing::Test {
 protected:
  static platform::testing::IsolatedObjects& Objects() { return platform::testing::ProcessObjects(); }
  void SetUp() override {
    Objects();
    kx::testing::App();
    // The window messages between the two programs run from Qt's event loop, as in the programs.
    static kx::TDesktopUnits* units = new kx::TDesktopUnits;
    (void)units;
    // Creates `data_` along with the folder for the books, so that the ini file below has a place
    // to go.
    fs::create_directories(data_ + "PhoneBooks");
    movrafax::testing::RegisterSuite(registry_, data_);
    // Written before the main form is created, so that the form starts with this line and these
    // user settings. COMDevice gets the same path that the bench receives as --link.
    platform::IniFile(data_ + "movrafax.ini").Update([&](platform::IniEditor& e) {
      e.WriteString("Modem1", "COMPort", std::to_string(kComPort));
      e.WriteString("Modem1", "COMDevice", line_);
      e.WriteString("Modem1", "Protocol", "1");
      e.WriteString("User1", "phone", "MOVRAFAX PICK");
      e.WriteString("Receive1", "AutoReceive", "0");
      e.WriteString("User", "country", "7");
      e.WriteString("User", "region", "812");
    });
    // A real message box would wait for a user. The double answers OK at once and keeps the text,
    // and the test later turns each kept text into a failure.
    kx::SetMessageBoxDouble([this](const kx::TMessageBoxRequest& request) {
      boxes_.push_back(request.text);
      return kx::mrOk;
    });
    // This state is global to the process, so it is reset for a send request that an earlier test
    // may have left.
    movrafax::SendRequest = movrafax::TSendRequestState();
    std::string error;
    // The bench starts ahead of the main form, so that the far end of the line is there when the
    // program comes up. A failed assertion here leaves SetUp early, but TearDown still runs, which
    // is why it tests `main_` for null.
    ASSERT_TRUE(remote_.Start({"--mode", "answer", "--rx", received_, "--ident", "FAXSIM REMOTE", "--link", line_,
                               "--timeout", "300"},
                              &error))
        << error;
    main_ = std::make_unique<movrafax::TKXForm1>();
    ASSERT_TRUE(main_->FormCreate({}));
    main_->show();
    main_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
    // The engine's window appears some time after the form, and the send needs it; the wait allows
    // 30 seconds.
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return movrafax::PerLineGui(1)->LineView && movrafax::PerLineGui(1)->LineView->engineWindow != 0; },
        30000));
  }
  void TearDown() override {
    // The phone book goes first, then the main form. The message box double stays until both are
    // gone, so that a box during closing is still answered, and is then removed because it
    // captures this fixture.
    book_.reset();
    if (main_) main_->close();
    main_.reset();
    kx::SetMessageBoxDouble({});
    EXPECT_TRUE(movrafax::testing::WaitFor([] { return movrafax::testing::OurEngines().empty(); },
                                           std::chrono::seconds(30)))
        << "the engine ends with the main program";
  }

  // The phone book as the user works in it, in this process beside the main program.
  void PickFaxNumberOf(const std::string& lastName) {
    // The phone book is a second form in a process that already has its main form. The pointer is
    // kept here and put back at the end, so that the wizard goes on under the form it started
    // from.
    QWidget* mainForm = kx::MainForm;
    book_ = std::make_unique<Tfm1>();
    ASSERT_TRUE(book_->FormCreate({}));
    book_->show();
    // The list may fill only after the form is shown, so the rows are awaited before they are
    // searched.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !book_->Lists[0].items.empty(); }, 5000));
    const auto& items = book_->Lists[0].items;
    int row = -1;
    // The book's names are Windows-1251 and `lastName` is UTF-8, so each is converted before
    // comparing. The row stays -1 if no name fits, and the last one wins if several do.
    for (size_t i = 0; i < items.size(); ++i)
      if (platform::Cp1251ToUtf8(items[i].LastName) == lastName) row = static_cast<int>(i);
    ASSERT_GE(row, 0);
    auto* view = book_->findChild<QTableView*>("Spis_spr");
    const QModelIndex index = view->model()->index(row, 1);
    // A table view takes its mouse input on the viewport, and visualRect is in the viewport's
    // coordinates, so the click has to go there and not to the view itself.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    // The action is triggered directly and not through a button, so the test checks first that a
    // user could have chosen it with this row selected.
    ASSERT_TRUE(book_->getfax->isEnabled());
    book_->getfax->trigger();
    EXPECT_FALSE(book_->isVisible()) << "the phone book closes after the hand-over";
    kx::MainForm = mainForm;
  }

  // The order matters: the paths below are built from `folder_`, and the environment values from
  // those paths. Members are destroyed in reverse, so the folder outlives the forms and the bench
  // that use it.
  platform::testing::TempFolder folder_;
  std::string data_ = folder_.path() + "/data/";
  std::string registry_ = folder_.path() + "/registry.ini";
  std::string line_ = folder_.path() + "/line";
  std::string received_ = folder_.path() + "/remote.tif";
  // Members are constructed before SetUp runs, so the environment is in place before any form is
  // created and before any program is started from here.
  platform::testing::ScopedEnv registryFile_{"KX_REGISTRY_FILE", registry_};
  platform::testing::ScopedEnv telephony_{"KX_TELEPHONY_FILE", folder_.path() + "/no-telephony.ini"};
  platform::testing::ScopedEnv display_{"DISPLAY", std::nullopt};
  platform::testing::ScopedEnv wayland_{"WAYLAND_DISPLAY", std::nullopt};
  // Qt's offscreen platform needs no display, which lets the two display variables above go unset.
  platform::testing::ScopedEnv platform_{"QT_QPA_PLATFORM", "offscreen"};
  faxsim::BenchProcess remote_;
  std::unique_ptr<movrafax::TKXForm1> main_;
  std::unique_ptr<Tfm1> book_;
  std::vector<std::string> boxes_;
};

TEST_F(WizardPickOnTheLine, TheFaxNumberChosenInThePhoneBookFillsTheOpenWizardAndIsDialled) {
  const std::string book = data_ + "PhoneBooks/Клиенты.bkx";
  // Петров has a fax number and a different telephone number, so the digits that reach the wizard
  // and the bench show which of the two was taken.
  WriteBook(book, Subscribers({{"Петров", "Иван", "5551234", "5550001", "Рога и копыта"}, {"Сидоров", "", "5559999"}}));
  const std::string document = data_ + "page.tif";
  ASSERT_TRUE(faxsim::WriteTestPages(document, 1, 200));
  // The hook is static and outlives this test, so it captures the path by value.
  movrafax::TSendDialog::OpenDocumentDialog = [document](const std::string&, int) { return document; };

  bool driven = false;
  // The key press at the end opens the wizard and returns only after it has closed. The steps are
  // therefore queued beforehand and run from the wizard's own event loop.
  QTimer::singleShot(0, [&] {
    movrafax::TSendDialog& w = *main_->SendDialog();
    // A failed ASSERT returns from the function it stands in. The inner lambda confines that
    // return to the steps, so the reject after it still closes the wizard; otherwise the key press
    // would never come back.
    [&] {
    Click(&w, "btnOpenFile");
    Click(&w, "NextBtn");
    Click(&w, "sbAutoTrans");
    // The wizard's button starts the phone book program.
    Click(&w, "bbGetPNumber");
    platform::WindowId started = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (started = platform::FindWindow(kWindowClass, kPhonedeskCaption)) != 0; }, 20000))
        << "phonedesk did not start";
    // The started program proves that the button works, but its widgets are out of this process's
    // reach. It is closed, and once its window is gone the same pick is made on a form in this
    // process.
    platform::PostMessage(started, platform::WM_CLOSE, 0, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !platform::IsWindow(started); }, 10000));

    PickFaxNumberOf("Петров");
    platform::IniFile settings(data_ + "movrafax.ini");
    const std::pair<const char*, const char*> keys[] = {
        {"LastPhoneNumber", "5551234"}, {"LastRegion", "812"}, {"LastCountry", "7"}, {"LastCompany", "Рога и копыта"},
        {"LastFam", "Петров"},          {"LastName", "Иван"},  {"LastOth", ""},      {"LastTitle", ""},
        {"DefTTable", "0"},             {"LastPhonePath", book.c_str()}};
    // The default "?" tells a key that is missing from one written empty, as LastOth and LastTitle
    // are expected to be.
    for (const auto& [key, value] : keys) EXPECT_EQ(settings.ReadString("History", key, "?"), value) << key;
    // The number arrives through the event loop, so it is awaited; the other fields are read once
    // it is there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return FieldText(&w, "cbPhone") == "5551234"; }, 5000))
        << FieldText(&w, "cbPhone").toStdString();
    EXPECT_EQ(FieldText(&w, "cbTitle").trimmed().toStdString(), "Петров Иван");
    EXPECT_EQ(FieldText(&w, "cbToCompany").toStdString(), "Рога и копыта");
    kx::testing::SaveGrab(w, "phonedesk-ru-wizard-picked");
    // Set after the last assertion of the steps. If one failed, the check after the key press ends
    // the test at once and spares the two minutes of waiting for a call.
    driven = true;
    Click(&w, "NextBtn");
    }();
    if (w.isVisible()) w.reject();
  });
  QTest::keyClick(main_.get(), Qt::Key_F5);
  ASSERT_TRUE(driven);
  for (const std::string& box : boxes_) ADD_FAILURE() << box;

  // Up to two minutes for the dialling and four more for the result. A dialled number alone is not
  // enough: the call must also end with completion 0.
  const auto dialled = remote_.WaitReport("CALL dialled", 120000);
  ASSERT_TRUE(dialled.has_value()) << "no call reached the bench";
  EXPECT_NE(dialled->find("5551234"), std::string::npos) << *dialled;
  const auto result = remote_.WaitResult(240000);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->Number("completion"), 0) << result->Text("text");
}

}  // namespace
}  // namespace phonedesk
