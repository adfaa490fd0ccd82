// The stored form: a 66-byte block written as 132 characters, two a byte, low nibble first (the
// character is the nibble + '0'). Byte 0 holds the length plus kLengthOffset, bytes 1 to 62 the
// characters after the first (the rest filled with the length byte), bytes 63 and 64 the seed,
// high byte first, made from the first character; byte 65 is filler. The seed starts the
// generator whose values are XOR-ed into the bytes.
#include "kxcore32/system/password_obfuscation.h"

#include <array>
#include <cstdint>

namespace kxcore32 {
namespace {

constexpr int kLengthOffset = 0x2B;
constexpr uint8_t kSeedMask = 0x5C;
constexpr size_t kBlockBytes = 66;
constexpr size_t kScrambledBytes = 62;  // bytes 0 to 61 carry the repeated XOR
constexpr size_t kMaxChars = 63;
constexpr size_t kSeedHigh = 63, kSeedLow = 64, kFiller = 65;

using Block = std::array<uint8_t, kBlockBytes>;

// The suite's generator: a 32-bit linear congruence, its high bits as the value.
class Generator {
public:
    explicit Generator(uint16_t seed) : state_(seed) {}
    uint8_t Next() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<uint8_t>(state_ >> 16);
    }

private:
    uint32_t state_;
};

uint16_t SeedOf(uint8_t first) { return static_cast<uint16_t>((first ^ kSeedMask) << 7); }
uint8_t FirstOf(uint16_t seed) { return static_cast<uint8_t>(((seed >> 7) & 0xFF) ^ kSeedMask); }

// The XOR sequence of one byte: one value, then `repeats` more values less 1.
uint8_t Mix(uint8_t byte, int repeats, Generator& generator) {
    byte ^= generator.Next();
    for (int i = 0; i < repeats; ++i) byte ^= static_cast<uint8_t>(generator.Next() - 1);
    return byte;
}

}  // namespace

std::string ObfuscatePassword(std::string_view plain) {
    if (plain.empty()) return {};
    const size_t length = std::min(plain.size(), kMaxChars);
    Block block;
    block.fill(static_cast<uint8_t>(length + kLengthOffset));
    for (size_t i = 1; i < length; ++i) block[i] = static_cast<uint8_t>(plain[i]);
    const uint16_t seed = SeedOf(static_cast<uint8_t>(plain[0]));
    block[kSeedHigh] = static_cast<uint8_t>(seed >> 8);
    block[kSeedLow] = static_cast<uint8_t>(seed);
    Generator generator(seed);
    int repeats = 1;
    for (size_t i = 0; i < kScrambledBytes; ++i) {
        const int next = length < 2 ? 0 : block[i];
        block[i] = Mix(block[i], repeats, generator);
        repeats = next;
    }
    block[kFiller] ^= generator.Next();
    std::string stored;
    for (uint8_t byte : block) {
        stored += static_cast<char>('0' + (byte & 15));
        stored += static_cast<char>('0' + (byte >> 4));
    }
    return stored;
}

std::string RevealPassword(std::string_view stored) {
    if (stored.size() < 2 * kBlockBytes) return {};
    Block block;
    for (size_t i = 0; i < kBlockBytes; ++i) {
        const int low = stored[2 * i] - '0', high = stored[2 * i + 1] - '0';
        if (low < 0 || low > 15 || high < 0 || high > 15) return {};
        block[i] = static_cast<uint8_t>(low | (high << 4));
    }
    const uint16_t seed = static_cast<uint16_t>((block[kSeedHigh] << 8) | block[kSeedLow]);
    Generator generator(seed);
    size_t length = 0;
    int repeats = 1;
    for (size_t i = 0; i < kScrambledBytes; ++i) {
        block[i] = Mix(block[i], repeats, generator);
        if (i == 0) length = block[0] > kLengthOffset ? std::min<size_t>(block[0] - kLengthOffset, kMaxChars) : 0;
        repeats = length < 2 ? 0 : block[i];
    }
    if (length == 0) return {};
    std::string plain(1, static_cast<char>(FirstOf(seed)));
    for (size_t i = 1; i < length; ++i) plain += static_cast<char>(block[i]);
    return plain;
}

}  // namespace kxcore32
