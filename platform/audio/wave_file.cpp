/*
 * Writes 16-bit PCM wave files in one pass. Create puts down a header with length zero, Write
 * appends samples behind it, and Close goes back to fill in the real length. The first failed
 * write is kept in error_, and from then on Write and Close report it.
 */
#include "platform/audio/wave_file.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>

namespace platform {
namespace {

void PutLe(uint8_t* out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

void MakeWaveHeader(uint8_t* header, const AudioFormat& format, uint32_t dataBytes) {
    std::memcpy(header, "RIFF", 4);
    // The RIFF length leaves out its own first 8 bytes: 44 - 8 = 36, plus the samples. For 3072
    // bytes of samples it is 3108.
    PutLe(header + 4, 36 + dataBytes, 4);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    PutLe(header + 16, 16, 4);
    PutLe(header + 20, 1, 2);
    PutLe(header + 22, format.channels, 2);
    PutLe(header + 24, format.sampleRate, 4);
    PutLe(header + 28, format.sampleRate * 2 * format.channels, 4);
    PutLe(header + 32, 2 * format.channels, 2);
    PutLe(header + 34, 16, 2);
    std::memcpy(header + 36, "data", 4);
    PutLe(header + 40, dataBytes, 4);
}

int WaveFileWriter::Create(const std::string& path, const AudioFormat& format) {
    Close();
    error_ = 0;
    errno = 0;
    file_ = std::fopen(path.c_str(), "w+b");
    if (!file_) return errno ? errno : EIO;
    format_ = format;
    dataBytes_ = 0;
    error_ = WriteHeader();
    return error_;
}

int WaveFileWriter::Write(std::span<const int16_t> samples) {
    static_assert(std::endian::native == std::endian::little, "wave samples are stored as they lie in memory");
    return Write(samples.data(), samples.size_bytes());
}

int WaveFileWriter::Write(const void* bytes, size_t count) {
    if (!file_) return EBADF;
    if (error_) return error_;
    // The RIFF lengths are 32-bit: a longer file could not say how long it is.
    if (count > std::numeric_limits<uint32_t>::max() - kWaveHeaderBytes - dataBytes_) return error_ = EFBIG;
    errno = 0;
    if (std::fwrite(bytes, 1, count, file_) != count) return error_ = errno ? errno : EIO;
    dataBytes_ += static_cast<uint32_t>(count);
    return 0;
}

int WaveFileWriter::WriteHeader() {
    uint8_t header[kWaveHeaderBytes];
    MakeWaveHeader(header, format_, dataBytes_);
    // Remembers the end of the data, because the header is rewritten at the start. In a new file
    // the end is 0, and the position moves on to byte 44, where samples begin.
    const long end = std::ftell(file_);
    if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(header, 1, sizeof header, file_) != sizeof header ||
        std::fseek(file_, end > kWaveHeaderBytes ? end : kWaveHeaderBytes, SEEK_SET) != 0)
        return errno ? errno : EIO;
    return 0;
}

int WaveFileWriter::Close() {
    if (!file_) return error_;
    errno = 0;
    if (!error_) error_ = WriteHeader();
    // Closing also flushes buffered data, so a full disk may show up only here. The file is closed
    // even after an earlier error, which is the one returned.
    if (std::fclose(file_) != 0 && !error_) error_ = errno ? errno : EIO;
    file_ = nullptr;
    return error_;
}

}  // namespace platform
