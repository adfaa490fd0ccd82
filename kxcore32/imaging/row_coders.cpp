// Small row functions shared across the library: masked copies and merges, the PCX run-length
// coder and the row encoder of the picture export.
#include <cstring>

#include "kxcore32/documents/t4_codes.h"
#include "kxcore32/imaging/imaging.h"

namespace kxcore32 {
namespace {

// Code bits written from the most significant bit of each byte on, as TIFF stores
// Modified Huffman rows with its default fill order.
class MsbBitWriter {
public:
    // Nothing is written here: Start has to clear the first byte before the first Put, because Put
    // only sets bits and never clears them.
    explicit MsbBitWriter(uint8_t* out) : out_(out) {}
    // `code` holds its bits in transmission order from bit 0 upward.
    void Put(t4::Code code) {
        for (int i = 0; i < code.length; ++i) {
            if ((code.bits >> i) & 1) *out_ |= static_cast<uint8_t>(0x80u >> used_);
            if (++used_ == 8) {
                // The next byte is cleared as soon as one fills up, so a row that ends on a byte
                // boundary still touches the byte after it. The target needs room for that extra
                // byte.
                ++out_;
                *out_ = 0;
                used_ = 0;
            }
        }
    }
    // A partly filled byte counts as a whole one, its unused low bits being zero, so rows written
    // one after another start on byte boundaries.
    uint8_t* End() { return used_ ? out_ + 1 : out_; }
    void Start() { *out_ = 0; }

private:
    uint8_t* out_;
    int used_ = 0;
};

// The extended make-up codes both colours share (runs 1792-2560), for rows wider than a fax
// page.
constexpr t4::Code kExtendedMakeUp[13] = {
    t4::MakeCode("00000001000"),  t4::MakeCode("00000001100"),  t4::MakeCode("00000001101"),
    t4::MakeCode("000000010010"), t4::MakeCode("000000010011"), t4::MakeCode("000000010100"),
    t4::MakeCode("000000010101"), t4::MakeCode("000000010110"), t4::MakeCode("000000010111"),
    t4::MakeCode("000000011100"), t4::MakeCode("000000011101"), t4::MakeCode("000000011110"),
    t4::MakeCode("000000011111"),
};

// Splits a run into make-up codes and one terminating code. A run of 2000 takes
// kExtendedMakeUp[(2000 - 1792) / 64 = 3], which stands for 1984, then the terminating code for
// 16.
void PutRun(MsbBitWriter& writer, int run, bool black) {
    const auto& words = black ? t4::kBlackWords : t4::kWhiteWords;
    // The comparison is strict so that exactly 2560 goes to the next branch, where it gives index
    // 12, the last entry.
    while (run > 2560) {
        writer.Put(kExtendedMakeUp[12]);
        run -= 2560;
    }
    if (run >= 1792) {
        writer.Put(kExtendedMakeUp[(run - 1792) / 64]);
        run %= 64;
    } else if (run >= 64) {
        writer.Put(words[64 + run / 64 - 1].code);
        run %= 64;
    }
    // Written even when nothing is left: a run of 64 is its make-up code followed by the code for
    // 0.
    writer.Put(words[size_t(run)].code);
}

// Set bits are black. A row begins with a white run, so one whose first pixel is black opens with
// a white run of 0; the colours then alternate until the last pixel.
uint8_t* EncodeMhRow(uint8_t* target, const uint8_t* source, int32_t byteCount) {
    MsbBitWriter writer(target);
    writer.Start();
    const int32_t pixels = byteCount * 8;
    bool black = false;
    int32_t x = 0;
    while (x < pixels) {
        int32_t start = x;
        while (x < pixels && (((source[x >> 3] >> (7 - (x & 7))) & 1) != 0) == black) ++x;
        PutRun(writer, x - start, black);
        black = !black;
    }
    if (pixels == 0) PutRun(writer, 0, false);
    return writer.End();
}

// Runs of 2 to 128 equal bytes become 1 - run and the inverted byte, other stretches a length less
// one and their inverted bytes. AA AA AA 01 02 gives FE 55 01 FE FD. The header 80 never occurs,
// as 128 gives 81.
uint8_t* EncodePackBitsInverted(uint8_t* target, const uint8_t* source, int32_t byteCount) {
    int32_t i = 0;
    while (i < byteCount) {
        int32_t run = 1;
        while (i + run < byteCount && run < 128 && source[i + run] == source[i]) ++run;
        if (run >= 2) {
            *target++ = static_cast<uint8_t>(1 - run);
            *target++ = static_cast<uint8_t>(~source[i]);
            i += run;
            continue;
        }
        int32_t literal = 1;
        // The literal stops before the next pair of equal bytes, which the outer loop then codes
        // as a run.
        while (i + literal < byteCount && literal < 128 &&
               !(i + literal + 1 < byteCount && source[i + literal] == source[i + literal + 1])) {
            ++literal;
        }
        *target++ = static_cast<uint8_t>(literal - 1);
        for (int32_t k = 0; k < literal; ++k) *target++ = static_cast<uint8_t>(~source[i + k]);
        i += literal;
    }
    return target;
}

}  // namespace

// The low byte of the mask goes to even offsets and the next byte to odd ones: 0xFF00 copies even
// bytes and inverts odd ones.
void CopyXor(uint8_t* target, const uint8_t* source, int32_t mask, int32_t byteCount) {
    int32_t i = 0;
    for (; i + 1 < byteCount; i += 2) {
        target[i] = static_cast<uint8_t>(source[i] ^ (mask & 0xFF));
        target[i + 1] = static_cast<uint8_t>(source[i + 1] ^ (mask >> 8));
    }
    if (i < byteCount) target[i] = static_cast<uint8_t>(source[i] ^ (mask & 0xFF));
}

void RowOrNotMasked(uint8_t* target, const uint8_t* source, const uint8_t* mask,
                              int32_t byteCount) {
    for (int32_t i = 0; i < byteCount; ++i) target[i] |= static_cast<uint8_t>(mask[i] & ~source[i]);
}

// A byte of 0xC0 or more would read as a count, so even a single one gets a count: C5 becomes C1
// C5. The target may need twice byteCount. Runs end at 63, the largest count that fits (0xFF).
uint8_t* PcxRleEncode(uint8_t* target, const uint8_t* source, int32_t byteCount) {
    int32_t i = 0;
    while (i < byteCount) {
        uint8_t value = source[i];
        int32_t run = 1;
        while (i + run < byteCount && run < 63 && source[i + run] == value) ++run;
        if (run > 1 || value >= 0xC0) *target++ = static_cast<uint8_t>(0xC0 + run);
        *target++ = value;
        i += run;
    }
    return target;
}

// Returns the end of the coded row. Polarity depends on the mode: the copies keep the bits,
// Modified Huffman takes set bits as black, and PackBits and unlisted modes invert them.
uint8_t* EncodeExportRow(uint8_t* target, const uint8_t* source, int32_t byteCount,
                         int32_t mode) {
    switch (mode) {
    case kExportRowCopy:
    case kExportRowCopyBmp:
        std::memcpy(target, source, size_t(byteCount));
        return target + byteCount;
    case kExportRowPackBits: return EncodePackBitsInverted(target, source, byteCount);
    case kExportRowModifiedHuffman: return EncodeMhRow(target, source, byteCount);
    default:
        for (int32_t i = 0; i < byteCount; ++i) target[i] = static_cast<uint8_t>(~source[i]);
        return target + byteCount;
    }
}

}  // namespace kxcore32
