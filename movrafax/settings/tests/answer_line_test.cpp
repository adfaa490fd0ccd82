// The rings set on the answering page on the real engine, whose line is tools/faxsim ringing with
// a fax: the line answers on the ring the page shows, and with the toll saver on it answers two
// rings later while the log book holds no new message and on the ring shown once it holds one
// (the fax the first call left).
// The page is set in the main window's settings dialog (F2) and OK, as a user does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "client/common/desktop_app.h"
#include "client/common/lang_unit.h"
#include "client/common/message_dialogs.h"
#include "client/common/tests/widgets_test_support.h"
#include "shared_records/line_record.h"
#include "movrafax/line_helpers.h"
#include "movrafax/main_window.h"
#include "movrafax/settings/modem_fax_settings.h"
#include "movrafax/settings/param_dialog.h"
#include "movrafax/settings/settings_tree.h"
#include "movrafax/settings/tests/program_on_the_line.h"
#include "movrafax/state_records.h"
#include "movrafax/tests/run_support.h"
#include "platform/ini/ini.h"
#include "platform/testing/test_env.h"
#include "tools/faxsim/faxsim_client.h"

namespace movrafax {
namespace {

using testing::Pump;

class AnswerOnTheLine : public testing::ProgramOnTheLine {
 protected:
  void SetUp() override {
    ProgramOnTheLine::SetUp();
    // The line takes calls on the bench's device as faxes; automatic reception is switched on
    // (Alt+A) once the bench runs.
    platform::IniFile(data_ + "movrafax.ini").Update([&](platform::IniEditor& e) {
      e.WriteString("Modem1", "COMPort", "1");
      e.WriteString("Modem1", "COMDevice", Device());
      e.WriteString("MovraDrv1", "ResetSpeed", "1");
      e.WriteString("Receive1", "Rings", "20");
      e.WriteString("Voice1", "AnswerMode", "0");
      // Answering goes on and off for every call: its tip was hidden the first time.
      e.WriteString("Tips", "HideTips102", "1");
    });
  }
  std::string Device() const { return folder_.path() + "/ttyUSB0"; }

  // F2, "Автоматический" of the reception branch, the rings and toll saver as given; OK.
  void SetRings(int rings, bool tollSaver, const std::string& grab) {
    EditSettings([&](TParamDialog& dialog) {
      const auto& nodes = dialog.Nodes();
      for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].page == "shRec1") dialog.SelectNode(static_cast<int>(i));
      ASSERT_EQ(dialog.ActivePage()->objectName(), "shRec1");
      dialog.findChild<QSpinBox*>("edRings")->setValue(rings);
      dialog.findChild<QCheckBox*>("cbTollSaver")->setChecked(tollSaver);
      EXPECT_FALSE(kx::testing::SaveGrab(dialog, grab).empty());
    });
  }

  // A fax call from the bench; the ring it was answered on.
  int RingAnswered(const std::string& name) {
    const std::string fax = data_ + name + ".tif";
    EXPECT_TRUE(faxsim::WriteTestPages(fax, 1, 100));
    faxsim::BenchProcess remote;
    std::string error;
    EXPECT_TRUE(remote.Start({"--mode", "call", "--tx", fax, "--rings", "8", "--link", Device(), "--timeout", "240"},
                             &error))
        << error;
    // Automatic reception on: the line opens the modem and waits; the bench rings once it is quiet.
    QTest::keyClick(form_.get(), Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(Pump([] { return CurrentLineRecord->lineState == 1; }, std::chrono::seconds(60)))
        << "line " << CurrentLineRecord->lineState << "/" << CurrentLineRecord->statusCode;
    const auto result = remote.WaitResult(240000);
    // Automatic reception off again once the call is over.
    QTest::keyClick(form_.get(), Qt::Key_A, Qt::AltModifier);
    remote.WaitExit(20000);
    EXPECT_TRUE(Pump([] { return CurrentLineRecord->lineState == 0; }, std::chrono::seconds(60)))
        << "line " << CurrentLineRecord->lineState << "/" << CurrentLineRecord->statusCode;
    EXPECT_TRUE(result.has_value());
    if (result) {
      EXPECT_EQ(result->Number("completion"), 0) << result->Text("text");
    }
    int ring = 0;
    for (const std::string& line : remote.ReportLines()) {
      if (line.rfind("CALL ringing ", 0) == 0) ring = std::stoi(line.substr(13));
      if (line == "CALL answered") return ring;
    }
    for (const std::string& line : remote.ReportLines()) ADD_FAILURE() << line;
    return -1;
  }
};

TEST_F(AnswerOnTheLine, TheLineAnswersOnTheRingsOfThePageAndTheTollSaverWaitsTwoMoreWithoutNewMessages) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  const auto key = [&](const char* name) { return platform::IniFile(data_ + "movrafax.ini").ReadString("Receive1", name, ""); };

  // Toll saver on with 3 rings shown: no new message yet, so the fifth ring.
  ASSERT_NO_FATAL_FAILURE(SetRings(3, true, "movrafax_answer_page_toll_saver"));
  EXPECT_EQ(key("Rings"), "5");
  EXPECT_EQ(key("TollSaver"), "2");
  EXPECT_EQ(RingAnswered("first"), 5);
  EXPECT_TRUE(Pump([] { return MessageCounters.NewFaxCount == 1; }, std::chrono::seconds(60)))
      << MessageCounters.NewFaxCount;

  // That fax is still new: the next call is taken on the third ring, the one the page shows.
  EXPECT_EQ(RingAnswered("second"), 3);

  // Toll saver off, 4 rings: the fourth, new messages or not.
  ASSERT_NO_FATAL_FAILURE(SetRings(4, false, "movrafax_answer_page_rings"));
  EXPECT_EQ(key("Rings"), "4");
  EXPECT_EQ(key("TollSaver"), "0");
  EXPECT_EQ(RingAnswered("third"), 4);
  for (const std::string& box : boxes_) ADD_FAILURE() << "message box: " << box;
}

}  // namespace
}  // namespace movrafax
