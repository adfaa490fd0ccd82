// The exports of the speech library: the voice list and speaking.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "kxcore32/system/export_guard.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/wave_file.h"
#include "platform/codepage/codepage.h"
#include "platform/process/process.h"
#include "speech/kxsapid/espeak_engine.h"
#include "speech/kxsapid/kxsapid.h"
#include "speech/kxsapid/text_file.h"

namespace kxsapid {
namespace {

// Results in the Windows error form, as the speech engine's calls give them.
constexpr int32_t kClassNotRegistered = static_cast<int32_t>(0x80040154);  // no speech engine
constexpr int32_t kFailed = static_cast<int32_t>(0x80004005);
constexpr int32_t kInvalidArgument = static_cast<int32_t>(0x80070057);
constexpr int32_t kOutOfMemory = static_cast<int32_t>(0x8007000E);
constexpr int32_t kUnexpected = static_cast<int32_t>(0x8000FFFF);

int32_t ResultOfErrno(int error) {
    return static_cast<int32_t>(0x80070000u | static_cast<uint32_t>(platform::WindowsErrorCode(error)));
}

constexpr platform::AudioFormat kFormat{1, kSampleRate};

class WaveSink final : public SampleSink {
public:
    int32_t Create(const std::string& path) {
        const int error = writer_.Create(path, kFormat);
        return error ? ResultOfErrno(error) : kTtsOk;
    }
    bool Put(std::span<const int16_t> samples) override {
        const int error = writer_.Write(samples);
        if (error) failure_ = ResultOfErrno(error);
        return error == 0;
    }
    int32_t Failure() const override { return failure_; }
    // The header written and the file closed; the first failure of the file's writes.
    int32_t Close() {
        const int error = writer_.Close();
        return failure_ = error ? ResultOfErrno(error) : kTtsOk;
    }

private:
    platform::WaveFileWriter writer_;
    int32_t failure_ = kFailed;
};

// Plays on the sound device. Speaking runs far ahead of playing; it is held back when more than
// a couple of seconds wait to be played, so that a long file does not pile up in memory.
class DeviceSink final : public SampleSink {
public:
    DeviceSink(std::unique_ptr<platform::AudioOutput> output, const int32_t* stopFlag)
        : output_(std::move(output)), stopFlag_(stopFlag) {}
    ~DeviceSink() override {
        output_->Reset();
    }

    bool Put(std::span<const int16_t> samples) override {
        auto chunk = std::make_unique<Chunk>();
        chunk->samples.assign(samples.begin(), samples.end());
        chunk->buffer.data = chunk->samples.data();
        chunk->buffer.bytes = static_cast<uint32_t>(samples.size_bytes());
        if (!output_->Queue(chunk->buffer)) return false;
        queuedFrames_ += static_cast<int64_t>(samples.size());
        chunks_.push_back(std::move(chunk));
        WaitWhile([this] { return queuedFrames_ > kAheadFrames; });
        return true;
    }
    int32_t Failure() const override { return kFailed; }

    // Waits until everything is played; kTtsStopped when the stop flag ends the wait.
    int32_t Drain() {
        WaitWhile([this] { return !chunks_.empty(); });
        if (!StopRaised(stopFlag_)) return kTtsOk;
        output_->Reset();
        return kTtsStopped;
    }

private:
    struct Chunk {
        std::vector<int16_t> samples;
        platform::AudioBuffer buffer;
    };
    static constexpr int64_t kAheadFrames = 2 * kSampleRate;

    template <typename Condition>
    void WaitWhile(Condition condition) {
        for (;;) {
            while (!chunks_.empty() && output_->Done(chunks_.front()->buffer)) {
                queuedFrames_ -= static_cast<int64_t>(chunks_.front()->samples.size());
                chunks_.pop_front();
            }
            if (!condition() || StopRaised(stopFlag_)) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    std::unique_ptr<platform::AudioOutput> output_;
    const int32_t* stopFlag_;
    std::deque<std::unique_ptr<Chunk>> chunks_;
    int64_t queuedFrames_ = 0;
};

std::string NameOf(const TtsVoiceRecord& record) {
    return std::string(record.name, strnlen(record.name, sizeof record.name));
}

// Speaks the text, or the pieces of the text file, into the sink: the result of the last speak.
int32_t SpeakInto(EspeakSession& session, SampleSink& sink, const std::string& text, TextFile* file,
                  size_t pieceSize, const int32_t* stopFlag) {
    if (!file) return session.Speak(text, sink, stopFlag);
    std::u16string piece, rest;
    int32_t result = kTtsOk;
    while (NextTextPiece(*file, piece, rest, pieceSize)) {
        result = session.Speak(platform::Utf16ToUtf8(piece), sink, stopFlag);
        if (result != kTtsOk) break;
        if (StopRaised(stopFlag)) return kTtsStopped;
    }
    return result;
}

int32_t Speak(const TtsVoiceRecord* voice, const std::string& text, int32_t pieceSize,
              const std::optional<std::string>& waveFile, const int32_t* stopFlag) {
    if (!voice) return kInvalidArgument;
    // No mode of the older generation exists here: a named one is missing, and the search for
    // any finds none.
    if (voice->generation == kTtsGenerationSapi4) return NameOf(*voice).empty() ? kTtsSapi4FinderFoundNone : kTtsNoSapi4Modes;

    EspeakSession session;
    if (!session.ready()) return kClassNotRegistered;
    const std::vector<EspeakVoice> voices = session.Voices();
    // A name that matches no voice speaks with the default voice.
    if (!session.Prepare(session.FindVoice(voices, NameOf(*voice)), *voice)) return kFailed;

    std::unique_ptr<TextFile> file;
    if (pieceSize > 0) {
        file = TextFile::Open(text);
        if (!file) return kTtsTextFileNotOpened;
    }
    const size_t pieces = pieceSize > 0 ? static_cast<size_t>(pieceSize) : 0;
    if (waveFile) {
        WaveSink sink;
        if (const int32_t created = sink.Create(*waveFile); created != kTtsOk) return created;
        int32_t result = SpeakInto(session, sink, text, file.get(), pieces, stopFlag);
        const int32_t closed = sink.Close();
        if (result == kTtsOk) result = closed;
        // A stopped speaker leaves what it said; a failed one leaves no broken file behind.
        std::error_code ec;
        if (result != kTtsOk && result != kTtsStopped && std::filesystem::is_regular_file(*waveFile, ec))
            std::filesystem::remove(*waveFile, ec);
        return result;
    }
    std::unique_ptr<platform::AudioOutput> output = platform::OpenAudioOutput(kFormat);
    if (!output) return kFailed;
    DeviceSink sink(std::move(output), stopFlag);
    const int32_t result = SpeakInto(session, sink, text, file.get(), pieces, stopFlag);
    return result != kTtsOk ? result : sink.Drain();
}

int32_t ListVoices(TtsVoiceRecord* records, int32_t count) {
    if (!records || count <= 0) return 0;
    EspeakSession session;
    if (!session.ready()) return kClassNotRegistered;
    int32_t written = 0;
    for (const EspeakVoice& voice : session.Voices()) {
        if (written == count) break;
        TtsVoiceRecord& r = records[written++];
        r.generation = kTtsGenerationSapi5;
        SetTtsVoiceName(r, platform::Utf8ToCp1251(voice.name));
        r.volume = kVolumeListed;
        r.lowestVolume = kVolumeLowest;
        r.highestVolume = kVolumeHighest;
        r.rate = kRateListed;
        r.lowestRate = kRateLowest;
        r.highestRate = kRateHighest;
        r.pitch = kPitchListed;
        r.lowestPitch = kPitchLowest;
        r.highestPitch = kPitchHighest;
    }
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int16_t>(written)) << 16);
}

std::optional<std::string> WaveFileName(const char* name) {
    if (!name) return std::nullopt;
    return std::string(name);
}
std::optional<std::string> WaveFileName(const char16_t* name) {
    if (!name) return std::nullopt;
    return platform::Utf16ToUtf8(name);
}

}  // namespace
}  // namespace kxsapid

KX_EXPORT int32_t GetSAPITTSDevicesA(int32_t /*flags*/, TtsVoiceRecord* records, int32_t count) {
    return kxcore32::Guarded<int32_t>(kxsapid::kOutOfMemory, kxsapid::kUnexpected,
                                      [&] { return kxsapid::ListVoices(records, count); });
}

KX_EXPORT int32_t SpeakSAPITTSA(int32_t /*flags*/, const TtsVoiceRecord* voice, int32_t /*soundDevice*/,
                                const char* text, int32_t pieceSize, const char* waveFile, const int32_t* stopFlag) {
    return kxcore32::Guarded<int32_t>(kxsapid::kOutOfMemory, kxsapid::kUnexpected, [&] {
        return kxsapid::Speak(voice, text ? text : "", pieceSize, kxsapid::WaveFileName(waveFile), stopFlag);
    });
}

KX_EXPORT int32_t SpeakSAPITTSW(int32_t /*flags*/, const TtsVoiceRecord* voice, int32_t /*soundDevice*/,
                                const char16_t* text, int32_t pieceSize, const char16_t* waveFile,
                                const int32_t* stopFlag) {
    return kxcore32::Guarded<int32_t>(kxsapid::kOutOfMemory, kxsapid::kUnexpected, [&] {
        return kxsapid::Speak(voice, text ? platform::Utf16ToUtf8(text) : std::string(), pieceSize,
                              kxsapid::WaveFileName(waveFile), stopFlag);
    });
}
