// The voice samples of the simulated modem: what its voice data bytes carry in each of the
// codings a model names ("s16" signed 16-bit low byte first, "u8" unsigned 8-bit, "ulaw" G.711
// mu-law, "ima" IMA ADPCM low nibble first), and raw 16-bit sample files made by sox.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kxcore32/kxcore32.h"

namespace modemsim {

enum class VoiceCoding { kS16, kU8, kULaw, kIma };

std::optional<VoiceCoding> ParseVoiceCoding(std::string_view name);

class VoiceCodec {
public:
    explicit VoiceCodec(VoiceCoding coding = VoiceCoding::kS16);
    // The data bytes of one sample (IMA: every second sample), before DLE shielding.
    void Encode(int16_t sample, std::string& out);
    // The samples of one data byte.
    void Decode(uint8_t byte, std::vector<int16_t>& out);

private:
    VoiceCoding coding_;
    ImaAdpcmState encoder_{};
    ImaAdpcmState decoder_{};
    int nibble_ = -1;
    int low_ = -1;
};

// Signed 16-bit little-endian mono samples of a raw file; empty when it cannot be read.
std::vector<int16_t> ReadRawSamples(const std::string& path);
bool WriteRawSamples(const std::string& path, const std::vector<int16_t>& samples);

// How closely the samples played to the line follow a sound: the best normalised correlation of
// `got` against `want` for `got` starting 0..maxLag samples late (1 for the same sound).
double Correlation(std::span<const int16_t> want, std::span<const int16_t> got, int maxLag = 64);

}  // namespace modemsim
