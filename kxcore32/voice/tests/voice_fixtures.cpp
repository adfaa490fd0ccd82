#include "kxcore32/voice/tests/voice_fixtures.h"

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <random>

namespace voice_test {

namespace fs = std::filesystem;

bool Run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Capture(const std::string& command) {
    std::string output;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>/dev/null").c_str(), "r"), pclose);
    if (!pipe) return output;
    std::array<char, 4096> chunk;
    size_t n;
    while ((n = fread(chunk.data(), 1, chunk.size(), pipe.get())) > 0) output.append(chunk.data(), n);
    return output;
}

TempFolder::TempFolder() {
    static int counter = 0;
    std::random_device random;
    path_ = fs::temp_directory_path() /
            ("kx-voice-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + "-" +
             std::to_string(random() % 100000));
    fs::create_directories(path_);
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

const std::vector<int16_t>& Speech(int rate) {
    static TempFolder cache;
    static std::map<int, std::vector<int16_t>> made;
    auto& samples = made[rate];
    if (!samples.empty()) return samples;
    const fs::path spoken = cache / "spoken.wav";
    const fs::path raw = cache / ("speech-" + std::to_string(rate) + ".raw");
    if (!fs::exists(spoken) &&
        !Run("espeak-ng -s 150 -w " + spoken.string() +
             " 'The fax arrived at nine fifteen. Please call me back on extension four two seven, "
             "and leave a message after the tone. Thank you for calling.'"))
        return samples;
    if (!Run("sox " + spoken.string() + " -r " + std::to_string(rate) + " -c 1 -b 16 -e signed -t raw " +
             raw.string()))
        return samples;
    samples = ReadRawSamples(raw);
    return samples;
}

std::vector<int16_t> Tones(int count, int rate, double amplitude) {
    std::vector<int16_t> samples(count);
    for (int i = 0; i < count; ++i) {
        const double swell = 0.3 + 0.7 * std::sin(M_PI * i / count);
        samples[i] = static_cast<int16_t>(amplitude * swell *
                                          (0.7 * std::sin(i * 2 * M_PI * 440 / rate) +
                                           0.3 * std::sin(i * 2 * M_PI * 1230 / rate)));
    }
    return samples;
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<int16_t> ReadRawSamples(const fs::path& path) {
    const auto bytes = ReadBytes(path);
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return samples;
}

void WriteRawSamples(const fs::path& path, const std::vector<int16_t>& samples) {
    std::vector<uint8_t> bytes;
    for (int16_t s : samples) {
        bytes.push_back(static_cast<uint8_t>(s & 0xFF));
        bytes.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
    }
    WriteBytes(path, bytes);
}

double SnrDb(const std::vector<int16_t>& reference, const std::vector<int16_t>& decoded) {
    double signal = 0, noise = 0;
    const size_t n = std::min(reference.size(), decoded.size());
    for (size_t i = 0; i < n; ++i) {
        signal += double(reference[i]) * reference[i];
        noise += double(reference[i] - decoded[i]) * (reference[i] - decoded[i]);
    }
    return 10 * std::log10(signal / std::max(noise, 1.0));
}

}  // namespace voice_test
