#include "kxdrv32/voice/voice_message_job.h"

#include <cctype>
#include <chrono>
#include <thread>

#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/session/session_end.h"
#include "kxdrv32/fax/fax_results.h"
#include "kxdrv32/fax/session_parameters.h"
#include "kxdrv32/voice/answer_session.h"
#include "kxdrv32/voice/modem_call_line.h"
#include "kxdrv32/voice/script_engine.h"
#include "kxdrv32/voice/script_program.h"
#include "kxdrv32/voice/script_text.h"
#include "kxdrv32/voice/spoken_numbers.h"
#include "kxdrv32/voice/voice_class.h"
#include "kxdrv32/voice/voice_messages.h"
#include "kxdrv32/voice/voice_stream.h"

namespace voice {
namespace {

constexpr int kMessagePlay = 0x71;     // port speed, play format, start play, stop at its end
constexpr uint32_t kMessageMask = 67;  // answer tone, busy: the far end changed while it played
constexpr int kRecordTheAnswer = 13;  // port speed, record format, start record
constexpr uint32_t kAnswerRecordMask = 72;   // calling tone, busy
constexpr uint32_t kAnswerListenMask = 195;  // answer tone, busy, dial tone, handset
constexpr uint32_t kChipNoAnswerListening = 0x8;  // the modem cannot listen after playing

bool IsScriptFile(const std::string& file) {
    if (file.size() < 4) return false;
    std::string ext = file.substr(file.size() - 4);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".kxa";
}

int Code(fax::FaxLink& link, int32_t code) {
    link.sessionResult = code;
    return fax::kSessionFailed;
}

// A fax machine answered a script message: the script's SENDFAX block, when it has one, sends it
// a fax; otherwise the call ends with code 64.
int FaxAnswerToScript(ModemCallLine& line, VoiceLine& v, const std::string& file) {
    fax::FaxLink& link = line.Link();
    LineContext* ctx = line.Context();
    if (!ctx) return Code(link, kResultFaxAnsweredVoice);
    VoiceScriptLine scriptLine(v);
    ScriptSession session(ctx, &scriptLine, file);
    ScriptState& s = session.State();
    s.incomingCall = false;
    const int32_t started = StartScriptSession(ctx);
    if (started == kCompileSessionEnds) return fax::kSessionFailed;
    if (started != 0 || s.Slot(kSlotSendFax).Empty()) return Code(link, kResultFaxAnsweredVoice);
    link.port.Log("A fax machine answered: the script's SENDFAX block");
    s.Current() = s.Slot(kSlotSendFax);
    PostScriptCommand(ctx, "SENDFAX");
    // The call so far has its own record; the fax follows.
    link.sessionResult = 0;
    EndSession(ctx, 0, kSessionOutgoing, 1);
    return RunLineScript(link, ctx);
}

}  // namespace

int SendVoiceMessage(ModemCallLine& line, const std::string& file, std::string_view number,
                     int32_t forwardedSerial) {
    fax::FaxLink& link = line.Link();
    VoiceLine* voice = line.Voice();
    if (!voice) return Code(link, kResultNoVoiceFunctions);
    VoiceLine& v = *voice;
    // The called party is told apart by the line's signal recognition: without it a message
    // would play into silence or a fax machine.
    if (!(v.settings.answerMode & kAnswerTonesOnOutgoing)) {
        link.port.Log("!! Software signal recognition is off: no voice message");
        return Code(link, kResultNoSignalRecognition);
    }
    v.analysisFlags = AnalysisOfAnswerMode(static_cast<int32_t>(v.settings.answerMode), true);
    line.dialSettings.sendMode |= kSendFollowProgress;
    line.callType = kCallVoice;
    line.voiceJob.message = file;
    int r = line.PlaceCall(number);
    if (r != kVoiceCallConnected) {
        const bool faxAnswer = r == 0 || r == kEventAnswerTone ||
                               (r == fax::kSessionFailed && link.sessionResult == kResultFaxAnsweredVoice);
        if (faxAnswer && IsScriptFile(file)) return FaxAnswerToScript(line, v, file);
        if (faxAnswer) return Code(link, kResultFaxAnsweredVoice);
        if (r == kUserStopped) return Code(link, kResultAnswerStopped);
        return r;
    }
    if (IsScriptFile(file)) {
        // A script message: the script runs on the called party.
        LineContext* ctx = line.Context();
        if (!ctx) return Code(link, kScriptResultRefused);
        VoiceScriptLine scriptLine(v);
        ScriptSession session(ctx, &scriptLine, file);
        session.State().incomingCall = false;
        const int32_t started = StartScriptSession(ctx);
        if (started == kCompileNothing) return Code(link, kScriptResultRefused);
        if (started == kCompileSessionEnds) return fax::kSessionFailed;
        if (started != 0) return started;
        return RunLineScript(link, ctx);
    }
    TLogRecord logged{};
    LineContext* ctx = line.Context();
    const bool forwarded = forwardedSerial != 0 && ctx && FindLogRecord(ctx, forwardedSerial, &logged) != 0;
    if (forwarded) {
        r = v.playActive ? StopPlaying(v) : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // The announcement and the message play as one playback, ended with the message.
        if (r == 0) r = EnterVoicePlayMode(v, kMessagePlay & ~kModeStopAtEnd);
        if (r == 0) {
            VoiceScriptLine scriptLine(v);
            int32_t position = 0;
            r = PlayLoggedMessage(ctx, scriptLine, logged, kAnnounceAll, position, nullptr, 0);
        }
    } else {
        r = PlayVoiceOrMix(v, kMessagePlay, file, kMessageMask);
    }
    if (r == 0 && (line.dialSettings.sendMode & kSendRecordAnswer)) {
        std::string answer;
        int32_t tenths = 0;
        r = RecordVoice(v, kRecordTheAnswer, std::string(), line.voiceJob.answerTicks, kAnswerRecordMask, &answer, &tenths);
        if (r == 0 || r == kEventVoiceAnswer) return 0;
        if (r == kEventLineDropped) return answer.empty() ? Code(link, kResultNoMessage) : 0;
        if (r == kUserStopped) return Code(link, kResultAnswerStopped);
        if (r == kEventCallingTone) {
            if (int s = SelectFaxClass(v); s < 0) return s;
            return Code(link, kResultFaxAnsweredVoice);
        }
        return r;
    }
    if (r == 0 && !forwarded && !(v.profile.chipFlags & kChipNoAnswerListening))
        r = ListenVoiceLine(v, kRecordTheAnswer, v.settings.answerListenTicks, kAnswerListenMask);
    switch (r) {
        case 0:
        case kEventListenTimeout: return 0;
        case kEventVoiceAnswer:
        case kEventLineDropped: return Code(link, kResultLineSignals);
        case kEventAnswerTone:
            if (int s = SelectFaxClass(v); s < 0) return s;
            return Code(link, kResultFaxAnsweredVoice);
        case kEventThirdTone:
            if (int s = SelectFaxClass(v); s < 0) return s;
            return Code(link, kResultDataCallRefused);
        case kUserStopped: return Code(link, kResultAnswerStopped);
        default: return r;
    }
}

}  // namespace voice
