// The answering machine's files page: a slot ticked without its file asks for one, a text greeting
// gets its edit button, the switches go into the answer-mode words beside the bits the recognition
// page stores, and the engine takes the greeting chosen.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/wave_threads.h"
#include "movrafax/main_help.h"
#include "movrafax/main_texts.h"
#include "movrafax/send_wizard/voice_playlist.h"
#include "movrafax/settings/pages/service_files_page.h"
#include "movrafax/settings/tests/page_fixture.h"
#include "movrafax/state_records.h"
#include "platform/testing/test_env.h"

namespace movrafax {
namespace {

class ServiceFilesPageTest : public testing::PagesFixture {
 protected:
  ServiceFilesPageTest() {
    saved_ = TServiceFilesPage::SelectFile;
    // The open dialog answers with the next of `choices_`, or is cancelled when none is left.
    TServiceFilesPage::SelectFile = [this](int kind, std::string& name) {
      kinds_.push_back(kind);
      if (choices_.empty()) return false;
      name = choices_.front();
      choices_.erase(choices_.begin());
      return true;
    };
  }
  ~ServiceFilesPageTest() override { TServiceFilesPage::SelectFile = saved_; }
  std::string File(const std::string& name) {
    const std::string path = folder_.path() + name;
    std::ofstream(path) << "x";
    return path;
  }
  void Click(const char* box) {
    auto* b = C<QCheckBox>(box);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
  }

  std::vector<std::string> choices_;
  std::vector<int> kinds_;

 private:
  std::function<bool(int, std::string&)> saved_;
};

TEST_F(ServiceFilesPageTest, ATickWithoutItsFileAsksForOneAndCancelLeavesItOff) {
  Open("[Voice1]\nAnswerMode=" + std::to_string(0x1000) + "\n");
  ASSERT_NO_FATAL_FAILURE(Show("shFol1"));
  EXPECT_FALSE(C<QCheckBox>("cbRepl1")->isChecked());
  EXPECT_FALSE(C<QLineEdit>("edRepl1")->isEnabled());
  Click("cbRepl1");
  EXPECT_EQ(kinds_, std::vector<int>{5}) << "a sound file asked for";
  EXPECT_FALSE(C<QCheckBox>("cbRepl1")->isChecked());
  EXPECT_FALSE(C<QCheckBox>("cbBreakReplIn")->isEnabled());

  // A text greeting: its edit button is shown; a wave greeting hides it.
  choices_ = {File("hello.txt")};
  Click("cbRepl1");
  EXPECT_TRUE(C<QCheckBox>("cbRepl1")->isChecked());
  EXPECT_TRUE(C<QLineEdit>("edRepl1")->isEnabled());
  EXPECT_TRUE(C<QCheckBox>("cbBreakReplIn")->isEnabled());
  EXPECT_FALSE(C<QPushButton>("bbEdit1")->isHidden());
  choices_ = {File("hello.wav")};
  QTest::mouseClick(C<QPushButton>("btnScript3"), Qt::LeftButton);
  EXPECT_TRUE(C<QPushButton>("bbEdit1")->isHidden());
  C<QCheckBox>("cbBreakReplIn")->setChecked(true);
  dialog_->accept();
  EXPECT_EQ(Key("Voice1", "AnswRepl"), folder_.path() + "hello.wav");
  // The recognition page's bits (0x1000 kept, 0x02 the answer recognised, 0x01 the voice functions
  // used) and the tone before the message (0x100, ticked by default) with the greeting's.
  EXPECT_EQ(Key("Voice1", "AnswerMode"), std::to_string(0x1000 | 0x100 | 0x2 | 0x1 | 0x4 | 0x4000));
  EXPECT_EQ(PerLineGui(CurrentLine)->AnswRepl, folder_.path() + "hello.wav");
  LineContext* ctx = EngineLine();
  EXPECT_EQ(ctx->settings.answRepl[0], folder_.path() + "hello.wav");
  EXPECT_EQ(ctx->settings.answerMode[0] & (0x4 | 0x4000), 0x4 | 0x4000);
}

TEST_F(ServiceFilesPageTest, TheVoiceFunctionsOffUntickTheGreetingsAndTheScriptNeedsItsFile) {
  const std::string greeting = File("greet.wav");
  const std::string script = File("remote.kxa");
  Open("[Voice1]\nAnswRepl=" + greeting + "\nAnswerMode=" + std::to_string(0x4 | 0x2000) + "\nConcludingRepl=" +
       folder_.path() + "gone.wav\n[Receive1]\nScriptID=" + script + "\n[History]\nMuteReplOn=1\nMuteRepl=" + greeting +
       "\nNumMuteRepl=5\n");
  EXPECT_TRUE(C<QCheckBox>("cbRepl1")->isChecked());
  EXPECT_FALSE(C<QCheckBox>("cbRepl2")->isChecked()) << "its file is missing";
  // No ScriptOn key and a script named: the script is used.
  EXPECT_TRUE(C<QCheckBox>("cbScriptFile")->isChecked());
  EXPECT_TRUE(C<QPushButton>("bbCallScriptEd")->isEnabled());
  EXPECT_TRUE(C<QSpinBox>("seMuteRepl")->isEnabled());
  EXPECT_EQ(C<QSpinBox>("seMuteRepl")->value(), 5);
  C<QCheckBox>("cbDisableVoice")->setChecked(true);
  EXPECT_FALSE(C<QCheckBox>("cbRepl1")->isChecked());
  EXPECT_FALSE(C<QCheckBox>("cbRepl1")->isEnabled());
  EXPECT_FALSE(C<QPushButton>("bbCallScriptEd")->isEnabled());
  EXPECT_FALSE(C<QSpinBox>("seMuteRepl")->isEnabled());
  dialog_->accept();
  EXPECT_EQ(std::stoi(Key("Voice1", "AnswerMode")) & (0x4 | 0x2000), 0);
  EXPECT_EQ(Key("Receive1", "ScriptID"), script);
  EXPECT_EQ(Key("History", "NumMuteRepl"), "5");
}


TEST_F(ServiceFilesPageTest, StraightToRemoteControlNeedsAnAnsweringScript) {
  const std::string script = File("remote.kxa");
  Open("[Receive1]\nDirectToScript=1\nScriptID=" + script + "\n");
  EXPECT_TRUE(C<QCheckBox>("cbDirectToScript")->isChecked());
  EXPECT_TRUE(C<QCheckBox>("cbDirectToScript")->isEnabled());
  dialog_->accept();
  EXPECT_EQ(EngineLine()->settings.directToScript[0], 1);
  EXPECT_TRUE(PerLineGui(CurrentLine)->DirectToScript);
  // The script gone: nothing to go straight to.
  std::filesystem::remove(script);
  Open("[Receive1]\nDirectToScript=1\nScriptID=" + script + "\n");
  EXPECT_FALSE(C<QCheckBox>("cbDirectToScript")->isChecked());
  EXPECT_FALSE(C<QCheckBox>("cbDirectToScript")->isEnabled());
  dialog_->accept();
  EXPECT_EQ(Key("Receive1", "DirectToScript"), "0");
}

TEST_F(ServiceFilesPageTest, SwitchingCallRegistrationOnWarnsWithTip103) {
  std::vector<int> tips;
  struct Kept {
    TTipHooks hooks = TipHooks;
    ~Kept() { TipHooks = hooks; }
  } kept;
  int tipAnswer = 7;
  TipHooks.box = [&tips, &tipAnswer](int32_t tip, int32_t, int32_t, const std::string&) {
    tips.push_back(tip);
    return tipAnswer;
  };
  TipHooks.sound = [](int) {};
  testing::HelpRecorder help;
  // Loaded on: no tip.
  Open("[Snoop1]\nSnoopMode=" + std::to_string(0x101000 | 0x1) + "\n");
  EXPECT_TRUE(tips.empty());
  ASSERT_NO_FATAL_FAILURE(Show("shSnoop"));
  Click("cbSNOOP_InOn");
  EXPECT_EQ(tips, std::vector<int>{103});
  Click("cbSNOOP_InOn");
  EXPECT_EQ(tips.size(), 1u) << "switching it off warns of nothing";
  EXPECT_TRUE(help.opened.empty());
  // The tip's second answer opens the help on call registration.
  tipAnswer = kx::mrCancel;
  Click("cbSNOOP_InOn");
  EXPECT_EQ(help.opened, std::vector<int>{kHelpCallRegistration});
}


// The browse buttons of the other pages' sound files: a file chosen goes into its field (and a
// substitution rule's greeting ticks "Реплика"); a cancelled dialog changes nothing.
TEST_F(ServiceFilesPageTest, TheBrowseButtonsOfTheOtherPages) {
  const std::string sound = File("vip.wav");
  Open("");
  ASSERT_NO_FATAL_FAILURE(Show("shAON4"));
  C<QCheckBox>("cbSubstRepl")->setChecked(true);
  C<QLineEdit>("edReplNew")->setText("");
  QTest::mouseClick(C<QPushButton>("btnReplNew"), Qt::LeftButton);
  EXPECT_EQ(C<QLineEdit>("edReplNew")->text(), "") << "cancelled";
  choices_ = {sound};
  QTest::mouseClick(C<QPushButton>("btnReplNew"), Qt::LeftButton);
  EXPECT_EQ(C<QLineEdit>("edReplNew")->text().toStdString(), sound);
  EXPECT_TRUE(C<QCheckBox>("cbSubstRepl")->isChecked());
  C<QCheckBox>("cbSubstRepl")->setChecked(false);
  EXPECT_FALSE(C<QPushButton>("btnReplNew")->isEnabled());

  ASSERT_NO_FATAL_FAILURE(Show("shSnoop"));
  C<QCheckBox>("cbSNOOP_Warning")->setChecked(false);
  EXPECT_FALSE(C<QPushButton>("btnScript7")->isEnabled());
  C<QCheckBox>("cbSNOOP_Warning")->setChecked(true);
  ASSERT_TRUE(C<QPushButton>("btnScript7")->isEnabled());
  choices_ = {sound};
  QTest::mouseClick(C<QPushButton>("btnScript7"), Qt::LeftButton);
  EXPECT_EQ(C<QLineEdit>("edSnoopWarning")->text().toStdString(), sound);
  EXPECT_EQ(kinds_, (std::vector<int>{5, 5, 5}));
  dialog_->accept();
  EXPECT_EQ(Key("Snoop1", "Warning"), sound);
}


// The greeting before a fax is played only when the program recognises the answer of the call.
TEST_F(ServiceFilesPageTest, TheGreetingBeforeAFaxFollowsTheProgramsRecognition) {
  const std::string intro = File("intro.wav");
  Open("[Voice1]\nIntroFaxRepl=" + intro + "\nVoiceSend=" + std::to_string(0x1 | 0x4 | 0x0800 | 0x1000) + "\n");
  EXPECT_TRUE(C<QCheckBox>("cbIntroFaxRepl")->isChecked());
  EXPECT_TRUE(C<QCheckBox>("cbIntroFaxRepl")->isEnabled());
  Click("cbOutSoftDetect");
  EXPECT_FALSE(C<QCheckBox>("cbIntroFaxRepl")->isEnabled());
  EXPECT_FALSE(C<QCheckBox>("cbIntroFaxRepl")->isChecked());
  dialog_->accept();
  EXPECT_EQ(std::stoi(Key("Voice1", "VoiceSend")) & (0x4 | 0x0800), 0);
  EXPECT_EQ(EngineLine()->settings.voiceSend & 0x4, 0);
}

// The greeting's play button plays it as the line would: a text greeting is spoken, a playlist
// plays its files one after the other, and stop ends either.
TEST_F(ServiceFilesPageTest, ATextGreetingIsSpokenAndAPlaylistPlaysItsFiles) {
  kx::ProgramPath = std::string(KX_PROGRAM_DIR) + "/";
  ASSERT_TRUE(kx::BindWaveExports());
  // The speech program of a program folder of the test's own: it notes what it was asked.
  const std::string program = folder_.path() + "program/";
  std::filesystem::create_directories(program);
  const std::string asked = folder_.path() + "kxsapi.args";
  platform::testing::WriteArgumentRecorder(program + "kxsapi", asked);
  const std::string text = folder_.path() + "hello.txt";
  std::ofstream(text) << "Hello";
  Open("[Voice1]\nAnswerMode=" + std::to_string(0x1 | 0x4) + "\nAnswRepl=" + text + "\n");
  ASSERT_NO_FATAL_FAILURE(Show("shFol1"));
  ASSERT_TRUE(C<QCheckBox>("cbRepl1")->isChecked());
  kx::ProgramPath = program;
  QTest::mouseClick(C<QPushButton>("bbPlay1"), Qt::LeftButton);
  ASSERT_TRUE(kx::WaitForSpeech(30000));
  std::ifstream in(asked);
  std::stringstream words;
  words << in.rdbuf();
  EXPECT_NE(words.str().find("\"" + text + "\""), std::string::npos) << words.str();
  EXPECT_NE(words.str().find("/c:500"), std::string::npos) << "spoken as a text file: " << words.str();
  EXPECT_FALSE(PlaylistActive);
  dialog_->reject();

  // A playlist of two wave files.
  kx::ProgramPath = std::string(KX_PROGRAM_DIR) + "/";
  const std::string list = folder_.path() + "hello.mix";
  std::ofstream(list) << File("one.wav") << "\r\n" << File("two.wav") << "\r\n";
  Open("[Voice1]\nAnswerMode=" + std::to_string(0x1 | 0x4) + "\nAnswRepl=" + list + "\n");
  ASSERT_NO_FATAL_FAILURE(Show("shFol1"));
  QTest::mouseClick(C<QPushButton>("bbPlay1"), Qt::LeftButton);
  EXPECT_TRUE(PlaylistActive) << "the list is played, not handed to the wave player whole";
  QTest::mouseClick(C<QPushButton>("bbStop1"), Qt::LeftButton);
  EXPECT_FALSE(PlaylistActive);
  kx::StopWaveThreads(5000);
}

}  // namespace
}  // namespace movrafax
