// DTMF keys (ITU-T Q.23) in the line's power spectrum, and the tracker that turns blocks with a
// key into keys typed: a key counts once it was held and released for at least 1/13 s each; a
// block lost inside a held key does not end it.
#pragma once

#include <cstdint>
#include <span>

namespace voice {

// The key whose row and column tones stand out of the block (mean level `mean`), or 0.
char DetectDtmfKey(std::span<const int16_t> spectrum, int32_t mean, int32_t rate);

struct DtmfTracker {
    char key = 0;         // the key being held, or waiting for its gap
    int32_t count = 0;    // blocks the key was heard
    int32_t gap = 0;      // blocks of silence (or of another key) after it
    char next = 0;        // another key heard since it stopped
    int32_t nextCount = 0;
};

// One block's key (0 for none): the key typed when it has just been released long enough, else 0.
// `minBlocks` is blocks per second / 13.
char TrackDtmfKey(DtmfTracker& tracker, char heard, int32_t minBlocks);

}  // namespace voice
