#include "kxdrv32/core/modem/line_fax_port.h"

#include "kxdrv32/core/modem/tests/modem_fixture.h"
#include "kxdrv32/fax/page_data_end.h"

namespace kxtest {
namespace {

class LineFaxPortTest : public ModemTest {
 protected:
  void SetUp() override {
    ModemTest::SetUp();
    StartModem("class1");
    port = std::make_unique<LineFaxPort>(ctx);
  }
  std::unique_ptr<LineFaxPort> port;
};

TEST_F(LineFaxPortTest, ACommandAndItsAnswerLine) {
  std::string line;
  ASSERT_EQ(port->SendCommand("ATE0+FCLASS=1"), 0);
  ASSERT_EQ(port->ReadResponse(54, line), 0);
  EXPECT_EQ(line, "ATE0+FCLASS=1");  // the echo, typed before E0 took hold
  ASSERT_EQ(port->ReadResponse(54, line), 0);
  EXPECT_EQ(line, "OK");
}

TEST_F(LineFaxPortTest, DataStartsRightAfterConnect) {
  Sim().QueueReceiveData(std::string("\xFF\x03\x80\x10\x03", 5));
  std::string line;
  ASSERT_EQ(port->SendCommand("ATE0+FCLASS=1"), 0);
  ASSERT_EQ(port->ReadResponse(54, line), 0);
  ASSERT_EQ(port->ReadResponse(54, line), 0);
  ASSERT_EQ(port->SendCommand("AT+FRH=3"), 0);
  ASSERT_EQ(port->ReadResponse(54, line), 0);
  EXPECT_EQ(line, "CONNECT");
  EXPECT_EQ(port->ReadByte(18), 0xFF);
  EXPECT_EQ(port->ReadByte(18), 0x03);
}

TEST_F(LineFaxPortTest, BytesGoOutAsTheyAreInWholeSlots) {
  std::string line;
  ASSERT_EQ(port->SendCommand("ATE0+FCLASS=1"), 0);
  port->ReadResponse(54, line);
  port->ReadResponse(54, line);
  ASSERT_EQ(port->SendCommand("AT+FTH=3"), 0);
  ASSERT_EQ(port->ReadResponse(54, line), 0);
  ASSERT_EQ(line, "CONNECT");
  std::vector<uint8_t> frame(9000, 0x55);
  frame.push_back(kDle);
  frame.push_back(kEtx);
  ASSERT_EQ(port->WriteBytes(frame), 0);
  ASSERT_EQ(port->ReadResponse(54, line), 0);
  EXPECT_EQ(line, "OK");
  std::vector<uint8_t> data = Sim().DataReceived();
  EXPECT_EQ(data, frame);
}

TEST_F(LineFaxPortTest, FlowControlFollowsTheLineAndTheDirection) {
  ctx->modem.flowControlMode = 1;  // software
  ASSERT_EQ(port->SetFlowMode(true), 0);
  EXPECT_TRUE(link->Settings().xonOutput);
  EXPECT_FALSE(link->Settings().ctsFlow);
  ASSERT_EQ(port->SetFlowMode(false), 0);
  EXPECT_FALSE(link->Settings().xonOutput);
  ctx->modem.flowControlMode = 2;  // hardware
  ASSERT_EQ(port->SetFlowMode(true), 0);
  EXPECT_FALSE(link->Settings().xonOutput);
  EXPECT_TRUE(link->Settings().ctsFlow);
}

TEST_F(LineFaxPortTest, AStopAndADeadModemReachTheFaxLayer) {
  ctx->requestWord = kRequestStopJob;
  EXPECT_EQ(port->ReadByte(18), fax::kPortAbort);
  EXPECT_EQ(port->Sleep(100), fax::kPortAbort);
  ctx->requestWord = kRequestNone;
  Sim().Vanish();
  EXPECT_EQ(port->ReadByte(18), kModemPortError);
  EXPECT_EQ(fax::PortFailureResult(kModemPortError), 21);
}

// A Class 1 modem sending page data at `rate` bit/s from a transmit buffer of `buffer` bytes,
// which holds the port off with CTS from 3/4 full until it is down to 1/4. DLE ETX ends the data;
// OK follows once the buffer has gone out on the line. `stallAfter` bytes into the data it stops
// sending for `stallMs` (a modem that takes nothing for that long).
class BufferedModem : public platform::FakeSerialPeer {
 public:
  BufferedModem(int rate, size_t stallAfter = SIZE_MAX, int64_t stallMs = 0, size_t buffer = 1024)
      : rate_(rate), stallAfter_(stallAfter), stallMs_(stallMs), buffer_(buffer) {}

  void OnBytes(platform::FakeSerialLink& link, std::span<const uint8_t> bytes) override {
    Drain(link);
    for (uint8_t b : bytes) {
      received.push_back(b);
      if (ended_) continue;  // commands after the data: kept, never sent on the line
      ++buffered_;
      if (dle_ && b == kEtx) ended_ = true;
      dle_ = !dle_ && b == kDle;
    }
    if (received.size() >= stallAfter_ && stallFrom_ < 0) stallFrom_ = link.NowMs();
    if (cts_ && buffered_ >= buffer_ * 3 / 4) {
      cts_ = false;
      ++holds;
      link.SetModemLines(platform::kSerialDsr);
    }
  }
  void OnTime(platform::FakeSerialLink& link) override { Drain(link); }
  int64_t NextWakeMs() override { return buffered_ > 0 || !cts_ ? lastMs_ + 10 : kNever; }

  std::vector<uint8_t> received;
  int holds = 0;

 private:
  void Drain(platform::FakeSerialLink& link) {
    const int64_t now = link.NowMs();
    if (lastMs_ < 0) lastMs_ = now;
    const bool stalled = stallFrom_ >= 0 && now < stallFrom_ + stallMs_;
    if (!stalled) {
      sentBits_ += (now - lastMs_) * rate_ / 1000;
      const size_t sent = std::min(buffered_, static_cast<size_t>(sentBits_ / 8));
      sentBits_ -= static_cast<int64_t>(sent) * 8;
      buffered_ -= sent;
      if (buffered_ == 0) sentBits_ = 0;
    }
    lastMs_ = now;
    if (!cts_ && buffered_ <= buffer_ / 4 && !stalled) {
      cts_ = true;
      link.SetModemLines(platform::kSerialDsr | platform::kSerialCts);
    }
    if (ended_ && buffered_ == 0 && !answered_) {
      answered_ = true;
      link.Deliver("\r\nOK\r\n");
    }
  }

  const int64_t rate_;
  const size_t stallAfter_;
  const int64_t stallMs_;
  const size_t buffer_;
  int64_t stallFrom_ = -1;
  int64_t lastMs_ = -1;
  int64_t sentBits_ = 0;
  size_t buffered_ = 0;
  bool cts_ = true;
  bool dle_ = false;
  bool ended_ = false;
  bool answered_ = false;
};

class HeldDataTest : public ModemTest {
 protected:
  // The modem lives as long as the test's port, which tells it of the closing.
  BufferedModem& Start(std::unique_ptr<BufferedModem> peer) {
    bufferedModem = std::move(peer);
    StartBareLink();  // hardware flow control: the line's default
    link->SetPeer(bufferedModem.get());
    link->SetOutputCapacity(64);
    port = std::make_unique<LineFaxPort>(ctx);
    session.SpeedIndex = 0;  // 2400 bit/s
    faxLink = std::make_unique<fax::FaxLink>(*port, session);
    fax::StartDataStream(*faxLink);
    return *bufferedModem;
  }
  // Page data as the page writer hands it over: in chunks of up to 4000 bytes.
  int WritePage(const std::vector<uint8_t>& page) {
    for (size_t at = 0; at < page.size(); at += 4000) {
      const size_t n = std::min<size_t>(4000, page.size() - at);
      if (int rc = port->WriteBytes({page.data() + at, n})) return rc;
    }
    return 0;
  }

  // 40 KB of page data through a modem of `buffer` bytes: all of it reaches the modem, and the
  // modem's OK after it, in at least its line time and with more than `minHolds` holds.
  void SendPageThrough(size_t buffer, int minHolds) {
    BufferedModem& modem = Start(std::make_unique<BufferedModem>(2400, SIZE_MAX, 0, buffer));
    std::vector<uint8_t> page(40000);
    for (size_t i = 0; i < page.size(); ++i) page[i] = static_cast<uint8_t>(i % 7 == 0 ? 0x80 : 0x11);
    const uint32_t start = NowMs();
    ASSERT_EQ(WritePage(page), 0) << "after " << modem.received.size() << " bytes at " << NowMs() - start << " ms";
    EXPECT_EQ(fax::SendRtcAndEndPage(*faxLink), 0);
    EXPECT_GE(NowMs() - start, 40000u * 8 * 1000 / 2400);
    EXPECT_GT(modem.holds, minHolds);
    std::vector<uint8_t> expected = page;
    std::span<const uint8_t> rtc = fax::ReturnToControl(false);
    expected.insert(expected.end(), rtc.begin(), rtc.end());
    expected.insert(expected.end(), {kDle, kEtx});
    EXPECT_EQ(modem.received, expected);
  }

  std::unique_ptr<BufferedModem> bufferedModem;
  std::unique_ptr<LineFaxPort> port;
  fax::FaxSessionParams session{};
  std::unique_ptr<fax::FaxLink> faxLink;
};

// 40 KB at 2400 bit/s: 137 s on the line, nearly all of it with the port held off.
TEST_F(HeldDataTest, APageTheModemHoldsOffForMostOfItsLineTimeGoesOutWholeAndItsOkIsAwaited) {
  SendPageThrough(1024, 30);
}

// A modem of 16 KB holds the port off for 27 s at a time, longer than the write limit: it is still
// sending what it took, and the write waits.
TEST_F(HeldDataTest, AModemWithALargeBufferHoldsOffLongerThanTheWriteLimit) { SendPageThrough(16384, 3); }

// The modem stops sending (and taking) 2000 bytes into the data: the write fails once the data
// limit has passed after the line time of what the modem took, and what reaches the modem after
// it is the end of the data, before the command that follows.
TEST_F(HeldDataTest, AModemThatTakesNothingFailsTheWriteAndTheStreamEndsBeforeAnyCommand) {
  BufferedModem& modem = Start(std::make_unique<BufferedModem>(2400, 2000, 26000));
  const std::vector<uint8_t> page(12000, 0x22);
  const uint32_t start = NowMs();
  EXPECT_EQ(WritePage(page), fax::kPortOutputTimeout);
  const uint32_t failedAfter = NowMs() - start;
  const uint32_t lineMs = static_cast<uint32_t>(modem.received.size() * 8 * 1000 / 2400);
  EXPECT_GE(failedAfter, lineMs + 270u * 55 - 100);
  EXPECT_LT(failedAfter, lineMs + 270u * 55 + 1000) << modem.received.size();
  const size_t taken = modem.received.size();
  fax::AbandonDataStream(*faxLink);
  ASSERT_EQ(port->SendCommand("AT"), 0);
  ASSERT_EQ(ModemWaitOutQueue(ctx, 200), kModemOk);
  ASSERT_GE(modem.received.size(), taken + 5);
  const std::vector<uint8_t> after(modem.received.begin() + static_cast<std::ptrdiff_t>(taken), modem.received.end());
  EXPECT_EQ(after, (std::vector<uint8_t>{kDle, kEtx, 'A', 'T', '\r'}));
}

}  // namespace
}  // namespace kxtest
