/*
 * Checks the names MakeMessageFileName gives to message files from a file kind and a set of name
 * bits. SetUp fills one line's context with a folder, a caller and a station, and the tests vary
 * the bits, the files already in the folder or one context value. The files are real ones on disk,
 * because the numbering depends on what the folder holds.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <fstream>

#include "kxdrv32/core/session/session_end.h"
#include "kxdrv32/core/tests/engine_fixture.h"

namespace kxtest {
namespace {

class MessageFileNameTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ctx = OneLine();
    folder = gEngine.dataFolder + "In/";
    std::filesystem::create_directories(folder);
    ctx->settings.recPath = folder;
    {
      std::lock_guard lock(ctx->textsLock);
      ctx->callerId.number = "[495-111-22-33]";
    }
    // The colon and the blank must drop out of the name: the tests expect #ACME1fax.
    std::strcpy(ctx->faxSession.RemoteId, "ACME:1 fax");
  }
  std::string Name(int kind, uint32_t bits) {
    std::string name;
    MakeMessageFileName(ctx, &name, kind, bits);
    return name;
  }
  void Make(const std::string& path) { std::ofstream(path) << "x"; }

  LineContext* ctx = nullptr;
  std::string folder;
};

// 0x3A is 0x20 (line) + 0x10 (station) + 0x08 (number) + 0x02 (date).
TEST_F(MessageFileNameTest, LineDigitsStationAndDateInTheirOrder) {
  EXPECT_EQ(Name(2, 0x3A), folder + "L1 [4951112233] #ACME1fax {15-03-2024}.tif");
}

TEST_F(MessageFileNameTest, TakenNameGetsTheNextNumber) {
  Make(folder + "L1 [4951112233] #ACME1fax {15-03-2024}.tif");
  EXPECT_EQ(Name(2, 0x3A), folder + "L1 [4951112233] #ACME1fax {15-03-2024} (2).tif");
  // Numbers 2 to 6 are free here, yet 8 is expected: numbering follows the highest number, without
  // filling gaps.
  Make(folder + "L1 [4951112233] #ACME1fax {15-03-2024} (7).tif");
  EXPECT_EQ(Name(2, 0x3A), folder + "L1 [4951112233] #ACME1fax {15-03-2024} (8).tif");
}

TEST_F(MessageFileNameTest, PdfOfTheSameNameCountsAsTaken) {
  Make(folder + "L1.pdf");
  EXPECT_EQ(Name(2, 0x20), folder + "L1 (2).tif");
}

TEST_F(MessageFileNameTest, RunningCounterGoesOnFromItsValue) {
  gEngine.recordNumber = 41;
  EXPECT_EQ(Name(2, 0x60), folder + "L1 (42).tif");
  EXPECT_EQ(gEngine.recordNumber, 42u);
}

TEST_F(MessageFileNameTest, VoiceFilesNeverCarryTheStation) {
  EXPECT_EQ(Name(3, 0x18), folder + "[4951112233].wav");
}

TEST_F(MessageFileNameTest, EmptyStationAddsNoMarkAndNoLeadingBlank) {
  ctx->faxSession.RemoteId[0] = 0;
  EXPECT_EQ(Name(0, 0x18), folder + "[4951112233].kxf");
}

TEST_F(MessageFileNameTest, NameOfOnlyTheFolderIsNumberedWithoutABlank) {
  Make(folder + "(3).qfx");
  EXPECT_EQ(Name(1, 0), folder + "(4).qfx");
}

// The caller's number from SetUp is still set, so this also shows that the dialled one wins.
TEST_F(MessageFileNameTest, DialledNumberOfAnOutgoingCallIsUsed) {
  ctx->session.dialNumber = "8 (800) 555x12";
  EXPECT_EQ(Name(3, 0x08), folder + "[8800555x12].wav");
}

}  // namespace
}  // namespace kxtest
