// Rescaling the loudness of a wave file, shared by ScaleWav and the normalisation after a
// recording.
#pragma once

#include <cstdint>

namespace wave {

// Writes the part of `source` between the two times (the whole data when end is not after
// start), every sample times multiplier / divisor, into `destination` in the source's format
// (8-bit PCM becomes 16-bit unless `keepPcmBits`). The destination may be the source itself, but
// only in a layout this system writes; any other header is refused (kUnsupported) before the file
// is touched.
int Rescale(const char* destination, const char* source, int32_t multiplier, int32_t divisor, int32_t startMs,
            int32_t endMs, bool keepPcmBits);

}  // namespace wave
