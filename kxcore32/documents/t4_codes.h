// The code tables of T.4 one-dimensional (Modified Huffman) coding, as the recommendation writes
// them, and the lookup tables the coder and the decoder are built from. Every code is stored in
// transmission order from bit 0 upward, as the least-significant-bit-first data carries it.
#pragma once

#include <stdint.h>

#include <array>
#include <string_view>

namespace kxcore32::t4 {

constexpr int kLineWidth = 1728;
constexpr int kLineBytes = kLineWidth / 8;

struct Code {
    uint16_t length;
    uint16_t bits;
};

constexpr Code MakeCode(std::string_view text) {
    Code code{static_cast<uint16_t>(text.size()), 0};
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '1') code.bits = static_cast<uint16_t>(code.bits | (1u << i));
    }
    return code;
}

// Terminating codes, runs 0-63.
constexpr std::array<std::string_view, 64> kWhiteTerminatingText = {
    "00110101", "000111",   "0111",     "1000",     "1011",     "1100",     "1110",     "1111",
    "10011",    "10100",    "00111",    "01000",    "001000",   "000011",   "110100",   "110101",
    "101010",   "101011",   "0100111",  "0001100",  "0001000",  "0010111",  "0000011",  "0000100",
    "0101000",  "0101011",  "0010011",  "0100100",  "0011000",  "00000010", "00000011", "00011010",
    "00011011", "00010010", "00010011", "00010100", "00010101", "00010110", "00010111", "00101000",
    "00101001", "00101010", "00101011", "00101100", "00101101", "00000100", "00000101", "00001010",
    "00001011", "01010010", "01010011", "01010100", "01010101", "00100100", "00100101", "01011000",
    "01011001", "01011010", "01011011", "01001010", "01001011", "00110010", "00110011", "00110100",
};
constexpr std::array<std::string_view, 64> kBlackTerminatingText = {
    "0000110111",   "010",          "11",           "10",           "011",
    "0011",         "0010",         "00011",        "000101",       "000100",
    "0000100",      "0000101",      "0000111",      "00000100",     "00000111",
    "000011000",    "0000010111",   "0000011000",   "0000001000",   "00001100111",
    "00001101000",  "00001101100",  "00000110111",  "00000101000",  "00000010111",
    "00000011000",  "000011001010", "000011001011", "000011001100", "000011001101",
    "000001101000", "000001101001", "000001101010", "000001101011", "000011010010",
    "000011010011", "000011010100", "000011010101", "000011010110", "000011010111",
    "000001101100", "000001101101", "000011011010", "000011011011", "000001010100",
    "000001010101", "000001010110", "000001010111", "000001100100", "000001100101",
    "000001010010", "000001010011", "000000100100", "000000110111", "000000111000",
    "000000100111", "000000101000", "000001011000", "000001011001", "000000101011",
    "000000101100", "000001011010", "000001100110", "000001100111",
};
// Make-up codes, runs 64-1728 in steps of 64. The extended make-up codes from 1792 on serve
// lines wider than a fax page and are not used.
constexpr std::array<std::string_view, 27> kWhiteMakeUpText = {
    "11011",     "10010",     "010111",    "0110111",   "00110110",  "00110111",  "01100100",
    "01100101",  "01101000",  "01100111",  "011001100", "011001101", "011010010", "011010011",
    "011010100", "011010101", "011010110", "011010111", "011011000", "011011001", "011011010",
    "011011011", "010011000", "010011001", "010011010", "011000",    "010011011",
};
constexpr std::array<std::string_view, 27> kBlackMakeUpText = {
    "0000001111",    "000011001000",  "000011001001",  "000001011011",  "000000110011",
    "000000110100",  "000000110101",  "0000001101100", "0000001101101", "0000001001010",
    "0000001001011", "0000001001100", "0000001001101", "0000001110010", "0000001110011",
    "0000001110100", "0000001110101", "0000001110110", "0000001110111", "0000001010010",
    "0000001010011", "0000001010100", "0000001010101", "0000001011010", "0000001011011",
    "0000001100100", "0000001100101",
};

constexpr Code kEol = MakeCode("000000000001");

// A code word's run in the colour's table: terminating (0-63) or make-up (64-1728).
struct Word {
    int run;
    Code code;
};

template <size_t N>
constexpr std::array<Code, N> MakeCodes(const std::array<std::string_view, N>& texts) {
    std::array<Code, N> codes{};
    for (size_t i = 0; i < N; ++i) codes[i] = MakeCode(texts[i]);
    return codes;
}

// Every code word of one colour: the terminating codes, then the make-up codes.
template <size_t T, size_t M>
constexpr std::array<Word, T + M> MakeWords(const std::array<std::string_view, T>& terminating,
                                            const std::array<std::string_view, M>& makeUp) {
    std::array<Word, T + M> words{};
    for (size_t i = 0; i < T; ++i) words[i] = Word{static_cast<int>(i), MakeCode(terminating[i])};
    for (size_t i = 0; i < M; ++i) {
        words[T + i] = Word{static_cast<int>((i + 1) * 64), MakeCode(makeUp[i])};
    }
    return words;
}

constexpr auto kWhiteWords = MakeWords(kWhiteTerminatingText, kWhiteMakeUpText);
constexpr auto kBlackWords = MakeWords(kBlackTerminatingText, kBlackMakeUpText);

}  // namespace kxcore32::t4
