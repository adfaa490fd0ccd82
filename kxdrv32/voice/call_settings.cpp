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

}  // namespace voice
