/*
 * Checks the message boxes in two ways: with a double that answers in place of the user, and with
 * the real QMessageBox, clicked by a timer while it is open. The double and the sinks outlive a
 * test, so the first test clears them at its end; otherwise the second would never see a real box.
 */
#include "client/common/message_dialogs.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "client/common/tests/widgets_test_support.h"
#include "client/common/user_message.h"

namespace kx {
namespace {

TEST(MessageDialogs, TheDoubleAnswersForTheUserAndSeesKindAndText) {
  testing::App();
  std::vector<TMessageBoxRequest> seen;
  bool shownMeanwhile = false;
  SetMessageBoxDouble([&](const TMessageBoxRequest& request) {
    seen.push_back(request);
    // Copied during the call, because the flag is true only while a box is up and has dropped
    // again by the time the test can look.
    shownMeanwhile = MessageBoxShown;
    return request.kind == mdConfirmation ? mrNo : mrOk;
  });
  struct Case {
    int result;
    int kind;
  } cases[] = {{ShowWarningMsg("w"), mdWarning}, {ShowErrorMsg("e"), mdError}, {ShowInfoMsg("i"), mdInformation},
               {AskYesNo("q"), mdConfirmation}};
  ASSERT_EQ(seen.size(), 4u);
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].kind, cases[i].kind);
    EXPECT_EQ(cases[i].result, cases[i].kind == mdConfirmation ? mrNo : mrOk);
  }
  EXPECT_EQ(seen[3].text, "q");
  EXPECT_TRUE(shownMeanwhile);
  EXPECT_FALSE(MessageBoxShown);

  // The units without windows ask through the same boxes.
  InstallMessageBoxSinks();
  // The first double is still in place and answers a question with mrNo.
  EXPECT_FALSE(AskUserYesNo("delete?"));
  SetMessageBoxDouble([](const TMessageBoxRequest&) { return mrYes; });
  EXPECT_TRUE(AskUserYesNo("delete?"));
  SetMessageBoxDouble({});
  SetUserMessageSink(nullptr);
  SetUserQuestionSink(nullptr);
}

TEST(MessageDialogs, TheRealBoxOffersYesAndNoForAQuestionAndOkOtherwise) {
  testing::App();
  struct Case {
    int kind;
    QMessageBox::StandardButton press;
    int result;
    int buttons;
  } cases[] = {{mdConfirmation, QMessageBox::Yes, mrYes, 2},
               {mdConfirmation, QMessageBox::No, mrNo, 2},
               {mdError, QMessageBox::Ok, mrOk, 1}};
  bool grabbed = false;
  for (const Case& c : cases) {
    int buttons = 0;
    std::string caption;
    // ShowMsgDlg returns only after a button is pressed, so the click must be queued beforehand;
    // the timer fires once the box runs its event loop.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      buttons = static_cast<int>(box->buttons().size());
      caption = box->button(c.press)->text().toStdString();
      // One picture is enough for all rows, and it must be taken before the click closes the box.
      if (!grabbed) grabbed = !testing::SaveGrab(*box, "ShowMsgDlg").empty();
      box->button(c.press)->click();
    });
    EXPECT_EQ(ShowMsgDlg("Удалить файл: fax.tif?", c.kind), c.result);
    EXPECT_EQ(buttons, c.buttons);
    EXPECT_EQ(caption, c.press == QMessageBox::Yes ? "&Да" : c.press == QMessageBox::No ? "&Нет" : "&OK");
  }
  EXPECT_TRUE(grabbed);
}

}  // namespace
}  // namespace kx
