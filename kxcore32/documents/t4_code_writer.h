// The pieces every T.4 coder of the suite writes with: the whole code of each run length of a
// colour, the row as 64-bit words searched for its changes, and a bit accumulator that stores the
// coded bits least significant first, 32 at a time.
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

// The line as big-endian 64-bit words: pixel 0 in bit 63 of word 0.
inline void LoadWords(const uint8_t* line, int byteCount, uint64_t* words) {
    uint8_t bytes[kLineBytes] = {};
    std::memcpy(bytes, line, static_cast<size_t>(byteCount));
    for (int w = 0; w < kLineWords; ++w) {
        uint64_t word;
        std::memcpy(&word, bytes + w * 8, 8);
        words[w] = __builtin_bswap64(word);
    }
}

// The first pixel at or after `pos` whose colour differs from `black`, or the line width.
inline int RunEnd(const uint64_t* words, int pos, bool black) {
    const uint64_t flip = black ? ~uint64_t{0} : 0;
    int w = pos >> 6;
    uint64_t differs = (words[w] ^ flip) & (~uint64_t{0} >> (pos & 63));
    while (differs == 0) {
        if (++w == kLineWords) return kLineWidth;
        differs = words[w] ^ flip;
    }
    return (w << 6) + __builtin_clzll(differs);
}

class BitWriter {
public:
    explicit BitWriter(uint8_t* out) : start_(out), out_(out) {}

    // At most 32 bits at a time.
    void Put(uint32_t bits, uint32_t length) {
        pending_ |= uint64_t{bits} << count_;
        count_ += length;
        if (count_ >= 32) {
            uint32_t word = static_cast<uint32_t>(pending_);
            std::memcpy(out_, &word, 4);
            out_ += 4;
            pending_ >>= 32;
            count_ -= 32;
        }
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

    // Stores the complete bytes left; the caller has ended on a byte boundary.
    uint8_t* Finish() {
        while (count_ > 0) {
            *out_++ = static_cast<uint8_t>(pending_);
            pending_ >>= 8;
            count_ = count_ > 8 ? count_ - 8 : 0;
        }
        return out_;
    }

private:
    uint8_t* start_;
    uint8_t* out_;
    uint64_t pending_ = 0;
    uint32_t count_ = 0;
};

}  // namespace kxcore32::t4
