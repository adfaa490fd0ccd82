// cod1: one raster line to its T.4 one-dimensional code. Runs are found a 64-bit word at a time;
// every run is one lookup of its whole code (make-up and terminating word joined) and one append to
// a bit accumulator that stores 32 bits at a time.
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

    BitWriter writer(out);
    int pos = 0;
    bool black = false;
    while (pos < kLineWidth) {
        int end = RunEnd(words, pos, black);
        const RunCode& code = (black ? kBlackRuns : kWhiteRuns)[end - pos];
        writer.Put(code.bits, code.length);
        pos = end;
        black = !black;
    }
    return writer.FinishWithEol(static_cast<uint32_t>(minBits));
}

}  // namespace kxcore32::t4

KX_EXPORT uint8_t* cod1(const uint8_t* line, int32_t byteCount, uint8_t* out, int32_t minBits) {
    return kxcore32::t4::CodeLine(line, byteCount, out, minBits);
}
