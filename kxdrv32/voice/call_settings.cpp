#include "kxdrv32/voice/call_settings.h"

#include "kxdrv32/core/settings/line_settings.h"

namespace voice {

DialSettings LoadDialSettings(const LineSettings& line) {
    DialSettings d;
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
    return w;
}

AonSettings LoadAonSettings(const LineSettings& line) {
    AonSettings a;
    a.aonType = line.aonType;
    a.time1 = line.aonTime1;
    a.time2 = line.aonTime2;
    a.time3 = line.aonTime3;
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
    a.number.callerIdFormat = line.pCid != 0 || (line.aonUseModemSetting && line.aonModemFormat);
    a.number.aonMask = line.aonMask;
    if (!line.aondGroup2.empty()) a.number.groups2 = line.aondGroup2;
    a.number.numberLength = line.aonNumberLength > 1 ? line.aonNumberLength - 1 : 7;  // held as the length plus 1
    a.chipId = line.modemChip;
    return a;
}

}  // namespace voice
