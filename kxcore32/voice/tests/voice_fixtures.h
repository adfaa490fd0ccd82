// Test fixtures of the voice tests, made at test time: speech from espeak-ng resampled by sox,
// synthetic signals, a private temporary folder, and running the reference tools.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace voice_test {

// Runs a shell command line; true when it exited with 0. Output is discarded.
bool Run(const std::string& command);
// Runs a shell command line and returns what it printed on standard output.
std::string Capture(const std::string& command);

// A fresh folder for one test, removed with the object.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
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

double SnrDb(const std::vector<int16_t>& reference, const std::vector<int16_t>& decoded);

}  // namespace voice_test
