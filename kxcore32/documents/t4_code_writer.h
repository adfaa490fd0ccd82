// The pieces every T.4 coder of the suite writes with: the whole code of each run length of a
// colour, the row as 64-bit words searched for its changes, and a bit accumulator that stores the
// coded bits least significant first.
#pragma once

#include <stdint.h>

#include <array>
#include <cstring>

#include "kxcore32/documents/t4_codes.h"

namespace kxcore32::t4 {

struct RunCode {
    uint32_t bits;
    uint32_t length;
};

using RunCodes = std::array<RunCode, kLineWidth + 1>;

// The code of every run length 0-1728 of one colour: the make-up word for (run / 64) x 64 when
// the run is 64 or more, then the terminating word for run mod 64.
template <size_t N>
constexpr RunCodes MakeRunCodes(const std::array<Word, N>& words) {
    RunCodes codes{};
    for (int run = 0; run <= kLineWidth; ++run) {
        Code term = words[run % 64].code;
        if (run < 64) {
            codes[run] = RunCode{term.bits, term.length};
        } else {
            Code makeUp = words[64 + run / 64 - 1].code;
            codes[run] = RunCode{makeUp.bits | (uint32_t{term.bits} << makeUp.length),
                                 uint32_t{makeUp.length} + term.length};
        }
    }
    return codes;
}

inline constexpr RunCodes kWhiteRuns = MakeRunCodes(kWhiteWords);
inline constexpr RunCodes kBlackRuns = MakeRunCodes(kBlackWords);

constexpr int kLineWords = kLineWidth / 64;

// The line as 64-bit words in pixel order from the least significant bit: pixel 0 in bit 0 of
// word 0. The bits of every byte reversed, as the line keeps its leftmost pixel in the top bit.
inline void LoadWords(const uint8_t* line, int byteCount, uint64_t* words) {
    uint8_t bytes[kLineBytes] = {};
    std::memcpy(bytes, line, static_cast<size_t>(byteCount));
    for (int w = 0; w < kLineWords; ++w) {
        uint64_t word;
        std::memcpy(&word, bytes + w * 8, 8);
        word = ((word >> 1) & 0x5555555555555555) | ((word & 0x5555555555555555) << 1);
        word = ((word >> 2) & 0x3333333333333333) | ((word & 0x3333333333333333) << 2);
        words[w] = ((word >> 4) & 0x0F0F0F0F0F0F0F0F) | ((word & 0x0F0F0F0F0F0F0F0F) << 4);
    }
}

// Calls `change(position)` for every changing element of the line in order, each pixel whose
// colour differs from the one before it (pixel 0 from white): a word's changes are its pixels
// XOR the same pixels one place later, taken a set bit at a time, lowest first, so that clearing
// one does not wait for finding it.
template <typename Change>
__attribute__((always_inline)) inline void ForEachChange(const uint64_t* words, Change&& change) {
    uint64_t carried = 0;  // the last pixel of the word before, in bit 0
    for (int w = 0; w < kLineWords; ++w) {
        const uint64_t word = words[w];
        uint64_t changes = word ^ ((word << 1) | carried);
        carried = word >> 63;
        while (changes != 0) {
            change((w << 6) + __builtin_ctzll(changes));
            changes &= changes - 1;
        }
    }
}

// Stores 8 bytes at every code, whatever it fills of them: no branch on a full word, which random
// runs would mispredict at every few codes. Its output needs 8 bytes of room after the coded bits.
class BitWriter {
public:
    explicit BitWriter(uint8_t* out) : start_(out), out_(out) {}

    // At most 32 bits at a time.
    __attribute__((always_inline)) void Put(uint32_t bits, uint32_t length) {
        pending_ |= uint64_t{bits} << count_;
        count_ += length;
        std::memcpy(out_, &pending_, 8);
        out_ += count_ >> 3;
        pending_ >>= count_ & ~7u;
        count_ &= 7;
    }

    void PutZeros(uint32_t count) {
        while (count > 0) {
            uint32_t n = count < 24 ? count : 24;
            Put(0, n);
            count -= n;
        }
    }

    uint32_t BitsWritten() const { return static_cast<uint32_t>(out_ - start_) * 8 + count_; }

    // Zero fill up to `minBits`, then the EOL, ending on a byte boundary: more zero fill goes
    // before its final 1 bit. Returns the end of the bytes stored.
    uint8_t* FinishWithEol(uint32_t minBits) {
        uint32_t written = BitsWritten();
        if (written < minBits) {
            PutZeros(minBits - written);
            written = minBits;
        }
        uint32_t fill = (8 - (written + kEol.length) % 8) % 8;
        Put(uint32_t{1} << (kEol.length - 1 + fill), kEol.length + fill);
        return Finish();
    }

    // Stores the byte begun; the caller has ended on a byte boundary.
    uint8_t* Finish() {
        if (count_ > 0) *out_++ = static_cast<uint8_t>(pending_);
        pending_ = 0;
        count_ = 0;
        return out_;
    }

private:
    uint8_t* start_;
    uint8_t* out_;
    uint64_t pending_ = 0;
    uint32_t count_ = 0;
};

}  // namespace kxcore32::t4
