/*
 * Turns decoded 216-byte lines, black as 1, into rows of a reduced page raster. PageRows::Line
 * advances a vertical accumulator for each line; when a row is due, the lines gathered so far are
 * written and the new line starts the next row, while reduction 1 copies lines straight through.
 * Gather collects ORed bits or black counts, which the row writers turn into bits or grey levels.
 * Finish has to follow the last line, or the row in progress is lost. NoiseFilter sits ahead of a
 * PageRows and hands it filtered lines.
 */
#include "kxcore32/documents/page_rows.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace kxcore32 {
namespace {

constexpr int kLineBytes = 216;
constexpr int kLineWords = 27;

// Line adds 2 for each line, so the vertical divisor is twice the factor on fine pages and the
// factor itself on normal ones: at reduction 4 a row takes 8 / 2 = 4 fine lines or 4 / 2 = 2
// normal ones.
constexpr Reduction kReductions[] = {
    // factor pixels bw grey  C fine B fine C normal B normal
    {1, 1728, 216, 0, 2, 14, 1, 14},
    {2, 864, 108, 432, 4, 14, 2, 14},
    {3, 576, 72, 288, 6, 14, 3, 14},
    {4, 432, 54, 216, 8, 15, 4, 20},
    {5, 346, 44, 176, 10, 20, 5, 26},
    {6, 288, 36, 144, 12, 22, 6, 28},
    {8, 216, 28, 108, 16, 24, 8, 32},
    {16, 108, 14, 56, 32, 32, 16, 46},
    {24, 72, 10, 36, 48, 36, 24, 48},
    {32, 54, 8, 28, 64, 40, 32, 50},
};

// The swap puts the leftmost pixel in bit 63, so shifts cross byte borders in pixel order. memcpy
// allows an unaligned address.
inline uint64_t LoadBigEndian(const uint8_t* p) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    return __builtin_bswap64(word);
}

inline void StoreBigEndian(uint8_t* p, uint64_t word) {
    word = __builtin_bswap64(word);
    std::memcpy(p, &word, 8);
}

bool IsWhite(const uint8_t* line) {
    uint64_t any = 0;
    for (int w = 0; w < kLineWords; ++w) {
        uint64_t word;
        std::memcpy(&word, line + 8 * w, 8);
        any |= word;
    }
    return any == 0;
}

// Each output bit is the OR of a pair of input bits: 8 pixels become 4.
constexpr std::array<uint8_t, 256> MakePairOr() {
    std::array<uint8_t, 256> table{};
    for (int b = 0; b < 256; ++b) {
        int out = 0;
        for (int k = 0; k < 4; ++k) {
            // 0x41 is the pairs 01 00 00 01 and gives 1001, or 9.
            if ((b >> (6 - 2 * k)) & 3) out |= 8 >> k;
        }
        table[b] = static_cast<uint8_t>(out);
    }
    return table;
}
constexpr auto kPairOr = MakePairOr();

// Black pixels of the blocks of `size` bits in `bits` (a big-endian window of `groups` blocks).
template <int kSize, int kGroups, int kWindowBits>
inline void AddBlocks(uint64_t bits, uint16_t* counts) {
    // Block 0 is at the top of the window: blocks of 5 in 64 bits are shifted down by 59, then 54,
    // and so on.
    for (int k = 0; k < kGroups; ++k) {
        counts[k] = static_cast<uint16_t>(
            counts[k] + __builtin_popcountll((bits >> (kWindowBits - kSize * (k + 1))) & ((1u << kSize) - 1)));
    }
}

// The grey level of a block: its black count scaled to 0 (white) .. 15 (black).
int GreyLevel(int factor, bool fine, int gathered, int count) {
    int level = 0;
    switch (factor) {
    case 2: {
        static constexpr int kFine[] = {0, 4, 8, 12, 15};
        static constexpr int kNormal[] = {0, 8, 15};
        level = fine ? kFine[std::min(count, 4)] : kNormal[std::min(count, 2)];
        break;
    }
    // Each scale brings a full block to 15: 9 x 214 / 128 on a fine page, 3 x 5 for one normal
    // line, 6 x 80 / 32 for two. Normal rows vary between one and two lines here, hence the test
    // of `gathered`.
    case 3: level = fine ? count * 214 / 128 : (gathered <= 1 ? count * 5 : count * 80 / 32); break;
    case 4: level = fine ? count : count * 2; break;
    case 5: level = fine ? count * 77 / 128 : (gathered >= 3 ? count : count * 192 / 128); break;
    case 6: level = fine ? count * 54 / 128 : count * 108 / 128; break;
    case 8: level = fine ? count / 4 : count / 2; break;
    case 16: level = fine ? count / 16 : count / 8; break;
    case 24: level = fine ? count / 32 : count / 16; break;
    case 32: level = fine ? count / 64 : count / 32; break;
    }
    // Some full blocks pass the top level: 24 x 24 fine pixels give 576 / 32 = 18. A level above
    // 15 would spill out of its 4 bits in WriteGrey.
    return std::min(level, 15);
}

}  // namespace

// PageRows keeps a reference to its reduction; these table entries last as long as the program.
const Reduction* FindReduction(int factor) {
    for (const Reduction& r : kReductions) {
        if (r.factor == factor) return &r;
    }
    return nullptr;
}

int RasterStride(const Reduction& reduction, bool grey, bool bottomUp) {
    int rowBytes = grey ? reduction.greyRowBytes : reduction.bwRowBytes;
    // 54 bytes become 56 when padded. Reduction 1 has no grey row size, so the constructor clears
    // grey before asking for the stride.
    return (bottomUp || grey) ? (rowBytes + 3) & ~3 : rowBytes;
}

PageRows::PageRows(const Reduction& reduction, bool fine, bool grey, bool bottomUp,
                   uint8_t* raster, int maxRows, int rowLimit)
    : reduction_(reduction),
      fine_(fine),
      grey_(grey && reduction.factor > 1),
      bottomUp_(bottomUp || grey_),
      raster_(raster),
      maxRows_(maxRows),
      rowLimit_(std::min(rowLimit, maxRows)),
      rowBytes_(grey_ ? reduction.greyRowBytes : reduction.bwRowBytes),
      stride_(RasterStride(reduction, grey_, bottomUp_)),
      divisor_(fine ? reduction.cFine : reduction.cNormal),
      weight_(fine ? reduction.bFine : reduction.bNormal),
      accumulator_(reduction.factor == 1 ? 0 : -3) {}

uint8_t* PageRows::NextRow() {
    // Once the raster is full, stopped_ stays set and keeps Finish from trying to write the
    // leftover lines.
    if (rowsWritten_ >= rowLimit_) {
        stopped_ = true;
        return nullptr;
    }
    ++rowsWritten_;
    // rowsWritten_ is already raised, so the first bottom-up row lands at maxRows_ - 1, even when
    // rowLimit_ is lower.
    return bottomUp_ ? raster_ + size_t(maxRows_ - rowsWritten_) * size_t(stride_)
                     : raster_ + size_t(rowsWritten_ - 1) * size_t(rowBytes_);
}

bool PageRows::Line(const uint8_t* line) {
    accumulator_ += 2;
    if (reduction_.factor == 1) {
        // A fine line is one row, a normal line two.
        for (bool first = true; first ? accumulator_ >= 0 : accumulator_ > 0; first = false) {
            // Fine: 2 - 2 = 0, which fails the second test. Normal: 2 - 1 = 1 passes it, and a
            // second row brings the sum to 0.
            accumulator_ -= divisor_;
            uint8_t* row = NextRow();
            if (!row) return false;
            for (int w = 0; w < kLineWords; ++w) {
                uint64_t word;
                std::memcpy(&word, line + 8 * w, 8);
                word = ~word;
                std::memcpy(row + 8 * w, &word, 8);
            }
        }
        return true;
    }
    if (accumulator_ >= 0) {
        accumulator_ -= divisor_;
        if (!WriteGathered()) return false;
    }
    Gather(line);
    return true;
}

void PageRows::Finish() {
    if (reduction_.factor > 1 && gathered_ > 0 && !stopped_) WriteGathered();
}

bool PageRows::WriteGathered() {
    uint8_t* row = NextRow();
    if (!row) return false;
    if (grey_) {
        WriteGrey(row);
    } else {
        WriteBlackAndWhite(row);
    }
    gathered_ = 0;
    std::memset(ored_, 0, sizeof ored_);
    std::memset(counts_, 0, sizeof counts_);
    return true;
}

void PageRows::Gather(const uint8_t* line) {
    const bool first = gathered_ == 0;
    ++gathered_;
    // A white line adds no black but has already been counted, because the threshold and some grey
    // scales depend on the number of lines.
    if (IsWhite(line)) return;
    const int factor = reduction_.factor;
    // One black pixel is enough to blacken a block at this reduction, so the lines are ORed and no
    // counts are kept.
    if (factor == 2 && !grey_) {
        for (int w = 0; w < kLineWords; ++w) {
            uint64_t a, b;
            std::memcpy(&a, ored_ + 8 * w, 8);
            std::memcpy(&b, line + 8 * w, 8);
            a |= b;
            std::memcpy(ored_ + 8 * w, &a, 8);
        }
        return;
    }
    uint16_t* counts = counts_;
    switch (factor) {
    case 2:
        for (int j = 0; j < kLineBytes; ++j) AddBlocks<2, 4, 8>(line[j], counts + 4 * j);
        break;
    case 3:
        for (int g = 0; g < kLineBytes / 3; ++g) {
            const uint8_t* p = line + 3 * g;
            AddBlocks<3, 8, 24>((uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2], counts + 8 * g);
        }
        break;
    case 4:
        for (int j = 0; j < kLineBytes; ++j) {
            int high = line[j] >> 4, low = line[j] & 15;
            // In the first line of a row a full group counts 3, so 4 lines stay within 15.
            counts[2 * j] = uint16_t(counts[2 * j] + ((first && high == 15) ? 3 : __builtin_popcount(high)));
            counts[2 * j + 1] = uint16_t(counts[2 * j + 1] + ((first && low == 15) ? 3 : __builtin_popcount(low)));
        }
        break;
    case 5:
        // 5 bytes hold 8 blocks of 5 pixels. The last load starts at byte 210 and ends at byte
        // 217, so a line needs 2 readable bytes beyond its 216, as at reduction 6; their bits fall
        // outside the blocks counted.
        for (int g = 0; g < 43; ++g) AddBlocks<5, 8, 64>(LoadBigEndian(line + 5 * g), counts + 8 * g);
        // The last byte: a block of 5 pixels and one of 3 (the rest of it lies past the line).
        counts[344] = uint16_t(counts[344] + __builtin_popcount(line[215] >> 3));
        counts[345] = uint16_t(counts[345] + __builtin_popcount(line[215] & 7));
        break;
    case 6:
        for (int g = 0; g < kLineBytes / 6; ++g) AddBlocks<6, 8, 64>(LoadBigEndian(line + 6 * g), counts + 8 * g);
        break;
    default: {
        // Whole bytes; in the first line of a row a full byte counts 7 (reductions 8 and 16).
        const int bytes = factor / 8;
        // A full black block at reduction 8 on a fine page then counts 7 + 7 x 8 = 63, and 63 / 4
        // is level 15.
        const bool capFull = first && (factor == 8 || factor == 16);
        for (int i = 0; i < reduction_.pixels; ++i) {
            int sum = 0;
            for (int k = 0; k < bytes; ++k) {
                uint8_t b = line[i * bytes + k];
                sum += (capFull && b == 0xFF) ? 7 : __builtin_popcount(b);
            }
            counts[i] = uint16_t(counts[i] + sum);
        }
        break;
    }
    }
}

void PageRows::WriteBlackAndWhite(uint8_t* row) {
    if (reduction_.factor == 2) {
        for (int j = 0; j < rowBytes_; ++j) {
            // Two line bytes make one row byte, 4 pixels from each. The complement turns black
            // from 1 to 0.
            row[j] = static_cast<uint8_t>(~((kPairOr[ored_[2 * j]] << 4) | kPairOr[ored_[2 * j + 1]]));
        }
        return;
    }
    // 4 fine lines at reduction 4 need 15 x 4 / 16 = 3 black pixels of 16. A single line works out
    // at 0, and without the floor of 1 even empty blocks would turn black.
    const int threshold = std::max(1, weight_ * gathered_ / 16);
    // Starting from white also covers the spare bits: at reduction 5, 346 pixels end 2 bits into
    // the last of 44 bytes.
    std::memset(row, 0xFF, size_t(rowBytes_));
    for (int i = 0; i < reduction_.pixels; ++i) {
        if (counts_[i] >= threshold) row[i >> 3] = static_cast<uint8_t>(row[i >> 3] & ~(0x80 >> (i & 7)));
    }
}

void PageRows::WriteGrey(uint8_t* row) {
    std::memset(row, 0, size_t(rowBytes_));
    for (int i = 0; i < reduction_.pixels; ++i) {
        int level = GreyLevel(reduction_.factor, fine_, gathered_, counts_[i]);
        row[i >> 1] = static_cast<uint8_t>(row[i >> 1] | ((i & 1) ? level : level << 4));
    }
}

bool NoiseFilter::Line(const uint8_t* line) {
    for (int w = 0; w < kWords; ++w) current_[w] = LoadBigEndian(line + 8 * w);
    uint64_t filtered[kWords];
    std::memcpy(filtered, previous_, sizeof filtered);
    Filter(filtered);
    // This counts rows, not lines: above reduction 1 the first line writes no row, so the second
    // line is filtered twice as well.
    if (rows_.RowsWritten() == 0) Filter(filtered);
    // The zeroed tail gives Gather the bytes it reads past the line at reductions 5 and 6.
    alignas(8) uint8_t out[kLineBytes + 8] = {};
    for (int w = 0; w < kWords; ++w) StoreBigEndian(out + 8 * w, filtered[w]);
    bool more = rows_.Line(out);
    // Keeping the filtered line means that a pixel removed here cannot support one in the next
    // line.
    std::memcpy(above_, filtered, sizeof above_);
    std::memcpy(previous_, current_, sizeof previous_);
    return more;
}

// A black pixel of the line stays black only where the mask has a black pixel.
void NoiseFilter::Filter(uint64_t* target) const {
    // `left` brings each pixel's right-hand neighbour to its place and `right` the left-hand one,
    // carrying a bit between words. Beyond either end of the line counts as white.
    auto left = [](const uint64_t* l, int w) { return (l[w] << 1) | (w + 1 < kWords ? l[w + 1] >> 63 : 0); };
    auto right = [](const uint64_t* l, int w) { return (l[w] >> 1) | (w > 0 ? l[w - 1] << 63 : 0); };
    uint64_t mask[kWords];
    for (int w = 0; w < kWords; ++w) {
        // Neighbours on the same line count in every mode. Modes up to 2 add the pixel directly
        // below, and mode 1 also the three above.
        uint64_t m = left(target, w) | right(target, w);
        if (mode_ <= 2) m |= current_[w];
        if (mode_ == 1) m |= above_[w] | left(above_, w) | right(above_, w);
        mask[w] = m;
    }
    // Applied only once the whole mask is built, since the mask of a word reads bits of the words
    // beside it.
    for (int w = 0; w < kWords; ++w) target[w] &= mask[w];
}

}  // namespace kxcore32
