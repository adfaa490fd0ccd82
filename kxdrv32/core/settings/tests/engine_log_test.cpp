/*
 * Checks the log ring of a line and the log file it feeds: how texts are split and escaped, how
 * items are printed, and what a flush writes, clears or moves to the old copy. A typical test
 * builds a line with Line(), logs through LogText or LogLine, and then looks at the ring with
 * Items() or at the file with LogFile(). The expected stamps of 10:30:00.00 rest on the fixture's
 * clock, which stands still unless a test moves it.
 */
#include "kxdrv32/core/settings/engine_log.h"

#include <gtest/gtest.h>

#include <cstring>

#include "kxdrv32/core/tests/engine_fixture.h"

namespace {

using kxtest::EngineTest;

class LogTest : public EngineTest {
 protected:
  // The settings are filled in before AllocLogRing, which takes its ring size from them. COM port
  // 2 is what makes the file PROTCOM2.TXT, and the size limit of 1024 is in kilobytes, as the
  // rotation tests show.
  LineContext* Line(int ringItems, bool protocol) {
    LineContext* ctx = OneLine();
    ctx->settings.protocolSize = ringItems;
    ctx->settings.protocol = protocol ? 1 : 0;
    ctx->settings.comPort = 2;
    gEngine.settings.engineLogMaxSize = 1024;
    EXPECT_EQ(AllocLogRing(ctx), 0);
    return ctx;
  }
  // Lists the used slots from oldest to newest. The walk starts one past writeIndex and ends on
  // it: with 5 slots and writeIndex 2 it visits 3, 4, 0, 1, 2. The pointers lead into the ring
  // itself, so they show later changes and must not outlive it. A ring of 0 items skips the loop
  // and with it the division by zero.
  std::vector<const LogRingItem*> Items(LineContext* ctx) {
    std::vector<const LogRingItem*> items;
    for (int i = 1; i <= ctx->log.ringItems; ++i) {
      const LogRingItem& item = ctx->log.ring[(ctx->log.writeIndex + i) % ctx->log.ringItems];
      if (item.kind != kLogEmptySlot) items.push_back(&item);
    }
    return items;
  }
  std::string LogFile() { return ReadFile("Logs/PROTCOM2.TXT"); }
};

struct SplitCase {
  size_t length;
  size_t items;
  size_t lastItemLength;
};

TEST_F(LogTest, LongTextsAreSplitIntoContinuationItems) {
  // An item holds 90 bytes and one text gets at most 8 items. 91 bytes make 90 + 1; 770 bytes fill
  // 8 items of 90 and the last 50 bytes are dropped. An empty text still takes one item.
  const SplitCase cases[] = {{0, 1, 0}, {90, 1, 90}, {91, 2, 1}, {180, 2, 90}, {8 * 90, 8, 90}, {8 * 90 + 50, 8, 90}};
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.length);
    LineContext* ctx = Line(100, false);
    std::string text(c.length, 'a');
    LogLine(ctx, kLogText, kLogEngine, 0, text.c_str());
    auto items = Items(ctx);
    ASSERT_EQ(items.size(), c.items);
    EXPECT_EQ(items[0]->level, kLogEngine);
    for (size_t i = 1; i < items.size(); ++i) EXPECT_EQ(items[i]->level, kLogContinuation);
    EXPECT_EQ(std::strlen(items.back()->text), c.lastItemLength);
    // The next case needs an empty ring, or its item count would include this one's.
    ResetEngineState();
  }
}

TEST_F(LogTest, TextIsCutBetweenUtf8Characters) {
  LineContext* ctx = Line(100, false);
  std::string text = "a" + std::string(45, '\0');
  text.clear();
  text += "a";
  // The letter takes two bytes, so the last one occupies bytes 90 and 91. A cut at 90 would split
  // it; the first item therefore stops at 89 and the second holds the whole letter.
  for (int i = 0; i < 45; ++i) text += "я";  // 1 + 90 bytes
  LogText(ctx, text);
  auto items = Items(ctx);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(std::strlen(items[0]->text), 89u);
  EXPECT_STREQ(items[1]->text, "я");
}

TEST_F(LogTest, BinaryItemsPrintInHexAndCharacters) {
  LineContext* ctx = Line(100, false);
  // The zero in the middle proves that binary items go by the length given and do not end at a
  // null. It prints as 00 in hex and as a blank among the characters.
  const char bytes[3] = {'A', '\0', 'z'};
  LogLine(ctx, kLogHexChars, kLogFromModem, 3, bytes);
  LogLine(ctx, kLogHex, kLogToModem, 3, bytes);
  auto items = Items(ctx);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(FormatLogItem(ctx, *items[0]), "10:30:00.00 < 41 00 7A  (A z)");
  EXPECT_EQ(FormatLogItem(ctx, *items[1]), "10:30:00.00 > 41 00 7A");

  std::string data(91, 'x');
  LogLine(ctx, kLogHex, kLogToModem, 90, data.data());
  // 90 bytes fit one item, which makes three in the ring; the 91 bytes below need two, 90 and 1,
  // which makes five.
  EXPECT_EQ(Items(ctx).size(), 3u);
  LogLine(ctx, kLogHex, kLogToModem, 91, data.data());
  auto all = Items(ctx);
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(int{all[3]->length}, 90);
  EXPECT_EQ(int{all[4]->length}, 1);
}

TEST_F(LogTest, ItemTimeCountsFromTheRingStartAndWrapsAtMidnight) {
  clock_.SetLocalTime(2024, 3, 15, 23, 59, 59, 990);
  LineContext* ctx = Line(100, false);
  // The clock moves after the ring was started at 23:59:59.99. Adding 50 ms passes midnight, so
  // the item prints 00:00:00.04 and not a 24th hour.
  clock_.SetTickCount(clock_.tickCount() + 50);
  LogText(ctx, "x");
  EXPECT_EQ(FormatLogItem(ctx, *Items(ctx)[0]), "00:00:00.04 # x");
}

TEST_F(LogTest, FullRingsAreWrittenOutAndNothingIsLost) {
  LineContext* ctx = Line(100, true);
  // 710 items go through a ring of 100, so it fills seven times and the rest waits for the final
  // flush.
  for (int i = 0; i < 7 * 100 + 10; ++i) LogText(ctx, "item " + std::to_string(i));
  FlushLog(ctx, kFlushSessionEnd);
  std::string file = LogFile();
  // Items 98 to 100 lie around the first time the ring is full, where a loss is likeliest. The
  // line end in the search keeps "item 1" from matching "item 10".
  for (int i : {0, 98, 99, 100, 650, 709}) EXPECT_NE(file.find("# item " + std::to_string(i) + "\r\n"), std::string::npos) << i;
  size_t first = file.find("# item 0\r\n"), second = file.find("# item 1\r\n"), last = file.find("# item 709\r\n");
  EXPECT_LT(first, second);
  EXPECT_LT(second, last);
  EXPECT_NE(file.find("Session stopped"), std::string::npos);
  EXPECT_TRUE(Items(ctx).empty());
}

TEST_F(LogTest, ProtocolOffClearsTheRingAndWritesNoFile) {
  LineContext* ctx = Line(100, false);
  LogText(ctx, "x");
  // With the protocol off a flush still empties the ring, but it does not even create the folder.
  FlushLog(ctx, kFlushSessionEnd);
  EXPECT_TRUE(Items(ctx).empty());
  EXPECT_FALSE(std::filesystem::exists(Path("Logs")));
}

TEST_F(LogTest, MarkersAndFlagsFollowTheFlushMode) {
  LineContext* ctx = Line(100, true);
  LogText(ctx, "kept");
  FlushLog(ctx, kFlushProgramStarted);
  FlushLog(ctx, kFlushSessionStarted);
  EXPECT_EQ(Items(ctx).size(), 1u);  // markers leave the ring
  // This flush empties the ring without writing "kept" again: the entry reached the file when it
  // was logged, so it stands there once and ahead of the markers.
  FlushLog(ctx, kFlushRingOnly);
  EXPECT_TRUE(Items(ctx).empty());
  FlushLog(ctx, kFlushProgramStopped);
  std::string file = LogFile();
  EXPECT_EQ(file,
            "10:30:00.00 # kept\r\n"
            "(kxdrv32 0.1(1L)linux)NotVoice SU. Win_Linux.  Program started 15.03.24 10:30:00 -\r\n"
            "(kxdrv32 0.1(1L)linux)NotVoice SU. Win_Linux.  Session started 15.03.24 10:30:00 -\r\n"
            "(kxdrv32 0.1(1L)linux)NotVoice SU. Win_Linux.  Program stopped 15.03.24 10:30:00 -\r\n");
}

// An engine killed in the middle of a session leaves the log of the session up to its last entry.
TEST_F(LogTest, EntriesReachTheFileAsTheyCome) {
  LineContext* ctx = Line(100, true);
  LogText(ctx, "page 3 begins");
  // Bytes above 0x7F are negative where char is signed; they must still print as two digits, FF
  // and not FFFFFFFF.
  const char frame[3] = {'\xFF', '\x13', '\x80'};
  LogLine(ctx, kLogHex, kLogFromModem, 3, frame);
  EXPECT_EQ(LogFile(), "10:30:00.00 # page 3 begins\r\n10:30:00.00 < FF 13 80\r\n");
  EXPECT_EQ(Items(ctx).size(), 2u);  // the debug window still sees them
}

// A caller's name or a remote station's id may carry control characters (an escape sequence, a
// line break): the log shows them as codes, in the file and in the ring alike.
TEST_F(LogTest, ControlCharactersOfOutsideTextsAreEscaped) {
  // A control byte becomes \x and two hex digits, so a line break inside a text cannot start a new
  // log line. The bytes of Cyrillic letters are above 0x7F and must pass unchanged.
  struct Case {
    const char* text;
    const char* logged;
  } cases[] = {
      {"CallerName=Ivan\x1B[2J\x1B[31m", "CallerName=Ivan\\x1B[2J\\x1B[31m"},
      {"RemoteId=+7 495\r\nRING\x07", "RemoteId=+7 495\\x0D\\x0ARING\\x07"},
      {"tab\tand del\x7F", "tab\\x09and del\\x7F"},
      {"Иван Петров", "Иван Петров"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    LineContext* ctx = Line(100, true);
    LogText(ctx, c.text);
    ASSERT_EQ(Items(ctx).size(), 1u);
    EXPECT_STREQ(Items(ctx)[0]->text, c.logged);
    EXPECT_EQ(LogFile(), std::string("10:30:00.00 # ") + c.logged + "\r\n");
    ResetEngineState();
    // The log is appended to, and the check above compares the whole file, so the next case must
    // start without one.
    std::filesystem::remove_all(Path("Logs"));
  }
}

TEST_F(LogTest, LargeLogMovesToTheOldCopy) {
  LineContext* ctx = Line(100, true);
  std::filesystem::create_directories(Path("Logs"));
  // The limit is 1024 * 1024 bytes and the file is one byte over it. The move replaces the "older"
  // copy, and the new entry starts a fresh file.
  WriteCp1251("Logs/PROTCOM2.TXT", std::string(1024 * 1024 + 1, 'a'));
  WriteCp1251("Logs/PROTCOM2.OLD", "older");
  LogText(ctx, "fresh");
  FlushLog(ctx, kFlushRingOnly);
  EXPECT_EQ(ReadFile("Logs/PROTCOM2.OLD").size(), 1024u * 1024 + 1);
  EXPECT_EQ(LogFile(), "10:30:00.00 # fresh\r\n");
}

// A data folder copied from Windows keeps LOGS/; a Logs/ beside it (made by another program) does
// not split the log from its old copy.
TEST_F(LogTest, LogInAFolderOfAnotherSpellingIsAppendedAndRotatedThere) {
  LineContext* ctx = Line(100, true);
  std::filesystem::create_directories(Path("Logs"));
  WriteCp1251("LOGS/PROTCOM2.TXT", std::string(1024 * 1024 + 1, 'a'));
  LogText(ctx, "fresh");
  FlushLog(ctx, kFlushRingOnly);
  EXPECT_EQ(ReadFile("LOGS/PROTCOM2.OLD").size(), 1024u * 1024 + 1);
  EXPECT_EQ(ReadFile("LOGS/PROTCOM2.TXT"), "10:30:00.00 # fresh\r\n");
  EXPECT_TRUE(std::filesystem::is_empty(Path("Logs")));
}

TEST_F(LogTest, FailedRotationKeepsTheCurrentLog) {
  LineContext* ctx = Line(100, true);
  // With the old copy's name taken by a folder that is not empty, the move fails. The entry is
  // then appended to the oversized file, so nothing is lost.
  std::filesystem::create_directories(Path("Logs/PROTCOM2.OLD/blocker"));  // a folder cannot be replaced
  std::string big(1024 * 1024 + 1, 'a');
  WriteCp1251("Logs/PROTCOM2.TXT", big);
  LogText(ctx, "fresh");
  FlushLog(ctx, kFlushRingOnly);
  EXPECT_EQ(LogFile(), big + "10:30:00.00 # fresh\r\n");
}

TEST_F(LogTest, MultiLineFilesAreNamedByLine) {
  Lines(2, 3);
  EXPECT_EQ(LogFilePath(gEngine.contexts[0], false), Path("Logs/LOG_C.TXT"));
  EXPECT_EQ(LogFilePath(gEngine.contexts[2], true), Path("Logs/LOG_02.OLD"));
}

TEST_F(LogTest, SuspendedLogAndMissingRingLogNothing) {
  LineContext* ctx = Line(100, false);
  ctx->log.suspended = 1;
  LogText(ctx, "x");
  EXPECT_TRUE(Items(ctx).empty());
  ctx->log.suspended = 0;
  ctx->log.ring.clear();
  // The count is stored apart from the ring and Items() loops by it, so both are cleared together.
  ctx->log.ringItems = 0;
  LogText(ctx, "x");  // no crash
  EXPECT_EQ(ctx->log.newEntries, 0);
}

TEST_F(LogTest, FileMessageQuotesTheName) {
  LineContext* ctx = Line(100, false);
  LogFileMessage(ctx, "/in/f0000001.tif", " is receiving");
  EXPECT_STREQ(Items(ctx)[0]->text, "\"/in/f0000001.tif\" is receiving");
}

}  // namespace
