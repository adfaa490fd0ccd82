/*
 * Checks how a line that reaches its modem through the telephony layer is set up, dialled and
 * answered. One group turns a written number into the dial string, with or without the dialling
 * rules, and compares it with the session, the line record or the simulated modem. The other
 * writes a small telephony.ini, has a line chosen from it by name or device, and follows that line
 * through opening, calling and waiting. Failures are told apart by the return value together with
 * the result detail left in the line context.
 */
#include "kxdrv32/core/modem/tapi_line.h"

#include <cstdlib>

#include "kxdrv32/core/line_thread.h"
#include "kxdrv32/core/modem/modem_detect.h"
#include "kxdrv32/core/run_loop.h"
#include "kxdrv32/core/modem/tests/modem_fixture.h"

namespace kxtest {
namespace {

// Points the telephony settings at a file in the test's own folder. A test that writes no
// telephony.ini therefore runs with no lines and no dialling locations, which several tests rely
// on.
class TapiLineTest : public ModemTest {
 protected:
  void SetUp() override {
    ModemTest::SetUp();
    // Translation is off unless a test turns it on, so the plain dial-string tests do not depend
    // on dialling locations.
    ctx->session.translateNumber = 0;
    ::setenv("KX_TELEPHONY_FILE", Path("telephony.ini").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("KX_TELEPHONY_FILE");
    ModemTest::TearDown();
  }
};

struct DialCase {
  const char* name;
  const char* number;
  const char* s8;  // the modem's comma pause, S8
  const char* expected;
};

void PrintTo(const DialCase& c, std::ostream* os) { *os << c.name; }

class DialStringTest : public TapiLineTest, public ::testing::WithParamInterface<DialCase> {};

TEST_P(DialStringTest, TheNumberBecomesItsDialString) {
  const DialCase& c = GetParam();
  ctx->settings.waitDialtoneChars = "W";
  ctx->settings.showFullNumber = 1;
  StartModem(ModelOf("name m\nclasses 0\notherwise OK\n"));
  // The pause length must be in the modem's S8 before the number is prepared, since the count of
  // commas depends on it.
  ASSERT_EQ(ModemCommandOk(ctx, (std::string("ATE0S8=") + c.s8).c_str()), kModemOk);
  std::string dial;
  ASSERT_EQ(PrepareDialString(ctx, &dial, c.number), kModemOk);
  EXPECT_EQ(dial, c.expected);
  EXPECT_EQ(ctx->session.dialNumber, c.expected);
  EXPECT_STREQ(record->phoneNumber, c.expected);
}

// A $ becomes enough commas to cover the wait for a second dial tone: two when S8 is 2, one when
// it is 10, and never none. An S8 of 0 is counted as 2. In the last row the carriage return, the H
// and the bar are dropped, while A, T and the plus signs stay.
INSTANTIATE_TEST_SUITE_P(
    Numbers, DialStringTest,
    ::testing::Values(DialCase{"ReadingMarksGo", "(095) 123-45 67", "2", "0951234567"},
                      DialCase{"SecondDialToneInCommas", "8$0951234567", "002", "8,,0951234567"},
                      DialCase{"ALongPauseStillOneComma", "8$1", "10", "8,1"},
                      DialCase{"NoPauseMeansTwoSeconds", "8$1", "0", "8,,1"},
                      DialCase{"WaitForDialTone", "9w123", "2", "9W123"},
                      DialCase{"CommandsCannotRideOnTheNumber", "123\rATH0|+++", "2", "123AT0+++"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TapiLineTest, WithoutFullNumberTheRecordShowsTheNumberAsPassed) {
  ctx->settings.showFullNumber = 0;
  StartModem("class1");
  std::string dial;
  ASSERT_EQ(PrepareDialString(ctx, &dial, "(095) 123"), kModemOk);
  EXPECT_EQ(dial, "095123");
  // Only the record keeps the brackets and the space; the string to dial is stripped either way.
  EXPECT_STREQ(record->phoneNumber, "(095) 123");
}

TEST_F(TapiLineTest, AnInjectedCommandNeverReachesTheModem) {
  StartModem("class1");
  ASSERT_EQ(ModemCommandOk(ctx, "ATE0"), kModemOk);
  std::string dial;
  ASSERT_EQ(PrepareDialString(ctx, &dial, "123;H0Z"), kModemOk);
  ModemCommandConnect(ctx, ("ATD" + dial).c_str());
  // Looks at what the simulated modem dialled, not at the prepared string: nothing after the
  // semicolon is part of the call.
  EXPECT_EQ(Sim().Dialled(), "123;");
}

// An extended command, one starting with a plus, needs a semicolon before another can follow it on
// the same line; &K4 does not.
TEST_F(TapiLineTest, FlowControlTextGetsItsSeparator) {
  EXPECT_EQ(TapiFlowControlText("+IFC=1,1"), "+IFC=1,1;");
  EXPECT_EQ(TapiFlowControlText("+IFC=2,2"), "+IFC=2,2;");
  EXPECT_EQ(TapiFlowControlText("&K4"), "&K4");
}

TEST_F(TapiLineTest, TheClassSwitchOfATelephonyLineCarriesItsFlowControl) {
  modem = std::make_unique<modemsim::FakeModem>(*modemsim::BuiltInModel("rockwell-voice"), "fake:tapi");
  link = modem->Link();
  link->SetClock(&linkClock);
  int error = 0;
  // The port has to be in place before OpenModemPort, which fails on a telephony line that has
  // neither a port nor a call.
  ctx->modem.tapiPort = link->OpenPort(&error);
  ASSERT_TRUE(ctx->modem.tapiPort);
  ASSERT_EQ(OpenModemPort(ctx, 0), kModemOk);
  ctx->modem.tapi.flowControlSoft = TapiFlowControlText("+IFC=1,1");
  // Mode 1 picks the software text, which is then sent in one line with the class switch.
  ctx->modem.flowControlMode = 1;
  ProbeClass2(ctx);
  EXPECT_TRUE(Sent("AT+IFC=1,1;+FCLASS=2"));
}

TEST_F(TapiLineTest, TheNamedLineAndItsModemValuesAreChosen) {
  WriteCp1251("telephony.ini",
              "[Line1]\nName=Other\nDevice=/dev/ttyS9\n"
              "[Line2]\nName=USB Modem\nDevice=/dev/ttyACM0\nFlowControl_Hard=+IFC=2,2\nFlowControl_Soft=+IFC=1,1\n"
              "MatchingDeviceId=usb\\vid_0572\nEnableCallerID1=AT#CID=1<cr>\nEnableCallerID2=AT+VCID=1<cr>\n"
              "EnableDistinctiveRing1=AT-SDR=7<cr>\nEnableDistinctiveRing2=AT+VDR=1,0\n"
              "Init1=ATZ\nInit2=AT&FE0;\nSpeakerMode_Dial=M1\nSpeakerVolume_High=L3\nCallSetupFailTimer=S7=<#>\n");
  ctx->settings.modemName = "USB Modem";
  ASSERT_EQ(SelectTapiLine(ctx, nullptr), 0);
  // A reference, not a copy, so the call handle set by TapiMakeCall further down is visible
  // through it.
  const TapiLineState& t = ctx->modem.tapi;
  EXPECT_EQ(t.lineName, "USB Modem");
  EXPECT_EQ(t.device, "/dev/ttyACM0");
  EXPECT_EQ(t.flowControlHard, "+IFC=2,2;");
  EXPECT_EQ(t.flowControlSoft, "+IFC=1,1;");
  EXPECT_EQ(t.deviceMatchId, "usb\\vid_0572");
  // Of the two caller ID commands the second is kept, without its <cr> mark.
  EXPECT_EQ(t.callerIdCommand, "AT+VCID=1");
  // The ring commands are joined into one line instead, so the second loses its AT.
  EXPECT_EQ(t.distinctiveRingCommand, "AT-SDR=7+VDR=1,0");
  // The bare ATZ takes no slot, and the closing semicolon of the next string is cut.
  EXPECT_EQ(t.initStrings[0], "AT&FE0");
  EXPECT_EQ(t.speaker[2], "M1");
  // The <#> placeholder is removed, leaving the text that goes before the timer's value.
  EXPECT_EQ(t.callSetupTimer, "S7=");
  EXPECT_EQ(OpenTapiLine(ctx), 0);
  EXPECT_EQ(TapiMakeCall(ctx), 0);
  EXPECT_NE(t.callHandle, 0u);
}

TEST_F(TapiLineTest, ALineIsFoundByItsAttachedPort) {
  WriteCp1251("telephony.ini", "[Line1]\nName=A\nDevice=/dev/ttyS1\n[Line2]\nName=B\nDevice=/dev/ttyS2\n");
  // The device name is matched without regard to case.
  ASSERT_EQ(SelectTapiLine(ctx, "/DEV/TTYS2"), 0);
  EXPECT_EQ(ctx->modem.tapi.lineName, "B");
}

TEST_F(TapiLineTest, ANumberIsTranslatedByTheDiallingRules) {
  WriteCp1251("telephony.ini",
              "[Telephony]\nCurrentLocation=1\n[Location1]\nName=Office\nCountryCode=7\nCityCode=812\n"
              "LocalAccessCode=9\nLongDistanceAccessCode=8\n");
  StartModem("class1");
  ctx->session.translateNumber = 1;
  std::string dial;
  // The country matches the location's but the city code, 495 against 812, does not, so this is a
  // long-distance call.
  ASSERT_EQ(PrepareDialString(ctx, &dial, "+7 (495) 1234567"), kModemOk);
  // Only the national number is checked, not the access codes put before it.
  EXPECT_NE(dial.find("4951234567"), std::string::npos) << dial;
  EXPECT_TRUE(LogHas("~LocationID:"));
}

TEST_F(TapiLineTest, AnUntranslatableNumberFailsTheDial) {
  WriteCp1251("telephony.ini", "[Telephony]\nCurrentLocation=1\n[Location1]\nName=Office\nCountryCode=7\nCityCode=812\n");
  StartModem("class1");
  ctx->session.translateNumber = 1;
  // The line asks for location 5, while the file defines only location 1.
  ctx->settings.lineLocationId = 5;
  std::string dial;
  EXPECT_EQ(PrepareDialString(ctx, &dial, "+7 (495) 1234567"), 1);
  // Any detail code from the invalid-number one to the translation-failed one is accepted.
  EXPECT_GE(ctx->resultDetail, kDetailInvalidNumber);
  EXPECT_LE(ctx->resultDetail, kDetailTranslationFailed);
}

TEST_F(TapiLineTest, WithoutDiallingLocationsTheNumberIsDialledAsWritten) {
  StartModem("class1");
  ctx->session.translateNumber = 1;
  std::string dial;
  ASSERT_EQ(PrepareDialString(ctx, &dial, "555 1234"), kModemOk);
  // Translation is on but has no location to work from, so only the space is removed.
  EXPECT_EQ(dial, "5551234");
}

TEST_F(TapiLineTest, AnswerNowOnAWaitingLineOpensItsModem) {
  WriteCp1251("telephony.ini", "[Line1]\nName=USB Modem\nDevice=/nonexistent/tty\n");
  ctx->settings.modemName = "USB Modem";
  ctx->requestWord = kRequestAnswerNow;
  EXPECT_EQ(WaitForTapiCall(ctx), 1);  // the device is not there
  EXPECT_EQ(ctx->resultDetail, kDetailPortNotOpened);
  // The call is taken before the port is opened, so its handle is set although the open failed.
  EXPECT_NE(ctx->modem.tapi.callHandle, 0u);
}

// The line thread of a line without a COM port waits for its call on the telephony line.
TEST_F(TapiLineTest, TheEnginesLineWaitsForItsCallOnTheTelephonyLine) {
  WriteCp1251("telephony.ini", "[Line1]\nName=USB Modem\nDevice=/nonexistent/tty\n");
  ctx->settings.modemName = "USB Modem";
  ctx->requestWord = kRequestAnswerNow;
  InstallModemJobCalls();
  // The line thread reaches the wait through this table of function pointers, which
  // InstallModemJobCalls fills.
  ASSERT_NE(gLineJobs.waitForTapiCall, nullptr);
  EXPECT_EQ(gLineJobs.waitForTapiCall(ctx), 1);
  EXPECT_EQ(ctx->resultDetail, kDetailPortNotOpened);
  // The table is global, so it is emptied again for the tests that follow.
  gLineJobs = LineJobCalls{};
}

TEST_F(TapiLineTest, AReinitialisationRequestClosesTheLine) {
  WriteCp1251("telephony.ini", "[Line1]\nName=USB Modem\nDevice=/dev/ttyS1\n");
  ctx->settings.modemName = "USB Modem";
  ctx->requestWord = kRequestReinitModem;
  // Result 3 sets this apart from a failure, which gives 1. The request is also used up, so the
  // next wait does not stop on it again.
  EXPECT_EQ(WaitForTapiCall(ctx), 3);
  EXPECT_EQ(ctx->modem.tapi.lineHandle, 0u);
  EXPECT_EQ(ctx->modem.setup.lineBreakMark, 1);
  EXPECT_EQ(ctx->requestWord, kRequestNone);
}

TEST_F(TapiLineTest, AMissingTelephonyLineIsAbsent) {
  ctx->settings.modemName = "USB Modem";
  // No telephony.ini was written, so the name matches nothing, and waiting and calling fail in the
  // same way.
  EXPECT_EQ(OpenTapiLine(ctx), 1);
  EXPECT_EQ(ctx->resultDetail, kDetailTapiLineAbsent);
  EXPECT_TRUE(LogHas("TAPI Line: USB Modem"));
  EXPECT_EQ(WaitForTapiCall(ctx), 1);
  EXPECT_EQ(TapiMakeCall(ctx), 1);
}

TEST_F(TapiLineTest, WaitingForACallOnAClosedLineFails) {
  // A zero line handle means no open line, and the zero returned means no call.
  EXPECT_EQ(WaitTapiCallHandle(ctx, 0), 0u);
  EXPECT_EQ(ctx->resultDetail, kDetailTapiCallFailed);
}

TEST_F(TapiLineTest, ALineWithoutCallOpensNoPort) {
  EXPECT_EQ(OpenModemPort(ctx, 0), kPortOpenFailed);
  EXPECT_EQ(ctx->resultDetail, kDetailTapiCallFailed);
}

}  // namespace
}  // namespace kxtest
