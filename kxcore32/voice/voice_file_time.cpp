// VoiceFileTime: the playing time of a voice message file, from its RIFF length and byte rate.
#include <climits>
#include <cstdio>
#include <cstring>

#include "kxcore32/kxcore32.h"
#include "kxcore32/voice/wave_format.h"

int VoiceFileTime(const char* path) {
    using namespace wave;
    std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file) return kCannotOpen;
    uint8_t head[128] = {};
    const size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    if (got < 32 || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0 ||
        std::memcmp(head + 12, "fmt", 3) != 0)
        return kNotWave;
    // In tenths of a second, 30 bytes counted as header; a byte rate of 0 or a length below
    // 30 bytes cannot divide by zero or wrap round, and a huge length is not taken for an error.
    const uint64_t riffLength = Le32(head + 4);
    const uint64_t bytesPerSecond = Le32(head + 28);
    if (bytesPerSecond == 0) return kNotWave;
    const uint64_t tenths = riffLength * 10 > 300 ? (riffLength * 10 - 300) / bytesPerSecond : 0;
    return tenths > INT_MAX ? INT_MAX : static_cast<int>(tenths);
}
