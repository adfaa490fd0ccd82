/*
 * Checks how the settings file becomes the settings of a line and of the engine. Two tables, one
 * for numbers and one for texts, pair a small file with the value a field must hold after
 * ReloadLineSettings, and run once for each of the two readers. The single tests after them cover
 * what a table row cannot show: a second read, a missing file, overrides by engine flags, the
 * common context, the start keys and the paths.
 */
#include "kxdrv32/core/settings/engine_settings.h"

#include <gtest/gtest.h>

#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/core/tests/engine_fixture.h"
#include "platform/paths/data_folders.h"

namespace {

using kxtest::EngineTest;

using Get = int64_t (*)(const LineContext&);
// The lambda captures nothing, which is what lets it become the plain function pointer Get. The
// field may carry an index, as in rings[0].
#define S(field) [](const LineContext& c) -> int64_t { return c.settings.field; }
// Reads the settings shared by the lines, so the line passed in is ignored.
#define W(field) [](const LineContext&) -> int64_t { return gEngine.settings.field; }

// One row: write the file, reload the line, compare one number. Several rows may use the same file
// to look at different fields, as Class=5 does: the class becomes 3 and a marker keeps the fact
// that 5 was asked for.
struct IntCase {
  // Shown with a failed check, since a loop over rows would otherwise not tell which one failed.
  const char* what;
  const char* ini;
  // Reads the field after the reload, from the line or from the engine's shared settings. Some
  // rows use a lambda of their own for values kept outside the settings, such as the demo flag or
  // the working copies of the voice modes.
  Get get;
  // The value after conversion, not the one in the file. Times are held in ticks, 18 to a second
  // and 1080 to a minute: WaitRingResetTime=2 gives 2160, and Hours=1 with Minutes=2 gives 64800 +
  // 2160 = 66960. EmulCIDTime is in milliseconds and is divided by 55: 265 gives 4, 1100 gives 20,
  // and 100 is first raised to 110 and gives 2. The snoop RecTime of 200000000 seconds would be
  // 3600000000 ticks, too many for 32 signed bits, so it is held at 0x7fff0000.
  int64_t expected;
};

// Written from the key tables by hand: the default of each key on an empty file, and the clamps
// and conversions the tables give for values read.
const IntCase kIntCases[] = {
    {"no Receive1: never answer", "", S(rings[0]), 99},
    {"WaitRingResetTime in minute ticks", "", S(waitRingResetTime), 30 * 1080},
    {"WaitRingResetTime read", "[Receive1]\r\nWaitRingResetTime=2\r\n", S(waitRingResetTime), 2160},
    {"Receive RecTime in second ticks", "", S(recTime[0]), 18},
    {"Send RecTime in second ticks", "[Send]\r\nRecTime=3\r\n", S(sendRecTime), 54},
    {"NoManualRecToOutLook", "", S(noManualRecToOutLook), 1},
    {"ShowFullNumber", "", S(showFullNumber), 1},
    {"TranslateNumber", "", S(translateNumber), 1},
    {"WaitAnswer", "", S(waitAnswer), 30},
    {"LineLocationID", "", S(lineLocationId), -1},
    {"MinSendRate default 4 gives code 0", "", S(minSendRate), 0},
    {"MinSendRate 2", "[Modem1]\r\nMinSendRate=2\r\n", S(minSendRate), 2},
    {"MinRecRate 102", "[Modem1]\r\nMinRecRate=102\r\n", S(minRecRate), 1},
    {"MaxSendRate 0 is no limit", "", S(maxSendRate), 0},
    {"MaxSendRate 1", "[Modem1]\r\nMaxSendRate=1\r\n", S(maxSendRate), 0x33},
    {"MaxRecRate 103", "[Modem1]\r\nMaxRecRate=103\r\n", S(maxRecRate), 0x32},
    {"Class default", "", S(faxClass), -1},
    {"Class 5 is 3", "[Modem1]\r\nClass=5\r\n", S(faxClass), 3},
    {"Class 5 marker", "[Modem1]\r\nClass=5\r\n", S(class21Marker), 1},
    {"Class 4 is 1", "[Modem1]\r\nClass=4\r\n", S(faxClass), 1},
    {"Class 4 marker", "[Modem1]\r\nClass=4\r\n", S(class10Marker), 1},
    {"Class 2 turns V.34 off", "[Modem1]\r\nClass=2\r\nV34FaxEnabled=1\r\n", S(v34FaxEnabled), 0},
    {"Class 3 keeps V.34", "[Modem1]\r\nClass=3\r\nV34FaxEnabled=1\r\n", S(v34FaxEnabled), 1},
    {"V.34 gives flow control 2", "[Modem1]\r\nClass=3\r\nV34FaxEnabled=1\r\n", S(effectiveFlowControl), 2},
    {"flow control default 1", "", S(effectiveFlowControl), 1},
    {"no voice chip gives flow control 2", "[Voice1]\r\nModemChip=0\r\n", S(faxFlowControl), 2},
    {"chip 160 gives flow control 2", "[Voice1]\r\nModemChip=160\r\n", S(effectiveFlowControl), 2},
    {"FaxFlowControl as given", "[MovraDrv1]\r\nFaxFlowControl=1\r\n[Voice1]\r\nModemChip=0\r\n", S(effectiveFlowControl), 1},
    {"G3ExEnableOut", "", S(g3ExEnableOut), 768},
    {"SpeakerVolume", "", S(speakerVolume), 3},
    {"SpeakerOffAfterConnect", "", S(speakerOffAfterConnect), 1},
    {"WaitConnect", "", S(waitConnect), 30},
    {"JPEGqualityOut", "", S(jpegQualityOut), 40},
    {"ColorTiffRecompression", "", S(colorTiffRecompression), 6},
    {"Convert2PDF forces recompression 6", "[MovraDrv]\r\nConvert2PDF=1\r\nColorTiffRecompression=3\r\n", S(colorTiffRecompression), 6},
    {"Convert2PDF sets page correction", "[MovraDrv]\r\nConvert2PDF=1\r\n", S(correctionInpFaxPage), 1},
    {"X", "", S(x), 20},
    {"Y", "", S(y), 40},
    {"dX", "", S(dX), 320},
    {"dY", "", S(dY), 380},
    {"tX follows X", "", S(tX), 40},
    {"tY follows Y", "", S(tY), 120},
    {"tdX", "", S(tdX), 240},
    {"tdY", "", S(tdY), 380},
    {"X right of the desktop moves to its left edge", "[MovraDrv1]\r\nX=5000\r\n", S(x), 0},
    {"dX wider than the desktop", "[MovraDrv1]\r\ndX=4000\r\n", S(dX), 1920},
    {"tX below -49 is X + 20", "[MovraDrv1]\r\nX=100\r\ntX=-60\r\n", S(tX), 120},
    {"tX kept", "[MovraDrv1]\r\ntX=-49\r\n", S(tX), -49},
    {"MaxPagesRep", "", S(maxPagesRep), 1},
    {"RTNQuality", "", S(rtnQuality), 50},
    {"TestQuality", "", S(testQuality), 25},
    {"FaxCarrierLossTimeout", "", S(faxCarrierLossTimeout), 10},
    {"ECMMaxRepInp", "", S(ecmMaxRepInp), 5},
    {"ECMMaxRepOut default", "", S(ecmMaxRepOut), 8},
    {"ECMMaxRepOut 0 is 4", "[MovraDrv1]\r\nECMMaxRepOut=0\r\n", S(ecmMaxRepOut), 4},
    {"ECMMaxRepOut 50 is 20", "[MovraDrv1]\r\nECMMaxRepOut=50\r\n", S(ecmMaxRepOut), 20},
    {"ProtocolSize default", "", S(protocolSize), 700},
    {"ProtocolSize 10 is 100", "[MovraDrv1]\r\nProtocolSize=10\r\n", S(protocolSize), 100},
    {"ProtocolSize 5000 is 3000", "[MovraDrv1]\r\nProtocolSize=5000\r\n", S(protocolSize), 3000},
    {"SchedAddSkipError per line", "[MovraDrv1]\r\nSchedAddSkipError=1\r\n", S(schedAddSkipError), 1},
    {"ResetSpeed 0 is 2400", "", S(resetSpeed), 2400},
    {"ResetSpeed 4", "[MovraDrv1]\r\nResetSpeed=4\r\n", S(resetSpeed), 115200},
    {"ResetSpeed 5", "[MovraDrv1]\r\nResetSpeed=5\r\n", S(resetSpeed), 128000},
    {"ResetSpeed 8", "[MovraDrv1]\r\nResetSpeed=8\r\n", S(resetSpeed), 460800},
    {"ResetSpeed 9 outside the table", "[MovraDrv1]\r\nResetSpeed=9\r\n", S(resetSpeed), 2400},
    {"ResetSpeedAsTAPI", "", S(resetSpeedAsTapi), 1},
    {"ModemCmdPause default", "", S(modemCmdPause), 20},
    {"ModemCmdPause 600 is 20", "[MovraDrv1]\r\nModemCmdPause=600\r\n", S(modemCmdPause), 20},
    {"ModemCmdPause 300", "[MovraDrv1]\r\nModemCmdPause=300\r\n", S(modemCmdPause), 300},
    {"FirstLine", "", S(firstLine), 1},
    {"MaxPhoneLen", "", S(maxPhoneLen), 39},
    {"AonCalls off without voice functions", "", S(aonCalls), 0},
    {"AonCalls with voice functions", "[Voice1]\r\nUseKXFunctions=1\r\n", S(aonCalls), 7},
    {"IgnoreCIDMessages", "", S(ignoreCidMessages), 1},
    {"EmulCIDTime 265 ms", "", S(emulCidTime), 265 / 55},
    {"EmulCIDTime 100 ms is 110", "[MovraDrv1]\r\nEmulCIDTime=100\r\n", S(emulCidTime), 2},
    {"EmulCIDTime 1100 ms", "[MovraDrv1]\r\nEmulCIDTime=1100\r\n", S(emulCidTime), 20},
    {"AonQuality", "", S(aonQuality), -1},
    {"AonTime1", "", S(aonTime1), 200},
    {"AonTime1 negative is 0", "[MovraDrv1]\r\nAonTime1=-5\r\n", S(aonTime1), 0},
    {"AonTime2 negative is 0", "[MovraDrv1]\r\nAonTime2=-5\r\n", S(aonTime2), 0},
    {"AonTime3 negative sets AonTime1", "[MovraDrv1]\r\nAonTime3=-1\r\n", S(aonTime1), 500},
    {"AonTime4", "", S(aonTime4), 2000},
    {"AonFreq", "", S(aonFreq), 425},
    {"AonPause", "", S(aonPause), 3000},
    {"ToneType 15 follows AonType", "[MovraDrv1]\r\nAonType=2\r\n", S(toneType), 2},
    {"ToneType as given", "[MovraDrv1]\r\nToneType=4\r\n", S(toneType), 4},
    {"AonGain 192", "", S(aonGain), 64},
    {"AonGain 0", "[MovraDrv1]\r\nAonGain=0\r\n", S(aonGain), 256},
    {"AonGain 300", "[MovraDrv1]\r\nAonGain=300\r\n", S(aonGain), 1},
    {"AonModemFormat follows AonUseModemSetting", "[MovraDrv1]\r\nAonUseModemSetting=3\r\n", S(aonModemFormat), 3},
    {"AonNumberLength default", "", S(aonNumberLength), 8},
    {"AonNumberLength 4 is 7", "[MovraDrv1]\r\nAonNumberLength=4\r\n", S(aonNumberLength), 8},
    {"AonNumberLength 6", "[MovraDrv1]\r\nAonNumberLength=6\r\n", S(aonNumberLength), 7},
    {"AonLevel", "", S(aonLevel), 60},
    {"WithoutAonPause", "", S(withoutAonPause), 36},
    {"MinRecTime", "", S(minRecTime), 4},
    {"SilenceVol", "", S(silenceVol), 50},
    {"SilenceVol 0 is 1", "[MovraDrv1]\r\nSilenceVol=0\r\n", S(silenceVol), 1},
    {"SilenceLen", "", S(silenceLen), 200},
    {"InputLevel 10", "[MovraDrv1]\r\nInputLevel=10\r\n", S(inputLevel), 2},
    {"InputLevel 1", "[MovraDrv1]\r\nInputLevel=1\r\n", S(inputLevel), 1},
    {"AnalisGain", "", S(analisGain), 3},
    {"AnalisGain 9 is 7", "[MovraDrv1]\r\nAnalisGain=9\r\n", S(analisGain), 7},
    {"ToneDigitLen", "", S(toneDigitLen), 100},
    {"HookFlashLen", "", S(hookFlashLen), 100},
    {"AutoCorrection nonzero is 2048", "[Receive1]\r\nAutoCorrection=5\r\n", S(autoCorrection), 2048},
    {"HandoffParam bit 0 clear keeps bit 2", "[Receive1]\r\nHandoffParam=6\r\n", S(handoffParam), 4},
    {"HandoffParam bit 0 set", "[Receive1]\r\nHandoffParam=7\r\n", S(handoffParam), 7},
    {"DirectAcceptRingMode clears AcceptRingMode", "[Receive1]\r\nAcceptRingMode=5\r\nDirectAcceptRingMode=2\r\n", S(acceptRingMode), 0},
    {"AcceptRingMode kept", "[Receive1]\r\nAcceptRingMode=5\r\n", S(acceptRingMode), 5},
    {"Hours and Minutes", "[Voice]\r\nHours=1\r\nMinutes=2\r\n", S(voiceTimeLimit), 64800 + 2160},
    {"Minutes default", "", S(voiceTimeLimit), 30 * 1080},
    {"SpeakToneLen", "", S(speakToneLen), 165},
    {"RecToneLen", "", S(recToneLen), 220},
    {"SpeakAon nonzero is 1", "[Voice1]\r\nSpeakAon=5\r\n", S(speakAon), 1},
    {"SpeakAonTimes 0 is 1", "", S(speakAonTimes), 1},
    {"SpeakOnlyAllowed", "", S(speakOnlyAllowed), 1},
    {"ModemChip", "", S(modemChip), -1},
    {"WLevel", "", S(wLevel), 50},
    {"WQuality", "", S(wQuality), 1},
    {"QualityM second copy", "[Voice1]\r\nQualityM=3\r\n", S(qualityM2), 3},
    {"WavFormat", "", S(wavFormat), 2},
    {"Time_men", "", S(timeMen), 52},
    {"NHBELL", "", S(nhBell), 5},
    {"DownerAnalisTime", "", S(downerAnalisTime), 45},
    {"Snoop AonTime1", "", S(snoopAonTime1), 60},
    {"Snoop AonRetries", "", S(snoopAonRetries), 4},
    {"Snoop RecTime", "", S(snoopRecTime), 64800},
    {"Snoop RecTime overflow", "[Snoop1]\r\nRecTime=200000000\r\n", S(snoopRecTime), 0x7fff0000},
    {"OutPause", "", S(outPause), 7},
    {"MaxRingPause", "", S(maxRingPause), 9},
    {"Snoop SilenceVol", "", S(snoopSilenceVol), 30},
    {"Snoop SilenceLen", "", S(snoopSilenceLen), 9},
    {"PulseVol", "", S(pulseVol), 1200},
    {"RingFreq", "", S(ringFreq), 120},
    {"Snoop ShowAonPanel is 3 x Voice", "[Voice1]\r\nShowAonPanel=2\r\n", S(snoopShowAonPanel), 6},
    {"Snoop SpeakAon is 3 x Voice", "[Voice1]\r\nSpeakAon=4\r\n", S(snoopSpeakAon), 3},
    {"SnoopMode bit 3 alone is 0", "[Snoop1]\r\nSnoopMode=8\r\n[Voice1]\r\nUseKXFunctions=1\r\n", S(snoopMode), 0},
    {"SnoopMode bit 11 needs bit 8", "[Snoop1]\r\nSnoopMode=2057\r\n[Voice1]\r\nUseKXFunctions=1\r\n", S(snoopMode), 9},
    {"SnoopMode 0x808 without a watch is 0", "[Snoop1]\r\nSnoopMode=2056\r\n[Voice1]\r\nUseKXFunctions=1\r\n", S(snoopMode), 0},
    {"SnoopMode 0x908 loses bit 3", "[Snoop1]\r\nSnoopMode=2312\r\n[Voice1]\r\nUseKXFunctions=1\r\n", S(snoopMode), 0x900},
    {"SnoopMode 0x909 stays", "[Snoop1]\r\nSnoopMode=2313\r\n[Voice1]\r\nUseKXFunctions=1\r\n", S(snoopMode), 0x909},
    {"SnoopMode bit 17 with chip 35", "[Snoop1]\r\nSnoopMode=131073\r\n[Voice1]\r\nUseKXFunctions=1\r\nModemChip=35\r\n", S(snoopMode), 131073},
    {"SnoopMode bit 17 other chip", "[Snoop1]\r\nSnoopMode=131073\r\n[Voice1]\r\nUseKXFunctions=1\r\n", S(snoopMode), 1},
    {"SnoopMode off without voice functions", "[Snoop1]\r\nSnoopMode=1\r\n", S(snoopMode), 0},
    {"no voice chip: ModemChip 0", "[Voice1]\r\nModemChip=0\r\nUseKXFunctions=1\r\n", S(modemChip), 0},
    {"TTS Version", "", S(ttsVersion), 5},
    {"TTS digalo voice", "[TTS1]\r\nName=Digalo Voice\r\n", S(ttsOptions), 0x10},
    {"TarvoProIndepAonRings", "", S(tarvoProIndepAonRings), 3},
    {"TarvoProLCDlight", "", S(tarvoProLcdLight), 2},
    {"USRMaxRing", "", S(usrMaxRing), 3},
    {"USResetTime kept", "[ModemFeatures1]\r\nUSResetTime=77\r\n", S(usResetTime), 77},
    {"ShortHeader first field", "[User]\r\nShortHeader=23\r\n", S(headerLayout1), 3},
    {"ShortHeader second field", "[User]\r\nShortHeader=23\r\n", S(headerLayout2), 1},
    {"ShortHeader flag", "[User]\r\nShortHeader=23\r\n", S(headerShortFlag), 1},
    {"Options answer flag", "[Send1]\r\nOptions=2\r\n", S(answerSetupFlag), 1},
    {"Options call flag", "[Send1]\r\nOptions=2\r\n", S(callSetupFlag), 0},
    {"EngineLogMaxSize default", "", W(engineLogMaxSize), 1024},
    {"EngineLogMaxSize 100000", "[User]\r\nEngineLogMaxSize=100000\r\n", W(engineLogMaxSize), 32768},
    {"EngineLogMaxSize 5", "[User]\r\nEngineLogMaxSize=5\r\n", W(engineLogMaxSize), 128},
    {"SMTPLogMaxSize default", "", W(smtpLogMaxSize), 512},
    {"SMTPLogMaxSize 1", "[User]\r\nSMTPLogMaxSize=1\r\n", W(smtpLogMaxSize), 32},
    {"Interval", "", W(interval), 1},
    {"NErXX", "", W(nErXX), 1},
    {"HeaderDateFormat day first", "", W(headerDateOrder), 'E'},
    {"HeaderDateFormat month first", "[Send]\r\nHeaderDateFormat=MM/dd/yy\r\n", W(headerDateOrder), 'A'},
    {"RTNSpeedReduction", "", W(rtnSpeedReduction), 1},
    {"BlinkIcon", "", W(blinkIcon), 1},
    {"MemoryRestart", "", W(memoryRestart), 15},
    {"DRRingsPause", "", W(drRingsPause), 13},
    {"DRIgnoreRingsMsg", "", W(drIgnoreRingsMsg), 1},
    {"DisplayColor", "", W(displayColor), 10398090},
    {"DisplayPen", "", W(displayPen), 4210752},
    {"SpeakTone", "", W(speakTone), 1900},
    {"RecTone", "", W(recTone), 950},
    {"EMailRepInterval", "", W(eMailRepInterval), 30},
    {"EMailMaxAtt", "", W(eMailMaxAtt), 2},
    {"SMTPPort", "", W(smtpPort), 25},
    {"MinDronDrof third number", "[MovraDrv]\r\nMinDronDrof=A:1,2,3\r\n", W(minDronDrof[2]), 3},
    {"received fax format", "", [](const LineContext&) -> int64_t { return gEngine.receivedFaxFormat; }, 2},
    {"Demo sets the line's demo flag", "[MovraDrv1]\r\nDemo=1\r\n", [](const LineContext& c) -> int64_t { return c.demo; }, 1},
    {"ScheduleOn", "[Send1]\r\nScheduleOn=1\r\n", [](const LineContext& c) -> int64_t { return c.scheduleOn; }, 1},
    {"voice flag from ModemChip", "", [](const LineContext& c) -> int64_t { return c.voiceFlag; }, 1},
    {"no voice flag for chip 0", "[Voice1]\r\nModemChip=0\r\n", [](const LineContext& c) -> int64_t { return c.voiceFlag; }, 0},
    {"working copy of VoiceRecDirect above 3", "[Voice1]\r\nVoiceRecDirect=5\r\n", [](const LineContext& c) -> int64_t { return c.voiceRecDirectInUse; }, 0},
    {"working copy of VoicePlayDirect", "[Voice1]\r\nVoicePlayDirect=2\r\n", [](const LineContext& c) -> int64_t { return c.voicePlayDirectInUse; }, 2},
    {"HeaderLanguage of a Russian user", "", S(headerLanguage), 0},
    {"HeaderLanguage follows an English user", "[User]\r\nLanguage=English\r\n", S(headerLanguage), 1},
    {"HeaderLanguage the user chose stays", "[User]\r\nLanguage=English\r\nHeaderLanguage=0\r\n", S(headerLanguage), 0},
    // Rings and ring types.
    {"Rings count", "[Receive1]\r\nRings=4\r\n", S(rings[0]), 4},
    {"Rings 0 is never", "[Receive1]\r\nRings=0\r\n", S(rings[0]), 99},
    {"Rings with a closed time table", "[Receive1]\r\nRings=3:2;5\r\n", S(rings[0]), 5},
    {"Rings with only a closed time table", "[Receive1]\r\nRings=3:2\r\n", S(rings[0]), 99},
    {"Rings key with blanks before =", "[Receive1]\r\nRings   =4\r\n", S(rings[0]), 4},
    {"Rings only in a second section of the name", "[Receive1]\r\nAutoReceive=1\r\n[Receive1]\r\nRings=4\r\n", S(rings[0]), 99},
    {"RingsA absent inherits Rings", "[Receive1]\r\nRings=4\r\n[Voice1]\r\nUseDistRingParA=1\r\nUseKXFunctions=1\r\nAnswerModeA=16\r\n", S(rings[1]), 4},
    {"RingsA own count", "[Receive1]\r\nRings=4\r\nRingsA=6\r\n[Voice1]\r\nUseDistRingParA=1\r\nUseKXFunctions=1\r\nAnswerModeA=16\r\n", S(rings[1]), 6},
    {"UseDistRingParA 0 copies the base", "[Receive1]\r\nRings=4\r\nRingsA=6\r\n[Voice1]\r\nUseKXFunctions=1\r\nAnswerMode=17\r\n", S(rings[1]), 4},
    {"a type with nothing to answer never answers", "[Receive1]\r\nRings=4\r\nRingsA=6\r\n[Voice1]\r\nUseDistRingParA=1\r\n", S(rings[1]), 99},
    {"pCID with nothing to answer never answers", "[Receive1]\r\nRings=3\r\n[MovraDrv1]\r\npCID=1\r\nAonCalls=0\r\n[Voice1]\r\nUseKXFunctions=1\r\nAnswerMode=1\r\n", S(rings[0]), 99},
    {"pCID with a greeting answers", "[Receive1]\r\nRings=3\r\n[MovraDrv1]\r\npCID=1\r\nAonCalls=0\r\n[Voice1]\r\nUseKXFunctions=1\r\nAnswerMode=5\r\nAnswRepl=hello.wav\r\n", S(rings[0]), 3},
    {"AnswerMode without bit 0 keeps bits 5 and 6", "[Voice1]\r\nUseKXFunctions=1\r\nAnswerMode=70\r\n", S(answerMode[0]), 0x40},
    {"AnswerMode bit 6 makes AonType 3", "[Voice1]\r\nUseKXFunctions=1\r\nAnswerMode=70\r\n", S(aonType), 3},
    {"AnswerMode greeting bit needs a greeting", "[Voice1]\r\nUseKXFunctions=1\r\nAnswerMode=5\r\n", S(answerMode[0]), 1},
    {"VoiceSend without bit 0 is 0", "[Voice1]\r\nUseKXFunctions=1\r\nVoiceSend=4\r\nIntroFaxRepl=a.wav\r\n", S(voiceSend), 0},
    {"VoiceSend kept with its greeting", "[Voice1]\r\nUseKXFunctions=1\r\nVoiceSend=5\r\nIntroFaxRepl=a.wav\r\n", S(voiceSend), 5},
    {"VoiceSend off without voice functions", "[Voice1]\r\nVoiceSend=5\r\nIntroFaxRepl=a.wav\r\n", S(voiceSend), 0},
    {"DirectToScriptB inherits", "[Receive1]\r\nDirectToScript=1\r\n[Voice1]\r\nUseKXFunctions=1\r\n", S(directToScript[2]), 1},
    {"RecTimeC inherits in ticks", "[Receive1]\r\nRecTime=2\r\n", S(recTime[3]), 36},
    {"RecTimeD own value", "[Receive1]\r\nRecTime=2\r\nRecTimeD=3\r\n", S(recTime[4]), 54},
    {"Company in 1251 is cut to 79 characters",
     "[User]\r\nCompany=ООООООООООООООООООООООООООООООООООООООООООООООООООООООООООООООООООООООООООООООООООООООООООООООООООО\r\n",
     [](const LineContext& c) -> int64_t { return static_cast<int64_t>(c.settings.company.size()); }, 79 * 2},
};

#undef S
#undef W

// Both readers read the same keys with the same conversions.
class ReaderTest : public EngineTest, public ::testing::WithParamInterface<int> {};

// Several rows depend on two keys at once, so a change to one conversion can break a row named
// after another key. tX is the left edge X plus 20 unless the file gives -49 or more: X=100 with
// tX=-60 gives 120, while tX=-49 stays. Voice keys count only with UseKXFunctions=1, which is why
// many files carry it; without it VoiceSend=5 and SnoopMode=1 both end as 0.
TEST_P(ReaderTest, KeysTakeTheirDefaultsAndConversions) {
  // SnoopMode shows why the bits are settled in order. Bit 11 needs bit 8, and bit 3 needs bit 0.
  // 2057 is 0x809: bit 11 goes for lack of bit 8 and 9 is left. 2056 is 0x808: bit 11 goes, then
  // bit 3 stands alone and goes too, leaving 0. 2312 is 0x908: bit 11 has its bit 8, but bit 3 has
  // no bit 0, so 0x900 is left. 2313 is 0x909 and stays whole.
  for (const IntCase& c : kIntCases) {
    // AonGain is stored as 256 minus the value: 192 gives 64, 0 gives 256, and 300 is first cut to
    // 255 and gives 1. AonNumberLength is stored one higher: 6 gives 7, while 4 is too short,
    // counts as 7 and gives 8.
    SCOPED_TRACE(c.what);
    // A new line for every row, so no value of the row before can pass for a default. The
    // parameter picks the reader.
    LineContext* ctx = FreshLine(c.ini, GetParam());
    // Rings are settled here as well. "3:2;5" means 3 rings while time table 2 is open and 5
    // otherwise; with the table closed it gives 5, and "3:2" alone gives 99, the count that stands
    // for never answering. A ring type without its own count takes the base one, but a type that
    // has nothing to answer with gets 99 even if it has a count.
    ReloadLineSettings(ctx);
    // Greeting bits hold only with a greeting named: AnswerMode=5 is bits 0 and 2, and without
    // AnswRepl it comes back as 1. With bit 0 clear only bits 5 and 6 survive, so 70, which is 64
    // + 4 + 2, becomes 0x40. HandoffParam follows a similar rule: 6 lacks bit 0 and keeps only its
    // bit 2, giving 4, while 7 stays.
    EXPECT_EQ(c.get(*ctx), c.expected);
  }
}

// 1 is the reader that works in memory and 0 the profile reader, the same numbers as in the
// FastIniRead setting. The names replace them in the test output.
INSTANTIATE_TEST_SUITE_P(BothReaders, ReaderTest, ::testing::Values(1, 0),
                         [](const auto& info) { return info.param ? "InMemory" : "Profile"; });

// The same kind of row for texts. It is a type of its own because the expected value may hold a
// placeholder that is filled in at run time.
struct TextCase {
  const char* what;
  const char* ini;
  // Returns a copy, so the text compared does not depend on the settings staying as they are.
  std::string (*get)(const LineContext&);
  std::string expected;  // "<data>" stands for the data folder
};

// The return type is deduced without a reference, so the string is copied out of the settings.
#define T(field) [](const LineContext& c) { return c.settings.field; }
// Many texts are emptied unless another key switches them on, which spares the users of the text a
// second check: ScriptID needs ScriptOn, PollingFile needs PollingOn, and a greeting needs bit 2
// of AnswerMode. Sound24 needs BeepAfterSend and its bit in SoundMask. 8388608 is bit 23, which
// keeps Sound24 but not Sound25. ScriptIDA inherits its text yet not the switch, so it ends empty.
const TextCase kTextCases[] = {
    {"RecFile default", "", T(recFile), "f0000001.kxf"},
    {"WavFile default", "", T(wavFile), "v0000001.wav"},
    {"RecFile with digits kept", "[Receive]\r\nRecFile=f0000042.kxf\r\n", T(recFile), "f0000042.kxf"},
    {"RecFile without seven digits", "[Receive]\r\nRecFile=fA000042.kxf\r\n", T(recFile), "f0000001.kxf"},
    {"RecFile empty", "[Receive]\r\nRecFile=\r\n", T(recFile), "f0000001.kxf"},
    {"receive folder default", "", T(recPath), "<data>In/"},
    {"receive folder gets its slash", "[Receive1]\r\nRecPath=/srv/fax\r\n", T(recPath), "/srv/fax/"},
    {"DateFormat", "", [](const LineContext&) { return gEngine.settings.dateFormat; }, "dd-MM-yyyy"},
    {"Title", "", [](const LineContext&) { return gEngine.settings.title; }, "MovraFax & Voice"},
    {"WaitDialtoneChars", "", T(waitDialtoneChars), "W"},
    {"HandSend default", "", T(handSend), "ATX3D"},
    {"HandSend empty gives the default", "[MovraDrv1]\r\nHandSend=\r\n", T(handSend), "ATX3D"},
    {"AdaptiveAnswerEnable", "", T(adaptiveAnswerEnable), "AT+FAA=1"},
    {"AdaptiveAnswer1Enable", "", T(adaptiveAnswer1Enable), "AT+FAE=1"},
    {"AONDGroup", "", T(aondGroup), "322"},
    {"SpeakTone text", "[Voice]\r\nSpeakTone=1000\r\n", [](const LineContext&) { return gEngine.settings.speakToneText; }, "-1000"},
    {"TTS number", "", T(ttsNumber), "номер"},
    {"TTS nonumber", "", T(ttsNoNumber), "не определён"},
    {"TTS refrain", "", T(ttsRefrain), "%DWeek, %Time, %NP"},
    {"TTS number of an English user", "[User]\r\nLanguage=English\r\n", T(ttsNumber), "number"},
    {"TTS nonumber of an English user", "[User]\r\nLanguage=English\r\n", T(ttsNoNumber), "not identified"},
    {"TTS newfaxin of an English user", "[User]\r\nLanguage=English\r\n", T(ttsNewFaxIn), "new faxes: %d"},
    {"TTS text an English user wrote stays", "[User]\r\nLanguage=English\r\n[TTS1]\r\nnumber=phone\r\n", T(ttsNumber), "phone"},
    {"Company in 1251", "[User]\r\nCompany=Рога и копыта\r\n", T(company), "Рога и копыта"},
    {"phone per line", "[User1]\r\nphone=+7 495 1234567\r\n[User2]\r\nphone=1\r\n", T(phone), "+7 495 1234567"},
    {"ModemName with the suffix", "[Modem1]\r\nModemName_2k=USB Modem\r\nModemName=Old\r\n", T(modemName), "USB Modem"},
    {"ModemName emptied on a COM port", "[Modem1]\r\nCOMPort=3\r\nModemName_2k=USB Modem\r\n", T(modemName), ""},
    {"PollingFile emptied without polling", "[Send1]\r\nPollingFile=poll.tif\r\n", T(pollingFile), ""},
    {"PollingFile with polling", "[Send1]\r\nPollingOn=1\r\nPollingFile=poll.tif\r\n", T(pollingFile), "poll.tif"},
    {"ScriptID emptied when off", "[Receive1]\r\nScriptID=menu.kxa\r\n", T(scriptId[0]), ""},
    {"ScriptID on", "[Receive1]\r\nScriptID=menu.kxa\r\nScriptOn=1\r\n", T(scriptId[0]), "menu.kxa"},
    {"ScriptIDA inherits but ScriptOnA defaults to 0", "[Receive1]\r\nScriptID=menu.kxa\r\nScriptOn=1\r\n[Voice1]\r\nUseDistRingParA=1\r\n", T(scriptId[1]), ""},
    {"Sound24 kept with its bit", "[Sounds]\r\nSound24=ring.wav\r\n[Send1]\r\nBeepAfterSend=1\r\n[History]\r\nSoundMask=8388608\r\n", T(sound[0]), "ring.wav"},
    {"Sound24 emptied without BeepAfterSend", "[Sounds]\r\nSound24=ring.wav\r\n[History]\r\nSoundMask=8388608\r\n", T(sound[0]), ""},
    {"Sound25 emptied without its bit", "[Sounds]\r\nSound25=ring.wav\r\n[Send1]\r\nBeepAfterSend=1\r\n[History]\r\nSoundMask=8388608\r\n", T(sound[1]), ""},
    {"greeting kept with bit 2", "[Voice1]\r\nUseKXFunctions=1\r\nAnswerMode=5\r\nAnswRepl=hello.wav\r\n", T(answRepl[0]), "hello.wav"},
    {"greeting emptied without bit 2", "[Voice1]\r\nUseKXFunctions=1\r\nAnswerMode=1\r\nAnswRepl=hello.wav\r\n", T(answRepl[0]), ""},
};

#undef T

// A text that breaks the form of its key falls back to the default: "fA000042.kxf" has six digits
// where seven are needed, so the first file name is used. An empty HandSend gives its default as
// well. Language changes the default texts but leaves alone those the user wrote, as with
// number=phone.
TEST_P(ReaderTest, TextKeysTakeTheirDefaultsAndRules) {
  for (const TextCase& c : kTextCases) {
    SCOPED_TRACE(c.what);
    // The files are written here with Cyrillic text as the Windows code page 1251 would hold it,
    // and the settings keep UTF-8. That is why the company of 79 characters in the number table
    // measures 79 * 2 bytes.
    LineContext* ctx = FreshLine(c.ini, GetParam());
    ReloadLineSettings(ctx);
    std::string expected = c.expected;
    // The marker is six characters long, so substr(6) leaves "In/". The data folder is known only
    // at run time and already ends in a slash, so the parts are simply joined.
    if (expected.rfind("<data>", 0) == 0) expected = gEngine.dataFolder + expected.substr(6);
    EXPECT_EQ(c.get(*ctx), expected);
  }
}

// One file is read twice, and only the choice of reader differs. This is the exception to the rule
// that both readers give the same result, so these two keys cannot stand in the shared table.
TEST_F(EngineTest, OnlyTheInMemoryReaderReadsPreloadingAndSmtpSsl) {
  WriteIni("[MovraDrv]\r\nPreloading=1\r\n[EMail]\r\nSMTPSSL=1\r\n");
  LineContext* ctx = OneLine();
  gEngine.settings.fastIniRead = 0;
  ReloadLineSettings(ctx);
  // The file says 1 for both keys; 0 shows that the profile reader passes them by.
  EXPECT_EQ(gEngine.settings.preloading, 0);
  EXPECT_EQ(gEngine.settings.smtpSsl, 0);
  gEngine.settings.fastIniRead = 1;
  ReloadLineSettings(ctx);
  // The same file and line now give 1, so the zeros above came from the reader and not from the
  // text.
  EXPECT_EQ(gEngine.settings.preloading, 1);
  EXPECT_EQ(gEngine.settings.smtpSsl, 1);
}

TEST_F(EngineTest, RingsFollowTheTimeTablesOpenNow) {
  // Static, so the lambdas can use it without a capture and follow its change between the calls.
  static bool open = false;
  // Table 2 is closed, so the part "3:2" does not apply and the plain 5 after the semicolon does.
  EXPECT_EQ(ParseRingsText("3:2;5", [](int table) { return open && table == 2; }), 5);
  open = true;
  EXPECT_EQ(ParseRingsText("3:2;5", [](int table) { return open && table == 2; }), 3);
  // Table 0 stands for no table at all: the count holds at any time, and the missing callback is
  // not needed.
  EXPECT_EQ(ParseRingsText("3:0;5", nullptr), 3);
  EXPECT_EQ(ParseRingsText("", nullptr), 99);
  // A negative count means never, the same as no text.
  EXPECT_EQ(ParseRingsText("-2", nullptr), 99);
}

// The counter in memory may be ahead of the file, so a reload takes the file's number only when it
// is higher.
TEST_F(EngineTest, MessageCountersNeverGoDownOnAReRead) {
  WriteIni("[Receive]\r\nRecordNumber=50\r\nWavRecordNumber=9\r\n");
  LineContext* ctx = OneLine();
  ReloadLineSettings(ctx);
  EXPECT_EQ(gEngine.recordNumber, 50u);
  EXPECT_EQ(gEngine.wavRecordNumber, 9u);
  // 10 is below the 50 already held, and WavRecordNumber is now absent. Neither may pull its
  // counter back: 50 and 9 stay.
  WriteIni("[Receive]\r\nRecordNumber=10\r\n");
  ReloadLineSettings(ctx);
  EXPECT_EQ(gEngine.recordNumber, 50u);
  EXPECT_EQ(gEngine.wavRecordNumber, 9u);
}

TEST_F(EngineTest, PrivateTestNumberOverridesTheModem) {
  WriteIni("[EMail]\r\nEMailOption=1\r\n[Send1]\r\nScheduleOn=1\r\n");
  // Set before the reload, because the overrides are applied while the settings are read.
  gEngine.privateTestNumber = 2219;
  LineContext* ctx = OneLine();
  ReloadLineSettings(ctx);
  EXPECT_EQ(ctx->settings.modemChip, -1);
  EXPECT_EQ(ctx->voiceFlag, 1);
  // The file has no AutoReceive, so the 1 comes from the test number. The schedule and the mail
  // option go the other way: the file asks for 1 and the result is 0.
  EXPECT_EQ(ctx->settings.autoReceive, 1);
  EXPECT_EQ(ctx->scheduleOn, 0);
  EXPECT_EQ(ctx->settings.faxClass, 2);
  EXPECT_EQ(ctx->settings.comPort, 2);
  EXPECT_EQ(gEngine.settings.eMailOption, 0);
}

// Both keys are 1 in the file, so the zeros can only come from the restart flag. It must be up
// before the reload to count.
TEST_F(EngineTest, PendingRestartSwitchesAnsweringAndScheduleOff) {
  WriteIni("[Receive1]\r\nAutoReceive=1\r\n[Send1]\r\nScheduleOn=1\r\n");
  gEngine.restartFlag = 1;
  LineContext* ctx = OneLine();
  ReloadLineSettings(ctx);
  EXPECT_EQ(ctx->settings.autoReceive, 0);
  EXPECT_EQ(ctx->scheduleOn, 0);
}

TEST_F(EngineTest, UnreadableFileKeepsSettingsReadBefore) {
  WriteIni("[Receive1]\r\nAutoReceive=1\r\nRings=2\r\n");
  LineContext* ctx = OneLine();
  ReloadLineSettings(ctx);
  // Stops the test if the first read did not work, since the checks after the removal would then
  // prove nothing.
  ASSERT_EQ(ctx->settings.rings[0], 2);
  // With defaults in their place the values would be 0 for AutoReceive and 99 for Rings. The line
  // must go on answering after 2 rings instead.
  std::filesystem::remove(Path("movrafax.ini"));
  ReloadLineSettings(ctx);
  EXPECT_EQ(ctx->settings.autoReceive, 1);
  EXPECT_EQ(ctx->settings.rings[0], 2);
}

// The other half of the rule above: a line that has read nothing yet has no values to keep, so a
// missing file gives it the defaults.
TEST_F(EngineTest, MissingFileGivesANewLineTheDefaults) {
  LineContext* ctx = OneLine();
  ReloadLineSettings(ctx);
  EXPECT_EQ(ctx->settings.rings[0], 99);
  EXPECT_EQ(ctx->settings.autoReceive, 0);
  EXPECT_EQ(ctx->settings.protocolSize, 700);
}

TEST_F(EngineTest, CommonContextLogsWhenAnyLineLogs) {
  WriteIni("[Modem2]\r\nProtocol=1\r\n[MovraDrv1]\r\nFullProtocol=2\r\n[MovraDrv2]\r\nFullProtocol=4\r\n");
  Lines(2, 3);
  for (int line : {1, 2, 0}) ReloadLineSettings(gEngine.contexts[line]);
  EXPECT_EQ(gEngine.contexts[0]->settings.protocol, 1);
  EXPECT_EQ(gEngine.contexts[0]->settings.fullProtocol, 6);
}

TEST_F(EngineTest, ScheduleSwitchLogsItsChanges) {
  LineContext* ctx = OneLine();
  ctx->settings.protocolSize = 100;
  // The ring must exist before the switch is used, or there would be no place for the lines read
  // back below.
  AllocLogRing(ctx);
  // A leftover time from before. Switching on clears it, so the schedule does not wait for an old
  // moment.
  ctx->scheduleNextJobTime = 1234;
  SetScheduleOn(ctx, 1);
  EXPECT_EQ(ctx->scheduleNextJobTime, 0u);
  // The schedule is on already, so this call logs nothing: three calls leave two lines.
  SetScheduleOn(ctx, 1);
  SetScheduleOn(ctx, 0);
  std::vector<std::string> lines = LogRingLines(ctx);
  // Stops here if the count is wrong, as the next checks index both lines.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("# - Scheduler On -"), std::string::npos);
  EXPECT_NE(lines[1].find("# - Scheduler Off -"), std::string::npos);
}

TEST_F(EngineTest, StartKeysTakeTheirDefaults) {
  // No file exists yet and no line has been made: the start keys are read straight into the
  // engine's settings.
  ReadStartSettings();
  EXPECT_EQ(gEngine.settings.ntService, 0);
  EXPECT_EQ(gEngine.settings.fastIniRead, 1);
  // The default mask has its low sixteen bits set. The file below gives 5, which leaves only bits
  // 0 and 2.
  EXPECT_EQ(gEngine.settings.linesMask, 0xffff);
  EXPECT_EQ(gEngine.settings.anotherShow, 2);
  WriteIni("[MovraDrv]\r\nNTService=3\r\nLinesMask=5\r\nFastIniRead=0\r\n[User]\r\nAutoRun=1\r\n");
  // A second read replaces the defaults of the first, so these keys do not stick at the value
  // first seen.
  ReadStartSettings();
  EXPECT_EQ(gEngine.settings.ntService, 3);
  EXPECT_EQ(gEngine.settings.linesMask, 5);
  EXPECT_EQ(gEngine.settings.fastIniRead, 0);
  EXPECT_EQ(gEngine.settings.autoRun, 1);
}

TEST_F(EngineTest, PathsBuildOnTheFolders) {
  // The folder must end in a slash, because the name is added to it as it stands.
  gEngine.programFolder = "/opt/movrafax/";
  EXPECT_EQ(ProgramFilePath("kxaview"), "/opt/movrafax/kxaview");
  EXPECT_EQ(DataFilePath(platform::kLogsFolderName, "LOG_C.TXT"), gEngine.dataFolder + "Logs/LOG_C.TXT");
  // A folder path keeps its closing slash, so a file name can follow directly. This check must run
  // before the folder "in" is made below, while the standard spelling is still the one returned.
  EXPECT_EQ(DataFolderPath(platform::kInFolderName), gEngine.dataFolder + "In/");
  EXPECT_EQ(SettingsFilePath(), gEngine.dataFolder + "movrafax.ini");
  // A folder of another spelling that the user has is the one used.
  std::filesystem::create_directories(gEngine.dataFolder + "in");
  // The folder on disk now differs from the standard name only in the case of a letter, and its
  // own spelling is returned. On a system that tells the two apart, "In/" would be a second folder
  // beside the user's.
  EXPECT_EQ(DataFolderPath(platform::kInFolderName), gEngine.dataFolder + "in/");
}

}  // namespace
