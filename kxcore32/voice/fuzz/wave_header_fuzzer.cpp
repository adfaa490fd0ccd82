// The wave header reader on any file, and what the players compute from the header it took.
#include <cstdint>
#include <cstdio>

#include "kxcore32/voice/wave_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file) return 0;
    wave::WaveInfo info;
    if (wave::ReadWaveInfo(file, info) == 0) {
        wave::DataOffsetOfMs(info, 0);
        wave::DataOffsetOfMs(info, 123456789);
        wave::OwnLayoutHeaderLength(info, true);
        wave::OwnLayoutHeaderLength(info, false);
    }
    std::fclose(file);
    return 0;
}
