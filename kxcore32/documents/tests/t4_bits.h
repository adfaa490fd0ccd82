// Hand-made T.4 bit streams for the decoder tests: code words by run, EOLs with and without fill,
// packed least significant bit first.
#pragma once

#include <string>
#include <vector>

#include "kxcore32/documents/t4_codes.h"

namespace kxcore32::testing {

class T4Bits {
public:
    T4Bits& Bits(const std::string& bits) {
        bits_ += bits;
        return *this;
    }
    // The code of one run: make-up word for (run / 64) x 64 when the run is 64 or more, then the
    // terminating word.
    T4Bits& Run(bool black, int run) {
        if (run >= 64) {
            bits_ += std::string((black ? t4::kBlackMakeUpText : t4::kWhiteMakeUpText)[run / 64 - 1]);
        }
        bits_ += std::string((black ? t4::kBlackTerminatingText : t4::kWhiteTerminatingText)[run % 64]);
        return *this;
    }
    // Runs alternating white, black, white, ...
    T4Bits& Runs(const std::vector<int>& runs) {
        bool black = false;
        for (int run : runs) {
            Run(black, run);
            black = !black;
        }
        return *this;
    }
    T4Bits& Eol(int fill = 0) { return Bits(std::string(size_t(fill), '0') + "000000000001"); }
    // An EOL with the fill before it that makes it end on a byte boundary, as cod1 writes it.
    T4Bits& AlignedEol() { return Eol(int((8 - (bits_.size() + 12) % 8) % 8)); }
    // Zero fill to the next byte boundary.
    T4Bits& Align() { return Bits(std::string((8 - bits_.size() % 8) % 8, '0')); }

    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> out((bits_.size() + 7) / 8, 0);
        for (size_t i = 0; i < bits_.size(); ++i) {
            if (bits_[i] == '1') out[i / 8] |= uint8_t(1 << (i % 8));
        }
        return out;
    }

private:
    std::string bits_;
};

}  // namespace kxcore32::testing
