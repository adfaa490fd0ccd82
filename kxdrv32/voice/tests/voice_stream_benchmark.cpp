// The per-sample paths of a voice line: a second of the modem's 16-bit stream through the record
// loop (DLE shielding, decoding, level and silence detection, the analysis), and the samples of
// line listening resampled into the sound card's buffers.
#include <benchmark/benchmark.h>

#include <cmath>

#include "kxdrv32/fax/tests/script_port.h"
#include "kxdrv32/voice/line_monitor.h"
#include "kxdrv32/voice/voice_line.h"
#include "kxdrv32/voice/voice_stream.h"

namespace {

std::string OneSecondOfStream() {
    std::string bytes;
    for (int i = 0; i < 8000; ++i) {
        int s = static_cast<int>(8000 * std::sin(i * 0.3));
        if ((s & 0xFF) == 0x10) ++s;
        bytes += static_cast<char>(s & 0xFF);
        bytes += static_cast<char>((s >> 8) & 0xFF);
    }
    bytes += "\x10\x03";
    return bytes;
}

void RecordLoopPerSecondOfVoice(benchmark::State& state) {
    const std::string stream = OneSecondOfStream();
    for (auto _ : state) {
        fax::ScriptPort port;
        fax::FaxSessionParams session{};
        fax::FaxLink link(port, session);
        fax::FaxLine line;
        voice::VoiceLine v(link, line);
        v.settings.chipCode = 144;
        voice::LoadVoiceProfile(v, 0, 0, 7, 7);
        v.analysisFlags = voice::kAnalysisSpectrum | voice::kAnalysisDle;
        v.detectSample = [](int c) { return c == 0x100 ? 1 : 0; };
        port.Send(stream);
        voice::VoiceReceive job;
        job.modeFlags = 0;
        job.timeLimitTicks = 1000;
        job.mask = voice::kMaskSilence | voice::kMaskBusy | voice::kMaskVoiceAnswer;
        int64_t sum = 0;
        job.sample = [&](int16_t s) {
            sum += s;
            return 0;
        };
        benchmark::DoNotOptimize(voice::ReceiveVoice(v, job));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 8000);
    state.SetLabel("samples of 16-bit voice at 8000 Hz");
}
BENCHMARK(RecordLoopPerSecondOfVoice);

class PlayedAtOnce : public platform::AudioOutput {
public:
    bool Queue(platform::AudioBuffer& b) override {
        b.done.store(true);
        return true;
    }
    bool Done(platform::AudioBuffer& b) override { return b.done.load(); }
    void Pause() override {}
    void Restart() override {}
    void Reset() override {}
    int64_t Position() override { return 0; }
};

void ListeningPerSecondOfVoice(benchmark::State& state) {
    voice::LineMonitor m;
    m.open = [](const platform::AudioFormat&) { return std::make_unique<PlayedAtOnce>(); };
    voice::AllocMonitorBuffers(m);
    voice::StartLineMonitoring(m, 8000, true);
    m.state = 1;
    for (auto _ : state)
        for (int i = 0; i < 8000; ++i) voice::MonitorResample(m, (i * 37) & 0x3FFF);
    state.SetItemsProcessed(state.iterations() * 8000);
}
BENCHMARK(ListeningPerSecondOfVoice);

}  // namespace
