#include "kxdrv32/core/settings/file_helpers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "kxdrv32/core/tests/engine_fixture.h"
#include "platform/testing/test_env.h"

namespace {

using kxtest::EngineTest;

TEST_F(EngineTest, FileQueriesFindNamesAndPatterns) {
  WriteCp1251("In/f0000003.tif", "12345");
  EXPECT_TRUE(FileExists(Path("In/f0000003.tif")));
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(FileExists(Path("In/none")));
  EXPECT_EQ(QueryFileSize(Path("In/f0000003.tif")), 5);
  EXPECT_EQ(QueryFileSize(Path("In/F*.TIF")), 5);
  EXPECT_EQ(QueryFileSize(Path("In/v*.wav")), -1);
  EXPECT_GT(FileWriteTime(Path("In/f*.*")), 116444736000000000ull);
  EXPECT_EQ(FileWriteTime(Path("In/x*")), 0u);
  EXPECT_TRUE(DeleteFileByName(Path("In/f0000003.tif")));
  EXPECT_FALSE(DeleteFileByName(Path("In/f0000003.tif")));
}

TEST(FileHelpers, PatternsMatchAsTheFileSearchDoes) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {{"f*.*", "f0000001.tif", true}, {"f*.*", "fax", true},      {"f*.*", "g1.tif", false},
               {"v*.wav", "V0000001.WAV", true}, {"v*.wav", "v1.wav.x", false}, {"f?.tif", "f1.tif", true},
               {"*", "anything", true},        {"f*1", "f221", true}};
  for (const Case& c : cases) EXPECT_EQ(MatchFileName(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(FileHelpers, ExtensionIsTheLastDot) {
  EXPECT_STREQ(FileExtension("a.b.tif"), ".tif");
  const char* bare = "noext";
  EXPECT_EQ(FileExtension(bare), bare);
}

TEST(FileHelpers, TextHelpers) {
  EXPECT_EQ(KeepDigits("+7 (495) 123-45"), "749512345");
  EXPECT_EQ(TrimRight("abc \t "), "abc");
  EXPECT_EQ(TrimRight("  "), "");
  EXPECT_EQ(CopyWithFill("a-b", 5, "-", '_'), "a_b__");
  EXPECT_EQ(CopyWithFill("abcdef", 3, "", ' '), "abc");
  EXPECT_EQ(ReplaceChars("a/b\\c", "/\\", '_'), "a_b_c");
  EXPECT_EQ(ReplaceChars("a/b", "", '_'), "a/b");
}

TEST_F(EngineTest, LineReaderReturnsLinesAndStopsAtTheLimit) {
  WriteCp1251("t.txt", "first\r\nsecond\n123456789012345\nlast");
  LineReader* reader = OpenLineReader(Path("t.txt"));
  ASSERT_NE(reader, nullptr);
  char line[11];
  EXPECT_EQ(ReadTextLine(reader, line, 10), 1);
  EXPECT_STREQ(line, "first");
  EXPECT_EQ(ReadTextLine(reader, line, 10), 1);
  EXPECT_STREQ(line, "second");
  EXPECT_EQ(ReadTextLine(reader, line, 10), 0);
  EXPECT_STREQ(line, "1234567890");
  CloseLineReader(reader);
  EXPECT_EQ(OpenLineReader(Path("missing.txt")), nullptr);
  CloseLineReader(nullptr);

  reader = OpenLineReader(Path("t.txt"));
  char big[64];
  for (int i = 0; i < 3; ++i) ReadTextLine(reader, big, 63);
  EXPECT_EQ(ReadTextLine(reader, big, 63), 0);
  EXPECT_STREQ(big, "last");
  CloseLineReader(reader);
}

TEST_F(EngineTest, LineReaderCrossesItsBufferWithoutLosingBytes) {
  std::string text;
  for (int i = 0; i < 400; ++i) text += "line " + std::to_string(i) + "\n";
  WriteCp1251("long.txt", text);
  LineReader* reader = OpenLineReader(Path("long.txt"));
  char line[32];
  for (int i = 0; i < 400; ++i) {
    ASSERT_EQ(ReadTextLine(reader, line, 31), 1);
    ASSERT_EQ(std::string(line), "line " + std::to_string(i));
  }
  EXPECT_EQ(ReadTextLine(reader, line, 31), 0);
  CloseLineReader(reader);
}

TEST(FileHelpers, MemoryStatusIsInKilobytes) {
  MemoryStatusKB status;
  GetMemoryStatusKB(&status);
  EXPECT_GT(status.totalPhys, 1024u);
  EXPECT_LE(status.availPhys, status.totalPhys);
  EXPECT_LE(status.memoryLoad, 100u);
}

TEST_F(EngineTest, LogBookLockIsHeldByOneLineAtATime) {
  setenv("KX_NAMESPACE", platform::testing::UniqueNamespace("kxdrv32-test-").c_str(), 1);
  Lines(2, 3);
  LineContext* first = gEngine.contexts[1];
  LineContext* second = gEngine.contexts[2];
  ASSERT_EQ(LogBookLockStep(first), 0);
  EXPECT_TRUE(first->logBookLock.held());
  ReleaseLogBookLock(first);
  EXPECT_FALSE(first->logBookLock.held());
  ASSERT_EQ(LogBookLockStep(second), 0);
  ReleaseLogBookLock(second);
  unsetenv("KX_NAMESPACE");
}

TEST(FileHelpers, BusyWaitReturnsAtOnceForNegativeTimes) {
  BusyWaitMs(-5);
  BusyWaitMs(1);
}

}  // namespace
