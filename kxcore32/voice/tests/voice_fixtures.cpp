/*
 * Makes the sound that the voice tests feed in and measures what comes back, with sox, espeak-ng
 * and libsndfile as outside references. Shell commands do the speech synthesis and conversion, and
 * their results come back through raw or wave files in temporary folders. Samples are signed
 * 16-bit and go to disk low byte first, packed by hand, so the host's byte order does not matter.
 * A tool that fails shows up as an empty result rather than an exception, so callers check for
 * emptiness before they compare. The one lasting state is the speech cache, which lives as long as
 * the process.
 */
#include "kxcore32/voice/tests/voice_fixtures.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>

namespace voice_test {

namespace fs = std::filesystem;

bool Run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// The exit status is not reported: a command that fails without printing looks the same as one
// with nothing to say. The unique_ptr closes the pipe with pclose, which also waits for the child,
// on both ways out.
std::string Capture(const std::string& command) {
    std::string output;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>/dev/null").c_str(), "r"), pclose);
    if (!pipe) return output;
    std::array<char, 4096> chunk;
    size_t n;
    while ((n = fread(chunk.data(), 1, chunk.size(), pipe.get())) > 0) output.append(chunk.data(), n);
    return output;
}

// One spoken file serves all rates, and each rate has its own entry in the map. std::map does not
// move its elements, so a returned reference stays valid when another rate is added later. A
// failure leaves the entry empty, so the next call tries again instead of remembering the failure.
// The statics are used without a lock after their creation.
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
    // Without dither, so that every run codes the same samples.
    if (!Run("sox -D " + spoken.string() + " -r " + std::to_string(rate) + " -c 1 -b 16 -e signed -t raw " +
             raw.string()))
        return samples;
    samples = ReadRawSamples(raw);
    return samples;
}

// The swell runs from 0.3 at the start to 1.0 in the middle and back towards 0.3. The tone weights
// 0.7 and 0.3 add up to 1, so no sample exceeds the amplitude, which must itself fit in 16 bits.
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

// A trailing odd byte is dropped by the division: 7 bytes give 3 samples. A file that cannot be
// read gives no samples.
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

double Rms(const std::vector<int16_t>& samples) {
    double sum = 0;
    for (int16_t s : samples) sum += static_cast<double>(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

// Only the common length is compared, so a missing or extra tail does not count as noise. The
// noise is held at 1.0 or more, which keeps equal signals from dividing by zero: they give 10 x
// log10 of the signal's energy. A reference with no energy gives minus infinity.
double SnrDb(const std::vector<int16_t>& reference, const std::vector<int16_t>& decoded) {
    double signal = 0, noise = 0;
    const size_t n = std::min(reference.size(), decoded.size());
    for (size_t i = 0; i < n; ++i) {
        signal += double(reference[i]) * reference[i];
        noise += double(reference[i] - decoded[i]) * (reference[i] - decoded[i]);
    }
    return 10 * std::log10(signal / std::max(noise, 1.0));
}

// Pairs reference[i] with decoded[i + shift], so a decoder that is one sample late scores best at
// shift 1. Samples without a partner are left out. If no shift gives any overlap, the result stays
// at -1000, because the maximum never takes the minus infinity of an empty pair.
double BestSnrDb(const std::vector<int16_t>& reference, const std::vector<int16_t>& decoded, int maxShift) {
    double best = -1000;
    for (int shift = -maxShift; shift <= maxShift; ++shift) {
        std::vector<int16_t> a, b;
        for (size_t i = 0; i < reference.size(); ++i) {
            const long j = static_cast<long>(i) + shift;
            if (j < 0 || j >= static_cast<long>(decoded.size())) continue;
            a.push_back(reference[i]);
            b.push_back(decoded[j]);
        }
        best = std::max(best, SnrDb(a, b));
    }
    return best;
}

SndfileRead ReadWithSndfile(const fs::path& path) {
    SndfileRead read;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return read;
    read.opened = true;
    read.format = info.format;
    read.sampleRate = info.samplerate;
    read.channels = info.channels;
    read.frames = info.frames;
    read.samples.resize(static_cast<size_t>(info.frames * info.channels));
    // The second resize trims the buffer to what was really read. sf_read_short counts single
    // samples, not frames, so a two-channel file of 100 frames asks for 200.
    read.samples.resize(static_cast<size_t>(sf_read_short(file, read.samples.data(), static_cast<sf_count_t>(read.samples.size()))));
    sf_close(file);
    return read;
}

std::vector<int16_t> DecodeWithSox(const fs::path& path) {
    const fs::path raw = path.string() + ".sox.raw";
    if (!Run("sox " + path.string() + " -t raw -e signed -b 16 " + raw.string())) return {};
    auto samples = ReadRawSamples(raw);
    fs::remove(raw);
    return samples;
}

std::string Soxi(const std::string& option, const fs::path& path) {
    std::string out = Capture("soxi " + option + " " + path.string());
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

// The RIFF length is the file size less 8, that is 36 + data, unlike the headers of
// FillWavFileHeader, which hold the whole file length. Samples of several channels must come
// interleaved. At 8000 Hz mono the byte rate is 16000 and the block size 2.
void WritePcmWave(const fs::path& path, const std::vector<int16_t>& samples, int rate, int channels) {
    std::vector<uint8_t> bytes(44);
    auto put = [&](size_t at, uint32_t value, int n) {
        for (int i = 0; i < n; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
    std::memcpy(&bytes[0], "RIFF", 4);
    put(4, 36 + data, 4);
    std::memcpy(&bytes[8], "WAVEfmt ", 8);
    put(16, 16, 4);
    put(20, 1, 2);
    put(22, channels, 2);
    put(24, rate, 4);
    put(28, rate * 2 * channels, 4);
    put(32, 2 * channels, 2);
    put(34, 16, 2);
    std::memcpy(&bytes[36], "data", 4);
    put(40, data, 4);
    for (int16_t s : samples) {
        bytes.push_back(static_cast<uint8_t>(s & 0xFF));
        bytes.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
    }
    WriteBytes(path, bytes);
}

}  // namespace voice_test
