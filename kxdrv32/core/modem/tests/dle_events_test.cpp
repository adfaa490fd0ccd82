#include "kxdrv32/core/modem/tests/modem_fixture.h"

#include <cstring>

namespace kxtest {
namespace {

const std::array<char, kDleLetters> kV253Letters = {'d', 'b', 'a', 'c', 'e', 0x1A, 'R', 'h',
                                                   'H', 0,   'P', 'T', 'X', '.',  '/', '~'};

class DleEventsTest : public ModemTest {
 protected:
  void SetUp() override {
    ModemTest::SetUp();
    ctx->modem.dleLetters = kV253Letters;
    ctx->modem.voiceEventsOn = 1;
  }
  void Keys(std::string_view keys) {
    for (char k : keys) HandleDleEvent(ctx, k);
  }
  std::string Input() const { return ctx->modem.dtmfInput; }
};

struct EventCase {
  const char* name;
  int detectionFlags;
  int chip;
  std::string codes;
  int32_t eventWord;
};

void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }

class DleEventWordTest : public DleEventsTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(DleEventWordTest, SetsTheEventBits) {
  const EventCase& c = GetParam();
  ctx->modem.detectionFlags = c.detectionFlags;
  ctx->chipCodeInUse = c.chip;
  for (char code : c.codes) HandleDleEvent(ctx, static_cast<uint8_t>(code));
  EXPECT_EQ(ctx->modem.eventWord, c.eventWord);
}

INSTANTIATE_TEST_SUITE_P(
    Letters, DleEventWordTest,
    ::testing::Values(EventCase{"TonesNeedTheDetectionFlag", 0, 0, "dbace", 0},
                      EventCase{"Tones", 0x2, 0, "dbace", 0x2 | 0x4 | 0x8 | 0x10 | 0x20},
                      EventCase{"HandsetOffHook", 0, 0, "H", kEventHandsetOffHook},
                      EventCase{"HandsetBackOnHook", 0, 0, "Hh", 0}, EventCase{"Letter10", 0, 0, "P", 0x80},
                      EventCase{"VOnlyWithProfile35", 0, 35, "V", kEventProfileV},
                      EventCase{"VOtherwiseNothing", 0, 54, "V", 0}, EventCase{"UnknownLetter", 0x2, 0, "Z", 0}));

TEST_F(DleEventsTest, HandsetEventsCanBeTurnedOff) {
  ctx->modem.handsetEventsOff = 1;
  HandleDleEvent(ctx, 'H');
  EXPECT_EQ(ctx->modem.eventWord, 0);
}

TEST_F(DleEventsTest, LetterNineClearsWhatLetterTenSet) {
  ctx->modem.dleLetters[kDleClear80] = 'Q';
  Keys("PQ");
  EXPECT_EQ(ctx->modem.eventWord, 0);
}

struct V34Case {
  int code;
  int state, primaryFlag, controlRate, primaryRate;
};

void PrintTo(const V34Case& c, std::ostream* os) { *os << c.code; }

class V34CodeTest : public ModemTest, public ::testing::WithParamInterface<V34Case> {};

TEST_P(V34CodeTest, FollowsTheChannel) {
  ctx->modem.v34Mode = 1;
  ctx->modem.v34RatePending = 1;
  ctx->modem.v34PrimaryRate = -1;
  HandleDleEvent(ctx, GetParam().code);
  EXPECT_EQ(ctx->modem.v34ChannelState, GetParam().state);
  EXPECT_EQ(ctx->modem.v34PrimaryFlag, GetParam().primaryFlag);
  EXPECT_EQ(ctx->modem.v34ControlRate, GetParam().controlRate);
  EXPECT_EQ(ctx->modem.v34PrimaryRate, GetParam().primaryRate);
}

INSTANTIATE_TEST_SUITE_P(Codes, V34CodeTest,
                         ::testing::Values(V34Case{0x04, 1, 0, 0, -1}, V34Case{'k', 2, 1, 0, -1},
                                           V34Case{'m', 3, 0, 0, -1}, V34Case{'n', 0, 0, 0, -1},
                                           V34Case{'o', 0, 0, 1, -1}, V34Case{'p', 0, 0, 0, 0},
                                           V34Case{'}', 0, 0, 0, 13}, V34Case{'~', 0, 0, 0, -1}));

TEST_F(DleEventsTest, ADigitWaitsForItsEndLetter) {
  Keys("/5");
  EXPECT_EQ(Input(), "");
  Keys("~");
  EXPECT_EQ(Input(), "5");
}

TEST_F(DleEventsTest, WithoutAnEndLetterDigitsCountAtOnce) {
  ctx->modem.dleLetters[kDleDtmfEnd] = 0;
  Keys("12*#AD");
  EXPECT_EQ(Input(), "12*#AD");
}

TEST_F(DleEventsTest, AnExpectedCountCompletesTheInput) {
  ctx->modem.dleLetters[kDleDtmfEnd] = 0;
  ctx->modem.expectedInput = 3;
  Keys("12");
  EXPECT_EQ(DtmfInputComplete(ctx), 0);
  Keys("3");
  EXPECT_EQ(DtmfInputComplete(ctx), kEventDtmfComplete);
}

TEST_F(DleEventsTest, AnExpectedKeyAloneEmptiesTheInputAndAfterDigitsCompletesIt) {
  ctx->modem.dleLetters[kDleDtmfEnd] = 0;
  ctx->modem.expectedInput = '#';
  Keys("#");
  EXPECT_EQ(Input(), "");
  EXPECT_EQ(DtmfInputComplete(ctx), 0);
  Keys("12#");
  EXPECT_EQ(Input(), "12#");
  EXPECT_EQ(DtmfInputComplete(ctx), kEventDtmfComplete);
}

TEST_F(DleEventsTest, AKeyAfterNineSecondsStartsANewInput) {
  ctx->modem.dleLetters[kDleDtmfEnd] = 0;
  Keys("12");
  clock_.Advance(9500);
  Keys("3");
  EXPECT_EQ(Input(), "3");
  EXPECT_EQ(ctx->modem.firstDigitTime, ctx->modem.lastDigitTime);
}

TEST_F(DleEventsTest, TheClearKeyEmptiesTheInputAndTheInputHoldsAtMost31) {
  ctx->modem.dleLetters[kDleDtmfEnd] = 0;
  ctx->modem.clearKey = '*';
  Keys("12*");
  EXPECT_EQ(Input(), "");
  Keys(std::string(40, '7'));
  EXPECT_EQ(Input(), std::string(31, '7'));
  EXPECT_EQ(ctx->modem.dtmfCount, 31);
}

TEST_F(DleEventsTest, VoiceEventsOffLeaveDigitsAlone) {
  ctx->modem.voiceEventsOn = 0;
  Keys("/5~");
  EXPECT_EQ(Input(), "");
}

TEST_F(DleEventsTest, AParallelTelephonesDigitsGoToTheNumberText) {
  ctx->modem.monitorMode = 1;
  ctx->modem.dleLetters[kDleDtmfEnd] = 0;
  for (int code : {0xB8, 0xB1, 0xC5, int{'1'}, int{'2'}}) HandleDleEvent(ctx, code);
  clock_.Advance(9500);
  HandleDleEvent(ctx, 0xB3);
  EXPECT_STREQ(record->phoneNumber, "P81xT12 P3");
}

TEST_F(DleEventsTest, MonitorFlagsChooseToneOrPulseDigits) {
  ctx->modem.monitorMode = 1;
  ctx->modem.dleLetters[kDleDtmfEnd] = 0;
  ctx->modem.monitorFlags = 0x1;
  EXPECT_FALSE(CollectDialledDigit(ctx, 0xB5));
  EXPECT_TRUE(CollectDialledDigit(ctx, '5'));
  ctx->modem.monitorFlags = 0x2;
  EXPECT_FALSE(CollectDialledDigit(ctx, '5'));
  EXPECT_TRUE(CollectDialledDigit(ctx, 0xB5));
}

TEST_F(DleEventsTest, TheDialledNumberHoldsAtMost124) {
  ctx->modem.monitorMode = 1;
  ctx->modem.dleLetters[kDleDtmfEnd] = 0;
  for (int i = 0; i < 200; ++i) HandleDleEvent(ctx, '9');
  EXPECT_EQ(std::strlen(ctx->modem.dialledNumber), 124u);
}

struct FormatCase {
  std::string source;
  int length;
  const char* shown;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.shown; }

class FormatPulseToneDigitsTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatPulseToneDigitsTest, MarksPulseAndToneRuns) {
  char out[128];
  EXPECT_STREQ(FormatPulseToneDigits(out, GetParam().source.c_str(), GetParam().length), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Digits, FormatPulseToneDigitsTest,
    ::testing::Values(FormatCase{"123", 128, "123"}, FormatCase{"\xB1\xB2" "3", 128, "P12T3"},
                      FormatCase{"1 \xB2\xB3 4", 128, "1 P23 T4"}, FormatCase{"\xF8", 128, "Px"},
                      FormatCase{"123456", 4, "123"}, FormatCase{"", 128, ""}));

}  // namespace
}  // namespace kxtest
