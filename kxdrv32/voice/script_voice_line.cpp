// The script's calls on a voice modem line, through the line's voice functions.
#include <filesystem>
#include <mutex>
#include <utility>

#include "kxdrv32/core/line_context.h"
#include "kxdrv32/fax/fax_pages.h"
#include "kxdrv32/fax/report_faxes.h"
#include "kxdrv32/voice/fax_in_voice_call.h"
#include "kxdrv32/voice/line_modes.h"
#include "kxdrv32/voice/mix_playlists.h"
#include "kxdrv32/voice/script_engine.h"
#include "kxdrv32/voice/script_line.h"
#include "kxdrv32/voice/speakerphone.h"
#include "kxdrv32/voice/tone_detection.h"
#include "kxdrv32/voice/voice_call.h"
#include "kxdrv32/voice/voice_line.h"
#include "kxdrv32/voice/voice_messages.h"
#include "kxdrv32/voice/voice_stream.h"

namespace voice {
namespace {

// Busy, dial tone and keys end the conversation; the call stays in voice mode for the script.
constexpr int kScriptSpeakerphone = kSpeakerReportEvents | kSpeakerKeepVoice | kSpeakerNoVoiceAfter;

}  // namespace

VoiceScriptLine::VoiceScriptLine(VoiceLine& v)
    : voice(v), previousHook_(v.compileKeyCommand), lineAnalysis_(v.analysisFlags), lineSoftDetect_(v.dialSoftDetect) {
    if (!v.ctx) return;
    sendFax = [this](const std::string& file, int firstPage, int lastPage) {
        return SendFaxInVoiceCall(voice, file, firstPage, lastPage);
    };
    receiveFax = [this](const std::string& folder) { return ReceiveFaxInVoiceCall(voice, folder); };
    returnToVoice = [this] { return ReturnToVoiceMode(voice); };
    speakerphone = [this](int ticks, int speakerVolume, int microphoneVolume) {
        LineContext* ctx = voice.ctx;
        {
            // The script's volumes stay the line's for the rest of the call.
            std::lock_guard lock(ctx->settingsLock);
            if (speakerVolume > 0) ctx->settings.spVolumeH = speakerVolume;
            if (microphoneVolume > 0) ctx->settings.spVolumeM = microphoneVolume;
        }
        bool followedUp = false;
        return RunEngineSpeakerphone(ctx, voice, kScriptSpeakerphone, ticks, {}, followedUp);
    };
    resumeVoicePlay = [this] { return EnterVoicePlayMode(voice, kPlaySelectDevice); };
    renderReport = [this](int which, int records, std::string* document) {
        fax::FaxPages pages(voice.link, voice.ctx->faxPageCounters);
        fax::PreparePages(pages, *voice.ctx);
        const int r = which == 2 ? fax::RenderScheduleReportFax(pages) : fax::RenderLogBookReportFax(pages, which, records);
        if (r == 0 && document) *document = fax::TemporaryDocumentPath(pages, "$TmpFax$%d.kxf");
        return r;
    };
}

VoiceScriptLine::~VoiceScriptLine() {
    voice.compileKeyCommand = std::move(previousHook_);
    voice.dialSoftDetect = lineSoftDetect_;
}

int VoiceScriptLine::CompileKeys(std::string_view keys) {
    std::string leftover;
    int r = CompileTypedKeys(script_, keys, &leftover);
    voice.events.keys = leftover + voice.events.keys;
    if (r == kCompileReady) return 0;
    return r == kCompileSessionEnds ? kEventFaxClassChange : 1;
}

void VoiceScriptLine::AttachScript(LineContext* ctx) {
    script_ = ctx;
    if (ctx)
        voice.compileKeyCommand = [this](std::string_view keys) { return CompileKeys(keys); };
    else
        voice.compileKeyCommand = previousHook_;
}

int VoiceScriptLine::PollKeys() {
    if (!script_ || !(voice.events.state & kStateKeyInputComplete)) return 0;
    voice.events.state &= ~kStateKeyInputComplete;
    std::string keys = std::exchange(voice.events.keys, {});
    return CompileKeys(keys) == 0 ? 1 : 0;
}

int VoiceScriptLine::Play(int modeFlags, const std::string& source, uint32_t mask, int32_t startMs) {
    const uint32_t start = voice.link.port.Ticks();
    int r = PlayVoiceOrMix(voice, modeFlags, source, mask, startMs);
    playedMs_ = static_cast<int32_t>((voice.link.port.Ticks() - start) * 55) + startMs;
    return r;
}

int VoiceScriptLine::Record(int kind, const std::string& file, int ticks, uint32_t mask, std::string* written) {
    // The recorder takes a bare name in the receive folder.
    const std::string savedFolder = voice.settings.receiveFolder;
    std::string name;
    if (!file.empty()) {
        std::filesystem::path p(file);
        voice.settings.receiveFolder = p.parent_path().string() + "/";
        name = p.filename().string();
    }
    int mode = kind & 0xFFFF;
    if (kind & 0x10000) mode |= kRecordAppend;
    recordedTenths_ = 0;
    int r = RecordVoice(voice, mode, name, ticks, mask, written, &recordedTenths_);
    voice.settings.receiveFolder = savedFolder;
    return r;
}

int VoiceScriptLine::Listen(int ticks, uint32_t mask) {
    int r = ListenVoiceLine(voice, kModePortSpeed | kModeRecordFormat | kModeStartRecord, ticks, mask);
    return r == kEventListenTimeout ? 0 : r;
}

void VoiceScriptLine::SetKeyRule(int keysPerCommand, char terminator, char clearKey) {
    voice.events.keyCommandLength = keysPerCommand;
    voice.events.keyTerminator = terminator;
    voice.events.clearKey = clearKey;
}

int VoiceScriptLine::SendDtmf(std::string_view keys, bool) { return SendVoiceDtmf(voice, keys); }

int VoiceScriptLine::ModemCommand(std::string_view command, int ticks) { return VoiceCommandOk(voice, command, ticks); }

void VoiceScriptLine::SetSoftToneDetection(bool on) {
    // The script's option hears the keys in the sound as well, whatever the line's own setting.
    voice.analysisFlags = on ? (lineAnalysis_ | kAnalysisSpectrum) : lineAnalysis_;
    voice.dialSoftDetect = on ? (lineSoftDetect_ | static_cast<int32_t>(kSoftDetectDtmf)) : lineSoftDetect_;
}

void VoiceScriptLine::SetToneLength(int ms) { voice.tone.toneMs = ms; }

}  // namespace voice
