#include "kxdrv32/fax/t4_row_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "kxcore32/documents/t4_lookup.h"

namespace fax {
namespace {

using kxcore32::t4::LookupLength;
using kxcore32::t4::LookupRun;
using kxcore32::t4::MakeCode;
using kxcore32::t4::PairFirst;
using kxcore32::t4::PairLength;
using kxcore32::t4::PairSecond;
using kxcore32::t4::RowPainter;
using kxcore32::t4::SetBlack;
using kxcore32::t4::kBlackLookup;
using kxcore32::t4::kBlackLookupBits;
using kxcore32::t4::kBlackWhitePairLookup;
using kxcore32::t4::kEolMark;
using kxcore32::t4::kEolMarkZeros;
using kxcore32::t4::kPairLookup;
using kxcore32::t4::kPairLookupBits;
using kxcore32::t4::kWhiteLookup;
using kxcore32::t4::kWhiteLookupBits;

// Zeros of an EOL before its one. Rows are told apart by true EOLs only, as libtiff and every
// T.4 reader resynchronise after a damaged row: a row the decoder split where they do not would
// count a row the page's data does not have.
constexpr int kEolZeros = 11;

// The two-dimensional mode codes (T.4 4.2.1.3.1); the vertical modes carry a1 - b1.
enum Mode : int8_t {
    kModeV0 = 0,  // -3..3: vertical
    kModePass = 10,
    kModeHorizontal = 11,
    kModeExtension = 12,
    kModeEol = 13,
    kModeNone = 14,
};

struct ModeEntry {
    uint8_t length;
    int8_t mode;
};

constexpr int kModeLookupBits = 7;

constexpr std::array<ModeEntry, 1 << kModeLookupBits> MakeModeLookup() {
    struct Item {
        const char* code;
        int8_t mode;
    };
    const Item items[] = {
        {"1", 0},        {"011", 1},       {"000011", 2},   {"0000011", 3}, {"010", -1},
        {"000010", -2},  {"0000010", -3},  {"001", kModeHorizontal},       {"0001", kModePass},
        {"0000001", kModeExtension},       {"0000000", kModeEol},
    };
    std::array<ModeEntry, 1 << kModeLookupBits> table{};
    for (auto& entry : table) entry = ModeEntry{1, kModeNone};
    for (const Item& item : items) {
        size_t length = 0;
        while (item.code[length]) ++length;
        kxcore32::t4::Code code = MakeCode(std::string_view(item.code, length));
        for (uint32_t rest = 0; rest < (1u << (kModeLookupBits - code.length)); ++rest) {
            table[code.bits | (rest << code.length)] = ModeEntry{uint8_t(code.length), item.mode};
        }
    }
    return table;
}
constexpr auto kModeLookup = MakeModeLookup();

// The extended make-up codes (1792-2560, the same for both colours) after their seven leading
// zeros and the 1 that follows them.
struct ExtendedMakeUp {
    kxcore32::t4::Code rest;
    int run;
};
constexpr ExtendedMakeUp kExtendedMakeUp[] = {
    {MakeCode("000"), 1792},  {MakeCode("100"), 1856},  {MakeCode("101"), 1920},
    {MakeCode("0010"), 1984}, {MakeCode("0011"), 2048}, {MakeCode("0100"), 2112},
    {MakeCode("0101"), 2176}, {MakeCode("0110"), 2240}, {MakeCode("0111"), 2304},
    {MakeCode("1100"), 2368}, {MakeCode("1101"), 2432}, {MakeCode("1110"), 2496},
    {MakeCode("1111"), 2560},
};

// Pixels [from, to) of `source` into `row`, where they are still white.
inline void CopyPixels(uint8_t* row, const uint8_t* source, int from, int to) {
    if (to <= from) return;
    const int first = from >> 3, last = (to - 1) >> 3;
    const auto head = static_cast<uint8_t>(0xFF >> (from & 7));
    const auto tail = static_cast<uint8_t>(0xFF00 >> (((to - 1) & 7) + 1));
    if (first == last) {
        row[first] |= source[first] & head & tail;
        return;
    }
    row[first] |= source[first] & head;
    std::memcpy(row + first + 1, source + first + 1, size_t(last - first - 1));
    row[last] |= source[last] & tail;
}

}  // namespace

T4RowDecoder::T4RowDecoder(CodedInput& input, int width)
    : input_(input), width_(std::clamp(width, 1, kMaxRowPixels)) {
    ResetReference();
}

void T4RowDecoder::ResetReference() {
    referenceCount_ = 0;
    std::memset(referenceRow_, 0, sizeof referenceRow_);
    for (int i = 0; i < 4; ++i) Reference()[i] = width_;
}

bool T4RowDecoder::NeedByte() {
    while (next_ == end_) {
        if (stopCode_ != 0) return false;
        const uint8_t* data = nullptr;
        size_t size = 0;
        int code = input_.Refill(&data, &size);
        if (code != 0) {
            stopCode_ = code;
            next_ = end_ = nullptr;
            return false;
        }
        next_ = data;
        end_ = data + size;
    }
    return true;
}

// At least `bits` bits held, unless the input stops first. Data in memory is taken eight bytes
// at a time; bytes that arrive one by one are fetched only when a code needs them.
bool T4RowDecoder::Need(int bits) {
    while (count_ < bits) {
        if (!NeedByte()) return false;
        if (end_ - next_ >= 8) {
            uint64_t word;
            std::memcpy(&word, next_, 8);
            bits_ |= word << count_;
            next_ += (63 - count_) >> 3;
            count_ |= 56;
        } else {
            bits_ |= uint64_t{*next_++} << count_;
            count_ += 8;
        }
    }
    return true;
}

bool T4RowDecoder::SkipZerosToOne(int& zeros) {
    for (;;) {
        if (count_ == 0 && !Need(1)) return false;
        uint64_t valid = bits_ & ((uint64_t{1} << count_) - 1);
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

bool T4RowDecoder::SkipPastZeroRun(int minZeros) {
    for (;;) {
        int zeros = 0;
        if (!SkipZerosToOne(zeros)) return false;
        if (zeros >= minZeros) return true;
    }
}

bool T4RowDecoder::SyncFirstEol() { return SkipPastZeroRun(11); }

// The next `bits` bits (fewer only when the input has stopped; the missing ones read as 0).
uint64_t T4RowDecoder::Peek(int bits) {
    if (count_ < bits && !Need(bits)) return bits_ & ((uint64_t{1} << count_) - 1);
    return bits_;
}

MhRowEnd T4RowDecoder::DecodeMhRow(uint8_t* row) {
    std::memset(row, 0, size_t(RowBytes()) + 8);
    int pos = 0;
    bool decoded = false;
    auto stopped = [&] {
        stoppedRowPixels_ = pos;
        return MhRowEnd::kStopped;
    };
    for (;;) {
        int run = 0;
        for (;;) {
            uint16_t entry = kWhiteLookup[Peek(kWhiteLookupBits) & ((1u << kWhiteLookupBits) - 1)];
            int length = LookupLength(entry);
            if (length > count_) return stopped();
            Consume(length);
            int value = LookupRun(entry);
            if (value == kEolMark) goto eol;
            decoded = true;
            run += value;
            if (pos + run > width_) {
                if (!SkipPastZeroRun(kEolZeros)) return stopped();
                return MhRowEnd::kOverfull;
            }
            if (value < 64) break;
        }
        pos += run;
        run = 0;
        for (;;) {
            uint16_t entry = kBlackLookup[Peek(kBlackLookupBits) & ((1u << kBlackLookupBits) - 1)];
            int length = LookupLength(entry);
            if (length > count_) return stopped();
            Consume(length);
            int value = LookupRun(entry);
            if (value == kEolMark) goto eol;
            run += value;
            if (pos + run > width_) {
                SetBlack(row, pos, width_ - pos);
                if (!SkipPastZeroRun(kEolZeros)) return stopped();
                return MhRowEnd::kOverfull;
            }
            if (value < 64) break;
        }
        SetBlack(row, pos, run);
        pos += run;
    }
eol:
    int zeros = kEolMarkZeros;
    if (!SkipZerosToOne(zeros)) return stopped();
    if (!decoded) return zeros == kEolZeros ? MhRowEnd::kEmptyExact : MhRowEnd::kEmptyOther;
    // Fewer zeros are no EOL but a code no row holds (noise): the row ends at it, and the next
    // one begins after the next true EOL.
    if (zeros < kEolZeros && !SkipPastZeroRun(kEolZeros)) return stopped();
    return pos == width_ ? MhRowEnd::kComplete : MhRowEnd::kShort;
}

// The bit reservoir in locals while a row's runs are decoded: painting the row stores bytes, which
// the compiler must assume may change any member, so a reservoir in members would be stored and
// loaded again at every code. Given back to the decoder at the end of the runs and around the
// input's refills.
struct T4RowDecoder::Bits {
    T4RowDecoder& d;
    uint64_t bits;
    int count;
    const uint8_t* next;
    const uint8_t* end;

    explicit Bits(T4RowDecoder& decoder)
        : d(decoder), bits(decoder.bits_), count(decoder.count_), next(decoder.next_), end(decoder.end_) {}
    void Give() {
        d.bits_ = bits;
        d.count_ = count;
        d.next_ = next;
        d.end_ = end;
    }
    void Take() {
        bits = d.bits_;
        count = d.count_;
        next = d.next_;
        end = d.end_;
    }
    __attribute__((always_inline)) bool Need(int n) {
        if (count >= n) return true;
        if (end - next >= 8) {
            uint64_t word;
            std::memcpy(&word, next, 8);
            bits |= word << count;
            next += (63 - count) >> 3;
            count |= 56;
            return true;
        }
        Give();
        const bool held = d.Need(n);
        Take();
        return held;
    }
    // The next `n` bits; fewer only when the input has stopped, the missing ones 0.
    uint32_t Peek(int n) {
        const uint64_t mask = (uint64_t{1} << n) - 1;
        if (!Need(n)) return uint32_t(bits & mask & ((uint64_t{1} << count) - 1));
        return uint32_t(bits & mask);
    }
    void Consume(int n) {
        bits >>= n;
        count -= n;
    }

    // A run of one colour: make-up codes and the terminating code. -1 when the input stopped, -2
    // at an EOL (its mark taken), -3 for a code no row may hold. Inline, so that the reservoir
    // stays in registers.
    __attribute__((always_inline)) int Run(bool black, bool& eol) {
        int run = 0;
        for (;;) {
            const uint16_t entry = black ? kBlackLookup[Peek(kBlackLookupBits)] : kWhiteLookup[Peek(kWhiteLookupBits)];
            const int length = LookupLength(entry);
            if (length > count) return -1;
            Consume(length);
            const int value = LookupRun(entry);
            if (value == kEolMark) {
                Need(5);
                if (count < 4 || !(bits & 1)) {
                    eol = true;
                    return -2;
                }
                // 0000000 1 and three or four bits: an extended make-up code of a wide row.
                const ExtendedMakeUp* found = nullptr;
                for (const ExtendedMakeUp& code : kExtendedMakeUp) {
                    if (count >= 1 + code.rest.length &&
                        ((bits >> 1) & ((1u << code.rest.length) - 1)) == code.rest.bits) {
                        found = &code;
                        break;
                    }
                }
                if (!found) return -3;
                Consume(1 + found->rest.length);
                run += found->run;
                continue;
            }
            run += value;
            if (value < 64) return run;
        }
    }
};

// Runs of an MH row up to its width. False when the input stopped inside it.
bool T4RowDecoder::DecodeRowRuns1D(uint8_t* row, int& a0, bool& eolSeen) {
    Bits in(*this);
    RowPainter painter(row);
    int* changes = Current();
    int changeCount = 0;
    const int width = width_;
    bool black = false, more = true;
    int at = a0;
    while (at < width) {
        if (!black) {
            while (changeCount < kMaxRowPixels - 1 && in.Need(kPairLookupBits)) {
                const uint16_t pair = kPairLookup[in.bits & ((1u << kPairLookupBits) - 1)];
                const int white = PairFirst(pair);
                const int end = at + white + PairSecond(pair);
                if (pair == 0 || end > width) break;
                in.Consume(PairLength(pair));
                painter.Black(at + white, end - at - white);
                changes[changeCount] = at + white;
                changes[changeCount + 1] = end;
                changeCount += 2;
                at = end;
            }
            if (at >= width) break;
        }
        const int run = in.Run(black, eolSeen);
        if (run == -1) {
            more = false;
            break;
        }
        if (run < 0) break;  // a premature EOL or a bad code: the rest is white
        const int end = std::min(at + run, width);
        if (black) painter.Black(at, end - at);
        at = end;
        if (changeCount < kMaxRowPixels + 1) changes[changeCount++] = at;
        black = !black;
    }
    painter.Finish();
    in.Give();
    a0 = at;
    currentCount_ = changeCount;
    return more;
}

// Modes of an MR row up to its width, against the reference row.
bool T4RowDecoder::DecodeRowRuns2D(uint8_t* row, int& a0, bool& eolSeen) {
    Bits in(*this);
    RowPainter painter(row);
    const int* reference = Reference();
    int* changes = Current();
    int changeCount = 0;
    auto add = [&](int position) {
        if (changeCount < kMaxRowPixels + 1) changes[changeCount++] = position;
    };
    bool black = false, more = true;
    int pb = 0;         // index of the reference change b1 was last found at
    int position = -1;  // a0; -1 is the imaginary white pixel before the row
    // b1: the first change right of a0 to the colour opposite a0's; even entries are changes to
    // black. A vertical mode to the left of b1 may leave the next b1 one pair back. The entries
    // at the width after the reference's changes end the search, as a0 is left of the width.
    auto findB1 = [&]() {
        int i = (std::max(0, pb - 2) & ~1) + (black ? 1 : 0);
        while (reference[i] <= position) i += 2;
        pb = i;
        return reference[i];
    };
    for (;;) {
        if (position >= width_) {
            a0 = width_;
            break;
        }
        const ModeEntry entry = kModeLookup[in.Peek(kModeLookupBits)];
        const int start = std::max(position, 0);
        if (in.bits & 1 & -uint64_t(in.count > 0)) {
            // V0 codes one after another repeat the reference row's changes as long as those run
            // on; past the first, the pixels are the reference row's, copied at once.
            int a1 = findB1();
            if (black) painter.Black(start, a1 - start);
            add(a1);
            const int firstB1 = a1;
            const uint64_t ones = ~in.bits;
            const int available = std::min(ones == 0 ? 64 : __builtin_ctzll(ones), in.count);
            int i = pb, taken = 1;
            while (taken < available && a1 < width_ && reference[i + 1] > a1 && changeCount < kMaxRowPixels + 1) {
                a1 = reference[++i];
                changes[changeCount++] = a1;
                ++taken;
            }
            in.Consume(taken);
            if (taken > 1) {
                painter.Release();
                CopyPixels(row, referenceRow_, firstB1, std::min(a1, width_));
            }
            pb = i;
            position = a1;
            black = black != ((taken & 1) != 0);
            continue;
        }
        if (entry.length > in.count) {
            a0 = start;
            more = false;
            break;
        }
        in.Consume(entry.length);
        const int mode = entry.mode;
        if (unsigned(mode + 3) <= 6) {  // vertical, the common case
            const int a1 = findB1() + mode;
            if (a1 < start || a1 > width_) {
                a0 = start;  // a change outside the row: a bad code
                break;
            }
            if (black) painter.Black(start, a1 - start);
            add(a1);
            position = a1;
            black = !black;
            continue;
        }
        if (mode == kModeHorizontal) {
            // Two short runs, as dense rows have them, are one lookup.
            const uint16_t pair = (black ? kBlackWhitePairLookup : kPairLookup)[in.Peek(kPairLookupBits)];
            int first, second;
            if (pair != 0 && PairLength(pair) <= in.count) {
                in.Consume(PairLength(pair));
                first = PairFirst(pair);
                second = PairSecond(pair);
            } else {
                first = in.Run(black, eolSeen);
                second = first >= 0 ? in.Run(!black, eolSeen) : first;
            }
            if (second < 0) {
                a0 = start;
                more = second != -1;
                break;
            }
            const int a1 = std::min(start + first, width_);
            const int a2 = std::min(a1 + second, width_);
            painter.Black(black ? start : a1, black ? a1 - start : a2 - a1);
            add(a1);
            add(a2);
            position = a2;
            continue;
        }
        if (mode == kModePass) {
            findB1();
            const int end = std::min(reference[pb + 1], width_);
            if (black) painter.Black(start, end - start);
            position = end;
            continue;
        }
        // An EOL, an extension or no mode code at all end the row here.
        if (mode == kModeEol) eolSeen = true;
        a0 = start;
        break;
    }
    painter.Finish();
    in.Give();
    currentCount_ = changeCount;
    return more;
}

bool T4RowDecoder::DecodeTiffRow(uint8_t* row, bool twoDimensional) {
    std::memset(row, 0, size_t(RowBytes()) + 8);
    currentCount_ = 0;
    int a0 = 0;
    bool eolSeen = false;
    bool more = true;
    if (!eolTaken_ && !SkipPastZeroRun(11)) {
        more = false;
    } else {
        eolTaken_ = false;
        bool oneDimensional = true;
        if (twoDimensional) {
            if (!Need(1)) {
                more = false;
            } else {
                oneDimensional = bits_ & 1;
                Consume(1);
            }
        }
        if (more) {
            more = oneDimensional ? DecodeRowRuns1D(row, a0, eolSeen) : DecodeRowRuns2D(row, a0, eolSeen);
        }
        if (more && eolSeen) {
            // The rest of a premature EOL: the next row starts after it.
            int zeros = kEolMarkZeros;
            if (SkipZerosToOne(zeros)) {
                eolTaken_ = true;
            } else {
                more = false;
            }
        }
    }
    KeepAsReference(a0, row);
    return more;
}

// The changes of the row as painted become the next row's reference: a row cut short is white
// from its last change to black on, a whole row that ends black is black to its end. The changes
// only grow along the row, so those at the width are its tail.
void T4RowDecoder::KeepAsReference(int a0, const uint8_t* row) {
    std::memcpy(referenceRow_, row, size_t(RowBytes()));
    int* changes = Current();
    int kept = currentCount_;
    while (kept > 0 && changes[kept - 1] >= width_) --kept;
    if (kept % 2 == 1) {
        if (a0 >= width_) {
            changes[kept++] = width_;
        } else {
            --kept;
        }
    }
    for (int i = 0; i < 4; ++i) changes[kept + i] = width_;
    referenceList_ ^= 1;
    referenceCount_ = kept;
}

MhRowEnd T4RowDecoder::DecodeMrRow(uint8_t* row) {
    std::memset(row, 0, size_t(RowBytes()) + 8);
    currentCount_ = 0;
    stoppedRowPixels_ = 0;
    if (!Need(1)) return MhRowEnd::kStopped;
    const bool oneDimensional = bits_ & 1;
    Consume(1);
    // An EOL right after the tag: an empty row, which leaves the reference as it was.
    if (Need(kEolZeros) && (bits_ & ((uint64_t{1} << kEolZeros) - 1)) == 0) {
        int zeros = 0;
        if (!SkipZerosToOne(zeros)) return MhRowEnd::kStopped;
        return zeros == kEolZeros ? MhRowEnd::kEmptyExact : MhRowEnd::kEmptyOther;
    }
    int a0 = 0;
    bool eolSeen = false;
    const bool more = oneDimensional ? DecodeRowRuns1D(row, a0, eolSeen) : DecodeRowRuns2D(row, a0, eolSeen);
    KeepAsReference(a0, row);
    if (!more) {
        stoppedRowPixels_ = a0;
        return MhRowEnd::kStopped;
    }
    // The row ends at its EOL, early (its mark read already) or at the width; a code no row holds
    // ends it without one.
    bool eolFollows = false;
    if (eolSeen || a0 >= width_) {
        int zeros = eolSeen ? kEolMarkZeros : 0;
        if (!SkipZerosToOne(zeros)) {
            stoppedRowPixels_ = a0;
            return MhRowEnd::kStopped;
        }
        eolFollows = zeros >= kEolZeros;
    }
    if (!eolFollows) return SkipPastZeroRun(kEolZeros) ? MhRowEnd::kOverfull : MhRowEnd::kStopped;
    return a0 >= width_ ? MhRowEnd::kComplete : MhRowEnd::kShort;
}

}  // namespace fax
