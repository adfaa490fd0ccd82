// The line decoder: code words are looked up whole through the shared tables of t4_lookup.h.
#include "kxcore32/documents/t4_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "kxcore32/documents/t4_codes.h"
#include "kxcore32/documents/t4_lookup.h"

namespace kxcore32::t4 {
namespace {

// Bits of the page's data, least significant bit of each byte first, across its blocks.
class BitReader {
public:
    explicit BitReader(BlockSource& source) : source_(source) {}

    // At least 13 bits unless the data ends.
    void Fill() {
        if (count_ < kBlackLookupBits) Refill();
    }

    // As many bits as fit (56 or more unless the data ends).
    void Refill() {
        if (end_ - next_ >= 8) {
            uint64_t word;
            std::memcpy(&word, next_, 8);
            bits_ |= word << count_;
            next_ += (63 - count_) >> 3;
            count_ |= 56;
            return;
        }
        while (count_ < 56) {
            if (next_ == end_) {
                if (!NextBlock()) return;
                if (end_ - next_ >= 8) {
                    Refill();
                    return;
                }
                continue;
            }
            bits_ |= uint64_t{*next_++} << count_;
            count_ += 8;
        }
    }

    // The bits held; bits above Count() may be set and are not data yet.
    uint64_t Bits() const { return bits_; }
    uint64_t ValidBits() const { return count_ >= 64 ? bits_ : bits_ & ((uint64_t{1} << count_) - 1); }
    int Count() const { return count_; }
    void Consume(int n) {
        bits_ >>= n;
        count_ -= n;
    }
    // Decodes pairs of a white and a black run from `pos` on while they end before the line's
    // last pixel (the line's end is the full decoder's). Reservoir and painter are held in locals, as the
    // row's stores would otherwise make the compiler store and load it again at every pair.
    // Whether there was a pair.
    bool Pairs(RowPainter& rowPainter, int& pos) {
        RowPainter painter = rowPainter;
        uint64_t bits = bits_;
        int count = count_;
        const uint8_t* next = next_;
        int at = pos;
        for (;;) {
            if (count < kPairLookupBits) {
                if (end_ - next < 8) break;
                uint64_t word;
                std::memcpy(&word, next, 8);
                bits |= word << count;
                next += (63 - count) >> 3;
                count |= 56;
            }
            const uint16_t pair = kPairLookup[bits & ((1u << kPairLookupBits) - 1)];
            const int white = PairFirst(pair);
            const int end = at + white + PairSecond(pair);
            if (pair == 0 || end >= kLineWidth) break;
            bits >>= PairLength(pair);
            count -= PairLength(pair);
            painter.Black(at + white, end - at - white);
            at = end;
        }
        rowPainter = painter;
        bits_ = bits;
        count_ = count;
        next_ = next;
        const bool paired = at != pos;
        pos = at;
        return paired;
    }

    // Skips what is left of the current input byte.
    void AlignToByte() { Consume(count_ & 7); }

    // Skips 0 bits up to and including the next 1 bit, adding the zeros to `zeros`. False when the
    // data ends first.
    bool SkipZerosToOne(int& zeros) {
        for (;;) {
            Refill();
            if (count_ == 0) return false;
            uint64_t valid = ValidBits();
            if (valid == 0) {
                zeros = std::min(zeros + count_, 1 << 20);
                Consume(count_);
                continue;
            }
            int t = __builtin_ctzll(valid);
            zeros = std::min(zeros + t, 1 << 20);
            Consume(t + 1);
            return true;
        }
    }

    // Skips to the end of the next run of at least `minZeros` 0 bits and its closing 1 bit.
    bool SkipPastZeroRun(int minZeros) {
        int zeros = 0;
        for (;;) {
            if (!SkipZerosToOne(zeros)) return false;
            if (zeros >= minZeros) return true;
            zeros = 0;
        }
    }

private:
    bool NextBlock() {
        if (ended_) return false;
        const uint8_t* data = nullptr;
        size_t size = 0;
        while (source_.Next(&data, &size)) {
            if (size == 0) continue;
            next_ = data;
            end_ = data + size;
            return true;
        }
        ended_ = true;
        return false;
    }

    BlockSource& source_;
    const uint8_t* next_ = nullptr;
    const uint8_t* end_ = nullptr;
    uint64_t bits_ = 0;
    int count_ = 0;
    bool ended_ = false;
};

enum class LineEnd { kComplete, kEmpty, kPartial, kTooLong, kDataEnd };

struct LineResult {
    LineEnd end;
    int pixels;  // pixels decoded before the EOL of a partial line
    int zeros;   // 0 bits of the EOL of an empty line
};

// The EOL mark has been seen (its seven 0 bits consumed): the rest of the EOL decides the line.
inline LineResult EndAtEol(BitReader& in, bool decoded, int pos) {
    int zeros = kEolMarkZeros;
    if (!in.SkipZerosToOne(zeros)) return {LineEnd::kDataEnd, pos, 0};
    if (!decoded) return {LineEnd::kEmpty, 0, zeros};
    if (pos == kLineWidth) return {LineEnd::kComplete, pos, 0};
    return {LineEnd::kPartial, pos, 0};
}

// A run would carry the line past its width: the line is cut, and the input resumes after the
// next EOL (nine 0 bits and a 1).
inline LineResult TooLong(BitReader& in, RowPainter& painter, int pos, bool black) {
    if (black) painter.Black(pos, kLineWidth - pos);
    if (!in.SkipPastZeroRun(9)) return {LineEnd::kDataEnd, -1, 0};
    return {LineEnd::kTooLong, kLineWidth, 0};
}

template <bool kNoEol>
LineResult DecodeRuns(BitReader& in, RowPainter& painter) {
    int pos = 0;
    bool decoded = false;
    for (;;) {
        if (in.Pairs(painter, pos)) decoded = true;
        int run = 0;
        for (;;) {
            in.Fill();
            uint32_t entry = kWhiteLookup[in.Bits() & ((1u << kWhiteLookupBits) - 1)];
            int length = static_cast<int>(entry & 15);
            int value = static_cast<int>(entry >> 4);
            if (length > in.Count()) return {LineEnd::kDataEnd, pos, 0};
            in.Consume(length);
            if (value == kEolMark) return EndAtEol(in, decoded, pos);
            decoded = true;
            run += value;
            if (pos + run > kLineWidth) return TooLong(in, painter, pos, false);
            if (value < 64) break;
        }
        pos += run;
        if (kNoEol && pos == kLineWidth) {
            in.AlignToByte();
            return {LineEnd::kComplete, pos, 0};
        }
        run = 0;
        for (;;) {
            in.Fill();
            uint32_t entry = kBlackLookup[in.Bits() & ((1u << kBlackLookupBits) - 1)];
            int length = static_cast<int>(entry & 15);
            int value = static_cast<int>(entry >> 4);
            if (length > in.Count()) return {LineEnd::kDataEnd, pos, 0};
            in.Consume(length);
            if (value == kEolMark) return EndAtEol(in, decoded, pos);
            run += value;
            if (pos + run > kLineWidth) return TooLong(in, painter, pos, true);
            if (value < 64) break;
        }
        painter.Black(pos, run);
        pos += run;
        if (kNoEol && pos == kLineWidth) {
            in.AlignToByte();
            return {LineEnd::kComplete, pos, 0};
        }
    }
}

template <bool kNoEol>
LineResult DecodeLine(BitReader& in, uint8_t* line) {
    RowPainter painter(line);
    const LineResult result = DecodeRuns<kNoEol>(in, painter);
    painter.Finish();
    return result;
}

DecodeOutcome CountEols(BitReader& in) {
    DecodeOutcome outcome;
    while (in.SkipPastZeroRun(11)) {
        if (++outcome.lines >= kMaxCountedLines) {
            outcome.stopped = true;
            break;
        }
    }
    return outcome;
}

template <bool kNoEol>
DecodeOutcome DecodeAll(BitReader& in, LineSink* sink, const DecodeOptions& options) {
    DecodeOutcome outcome;
    if (!kNoEol && !in.SkipPastZeroRun(11)) return outcome;
    alignas(8) uint8_t buffers[2][kLineBytes + 8] = {};
    uint8_t* line = buffers[0];
    uint8_t* previous = buffers[1];
    int exactEmptyLines = 0;
    for (;;) {
        std::memset(line, 0, kLineBytes);
        LineResult result = DecodeLine<kNoEol>(in, line);
        switch (result.end) {
        case LineEnd::kDataEnd:
            // A line the data ends in is dropped unless it is whole: TIFF pages end without the
            // return to control, and their last line has no EOL after it.
            if (result.pixels != kLineWidth) return outcome;
            break;
        case LineEnd::kEmpty:
            // An EOL of exactly twelve bits with nothing before it; a page ends after 500 of them.
            if (result.zeros == 11 && ++exactEmptyLines >= kEmptyLinesEndPage) return outcome;
            continue;
        case LineEnd::kComplete:
            break;
        case LineEnd::kPartial:
            ++outcome.badLines;
            if (options.badLineMode == kBadLineAllPrevious) {
                std::memcpy(line, previous, kLineBytes);
            } else {
                int keep = result.pixels >> 3;
                std::memset(line + keep, 0, static_cast<size_t>(kLineBytes - keep));
            }
            break;
        case LineEnd::kTooLong:
            ++outcome.badLines;
            if (options.badLineMode != kBadLineKeep) std::memcpy(line, previous, kLineBytes);
            break;
        }
        exactEmptyLines = 0;
        ++outcome.lines;
        if (options.countOnly) {
            if (outcome.lines >= kMaxCountedLines) {
                outcome.stopped = true;
                return outcome;
            }
        } else if (!sink->Line(line)) {
            --outcome.lines;
            outcome.stopped = true;
            return outcome;
        }
        if (result.end == LineEnd::kDataEnd) return outcome;
        std::swap(line, previous);
    }
}

}  // namespace

DecodeOutcome DecodeLines(BlockSource& source, LineSink* sink, const DecodeOptions& options) {
    BitReader in(source);
    if (options.countOnly && !options.noEol) return CountEols(in);
    if (!options.countOnly && !sink) return {};
    return options.noEol ? DecodeAll<true>(in, sink, options) : DecodeAll<false>(in, sink, options);
}

}  // namespace kxcore32::t4
