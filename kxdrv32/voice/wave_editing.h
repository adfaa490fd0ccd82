// Edits of recorded voice messages: bringing a quiet recording up to a useful level right after it
// was recorded, and appending one wave file to another (the script's APPEND verb), converted to the
// target's format and rate.
#pragma once

#include <cstdint>
#include <string>

struct LineContext;

namespace voice {

// Recordings whose peak (after the first half second) lies outside these are left as they are.
constexpr int32_t kMaximizeLowestPeak = 599;
constexpr int32_t kMaximizeHighestPeak = 19000;
constexpr int32_t kMaximizeTarget = 33000;

// Rewrites the file in place, every sample times 33000 / peak (clipped), when the peak lies in
// 599..19000. 0 (done, or not needed), or a session result code: 61 the file cannot be opened, 62
// not a RIFF WAVE file with a format chunk, 63 a format or layout that cannot be rewritten.
int MaximizeWav(LineContext* ctx, const std::string& file, int32_t peak);

// Appends the sound of `source` (any playable wave format) to `target`, resampled to the target's
// rate and encoded in the line's `wavFormat`, and rewrites the target's header. 0, or a session
// result code 61 (a file cannot be opened; logged "Not open file"), 62 or 63. The target must
// be in our own layout of that format; any other is refused (63) untouched.
int AppendWavFile(LineContext* ctx, const std::string& target, const std::string& source, int32_t wavFormat);

}  // namespace voice
