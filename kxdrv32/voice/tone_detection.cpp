/*
 * Judges a telephone line from the power spectrum of one 128-sample block at a time and answers
 * with an event code or 0. A voice waiting in its hold is looked at first; otherwise the spectrum,
 * its peak and its mean are computed and go to the voice, DTMF, ring and line-tone detectors in
 * that order. The detectors share the counters in SoftDetector, so one can cancel another: a fax
 * tone or a regular busy cadence wipes a voice not yet reported. Durations are counted in blocks,
 * 16 ms each at 8000 Hz.
 */
#include "kxdrv32/voice/tone_detection.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace voice {
namespace {

// The peak search stops below this bin. At 8000 Hz a bin is 62.5 Hz wide, so bin 63 lies near 3940
// Hz.
constexpr int kTopBin = kAnalysisBlock / 2;

// The level is kept twice, here and in the line's own meter, and both have to go back together to
// stay in step.
void ResetLevel(SoftDetector& d) {
    d.lineLevel = d.silenceVolume;
    if (d.line) d.line->ResetLineLevel(d.silenceVolume);
}

void Log(SoftDetector& d, const char* text) {
    if (d.line) d.line->Log(text);
}

template <typename... Args>
void LogF(SoftDetector& d, const char* format, Args... args) {
    // Without a line nothing is formatted. snprintf cuts a longer text at 159 characters.
    if (!d.line) return;
    char text[160];
    std::snprintf(text, sizeof text, format, args...);
    d.line->Log(text);
}

bool InBand(int32_t bin, int32_t low, int32_t high) { return bin >= low && bin <= high; }

// Zeroing voiceHold also withdraws a voice that was found but not yet reported. voicePeak is kept,
// so the next voiced block is still compared with the last peak.
void ClearVoice(SoftDetector& d) {
    d.voiceRun = 0;
    d.voiceHold = 0;
    d.voiceMoves = 0;
    d.voiceMark = false;
    d.firstMarkBlock = -1;
}

void ClearFaxTones(SoftDetector& d) { d.v21 = d.answer2100 = d.cng1100 = d.cng1300 = 0; }

bool VoiceArmed(const SoftDetector& d) { return (d.eventMask & (kMaskVoiceAnswer | kMaskPreRecord)) != 0; }

// A voice found earlier is reported once its hold has run out.
bool VoiceHold(SoftDetector& d) {
    const DetectionTable& t = d.settings.table;
    if (!VoiceArmed(d)) {
        ClearVoice(d);
        return false;
    }
    // The hold is 7/10 of a second, 62 * 7 / 10 = 43 blocks at 8000 Hz. A fax tone that shows
    // itself in that time calls ClearVoice and no answer is reported. A voiceRun of 99 marks a
    // confirmed voice.
    if (d.voiceHold > 0 && --d.voiceHold == 0 && d.voiceRun >= 99) {
        Log(d, "Soft MANQ");
        ClearVoice(d);
        return true;
    }
    // Voiced blocks that did not grow into a voice within this many blocks are forgotten, so that
    // stray sounds far apart do not add up.
    if (d.firstMarkBlock >= 0 && d.blocks - d.firstMarkBlock > t[kDetDialTone]) {
        d.voiceRun = 0;
        d.voiceMoves = 0;
        d.firstMarkBlock = -1;
    }
    return false;
}

// A voiced block has a speech-band peak that correlates with the block before; a voice
// is a few voiced blocks whose peak moves.
void DetectVoice(SoftDetector& d) {
    const DetectionTable& t = d.settings.table;
    const auto& s = d.spectrum;
    const auto& p = d.previous;
    // After ring-back the tests loosen: the block mean may be three times weaker against the
    // global mean, and two voiced blocks with a moved peak are enough instead of three.
    const int q = d.ringBackSeen ? 1 : 0;
    if (!InBand(d.peakBin, t[kDetLineToneLow], t[kDetAnswerHigh]) || d.settings.minimumMean >= d.mid ||
        d.lineLevel <= d.silenceVolume / 2 || d.GlobalMid() / 10 >= d.mid * (2 * q + 1) || d.voiceHold > 0)
        return;
    const int32_t width = t[kDetAnswerHigh] - t[kDetLineToneLow];
    int64_t corr = 0, band = 0;
    for (int k = t[kDetLineToneLow]; k < t[kDetAnswerHigh]; ++k) {
        corr += int64_t{p[k] - d.prevMid} * (s[k] - d.mid);
        band += s[k];
    }
    corr /= width;
    const int64_t b = band / width;
    // corr is measured against the squared mean band power, which makes the test independent of
    // loudness. It must be over 9 times sq, or over 3 times in a strong band: with minimumMean 4,
    // r is 4, and 50 * 4 = 200 < sq holds from b = 15 (sq = 226) upwards.
    const int64_t sq = b * b + 1;
    const int64_t r = int64_t{d.settings.minimumMean / 2} * (d.settings.minimumMean / 2);
    const bool samePeak = std::abs(d.peakBin - d.voicePeak) <= t[kDetVoiceDrift];
    if (9 * sq < corr || (50 * r < sq && 3 * sq < corr)) {
        // voiceMoves counts blocks whose peak stayed within the drift. The 16th drops the run,
        // because a peak that stands still is a tone and not speech; a moved peak sets the count
        // back to 0.
        if (samePeak) {
            if (++d.voiceMoves > 15) {
                d.voiceRun = d.voiceMoves = 0;
                d.voiceMark = false;
            }
            return;
        }
        if (d.voiceRun == 0) d.firstMarkBlock = d.blocks;
        ++d.voiceRun;
        d.voicePeak = d.peakBin;
        d.voiceMark = true;
        d.voiceMoves = 0;
        if (d.voiceRun > 2 - q) {
            d.voiceRun = 99;
            Log(d, "Soft _MAN1");
            d.voiceHold = d.BlocksPerSecond() * 7 / 10;
            d.firstMarkBlock = d.blocks;
            if (d.eventMask & kMaskPreRecord) d.voiceStart = true;
        }
        return;
    }
    if (samePeak) {
        if (++d.voiceMoves > 20) {
            d.voiceRun = d.voiceMoves = 0;
            d.voiceMark = false;
        }
    } else {
        d.voiceMoves = 0;
    }
    d.voiceMark = false;
}

// The ring of a monitored line, a burst at RingFreq of a quarter second to 4 s.
int DetectRing(SoftDetector& d) {
    const auto& s = d.spectrum;
    const int32_t bps = d.BlocksPerSecond();
    // A RingFreq beyond the spectrum is held to its top bin.
    const int32_t q = std::clamp(d.settings.ringFreq * kAnalysisBlock / d.settings.rate, 2, kTopBin - 1);
    const int32_t rMax = (s[q - 1] + s[q] + s[q + 1]) / 25;
    const int32_t lm = d.lineLevel;
    if (d.settings.debugLog && 5 < d.mid && d.mid < rMax && lm > d.silenceVolume) {
        if (d.ringLength > 0)
            LogF(d, "  rMax/25=%d imax=%d mid=%d GlMid/10=%d Rmid=%d LM=%d SV=%d RingLen=%d", rMax, d.peakBin,
                 d.mid, d.GlobalMid() / 10, d.ringMid, lm, d.spectralVariation, d.ringLength);
        else
            LogF(d, "  rMax/25=%d imax=%d mid=%d GlMid/10=%d Rmid=%d LM=%d SV=%d", rMax, d.peakBin, d.mid,
                 d.GlobalMid() / 10, d.ringMid, lm, d.spectralVariation);
    }
    // A ring block needs its peak within one bin of q, its power gathered there rather than
    // spread, and a level over three times silence. Its mean must also be close to that of the
    // ring block before, a test passed over on the first block of a burst.
    const bool ringing = std::abs(d.peakBin - q) <= 1 && d.mid < rMax &&
                         (d.ringLength == 0 || std::abs(d.ringMid - d.mid) < std::max(d.ringMid, d.mid) / 2) &&
                         d.GlobalMid() / 10 < d.mid && d.mid >= 6 && lm > 3 * d.silenceVolume;
    if (ringing) {
        d.ringMid = d.mid;
        ++d.ringLength;
        d.ringOn = true;
        return 0;
    }
    if (d.ringOn && d.ringTolerance == 0) {  // one silent block inside a ring is forgiven
        d.ringTolerance = 1;
        return 0;
    }
    int result = 0;
    // The forgiven block counts in the length. With 62 blocks per second 16 to 247 pass, so a ring
    // of 15 blocks gives 15 + 1 = 16 and is accepted, while one of 14 is not.
    const int32_t length = d.ringLength + d.ringTolerance;
    if (length > bps / 4 && length < 4 * bps) {
        ResetLevel(d);
        LogF(d, "Soft Ring, DrOff=%d / DrOn=%d", d.ringPause * 10 / bps, length * 10 / bps);
        // A burst after a pause of at most 62 * 4 / 10 = 24 blocks is taken as part of the same
        // ring and not counted, unless distinctive rings are on. With a ringLimit of 0 rings are
        // counted but give no event.
        if (d.settings.distinctiveRings || d.ringPause > bps * 4 / 10) {
            ++d.ringCount;
            if (d.line) d.line->RingDetected(d.ringCount, d.settings.ringLimit, true);
            if (d.settings.ringLimit > 0 && d.ringCount >= d.settings.ringLimit) result = kEventVoiceLevel;
        }
        d.ringPause = 0;
    }
    ++d.ringPause;
    d.ringMid = d.mid;
    d.ringLength = d.ringTolerance = 0;
    d.ringOn = false;
    if (d.ringPause > 16 * bps && d.ringCount > 0) {
        d.ringCount = 0;
        if (d.line) d.line->RingsCleared();
    }
    return result;
}

// A peak in the line-tone band: dial tone, and the bursts of the busy and ring-back cadences.
int LineTone(SoftDetector& d) {
    const DetectionTable& t = d.settings.table;
    // The cadence must be told before toneRun is touched: on the first block of a new burst
    // toneRun still holds the length of the burst before. The cadence judges it and sets it to 0,
    // and the code below counts the current block as 1.
    int r = TrackLineToneCadence(d, false);
    if (r != 0) return r;
    if (std::abs(d.peakBin - d.toneBin) > t[kDetToneDrift]) {
        if (d.toneRun > t[kDetBusyBurstMin]) {
            r = TrackLineToneCadence(d, true);
            if (r != 0) return r;
            d.toneRun = 0;
            d.toneBin = 0;
        } else {
            d.toneRun = 1;
            d.toneBin = d.peakBin;
        }
    } else {
        ++d.toneRun;
    }
    if ((d.eventMask & kMaskVoiceLevel) && d.toneRun > d.BlocksPerSecond() / 2) ResetLevel(d);
    if (d.toneRun >= t[kDetDialTone]) {
        Log(d, "Soft DIALTONE (5sec)");
        d.toneRun = 0;
        return kEventLineDropped;
    }
    if ((d.settings.options & kSoftDetectToneMode) && d.toneRun > t[kDetRingBurstMin] && d.line)
        d.line->ToneModeTextCleared();
    // Happens once per start of detection. From here on a long enough lack of tone bursts means
    // that somebody answered; the default detectionWindow is 52 * 8000 / 1280 = 325 blocks, or 5.2
    // s.
    if (d.toneRun > 2 * t[kDetBusyBurstMin] && !d.tone400Logged) {
        Log(d, "Soft TONE400");
        d.tone400Logged = true;
        d.ringBackSeen = true;
        d.voiceRun = 0;
        d.pauseLimit = d.settings.detectionWindow;
    }
    return 0;
}

// Any other clear peak: fax and modem tones.
int FaxTones(SoftDetector& d) {
    const DetectionTable& t = d.settings.table;
    const bool clear = d.mid < d.peak / 19;
    const int32_t bin = d.peakBin;
    // V.21 is tested without the `clear` condition, since its signal switches between two
    // frequencies and its power is less concentrated in one bin.
    if (InBand(bin, t[kDetV21Low], t[kDetV21High])) {
        if (++d.v21 > 25) ClearVoice(d);
        if (d.v21 >= t[kDetV21Blocks]) {
            Log(d, "Soft FaxAsnw2");
            d.v21 = 0;
            return kEventAnswerTone;
        }
        return 0;
    }
    if (clear && InBand(bin, t[kDetAnswerLow], t[kDetAnswerHigh])) {
        if (++d.answer2100 > 15) ClearVoice(d);
        d.v21 = d.cng1100 = d.cng1300 = 0;
        if (d.answer2100 >= t[kDetAnswerBlocks]) {
            Log(d, "Soft FaxAsnw1");
            d.answer2100 = 0;
            return kEventAnswerTone;
        }
        return 0;
    }
    if (clear && InBand(bin, t[kDetCngLow], t[kDetCngHigh])) {
        // The voice state is wiped half-way to the full count, so that a calling tone still
        // building up is not reported as a person.
        if (++d.cng1100 > t[kDetCngBlocks] / 2) ClearVoice(d);
        if (d.cng1100 >= t[kDetCngBlocks]) {
            d.cng1100 = 0;
            // In cidRegisterMode the tone counts during the first 120 * 62 = 7440 blocks, two
            // minutes. The counter is already 0 here, so a tone that is passed over has to build
            // up again.
            if ((d.eventMask & kMaskCallingTone) &&
                (!d.settings.cidRegisterMode || d.blocks < 120 * d.BlocksPerSecond())) {
                Log(d, "Soft FaxCNG");
                return kEventCallingTone;
            }
        }
        return 0;
    }
    if (clear && (d.eventMask & kMaskThirdTone) && !d.settings.cidRegisterMode &&
        InBand(bin, t[kDetModemCngLow], t[kDetModemCngHigh])) {
        if (++d.cng1300 > t[kDetModemCngBlocks] / 2) ClearVoice(d);
        if (d.cng1300 >= t[kDetModemCngBlocks]) {
            d.cng1300 = 0;
            Log(d, "Soft ModemCNG");
            return kEventThirdTone;
        }
        return 0;
    }
    int r = TrackLineToneCadence(d, true);
    if (r == 0) r = TrackLineToneCadence(d, true);
    return r;
}

// Sorts a block by its strongest bin. A weak block, or one whose peak does not stand about 18
// times above the block mean, goes to the cadence as a block without tone, which also clears the
// fax counters unless an answer is reported.
int LineTones(SoftDetector& d) {
    const DetectionTable& t = d.settings.table;
    const int32_t lm = d.lineLevel;
    if (d.mid < d.settings.minimumMean / 2 || lm < d.silenceVolume / 2 || d.peak / 18 < d.mid ||
        d.peak / 18 < d.GlobalMid() / 10)
        return TrackLineToneCadence(d, true);
    if (InBand(d.peakBin, t[kDetLineToneLow], t[kDetLineToneHigh]) && lm > d.silenceVolume) return LineTone(d);
    if (d.toneRun <= t[kDetRingBurstMin]) return FaxTones(d);
    const int r = TrackLineToneCadence(d, false);
    return r != 0 ? r : FaxTones(d);
}

}  // namespace

SoftDetector::SoftDetector(const SoftDetectSettings& s, SoftDetectLine* l) : settings(s), line(l) {
    // The global mean starts as if the line had carried a level before.
    globalSum = int64_t{100} * s.table[kDetRingBurstMax];
}

// Settings, line, silence volume, level and ring count outlive the reset, so they are copied
// before the assignment overwrites them. The rest, a half-filled block and voiceStart included,
// returns to its starting value.
void StartSoftDetection(SoftDetector& d, uint32_t eventMask) {
    const SoftDetectSettings settings = d.settings;
    SoftDetectLine* line = d.line;
    const int32_t silence = d.silenceVolume, level = d.lineLevel, rings = d.ringCount;
    d = SoftDetector(settings, line);
    d.silenceVolume = silence;
    d.lineLevel = level;
    d.ringCount = rings;
    d.eventMask = eventMask;
    d.globalSum = int64_t{(eventMask & kMaskVoiceLevel) ? 20 : 100} * settings.table[kDetRingBurstMax];
}

// The running sum settles at 16 * mid * table entry, so a steady mean of 50 gives 800 / 10 = 80,
// and the detectors compare a tenth of that, 8, with the block mean. The table entry is a divisor
// and must not be 0.
int32_t SoftDetector::GlobalMid() const {
    return static_cast<int32_t>(globalSum / settings.table[kDetRingBurstMax] / 10);
}

int DetectSoftTones(SoftDetector& d, std::span<const int16_t> block) {
    const DetectionTable& t = d.settings.table;
    if (block.size() != kAnalysisBlock) return 0;
    ++d.blocks;
    int result = 0;
    // The block on which a held voice is reported is not analysed; spectrum and mean stay those of
    // the block before.
    if (VoiceHold(d)) {
        result = kEventVoiceAnswer;
    } else {
        ComputePowerSpectrum(d.spectrum, block);
        const auto& s = d.spectrum;
        // In locals: stores into the detector on every bin would stay in the loop.
        int64_t sum = 0;
        // Starting from -1 lets the first bin win even in a spectrum of zeros.
        int32_t peak = -1, peakBin = d.peakBin;
        for (int k = t[kDetFirstBin]; k < kTopBin; ++k) {
            sum += s[k];
            if (s[k] > peak) {
                peak = s[k];
                peakBin = k;
            }
        }
        d.peak = peak;
        d.peakBin = peakBin;
        d.mid = static_cast<int32_t>(sum / (kTopBin - t[kDetFirstBin]));
        d.globalSum += 16 * int64_t{d.mid} - d.globalSum / t[kDetRingBurstMax];

        int64_t v = 0;
        if (d.mid > 0 && d.lineLevel > d.silenceVolume) {
            for (int i = 0; i <= 60; i += 2)
                v += std::abs(s[i] + s[i + 1] + s[i + 2] - d.previous[i] - d.previous[i + 1] - d.previous[i + 2]);
            v /= d.mid;
        }
        d.spectralVariation += static_cast<int32_t>(v) - d.spectralVariation / d.BlocksPerSecond();

        if (VoiceArmed(d)) DetectVoice(d);
        if (d.settings.options & kSoftDetectDtmf) {
            // At 8000 Hz the tracker is given 62 / 13 = 4 blocks, about 64 ms. A non-zero answer
            // from the line's DtmfKey keeps the ring and tone detectors from running on this
            // block.
            const char key = TrackDtmfKey(d.dtmf, DetectDtmfKey(s, d.mid, d.settings.rate), d.BlocksPerSecond() / 13);
            if (key != 0) {
                LogF(d, "Soft Tone Digit %c", key);
                if (d.line) result = d.line->DtmfKey(key, d.eventMask);
            }
        }
        if (result == 0 && (d.eventMask & kMaskVoiceLevel)) result = DetectRing(d);
        if (result == 0) result = LineTones(d);
    }
    // This has to follow the detectors, because DetectVoice and the variation compare the new
    // spectrum with the previous one.
    d.previous = d.spectrum;
    d.prevMid = d.mid;
    return result;
}

int TrackLineToneCadence(SoftDetector& d, bool absent) {
    const DetectionTable& t = d.settings.table;
    if (absent) {
        ++d.pause;
        d.tonePresent = false;
        if (d.pause > t[kDetRingPauseMin]) d.busyCount = 0;
        if (d.pause > t[kDetRingPauseMax]) d.toneRun = 0;
        // Ring-back has stopped when either the pause or the time since the last burst began
        // exceeds the limit. Both are restarted, so another report needs a full window again.
        if (d.ringBackSeen && VoiceArmed(d) &&
            (d.pause > d.pauseLimit || d.blocks - d.toneStart > d.pauseLimit)) {
            Log(d, "Soft MAN");
            d.pause = 0;
            d.toneStart = d.blocks;
            if (d.eventMask & kMaskPreRecord) d.voiceStart = true;
            return kEventVoiceAnswer;
        }
        ClearFaxTones(d);
        return 0;
    }
    if (d.tonePresent) return 0;
    d.tonePresent = true;
    // toneRun is left alone here, so the burst goes on growing across the gap.
    if (d.pause < t[kDetCadencePauseMin]) {  // a drop-out inside the tone
        d.pause = 0;
        return 0;
    }
    const int32_t burst = d.toneRun;
    int result = 0;
    const bool busyPause = InBand(d.pause, t[kDetCadencePauseMin], t[kDetCadencePauseMax]);
    const bool busyBurst = InBand(burst, t[kDetBusyBurstMin], t[kDetBusyBurstMax]);
    if (busyPause && busyBurst) {
        // prevBurstStart begins at -100000, which keeps the very first burst from passing as
        // regular. After a pause of 22 blocks the next may differ by less than 11, so 12 to 32
        // pass.
        const bool regular = d.burstStart - d.prevBurstStart < 4 * t[kDetBusyBurstMax] &&
                             std::abs(d.pause - d.prevPause) < d.prevPause / 2;
        if (regular) {
            ClearVoice(d);
            if (d.eventMask & kMaskBusy) {
                LogF(d, "Soft S_RING %d", d.busyCount);
                if (++d.busyCount >= d.settings.busyCycles) {
                    Log(d, "Soft BUSY1");
                    d.busyCount = 0;
                    result = kEventLineDropped;
                }
            }
        } else {
            // An irregular burst opens a new series at 1. With busyCycles at 5, four regular
            // bursts after it bring the count to 5 and report the line as busy.
            d.busyCount = 1;
        }
    } else if (InBand(d.pause, t[kDetRingPauseMin], t[kDetRingPauseMax]) &&
               InBand(burst, t[kDetRingBurstMin], t[kDetRingBurstMax])) {
        d.busyCount = 0;
        ++d.ringBackCount;
        LogF(d, "Soft N_RING %d", d.ringBackCount);
    }
    d.prevPause = d.pause;
    d.prevBurstStart = d.burstStart;
    d.burstStart = d.blocks;
    d.toneStart = d.blocks;
    d.pause = 0;
    d.toneRun = 0;
    ClearFaxTones(d);
    return result;
}

}  // namespace voice
