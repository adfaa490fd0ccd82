/*
 * Checks the hand-over of command text and touch-tone digits through a line record, then how the
 * engine opens its records and takes the single-engine lock. A sender appends text and sets a
 * mark; the engine side takes the text and clears both. Most hand-over tests use a record in plain
 * memory, while those that send by line number need named shared memory. With several threads,
 * each append and each take is made under CommandTextLock.
 */
#include "shared_records/line_record.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "kxdrv32/core/command_text.h"
#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/single_engine.h"
#include "kxdrv32/core/tests/shell_test_support.h"
#include "platform/codepage/codepage.h"

namespace {

// Zero bytes throughout give an empty text and a pending word of 0, which is also how
// TakeCommandText leaves those two fields.
LineRecord Blank() {
  LineRecord record;
  std::memset(&record, 0, sizeof record);
  return record;
}

std::string Text(const LineRecord& record) { return record.engineCommandText; }

TEST(CommandTextHandOver, AppendJoinsTextsWaitingTogetherAndTakeClearsBoth) {
  LineRecord record = Blank();
  EXPECT_EQ(AppendCommandText(&record, "/s:a.kxf"), 0);
  EXPECT_EQ(CommandPendingWord(&record).load(), 1);
  EXPECT_EQ(AppendCommandText(&record, "/t:1"), 0);
  // A text that already begins with a space gets no second one; the others are joined with one.
  EXPECT_EQ(AppendCommandText(&record, " /b"), 0);
  EXPECT_EQ(Text(record), "/s:a.kxf /t:1 /b");
  EXPECT_EQ(TakeCommandText(&record), "/s:a.kxf /t:1 /b");
  EXPECT_EQ(CommandPendingWord(&record).load(), 0);
  // The whole field must be zero, not just its first byte, so nothing of a longer old text is left
  // behind a shorter new one.
  for (char c : record.engineCommandText) ASSERT_EQ(c, 0);
  EXPECT_EQ(AppendCommandText(&record, "/e"), 0);
  EXPECT_EQ(Text(record), "/e");
}

TEST(CommandTextHandOver, TextBeyond399CharactersIsCutAndSaysHowMuch) {
  LineRecord record = Blank();
  EXPECT_EQ(AppendCommandText(&record, std::string(390, 'x')), 0);
  // 390 characters and the joining space make 391, which leaves room for 8 of the 12 new ones. The
  // return value is the number cut, here 4.
  EXPECT_EQ(AppendCommandText(&record, "/t:123456789"), 12 - 8);
  EXPECT_EQ(Text(record).size(), 399u);
  EXPECT_EQ(record.engineCommandText[399], 0);
}

// Two programs sending while the engine takes: every command arrives whole, none twice.
TEST(CommandTextHandOver, ConcurrentWritersAndTheEngineLoseNothing) {
  kxtest::gShellObjects.folder();
  std::vector<LineRecord> record(1, Blank());
  constexpr int kPerWriter = 300;
  std::atomic<bool> writersDone{false};
  auto writer = [&](char who) {
    for (int i = 0; i < kPerWriter; ++i) {
      // The /#1 in front marks where a command begins, so the engine thread can split joined texts
      // again. The letter and number make each command unique, so a lost or doubled one shows in
      // the counts.
      std::string command = "/#1 /" + std::string(1, who) + std::to_string(i);
      for (;;) {
        CommandTextLock lock;
        ASSERT_TRUE(lock.Acquire(1, false, 5000));
        // A writer that finds no room waits for the engine rather than cutting a command.
        if (strnlen(record[0].engineCommandText, 400) + command.size() + 1 <= static_cast<size_t>(kCommandTextMax)) {
          EXPECT_EQ(AppendCommandText(&record[0], command), 0);
          break;
        }
        // Released before yielding, because the engine needs the lock to empty the field and make
        // the room this writer waits for.
        lock.Release();
        std::this_thread::yield();
      }
    }
  };
  // A multiset keeps duplicates, so a command taken twice is counted twice.
  std::multiset<std::string> taken;
  std::thread engine([&] {
    for (;;) {
      // Read before the take, not after. If the flag is already set, nothing can be appended any
      // more and this take gets the rest; read afterwards, it could hide a command added between
      // the take and the check.
      const bool last = writersDone.load();
      CommandTextLock lock;
      ASSERT_TRUE(lock.Acquire(1, false, 5000));
      std::string text = TakeCommandText(&record[0]);
      lock.Release();
      size_t start = 0;
      while (start < text.size()) {
        // Searching from start + 1 skips the marker the piece itself begins with. In "/#1 /a0 /#1
        // /b0" the first end is 7, the space before the second marker; the next piece starts there
        // and loses that space below.
        size_t end = text.find(" /#1", start + 1);
        std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!piece.empty() && piece.front() == ' ') piece.erase(0, 1);
        taken.insert(piece);
        if (end == std::string::npos) break;
        start = end;
      }
      if (last) break;
      std::this_thread::yield();
    }
  });
  std::thread a(writer, 'a'), b(writer, 'b');
  a.join();
  b.join();
  // Set only after both writers have ended, since the engine thread takes it to mean that no more
  // text will come.
  writersDone = true;
  engine.join();
  EXPECT_EQ(taken.size(), 2u * kPerWriter);
  for (char who : {'a', 'b'})
    for (int i = 0; i < kPerWriter; ++i)
      EXPECT_EQ(taken.count("/#1 /" + std::string(1, who) + std::to_string(i)), 1u) << who << i;
}

TEST(DtmfHandOver, DigitsAppendedAreTakenOnceAndOtherFlagsStay) {
  LineRecord record{};
  record.flags = kRecordFlagRotatePreview;
  AppendDtmfText(&record, "55");
  // Digits are joined without a space, unlike command texts.
  AppendDtmfText(&record, "#");
  EXPECT_EQ(record.flags, kRecordFlagRotatePreview | kRecordFlagDtmfAdded);
  EXPECT_EQ(TakeDtmfText(&record), "55#");
  EXPECT_EQ(record.flags, kRecordFlagRotatePreview);
  EXPECT_EQ(TakeDtmfText(&record), "") << "taken once";
  // Digits without their mark are not for the engine yet; either mark bit is.
  std::strcpy(record.dtmfToDial, "7");
  EXPECT_EQ(TakeDtmfText(&record), "");
  // The refused take left the 7 in the field, so setting the bit is enough to release it.
  record.flags |= 0x08;
  EXPECT_EQ(TakeDtmfText(&record), "7");
  // The field holds 127 digits; the rest is dropped.
  AppendDtmfText(&record, std::string(100, '1'));
  // Only 27 of these fit after the first 100, which makes 127 with a 2 at the end.
  AppendDtmfText(&record, std::string(100, '2'));
  const std::string digits = TakeDtmfText(&record);
  EXPECT_EQ(digits.size(), 127u);
  EXPECT_EQ(digits.substr(0, 100), std::string(100, '1'));
  EXPECT_EQ(digits.back(), '2');
}

TEST(CommandTextHandOver, SendingToALineWithoutARecordFails) {
  kxtest::gShellObjects.folder();
  EXPECT_EQ(SendCommandText(7, false, "/r"), CommandSendResult::kNoRecord);
}

TEST(CommandTextHandOver, SentTextIsStoredInTheRecordsCodePage) {
  kxtest::gShellObjects.folder();
  platform::SharedMemory engineSide;
  ASSERT_TRUE(engineSide.Create(LineRecordName(5, false), sizeof(LineRecord)));
  auto* record = static_cast<LineRecord*>(engineSide.data());
  EXPECT_EQ(SendCommandText(5, false, "/s:\"Привет.kxf\""), CommandSendResult::kSent);
  // In Windows-1251 each Cyrillic letter takes one byte, so the name "Привет" fills 6 bytes of the
  // field instead of the 12 it has in UTF-8.
  EXPECT_EQ(Text(*record), platform::Utf8ToCp1251("/s:\"Привет.kxf\""));
  EXPECT_EQ(CommandPendingWord(record).load(), 1);
}

// --- The engine's records and the single engine ---------------------------------------------

class RecordsTest : public kxtest::ShellTest {};

TEST_F(RecordsTest, RecordsAreMadeZeroedForServedLinesAndOpenedAsTheyStand) {
  // A program made line 2's record first and left its command there.
  platform::SharedMemory program;
  ASSERT_TRUE(program.Create(LineRecordName(2, false), sizeof(LineRecord)));
  SendCommandText(2, false, "/g5");
  Lines(3, 0b011);
  ASSERT_EQ(OpenAllLineRecords(1), 0);
  LineContext* one = gEngine.contexts[1];
  LineContext* two = gEngine.contexts[2];
  ASSERT_NE(one->statusRecord, nullptr);
  EXPECT_EQ(one->statusRecord, one->commandRecord);
  EXPECT_EQ(Text(*two->statusRecord), "/g5");
  // The main context of a multi-line engine has a record of its own, not shared.
  LineContext* mainContext = gEngine.contexts[0];
  ASSERT_NE(mainContext->statusRecord, nullptr);
  EXPECT_EQ(mainContext->statusRecord, mainContext->privateRecord.get());
  EXPECT_FALSE(platform::SharedMemoryInUse(LineRecordName(3, false)));
  CloseAllLineRecords();
  // Closing sets the pointers to null, for the main context's private record too, so code that
  // runs after it must not use them unchecked.
  EXPECT_EQ(one->statusRecord, nullptr);
  EXPECT_EQ(mainContext->statusRecord, nullptr);
}

TEST_F(RecordsTest, OpeningWithoutCreationFailsForAMissingRecord) {
  LineContext* ctx = OneLine();
  // With 0 a missing record is an error and is not created, unlike the 1 passed to
  // OpenAllLineRecords above.
  EXPECT_EQ(OpenLineRecord(ctx, 0), -1);
  EXPECT_EQ(ctx->statusRecord, nullptr);
}

TEST_F(RecordsTest, TheOnlyEngineTakesTheLockAndASecondIsRefused) {
  LineContext* ctx = OneLine();
  EXPECT_EQ(CheckSingleEngine(1, ""), 0);
  // The check also opens the line's record, so on success the engine has both the record and the
  // lock.
  EXPECT_NE(ctx->statusRecord, nullptr);
  EXPECT_TRUE(gEngine.engineLock.held());
  // A second engine of this user sees the lock; with no line window to hand over to it gives up
  // after its wait.
  platform::SingleInstanceLock other;
  // This lock object lives in the same process as the holder, so the refusal does not depend on a
  // second process.
  EXPECT_FALSE(other.Acquire("kxdrv32"));
}

}  // namespace
