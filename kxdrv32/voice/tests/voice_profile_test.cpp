// The voice profile of a line, the switch between voice mode and the fax classes, the dial rules,
// and the events of the line, on a scripted modem.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "kxdrv32/core/settings/line_settings.h"
#include "kxdrv32/fax/tests/script_port.h"
#include "kxdrv32/voice/call_settings.h"
#include "kxdrv32/voice/modem_format_list.h"
#include "kxdrv32/voice/voice_class.h"
#include "kxdrv32/voice/voice_line.h"
#include "kxdrv32/voice/voice_stream.h"
#include "platform/testing/test_env.h"

namespace voice {
namespace {

constexpr int kV253 = 144;
constexpr int kRockwell = 48;
constexpr int kSportster = 16;
constexpr int kKeltoNano = 325;  // caller ID only

class VoiceTest : public ::testing::Test {
protected:
    void Load(int chip, int row = -1) {
        v.settings.chipCode = chip;
        LoadVoiceProfile(v, kDeviceLine, kDeviceLine, row, row);
    }
    // Voice mode of a V.253 profile on a modem that answers AT+VSM=? with `list`.
    bool EnterVoiceModeListing(const char* list) {
        for (const char* c : {"AT+IFC=2,2;+FCLASS=8", "AT+VRN=0"}) port.Answer(c, "\r\nOK\r\n");
        port.Answer("AT+VSM=?", list);
        return EnterVoiceClass(v) == 0;
    }

    fax::ScriptPort port;
    fax::FaxSessionParams session{};
    fax::FaxLink link{port, session};
    fax::FaxLine line;
    VoiceLine v{link, line};
};

TEST_F(VoiceTest, RowsOutOfRangeSelectTheDefaultRow) {
    Load(kV253, -1);
    EXPECT_EQ(v.profile.recordFormat, kVoicePcm8);  // row 1, the default
    EXPECT_EQ(v.profile.recordRate, 8000);
    Load(kV253, v.profile.chip().formatCount);
    EXPECT_EQ(v.profile.playFormat, kVoicePcm8);
    Load(kV253, 7);
    EXPECT_EQ(v.profile.recordFormat, kVoiceSigned16);
    EXPECT_EQ(v.profile.recordSelect, "AT+VSM=0,8000,0,0");
    EXPECT_EQ(v.profile.recordSelect2, "AT+VSD=0,0");
    EXPECT_EQ(v.profile.recordPortSpeed, 230400);
    EXPECT_EQ(v.profile.letters[kLetterBusy], 'b');
    EXPECT_EQ(v.profile.detectionWindow, 52 * 8000 / 1280);
    EXPECT_EQ(v.profile.toneTable[9], 56);
}

TEST_F(VoiceTest, ARateWithoutTablesKeepsTheTablesInstalledBefore) {
    Load(kV253, 0);  // 7200 Hz
    EXPECT_EQ(v.profile.bandTable[0], 3);
    EXPECT_EQ(v.profile.bandTable[7], 288);
    Load(kRockwell, 2);  // 11025 Hz: the 8000 Hz band table
    EXPECT_EQ(v.profile.bandTable[7], 320);
    EXPECT_EQ(v.profile.toneTable[6], 430);
}

TEST_F(VoiceTest, SoftwareCallerIdEmptiesTheProfilesCallerIdCommands) {
    constexpr int kIdsdl = 18;
    Load(kIdsdl);
    EXPECT_STREQ(v.profile.chip().callerIdSetup, "AT+S62=5+S64=1");
    v.settings.pCid = true;
    Load(kIdsdl);
    EXPECT_STREQ(v.profile.chip().callerIdSetup, "");
    EXPECT_STREQ(v.profile.chip().callerIdReset, "");
    EXPECT_STREQ(v.profile.chip().callerIdKeyword, "");
    EXPECT_STREQ(v.profile.chip().flowControl, "&H3");  // the slots after them are kept
}

TEST_F(VoiceTest, AChipWithoutVoiceLeavesAtMostBits0And5And6OfTheAnswerMode) {
    v.settings.answerMode = v.workingAnswerMode = 0xFFFF;
    Load(kKeltoNano);
    EXPECT_FALSE(v.profile.hasVoice);
    EXPECT_EQ(v.workingAnswerMode, 0x61u);
    v.settings.answerMode = v.workingAnswerMode = 0xFFFF;
    Load(9999);  // not in the table
    EXPECT_FALSE(v.profile.known);
    EXPECT_EQ(v.workingAnswerMode, 0x60u);
    EXPECT_EQ(v.profile.recordDevice, kDeviceOffHook);
}

TEST_F(VoiceTest, DemonstrationChunksFollowTheBitsOfTheFormat) {
    struct Case {
        int32_t format;
        int32_t bytes;
    };
    for (Case c : {Case{kVoicePcm8, 888}, Case{kVoiceSigned16, 1776}, Case{kVoiceImaAdpcm, 444},
                   Case{kVoiceKelto3, 333}, Case{kVoiceKelto2, 222}, Case{kVoiceGsmUsrPlain, 222}})
        EXPECT_EQ(VoiceChunkBytes(c.format, 8000), c.bytes) << c.format;
}

TEST_F(VoiceTest, GainsDevicesAndNames) {
    Load(kRockwell);
    EXPECT_EQ(GainCommand(v.profile.chip(), v.profile.chip().receiveGain, 50), "AT#VGR=129");  // 128..131
    EXPECT_EQ(VoiceDeviceCommand(v.profile, kDeviceSpeaker, false), "AT#VLS=2");
    EXPECT_EQ(VoiceDeviceCommand(v.profile, kDeviceSpeaker, true), "ATH1#VLS=0");  // the line, off hook
    EXPECT_EQ(VoiceDeviceCommand(v.profile, kDeviceAnswer, true), "ATA");
    EXPECT_EQ(VoiceFormatName(kVoiceGsmUsrFramed), "GSM610 (USR) Encapsulated");
    EXPECT_EQ(VoiceFormatName(1234), "");
    EXPECT_EQ(VoiceDeviceName(kDeviceLineWithoutConnection), "LINE without connection");
    EXPECT_EQ(VoiceDeviceName(12), "");
    EXPECT_EQ(ComputeSilenceThreshold(299), 598);
    EXPECT_EQ(ComputeSilenceThreshold(1000), 1500);
    EXPECT_EQ(ComputeSilenceThreshold(1500), 1500);
}

TEST_F(VoiceTest, ARefusedVoiceModeIsCode7AndStillMarksTheCallAsVoice) {
    Load(kV253);
    port.Answer("AT+IFC=2,2;+FCLASS=8", "\r\nERROR\r\n");
    EXPECT_EQ(EnterVoiceClass(v), 1);
    EXPECT_EQ(link.sessionResult, kResultVoiceModeRefused);
    EXPECT_TRUE(v.inVoiceClass);
    EXPECT_EQ(EnterVoiceClass(v), 0);  // once per call
}

TEST_F(VoiceTest, PreparingTheLineSendsGainsFormatAndDevice) {
    Load(kV253, 7);
    for (const char* c : {"AT+IFC=2,2;+FCLASS=8", "AT+VRN=0", "AT+VGT=127", "AT+VGR=127", "AT+VSM=0,8000,0,0",
                          "AT+VSD=0,0"})
        port.Answer(c, "\r\nOK\r\n");
    port.Answer("AT+VLS=1", "\r\nERROR\r\n");
    EXPECT_EQ(PrepareVoiceLine(v, 0x4006), 1);
    EXPECT_EQ(link.sessionResult, kResultDeviceRefused);
    EXPECT_EQ(port.commands.back(), "AT+VLS=1");
}

// The generic V.253 profile asks the modem for its formats when it enters voice mode.
constexpr const char* kOwnNumbering =
    "\r\n0,\"UNSIGNED PCM\",8,0,(8000),(0),(0)\r\n1,\"SIGNED PCM\",16,0,(8000),(0),(0)\r\n"
    "4,\"ULAW\",8,0,(8000),(0),(0)\r\nOK\r\n";

TEST_F(VoiceTest, TheGenericV253ProfileSelectsItsFormatsByTheModemsNumbers) {
    Load(kV253, 7);  // 16-bit linear, "+VSM=0" in the profile
    ASSERT_TRUE(EnterVoiceModeListing(kOwnNumbering));
    EXPECT_EQ(v.profile.recordSelect, "AT+VSM=1,8000,0,0");
    EXPECT_EQ(v.profile.playSelect, "AT+VSM=1,8000,0,0");
    EXPECT_TRUE(port.Logged("Modem voice formats: 0 \"UNSIGNED PCM\" 8 bits, 1 \"SIGNED PCM\" 16 bits, 4 \"ULAW\" 8 bits"));
    // Every later load of the profile keeps the modem's numbers; the list is asked for once.
    Load(kV253, 1);  // 8-bit unsigned, "+VSM=1" in the profile
    EXPECT_EQ(v.profile.recordSelect, "AT+VSM=0,8000,0,0");
    Load(kV253, 10);  // mu-law
    EXPECT_EQ(v.profile.playSelect, "AT+VSM=4,8000,0,0");
    port.Answer("AT+VSM=4,8000,0,0", "\r\nOK\r\n");
    EXPECT_EQ(SendFormatSelect(v, false), 0);
    EXPECT_EQ(std::count(port.commands.begin(), port.commands.end(), "AT+VSM=?"), 1);
}

// A format the modem lacks: the line takes another row of its profile that the modem lists.
TEST_F(VoiceTest, AFormatTheModemLacksGivesWayToOneItOffers) {
    Load(kV253, 7);
    ASSERT_TRUE(EnterVoiceModeListing("\r\n4,\"ULAW\",8,0,(8000),(0),(0)\r\nOK\r\n"));
    port.Answer("AT+VSM=4,8000,0,0", "\r\nOK\r\n");
    port.Answer("AT+VSD=0,0", "\r\nOK\r\n");
    EXPECT_EQ(SendFormatSelect(v, true), 0);
    EXPECT_TRUE(port.Logged("The modem has no voice format SIGNED 16bit (289); it offers: 4 \"ULAW\" 8 bits"));
    EXPECT_TRUE(port.Logged("The line takes the voice format MULAW (257) at 8000 Hz instead"));
    EXPECT_EQ(v.settings.formatRow, 10);
    EXPECT_EQ(std::count(port.commands.begin(), port.commands.end(), "AT+VSM=0,8000,0,0"), 0);
    EXPECT_EQ(std::count(port.commands.begin(), port.commands.end(), "AT+VSM=4,8000,0,0"), 1);
}

// A modem that lists none of the profile's formats: the selection is refused with what it offers.
TEST_F(VoiceTest, AModemWithNoneOfTheProfilesFormatsRefusesWithWhatItOffers) {
    Load(kV253, 7);
    ASSERT_TRUE(EnterVoiceModeListing("\r\n5,\"G729\",8,0,(8000),(0),(0)\r\nOK\r\n"));
    EXPECT_EQ(SendFormatSelect(v, true), 1);
    EXPECT_EQ(link.sessionResult, kResultFormatRefused);
    EXPECT_TRUE(port.Logged("The modem has no voice format SIGNED 16bit (289); it offers: 5 \"G729\" 8 bits"));
    EXPECT_EQ(std::count(port.commands.begin(), port.commands.end(), "AT+VSM=0,8000,0,0"), 0);
}

TEST_F(VoiceTest, WithoutAListTheProfilesNumbersStay) {
    Load(kV253, 7);
    ASSERT_TRUE(EnterVoiceModeListing("\r\nERROR\r\n"));
    EXPECT_EQ(v.profile.recordSelect, "AT+VSM=0,8000,0,0");
    EXPECT_TRUE(port.Logged("The modem gives no list of voice formats"));
}

TEST_F(VoiceTest, OtherProfilesKeepTheirOwnNumbersAndDoNotAsk) {
    constexpr int kRockwellV253 = 54;  // a V.253 chip whose profile is its own
    Load(kRockwellV253, 6);
    ASSERT_TRUE(EnterVoiceModeListing(kOwnNumbering));
    EXPECT_EQ(std::count(port.commands.begin(), port.commands.end(), "AT+VSM=?"), 0);
    EXPECT_EQ(v.profile.recordSelect, "AT+VSM=0,8000,0,0");
}

struct OfferCase {
    const char* line;
    int code, bits;
    int32_t format;  // the engine's format it stands for (0: none of the V.253 profile's)
};

class OfferedFormats : public ::testing::TestWithParam<OfferCase> {};

TEST_P(OfferedFormats, ANameAndItsBitsGiveTheFormat) {
    const OfferCase& c = GetParam();
    const OfferedVoiceFormat f = ParseOfferedVoiceFormat(c.line);
    EXPECT_EQ(f.code, c.code);
    EXPECT_EQ(f.bits, c.bits);
    int32_t found = 0;
    for (int32_t format : {289, 290, 257, 258, 17})
        if (OfferedFormatCode({f}, format) == c.code && c.code >= 0) found = format;
    EXPECT_EQ(found, c.format);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, OfferedFormats,
    ::testing::Values(OfferCase{"0,\"SIGNED PCM\",16,0,(8000),(0),(0)", 0, 16, 289},
                      OfferCase{"0,\"SIGNED PCM\",8,0,(8000),(0),(0)", 0, 8, 0},  // 8-bit signed: not in the profile
                      OfferCase{"1,\"UNSIGNED PCM\",8,0,(8000),(0),(0)", 1, 8, 290},
                      OfferCase{"4,\"G.711U\",8,0,(8000),(0),(0)", 4, 8, 257},
                      OfferCase{"5,\"A-LAW\",8,0,(8000),(0),(0)", 5, 8, 258},
                      OfferCase{"132,\"IMA ADPCM\",4,0,(8000),(0),(0)", 132, 4, 17},
                      OfferCase{"129,\"16-BIT LINEAR\",(7200,8000,11025),(0),(0)", 129, 16, 289},
                      OfferCase{"OK", -1, 0, 0}));

TEST(OfferedFormats, TheSelectCommandTakesTheModemsNumber) {
    EXPECT_EQ(WithFormatCode("AT+VSM=0,8000,0,0", 129), "AT+VSM=129,8000,0,0");
    EXPECT_EQ(WithFormatCode("AT+VSD=0,0", 4), "AT+VSD=0,0");
}

struct ClassCase {
    const char* name;
    int chip;
    int faxClass;
    bool class10, class21;
    int flowControl;
    const char* command;
};

class FaxClassTest : public VoiceTest, public ::testing::WithParamInterface<ClassCase> {};

TEST_P(FaxClassTest, TheProfilesTemplateGivesTheClassCommand) {
    const ClassCase& c = GetParam();
    Load(c.chip);
    v.settings.faxClass = c.faxClass;
    v.settings.class10 = c.class10;
    v.settings.class21 = c.class21;
    v.settings.faxFlowControl = c.flowControl;
    EXPECT_EQ(FaxClassCommand(v), c.command);
}

const ClassCase kClassCases[] = {
    {"Class1", kV253, 1, false, false, 0, "AT+IFC=1,1;+FCLASS=1"},
    {"Class21", kV253, 3, false, true, 0, "AT+IFC=1,1;+FCLASS=2.1"},
    {"Class20", kV253, 3, false, false, 0, "AT+IFC=1,1;+FCLASS=2.0"},
    {"Class10", kV253, 1, true, false, 0, "AT+IFC=1,1;+FCLASS=1.0"},
    {"HashClass2", kRockwell, 2, false, false, 0, "AT&K4#CLS=2"},
    {"HashClass10", kRockwell, 1, true, false, 0, "AT+FCLASS=1.0"},
    {"FlowHardware", kRockwell, 1, false, false, 2, "AT&K3#CLS=1"},
    {"FlowSoftware20", kSportster, 3, false, false, 1, "AT&K4+FCLASS=2.0"},
};
INSTANTIATE_TEST_SUITE_P(Templates, FaxClassTest, ::testing::ValuesIn(kClassCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VoiceTest, AHashTemplateWithAPrefixSelectsClass10InThePlusForm) {
    Load(kRockwell);
    std::strcpy(v.profile.chip().leaveVoice, "AT&H3#CLS=%i");
    std::strcpy(v.profile.chip().flowControl, "&H3");
    v.settings.faxClass = 1;
    v.settings.class10 = true;
    EXPECT_EQ(FaxClassCommand(v), "AT&H3+FCLASS=1.0");
}

TEST_F(VoiceTest, ARefusedFaxClassIsCode6AndEndsTheFaxPartOfTheCall) {
    Load(kV253);
    v.inVoiceClass = true;
    port.Answer("AT+IFC=1,1;+FCLASS=1", "\r\nERROR\r\n");
    EXPECT_EQ(SelectFaxClass(v), fax::kSessionEndedByRemote);
    EXPECT_EQ(link.sessionResult, kResultFaxClassRefused);
    EXPECT_FALSE(v.inVoiceClass);
}

TEST_F(VoiceTest, OutsideVoiceModeTheClassProbeRuns) {
    Load(kV253);
    int probed = 0;
    v.probeFaxClass = [&](int probe) {
        probed = probe;
        return 0;
    };
    v.settings.faxClass = 3;
    v.settings.class21 = true;
    EXPECT_EQ(SelectFaxClass(v), 0);
    EXPECT_EQ(probed, 21);
    EXPECT_TRUE(port.commands.empty());
}

TEST(DialRules, RulesMatchCompleteNumbersOnly) {
    EXPECT_EQ(DialRuleOf("7??? ; a local number"), "7???");
    EXPECT_EQ(DialRuleOf("8(\x3f\x3f\x3f)\x3f\x3f\x3f-\x3f\x3f-\x3f\x3f"), "8??????????");
    EXPECT_EQ(DialRuleOf("; nothing"), "");
    EXPECT_TRUE(DialRuleAccepts("8??????????", "84951234567"));
    EXPECT_TRUE(DialRuleAccepts("8??????????", "849512345678"));
    EXPECT_FALSE(DialRuleAccepts("8??????????", "8495123456"));
    EXPECT_FALSE(DialRuleAccepts("8??????????", "74951234567"));
    EXPECT_FALSE(DialRuleAccepts("", "123"));
}

TEST_F(VoiceTest, DialledDigitsAreCompleteByTheRulesFileOnlyWithTheSnoopOption) {
    platform::testing::TempFolder folder;
    v.settings.dialRulesFile = folder.path() + "/DialRules.ini";
    std::ofstream(v.settings.dialRulesFile) << "; rules\r\n\r\n7??? ; local\r\n8??????????\r\n";
    v.events.dialled = std::string("7") + static_cast<char>('1' | 0x80) + ":2";  // a pulse digit, a stray ':'
    EXPECT_EQ(DialRulesMatch(v), 0);
    v.settings.snoopMode = 0x400000;
    EXPECT_EQ(DialRulesMatch(v), 0);  // "712": ':' is not a dialled digit
    v.events.dialled += "3";
    EXPECT_EQ(DialRulesMatch(v), 1);
    v.settings.dialRulesFile = folder.path() + "/none.ini";
    EXPECT_EQ(DialRulesMatch(v), 0);
}

TEST(VoiceEvents, TheFilterPassesOnlyTheEventsOfItsBits) {
    EXPECT_EQ(FilterVoiceEvent(kEventSilence, kMaskSilence), kEventSilence);
    EXPECT_EQ(FilterVoiceEvent(kEventSilence, kMaskBusy), 0);
    EXPECT_EQ(FilterVoiceEvent(kEventLineDropped, kMaskBusy), kEventLineDropped);
    EXPECT_EQ(FilterVoiceEvent(kEventHandsetDown, 0xFFFFFFFF), 0);
    EXPECT_EQ(FilterVoiceEvent(kEventHandsetLifted, 0xFFFFFFFF), 0);
    EXPECT_EQ(FilterVoiceEvent(fax::kPortAbort, 0), fax::kPortAbort);
    EXPECT_EQ(CountDialDigits("8(495)123-45-67"), 11);
    EXPECT_EQ(CountDialDigits("*#ABCD"), 6);
}

TEST_F(VoiceTest, PolledLettersBecomeTheEventsTheMaskAsksFor) {
    Load(kV253);
    auto poll = [&](std::string bytes, uint32_t mask) {
        port.Send(bytes);
        int r = 0;
        for (int i = 0; i < 32 && !r; ++i) r = PollVoiceEvents(v, mask);
        return r;
    };
    EXPECT_EQ(poll("\x10" "b", kMaskBusy), 0);  // DLE analysis off
    v.analysisFlags = kAnalysisDle;
    EXPECT_EQ(poll("\x10" "b", kMaskBusy), kEventLineDropped);
    EXPECT_EQ(poll("\x10" "d", kMaskBusy), 0);
    EXPECT_EQ(poll("\x10" "d", kMaskDialTone), kEventLineDropped);
    EXPECT_EQ(poll("\x10" "c", kMaskCallingTone), kEventCallingTone);
    EXPECT_EQ(poll("\x10" "H", kMaskHandsetLifted), kEventHandsetLifted);
    EXPECT_TRUE(v.events.state & kStateOffHook);
    EXPECT_EQ(poll("\x10" "h", 0), 0);
    EXPECT_FALSE(v.events.state & kStateOffHook);
    EXPECT_EQ(poll("\x10" "*", kMaskStarKey), kEventStarKey);
    EXPECT_EQ(poll("\x10" "V", kMaskLetterV), kEventLetterV);
    EXPECT_EQ(poll("\r\nNO CARRIER\r\n", 0), 0);
    EXPECT_EQ(poll("\r\nNO CARRIER\r\n", kMaskNoCarrier), kEventNoCarrier);
    EXPECT_EQ(poll("\r\nPULSE 5\r\n", 0), 0);
    EXPECT_EQ(v.events.dialled, std::string(1, static_cast<char>('5' | 0x80)));
}

TEST_F(VoiceTest, ShieldedKeysCompleteAKeyCommand) {
    Load(kV253);
    v.events.keyCommandLength = 2;
    std::string typed;
    v.compileKeyCommand = [&](std::string_view keys) {
        typed = keys;
        return 0;
    };
    port.Send("\x10/\x10" "4\x10~\x10/\x10" "2\x10~");
    int r = 0;
    for (int i = 0; i < 12 && !r; ++i) r = PollVoiceEvents(v, kMaskKeyCommands);
    EXPECT_EQ(r, kEventKeyCommand);
    EXPECT_EQ(typed, "42");
}

TEST_F(VoiceTest, WhereTheKeysAreHeardInTheSoundTheModemsKeyCodesAreNotTakenToo) {
    Load(kV253);
    v.events.keyCommandLength = 1;
    std::string typed;
    v.compileKeyCommand = [&](std::string_view keys) {
        typed += keys;
        return 0;
    };
    // The soft detection of tone keys (DialSoftDetect bit 1) reaches the detector with the analysis.
    v.analysisFlags = kAnalysisSpectrum;
    v.dialSoftDetect = 2;
    PrepareVoiceAnalysis(v, kMaskKeyCommands);
    EXPECT_EQ(v.detector.settings.options & kSoftDetectDtmf, kSoftDetectDtmf);
    port.Send("\x10/\x10" "4\x10~");
    int r = 0;
    for (int i = 0; i < 8 && !r; ++i) r = PollVoiceEvents(v, kMaskKeyCommands);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(typed, "");
    // The key the detector hears is the command.
    ASSERT_NE(v.detector.line, nullptr);
    EXPECT_EQ(v.detector.line->DtmfKey('4', kMaskKeyCommands), kEventKeyCommand);
    EXPECT_EQ(typed, "4");
    EXPECT_EQ(v.detector.line->DtmfKey('7', kMaskDialledDigits), 0);
    EXPECT_EQ(v.events.dialled, "7");
    // Without it the modem's codes are the keys, and the detector listens for none.
    v.dialSoftDetect = 0;
    PrepareVoiceAnalysis(v, kMaskKeyCommands);
    EXPECT_EQ(v.detector.settings.options & kSoftDetectDtmf, 0u);
    port.Send("\x10/\x10" "5\x10~");
    for (int i = 0, r2 = 0; i < 8 && !r2; ++i) r2 = PollVoiceEvents(v, kMaskKeyCommands);
    EXPECT_EQ(typed, "45");
}

TEST_F(VoiceTest, TheAnalysisBeforeAVoiceModeSaysWhatItListensFor) {
    struct Case {
        uint32_t analysis;
        int32_t inputLevel, dialSoftDetect;
        uint32_t mask;
        int32_t maxSilenceVar;
        bool logSettings;
        std::vector<std::string> logged;
    };
    const Case cases[] = {
        {0, 0, 0, kMaskCallerIdCapture, 0, true, {"~AON samples"}},
        {kAnalysisDle, 0, 0, kMaskSilence, 0, false, {"~Spectrum Analysis Off", "~DLE-Code Analysis"}},
        {kAnalysisSpectrum, -1, 0, kMaskSilence | kMaskVoiceLevel, 0, true,
         {"~Spectrum Analysis", "~DLE-Code Analysis Off", "~AGC On", "~Silence detecting: Vol=40 Below 7s Above 4s"}},
        {kAnalysisSpectrum, -1, 0, kMaskSilence, 12, true,
         {"~Spectrum Analysis", "~DLE-Code Analysis Off", "~AGC On", "~Silence detecting: Vol=40 Below 7s, MaxSilenceVar=12"}},
        {kAnalysisSpectrum, 0, 3, kMaskVoiceLevel, 0, true,
         {"~Spectrum Analysis", "~DLE-Code Analysis Off", "~AGC Off", "~Silence detecting: Vol=40 Above 4s",
          "~DialSoftDetect: Pulse 900, Tone"}},
        {0, 0, 2, kMaskSilence, 0, true, {"~Spectrum Analysis Off", "~DLE-Code Analysis Off", "~AGC Off", "~DialSoftDetect:, Tone"}},
    };
    Load(kV253);
    v.settings.silenceVolume = 40;
    v.settings.silenceLength = 7;
    v.settings.pulseVolume = 900;
    for (const Case& c : cases) {
        port.log.clear();
        v.analysisFlags = c.analysis;
        v.settings.inputLevel = c.inputLevel;
        v.dialSoftDetect = c.dialSoftDetect;
        v.settings.maxSilenceVar = c.maxSilenceVar;
        PrepareVoiceAnalysis(v, c.mask, c.logSettings);
        EXPECT_EQ(port.log, c.logged) << "mask " << c.mask;
    }
}

TEST_F(VoiceTest, TheLinesBusyCyclesReachTheSoftwareDetector) {
    LineSettings line;
    line.nhBell = 3;
    v.settings = LoadVoiceSettings(line, kV253);
    Load(kV253);
    PrepareVoiceAnalysis(v, kMaskBusy);
    EXPECT_EQ(v.detector.settings.busyCycles, 3);
    v.settings.busyCycles = 7;
    PrepareVoiceAnalysis(v, kMaskBusy);
    EXPECT_EQ(v.detector.settings.busyCycles, 7);
}

TEST_F(VoiceTest, TheLinesAnalysisGainScalesTheSamplesAnalysedWithoutAnInputLevel) {
    LineSettings line;
    line.analisGain = 5;
    EXPECT_EQ(LoadVoiceSettings(line, kV253).analysisGain, 5);
    line.analisGain = -2;
    EXPECT_EQ(LoadVoiceSettings(line, kV253).analysisGain, 0);
    Load(kV253);
    v.analysisFlags = kAnalysisSpectrum;
    std::vector<int> heard;
    v.detectSample = [&](int sample) {
        heard.push_back(sample);
        return 0;
    };
    v.settings.inputLevel = 0;
    v.settings.analysisGain = 5;
    AnalyzeVoiceSample(v, 100);
    v.settings.analysisGain = 0;
    AnalyzeVoiceSample(v, 3200);
    // With an input level the samples are analysed as they come.
    v.settings.inputLevel = 2;
    v.settings.analysisGain = 5;
    AnalyzeVoiceSample(v, 100);
    v.settings.analysisGain = 0;
    AnalyzeVoiceSample(v, 100);
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard[0], heard[1]);
    EXPECT_EQ(heard[2], heard[3]);
    EXPECT_NE(heard[0], heard[2]);
}

TEST_F(VoiceTest, SilenceAndAVoiceComeFromTheLevelOfTheSamples) {
    Load(kV253);
    v.settings.silenceLength = 1;
    v.analysisFlags = kAnalysisSpectrum;
    v.recordFlags = kMaskSilence;
    ResetSoftLevel(v);
    int at = -1;
    for (int i = 0; i < 16000 && at < 0; ++i)
        if (DetectSoftLevel(v, 0) == kEventSilence) at = i;
    EXPECT_EQ(at, 7999);
    v.recordFlags = kMaskVoiceLevel;
    at = -1;
    for (int i = 0; i < 8000 * 6 && at < 0; ++i)
        if (DetectSoftLevel(v, i % 2 ? 3000 : -3000) == kEventVoiceLevel) at = i;
    EXPECT_GT(at, 4 * 8000);  // above the silence volume for 4 s
    EXPECT_LT(at, 5 * 8000);
}

}  // namespace
}  // namespace voice

namespace voice {
namespace {

TEST(AonRegisters, TheTimingAndModeCommandsCarryTheTimesInTensOfMs) {
    AonTiming t;
    EXPECT_EQ(FormatAonTimingCommand(t, "&"), "AT&S113=20S112=10S116=0");
    t.snoopFlags = 0x1100;
    EXPECT_EQ(FormatAonTimingCommand(t, ""), "ATS113=20S112=10S116=4");
    EXPECT_EQ(FormatAonModeCommand(t, "E0"), "ATE0S111.2=1S70=1S73=20S74=10");
    t.snoopFlags = 0;
    EXPECT_EQ(FormatAonModeCommand(t, "E0"), "ATS111.2=0E0");
}

TEST_F(VoiceTest, TheRegistersAreSwitchedOffOnlyOnChipsThatHaveThem) {
    Load(kV253);
    EXPECT_EQ(DisableAonRegisters(v, false), 0);
    EXPECT_TRUE(port.commands.empty());
    v.profile.chipFlags |= kChipAonRegisters23;
    v.inVoiceClass = true;
    port.Answer("ATS111=0#CID=0#CLS=0", "\r\nOK\r\n");
    EXPECT_EQ(DisableAonRegisters(v, false), 0);
    EXPECT_FALSE(v.inVoiceClass);
}

TEST_F(VoiceTest, HandsetWaitsFollowTheLineEvents) {
    Load(kV253);
    port.Send("\r\nOFHK\r\n");
    EXPECT_EQ(WaitOffHook(v, 1000), 0);
    EXPECT_EQ(WaitOnHook(v, 500), 1);  // nobody puts it down
    port.Send("\r\nONHK\r\n");
    EXPECT_EQ(WaitOnHook(v, 500), 0);
    EXPECT_EQ(WaitOffHook(v, -1), 1);
}

}  // namespace
}  // namespace voice
