#include "kxdrv32/fax/t4_row_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "kxcore32/documents/t4_lookup.h"

namespace fax {
namespace {

using kxcore32::t4::kBlackLookup;
using kxcore32::t4::kBlackLookupBits;
using kxcore32::t4::kEolMark;
using kxcore32::t4::kEolMarkZeros;
using kxcore32::t4::kWhiteLookup;
using kxcore32::t4::kWhiteLookupBits;
using kxcore32::t4::LookupLength;
using kxcore32::t4::LookupRun;
using kxcore32::t4::MakeCode;
using kxcore32::t4::SetBlack;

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

}  // namespace

T4RowDecoder::T4RowDecoder(CodedInput& input, int width)
    : input_(input), width_(std::clamp(width, 1, kMaxRowPixels)) {
    ResetReference();
}

void T4RowDecoder::ResetReference() {
    referenceCount_ = 0;
    for (int i = 0; i < 4; ++i) reference_[i] = width_;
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

// A run of one colour: make-up codes and the terminating code. -1 when the input stopped, -2 at
// an EOL (its mark taken), -3 for a code no row may hold.
int T4RowDecoder::ReadRun(bool black, bool extended, bool& eol) {
    int run = 0;
    for (;;) {
        uint16_t entry = black ? kBlackLookup[Peek(kBlackLookupBits) & ((1u << kBlackLookupBits) - 1)]
                               : kWhiteLookup[Peek(kWhiteLookupBits) & ((1u << kWhiteLookupBits) - 1)];
        int length = LookupLength(entry);
        if (length > count_) return -1;
        Consume(length);
        int value = LookupRun(entry);
        if (value == kEolMark) {
            Need(5);
            if (!extended || count_ < 4 || !(bits_ & 1)) {
                eol = true;
                return -2;
            }
            // 0000000 1 and three or four bits: an extended make-up code of a wide row.
            const ExtendedMakeUp* found = nullptr;
            for (const ExtendedMakeUp& code : kExtendedMakeUp) {
                if (count_ >= 1 + code.rest.length &&
                    ((bits_ >> 1) & ((1u << code.rest.length) - 1)) == code.rest.bits) {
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

void T4RowDecoder::AddChange(int position) {
    if (currentCount_ < kMaxRowPixels + 1) current_[currentCount_++] = position;
}

// Runs of an MH row up to its width. False when the input stopped inside it.
bool T4RowDecoder::DecodeRowRuns1D(uint8_t* row, int& a0, bool& eolSeen) {
    bool black = false;
    while (a0 < width_) {
        int run = ReadRun(black, true, eolSeen);
        if (run == -1) return false;
        if (run < 0) return true;  // a premature EOL or a bad code: the rest is white
        int end = std::min(a0 + run, width_);
        if (black) SetBlack(row, a0, end - a0);
        a0 = end;
        AddChange(a0);
        black = !black;
    }
    return true;
}

// Modes of an MR row up to its width, against the reference row.
bool T4RowDecoder::DecodeRowRuns2D(uint8_t* row, int& a0, bool& eolSeen) {
    bool black = false;
    int pb = 0;  // index of the reference change b1 was last found at
    int position = -1;  // a0; -1 is the imaginary white pixel before the row
    auto findB1 = [&]() {
        // b1: the first change right of a0 to the colour opposite a0's; even entries are changes
        // to black.
        int i = std::max(0, pb - 2) & ~1;
        if (black) ++i;
        while (reference_[i] <= position && i < referenceCount_) i += 2;
        pb = i;
        return reference_[i];
    };
    while (position < width_) {
        ModeEntry entry = kModeLookup[Peek(kModeLookupBits) & ((1u << kModeLookupBits) - 1)];
        if (entry.length > count_) {
            a0 = std::max(position, 0);
            return false;
        }
        Consume(entry.length);
        const int start = std::max(position, 0);
        if (entry.mode == kModeEol) {
            eolSeen = true;
            a0 = start;
            return true;
        }
        if (entry.mode == kModeExtension || entry.mode == kModeNone) {
            a0 = start;
            return true;
        }
        if (entry.mode == kModePass) {
            findB1();
            int b2 = reference_[pb + 1];
            int end = std::min(b2, width_);
            if (black) SetBlack(row, start, end - start);
            position = end;
            continue;
        }
        if (entry.mode == kModeHorizontal) {
            int first = ReadRun(black, true, eolSeen);
            int second = first >= 0 ? ReadRun(!black, true, eolSeen) : first;
            if (second == -1) {
                a0 = start;
                return false;
            }
            if (second < 0) {
                a0 = start;
                return true;
            }
            int a1 = std::min(start + first, width_);
            int a2 = std::min(a1 + second, width_);
            SetBlack(row, black ? start : a1, black ? a1 - start : a2 - a1);
            AddChange(a1);
            AddChange(a2);
            position = a2;
            continue;
        }
        int a1 = findB1() + entry.mode;
        if (a1 < start || a1 > width_) {
            a0 = start;
            return true;  // a change outside the row: a bad code
        }
        if (black) SetBlack(row, start, a1 - start);
        AddChange(a1);
        position = a1;
        black = !black;
    }
    a0 = width_;
    return true;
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
    KeepAsReference(a0);
    return more;
}

// The changes of the row as painted become the next row's reference: a row cut short is white
// from its last change to black on, a whole row that ends black is black to its end.
void T4RowDecoder::KeepAsReference(int a0) {
    int kept = 0;
    for (int i = 0; i < currentCount_; ++i) {
        if (current_[i] < width_) reference_[kept++] = current_[i];
    }
    if (kept % 2 == 1) {
        if (a0 >= width_) {
            reference_[kept++] = width_;
        } else {
            --kept;
        }
    }
    referenceCount_ = kept;
    for (int i = 0; i < 4; ++i) reference_[kept + i] = width_;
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
    KeepAsReference(a0);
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
