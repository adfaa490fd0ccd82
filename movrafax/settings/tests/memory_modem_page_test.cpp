// The page of a modem with its own message memory: the option word and the keys as the page
// stores them, the remote-access code rules, and the engine commands it sends.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "client/common/tests/widgets_test_support.h"
#include "client/common/paths.h"
#include "movrafax/library_binding.h"
#include "movrafax/line_settings.h"
#include "movrafax/settings/pages/line_page.h"
#include "movrafax/settings/pages/memory_modem_page.h"
#include "movrafax/settings/param_dialog.h"
#include "movrafax/settings/tests/page_fixture.h"
#include "movrafax/settings/settings_host.h"
#include "movrafax/state_records.h"
#include "movrafax/tests/settings_fixture.h"
#include "platform/ini/ini.h"

namespace movrafax {
namespace {

TEST(MemoryModemCode, OnlyKeypadCharactersStay) {
  const struct {
    const char* typed;
    const char* kept;
    bool removed;
  } rows[] = {{"1a*x", "1A*", true}, {"12#D", "12#D", false}, {"e5 ", "5", true}, {"", "", false}};
  for (const auto& row : rows) {
    // A fresh flag for each row, so a true set by one row cannot carry over into the next row's
    // check.
    bool removed = false;
    EXPECT_EQ(CleanUsrPassword(row.typed, &removed), row.kept) << row.typed;
    EXPECT_EQ(removed, row.removed) << row.typed;
  }
}

class MemoryModemPageTest : public testing::PagesFixture {
 protected:
  // Bit 31: a modem with its own memory; bit 28 given or not: it has a toll saver.
  void Open(uint32_t option, const char* password = "7351") {
    // The option word goes into the line's record before the fixture opens and again after it, so
    // that Prepare, which comes last, fills the page from this value whatever the opening left in
    // the record. The INI text carries the same number, so record and file agree.
    PerLineGui(CurrentLine)->USROption = option;
    PagesFixture::Open("[ModemFeatures1]\nUSROption=" + std::to_string(option) + "\nUSRPassword=" + password +
                       "\nUSRMaxRing=3\n");
    PerLineGui(CurrentLine)->USROption = option;
    dialog_->Prepare(0);
  }
  // Hides the fixture's two-argument lookup and ties it to the section that Open writes.
  std::string Key(const char* key) const { return PagesFixture::Key("ModemFeatures1", key); }
};

TEST_F(MemoryModemPageTest, TheCodeTakesOnlyKeypadCharactersWithOneError) {
  Open(0x80000001u);
  auto* code = C<QLineEdit>("edUSRPassword");
  EXPECT_EQ(code->echoMode(), QLineEdit::Password);
  for (size_t i = 0; i < dialog_->Nodes().size(); ++i)
    if (dialog_->Nodes()[i].page == "shMdm4") dialog_->SelectNode(static_cast<int>(i));
  ASSERT_EQ(dialog_->ActivePage()->objectName(), "shMdm4");
  dialog_->show();
  EXPECT_FALSE(kx::testing::SaveGrab(*dialog_, "movrafax_page_shMdm4").empty());
  // The whole text arrives in one change: "a" becomes "A", "1" and "*" stay, and "x" is dropped.
  code->setText("1a*x");
  EXPECT_EQ(code->text(), "1A*");
  // Exactly one box: putting the corrected text back into the field must not raise the message a
  // second time.
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(MemoryModemPageTest, RemoteAccessWaitsForAnOwnCode) {
  // Remote access stored with the code every modem comes with loads off and cannot be ticked.
  Open(0x80000041u);
  auto* remote = C<QCheckBox>("cbUSR_A_REMOTE");
  EXPECT_FALSE(remote->isChecked());
  EXPECT_FALSE(remote->isEnabled());
  // Any code other than 7351 unlocks the box but does not tick it; the tick is made separately
  // below.
  C<QLineEdit>("edUSRPassword")->setText("12#4");
  EXPECT_TRUE(remote->isEnabled());
  remote->setChecked(true);
  // Going back to 7351 has to take away a tick already made, not just block new ones, or remote
  // access would be stored with the common code.
  C<QLineEdit>("edUSRPassword")->setText("7351");
  EXPECT_FALSE(remote->isChecked());
  C<QLineEdit>("edUSRPassword")->setText("1234");
  remote->setChecked(true);
  dialog_->accept();
  EXPECT_EQ(Key("USRPassword"), "1234");
  // The page was opened with 0x80000041. Bit 0x40 is stored because remote access was ticked again
  // under 1234, and 0x100 is in the stored word although the opened one lacked it.
  EXPECT_EQ(std::stoul(Key("USROption")), 0x80000000u | 0x100 | 0x1 | 0x40);
}

TEST_F(MemoryModemPageTest, TheOptionWordKeepsTheModemsBitsAndTheRingsAreThreeOrFive) {
  Open((1u << 31) | (1u << 28) | 0x1 | 0x1000 | 0x10);  // greeting bit with no greeting file
  EXPECT_TRUE(C<QCheckBox>("cbUSRTollSaver")->isEnabled());
  EXPECT_TRUE(C<QCheckBox>("cbUSRTollSaver")->isChecked());
  EXPECT_FALSE(C<QCheckBox>("cbUSR_A_OUTGOING")->isChecked());
  // The file starts at 3. The spin box is given 6, which is neither of the two permitted counts,
  // and 5 is what gets stored.
  C<QSpinBox>("seUSRMaxRing")->setValue(6);
  C<QCheckBox>("cbUSR_A_FAX")->setChecked(true);
  dialog_->accept();
  EXPECT_EQ(Key("USRMaxRing"), "5");
  // Compared with the word opened above, 0x10 is gone because no greeting file backs it, 0x8 comes
  // from the fax box, and 0x1000, the toll saver, stays because bit 28 is set. Bits 31 and 28 pass
  // through unchanged.
  EXPECT_EQ(std::stoul(Key("USROption")), (1u << 31) | (1u << 28) | 0x100 | 0x1 | 0x8 | 0x1000);
  // Accepting the dialog only stores; the modem gets its parameters through the send button.
  EXPECT_TRUE(commands.empty());

  // Without bit 28 the toll saver stays off and is never stored.
  Open((1u << 31) | 0x1 | 0x1000);
  EXPECT_FALSE(C<QCheckBox>("cbUSRTollSaver")->isEnabled());
  EXPECT_FALSE(C<QCheckBox>("cbUSRTollSaver")->isChecked());
  dialog_->accept();
  // The 0x1000 given to Open is dropped on storing, since bit 28 is missing.
  EXPECT_EQ(std::stoul(Key("USROption")), (1u << 31) | 0x100 | 0x1);
}

TEST_F(MemoryModemPageTest, TheParametersGoToTheModemOnlyOnceStored) {
  Open(0x80000001u);
  C<QCheckBox>("cbUSR_A_VOICE")->setChecked(true);
  C<QPushButton>("btnUSRSend")->click();
  // The dialog has not been accepted: the send button itself stored the page, with 0x4 for the
  // voice box just ticked.
  EXPECT_EQ(std::stoul(Key("USROption")), 0x80000000u | 0x100 | 0x1 | 0x4);
  ASSERT_EQ(commands, std::vector<std::string>{"1: /u:1"});
  // Clearing the memory answered No sends nothing; Yes sends " /u:4".
  commands.clear();
  answer = kx::mrNo;
  C<QPushButton>("btnUSRClearMem")->click();
  EXPECT_TRUE(commands.empty());
  answer = kx::mrYes;
  C<QPushButton>("btnUSRClearMem")->click();
  EXPECT_EQ(commands, std::vector<std::string>{"1: /u:4"});

  // A store that fails is shown and nothing is sent.
  commands.clear();
  boxes.clear();
  // A new tick changes the option word, so the send has something to store.
  C<QCheckBox>("cbUSR_A_FAX")->setChecked(true);
  // A directory with an entry in it takes the INI's place. It can neither be opened for writing
  // nor be replaced by renaming a file over it, so the store fails whatever rights the test runs
  // with.
  std::filesystem::remove(IniPath());
  std::filesystem::create_directories(IniPath() + "/held");
  C<QPushButton>("btnUSRSend")->click();
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(commands.empty());
  std::filesystem::remove_all(IniPath());
}

// A mono 8-bit PCM wave of `seconds` at 8000 Hz.
void WriteWave(const std::string& path, int seconds) {
  // One byte per sample makes 8000 bytes a second, so 16 seconds take 128000 bytes.
  const uint32_t data = 8000u * static_cast<uint32_t>(seconds);
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  // The RIFF size counts everything after this field: 4 bytes of "WAVE", 24 of the format chunk, 8
  // of the data chunk's header, then the samples. Five seconds give 40036.
  u32(36 + data);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(8000);
  // Bytes per second equal the sample rate because a mono 8-bit frame is one byte, the block size
  // written next.
  u32(8000);
  u16(1);
  u16(8);
  out.write("data", 4);
  u32(data);
  // 8-bit PCM is unsigned with its middle at 0x80, so this is silence; only the length matters
  // here.
  out << std::string(data, '\x80');
}

TEST_F(MemoryModemPageTest, AGreetingLongerThanTheMemoryTakesIsWarnedOfAndStaysChosen) {
  ASSERT_TRUE(WT_BindCore(std::string(KX_PROGRAM_DIR) + "/"));
  const std::string longOne = folder_.path() + "long.wav", shortOne = folder_.path() + "short.wav";
  WriteWave(longOne, 16);
  WriteWave(shortOne, 5);
  std::string chosen;
  // SelectFile is a static hook shared by the line pages, so its value is kept and put back at the
  // end. The replacement holds `chosen` by reference, which lets each row name its own file and
  // also means it must not outlive this test.
  auto saved = TLinePage::SelectFile;
  TLinePage::SelectFile = [&](int, std::string& name) {
    name = chosen;
    return true;
  };
  Open(0x80000001u);
  C<QCheckBox>("cbUSRMesAuto")->setChecked(true);
  C<QCheckBox>("cbUSR_A_OUTGOING")->setChecked(true);
  C<QCheckBox>("cbUSR_A_FULLMESS")->setChecked(true);
  // The files lie on either side of the 15 s limit, 5 s and 16 s. Both message fields are tried
  // with the long one, and the short one shows that choosing a file does not warn by itself.
  const struct {
    const char* button;
    const char* edit;
    const std::string* file;
    size_t warnings;
  } rows[] = {{"btnScript5", "edUSR_A_OUTGOING", &shortOne, 0},
              {"btnScript5", "edUSR_A_OUTGOING", &longOne, 1},
              {"btnScript6", "edUSR_A_FULLMESS", &longOne, 1}};
  for (const auto& row : rows) {
    boxes.clear();
    chosen = *row.file;
    C<QPushButton>(row.button)->click();
    EXPECT_EQ(C<QLineEdit>(row.edit)->text().toStdString(), *row.file) << "the file stays chosen";
    ASSERT_EQ(boxes.size(), row.warnings) << *row.file;
    if (row.warnings) {
      EXPECT_EQ(boxes[0], "Длительность выбранной реплики превышает 15 с. Это недопустимо для данного модема.");
    }
  }
  TLinePage::SelectFile = saved;
}

}  // namespace
}  // namespace movrafax
