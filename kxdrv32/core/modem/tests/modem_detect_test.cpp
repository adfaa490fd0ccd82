/*
 * Runs the class probes, the modem identification and the short set-ups against a simulated modem
 * and checks three results: the codes and profile they give, the commands the modem received, and
 * the keys left in the settings file. The modem is either a built-in model or a few lines of model
 * text that name its classes and replies. A test first puts in place any setting the probe reads,
 * then readies the modem with echo off, then calls the function under test. Faults such as a mute
 * or vanished modem are added after that, because readying the modem needs its answers. The range
 * parser is tested on plain text, without a modem.
 */
#include "kxdrv32/core/modem/modem_detect.h"

#include "kxcore32/kxcore32.h"
#include "kxdrv32/core/modem/tests/modem_fixture.h"
#include "kxdrv32/core/settings/engine_settings.h"
#include "kxdrv32/core/settings/settings_file.h"

namespace kxtest {
namespace {

class ModemDetectTest : public ModemTest {
 protected:
  // The modem as the initialisation leaves it before detection: echo off, verbose results.
  void Ready(std::string_view model) {
    StartModem(model);
    ASSERT_EQ(ModemBasicSetup(ctx), kModemOk);
  }
  // Takes a model built by ModelOf, for answers that no built-in model gives.
  void Ready(modemsim::Model model) {
    StartModem(std::move(model));
    ASSERT_EQ(ModemBasicSetup(ctx), kModemOk);
  }
  std::string Key(const char* key) { return ProfileString(SettingsFilePath(), "MovraDrv1", key, "<none>", 255); }
};

// --- Capability fields ---

struct RangeCase {
  // One expected value for each field of the text; commas inside parentheses do not separate
  // fields. `hex` selects the parser.
  const char* text;
  bool hex;
  std::vector<int> values;
};

// Makes gtest name a failing case by its text instead of dumping the bytes of the struct.
void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.text; }

class RangeFieldTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeFieldTest, EachFieldGivesItsHighestValue) {
  const RangeCase& c = GetParam();
  const char* at = c.text;
  std::vector<int> values;
  // The parser returns where the next field begins, and the terminating zero ends the loop. It
  // therefore has to move past the separator as well: "1,3,2" takes three calls and gives 1, 3 and
  // 2.
  while (*at) {
    int value = 0;
    at = c.hex ? ParseRangeMaxHex(at, &value) : ParseRangeMax(at, &value);
    values.push_back(value);
  }
  EXPECT_EQ(values, c.values);
}

// The last rows fix the edge cases. Hex digits may be lower case, and a hex number too large for
// the field is held at 0xFFFF without disturbing the field after it. The decimal parser does not
// join digits, so "(0-12)" gives 2 and not 12.
INSTANTIATE_TEST_SUITE_P(
    Fields, RangeFieldTest,
    ::testing::Values(RangeCase{"(0,1),(0-5),(0-4),(0-2),(0-3),(0,1),(0),(0-7)", false, {1, 5, 4, 2, 3, 1, 0, 7}},
                      RangeCase{"(0,1),(0-D),(0-4),(0-2),(0-3),(0,1),(0),(0-7)", true, {1, 13, 4, 2, 3, 1, 0, 7}},
                      RangeCase{"1,3,2", false, {1, 3, 2}},
                      RangeCase{"(0-a),5", true, {10, 5}},
                      RangeCase{"(0-FFFFFFFFFF),(0-1)", true, {0xFFFF, 1}},
                      RangeCase{"(0-123456789ABCDEF0123)", true, {0xFFFF}},
                      RangeCase{"(0-12)", false, {2}}));

// --- Class probes ---

TEST_F(ModemDetectTest, Class2RangesGiveRatePageLengthAndErrorCorrection) {
  Ready("rockwell-voice");
  // The rate codes below are characters, so the comparison is with '5' and not with the number 5,
  // while the page length and error correction are plain numbers.
  ASSERT_EQ(ProbeClass2(ctx), kModemOk);
  EXPECT_EQ(ctx->faxSession.ModemMaxRecvCode, '5');
  EXPECT_EQ(ctx->faxSession.ModemMaxSendCode, '5');
  EXPECT_EQ(ctx->modem.setup.pageLengthCap, 2);
  EXPECT_EQ(ctx->modem.setup.ecmCap, 1);
  EXPECT_EQ(record->faxClass, kClass2);
  // The probe leaves the modem switched to the class it probed, and the line record agrees with
  // it.
  EXPECT_EQ(Sim().FaxClass(), "2");
}

// A code counted up from '0' runs past '9' into punctuation: '=' is '0' + 13 in ASCII, and 13 is
// the hex digit D.
TEST_F(ModemDetectTest, Class21HexRangeGivesTheV34RateCode) {
  Ready("lucent-voice");
  EXPECT_EQ(ProbeFaxClass(ctx, kClass21), kClass21);
  EXPECT_EQ(ctx->faxSession.ModemMaxRecvCode, '=');
  EXPECT_EQ(Sim().FaxClass(), "2.1");
}

// ATE1 undoes the echo-off of Ready, so the query itself comes back ahead of its answer. Taken for
// the answer, it would spoil the values read here.
TEST_F(ModemDetectTest, AnEchoedCapabilityQueryIsReadPast) {
  Ready("lucent-voice");
  ASSERT_EQ(ModemCommandOk(ctx, "ATE1"), kModemOk);
  ASSERT_EQ(ProbeClass20(ctx), kModemOk);
  EXPECT_EQ(ctx->faxSession.ModemMaxRecvCode, '5');
  EXPECT_EQ(ctx->modem.setup.pageLengthCap, 2);
}

// The modem accepts class 2 but refuses to list its capabilities. That does not fail the probe: it
// succeeds with rate code '3' and page length 0.
TEST_F(ModemDetectTest, ARefusedCapabilityQueryGivesSafeDefaults) {
  Ready(ModelOf("name no-ranges\nclasses 0,2\nreply +FDCC=? ERROR\n"));
  ASSERT_EQ(ProbeClass2(ctx), kModemOk);
  EXPECT_EQ(ctx->faxSession.ModemMaxRecvCode, '3');
  EXPECT_EQ(ctx->modem.setup.pageLengthCap, 0);
}

// The code is the place of the highest rate, counted from 0: 24,48,72,96 ends at '3' and 24,48 at
// '1'. The two lists differ so that mixing up receive (+FRM) and send (+FTM) would show.
TEST_F(ModemDetectTest, Class1RatesComeFromTheModulationLists) {
  Ready(ModelOf("name slow\nclasses 0,1\nreply +FRM=?\n  24,48,72,96\nreply +FTM=?\n  24,48\n"));
  EXPECT_EQ(ProbeFaxClass(ctx, kClass1), kClass1);
  EXPECT_EQ(ctx->faxSession.ModemMaxRecvCode, '3');
  EXPECT_EQ(ctx->faxSession.ModemMaxSendCode, '1');
  EXPECT_EQ(Sim().FaxClass(), "1");
}

// With V.34 enabled the rate code is '=' both ways without the lists being asked for. The modem
// answers AT+FCL=?, so the mark for a modem without that command stays 0.
TEST_F(ModemDetectTest, Class10WithV34AsksNoModulationLists) {
  ctx->settings.v34FaxEnabled = 3;
  Ready("lucent-voice");
  EXPECT_EQ(ProbeFaxClass(ctx, kClass10), kClass10);
  EXPECT_EQ(ctx->faxSession.ModemMaxRecvCode, '=');
  EXPECT_EQ(ctx->faxSession.ModemMaxSendCode, '=');
  EXPECT_TRUE(Sent("AT+FCLASS=1.0"));
  EXPECT_TRUE(Sent("AT+FCL=?"));
  EXPECT_FALSE(Sent("AT+FRM=?"));
  EXPECT_EQ(ctx->modem.setup.fclUnsupported, 0);
}

// The return value alone reads like a port that did not open; resultDetail tells that the class
// was refused.
TEST_F(ModemDetectTest, ARefusedClassIsClassRefused) {
  Ready("class1");
  EXPECT_EQ(ProbeFaxClass(ctx, kClass2), kPortOpenFailed);
  EXPECT_EQ(ctx->resultDetail, kDetailClassRefused);
}

// No modem is started, so there is no open port to send to. The probe answers from the class asked
// for: 1.0 falls back to 1, 2.1 to 2, and 0 stays 0.
TEST_F(ModemDetectTest, TheDemoLineProbesNothing) {
  ctx->demoJob = 1;
  EXPECT_EQ(ProbeFaxClass(ctx, kClass10), kClass1);
  EXPECT_EQ(ProbeFaxClass(ctx, kClass21), kClass2);
  EXPECT_EQ(ProbeFaxClass(ctx, 0), 0);
}

TEST_F(ModemDetectTest, TheChipsetFlowControlPrefixGoesIntoTheClassSwitch) {
  std::vector<uint8_t> profile(kChipProfileMaxBytes);
  int id = 0;
  // Looks for the first chipset whose profile has a flow-control prefix, so the test does not
  // depend on a fixed id. The buffer still holds the matching profile after the break, and the
  // expected command is built from it.
  for (int candidate = 1; candidate < 400; ++candidate)
    if (GetChipParam(candidate, profile.data()) &&
        reinterpret_cast<const ChipProfile*>(profile.data())->flowControl[0]) {
      id = candidate;
      break;
    }
  if (!id) {
    GTEST_SKIP() << "no profile with a flow-control prefix";
  }
  ctx->chipCodeInUse = id;
  Ready("lucent-voice");
  // The result is left unchecked: the command sent is what counts, whether or not this model
  // accepts the prefix.
  ProbeClass2(ctx);
  std::string expected = std::string("AT") + reinterpret_cast<const ChipProfile*>(profile.data())->flowControl + "+FCLASS=2";
  EXPECT_TRUE(Sent(expected)) << expected;
}

// --- Identification over the model tables ---

struct IdentCase {
  const char* model;
  int voiceMode;
  int profile;
  const char* ati3;
};

void PrintTo(const IdentCase& c, std::ostream* os) { *os << c.model; }

// Only the parameter interface is added, because the fixture already derives from the gtest Test
// class; TestWithParam would bring in a second one.
class IdentifyTest : public ModemDetectTest, public ::testing::WithParamInterface<IdentCase> {};

TEST_P(IdentifyTest, AnswersMapToTheChipsetProfile) {
  const IdentCase& c = GetParam();
  Ready(c.model);
  EXPECT_EQ(IdentifyModem(ctx, c.voiceMode), c.profile);
  // Entry 1 holds the ATI3 answer as received, even when that is just "ERROR".
  EXPECT_STREQ(record->modemIdAnswers[1], c.ati3);
  // Identification also writes the caller-ID limits, including for the rows that end without a
  // profile.
  EXPECT_NE(Key("CallerIdLimitations"), "<none>");
}

INSTANTIATE_TEST_SUITE_P(Models, IdentifyTest,
                         ::testing::Values(IdentCase{"rockwell-voice", 8, kProfileRockwellV253, "V2.210-K56_DLS_RKW"},
                                           IdentCase{"lucent-voice", 8, kProfileLucentV253, "LT V.92 1.0 MODEM"},
                                           IdentCase{"st-voice", 8, kProfileSt, "STMICROELECTRONICS V.92 VOICE"},
                                           IdentCase{"gsm-phone", 0, kProfileGsm, "GSM 07.07 PHONE"},
                                           IdentCase{"class1", 0, kProfileNone,
                                                     "FAXLINK 336 CLASS 1 FAX MODEM V1.40"},
                                           IdentCase{"error-all", 0, kProfileNone, "ERROR"}),
                         [](const auto& info) {
                           // gtest allows only letters, digits and underscores in a parameter
                           // name, so "rockwell-voice" becomes "rockwell_voice".
                           std::string name = info.param.model;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// Rows of the decision table that the built-in models do not reach, each a few lines of model.
struct RowCase {
  const char* name;
  const char* replies;
  int voiceMode;
  int profile;
};

void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

class IdentifyRowTest : public ModemDetectTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(IdentifyRowTest, GivesTheRowsProfile) {
  const RowCase& c = GetParam();
  // Everything a row does not list is answered with ERROR, so a row needs to give only the replies
  // that lead to its profile.
  Ready(ModelOf(std::string("name row\nclasses 0,1,8\notherwise ERROR\n") + c.replies));
  EXPECT_EQ(IdentifyModem(ctx, c.voiceMode), c.profile);
}

// Several rows are pairs that differ in one answer, to pin the deciding one. The PCTEL rows part
// on whether #CLS=? lists 8, and the two RC56 rows on whether the #VLS=? list ends in 3 or 5. A
// reply with no text after it is a bare OK, which does not count as a voice class list.
INSTANTIATE_TEST_SUITE_P(
    Rows, IdentifyRowTest,
    ::testing::Values(
        RowCase{"Courier", "reply I0\n  RC-21600 MODEM\nreply #CLS=?\n  0,1,8\n", 8, kProfileCourier},
        RowCase{"HtsExpress", "reply I9\n  hts express 1.2\n", 8, kProfileHtsExpress},
        RowCase{"Davicom", "reply I3\n  DAVICOM DM562P\n", 8, kProfileDavicom},
        RowCase{"StSecondLine", "reply I3\n  V.92 MODEM\n  ST7554\nreply #CLS=?\n  0,1,8\n", 8, kProfileSt},
        RowCase{"PctelWithVoice", "reply I3\n  PCTEL HSP V.92\nreply #CLS=?\n  0,1,8\n", 8, kProfilePctel},
        RowCase{"PctelWithoutVoice", "reply I3\n  HSP56 MICROMODEM\nreply #CLS=?\n  0,1\n", 8, kProfileNone},
        RowCase{"SmartLink", "reply I3\n  SMART\nreply #CLS=?\n  0,1,8\nreply &K4 ERROR\n", 8, kProfileSmartLink},
        RowCase{"RockwellHash", "reply I3\n  RC56\nreply #CLS=?\n  0,1,8\nreply &K4\nreply #CLS=8\nreply #CLS=0\n"
                                "reply #VLS=?\n  0,1,2,3\n", 8, kProfileRockwell},
        RowCase{"RockwellVariant3", "reply I3\n  RC56\nreply #CLS=?\n  0,1,8\nreply &K4\nreply #CLS=8\nreply #CLS=0\n"
                                    "reply #VLS=?\n  0,1,5\n", 8, kProfileRockwellVariant3},
        RowCase{"CirrusMd34", "reply I3\n  CL-MD3450\nreply #CLS=? ERROR\nreply +FCLASS=8\nreply +VLS=?\n  0,1\n", 8,
                kProfileCirrusNotPci},
        RowCase{"CirrusMd56Pci", "reply I3\n  CL-MD5650\nreply #CLS=? ERROR\nreply +VLS=?\n  0,13\nreply &K4\n", 8,
                kProfileCirrusPci},
        RowCase{"AgereNoSpeakerphone", "reply I3\n  AGERE\nreply #CLS=? ERROR\nreply +VLS=?\n  0,1\n"
                                       "reply +VSM=?\n  132,\"IMA ADPCM\",4\nreply +VGT=?\n  (0-100)\nreply +IFC=2,2\n",
                8, kProfileAgereNoSpeakerphone},
        RowCase{"MotorolaRefusingQ1", "reply I3\n  SM56\nreply #CLS=? ERROR\nreply +VLS=?\n  0,7\n"
                                      "reply +VSM=?\n  129,\"IMA\",4\nreply +IFC=2,2\n", 8, kProfileRockwellV253},
        RowCase{"SignedPcmGtw", "reply I3\n  GTW V.92\nreply #CLS=? ERROR\nreply +VLS=?\n  0\n"
                                "reply +VSM=?\n  0,\"SIGNED PCM\",8\n  1,\"OTHER\",8\n", 8, kProfileGtwV253},
        RowCase{"VoiceClass80Only", "reply #CLS=? ERROR\n", 80, kProfileNone},
        // A fax modem that lets every '#' command pass with a bare OK has no voice.
        RowCase{"BareOkToHashClassWithoutVoiceClass", "reply #CLS=?\nreply &K4\nreply #CLS=8\nreply #CLS=0\n"
                "reply #VLS=?\n", 0, kProfileNone},
        RowCase{"BareOkToVoiceLineList", "reply I3\n  RC56\nreply #CLS=?\n  0,1,8\nreply &K4\nreply #CLS=8\n"
                "reply #CLS=0\nreply #VLS=?\n", 8, kProfileNone},
        RowCase{"BareOkToHashClassIsAV253Modem", "reply I3\n  AGERE\nreply #CLS=?\nreply +VLS=?\n  0,1\n"
                "reply +VSM=?\n  132,\"IMA ADPCM\",4\nreply +VGT=?\n  (0-100)\nreply +IFC=2,2\n",
                8, kProfileAgereNoSpeakerphone}),
    [](const auto& info) { return std::string(info.param.name); });

// The ATI3 answer fits both the ST and the Cirrus rows, and ST has to win. The two flow-control
// commands must be absent, which shows that the decision fell before they were tried.
TEST_F(ModemDetectTest, StInAnyCaseWinsBeforeTheCirrusRows) {
  Ready(ModelOf("name st\nclasses 0,1,8\nreply I3\n  stMicroElectronics CL-MD56\nreply #CLS=?\n  0,1,8\n"));
  EXPECT_EQ(IdentifyModem(ctx, 8), kProfileSt);
  EXPECT_FALSE(Sent("AT&K4"));
  EXPECT_FALSE(Sent("AT\\Q1"));
}

// A hundred lines answer ATI0. Reading has to stop at some limit and report it, or a chattering
// modem would hold the line in identification.
TEST_F(ModemDetectTest, AModemThatNeverStopsAnsweringEndsTheIdentification) {
  std::string model = "name chatty\nclasses 0,1\nreply I0\n";
  for (int i = 0; i < 100; ++i) model += "  line " + std::to_string(i) + "\n";
  Ready(ModelOf(model));
  EXPECT_EQ(IdentifyModem(ctx, 0), kModemEndlessAnswer);
}

// Silence comes back as a timeout and not as kProfileNone, so the caller can tell a mute modem
// from an unknown one.
TEST_F(ModemDetectTest, ASilentModemEndsTheIdentificationWithTheTimeout) {
  Ready("rockwell-voice");
  Sim().SetMute(true);
  EXPECT_EQ(IdentifyModem(ctx, 8), kModemTimeout);
}

TEST_F(ModemDetectTest, AVanishedModemIsAPortError) {
  Ready("rockwell-voice");
  Sim().Vanish();
  EXPECT_EQ(IdentifyModem(ctx, 8), kModemPortError);
}

TEST_F(ModemDetectTest, AStopRequestEndsTheIdentification) {
  Ready("lucent-voice");
  ctx->requestWord = kRequestStopJob;
  EXPECT_EQ(IdentifyModem(ctx, 8), kModemAborted);
}

// The memory marks are independent of the profile, which stays kProfileNone. They are kept in the
// context and also written to the settings file as one decimal number.
TEST_F(ModemDetectTest, AMemoryModemIsMarkedInItsOptions) {
  Ready(ModelOf("name courier\nclasses 0,1\nreply I3\n  U.S. ROBOTICS 56K\nreply #CLS=?\n  0,1\n"
                "reply +MCS?\n  1\nreply +MCA?\n  0\nreply I7\n  CONFIG\n"));
  EXPECT_EQ(IdentifyModem(ctx, 0), kProfileNone);
  EXPECT_EQ(static_cast<uint32_t>(ctx->settings.usrOption), kUsrMemoryDefault | kUsrMemoryModem | kUsrMemoryModemSecond);
  EXPECT_EQ(ProfileString(SettingsFilePath(), "ModemFeatures1", "USROption", "", 32),
            std::to_string(kUsrMemoryDefault | kUsrMemoryModem | kUsrMemoryModemSecond));
}

// --- Caller-ID limits ---

TEST_F(ModemDetectTest, AnUnknownModemWithoutCallerIdCommandsIsLimited) {
  // The model refuses the caller-ID commands and voiceReceive is -1, which gives the limited
  // values "2" and "1". The next test is the counterpart, with a modem that takes AT+VCID=1.
  Ready("class1");
  ctx->modem.setup.voiceReceive = -1;
  ASSERT_EQ(ReportCallerIdLimits(ctx, 0), kModemOk);
  EXPECT_EQ(Key("CallerIdLimitations"), "2");
  EXPECT_EQ(Key("DistinctiveRingLimitations"), "1");
}

TEST_F(ModemDetectTest, AnUnknownModemTakingVcidIsNotLimited) {
  Ready("lucent-voice");
  ctx->modem.setup.voiceReceive = 1;
  ASSERT_EQ(ReportCallerIdLimits(ctx, 0), kModemOk);
  EXPECT_EQ(Key("CallerIdLimitations"), "0");
  EXPECT_EQ(Key("DistinctiveRingLimitations"), "2,vdr");
  EXPECT_TRUE(Sent("AT+VCID=1"));
}

// --- Short set-ups ---

TEST_F(ModemDetectTest, BasicSetupReadsPastTheEchoOfItsOwnCommand) {
  // Ready would already have run the set-up, so only the modem is started. Echo is still on when
  // the first command goes out, and the line left at the end has to be the OK and not that echo.
  StartModem("class1");
  EXPECT_EQ(ModemBasicSetup(ctx), kModemOk);
  EXPECT_FALSE(Sim().Echo());
  EXPECT_EQ(Response(), "OK");
}

// The modem's own values are read first and sent back with the ring settings put in: 1,2,30,7
// becomes 4,2,30,7. The last two fields are carried over unchanged.
TEST_F(ModemDetectTest, TheClockGoesToTheMemoryModem) {
  ctx->settings.usrMaxRing = 4;
  ctx->settings.usrRingVolume = 2;
  Ready(ModelOf("name clock\nclasses 0\notherwise OK\nreply #C?\n  1,2,30,7\n"));
  ASSERT_EQ(SetModemClock(ctx), kModemOk);
  EXPECT_TRUE(Sent("AT#D=5,10,30"));  // a Friday, 10:30
  EXPECT_TRUE(Sent("AT#C=4,2,30,7"));
}

// The answer "1" ends before the field that was carried over as 30 above, so 100 is sent in its
// place and nothing follows it.
TEST_F(ModemDetectTest, AClockAnswerWithoutSecondFieldGetsTheDefault) {
  Ready(ModelOf("name clock\nclasses 0\notherwise OK\nreply #C?\n  1\n"));
  ASSERT_EQ(PrepareMemoryModem(ctx), kModemOk);
  EXPECT_TRUE(Sent("AT+FCLASS=0"));
  EXPECT_TRUE(Sent("AT#C=0,0,100"));
}

}  // namespace
}  // namespace kxtest
