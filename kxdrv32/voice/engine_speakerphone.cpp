#include "kxdrv32/voice/engine_speakerphone.h"

#include <mutex>

#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/line_thread.h"
#include "kxdrv32/core/session/session_end.h"
#include "kxdrv32/voice/line_modes.h"

namespace voice {

SpeakerphoneLine EngineSpeakerphoneLine(LineContext* ctx, std::function<std::string()> takeDtmf, bool* followedUp) {
    SpeakerphoneLine s;
    auto volumes = [ctx](int32_t& speaker, int32_t& microphone) {
        std::lock_guard lock(ctx->settingsLock);
        speaker = ctx->settings.spVolumeH;
        microphone = ctx->settings.spVolumeM;
    };
    volumes(s.speakerVolume, s.microphoneVolume);
    s.volumes = volumes;
    {
        std::lock_guard lock(ctx->settingsLock);
        if (ctx->settings.waitAnswer > 0) s.waitAnswer = ctx->settings.waitAnswer;
    }
    // The request stays for the manual mode that serves it; a recording takes it here.
    s.takeRequest = [ctx] { return ctx->nextCommand.load(); };
    if (gLineJobs.recordVoice) {
        s.record = [ctx](int) {
            ctx->nextCommand = 0;
            return gLineJobs.recordVoice(ctx, -1);
        };
    }
    s.manualMode = [ctx, followedUp](int32_t) {
        if (followedUp) *followedUp = true;
        // The conversation so far is a call of its own in the log book.
        EndSession(ctx, 0, kSessionIncoming, 1);
        return RunEngineFollowUpModes(ctx, 0);
    };
    s.takeDtmf = std::move(takeDtmf);
    return s;
}

}  // namespace voice
