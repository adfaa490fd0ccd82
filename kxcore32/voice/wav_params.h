// WavParams: the control record of the wave play and record calls, shared with the thread that
// steers them. The caller zeroes it and fills the inputs; the library writes the outputs while it
// runs. Every field is a naturally aligned word, read and written whole by both sides.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Flags bits.
enum : uint32_t {
    kWavStopRequest = 0x1,  // both: stop; cleared when acted on
    kWavRestart = 0x2,      // playing: start again from StartMs; cleared when acted on
    kWavPause = 0x4,        // playing: pause while set
};

struct WavParams {
    uint32_t Flags;
    int32_t StartMs;          // playing, in: start position; written when pausing
    int32_t LevelIntervalMs;  // in: length of one level point (callers write 50; 0 means 1)
    int32_t FormatTag;        // playing, out: the file's tag; recording, in: 2, 17, 49, else PCM
    int32_t SampleRate;       // playing, out; recording, in (0 means 11025, written back)
    int32_t LengthMs;         // playing, out: length; recording, in: time limit, out: length
    int32_t PositionMs;       // out: position played or recorded so far
    // 128 (maximum, minimum) pairs, oldest first, the newest at Levels[254] and Levels[255].
    // With level points shorter than two samples (playing): the previous 128 samples in
    // Levels[0..127] and the current ones in Levels[128..255].
    int16_t Levels[256];
    int32_t Reserved;
    int32_t FileBytes;        // recording, out: bytes in the file so far, header included
};
static_assert(sizeof(WavParams) == 548);
static_assert(offsetof(WavParams, Flags) == 0);
static_assert(offsetof(WavParams, StartMs) == 4);
static_assert(offsetof(WavParams, LevelIntervalMs) == 8);
static_assert(offsetof(WavParams, FormatTag) == 12);
static_assert(offsetof(WavParams, SampleRate) == 16);
static_assert(offsetof(WavParams, LengthMs) == 20);
static_assert(offsetof(WavParams, PositionMs) == 24);
static_assert(offsetof(WavParams, Levels) == 28);
static_assert(offsetof(WavParams, Levels[254]) == 536);
static_assert(offsetof(WavParams, FileBytes) == 544);
