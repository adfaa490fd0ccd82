#include "kxdrv32/core/settings/message_names.h"

#include <gtest/gtest.h>

#include "shared_records/line_record.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/core/settings/engine_settings.h"
#include "kxdrv32/core/tests/engine_fixture.h"

namespace {

using kxtest::EngineTest;

class NamesTest : public EngineTest {
 protected:
  LineContext* Line(const std::string& recFile) {
    LineContext* ctx = OneLine();
    ctx->settings.recPath = Path("In/");
    ctx->settings.recFile = recFile;
    ctx->settings.wavFile = "v0000001.wav";
    std::filesystem::create_directories(Path("In"));
    return ctx;
  }
};

TEST_F(NamesTest, FreeNameIsTakenAsItStands) {
  LineContext* ctx = Line("f0000007.kxf");
  ASSERT_EQ(NextFaxFileName(ctx), 0);
  EXPECT_EQ(ctx->messageFilePath, Path("In/f0000007.tif"));
  EXPECT_EQ(ctx->settings.recFile, "f0000007.tif");
  EXPECT_EQ(gEngine.recordNumber, 0u);
}

TEST_F(NamesTest, LastNumberWrapsToOne) {
  LineContext* ctx = Line("f9999999.tif");
  Touch("In/f9999999.tif");
  ASSERT_EQ(NextFaxFileName(ctx), 0);
  EXPECT_EQ(ctx->messageFilePath, Path("In/f0000001.tif"));
  EXPECT_EQ(gEngine.recordNumber, 1u);
}

TEST_F(NamesTest, PdfOfTheSameNumberCountsAsTaken) {
  LineContext* ctx = Line("f0000005.tif");
  Touch("In/f0000005.pdf");
  Touch("In/f0000006.tif");
  ASSERT_EQ(NextFaxFileName(ctx), 0);
  EXPECT_EQ(ctx->messageFilePath, Path("In/f0000007.tif"));
  EXPECT_EQ(gEngine.recordNumber, 7u);
}

TEST_F(NamesTest, VoiceNamesIgnorePdfFiles) {
  LineContext* ctx = Line("f0000001.tif");
  Touch("In/v0000001.wav");
  Touch("In/v0000002.pdf");
  ASSERT_EQ(NextWavFileName(ctx), 0);
  EXPECT_EQ(ctx->messageFilePath, Path("In/v0000002.wav"));
}

TEST_F(NamesTest, FolderEndingInStarIsTheWholeFileName) {
  LineContext* ctx = Line("f0000001.tif");
  ctx->settings.recPath = "/tmp/given.tif*";
  ASSERT_EQ(NextFaxFileName(ctx), 0);
  EXPECT_EQ(ctx->messageFilePath, "/tmp/given.tif");
}

TEST_F(NamesTest, SearchEndsWithAnErrorWhenEveryNameIsTaken) {
  std::string name = "f0000005.tif";
  EXPECT_EQ(NextNumberedName(name, "/in/", ".tif", [](const std::string&) { return true; }), -1);
}

TEST_F(NamesTest, MultiLineNumberFollowsTheFolderAndTheCounter) {
  Lines(2, 3);
  Touch("In/f0000120.tif");
  Touch("In/fax.txt");
  gEngine.recordNumber = 7;
  std::string path;
  EXPECT_EQ(NextMessageFileNameMulti(path, Path("In/"), kMessageFax), 121u);
  EXPECT_EQ(path, Path("In/f0000121.tif"));
  EXPECT_EQ(gEngine.recordNumber, 121u);

  Touch("In/v0000300.wav");
  EXPECT_EQ(NextMessageFileNameMulti(path, Path("In/"), kMessageVoice), 301u);
  EXPECT_EQ(path, Path("In/v0000301.wav"));
  gEngine.recordNumber = 0;
  EXPECT_EQ(NextMessageFileNameMulti(path, Path("In/"), kMessageFax), 121u);
}

TEST_F(NamesTest, ShortNumberInANameCounts) {
  Touch("In/f2.pdf");
  EXPECT_EQ(MaxNumberInFolder(Path("In/f*.*")), 2u);
  EXPECT_EQ(MaxNumberInFolder(Path("In/v*.wav")), 0u);
}

struct RingCase {
  const char* what;
  int base, typeB;
  int directAcceptRingMode, tollSaver, newVoice, pCid, answerMode, directToScript, aonCalls;
  int ringType;
  int expected;
};

TEST_F(EngineTest, RingsToAnswerFollowTypesAndTollSaver) {
  const RingCase cases[] = {
      {"base count", 5, 0, 0, 0, 0, 0, 1, 0, 7, 0, 5},
      {"toll saver takes rings off", 5, 0, 0, 3, 1, 0, 1, 0, 7, 0, 2},
      {"toll saver leaves at least one", 2, 0, 0, 5, 1, 0, 1, 0, 7, 0, 1},
      {"count 1 stays", 1, 0, 0, 3, 1, 0, 1, 0, 7, 0, 1},
      {"never stays never", 99, 0, 0, 3, 1, 0, 1, 0, 7, 0, 99},
      {"no new voice message", 5, 0, 0, 3, 0, 0, 1, 0, 7, 0, 5},
      {"type B not answered when only A is", 5, 4, 2, 0, 0, 0, 1, 0, 7, 2, 99},
      {"type B with its own count", 5, 4, 4, 0, 0, 0, 1, 0, 7, 2, 4},
      {"type from DirectAcceptRingMode", 5, 4, 4, 0, 0, 0, 1, 0, 7, -1, 4},
      {"no type selected keeps the base", 5, 4, 0, 0, 0, 0, 1, 0, 7, -1, 5},
      {"pCID without an answer mode", 5, 0, 0, 0, 0, 1, 1, 0, 0, 0, 99},
      {"pCID with answer mode bit 0 clear", 5, 0, 0, 0, 0, 1, 0, 1, 7, 0, 99},
      {"pCID with a script", 5, 0, 0, 0, 0, 1, 1, 1, 0, 0, 5},
      {"pCID with a greeting", 5, 0, 0, 0, 0, 1, 5, 0, 0, 0, 5},
  };
  LineContext* ctx = OneLine();
  for (const RingCase& c : cases) {
    SCOPED_TRACE(c.what);
    LineSettings& s = ctx->settings;
    s.rings = {c.base, 9, c.typeB, 9, 9};
    s.directAcceptRingMode = c.directAcceptRingMode;
    s.tollSaver = c.tollSaver;
    s.pCid = c.pCid;
    s.answerMode[0] = c.answerMode;
    s.directToScript[0] = c.directToScript;
    s.aonCalls = c.aonCalls;
    gEngine.newVoiceMessages = c.newVoice;
    EXPECT_EQ(RingsToAnswer(ctx, c.ringType), c.expected);
  }
}

TEST_F(EngineTest, ExpectedRingsFollowTheFirstSelectedType) {
  LineContext* ctx = OneLine();
  ctx->settings.rings = {5, 6, 7, 8, 9};
  const int cases[][2] = {{0, 5}, {1, 5}, {2, 6}, {4 | 8, 7}, {16, 9}};
  for (auto [mode, expected] : cases) {
    ctx->settings.directAcceptRingMode = mode;
    EXPECT_EQ(RingsForRingType(ctx), expected) << mode;
  }
}

TEST_F(EngineTest, RingAnnouncementPublishesTheRingAndPlaysTheSound) {
  static std::vector<std::string> played;
  played.clear();
  gRingSound.playAsync = [](const std::string& file) { played.push_back(file); };
  LineContext* ctx = OneLine();
  LineRecord record{};
  ctx->settings.sound[0] = "ring.wav";
  ctx->settings.comPort = 1;
  AnnounceRing(ctx, &record, 2);
  EXPECT_EQ(record.statusCode, 386);
  AnnounceRing(ctx, &record, 0);
  EXPECT_EQ(record.statusCode, 384);
  EXPECT_EQ(played.size(), 1u);

  ctx->settings.comPort = 0;  // a TAPI line
  ctx->settings.directAcceptRingMode = 2;
  ctx->callRingType = 2;
  AnnounceRing(ctx, &record, 1);
  EXPECT_EQ(played.size(), 1u);
  AnnounceRing(ctx, &record, 2);
  EXPECT_EQ(played.size(), 2u);
  gRingSound = RingSoundCalls{};
}

TEST_F(EngineTest, RingCountIsLoggedAndPublished) {
  LineContext* ctx = OneLine();
  ctx->settings.protocolSize = 100;
  AllocLogRing(ctx);
  LineRecord record{};
  ctx->statusRecord = &record;
  ctx->ringsToAnswer = 3;
  ctx->ringCount = 2;
  LogRingCount(ctx);
  LogDetectedRing(ctx);
  EXPECT_EQ(record.callValues[kCallValueRingsToAnswer], 3);
  auto lines = LogRingLines(ctx);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("# ~Number of rings 3"), std::string::npos);
  EXPECT_NE(lines[1].find("# Detected RING 2 of 3"), std::string::npos);
}

}  // namespace
