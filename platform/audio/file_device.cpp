// The file device: plays into a 16-bit wave file and records from one, as fast as it is fed.
// Recording delivers the file's samples and then waits, as a card on a silent line would not:
// the caller's stop or time limit ends it, so the recorded data is exactly the file's.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/audio/audio_backends.h"
#include "platform/audio/wave_file.h"

namespace platform::audio {
namespace {

// Reads a little-endian number of up to four bytes, starting from the highest: 40 1F 00 00 gives
// 0x1F40, which is 8000. Working by bytes makes it independent of alignment and of the machine's
// byte order.
uint32_t GetLe(const uint8_t* in, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | in[i];
    return value;
}

// Writes each buffer out within Queue unless paused, so a buffer is usually done when Queue
// returns, and Done and Position need only read what is already known.
class FileOutput final : public AudioOutput {
public:
    explicit FileOutput(const AudioFormat& format) : format_(format) {}
    // Apart from the constructor because it can fail; OpenFileOutput calls it before anyone can
    // queue a buffer, and 0 means success.
    int Create(const std::string& path) { return writer_.Create(path, format_); }

    bool Queue(AudioBuffer& buffer) override {
        queue_.Push(buffer, format_.channels);
        if (!paused_) Play();
        return true;
    }
    bool Done(AudioBuffer& buffer) override { return buffer.done.load(std::memory_order_acquire); }
    void Pause() override { paused_ = true; }
    void Restart() override {
        paused_ = false;
        Play();
    }
    void Reset() override {
        // Returns the waiting buffers unwritten; what is already in the file stays there, though
        // the position restarts from 0.
        queue_.Clear();
        position_ = 0;
    }
    int64_t Position() override { return position_; }

private:
    void Play() {
        while (!queue_.Empty()) {
            AudioBuffer& buffer = queue_.Front();
            writer_.Write(buffer.data, buffer.bytes);
            position_ += FramesOf(buffer, format_.channels);
            // Last in the pass: once a buffer is done its owner may reuse it, so its data and size
            // must have been used by then.
            queue_.Finish();
        }
        writer_.Flush();
    }

    AudioFormat format_;
    WaveFileWriter writer_;
    BufferQueue queue_;
    bool paused_ = false;
    int64_t position_ = 0;
};

// Serves samples that were read into memory at opening. next_ only moves forward, so a recording
// that is stopped and started again goes on where it left off.
class FileInput final : public QueuedInput {
public:
    FileInput(std::vector<int16_t> samples, const AudioFormat& format)
        : QueuedInput(format), samples_(std::move(samples)) {}

    void Start() override {
        running_ = true;
        // Fills the buffers that were queued before the start.
        Pump();
    }
    void Stop() override {
        running_ = false;
        queue_.FinishPartial(format_.channels);
    }
    int64_t Position() override { return next_ / format_.channels; }

private:
    void Pump() override {
        // When the samples run out, a partly filled buffer stays at the front until Stop hands it
        // back with what it holds.
        while (running_ && !queue_.Empty() && next_ < samples_.size()) {
            AudioBuffer& front = queue_.Front();
            // Counted in samples, not frames: 160 free frames in stereo are room for 320.
            const size_t room = static_cast<size_t>(FramesOf(front, format_.channels) - queue_.FrontFrames()) * format_.channels;
            const size_t n = std::min(room, samples_.size() - next_);
            std::memcpy(front.data + queue_.FrontFrames() * format_.channels, &samples_[next_], n * 2);
            next_ += n;
            queue_.FrontFrames() += static_cast<int64_t>(n / format_.channels);
            // A smaller n means that the file ended inside this buffer, which is therefore not
            // finished yet.
            if (n == room) queue_.Finish(front.bytes);
        }
    }

    std::vector<int16_t> samples_;
    bool running_ = false;
    size_t next_ = 0;
};

// The samples of a 16-bit PCM wave file in exactly the format asked for; anything else is refused
// as a card refuses a format it cannot record.
bool ReadWave(const std::string& path, const AudioFormat& format, std::vector<int16_t>& samples, std::string* error) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        if (error) *error = path + ": cannot be opened";
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(file);

    bool formatOk = false;
    if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 && std::memcmp(&bytes[8], "WAVE", 4) == 0) {
        size_t at = 12;
        // Walks the chunks while a whole 8-byte chunk header is left, skipping the kinds it does
        // not know.
        while (at + 8 <= bytes.size()) {
            const uint32_t size = GetLe(&bytes[at + 4], 4);
            const size_t body = at + 8;
            // A chunk that claims more than the file holds is cut at the file's end, so a
            // truncated recording still yields its samples.
            const size_t available = std::min<size_t>(size, bytes.size() - body);
            if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && available >= 16) {
                formatOk = GetLe(&bytes[body], 2) == 1 && static_cast<int>(GetLe(&bytes[body + 2], 2)) == format.channels &&
                           static_cast<int>(GetLe(&bytes[body + 4], 4)) == format.sampleRate &&
                           GetLe(&bytes[body + 14], 2) == 16;
            } else if (std::memcmp(&bytes[at], "data", 4) == 0 && formatOk) {
                // Reached only after a matching "fmt " chunk. An odd last byte is dropped by the
                // division.
                samples.resize(available / 2);
                for (size_t i = 0; i < samples.size(); ++i)
                    samples[i] = static_cast<int16_t>(GetLe(&bytes[body + 2 * i], 2));
                return true;
            }
            // Chunks are padded to an even length, so one of 17 bytes is followed by the next
            // after 18.
            at = body + size + (size & 1);
        }
    }
    if (error) *error = path + ": not a 16-bit PCM wave file with " + std::to_string(format.channels) +
                        " channel(s) at " + std::to_string(format.sampleRate) + " Hz";
    return false;
}

}  // namespace

std::unique_ptr<AudioOutput> OpenFileOutput(const std::string& path, const AudioFormat& format, std::string* error) {
    auto output = std::make_unique<FileOutput>(format);
    if (output->Create(path) != 0) {
        if (error) *error = path + ": cannot be created";
        return nullptr;
    }
    return output;
}

std::unique_ptr<AudioInput> OpenFileInput(const std::string& path, const AudioFormat& format, std::string* error) {
    std::vector<int16_t> samples;
    // The whole file is read and checked here, so a missing or unsuitable one is reported at
    // opening and not during recording.
    if (!ReadWave(path, format, samples, error)) return nullptr;
    return std::make_unique<FileInput>(std::move(samples), format);
}

}  // namespace platform::audio
