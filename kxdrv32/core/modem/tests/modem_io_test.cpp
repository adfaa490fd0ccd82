/*
 * Exercises the byte-level reads and writes of the modem port, mostly against a fake serial link
 * whose input, output capacity and CTS the test controls. StartBareLink opens the port with no
 * modem model behind it, so input comes from Deliver and output is collected with TakeWrittenText.
 * Timeouts are given in ticks of about 55 ms while NowMs counts milliseconds, which is why the
 * limits multiply by 55. One test uses a pseudo-terminal and a second thread, because there the
 * read really blocks.
 */
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "kxdrv32/core/line_window.h"
#include "kxdrv32/core/modem/tests/modem_fixture.h"
#include "platform/serial/com_ports.h"

namespace kxtest {
namespace {

using ModemIoTest = ModemTest;


TEST_F(ModemIoTest, ReadsBytesInOrderFromOneBufferFill) {
  StartBareLink();
  link->Deliver("OK\r\n");
  std::string got;
  for (int i = 0; i < 4; ++i) got += static_cast<char>(ModemReadByte(ctx, 18));
  EXPECT_EQ(got, "OK\r\n");
  EXPECT_EQ(ctx->modem.bytesReceived, 4u);
  EXPECT_TRUE(record->lamps & kLampReceive);
}

// The comparison is exact, so even one tick of waiting in the poll would fail the test.
TEST_F(ModemIoTest, AZeroTimeoutPollsWithoutSleeping) {
  StartBareLink();
  uint32_t before = NowMs();
  EXPECT_EQ(ModemReadByte(ctx, 0), kModemTimeout);
  EXPECT_EQ(NowMs(), before);
}

TEST_F(ModemIoTest, AReadTimesOutAfterItsTicks) {
  StartBareLink();
  uint32_t before = NowMs();
  // Ten ticks are about 550 ms; the limits below accept from 495 ms up to, but not including, 660
  // ms.
  EXPECT_EQ(ModemReadByte(ctx, 10), kModemTimeout);
  EXPECT_GE(NowMs() - before, 9u * 55);  // whole ticks: the first may be part gone
  EXPECT_LT(NowMs() - before, 12u * 55);
}

// The request word stays set through both reads, so noAbort alone lets the second one deliver its
// byte. Without that, the hang-up's own reads would be aborted by the request that started it.
TEST_F(ModemIoTest, AStopRequestHangsUpOnceAndEndsTheRead) {
  StartBareLink();
  ctx->requestWord = kRequestStopJob;
  EXPECT_EQ(ModemReadByte(ctx, 100), kModemAborted);
  EXPECT_EQ(hangUps, 1);
  ctx->noAbort = 1;  // the hang-up runs: its own reads go on
  link->Deliver("K");
  EXPECT_EQ(ModemReadByte(ctx, 10), 'K');
  EXPECT_EQ(hangUps, 1);
}

// On a real terminal the read waits for bytes or for the request alone: another thread's stop
// request ends it at once, and a request already withdrawn costs one more look.
TEST_F(ModemIoTest, AStopRequestFromAnotherThreadEndsAReadOnATerminal) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  char name[128];
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  ASSERT_EQ(ptsname_r(master, name, sizeof name), 0);
  // An empty opener takes away any installed one, so the COM number leads to the terminal device
  // named on the next line.
  platform::SetComPortOpener({});
  ASSERT_EQ(platform::SetComPortDevice(kComPort, name), 0);
  ASSERT_EQ(OpenModemPort(ctx, kComPort), kModemOk);
  EXPECT_TRUE(ctx->modem.portWaitsBreak);

  ctx->requestWord = kRequestStopJob;
  ctx->requestWord = kRequestNone;  // the breaker stays raised from the withdrawn request
  ASSERT_EQ(write(master, "K", 1), 1);
  EXPECT_EQ(ModemReadByte(ctx, 100), 'K');

  std::thread requester([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ctx->requestWord = kRequestStopJob;
  });
  // 100000 ticks are about an hour and a half, so a return after the requester's 100 ms can come
  // only from the request.
  EXPECT_EQ(ModemReadByte(ctx, 100000), kModemAborted);
  requester.join();
  EXPECT_EQ(hangUps, 1);
  // The port closes before the master, since closing the master first would hang up the terminal
  // under a port still open.
  CloseModemPort(ctx);
  platform::ClearComPortDevices();
  close(master);
}

// Two reads and one write fail, and each reports the error to its caller, but the log gets a
// single line. This keeps a retrying caller from flooding it.
TEST_F(ModemIoTest, AVanishedPortIsAnErrorLoggedOnce) {
  StartBareLink();
  link->Vanish();
  EXPECT_EQ(ModemReadByte(ctx, 10), kModemPortError);
  EXPECT_EQ(ModemReadByte(ctx, 10), kModemPortError);
  EXPECT_EQ(ModemSendBytes(ctx, "AT\r", 3), kModemPortError);
  auto lines = Log();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("Port error") != std::string::npos; }),
            1);
}

// currentSlot names the slot the next write will use: 1 after the first write and 0 again after
// the second. The byte count runs on over both, 4 + 3 = 7.
TEST_F(ModemIoTest, WritesAlternateSlotsAndCountTheBytes) {
  StartBareLink();
  EXPECT_EQ(ModemSendBytes(ctx, "ATZ\r", 4), kModemOk);
  EXPECT_EQ(ctx->modem.currentSlot, 1);
  EXPECT_EQ(ModemSendBytes(ctx, "AT\r", 3), kModemOk);
  EXPECT_EQ(ctx->modem.currentSlot, 0);
  EXPECT_EQ(ctx->modem.bytesSent, 7u);
  EXPECT_EQ(link->TakeWrittenText(), "ATZ\rAT\r");
  EXPECT_TRUE(record->lamps & kLampTransmit);
}

// A modem that stops taking bytes: the slot still being written is never filled again, so what
// reaches the modem afterwards is whole, in order, and nothing else.
TEST_F(ModemIoTest, ABusySlotIsNeverReused) {
  StartBareLink();
  link->HoldOutput(true);
  link->SetOutputCapacity(8);
  const std::string first(100, 'a'), second(100, 'b'), third(100, 'c');
  // A write returns once its bytes are under way, not when they have left, so this succeeds
  // although only 8 of 100 bytes fit.
  EXPECT_EQ(ModemSendBytes(ctx, first.data(), 100), kModemOk);
  EXPECT_EQ(ModemSendBytes(ctx, second.data(), 100), kModemOutputTimeout);  // slot 0 still going
  EXPECT_EQ(ModemSendBytes(ctx, third.data(), 100), kModemOutputTimeout);   // slot 0 is busy: refused
  EXPECT_TRUE(LogHas("Output slot 0 still busy"));
  link->SetOutputCapacity(4096);
  link->HoldOutput(false);
  EXPECT_EQ(ModemWaitOutQueue(ctx, 36), kModemOk);
  // The second write reported a time-out, yet its bytes still go out, because they were already in
  // slot 1. A time-out therefore does not mean that nothing was sent, and repeating that write
  // would double the data. Only the third block, refused before it got a slot, is missing.
  EXPECT_EQ(link->TakeWrittenText(), first + second);
}

// Nine bytes do not fit a capacity of 4, so the queue cannot empty while CTS is low. The time-out
// discards nothing: once CTS returns, the same wait succeeds and the command arrives whole,
// without being sent again.
TEST_F(ModemIoTest, WaitOutQueueTimesOutWhileTheModemHoldsCts) {
  StartBareLink();
  link->SetOutputCapacity(4);
  link->SetModemLines(platform::kSerialDsr);  // CTS low under hardware flow control
  EXPECT_EQ(ModemSendBytes(ctx, "AT+FTS=8\r", 9), kModemOk);
  uint32_t before = NowMs();
  EXPECT_EQ(ModemWaitOutQueue(ctx, 18), kModemOutputTimeout);
  EXPECT_GE(NowMs() - before, 17u * 55);
  link->SetModemLines(platform::kSerialDsr | platform::kSerialCts);
  EXPECT_EQ(ModemWaitOutQueue(ctx, 18), kModemOk);
  EXPECT_EQ(link->TakeWrittenText(), "AT+FTS=8\r");
}

TEST_F(ModemIoTest, DataGoesOutInChunksThatGrowTo4000) {
  StartBareLink();
  std::vector<uint32_t> writes;
  uint32_t sent = 0;
  for (int i = 0; i < 20000; ++i) {
    ASSERT_EQ(ModemPutByte(ctx, 'x', 0), kModemOk);
    if (ctx->modem.bytesSent != sent) {
      writes.push_back(ctx->modem.bytesSent - sent);
      sent = ctx->modem.bytesSent;
    }
  }
  // The size doubles from 80 to 2560 and then stops at 4000 instead of reaching 5120. These writes
  // add up to 17040 bytes, so the last 2960 of the 20000 are still queued when the loop ends.
  EXPECT_EQ(writes, (std::vector<uint32_t>{80, 160, 320, 640, 1280, 2560, 4000, 4000, 4000}));
  ResetModemChunk(ctx);
  EXPECT_EQ(ctx->modem.chunkSize, kModemFirstChunk);
}

// 78 plain bytes leave the 80-byte first chunk two short. The single DLE fills both places and
// triggers the write, which shows that the doubled byte counts towards the chunk size. The running
// letters would reveal a byte out of place, and firstChunk must hold a copy of what was written.
TEST_F(ModemIoTest, ADleByteIsDoubledAndCountsTwice) {
  StartBareLink();
  for (int i = 0; i < 78; ++i) ASSERT_EQ(ModemPutByte(ctx, 'a' + i % 26, 0), kModemOk);
  EXPECT_EQ(ctx->modem.bytesSent, 0u);
  ASSERT_EQ(ModemPutByte(ctx, kDle, 0), kModemOk);
  EXPECT_EQ(ctx->modem.bytesSent, 80u);
  std::string written = link->TakeWrittenText();
  EXPECT_EQ(written.substr(78), "\x10\x10");
  EXPECT_TRUE(std::equal(written.begin(), written.begin() + 80, ctx->modem.firstChunk.begin()));
}

TEST_F(ModemIoTest, PendingInputGoesToTheVoiceEventReader) {
  StartBareLink();
  gModemCalls.pollVoiceEvents = [](LineContext*, int flags) { return flags == 7 ? 42 : 0; };
  // The literal is split because b is a hexadecimal digit and would otherwise become part of the
  // \x10 escape.
  link->Deliver("\x10" "b");
  // A nonzero result of the event reader is returned to the caller in place of kModemOk. With
  // flags 0 the put succeeds although the input is still waiting.
  EXPECT_EQ(ModemPutByte(ctx, 'x', 7), 42);
  EXPECT_EQ(ModemPutByte(ctx, 'x', 0), kModemOk);
}

TEST_F(ModemIoTest, TheDemoLinePacesAndReadsDleEtxAtTheEnd) {
  ctx->demoJob = 1;
  ctx->modem.demoBytesPerPause = 1000;
  EXPECT_EQ(ModemReadByte(ctx, 0), 0);
  ctx->modem.demoEndOfData = 1;
  // Taking the smaller and the larger value accepts the two bytes in either order; what counts is
  // that the end of data gives one DLE and one ETX.
  int a = ModemReadByte(ctx, 0), b = ModemReadByte(ctx, 0);
  EXPECT_EQ(std::min(a, b), kEtx);
  EXPECT_EQ(std::max(a, b), kDle);
  uint32_t before = NowMs();
  // With no bytes allowed per pause, a single byte already costs a pause of two ticks, 110 ms.
  ctx->modem.demoBytesPerPause = 0;
  EXPECT_EQ(ModemPutByte(ctx, 'x', 0), kModemOk);
  EXPECT_EQ(NowMs() - before, 2u * 55);
  EXPECT_EQ(ModemWriteBuffer(ctx, 0, 10), kModemOk);
}

}  // namespace
}  // namespace kxtest
