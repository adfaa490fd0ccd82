// Software detection on the line's own samples, block by block: a person answering, the
// exchange's line tones (ring-back, busy, dial tone), the ringing of a monitored line, fax and
// modem calling and answer tones, and DTMF keys. The voice streaming loops feed every sample they
// already have to FeedAnalysisSample; nothing here waits or sleeps.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "kxdrv32/voice/detection_tables.h"
#include "kxdrv32/voice/dtmf_detection.h"
#include "kxdrv32/voice/fft_power.h"
#include "kxdrv32/voice/voice_events.h"

namespace voice {

// The detectors answer with the line's voice event codes (8 answer tone, 10 a person answered,
// 11 and 12 calling tones, 15 and 22 from keys, 21 the monitored line rang as often as its ring
// limit, -16 busy or dial tone) and read its event-mask bits.
// Software-detection option bits (the line's working DialSoftDetect).
constexpr uint32_t kSoftDetectToneMode = 0x1;  // long line tones clear a pending tone mode text
constexpr uint32_t kSoftDetectDtmf = 0x2;

// The 16-bit line sample as the detectors take it: scaled by 2^gainShift (the AnalisGain shift,
// applied when the line's input level is 0; pass 0 otherwise) with saturation at +-32766, then
// companded to 8 bits by G.711 mu-law: the magnitude is the code's segment and step (0..127), the
// sign kept. Keys and tones from -35 to -3 dBm0 stay above the detectors' floor and no block wraps
// the 16-bit spectrum; the price is a narrower twist (about 4 dB) than a linear 8-bit sample has.
// The mu-law magnitude of a biased magnitude (132..32898) by its eighth: every sample of the line
// passes here, so the segment is looked up rather than searched.
inline constexpr auto kAnalysisMagnitudes = [] {
    std::array<uint8_t, 32898 / 8 + 1> table{};
    for (int eighth = 132 / 8; eighth < static_cast<int>(table.size()); ++eighth) {
        const int magnitude = eighth * 8;
        int segment = 0;
        while (segment < 8 && magnitude > (256 << segment) - 1) ++segment;
        table[static_cast<size_t>(eighth)] =
            static_cast<uint8_t>(segment >= 8 ? 127 : (segment << 4) | ((magnitude >> (segment + 3)) & 15));
    }
    return table;
}();

inline int16_t CompandAnalysisSample(int32_t sample, int gainShift) {
    const int32_t x = std::clamp(sample * (1 << gainShift), -32766, 32766);
    constexpr int kMuLawBias = 132;
    const int code = kAnalysisMagnitudes[static_cast<size_t>(((x < 0 ? -x : x) + kMuLawBias) >> 3)];
    return static_cast<int16_t>(x < 0 ? -code : code);
}
// The same from a G.711 mu-law code (the voice loops compand with kxcore32's LinearToMuLaw).
inline int16_t AnalysisSampleOfMuLaw(int code) {
    const int u = ~code & 0xFF;
    const int magnitude = u & 0x7F;
    return static_cast<int16_t>((u & 0x80) ? -magnitude : magnitude);
}

// What the detectors ask of the line around them. Every call has a harmless default.
class SoftDetectLine {
public:
    virtual ~SoftDetectLine() = default;
    virtual void Log(std::string_view /*text*/) {}
    // A long ring or line tone: the line's level meter goes back to this level.
    virtual void ResetLineLevel(int32_t /*level*/) {}
    // A ring of the monitored line was counted; `announce` when it is logged and announced.
    virtual void RingDetected(int /*ringCount*/, int /*ringLimit*/, bool /*announce*/) {}
    // Rings stopped long enough: the line's ring count went back to 0.
    virtual void RingsCleared() {}
    // A long line tone: a pending tone mode text (codes 177..182) is cleared.
    virtual void ToneModeTextCleared() {}
    // A DTMF key was heard: the line hands it to its dialled-number collection and key command
    // input as the mask asks; 22, 15 or 0.
    virtual int DtmfKey(char /*key*/, uint32_t /*eventMask*/) { return 0; }
};

// The settings a line's detection runs with.
struct SoftDetectSettings {
    int32_t rate = 8000;
    DetectionTable table = DefaultDetectionTables().tones;
    int32_t detectionWindow = 52 * 8000 / 1280;  // Time_men x rate / 1280: ring-back stopped
    int32_t busyCycles = 5;                      // NHBELL
    int32_t ringFreq = 120;                      // Hz, the monitored line's ring
    int32_t ringLimit = 0;
    bool distinctiveRings = false;
    bool cidRegisterMode = false;  // the caller-ID register mode: no late calling tones
    uint32_t options = 0;          // kSoftDetect...
    bool debugLog = false;
    int32_t minimumMean = 4;
};

// The analysis state of a line: cleared (constructed anew) when a voice mode starts.
struct SoftDetector {
    explicit SoftDetector(const SoftDetectSettings& s = {}, SoftDetectLine* l = nullptr);

    SoftDetectSettings settings;
    SoftDetectLine* line;
    // Working values the streaming loop keeps current.
    uint32_t eventMask = 0;
    int32_t silenceVolume = 50;
    int32_t lineLevel = 0;  // the line's level meter (sum of |sample| decaying by 1/rate, / rate)
    int32_t ringCount = 0;
    bool voiceStart = false;  // a voice started (pre-recording, mask 0x4000)

    // Block collection.
    std::array<int16_t, kAnalysisBlock> block{};
    int fill = 0;
    int32_t blocks = 0;

    // Per block.
    int32_t mid = 0, prevMid = 0;
    int32_t peak = 0, peakBin = 0;
    int64_t globalSum = 0;
    int32_t spectralVariation = 0;
    std::array<int16_t, kAnalysisBins> spectrum{}, previous{};

    // Voice.
    int32_t voiceRun = 0, voiceHold = 0, voiceMoves = 0, voicePeak = -100;
    int32_t firstMarkBlock = -1;
    bool voiceMark = false;

    // Monitored-line ring.
    bool ringOn = false;
    int32_t ringLength = 0, ringTolerance = 0, ringPause = 0, ringMid = 0;

    // Line tones.
    int32_t toneRun = 0, toneBin = 0, pause = 0, pauseLimit = 0;
    int32_t burstStart = 0, prevBurstStart = -100000, prevPause = 0;
    int32_t busyCount = 0, ringBackCount = 0, toneStart = 0;
    bool tonePresent = false, ringBackSeen = false, tone400Logged = false;

    // Fax and modem tones.
    int32_t v21 = 0, answer2100 = 0, cng1100 = 0, cng1300 = 0;

    DtmfTracker dtmf;

    int32_t BlocksPerSecond() const { return std::max(settings.rate / kAnalysisBlock, 1); }
    int32_t GlobalMid() const;  // G / table[10] / 10
};

// A voice function starts: the analysis state cleared for its event mask (the global mean starts
// at 100 x table[10], 20 x with voice-level detection).
void StartSoftDetection(SoftDetector& d, uint32_t eventMask);

// One block of N = 128 samples: the event code (0 for a block of another length).
int DetectSoftTones(SoftDetector& d, std::span<const int16_t> block);

// One sample (already companded, CompandAnalysisSample): 0, or the event of the block it completed.
// The streaming loops call it for every sample they have; it never waits.
inline int FeedAnalysisSample(SoftDetector& d, int16_t sample) {
    d.block[d.fill++] = sample;
    if (d.fill < kAnalysisBlock) return 0;
    d.fill = 0;
    return DetectSoftTones(d, d.block);
}

// The line-tone cadence: one more block without (absent) or with a line tone. 0, 10 (ring-back
// stopped: a person answered) or -16 (busy).
int TrackLineToneCadence(SoftDetector& d, bool absent);

}  // namespace voice
