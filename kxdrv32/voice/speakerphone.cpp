#include "kxdrv32/voice/speakerphone.h"

#include <algorithm>
#include <cstdio>

#include "kxdrv32/core/line_context.h"
#include "kxdrv32/voice/call_placement.h"
#include "kxdrv32/voice/voice_call.h"
#include "kxdrv32/voice/line_modes.h"
#include "kxdrv32/voice/voice_class.h"
#include "kxdrv32/voice/voice_events.h"
#include "kxdrv32/voice/voice_line.h"
#include "kxdrv32/voice/voice_profile.h"
#include "kxdrv32/voice/voice_stream.h"

namespace voice {
namespace {

constexpr int32_t kResultStopped = 8;
constexpr int32_t kResultNoAnswer = 16;

std::string Command(const VoiceLine& v, int which) {
    const ChipProfile& chip = v.profile.chip();
    return ProfileText(chip.speakerphone[which], sizeof chip.speakerphone[which]);
}

int Refused(VoiceLine& v) {
    v.link.sessionResult = kResultNoSpeakerphone;
    return 1;
}

// The gain command with the volumes now: 0 or the command's failure.
int SendGains(VoiceLine& v, int32_t speaker, int32_t microphone) {
    const ChipProfile& chip = v.profile.chip();
    const std::string format = ProfileText(chip.speakerphoneGain, sizeof chip.speakerphoneGain);
    if (format.empty()) return 0;
    const int32_t spk = SpeakerphoneGain(chip.speakerGainMinimum, chip.speakerGainMaximum, speaker);
    const int32_t mic = SpeakerphoneGain(chip.microphoneGainMinimum, chip.microphoneGainMaximum, microphone);
    char command[64];
    if (chip.speakerGainMinimum != 0 || chip.speakerGainMaximum != 0)
        std::snprintf(command, sizeof command, format.c_str(), spk, mic);
    else
        std::snprintf(command, sizeof command, format.c_str(), mic);
    return VoiceCommandOk(v, command);
}

// The speaker and microphone on: 0, 1 with result 72, or a port code.
int SwitchOn(VoiceLine& v, int flags) {
    if (!(flags & kSpeakerNoOnCommands)) {
        if (int r = VoiceCommandOk(v, Command(v, kChipSpeakerphoneEnter)); fax::PortStopped(r)) return r;
        const std::string second = Command(v, kChipSpeakerphoneAdjust);
        if (!second.empty() && VoiceCommandOk(v, second) != 0) return Refused(v);
        if (v.link.port.Sleep(2 * fax::kTickMs) == fax::kPortAbort) return fax::kPortAbort;
    }
    if (v.ctx) SetStatusText(v.ctx, "SpeakerPhone");
    v.displayMode = 6;
    return 0;
}

}  // namespace

int32_t SpeakerphoneGain(int32_t minimum, int32_t maximum, int32_t percent) {
    return minimum + (maximum - minimum) * percent / 100;
}

int RunSpeakerphone(VoiceLine& v, int flags, int ticks, SpeakerphoneLine& s) {
    if (Command(v, kChipSpeakerphoneEnter).empty()) return Refused(v);
    if (flags & kSpeakerEnterVoice) {
        if (int r = EnterVoiceClass(v); r != 0) return r;
    }
    if (flags & kSpeakerTakeLine) {
        if (v.profile.chipFlags & kChipPrepareSpeakerphone) {
            if (int r = PrepareVoiceLine(v, kPrepareEnterVoice | kPrepareLineDevice); r != 0) return r;
        } else if (int r = VoiceCommandOk(v, "ATA"); r == fax::kPortAbort) {
            return r;
        }
    }
    if (int r = SwitchOn(v, flags); r != 0) return r;
    int32_t speaker = s.speakerVolume, microphone = s.microphoneVolume;
    if (int r = SendGains(v, speaker, microphone); r != 0 || (flags & kSpeakerOnlyGains)) return r;

    int result = 0;
    const uint32_t start = v.link.port.Ticks();
    const int earlyTicks = std::max(0, s.waitAnswer - 5) * 1000 / fax::kTickMs;
    for (;;) {
        const int elapsed = static_cast<int>(v.link.port.Ticks() - start);
        if (elapsed >= ticks) {
            v.link.port.Log("Time is over");
            break;
        }
        if (v.link.port.Sleep(2 * fax::kTickMs) == fax::kPortAbort) {
            result = fax::kPortAbort;
            break;
        }
        uint32_t mask = (flags & kSpeakerReportEvents) ? 0x2C0 : 0;
        if ((flags & kSpeakerEarlyBusy) && elapsed < earlyTicks) mask |= kMaskBusy;
        if (flags & kSpeakerReportHandset) mask |= kMaskHandsetLifted;
        const int event = PollVoiceEvents(v, mask);
        if (event == fax::kPortAbort) {
            result = event;
            break;
        }
        if (event != 0 && event != -9999) {
            if ((flags & kSpeakerEarlyBusy) && (event == kEventLineDropped || event == kEventSilence)) {
                v.link.sessionResult = kResultNoAnswer;
                result = 1;
            } else {
                result = event;
            }
            break;
        }
        const int32_t request = s.takeRequest ? s.takeRequest() : 0;
        if (request == kNextRecording && s.record) {
            // The conversation is recorded; the speakerphone comes back after it.
            v.link.port.Log("$ Recording $");
            VoiceCommandOk(v, Command(v, kChipSpeakerphoneLeave));
            const int r = s.record(flags & kSpeakerRecordFromStart ? 0x100000 : 0);
            if (r == fax::kPortAbort) {
                result = r;
                break;
            }
            if ((flags & (kSpeakerRecordFromStart | kSpeakerNoVoiceAfter)) || r != 0) {
                result = r;
                break;
            }
            if (int on = SwitchOn(v, flags); on != 0) {
                result = on;
                break;
            }
            continue;
        }
        if (request != 0 && request != kNextNone && s.manualMode) {
            const int r = s.manualMode(request);
            if (r == kUserStopped) {
                v.link.sessionResult = kResultStopped;
                return 1;
            }
            return r;
        }
        if (s.takeDtmf) {
            const std::string keys = s.takeDtmf();
            if (!keys.empty()) SendVoiceDtmf(v, keys);
        }
        if (s.volumes) {
            int32_t spk = speaker, mic = microphone;
            s.volumes(spk, mic);
            if (spk != speaker || mic != microphone) {
                speaker = spk;
                microphone = mic;
                SendGains(v, speaker, microphone);
            }
        }
    }
    if (fax::PortStopped(result)) return result;
    if (VoiceCommandOk(v, Command(v, kChipSpeakerphoneLeave)) == 0 && !(flags & kSpeakerKeepVoice)) {
        if (int r = SelectFaxClass(v); r < 0 && result == 0) result = r;
    }
    if (v.ctx) SetStatusText(v.ctx, "");
    return result;
}

}  // namespace voice
