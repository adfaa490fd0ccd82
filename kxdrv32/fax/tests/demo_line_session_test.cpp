// The demonstration line's sessions as the line thread runs them: a send of a page range of a
// document and the reception of the data folder's demo file, on the test clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "shared_records/line_record.h"
#include "kxdrv32/core/line_thread.h"
#include "kxdrv32/core/modem/modem_port.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/core/tests/engine_fixture.h"
#include "kxdrv32/fax/demo_line_session.h"
#include "kxdrv32/fax/class1_sessions.h"
#include "kxdrv32/fax/line_fax_session.h"
#include "kxdrv32/fax/tests/session_bench.h"

namespace {

// Runs the fax session entry points on a line marked as a demo line, with the modem's sleep
// replaced by a step of the test clock, so pauses take no real time. The fixture gives the line a
// log ring, one record that serves as both status and command record, and a five-page document.
// The range test calls SendFax directly; the reception and voice tests first install the demo
// calls in gLineJobs. Teardown empties both call tables, so nothing installed here reaches a later
// test.
class DemoLineSession : public kxtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    current_ = this;
    gModemCalls = ModemCalls{};
    // The lambda captures nothing and finds the clock through current_, which must therefore be
    // set before anything sleeps.
    gModemCalls.sleepMs = [](int ms) { current_->clock_.Advance(static_cast<uint32_t>(ms)); };
    ctx = OneLine();
    ASSERT_EQ(AllocLogRing(ctx), 0);
    ctx->statusRecord = ctx->commandRecord = record_.get();
    ctx->demoJob = 1;
    ASSERT_TRUE(fax::test::WritePatternTiff(Path("five.tif"), 5, 40));
  }
  void TearDown() override {
    // The sleep hook goes before current_ is cleared, since it would otherwise follow a null
    // pointer.
    gModemCalls = ModemCalls{};
    gLineJobs = LineJobCalls{};
    current_ = nullptr;
    EngineTest::TearDown();
  }

  LineContext* ctx = nullptr;
  std::unique_ptr<LineRecord> record_ = std::make_unique<LineRecord>();
  static inline DemoLineSession* current_ = nullptr;
};

struct RangeCase {
  int firstPage, lastPage, pagesSent;
};

TEST_F(DemoLineSession, ASendPlaysThePagesOfItsRangeOnly) {
  // A last page of 0 means up to the end, and one past the end stops at the last page: 4..9 of
  // five pages ends at 5. The third number is a page number, not a count, so 2..3 gives 3.
  const RangeCase cases[] = {{1, 0, 5}, {2, 3, 3}, {4, 9, 5}, {3, 3, 3}};
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.firstPage) + ".." + std::to_string(c.lastPage));
    ctx->session.pagesSent = 0;
    EXPECT_EQ(fax::SendFax(ctx, c.firstPage, c.lastPage, fax::kSendDial, "123", Path("five.tif")), 0);
    EXPECT_EQ(ctx->session.pagesSent, c.pagesSent) << "the last page sent";
    EXPECT_EQ(ctx->resultDetail, 0);
  }
}

TEST_F(DemoLineSession, TheReceptionOfTheEngineLinePlaysTheDemoFile) {
  fax::InstallDemoLineCalls();
  ASSERT_NE(gLineJobs.runDemoReceive, nullptr);
  std::filesystem::create_directories(Path("In"));
  ASSERT_TRUE(fax::test::WritePatternTiff(Path("In/Demo.tif"), 2, 40));
  EXPECT_EQ(fax::ReceiveFax(ctx, 0), 0);
  EXPECT_EQ(ctx->session.pagesReceived, 2);
  // The session names the demo file where it lies, not a copy under a new name.
  EXPECT_EQ(ctx->session.receivedFile, Path("In/Demo.tif"));
}

TEST_F(DemoLineSession, AVoiceJobOnTheEngineLineShowsItsMessage) {
  fax::InstallDemoLineCalls();
  ASSERT_NE(gLineJobs.runDemoSend, nullptr);
  // The job takes only the number as argument; the message comes from the session. The test writes
  // no hello.wav, and the job still returns 0.
  ctx->session.voiceMessage = Path("hello.wav");
  EXPECT_EQ(gLineJobs.runDemoSend(ctx, "123"), 0);
  const std::vector<std::string> log = LogRingLines(ctx);
  auto logged = [&](const std::string& text) {
    return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(logged("\"" + Path("hello.wav") + "\" is transmitting"));
  EXPECT_TRUE(logged("Voice playback is not available")) << ::testing::PrintToString(log);
}

}  // namespace
