// A voice message played from the manager through the modem of a real engine line: the engine runs
// its line on a simulated V.253 voice modem behind a pseudo-terminal, the manager's Play asks it
// with the file as one argument, follows the play on the line record and frees its buttons at the
// end; the modem has received the file's sound.
#include <gtest/gtest.h>

#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <cstdlib>

#include "client/common/log_book_file.h"
#include "client/common/message_dialogs.h"
#include "shared_records/line_record.h"
#include "kxmanager/manager_main_form.h"
#include "kxmanager/tests/manager_fixture.h"
#include "kxmanager/tests/voice_fixture.h"
#include "kxmanager/tests/window_fixture.h"
#include "kxmanager/voice_panel.h"
#include "platform/codepage/codepage.h"
#include "platform/process/process.h"
#include "platform/shm/shared_memory.h"
#include "tests/engine_data_folder.h"
#include "tools/modemsim/pty_modem.h"
#include "tools/modemsim/voice_audio.h"

namespace kxmanager {
namespace {

using namespace testing;
using namespace std::chrono_literals;

class ManagerVoiceLine : public FormWindowSuite {
 protected:
  void SetUp() override {
    FormWindowSuite::SetUp();
    std::string error;
    modem_ = modemsim::PtyModem::Start(*modemsim::BuiltInModel("v253-voice"), &error);
    ASSERT_TRUE(modem_) << error;
    fs::create_symlink(modem_->DevicePath(), line_);
    platform::IniFile(data_ + "movrafax.ini").Update([&](platform::IniEditor& e) {
      e.WriteString("Modem1", "COMPort", "1");
      e.WriteString("Modem1", "COMDevice", line_);
      e.WriteString("MovraDrv1", "FullProtocol", "1");
      e.WriteString("Receive1", "AutoReceive", "0");
      e.WriteString("Receive1", "RecPath", Inbox());
      // The line's voice modem: V.253, 16-bit linear at 8000 Hz, played into the line.
      e.WriteString("Voice1", "UseKXFunctions", "1");
      e.WriteString("Voice1", "ModemChip", "144");
      e.WriteString("Voice1", "QualityM", "7");
      e.WriteString("Voice1", "VoicePlayDirect", "0");
    });
    ASSERT_EQ(engine_.Start({program_ + "kxdrv32"}), 0);
    platform::SharedMemory record;
    ASSERT_TRUE(WaitFor([&] { return record.Open(LineRecordName(1, false)) || !engine_.Running(); }, 60s));
    ASSERT_TRUE(engine_.Running());
  }
  void TearDown() override {
    form.reset();
    if (engine_.Running()) {
      SendCommandText(1, false, "/e");
      if (!engine_.Wait(30000)) engine_.End(3000);
    }
    FormWindowSuite::TearDown();
  }
  std::string Logs() const { return kxtest::EngineLogs(data_); }
  // The log book's records, one a line (a play by hand, ended or stopped, writes none).
  std::string Records() const {
    std::string found;
    kx::TLogBookImage image;
    if (!kx::ReadLogBook(kx::LogBookPath(data_), image)) return found;
    for (const TLogRecord& r : image.records)
      found += platform::Cp1251ToUtf8(r.Phone) + " " + r.FileName + ": " + std::to_string(r.Result) + "\n";
    return found;
  }

  std::string line_ = objects_.folder().path() + "/line";
  std::unique_ptr<modemsim::PtyModem> modem_;
  platform::Process engine_;
};

TEST_F(ManagerVoiceLine, PlayOnTheLineSendsTheFileAsOneArgumentAndTheModemReceivesItsSound) {
  // A name with a blank, as the engine's command takes it quoted.
  const std::string wav = Inbox() + "v 0001.wav";
  ASSERT_EQ(std::system(("sox -n -r 8000 -b 16 -c 1 '" + wav + "' synth 1.5 sine 300:1800 vol 0.5 2>/dev/null").c_str()),
            0);
  Start(wav);
  TVoicePanel* panel = form->VoicePanel;
  ASSERT_TRUE(panel->isVisible());
  ASSERT_TRUE(panel->rbLine->isEnabled());
  QTest::mouseClick(panel->rbLine, Qt::LeftButton);
  ASSERT_TRUE(panel->rbLine->isChecked());
  const size_t playedBefore = modem_->Sim().PlayedSamples().size();
  QTest::mouseClick(panel->sbStartPlay, Qt::LeftButton);
  EXPECT_TRUE(panel->sbStopPlay->isEnabled());
  // Followed on the line record: playing, then the line idle again and the buttons free.
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel->Player.LinePlaying; }, 30000)) << Logs();
  EXPECT_TRUE(panel->sbStopPlay->isEnabled());
  SaveGrab(form.get(), "manager-voice-line-ru");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->Player.LinePlaying && panel->sbStartPlay->isEnabled(); }, 30000))
      << Logs();
  EXPECT_FALSE(panel->sbStopPlay->isEnabled());
  std::string commands;
  for (const std::string& c : modem_->Sim().Commands()) commands += c + "\n";
  EXPECT_TRUE(boxes.empty()) << boxes.front().text << "\n" << commands << Logs();
  const std::vector<int16_t> all = modem_->Sim().PlayedSamples();
  const std::vector<int16_t> played(all.begin() + static_cast<std::ptrdiff_t>(playedBefore), all.end());
  // The engine found the file by the name with its blank: the modem got its sound.
  const std::vector<int16_t> reference = SoxSamples(wav);
  EXPECT_NEAR(static_cast<double>(played.size()), static_cast<double>(reference.size()), 160.0);
  EXPECT_GE(modemsim::Correlation(reference, played), 0.98);

  // Again, stopped while it plays: the engine breaks the play off and the line is free again,
  // without a word to the user.
  const size_t secondStart = modem_->Sim().PlayedSamples().size();
  QTest::mouseClick(panel->sbStartPlay, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel->Player.LinePlaying; }, 30000)) << Logs();
  ASSERT_TRUE(WaitFor([&] { return modem_->Sim().PlayedSamples().size() > secondStart + 800; }, 10s));
  QTest::mouseClick(panel->sbStopPlay, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->Player.LinePlaying && panel->sbStartPlay->isEnabled(); }, 30000))
      << Logs();
  EXPECT_TRUE(boxes.empty()) << boxes.front().text;
  EXPECT_LT(modem_->Sim().PlayedSamples().size() - secondStart, reference.size() - 800);
  // Neither the play to its end nor the stopped one is a session of the log book.
  EXPECT_FALSE(QTest::qWaitFor([&] { return !Records().empty(); }, 3000)) << Records() << Logs();
}

}  // namespace
}  // namespace kxmanager
