// Writing a 16-bit PCM wave file as fast as it is fed: the file device plays into one, and the
// speech library renders texts into one. The header is kept right at every Close, so a file
// closed early (a stopped speaker) is still a whole wave file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "platform/audio/audio_device.h"

namespace platform {

// The canonical 44-byte header of a 16-bit PCM wave file holding `dataBytes` of samples.
inline constexpr int kWaveHeaderBytes = 44;
void MakeWaveHeader(uint8_t* header, const AudioFormat& format, uint32_t dataBytes);

class WaveFileWriter {
public:
    WaveFileWriter() = default;
    ~WaveFileWriter() { Close(); }
    WaveFileWriter(const WaveFileWriter&) = delete;
    WaveFileWriter& operator=(const WaveFileWriter&) = delete;

    // Creates the file anew (truncating one that exists). 0 or the errno.
    int Create(const std::string& path, const AudioFormat& format);
    // Appends samples. 0 or the errno of the first failed write (later writes then do nothing).
    int Write(std::span<const int16_t> samples);
    int Write(const void* bytes, size_t count);
    // Hands what was written to the file system, so that a reader sees it at once.
    void Flush() {
        if (file_) std::fflush(file_);
    }
    // Writes the header with the length written so far and closes the file. 0 or the errno of the
    // first failure since Create.
    int Close();

    bool open() const { return file_ != nullptr; }
    uint32_t dataBytes() const { return dataBytes_; }

private:
    int WriteHeader();

    FILE* file_ = nullptr;
    AudioFormat format_;
    uint32_t dataBytes_ = 0;
    int error_ = 0;
};

}  // namespace platform
