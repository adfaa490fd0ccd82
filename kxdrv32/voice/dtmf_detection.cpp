#include "kxdrv32/voice/dtmf_detection.h"

#include <algorithm>

namespace voice {
namespace {

constexpr int kRows[4] = {697, 770, 852, 941};
constexpr int kColumns[4] = {1209, 1336, 1477, 1633};
constexpr char kKeypad[4][5] = {"123A", "456B", "789C", "*0#D"};

// The bin of a frequency.
constexpr int32_t ToneBin(int frequency, int32_t rate) {
    const int32_t a = rate / 32;
    return a > 0 ? (4 * frequency + a / 2) / a : 0;
}

struct ToneBins {
    int32_t rows[4], columns[4];
};
constexpr ToneBins BinsAt(int32_t rate) {
    ToneBins b{};
    for (int i = 0; i < 4; ++i) {
        b.rows[i] = ToneBin(kRows[i], rate);
        b.columns[i] = ToneBin(kColumns[i], rate);
    }
    return b;
}
// The line's usual rate, without eight divisions a block.
constexpr ToneBins kBinsAt8000 = BinsAt(8000);

// A bin's energy spread over the two neighbours.
int32_t ToneEnergy(std::span<const int16_t> s, int32_t k) {
    if (k < 1 || static_cast<size_t>(k + 1) >= s.size()) return 0;
    return s[k - 1] / 4 + s[k] + s[k + 1] / 4;
}

// The strongest of four tones (the first wins a tie); its index and energy.
int Strongest(std::span<const int16_t> s, const int32_t (&bins)[4], int32_t& energy) {
    int best = 0;
    energy = std::max<int32_t>(ToneEnergy(s, bins[0]), 0);
    for (int i = 1; i < 4; ++i) {
        const int32_t e = ToneEnergy(s, bins[i]);
        if (e > energy) {
            energy = e;
            best = i;
        }
    }
    return best;
}

}  // namespace

char DetectDtmfKey(std::span<const int16_t> spectrum, int32_t m, int32_t rate) {
    int32_t row = 0, column = 0;
    const ToneBins bins = rate == 8000 ? kBinsAt8000 : BinsAt(rate);
    const int r = Strongest(spectrum, bins.rows, row);
    const int c = Strongest(spectrum, bins.columns, column);
    if (m <= 2) return 0;
    const bool present = (19 * m < row && 4 * m < column) || (19 * m < column && 4 * m < row) ||
                         (12 * m < column && 12 * m < row);
    return present ? kKeypad[r][c] : 0;
}

char TrackDtmfKey(DtmfTracker& t, char heard, int32_t minBlocks) {
    if (heard != 0 && heard == t.key) {
        ++t.count;
        t.gap = 0;
        t.next = 0;
        t.nextCount = 0;
        return 0;
    }
    if (heard != 0 && (t.key == 0 || t.count < minBlocks)) {  // a new key starts a run
        t = {heard, 1, 0, 0, 0};
        return 0;
    }
    if (t.key == 0) return 0;
    // The held key has stopped: silence, or the smeared edge of a block, or the next key. A
    // block lost inside a key is no gap yet; the key is typed once the gap is as long as a key
    // must be, and a tone shorter than that is dropped then.
    if (heard != 0) {
        t.nextCount = heard == t.next ? t.nextCount + 1 : 1;
        t.next = heard;
    } else {
        t.next = 0;
        t.nextCount = 0;
    }
    if (++t.gap < minBlocks) return 0;
    const char typed = t.count >= minBlocks ? t.key : 0;
    t = {t.next, t.nextCount, 0, 0, 0};  // a key that followed without a gap keeps its run
    return typed;
}

}  // namespace voice
