/*
 * Converts 16-bit samples to and from the byte codings of a voice stream, reads and writes raw
 * sample files, and measures how alike two signals are. VoiceCodec takes one sample or byte at a
 * time and holds half-finished units between calls, so an object serves one stream, in order. Its
 * encoding and decoding states are separate and do not disturb each other.
 */
#include "tools/modemsim/voice_audio.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace modemsim {

std::optional<VoiceCoding> ParseVoiceCoding(std::string_view name) {
    if (name == "s16") return VoiceCoding::kS16;
    if (name == "u8") return VoiceCoding::kU8;
    if (name == "ulaw") return VoiceCoding::kULaw;
    if (name == "ima") return VoiceCoding::kIma;
    return std::nullopt;
}

VoiceCodec::VoiceCodec(VoiceCoding coding) : coding_(coding) {
    ImaAdpcmInit(&encoder_, 0, 0);
    ImaAdpcmInit(&decoder_, 0, 0);
}

void VoiceCodec::Encode(int16_t sample, std::string& out) {
    switch (coding_) {
        case VoiceCoding::kS16:
            out += static_cast<char>(sample & 0xFF);
            out += static_cast<char>((sample >> 8) & 0xFF);
            return;
        // Keeps the high byte and moves it to unsigned: 0 gives 128, -32768 gives 0 and 32767
        // gives 255.
        case VoiceCoding::kU8: out += static_cast<char>(((sample >> 8) + 128) & 0xFF); return;
        case VoiceCoding::kULaw: out += static_cast<char>(LinearToMuLaw(sample)); return;
        case VoiceCoding::kIma: {
            int code = ImaAdpcmEncode4(&encoder_, sample) & 0x0F;
            // Two 4-bit codes share a byte, the earlier one in the low half: 3 and then 10 give
            // 0xA3. A negative nibble_ means that no code is waiting.
            if (nibble_ < 0) {
                nibble_ = code;
                return;
            }
            out += static_cast<char>(code << 4 | nibble_);
            nibble_ = -1;
            return;
        }
    }
}

void VoiceCodec::Decode(uint8_t byte, std::vector<int16_t>& out) {
    switch (coding_) {
        case VoiceCoding::kS16:
            if (low_ < 0) {
                low_ = byte;
                return;
            }
            // The low byte comes first: 0x34 and then 0x12 give 0x1234.
            out.push_back(static_cast<int16_t>(low_ | byte << 8));
            low_ = -1;
            return;
        case VoiceCoding::kU8: out.push_back(static_cast<int16_t>((byte - 128) * 256)); return;
        case VoiceCoding::kULaw: out.push_back(MuLawToLinear(byte)); return;
        case VoiceCoding::kIma:
            // The low half goes first, as in Encode. Each code moves the decoder's state, so the
            // other order would spoil the samples after it too.
            out.push_back(ImaAdpcmDecode4(&decoder_, byte & 0x0F));
            out.push_back(ImaAdpcmDecode4(&decoder_, byte >> 4));
            return;
    }
}

std::vector<int16_t> ReadRawSamples(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The division drops an odd last byte, and a file that does not open gives an empty result.
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) | static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
    return samples;
}

bool WriteRawSamples(const std::string& path, const std::vector<int16_t>& samples) {
    std::ofstream file(path, std::ios::binary);
    for (int16_t s : samples) {
        file.put(static_cast<char>(s & 0xFF));
        file.put(static_cast<char>((s >> 8) & 0xFF));
    }
    return static_cast<bool>(file);
}

// Tries got at delays of 0 to maxLag samples and returns the best normalised match: 1 for the same
// shape at any positive scale, and 0 if no delay matches better.
double Correlation(std::span<const int16_t> want, std::span<const int16_t> got, int maxLag) {
    double best = 0;
    for (int lag = 0; lag <= maxLag && static_cast<size_t>(lag) < got.size(); ++lag) {
        double xy = 0, xx = 0, yy = 0;
        // Only the overlap counts: 100 wanted samples against 90 at a lag of 10 compare 80 pairs.
        const size_t n = std::min(want.size(), got.size() - lag);
        for (size_t i = 0; i < n; ++i) {
            const double x = want[i], y = got[i + lag];
            xy += x * y;
            xx += x * x;
            yy += y * y;
        }
        // A silent stretch on either side is skipped, as it would mean a division by zero.
        if (xx > 0 && yy > 0) best = std::max(best, xy / std::sqrt(xx * yy));
    }
    return best;
}

}  // namespace modemsim
