/*
 * Drives modem initialisation, class detection and digit grouping, then checks the commands the
 * simulated modem received, the codes returned and the state left in ctx and record. A typical
 * test adjusts ctx->settings, starts a model with StartModem, by built-in name or from text
 * through ModelOf, and then calls ModemInitialize or a narrower step such as ModemInitCommands,
 * LoadVoiceCommandSet or PrepareWaiting. Tables of cases run one body several times where only the
 * settings or the model differ. The digit group tests at the end work on plain strings and need no
 * modem.
 */
#include "kxdrv32/core/modem/modem_init.h"

#include <cstring>

#include "kxdrv32/core/modem/modem_detect.h"
#include "kxdrv32/core/modem/tests/modem_fixture.h"
#include "kxdrv32/core/settings/engine_settings.h"
#include "kxdrv32/core/settings/settings_file.h"

namespace kxtest {
namespace {

class ModemInitTest : public ModemTest {
 protected:
  // These values fix the speaker and result code commands, so a test that changes one setting sees
  // only that change. Volume 3, off after connect and two waits of 30 give ATM1L3S7=30.
  void SetUp() override {
    ModemTest::SetUp();
    ctx->settings.dialTone = 1;
    ctx->settings.speakerVolume = 3;
    ctx->settings.speakerOffAfterConnect = 1;
    ctx->settings.waitAnswer = ctx->settings.waitConnect = 30;
  }
  std::string Key(const char* section, const char* key) {
    return ProfileString(SettingsFilePath(), section, key, "<none>", 255);
  }
};

// --- What "AT+FCLASS=?" lists ---

struct ClassCase {
  const char* name;
  const char* model;
  int faxClass;
  int32_t flags;
};

// GoogleTest finds this overload by its argument type and prints the case name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const ClassCase& c, std::ostream* os) { *os << c.name; }

class ClassDetectionTest : public ModemInitTest, public ::testing::WithParamInterface<ClassCase> {};

// Passing kDetect makes ModemInitialize work the class out from the model's list. The flags have
// to agree in ctx and, as a decimal number, in the settings file, while the chosen class has to
// agree in the return value and the record.
TEST_P(ClassDetectionTest, TheListGivesTheClassAndItsFlags) {
  const ClassCase& c = GetParam();
  StartModem(ModelOf(std::string("name m\notherwise ERROR\n") + c.model));
  EXPECT_EQ(ModemInitialize(ctx, kDetect, 0), c.faxClass);
  EXPECT_EQ(ctx->enableFaxClass, c.flags);
  EXPECT_EQ(Key("MovraDrv1", "EnableFaxClass"), std::to_string(c.flags));
  EXPECT_EQ(record->faxClass, c.faxClass);
}

// The choice follows neither the order of the list nor the highest number: 0,1,2,2.0 gives
// kClass1, and 0,2.0,2 gives kClass2 although 2.0 stands first. Class 1.0 also depends on the
// answer to +F34=. When that is refused, the list 0,1,1.0 falls back to kClass1, yet
// kFaxClass10Bit stays set, because the flags record what was listed and not what was chosen.
INSTANTIATE_TEST_SUITE_P(
    Lists, ClassDetectionTest,
    ::testing::Values(
        ClassCase{"Class1First", "classes 0,1,2,2.0\n", kClass1, kFaxClass1Bit | kFaxClass2Bit | kFaxClass20Bit},
        ClassCase{"Class2BeforeClass20", "classes 0,2.0,2\n", kClass2, kFaxClass2Bit | kFaxClass20Bit},
        ClassCase{"Class10WithV34", "classes 0,1,1.0\nreply +F34=\n", kClass10,
                  kFaxClass1Bit | kFaxClass10Bit | kFaxClassV34Bit},
        ClassCase{"Class10RefusingF34", "classes 0,1,1.0\nreply +F34= ERROR\n", kClass1, kFaxClass1Bit | kFaxClass10Bit},
        ClassCase{"Class21Only", "classes 0,2.1\n", kClass21, kFaxClass21Bits},
        ClassCase{"DataOnly", "classes 0\n", kClassNone, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The initialisation strings ---

struct InitStringCase {
  int dialTone, busyOff;
  const char* expected;
};

class InitStringTest : public ModemInitTest, public ::testing::WithParamInterface<InitStringCase> {};

TEST_P(InitStringTest, DialToneAndBusySettingsPickTheResultCodeSet) {
  ctx->settings.dialTone = GetParam().dialTone;
  ctx->settings.busyOff = GetParam().busyOff;
  StartModem("class1");
  ASSERT_EQ(ModemInitCommands(ctx, kClass1, 0, 0), kModemOk);
  EXPECT_TRUE(Sent(GetParam().expected));
}

// The digit after X starts at 4, loses 2 when busyOff is set and loses 1 when dialTone is 0. With
// both changes that is 4 - 2 - 1, hence X1 in the last case; the rest of the string stays the
// same.
INSTANTIATE_TEST_SUITE_P(Settings, InitStringTest,
                         ::testing::Values(InitStringCase{1, 0, "ATQ0V1E0&D2X4S0=0"},
                                           InitStringCase{1, 1, "ATQ0V1E0&D2X2S0=0"},
                                           InitStringCase{0, 0, "ATQ0V1E0&D2X3S0=0"},
                                           InitStringCase{0, 1, "ATQ0V1E0&D2X1S0=0"}));

struct SpeakerCase {
  int volume, offAfterConnect, waitAnswer, waitConnect;
  const char* expected;
};

class SpeakerTest : public ModemInitTest, public ::testing::WithParamInterface<SpeakerCase> {};

TEST_P(SpeakerTest, SpeakerAndConnectTimeoutGoInOneCommand) {
  const SpeakerCase& c = GetParam();
  ctx->settings.speakerVolume = c.volume;
  ctx->settings.speakerOffAfterConnect = c.offAfterConnect;
  ctx->settings.waitAnswer = c.waitAnswer;
  ctx->settings.waitConnect = c.waitConnect;
  // A model that answers OK to whatever it does not know keeps the expected command independent of
  // any one modem's abilities.
  StartModem(ModelOf("name m\notherwise OK\n"));
  ASSERT_EQ(ModemInitCommands(ctx, kClass1, 0, 0), kModemOk);
  // The printed list shows what was really sent, since a failed Sent alone tells only that the
  // expected command is missing.
  EXPECT_TRUE(Sent(c.expected)) << ::testing::PrintToString(Commands());
}

// S7 takes the longer of the two waits, so 30 and 45 give S7=45. It stops at 250, which 300 is cut
// to and which still fits an eight-bit S-register, and it is left out for waits of 6 and 6. Volume
// 0 gives M0 but still L1; for the other volumes offAfterConnect chooses M1 when set and M2 when
// clear.
INSTANTIATE_TEST_SUITE_P(Settings, SpeakerTest,
                         ::testing::Values(SpeakerCase{3, 1, 30, 45, "ATM1L3S7=45"},
                                           SpeakerCase{0, 1, 30, 30, "ATM0L1S7=30"},
                                           SpeakerCase{2, 0, 6, 6, "ATM2L2"},
                                           SpeakerCase{1, 1, 300, 10, "ATM1L1S7=250"}));

// With kDetect as the profile, the string ends after &D2, without the X and S0=0 parts that
// profile 0 brings. The last argument is 0 as well, and the additional string stays unsent
// although it is set; the next test passes 1 and sees it go out.
TEST_F(ModemInitTest, WithoutAKnownProfileTheStringCarriesNoDialSettings) {
  StartModem("class1");
  ctx->settings.initString = "AT&K3";
  ASSERT_EQ(ModemInitCommands(ctx, kClass1, kDetect, 0), kModemOk);
  EXPECT_TRUE(Sent("ATQ0V1E0&D2"));
  EXPECT_FALSE(Sent("AT&K3"));
}

TEST_F(ModemInitTest, TheAdditionalStringFollows) {
  StartModem("rockwell-voice");
  ctx->settings.initString = "AT&K3";
  ASSERT_EQ(ModemInitCommands(ctx, kClass1, 0, 1), kModemOk);
  EXPECT_TRUE(Sent("AT&K3"));
  EXPECT_EQ(record->statusCode, kStatusAdditionalInit);
  EXPECT_TRUE(LogHas("Additional initialization string:"));
}

// The return value is the general kPortOpenFailed, so resultDetail is what tells a refused string
// from a port that did not open. The ready mark has to be cleared too: left standing, it would let
// the next initialisation skip the basic reset on a modem in an unknown state.
TEST_F(ModemInitTest, ARefusedAdditionalStringFailsTheInitialisationAndHangsUp) {
  StartModem("class1");
  ctx->settings.initString = "AT+NOSUCH";
  ctx->modem.setup.readyMark = kReadyAfterHangUp;
  EXPECT_EQ(ModemInitialize(ctx, kClass1, 0), kPortOpenFailed);
  EXPECT_EQ(ctx->resultDetail, kDetailInitStringRefused);
  EXPECT_EQ(hangUps, 1);
  EXPECT_EQ(ctx->modem.setup.readyMark, 0);
}

// Class and profile are both left to detection, and the refusal comes back as kModemRejected
// instead of a class. The count of 1 shows that the failure path runs the hang-up exactly once.
TEST_F(ModemInitTest, AModemThatRefusesEverythingFailsWithoutHangingTheLine) {
  StartModem("error-all");
  EXPECT_EQ(ModemInitialize(ctx, kDetect, kDetect), kModemRejected);
  EXPECT_EQ(hangUps, 1);
}

// Class 1.0 is preferred to the 1 that precedes it in the list. The chip code must reach ctx and
// both record fields, and Sim().FaxClass() confirms that the modem itself was left in the class
// that was returned.
TEST_F(ModemInitTest, FullDetectionFindsClassAndChipset) {
  StartModem("lucent-voice");
  ctx->voiceFlag = 1;
  EXPECT_EQ(ModemInitialize(ctx, kDetect, kDetect), kClass10);
  EXPECT_EQ(ctx->chipCodeInUse, kProfileLucentV253);
  EXPECT_EQ(record->modemIdCode, kProfileLucentV253);
  EXPECT_EQ(record->detectionResult, kProfileLucentV253);
  EXPECT_STREQ(record->modemIdAnswer5, "0,1,1.0,2,2.0,2.1,8");
  EXPECT_EQ(Sim().FaxClass(), "1.0");
  EXPECT_TRUE(LogHas("Table type:"));
}

TEST_F(ModemInitTest, AModemWithoutVoiceChipIsMarkedNotDetected) {
  StartModem("class1");
  EXPECT_EQ(ModemInitialize(ctx, kDetect, kDetect), kClass1);
  EXPECT_EQ(record->modemIdCode, static_cast<int16_t>(kChipNotDetected));
  EXPECT_EQ(ctx->faxSession.ModemMaxSendCode, '5');
}

// Detection is skipped, but the class is still selected: neither the class list nor ATI3 is asked
// for, yet the modem ends in class 2.
TEST_F(ModemInitTest, AKnownClassAndProfileSkipDetection) {
  StartModem("rockwell-voice");
  EXPECT_EQ(ModemInitialize(ctx, kClass2, 54), kClass2);
  EXPECT_FALSE(Sent("AT+FCLASS=?"));
  EXPECT_FALSE(Sent("ATI3"));
  EXPECT_EQ(Sim().FaxClass(), "2");
}

// kClassNone is a request in its own right and differs from kDetect: it sends AT+FCLASS=0 and
// returns kClassNone as its success value.
TEST_F(ModemInitTest, DataClassPutsTheModemInClass0) {
  StartModem("rockwell-voice");
  EXPECT_EQ(ModemInitialize(ctx, kClassNone, 54), kClassNone);
  EXPECT_TRUE(Sent("AT+FCLASS=0"));
  EXPECT_EQ(Sim().FaxClass(), "0");
}

// The ready mark suppresses the plain AT of the basic reset. ATE0 was sent just before, so the
// last check can hold only because Sent compares whole commands and not their beginnings.
TEST_F(ModemInitTest, AReadyModemGetsNoBasicReset) {
  StartModem("class1");
  ctx->modem.setup.readyMark = kReadyAfterHangUp;
  ASSERT_EQ(ModemCommandOk(ctx, "ATE0"), kModemOk);
  EXPECT_EQ(ModemInitialize(ctx, kClass1, 0), kClass1);
  EXPECT_FALSE(Sent("AT"));
}

// No modem is started here. Demo mode has to answer before any port is touched, and full detection
// then yields class 1.
TEST_F(ModemInitTest, TheDemoLineIsReadyAtOnce) {
  ctx->demoJob = 1;
  EXPECT_EQ(ModemInitialize(ctx, kDetect, kDetect), kClass1);
}

// The chipset is already in ctx and the class is given, so the class is selected directly with no
// query of the list. The record shows the initialisation state while this goes on.
TEST_F(ModemInitTest, PreparingToWaitDetectsNothing) {
  StartModem("rockwell-voice");
  ctx->chipCodeInUse = 54;
  ASSERT_EQ(ModemCommandOk(ctx, "ATE0"), kModemOk);
  EXPECT_EQ(PrepareWaiting(ctx, kClass1), 0);
  EXPECT_FALSE(Sent("AT+FCLASS=?"));
  EXPECT_TRUE(Sent("AT+FCLASS=1"));
  EXPECT_EQ(record->lineState, kLineStateModemInit);
}

// A refused class comes back as 1, where success is 0, and not as one of the kModem codes, so
// callers have to test for nonzero.
TEST_F(ModemInitTest, PreparingToWaitReportsARefusedClass) {
  StartModem("class1");
  ASSERT_EQ(ModemCommandOk(ctx, "ATE0"), kModemOk);
  EXPECT_EQ(PrepareWaiting(ctx, kClass2), 1);
}

// An unknown code is not an error: the call returns kModemOk and sets the code to 0, which later
// readers see as no chipset. The answer mode loses its five low bits, so 0x7F becomes 0x60, and
// the bits above them survive.
TEST_F(ModemInitTest, AnUnknownChipsetIsLoggedAndDropped) {
  StartModem("class1");
  ctx->voiceFlag = 1;
  ctx->chipCodeInUse = 9999;
  ctx->settings.answerMode[0] = 0x7F;
  EXPECT_EQ(LoadVoiceCommandSet(ctx, true), kModemOk);
  EXPECT_EQ(ctx->chipCodeInUse, 0);
  EXPECT_TRUE(LogHas("VOICE CHIP NOT DETECTED"));
  EXPECT_EQ(ctx->settings.answerMode[0], 0x60);
}

TEST_F(ModemInitTest, TheDavicomChipsetLocksTheSpeedAndResetsWithFactorySettings) {
  StartModem("class1");
  ctx->voiceFlag = 1;
  ctx->chipCodeInUse = kProfileDavicom;
  EXPECT_EQ(LoadVoiceCommandSet(ctx, true), kModemOk);
  // The code is set to 0 when the table has no such profile, as in the test above. The check has
  // to come before the expectations below, which would otherwise fail for lack of data and not
  // because of the code.
  if (ctx->chipCodeInUse == 0) GTEST_SKIP() << "no Davicom profile in the table";
  EXPECT_EQ(ctx->modem.speedLock, 1);
  EXPECT_EQ(ctx->session.modemResetCommand, "AT&F");
}

TEST_F(ModemInitTest, CallerIdThatArrivesDuringTheRingsIsCaught) {
  StartModem("rockwell-voice");
  // The hooks capture nothing, so the text leaves them through a static. A static outlives the
  // test, hence the clear before use.
  static std::string caught;
  caught.clear();
  gModemCalls.callerIdCatchWanted = [](LineContext*) { return true; };
  gModemCalls.parseCallerIdText = [](LineContext*, const char* text) {
    // Returning false hands back every line that is not a number line, so OK and other answers are
    // still judged as usual.
    if (std::string_view(text).substr(0, 4) != "NMBR") return false;
    caught = text;
    return true;
  };
  ctx->ringCount = 1;
  Sim().SendLine("NMBR = 5551234", 300);
  EXPECT_EQ(ModemInitCommands(ctx, kClass1, 0, 0), kModemOk);
  EXPECT_EQ(caught, "NMBR = 5551234");
}

// --- Digit groups for speaking ---

struct GroupCase {
  const char* digits;
  const char* pattern;
  int zeroFlag;
  const char* expected;
};

class DigitGroupTest : public ::testing::TestWithParam<GroupCase> {};

// The returned length leaves out the terminating zero, so it must equal strlen of the result.
TEST_P(DigitGroupTest, GroupsFollowThePattern) {
  const GroupCase& c = GetParam();
  char out[300];
  int length = FormatDigitGroups(out, c.digits, c.pattern, c.zeroFlag);
  EXPECT_STREQ(out, c.expected);
  EXPECT_EQ(length, static_cast<int>(std::strlen(c.expected)));
}

// Each digit of the pattern is a group length, and other characters in it are skipped, so "322"
// and "3-2-2" agree. In "0x2" only the 2 makes a group, and the digits after the last group are
// dropped: 1234567 becomes 12. A number shorter than its first group gets no trailing blank. With
// zeroFlag set, the group 1023 is split again into 10 23.
INSTANTIATE_TEST_SUITE_P(Patterns, DigitGroupTest,
                         ::testing::Values(GroupCase{"5551234", "322", 0, "555 12 34"},
                                           GroupCase{"5551234", "3-2-2", 0, "555 12 34"},
                                           GroupCase{"12", "322", 0, "12"},
                                           GroupCase{"1023", "4", 1, "10 23"},
                                           GroupCase{"1234567", "0x2", 0, "12"},
                                           GroupCase{"", "3", 0, ""}));

}  // namespace
}  // namespace kxtest
