// Runs line signals through the software detectors as the voice streaming loops do: the level
// meter and the companded sample for every sample, events and log lines kept for the checks.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "kxdrv32/voice/tests/line_signals.h"
#include "kxdrv32/voice/tone_detection.h"

namespace voice::test {

struct Heard {
    int32_t block;
    int event;
};

// The line's level meter as the voice loops keep it: sum = sum + |a| - sum / rate.
struct LevelMeter {
    int64_t sum = 0;
    void Add(int32_t sample) { sum += std::abs(sample) - sum / 8000; }
    int32_t Value() const { return static_cast<int32_t>(sum / 8000); }
};

class ListeningLine : public SoftDetectLine {
public:
    LevelMeter level;
    void ResetLineLevel(int32_t value) override { level.sum = int64_t{value} * 8000; }
    std::vector<std::string> logs;
    std::string keys;
    std::vector<int> rings;
    void Log(std::string_view text) override { logs.emplace_back(text); }
    void RingDetected(int count, int, bool) override { rings.push_back(count); }
    int DtmfKey(char key, uint32_t) override {
        keys += key;
        return 0;
    }
    bool Logged(std::string_view prefix) const {
        for (const std::string& l : logs)
            if (l.rfind(prefix, 0) == 0) return true;
        return false;
    }
    int CountLogged(std::string_view prefix) const {
        int n = 0;
        for (const std::string& l : logs) n += l.rfind(prefix, 0) == 0;
        return n;
    }
};

// The working silence threshold of the default SilenceVol 50.
constexpr int32_t kSilenceThreshold = 100;
constexpr int kAnalysisGain = 3;

inline SoftDetector MakeDetector(ListeningLine& line, uint32_t mask, SoftDetectSettings settings = {}) {
    SoftDetector d(settings, &line);
    d.silenceVolume = kSilenceThreshold;
    StartSoftDetection(d, mask);
    return d;
}

inline std::vector<Heard> Listen(SoftDetector& d, const Samples& samples) {
    std::vector<Heard> heard;
    auto& line = static_cast<ListeningLine&>(*d.line);
    for (int16_t x : samples) {
        line.level.Add(x);
        d.lineLevel = line.level.Value();
        const int event = FeedAnalysisSample(d, CompandAnalysisSample(x, kAnalysisGain));
        if (event != 0) heard.push_back({d.blocks, event});
    }
    return heard;
}

inline int FirstEvent(const std::vector<Heard>& heard) { return heard.empty() ? 0 : heard.front().event; }

}  // namespace voice::test
