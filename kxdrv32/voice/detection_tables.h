// The detection tables of the software detectors, one pair per record sample rate: 27 values for
// tones, rings, voice and DTMF (bins and block counts), 10 for the exchange's caller-ID symbols.
#pragma once

#include <array>
#include <cstdint>

namespace voice {

// Meanings of the 27 values; blocks are blocks of 128 samples.
enum DetectionIndex : int {
    kDetFirstBin = 0,         // first bin of the mean and peak search
    kDetToneDrift = 1,        // bin drift that still counts as the same line tone
    kDetCadencePauseMin = 3,  // busy cadence pause, blocks
    kDetCadencePauseMax = 4,
    kDetRingPauseMin = 5,  // ring-back cadence pause, blocks
    kDetRingPauseMax = 6,
    kDetBusyBurstMin = 7,  // busy burst, blocks
    kDetBusyBurstMax = 8,
    kDetRingBurstMin = 9,   // ring-back burst; also the run after which fax tones are not looked for
    kDetRingBurstMax = 10,  // also the divisor of the global mean
    kDetDialTone = 11,      // dial tone length; also the voice-run window
    kDetLineToneLow = 12,   // line-tone band (400-425 Hz); 12..19 is also the speech band
    kDetLineToneHigh = 13,
    kDetV21Blocks = 14,
    kDetV21Low = 15,
    kDetV21High = 16,
    kDetAnswerBlocks = 17,  // 2100 Hz
    kDetAnswerLow = 18,
    kDetAnswerHigh = 19,
    kDetCngBlocks = 20,  // 1100 Hz
    kDetCngLow = 21,
    kDetCngHigh = 22,
    kDetModemCngBlocks = 23,  // 1300 Hz
    kDetModemCngLow = 24,
    kDetModemCngHigh = 25,
    kDetVoiceDrift = 26,  // bin drift that still counts as the same voice peak
};

// Meanings of the 10 caller-ID values.
enum AonIndex : int {
    kAonMeanFirstBin = 0,
    kAonToneBin0 = 1,  // six tone bins, 700 ... 1700 Hz at 8000 samples/s
    kAonSymbolAdvance = 7,
    kAonMisses = 8,
    kAonMissAdvance = 9,
};

using DetectionTable = std::array<int16_t, 27>;
using AonTable = std::array<int16_t, 10>;

struct DetectionTables {
    int32_t rate;
    DetectionTable tones;
    AonTable aon;
};

// The tables of a record rate (4800, 7200, 8000, 9600, 11025), or null for any other rate: the
// line then keeps the tables it had.
const DetectionTables* DetectionTablesForRate(int32_t rate);

// The 8000 samples/s tables, which the line starts with.
const DetectionTables& DefaultDetectionTables();

}  // namespace voice
