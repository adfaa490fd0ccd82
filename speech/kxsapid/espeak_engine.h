// espeak-ng as the speech library uses it: its voices, the voice settings mapped from the
// record's ranges, and speaking one text into a sink of samples.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "speech/kxsapid/tts_voice_record.h"

namespace kxsapid {

// The record's fixed ranges of the newer voice generation.
inline constexpr int32_t kVolumeLowest = 0, kVolumeHighest = 100, kVolumeListed = 100;
inline constexpr int32_t kRateLowest = -10, kRateHighest = 10, kRateListed = 0;
inline constexpr int32_t kPitchLowest = -10, kPitchHighest = 10, kPitchListed = 0;

// The one output format of the library.
inline constexpr int kSampleRate = 22050;

struct EspeakVoice {
    std::string name;        // UTF-8, as espeak-ng names it ("Russian", "English (Great Britain)")
    std::string identifier;  // its file within espeak-ng's voices ("zle/ru")
    std::string language;    // its first language ("ru")
};

// Where spoken samples go. A false result of Put ends the speaking; Failure then gives the code
// the call ends with.
class SampleSink {
public:
    virtual ~SampleSink() = default;
    virtual bool Put(std::span<const int16_t> samples) = 0;
    virtual int32_t Failure() const = 0;
};

// espeak-ng's parameters for a record's values; 0 keeps espeak-ng's normal setting.
// Volume 1..100 is espeak-ng's 1..100 (100 its normal loudness); rate -10..10 scales the normal
// 175 words a minute by 3^(rate/10), within espeak-ng's 80..450; pitch -10..10 moves its base
// pitch 50 by 5 a step. Values beyond a range are taken as its end.
int EspeakVolume(int32_t volume);
int EspeakRate(int32_t rate);
int EspeakPitch(int32_t pitch);

// One use of espeak-ng by one call of the library. espeak-ng keeps global state, so the calls of
// a process take turns: the constructor waits for the one before to end. espeak-ng is started
// once per process and never stopped (starting it again after stopping it hangs in espeak-ng);
// every call sets the voice and all its parameters afresh, so nothing of a call lives on.
class EspeakSession {
public:
    EspeakSession();
    ~EspeakSession();
    EspeakSession(const EspeakSession&) = delete;
    EspeakSession& operator=(const EspeakSession&) = delete;

    // False when espeak-ng or its data is missing.
    bool ready() const;

    std::vector<EspeakVoice> Voices() const;
    // The voice whose name, in Windows-1251 as the list writes it, equals `name1251` without
    // regard to case; null when none does.
    const EspeakVoice* FindVoice(const std::vector<EspeakVoice>& voices, std::string_view name1251) const;

    // Chooses the voice (null: the default voice, the one of the user's language, else
    // espeak-ng's own) and the parameters of `record`. False when espeak-ng refuses the voice.
    bool Prepare(const EspeakVoice* voice, const TtsVoiceRecord& record);

    // Speaks UTF-8 text into `sink`. 0, kTtsStopped when `stopFlag` was raised (checked between
    // blocks of samples), or a negative code when espeak-ng or the sink failed.
    int32_t Speak(std::string_view utf8, SampleSink& sink, const int32_t* stopFlag);
};

bool StopRaised(const int32_t* stopFlag);

}  // namespace kxsapid
