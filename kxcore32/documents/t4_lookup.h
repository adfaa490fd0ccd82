// The lookup tables every T.4 one-dimensional decoder of the suite reads code words through, and
// the row painter they share. Code words are looked up whole: the next 9 bits (white) or 13 bits
// (black) of the data index a table made from the code tables, giving the word's length and run.
// Seven 0 bits at the start of a word are the EOL mark in either colour; with it both tables cover
// every bit pattern, so a decoder never meets an undefined code.
#pragma once

#include <stdint.h>

#include <array>
#include <cstring>

#include "kxcore32/documents/t4_codes.h"

namespace kxcore32::t4 {

// A table entry: the word's length in bits 0-3, its run (or the EOL mark) in bits 4-15.
constexpr uint16_t kEolMark = 4094;
constexpr int kEolMarkZeros = 7;
constexpr int kWhiteLookupBits = 9;
constexpr int kBlackLookupBits = 13;

template <int Bits, size_t N>
constexpr std::array<uint16_t, size_t{1} << Bits> MakeLookup(const std::array<Word, N>& words) {
    std::array<uint16_t, size_t{1} << Bits> table{};
    for (const Word& word : words) {
        for (uint32_t rest = 0; rest < (1u << (Bits - word.code.length)); ++rest) {
            table[word.code.bits | (rest << word.code.length)] =
                static_cast<uint16_t>(word.code.length | (word.run << 4));
        }
    }
    for (uint32_t rest = 0; rest < (1u << (Bits - kEolMarkZeros)); ++rest) {
        table[rest << kEolMarkZeros] = static_cast<uint16_t>(kEolMarkZeros | (kEolMark << 4));
    }
    return table;
}

template <size_t N>
constexpr bool CoversEveryPattern(const std::array<uint16_t, N>& table) {
    for (uint16_t entry : table) {
        if ((entry & 15) == 0) return false;
    }
    return true;
}

inline constexpr auto kWhiteLookup = MakeLookup<kWhiteLookupBits>(kWhiteWords);
inline constexpr auto kBlackLookup = MakeLookup<kBlackLookupBits>(kBlackWords);
static_assert(CoversEveryPattern(kWhiteLookup) && CoversEveryPattern(kBlackLookup));

inline int LookupLength(uint16_t entry) { return entry & 15; }
inline int LookupRun(uint16_t entry) { return entry >> 4; }

// Two terminating codes of the two colours one after the other (runs 1-63 each) within the next
// 12 bits, looked up at once: dense rows are mostly such pairs, and one lookup halves their codes.
// An entry holds the two codes' length in bits 0-3, the first run in bits 4-9 and the second in
// bits 10-15; 0 where the bits start otherwise.
constexpr int kPairLookupBits = 12;

template <size_t N, size_t M>
constexpr std::array<uint16_t, size_t{1} << kPairLookupBits> MakePairLookup(const std::array<Word, N>& firstWords,
                                                                            const std::array<Word, M>& secondWords) {
    std::array<uint16_t, size_t{1} << kPairLookupBits> table{};
    for (int first = 1; first < 64; ++first) {
        const Code f = firstWords[first].code;
        for (int second = 1; second < 64; ++second) {
            const Code c = secondWords[second].code;
            const int length = f.length + c.length;
            if (length > kPairLookupBits) continue;
            const uint32_t bits = f.bits | (uint32_t{c.bits} << f.length);
            for (uint32_t rest = 0; rest < (1u << (kPairLookupBits - length)); ++rest) {
                table[bits | (rest << length)] = static_cast<uint16_t>(length | (first << 4) | (second << 10));
            }
        }
    }
    return table;
}

// A white run, then a black one; and a black run, then a white one.
inline constexpr auto kPairLookup = MakePairLookup(kWhiteWords, kBlackWords);
inline constexpr auto kBlackWhitePairLookup = MakePairLookup(kBlackWords, kWhiteWords);

inline int PairLength(uint16_t entry) { return entry & 15; }
inline int PairFirst(uint16_t entry) { return (entry >> 4) & 63; }
inline int PairSecond(uint16_t entry) { return entry >> 10; }

// Sets pixels [pos, pos + run) of a line (1 = black, pixel 0 in the top bit of byte 0). The line
// buffer has 8 bytes of room after its last byte so short runs are one 64-bit read-modify-write.
inline void SetBlack(uint8_t* line, int pos, int run) {
    if (run <= 0) return;
    uint8_t* at = line + (pos >> 3);
    int first = pos & 7;
    if (first + run <= 57) {
        uint64_t word;
        std::memcpy(&word, at, 8);
        uint64_t mask = (~uint64_t{0} >> first) & ~(~uint64_t{0} >> (first + run));
        word |= __builtin_bswap64(mask);
        std::memcpy(at, &word, 8);
        return;
    }
    int end = pos + run;
    *at++ |= static_cast<uint8_t>(0xFF >> first);
    uint8_t* last = line + (end >> 3);
    if (last > at) std::memset(at, 0xFF, static_cast<size_t>(last - at));
    if (end & 7) *last |= static_cast<uint8_t>(0xFF00 >> (end & 7));
}

// Paints the black runs of a row, given in order along it, into the row's current 64-bit word held
// in a register, stored when a run starts in a later word and at Finish. A read-modify-write of
// memory per run, as SetBlack does, waits for the store before it wherever two short runs share
// bytes. The row has 8 bytes of room after its last byte; whoever else writes to it does so only
// between Release and the next run.
class RowPainter {
public:
    explicit RowPainter(uint8_t* row) : row_(row) {}

    // Pixels [pos, pos + run), not before the runs painted already.
    __attribute__((always_inline)) void Black(int pos, int run) {
        if (run <= 0) return;
        const int word = pos >> 6;
        if (word != word_) Move(word);
        const int from = pos & 63;
        const int to = from + run;
        if (to <= 64) {
            pixels_ |= (~uint64_t{0} >> from) & (~uint64_t{0} << (64 - to));
            return;
        }
        pixels_ |= ~uint64_t{0} >> from;
        const int last = (pos + run) >> 6;
        for (int w = word + 1; w < last; ++w) std::memset(row_ + w * 8, 0xFF, 8);
        Move(last);
        if (to & 63) pixels_ |= ~uint64_t{0} << (64 - (to & 63));
    }

    // Stores the word held; the next run reads its word from the row again.
    void Release() {
        if (word_ >= 0) Store();
        word_ = -1;
    }
    void Finish() { Release(); }

private:
    void Move(int word) {
        if (word_ >= 0) Store();
        word_ = word;
        uint64_t bytes;
        std::memcpy(&bytes, row_ + word * 8, 8);
        pixels_ = __builtin_bswap64(bytes);
    }
    void Store() {
        const uint64_t bytes = __builtin_bswap64(pixels_);
        std::memcpy(row_ + word_ * 8, &bytes, 8);
    }

    uint8_t* row_;
    int word_ = -1;
    uint64_t pixels_ = 0;
};

}  // namespace kxcore32::t4
