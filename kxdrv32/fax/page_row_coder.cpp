#include "kxdrv32/fax/page_row_coder.h"

#include <algorithm>
#include <cstdlib>

#include "kxcore32/documents/t4_code_writer.h"
#include "kxcore32/documents/t4_coder.h"
#include "kxcore32/kxcore32.h"

namespace fax {
namespace {

using kxcore32::t4::BitWriter;
using kxcore32::t4::Code;
using kxcore32::t4::kBlackRuns;
using kxcore32::t4::kCod1MaxMinBits;
using kxcore32::t4::kLineBytes;
using kxcore32::t4::kLineWidth;
using kxcore32::t4::kLineWords;
using kxcore32::t4::kWhiteRuns;
using kxcore32::t4::MakeCode;

// The two-dimensional mode codes of T.4; vertical modes by a1 - b1 + 3.
constexpr Code kPass = MakeCode("0001");
constexpr Code kHorizontal = MakeCode("001");
constexpr Code kVertical[7] = {MakeCode("0000010"), MakeCode("000010"), MakeCode("010"), MakeCode("1"),
                               MakeCode("011"),     MakeCode("000011"), MakeCode("0000011")};

void PutRun(BitWriter& writer, int run, bool black) {
    const kxcore32::t4::RunCode& code = (black ? kBlackRuns : kWhiteRuns)[run];
    writer.Put(code.bits, code.length);
}

// The changing elements of a row (positions where the colour changes, the first to black),
// followed by two entries at the width. Their count.
int FindChanges(const uint8_t* row, int* changes) {
    uint64_t words[kLineWords];
    kxcore32::t4::LoadWords(row, kLineBytes, words);
    int count = 0;
    kxcore32::t4::ForEachChange(words, [&](int change) { changes[count++] = change; });
    changes[count] = changes[count + 1] = changes[count + 2] = kLineWidth;
    return count;
}

void CodeOneDimensional(BitWriter& writer, const int* changes) {
    int a0 = 0;
    bool black = false;
    for (int i = 0; a0 < kLineWidth; ++i) {
        const int a1 = changes[i];
        PutRun(writer, a1 - a0, black);
        a0 = a1;
        black = !black;
    }
}

// T.4's two-dimensional coding of the line against the reference line, a0 starting on the
// imaginary white pixel before the line.
void CodeTwoDimensional(BitWriter& writer, const int* line, const int* reference) {
    int a0 = -1;
    bool black = false;
    int ia = 0;  // index of a1 in the line's changes
    int ib = 0;  // index from which b1 is searched in the reference's
    while (a0 < kLineWidth) {
        while (line[ia] <= a0) ++ia;
        const int a1 = line[ia];
        // b1: the first change right of a0 to the colour opposite a0's (even entries turn black).
        ib = std::max(ib - 1, 0);
        while (reference[ib] <= a0 || (ib & 1) != (black ? 1 : 0)) {
            if (reference[ib] >= kLineWidth) break;
            ++ib;
        }
        const int b1 = reference[ib];
        const int b2 = b1 >= kLineWidth ? kLineWidth : reference[ib + 1];
        if (b2 < a1) {
            writer.Put(kPass.bits, kPass.length);
            a0 = b2;
            continue;
        }
        if (a1 == b1) {
            // V0 codes, one bit each, for as long as the line's changes repeat the reference's.
            int k = 1;
            while (k < 32 && line[ia + k - 1] < kLineWidth && line[ia + k] == reference[ib + k]) ++k;
            writer.Put(~uint32_t{0} >> (32 - k), uint32_t(k));
            a0 = line[ia + k - 1];
            ib += k - 1;
            black = black != ((k & 1) != 0);
            continue;
        }
        if (std::abs(a1 - b1) <= 3) {
            const Code& v = kVertical[a1 - b1 + 3];
            writer.Put(v.bits, v.length);
            a0 = a1;
            black = !black;
            continue;
        }
        const int a2 = line[ia + 1];
        writer.Put(kHorizontal.bits, kHorizontal.length);
        PutRun(writer, a1 - std::max(a0, 0), black);
        PutRun(writer, a2 - a1, !black);
        a0 = a2;
    }
}

}  // namespace

PageRowCoder::PageRowCoder(bool twoDimensional, int k) : twoDimensional_(twoDimensional), k_(std::max(k, 1)) {
    std::fill(std::begin(reference_), std::end(reference_), kLineWidth);
}

uint8_t* PageRowCoder::Code(const uint8_t* row, uint8_t* out, int minBits) {
    minBits = std::clamp(minBits, 0, kCod1MaxMinBits);
    if (!twoDimensional_) return cod1(row, kLineBytes, out, minBits);
    const bool oneDimensional = line_++ % k_ == 0;
    const int count = FindChanges(row, current_);
    BitWriter writer(out);
    writer.Put(oneDimensional ? 1 : 0, 1);
    if (oneDimensional) {
        CodeOneDimensional(writer, current_);
    } else {
        CodeTwoDimensional(writer, current_, reference_);
    }
    std::copy(current_, current_ + count + 3, reference_);
    return writer.FinishWithEol(uint32_t(minBits));
}

}  // namespace fax
