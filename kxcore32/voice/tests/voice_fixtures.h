// Test fixtures of the voice tests, made at test time: speech from espeak-ng resampled by sox,
// synthetic signals, a private temporary folder, and running the reference tools.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/testing/test_env.h"

namespace voice_test {

// Runs a shell command line; true when it exited with 0. Output is discarded.
bool Run(const std::string& command);
// Runs a shell command line and returns what it printed on standard output.
std::string Capture(const std::string& command);

// The platform tests' temporary folder, with paths as std::filesystem::path.
class TempFolder {
public:
    std::filesystem::path operator/(const std::string& name) const { return std::filesystem::path(folder_.path()) / name; }
    std::filesystem::path path() const { return folder_.path(); }

private:
    platform::testing::TempFolder folder_;
};

// Mono 16-bit speech at `rate`, spoken by espeak-ng and resampled by sox; made once per process
// and kept in a cache folder of the process. Empty when the tools are missing.
const std::vector<int16_t>& Speech(int rate = 8000);

// Two tones under a slow swell; `amplitude` is the peak.
std::vector<int16_t> Tones(int count, int rate = 8000, double amplitude = 12000);

std::vector<int16_t> ReadRawSamples(const std::filesystem::path& path);
void WriteRawSamples(const std::filesystem::path& path, const std::vector<int16_t>& samples);
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// The root mean square of the samples (0 for none).
double Rms(const std::vector<int16_t>& samples);

double SnrDb(const std::vector<int16_t>& reference, const std::vector<int16_t>& decoded);
// The best SNR over small relative shifts of the decoded stream (a codec or converter delay).
double BestSnrDb(const std::vector<int16_t>& reference, const std::vector<int16_t>& decoded, int maxShift);

// A sound file as libsndfile reads it.
struct SndfileRead {
    bool opened = false;
    int format = 0;  // SF_FORMAT_* (major | subtype)
    int sampleRate = 0;
    int channels = 0;
    int64_t frames = 0;
    std::vector<int16_t> samples;
};
SndfileRead ReadWithSndfile(const std::filesystem::path& path);

// sox's decoding of a file to 16-bit samples at the file's own rate; empty when sox fails.
std::vector<int16_t> DecodeWithSox(const std::filesystem::path& path);
// What soxi says about a file: one of -r (rate), -s (samples), -e (encoding), -c (channels).
std::string Soxi(const std::string& option, const std::filesystem::path& path);

// A 16-bit PCM wave file in the canonical 44-byte layout.
void WritePcmWave(const std::filesystem::path& path, const std::vector<int16_t>& samples, int rate, int channels = 1);

}  // namespace voice_test
