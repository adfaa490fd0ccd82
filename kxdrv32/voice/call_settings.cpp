/*
 * Turns the stored settings of a line, and a few engine-wide ones, into the structures that
 * dialling, waiting for a call, voice, the answering machine and AON work from. The loaders start
 * from a default-constructed result, overwrite it field by field and return it by value, so they
 * share no state and can run in any order. Integer switches become bools, and a setting that must
 * be positive to count leaves the structure's default in place when it is zero or negative.
 * TakeProfileCallerIdFormat differs: it completes an existing format with the keyword and
 * separator that LoadWaitSettings does not set.
 */
#include "kxdrv32/voice/call_settings.h"

#include <algorithm>

#include "kxdrv32/core/settings/line_settings.h"
#include "kxdrv32/voice/voice_profile.h"

namespace voice {

DialSettings LoadDialSettings(const LineSettings& line) {
    DialSettings d;
    // Zero or a negative value means "not set" here and in waitAnswer below, so the default of the
    // fresh structure survives.
    d.maxPhoneLen = line.maxPhoneLen > 0 ? line.maxPhoneLen : d.maxPhoneLen;
    d.afterOnLineDialing = line.afterOnLineDialing != 0;
    d.dataModeDialing = line.dataModeDialing != 0;
    d.busyOff = line.busyOff != 0;
    d.addDialAtd = line.addDialAtd != 0;
    d.waitAnswer = line.waitAnswer > 0 ? line.waitAnswer : d.waitAnswer;
    if (!line.handSend.empty()) d.handSend = line.handSend;
    d.sendMode = static_cast<uint32_t>(line.voiceSend);
    d.demoLine = line.demo > 0;
    return d;
}

WaitSettings LoadWaitSettings(const LineSettings& line, const EngineSettings& engine) {
    WaitSettings w;
    // Bounded by the shorter of the two ring arrays; answerMode is indexed with the same t on both
    // sides, so it must not be shorter than they are.
    for (size_t t = 0; t < w.ringLimitOfType.size() && t < line.rings.size(); ++t) {
        w.ringLimitOfType[t] = line.rings[t];
        w.answerMode[t] = line.answerMode[t];
    }
    w.pCid = line.pCid != 0;
    w.voiceChip = line.modemChip != 0;
    w.directAcceptRingMode = line.directAcceptRingMode;
    w.cadences.min = engine.minDronDrof;
    w.cadences.max = engine.maxDronDrof;
    w.drRingsPause = engine.drRingsPause;
    w.drIgnoreRingsMsg = engine.drIgnoreRingsMsg != 0;
    w.initString = line.initString;
    w.aonManual = line.aonManual != 0;
    // scriptId, directToScript and recTime are read with the index that is checked against
    // answRepl alone, so the four arrays must keep the same length.
    for (size_t t = 0; t < w.answers.size() && t < line.answRepl.size(); ++t) {
        AnswerSettings& a = w.answers[t];
        a.greeting = line.answRepl[t];
        a.script = line.scriptId[t];
        a.scriptSwitch = line.directToScript[t] != 0;
        a.recordTicks = line.recTime[t];
        // These last three are single settings of the line, so all ring types get the same value.
        a.concluding = line.concludingRepl;
        a.hooters = line.introductoryHooters;
        a.handoff = line.handoffParam;
    }
    // Copies the flag converted above, so w.pCid has to be set before this point.
    w.caller.pCid = w.pCid;
    w.callerIdFormat.pCid = w.pCid;
    w.callerIdFormat.ignore = line.ignoreCidMessages;
    w.callerIdFormat.aonMask = line.aonMask;
    w.caller.filterMode = line.filterMode;
    w.caller.aonCalls = line.aonCalls;
    w.snoopFlags = static_cast<uint32_t>(line.snoopMode);
    CallerIdOptions& o = w.callerIdOptions;
    o.emulCid = line.emulCid != 0;
    o.aonType = line.aonType;
    o.aonUseModemSetting = line.aonUseModemSetting != 0;
    o.aonModemFormat = line.aonModemFormat != 0;
    o.showPanel = line.showAonPanel != 0;
    o.speak = line.speakAon != 0;
    o.ttsOptions = line.ttsOptions;
    o.ttsVersion = line.ttsVersion;
    o.ttsName = line.ttsName;
    for (size_t t = 0; t < o.ringSchedules.size() && t < line.ringsText.size(); ++t) o.ringSchedules[t] = line.ringsText[t];
    w.autoRecPrint = line.autoRecPrint != 0;
    w.quickPrint = line.quickPrint != 0;
    return w;
}

VoiceSettings LoadVoiceSettings(const LineSettings& line, int32_t chipCode) {
    VoiceSettings s;
    s.chipCode = chipCode;
    s.formatRow = line.qualityM;
    s.recordLevel = line.wLevelM;
    s.playLevel = line.rLevelM;
    if (line.timeMen > 0) s.timeMen = line.timeMen;
    s.silenceVolume = std::max(line.silenceVol, 1);
    if (line.silenceLen > 0) s.silenceLength = line.silenceLen;
    // Values above 1 are scaled down by 5, so 50 becomes 10; 1, 0 and negative values pass
    // unchanged.
    s.inputLevel = line.inputLevel > 1 ? line.inputLevel / 5 : line.inputLevel;
    s.answerMode = static_cast<uint32_t>(line.answerMode[0]);
    s.voiceSend = static_cast<uint32_t>(line.voiceSend);
    s.pCid = line.pCid != 0;
    s.useAbortPlay = line.useAbortPlay != 0;
    s.afterVoiceReInit = line.afterVoiceReInit != 0;
    // The Class setting: 4 is Class 1.0, 5 Class 2.1, both kept as their family with a flag.
    s.faxClass = line.faxClass == 4 ? 1 : line.faxClass == 5 ? 3 : line.faxClass;
    // Tested on the setting, since s.faxClass holds 1 by now for both the settings 1 and 4.
    s.class10 = line.faxClass == 4;
    s.class21 = line.faxClass == 5;
    s.faxFlowControl = line.faxFlowControl;
    s.demoLine = line.demo > 0;
    s.snoopMode = static_cast<uint32_t>(line.snoopMode);
    s.logFlags = static_cast<uint32_t>(line.fullProtocol);
    if (line.waitAnswer > 0) s.waitAnswer = line.waitAnswer;
    s.wavFormat = line.wavFormat;
    s.minRecTime = line.minRecTime;
    s.dialSoftDetect = line.dialSoftDetect;
    // Unlike its neighbours, 0 is kept as a real value here and does not fall back to the default;
    // negatives become 0.
    s.toneDigitMs = std::max(line.toneDigitLen, 0);
    if (line.hookFlashLen > 0) s.hookFlashMs = line.hookFlashLen;
    if (line.pulseVol > 0) s.pulseVolume = line.pulseVol;
    if (line.downerAnalisTime > 0) s.answerListenTicks = line.downerAnalisTime;
    s.analysisGain = std::clamp(line.analisGain, 0, 7);
    if (line.nhBell > 0) s.busyCycles = line.nhBell;
    if (line.aonGain > 0) s.aonGain = 256 - line.aonGain;  // held as 256 minus the setting
    // A folder without a closing '/' is ignored and the default stays.
    if (!line.recPath.empty() && line.recPath.back() == '/') s.receiveFolder = line.recPath;
    return s;
}

void TakeProfileCallerIdFormat(const ChipProfile& chip, CallerIdFormat& format) {
    format.keyword = ProfileText(chip.callerIdKeyword, sizeof chip.callerIdKeyword);
    const std::string separator = ProfileText(chip.callerIdSeparator, sizeof chip.callerIdSeparator);
    // Just the first character of the separator text counts; 0 stands for no separator.
    format.separator = separator.empty() ? 0 : separator[0];
}

AnswerMachineSettings LoadAnswerMachineSettings(const LineSettings& line, const EngineSettings& engine) {
    AnswerMachineSettings m;
    m.aonCalls = line.aonCalls;
    if (line.aonFreq > 0) m.aonFreq = line.aonFreq;
    if (line.aonPause > 0) m.aonPause = line.aonPause;
    if (line.aonTime4 > 0) m.aonTime4 = line.aonTime4;
    if (engine.recTone > 0) m.recTone = engine.recTone;
    if (line.recToneLen > 0) m.recToneLen = line.recToneLen;
    m.minRecTime = line.minRecTime;
    // Whole division drops the remainder: 100 gives 5, and anything from 0 to 17 gives 0.
    m.withoutAonPause = line.withoutAonPause / 18;  // held in ticks
    m.dleAnalisDelay = line.dleAnalisDelay != 0;
    m.conference = line.conference != 0;
    return m;
}

AonSettings LoadAonSettings(const LineSettings& line) {
    AonSettings a;
    a.aonType = line.aonType;
    a.time1 = line.aonTime1;
    a.time2 = line.aonTime2;
    a.time3 = line.aonTime3;
    // Applied without a check for a positive setting, so 0 gives 256 here, while VoiceSettings
    // keeps its default gain in that case.
    a.gain = 256 - line.aonGain;  // held as 256 minus the setting
    a.level = line.aonLevel;
    a.level2 = line.aonLevel2;
    a.quality = line.aonQuality;
    a.useModemSetting = line.aonUseModemSetting != 0;
    a.modemFormat = line.aonModemFormat != 0;
    a.oneStartCmd = line.aonOneStartCmd;
    a.emulCid = line.emulCid != 0;
    a.emulCidTime = line.emulCidTime;
    a.aonManual = line.aonManual != 0;
    a.hooters = line.introductoryHooters;
    // Caller ID between the rings, or the modem setting together with the modem format, selects
    // the caller-ID format; either of the two AON flags alone does not.
    a.number.callerIdFormat = line.pCid != 0 || (line.aonUseModemSetting && line.aonModemFormat);
    a.number.aonMask = line.aonMask;
    if (!line.aondGroup2.empty()) a.number.groups2 = line.aondGroup2;
    // A setting of 8 gives 7 digits and 11 gives 10; 1, 0 and negative values fall back to 7.
    a.number.numberLength = line.aonNumberLength > 1 ? line.aonNumberLength - 1 : 7;  // held as the length plus 1
    a.chipId = line.modemChip;
    return a;
}

}  // namespace voice
