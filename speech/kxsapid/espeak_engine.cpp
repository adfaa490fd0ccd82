/*
 * Wraps espeak-ng's global state in sessions that hold one process-wide mutex from construction to
 * destruction. Within a session Prepare chooses the voice and sets the parameters, and Speak then
 * runs the synthesis, so Prepare has to succeed first. espeak-ng passes the samples to OnSamples,
 * which forwards them to the caller's sink and notes in a SpeakContext why it ended the speaking.
 * Speak turns those notes into its result.
 */
#include "speech/kxsapid/espeak_engine.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "platform/codepage/codepage.h"
#include "speech/kxsapid/kxsapid.h"

namespace kxsapid {
namespace {

constexpr int kNormalRate = espeakRATE_NORMAL;
constexpr int kNormalVolume = 100;
constexpr int kNormalPitch = 50;
constexpr int kNormalRange = 50;
constexpr int32_t kEngineFailed = static_cast<int32_t>(0x80004005);  // E_FAIL

std::mutex& SessionMutex() {
    static std::mutex mutex;
    return mutex;
}

// espeak-ng's sample rate, or 0 when it cannot start; started on first use only.
int StartEspeak() {
    // The static initialiser runs once even with several threads, and a failure is kept as well:
    // later calls get 0 again without another attempt.
    static const int rate = [] {
        // Synchronous mode delivers the samples through the callback before espeak_Synth returns.
        // DONT_EXIT keeps espeak-ng from ending the whole process when its data is missing.
        const int r = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 100, nullptr, espeakINITIALIZE_DONT_EXIT);
        return r > 0 ? r : 0;
    }();
    return rate;
}

// What the synthesis callback works on; espeak-ng hands it back as the user data of each event.
struct SpeakContext {
    // Lives on the stack of Speak, which is enough because the synthesis is over when espeak_Synth
    // returns.
    SampleSink* sink;
    const int32_t* stopFlag;
    bool stopped = false;
    bool sinkFailed = false;
};

int OnSamples(short* samples, int count, espeak_EVENT* events) {
    auto* context = static_cast<SpeakContext*>(events->user_data);
    if (!context) return 0;
    // Returning 1 ends the synthesis, 0 continues it. The flag is looked at before Put, so a block
    // that arrives after the flag was raised does not reach the sink.
    if (StopRaised(context->stopFlag)) {
        context->stopped = true;
        return 1;
    }
    if (samples && count > 0 && !context->sink->Put(std::span<const int16_t>(samples, static_cast<size_t>(count)))) {
        context->sinkFailed = true;
        return 1;
    }
    return 0;
}

// The language of the user's locale ("ru" of ru_RU.UTF-8); empty for the C and POSIX locales.
std::string LocaleLanguage() {
    // The first variable that is set and not empty decides, even if it names the C locale:
    // "C.UTF-8" is cut to "C" and gives no language.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        const std::string_view full(value);
        const std::string language(full.substr(0, full.find_first_of("_.@")));
        if (language == "C" || language == "POSIX") return {};
        return language;
    }
    return {};
}

}  // namespace

// The flag is a plain word that is changed from outside while speech runs, hence the atomic load.
// A null pointer means that the call cannot be stopped.
bool StopRaised(const int32_t* stopFlag) { return stopFlag && __atomic_load_n(stopFlag, __ATOMIC_ACQUIRE) != 0; }

// 0 means normal loudness, not silence; 150 becomes 100.
int EspeakVolume(int32_t volume) { return volume == 0 ? kNormalVolume : std::clamp(volume, kVolumeLowest, kVolumeHighest); }

int EspeakRate(int32_t rate) {
    if (rate == 0) return kNormalRate;
    // Rate 5 gives 175 x 1.73 = 303. Rate 10 would give 525 and is held at 450.
    const double wpm = kNormalRate * std::pow(3.0, std::clamp(rate, kRateLowest, kRateHighest) / 10.0);
    return std::clamp(static_cast<int>(std::lround(wpm)), espeakRATE_MINIMUM, espeakRATE_MAXIMUM);
}

int EspeakPitch(int32_t pitch) {
    // Pitch 3 gives 65; the ends -10 and 10 give 0 and 100, exactly espeak-ng's range.
    return pitch == 0 ? kNormalPitch : kNormalPitch + 5 * std::clamp(pitch, kPitchLowest, kPitchHighest);
}

// The mutex is not recursive, so a thread must not open a second session while its first one
// lives.
EspeakSession::EspeakSession() { SessionMutex().lock(); }
EspeakSession::~EspeakSession() { SessionMutex().unlock(); }

// Any other sample rate counts as not ready, since the output format is fixed at kSampleRate.
bool EspeakSession::ready() const { return StartEspeak() == kSampleRate; }

std::vector<EspeakVoice> EspeakSession::Voices() const {
    std::vector<EspeakVoice> voices;
    if (!ready()) return voices;
    const espeak_VOICE** list = espeak_ListVoices(nullptr);
    for (size_t i = 0; list && list[i]; ++i) {
        const espeak_VOICE& v = *list[i];
        // languages: a priority byte, then the language, for each language of the voice.
        const char* language = v.languages && *v.languages ? v.languages + 1 : "";
        voices.push_back({v.name ? v.name : "", v.identifier ? v.identifier : "", language});
    }
    return voices;
}

const EspeakVoice* EspeakSession::FindVoice(const std::vector<EspeakVoice>& voices, std::string_view name1251) const {
    if (name1251.empty()) return nullptr;
    // The result points into `voices` and is valid only as long as that vector is unchanged. The
    // first match wins.
    for (const EspeakVoice& voice : voices)
        if (platform::Cp1251EqualNoCase(platform::Utf8ToCp1251(voice.name), name1251)) return &voice;
    return nullptr;
}

bool EspeakSession::Prepare(const EspeakVoice* voice, const TtsVoiceRecord& record) {
    if (!ready()) return false;
    // Starting as not found makes an empty locale language fall through to "en". A voice that was
    // passed in gets no such fallback: its refusal is returned.
    espeak_ERROR chosen = EE_NOT_FOUND;
    if (voice) {
        chosen = espeak_SetVoiceByName(voice->identifier.c_str());
    } else {
        const std::string language = LocaleLanguage();
        if (!language.empty()) {
            espeak_VOICE wanted{};
            wanted.languages = language.c_str();
            chosen = espeak_SetVoiceByProperties(&wanted);
        }
        if (chosen != EE_OK) chosen = espeak_SetVoiceByName("en");
    }
    if (chosen != EE_OK) return false;
    espeak_SetSynthCallback(OnSamples);
    espeak_SetParameter(espeakRATE, EspeakRate(record.rate), 0);
    espeak_SetParameter(espeakVOLUME, EspeakVolume(record.volume), 0);
    espeak_SetParameter(espeakPITCH, EspeakPitch(record.pitch), 0);
    espeak_SetParameter(espeakRANGE, kNormalRange, 0);
    return true;
}

int32_t EspeakSession::Speak(std::string_view utf8, SampleSink& sink, const int32_t* stopFlag) {
    if (StopRaised(stopFlag)) return kTtsStopped;
    SpeakContext context{&sink, stopFlag};
    // The view need not end in a zero byte, so the text is copied; the size passed on counts the
    // final zero.
    const std::string text(utf8);
    const espeak_ERROR result =
        espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, &context);
    // The notes of the callback come before espeak-ng's own result, so a stopped call or a failed
    // sink is reported as such whatever espeak_Synth returned.
    if (context.stopped) return kTtsStopped;
    if (context.sinkFailed) return sink.Failure();
    return result == EE_OK ? kTtsOk : kEngineFailed;
}

}  // namespace kxsapid
