#include "kxdrv32/voice/aon_decoder.h"

#include <algorithm>
#include <array>

#include "kxdrv32/voice/fft_power.h"

namespace voice {
namespace {

constexpr int kTones = 6;
constexpr size_t kMostSymbols = 16;
constexpr int kLeastSymbols = 6;
constexpr int kMostUnreadableInARow = 4;
constexpr int kPositions = 8;
constexpr int kCategoryPosition = 8;

// Pair code = index of the lower tone + 16 x index of the higher tone.
char SymbolOfPair(int code) {
    switch (code) {
        case 0x10: return '1';
        case 0x20: return '2';
        case 0x21: return '3';
        case 0x30: return '4';
        case 0x31: return '5';
        case 0x32: return '6';
        case 0x40: return '7';
        case 0x41: return '8';
        case 0x42: return '9';
        case 0x43: return '0';
        case 0x52: return 'S';
        case 0x53: return 'R';
        default: return 0;
    }
}

// The symbol of one block of 128 samples, or 0.
char BlockSymbol(std::span<const int16_t> block, const AonTable& table) {
    std::array<int16_t, kAnalysisBins> s{};
    ComputePowerSpectrum(s, block);
    int64_t sum = 0;
    for (int k = table[kAonMeanFirstBin]; k <= kAnalysisBlock / 2; ++k) sum += s[k];
    const int64_t mean = sum / (kAnalysisBlock / 2 - table[kAonMeanFirstBin]);
    const int64_t threshold = 21 * mean;
    std::array<int64_t, kTones> energy{};
    for (int k = 0; k < kTones; ++k) {
        const int bin = table[kAonToneBin0 + k];
        energy[k] = int64_t{s[bin - 1]} + s[bin] + s[bin + 1];
    }
    int code = 0, count = 0;
    int64_t rest = 0;
    for (int k = kTones - 1; k >= 0; --k) {
        if (energy[k] > threshold) {
            code = code * 16 + k;
            ++count;
        } else {
            rest += energy[k];
        }
    }
    if (count == 0 || code > 0x53) return 0;
    int high = code >> 4, low = code & 15;
    if (count == 2) {
        const int64_t smaller = std::min(energy[high], energy[low]);
        if (threshold < rest) return 0;
        for (int k = 0; k < kTones; ++k)
            if (k != high && k != low && energy[k] > smaller / 2) return 0;
    } else {
        // One tone above the threshold: the strongest other tone is its partner.
        const int tone = code;
        int partner = -1;
        for (int k = 0; k < kTones; ++k)
            if (k != tone && (partner < 0 || energy[k] > energy[partner])) partner = k;
        for (int k = 0; k < kTones; ++k)
            if (k != tone && k != partner && energy[k] > energy[partner] / 2) return 0;
        if (threshold < rest - energy[partner]) return 0;
        high = std::max(tone, partner);
        low = std::min(tone, partner);
    }
    return SymbolOfPair(high * 16 + low);
}

// Writes a frame read backwards from `from` (exclusive) down to `to` (inclusive) into positions
// 1, 2, ...; `onlyUnknown` keeps what is there. A position already read from another copy that
// disagrees becomes unknown for good.
void FillBackwards(const std::string& symbols, int from, int to, std::string& text, std::array<bool, 9>& conflict) {
    int position = 1;
    for (int i = from - 1; i >= to && position <= kPositions; --i, ++position) {
        const char c = symbols[i];
        if (c == 'x') continue;
        char& slot = text[position];
        if (slot == 'x' && !conflict[position]) slot = c;
        else if (slot != c) {
            slot = 'x';
            conflict[position] = true;
        }
    }
}

}  // namespace

void StartAonCapture(AonCapture& c, int32_t inputRate, int32_t aonGain) {
    c.inputRate = inputRate;
    c.captureRate = std::min(inputRate, 8000);
    c.gain = std::clamp(aonGain, 0, 255);
    c.phase = 0;
    c.samples.clear();
    c.samples.reserve(kAonCaptureBytes);
}

void CaptureAonSample(AonCapture& c, int32_t sample) {
    c.phase += c.captureRate;
    if (c.phase < c.inputRate) return;
    c.phase -= c.inputRate;
    if (c.samples.size() >= kAonCaptureBytes) return;
    c.samples.push_back(static_cast<int8_t>(std::clamp(sample / (256 - c.gain), -127, 127)));
}

std::string DecodeAonSymbols(std::span<const int8_t> samples, const AonTable& table) {
    std::string symbols;
    std::array<int16_t, kAnalysisBlock> block{};
    int misses = 0, unreadableInARow = 0;
    for (size_t position = 0; position <= samples.size() && symbols.size() < kMostSymbols;) {
        // Past the end of the capture the block is silent.
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = position + i < samples.size() ? samples[position + i] : 0;
        char symbol = BlockSymbol(block, table);
        // A symbol the block before heard already. An 'S' after an 'R' is kept: a number whose
        // first two digits are equal ends its frame with a repeat, right before the next start.
        if (symbol != 0 && !symbols.empty() && symbol == symbols.back()) symbol = 0;
        if (symbol != 0) {
            symbols += symbol;
            position += table[kAonSymbolAdvance];
            misses = 0;
            unreadableInARow = 0;
            continue;
        }
        position += table[kAonMissAdvance];
        // Silence before the exchange's first symbol is no unreadable symbol: it would only use up
        // the symbols the capture can hold, and stop the decoding before the burst began.
        if (symbols.empty()) continue;
        if (++misses >= table[kAonMisses]) {
            symbols += 'x';
            misses = 0;
            if (++unreadableInARow >= kMostUnreadableInARow) break;
        }
    }
    return symbols;
}

std::string AssembleAonNumber(const std::string& received) {
    std::string text = "[" + std::string(kPositions, 'x') + "]";
    if (received.size() < kLeastSymbols) return text;
    std::string symbols = received;
    for (size_t i = 0; i < symbols.size(); ++i)
        if (symbols[i] == 'R') symbols[i] = i > 0 && symbols[i - 1] != 'S' ? symbols[i - 1] : 'x';
    const size_t last = symbols.rfind('S');
    if (last == std::string::npos) return text;
    const size_t previous = last > 0 ? symbols.rfind('S', last - 1) : std::string::npos;
    // A frame is a category and seven digits; anything else is a burst we cannot trust.
    const size_t frameStart = previous == std::string::npos ? 0 : previous + 1;
    if (last - frameStart > kPositions || (previous != std::string::npos && last - frameStart != kPositions))
        return text;
    if (previous != std::string::npos && previous > 0 && symbols.rfind('S', previous - 1) != std::string::npos) {
        const size_t first = symbols.rfind('S', previous - 1);
        if (previous - first - 1 != kPositions) return text;
    }
    if (symbols.size() - last - 1 > kPositions) return text;

    std::array<bool, 9> conflict{};
    FillBackwards(symbols, static_cast<int>(last), static_cast<int>(frameStart), text, conflict);
    if (previous != std::string::npos && previous > 0) {
        const size_t first = symbols.rfind('S', previous - 1);
        FillBackwards(symbols, static_cast<int>(previous), first == std::string::npos ? 0 : static_cast<int>(first + 1),
                      text, conflict);
    }
    // After the last start: the category, then the digits last first.
    int position = kCategoryPosition;
    for (size_t i = last + 1; i < symbols.size() && position >= 1; ++i, --position) {
        const char c = symbols[i];
        if (c == 'x' || c == 'S') continue;
        char& slot = text[position];
        if (slot == 'x' && !conflict[position]) slot = c;
        else if (slot != c) {
            slot = 'x';
            conflict[position] = true;
        }
    }
    return text;
}

std::string MoveAonCategory(const std::string& number) {
    if (number.size() < 10 || number[0] != '[' || number.find('-') != std::string::npos || number[8] == ']')
        return number;
    return number.substr(0, 8) + "]-" + number[8];
}

}  // namespace voice
