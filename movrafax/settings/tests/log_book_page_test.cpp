// The log book page's rewrite: a lowered limit keeps the newest records in time order after a
// header whose next slot is 1; a log book another process holds is left byte for byte, the error
// is shown and the old limit stays stored.
#include <gtest/gtest.h>

#include <QSpinBox>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "client/common/log_book_file.h"
#include "client/common/log_lock.h"
#include "client/common/tests/widgets_test_support.h"
#include "client/kxlib/log_book_writer.h"
#include "movrafax/line_settings.h"
#include "movrafax/settings/pages/log_book_truncation.h"
#include "movrafax/settings/param_dialog.h"
#include "movrafax/settings/settings_host.h"
#include "movrafax/tests/settings_fixture.h"
#include "platform/ini/ini.h"

namespace movrafax {
namespace {

// Save needs a host for TParamDialog; with ApplySettings empty, the checks see just what the
// dialog itself writes to the settings and the book.
class NoHost : public TSettingsHost {
 public:
  void ApplySettings() override {}
};

class LogBookPageTest : public testing::SettingsFixture {
 protected:
  LogBookPageTest() {
    kx::testing::App();
    std::filesystem::create_directories(folder_.path() + "Service");
    std::filesystem::create_directories(folder_.path() + "run");
    // Set for the whole process and overwriting any earlier value, so a child made by fork
    // inherits the same folder.
    setenv("XDG_RUNTIME_DIR", (folder_.path() + "run").c_str(), 1);
  }
  std::string Book() const { return kx::LogBookPath(folder_.path()); }
  std::string Bytes() const {
    std::ifstream in(Book(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  // `count` records appended by kxlib's writer into a ring of `limit`.
  void Write(int count, int32_t limit) {
    // Held as a local until Write returns, so a later truncation in the same test does not meet
    // this helper's own lock.
    auto lock = kx::LockLogBook(false);
    ASSERT_TRUE(lock);
    kx::TLogBookAppender appender;
    ASSERT_EQ(appender.Open(Book(), limit), 0) << appender.Error();
    for (int i = 0; i < count; ++i) {
      TLogRecord record{};
      record.Flags = static_cast<uint16_t>(i);
      // A fatal assertion leaves Write alone, not the test that called it; the test's next checks
      // then see a shorter book.
      ASSERT_GT(appender.Append(record), 0) << appender.Error();
    }
  }
  kx::TLogBookImage Read() const {
    kx::TLogBookImage image;
    EXPECT_TRUE(kx::ReadLogBook(Book(), image));
    return image;
  }
  // Loads the stored limit first, then sets `records` and presses OK. True means only that the
  // dialog closed as accepted: the held-book test gets true as well, although its rewrite failed.
  bool Save(int records) {
    WT_LoadLineSettings();
    TParamDialog dialog(host_);
    dialog.Prepare(0);
    dialog.show();
    dialog.findChild<QSpinBox*>("sedRecords")->setValue(records);
    dialog.accept();
    return dialog.result() == QDialog::Accepted;
  }
  std::string Key(const char* section, const char* key) {
    return platform::IniFile(IniPath()).ReadString(section, key, "<absent>", 64);
  }
  NoHost host_;
};

TEST_F(LogBookPageTest, ALoweredLimitKeepsTheNewestRecordsOldestFirst) {
  folder_.Write("movrafax.ini", "[Report]\r\nRecords=10000\r\n");
  Write(10003, 10000);
  const kx::TLogBookImage before = Read();
  ASSERT_EQ(before.records.size(), 10000u);
  // 10003 records in 10000 slots: the last three went over slots 1 to 3, so slot 4 now holds the
  // oldest record and is the next to be replaced.
  ASSERT_EQ(before.header.NextSlot, 4);
  std::vector<int32_t> newest;
  // RingOrder gives slots counted from 1, oldest first, while `records` counts from 0. Cutting all
  // but the last 100 leaves the 9904th to the 10003rd appended.
  for (int64_t slot : kx::RingOrder(before.header, 10000)) newest.push_back(before.records[slot - 1].Serial);
  newest.erase(newest.begin(), newest.end() - 100);

  ASSERT_TRUE(Save(100));
  const kx::TLogBookImage after = Read();
  ASSERT_EQ(after.records.size(), 100u);
  EXPECT_EQ(after.header.NextSlot, 1);
  EXPECT_EQ(after.header.LastSerial, before.header.LastSerial);
  for (size_t i = 0; i < 100; ++i) EXPECT_EQ(after.records[i].Serial, newest[i]) << i;
  EXPECT_EQ(Key("Report", "Records"), "100");
  EXPECT_EQ(Key("History", "SchedPurgeCycle"), "-1");
  EXPECT_FALSE(std::filesystem::exists(folder_.path() + "Temp/logbook.mlg"));
  // The writer goes on after the kept records.
  Write(1, 100);
  // The shortened ring is full and its next slot is 1, so the new record replaces the oldest one
  // and the count stays at 100.
  EXPECT_EQ(Read().records.size(), 100u);
}

TEST_F(LogBookPageTest, ABookThatNeverWrappedAndAHigherLimitStayUntouched) {
  Write(50, 10000);
  const std::string bytes = Bytes();
  EXPECT_EQ(TruncateLogBook(folder_.path(), -1, nullptr), TTruncateResult::Unchanged);
  // The book holds 50 records, so a limit of 100 has nothing to cut.
  EXPECT_EQ(TruncateLogBook(folder_.path(), 100, nullptr), TTruncateResult::Unchanged);
  EXPECT_EQ(Bytes(), bytes);
}

TEST_F(LogBookPageTest, ABookAnotherProcessHoldsStaysAsItWasAndTheOldLimitStays) {
  folder_.Write("movrafax.ini", "[Report]\r\nRecords=10000\r\n");
  Write(300, 10000);
  const std::string bytes = Bytes();
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  // A real second process takes the lock. It reports through the pipe whether it got it, and the
  // parent's read waits for that byte, so the truncation cannot run before the lock is held.
  const pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    auto lock = kx::LockLogBook(false);
    char c = lock ? '1' : '0';
    (void)!write(ready[1], &c, 1);
    // Bounds the hold if the parent stops at a failed assertion before its kill; _exit then ends
    // the child without running the parent's test cleanup a second time.
    sleep(15);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, '1');
  std::string error;
  EXPECT_EQ(TruncateLogBook(folder_.path(), 100, &error, 200), TTruncateResult::Failed);
  EXPECT_FALSE(error.empty());
  // Through the page: the error is shown, the book stays and the limit with it.
  ASSERT_TRUE(Save(100));
  EXPECT_EQ(Bytes(), bytes);
  // The direct call above reported through `error`, so the single box comes from the dialog's
  // attempt.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("TruncateLogBook"), std::string::npos) << boxes[0];
  EXPECT_EQ(Key("Report", "Records"), "10000");
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
}

TEST_F(LogBookPageTest, NoToTheQuestionPutsThePreviousLimitBack) {
  folder_.Write("movrafax.ini", "[Report]\r\nRecords=10000\r\n");
  Write(300, 10000);
  WT_LoadLineSettings();
  TParamDialog dialog(host_);
  dialog.Prepare(0);
  dialog.show();
  auto* records = dialog.findChild<QSpinBox*>("sedRecords");
  records->setValue(100);
  answer = kx::mrNo;
  // setValue does not emit editingFinished, so the end of typing is signalled by hand. The slot
  // runs within this call, and `answer` must therefore be set before it.
  Q_EMIT records->editingFinished();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(records->value(), 10000);
  dialog.reject();
}

}  // namespace
}  // namespace movrafax
