// cod1: one raster line to its T.4 one-dimensional code. The line's changes come a 64-bit word at
// a time; every run is one lookup of its whole code (make-up and terminating word joined) and one
// append to a bit accumulator. The code goes to a buffer of our own first, as the accumulator
// stores past the code's end and the caller's room ends at the longest line.
#include <cstring>

#include "kxcore32/documents/t4_code_writer.h"
#include "kxcore32/documents/t4_coder.h"
#include "kxcore32/documents/t4_codes.h"
#include "kxcore32/kxcore32.h"

namespace kxcore32::t4 {

uint8_t* CodeLine(const uint8_t* line, int byteCount, uint8_t* out, int minBits) {
    byteCount = byteCount < 0 ? 0 : (byteCount > kLineBytes ? kLineBytes : byteCount);
    minBits = minBits < 0 ? 0 : (minBits > kCod1MaxMinBits ? kCod1MaxMinBits : minBits);
    uint64_t words[kLineWords];
    LoadWords(line, byteCount, words);

    uint8_t coded[kCod1MaxLineBytes + 8];
    BitWriter writer(coded);
    // White runs at even colours, black at odd ones.
    const RunCode* const runs[2] = {kWhiteRuns.data(), kBlackRuns.data()};
    int pos = 0;
    int colour = 0;
    ForEachChange(words, [&](int change) {
        const RunCode& code = runs[colour][change - pos];
        writer.Put(code.bits, code.length);
        pos = change;
        colour ^= 1;
    });
    const RunCode& last = runs[colour][kLineWidth - pos];
    writer.Put(last.bits, last.length);
    const size_t size = static_cast<size_t>(writer.FinishWithEol(static_cast<uint32_t>(minBits)) - coded);
    std::memcpy(out, coded, size);
    return out + size;
}

}  // namespace kxcore32::t4

KX_EXPORT uint8_t* cod1(const uint8_t* line, int32_t byteCount, uint8_t* out, int32_t minBits) {
    return kxcore32::t4::CodeLine(line, byteCount, out, minBits);
}
