// The snoop mode on an engine's line: its Snoop<n> settings and the engine's session calls.
#include <mutex>

#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/session/session_end.h"
#include "kxdrv32/core/session_preparation.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/core/settings/message_names.h"
#include "kxdrv32/voice/modem_call_line.h"
#include "kxdrv32/voice/snoop_mode.h"

namespace voice {
namespace {

SnoopSettings LoadSnoopSettings(const LineSettings& l) {
    SnoopSettings s;
    s.flags = static_cast<uint32_t>(l.snoopMode);
    s.recordTicks = l.snoopRecTime;
    if (l.voiceTimeLimit > 0) s.maxRecordTicks = l.voiceTimeLimit;
    s.blockingT1 = l.blockingT1;
    s.blockingT2 = l.blockingT2;
    s.blockingT3 = l.blockingT3;
    s.outPause = l.outPause;
    s.maxRingPause = l.maxRingPause;
    s.warning = l.warning;
    s.silenceVolume = l.snoopSilenceVol;
    s.silenceLength = l.snoopSilenceLen;
    s.maxSilenceVar = l.maxSilenceVar;
    s.dialSoftDetect = l.dialSoftDetect;
    s.cutNumber = l.cutNumber != 0;
    s.lineDirectIn = l.lineDirectIn;
    s.minRecTime = l.minRecTime;
    s.initString = l.initString;
    s.autoReceive = l.autoReceive != 0;
    s.aon.time1 = l.snoopAonTime1;
    s.aon.time2 = l.snoopAonTime2;
    s.aon.retries = l.snoopAonRetries;
    s.aon.snoopFlags = s.flags;
    return s;
}

}  // namespace

int SnoopOnEngineLine(ModemCallLine& line, RingState& ring) {
    LineContext* ctx = line.Context();
    VoiceLine* v = line.Voice();
    if (!ctx || !v) return kSnoopNotWatched;
    SnoopSettings settings;
    {
        std::lock_guard lock(ctx->settingsLock);
        settings = LoadSnoopSettings(ctx->settings);
    }
    settings.comLine = ctx->comPortInUse != 0;
    SnoopCalls calls;
    calls.callStarts = [ctx] {
        ctx->sessionLog.startTime = EngineLocalTime();
        ctx->sessionLog.startTickMs = EngineTickMs();
    };
    calls.callFacts = [ctx](const std::string& file, int32_t tenths, bool outgoing, const std::string& number) {
        ctx->session.receivedFile = file;
        ctx->session.pagesReceived = file.empty() ? 0 : tenths;  // tenths of a second, for a voice message
        std::lock_guard lock(ctx->textsLock);
        if (outgoing) {
            ctx->session.dialNumber = number;
            ctx->session.remoteNumberText = number;
        } else {
            ctx->callerId.number = number;
        }
    };
    calls.endSession = [ctx](int32_t result, bool outgoing, int flag) {
        EndSession(ctx, result, outgoing ? kSessionOutgoing : kSessionIncoming, flag);
    };
    calls.afterSession = [ctx](int32_t result) {
        if (result != kSnoopNothing) FlushLog(ctx, kFlushSessionEnd);
        ResetSessionState(ctx);
    };
    calls.postSessionCommand = [ctx] { return RunPostSessionCommand(ctx); };
    calls.nextMessageName = [ctx] { return NextWavFileName(ctx) == 0 ? ctx->messageFilePath : std::string(); };
    return SnoopEntry(*v, line.waitSettings, ring, line, settings, calls);
}

}  // namespace voice
