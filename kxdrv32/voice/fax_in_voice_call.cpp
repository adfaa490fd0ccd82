/*
 * Runs a fax session in the middle of a voice call and decides whether the call continues
 * afterwards. Sending and receiving both leave voice mode first and then run the line's fax job.
 * ReturnFromFaxInVoiceCall judges the outcome and, through its callbacks, ends the fax's session
 * before voice mode is prepared again.
 */
#include "kxdrv32/voice/fax_in_voice_call.h"

#include <mutex>

#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/line_thread.h"
#include "kxdrv32/fax/fax_call.h"
#include "kxdrv32/fax/fax_results.h"
#include "kxdrv32/voice/voice_class.h"
#include "kxdrv32/voice/voice_line.h"
#include "kxdrv32/voice/voice_profile.h"

namespace voice {
namespace {

constexpr int32_t kFaxCodeNoConnectionOld = 15;
constexpr int kFaxDisplayMode = 2;
constexpr int kBackToVoice = kPrepareLineDevice | kPrepareGains | kPrepareEnterVoice | kPreparePortSpeed;

// The line's fax sessions run on the call as it is: the modem leaves voice mode first.
int LeaveVoiceMode(VoiceLine& v) {
    const int r = SelectFaxClass(v);
    // A remote hang-up during the class switch is reported as a plain failure; other codes pass
    // unchanged.
    return r == fax::kSessionEndedByRemote ? fax::kSessionFailed : r;
}

}  // namespace

FaxReturn ReturnFromFaxInVoiceCall(int result, int32_t& code, bool breakOnError, bool moreOperations,
                                   const FaxReturnCalls& calls) {
    // Must precede the test below, which knows 18 but not 15: a failed fax with code 15 can then
    // still go on in voice, unless breakOnError is set.
    if (code == kFaxCodeNoConnectionOld) code = kFaxCodeNoConnection;
    // A failure that stored no session code counts as success.
    if (result == fax::kSessionFailed && code == 0) result = 0;
    if (result != 0) {
        const bool mayGoOn = result == fax::kSessionFailed &&
                             (code == kFaxCodeNoConnection || code == kFaxCodeDisconnected || code == kFaxCodeNoAnswer);
        if (breakOnError || !mayGoOn) return {result, false};
    }
    if (!moreOperations) return {result, false};
    // The fax result is handed over here because the value returned below carries only the outcome
    // of preparing voice mode.
    if (calls.endSession) calls.endSession(result);
    const int back = calls.backToVoice ? calls.backToVoice() : 0;
    return {back, back == 0};
}

int SendFaxInVoiceCall(VoiceLine& v, const std::string& file, int firstPage, int lastPage) {
    LineContext* ctx = v.ctx;
    if (!ctx || !gLineJobs.sendFax) return fax::kSessionFailed;
    {
        std::lock_guard lock(ctx->textsLock);
        ctx->currentFile = file;
    }
    v.displayMode = kFaxDisplayMode;
    v.line.ShowState(fax::kLineModeSending, fax::kPhaseConnecting);
    v.line.ShowFileName(file);
    if (int r = LeaveVoiceMode(v)) return r;
    // No number: the modem calls on the line it holds (the caller's fax machine answers).
    return gLineJobs.sendFax(ctx, firstPage, lastPage, 0, {}, file);
}

int ReceiveFaxInVoiceCall(VoiceLine& v, const std::string& folder) {
    LineContext* ctx = v.ctx;
    if (!ctx || !gLineJobs.receiveFax) return fax::kSessionFailed;
    v.displayMode = kFaxDisplayMode;
    v.line.ShowState(fax::kLineModeReceiving, fax::kPhaseConnecting);
    if (int r = LeaveVoiceMode(v)) return r;
    // The script's folder takes this fax; the line's own folder is back for the next one.
    std::string saved;
    const bool ownFolder = !folder.empty();
    // The swap comes after voice mode was left, so the early return above leaves recPath
    // untouched. The lock is not held while the fax runs, and recPath is put back whatever code
    // the fax returns.
    if (ownFolder) {
        std::lock_guard lock(ctx->settingsLock);
        saved = ctx->settings.recPath;
        ctx->settings.recPath = folder.back() == '/' ? folder : folder + "/";
    }
    const int r = gLineJobs.receiveFax(ctx, 0);
    if (ownFolder) {
        std::lock_guard lock(ctx->settingsLock);
        ctx->settings.recPath = saved;
    }
    return r;
}

int ReturnToVoiceMode(VoiceLine& v) {
    LoadVoiceProfile(v, kDeviceLine, kDeviceLine, v.settings.formatRow, v.settings.formatRow);
    v.inVoiceClass = false;
    return PrepareVoiceLine(v, kBackToVoice);
}

}  // namespace voice
