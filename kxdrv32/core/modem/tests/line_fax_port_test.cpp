#include "kxdrv32/core/modem/line_fax_port.h"

#include "kxdrv32/core/modem/tests/modem_fixture.h"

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

}  // namespace
}  // namespace kxtest
