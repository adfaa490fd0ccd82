#include "kxdrv32/voice/line_monitor.h"

#include <algorithm>
#include <cstdio>

namespace voice {
namespace {

constexpr int64_t kPhaseOne = int64_t{1} << 28;
static_assert(kPhaseOne / kMonitorRate == kMonitorOutputStep);

void Log(LineMonitor& m, const char* text) {
    if (m.log) m.log(text);
}

bool Queued(const LineMonitor::Buffer& b) { return b.samples == kMonitorBufferSamples; }

void Release(LineMonitor::Buffer& b) {
    b.samples = 0;
    b.header.done.store(false);
    b.header.bytes = kMonitorBufferSamples * 2;
}

int CountBusy(LineMonitor& m) {
    int busy = 0;
    for (LineMonitor::Buffer& b : *m.buffers)
        if (Queued(b) && !m.output->Done(b.header)) ++busy;
    return busy;
}

// Keeps the card fed without falling behind the modem's clock: at most 3 Hz per step, within
// 2.5 % of the modem rate.
void ControlRate(LineMonitor& m) {
    const int busy = CountBusy(m);
    m.busySeen = busy;
    const int32_t e = m.modemRate;
    if (!m.recording) {
        m.assumedRate = e;
    } else if (++m.counter > 4 && (m.counter & 1)) {
        int32_t& r = m.assumedRate;
        if (busy >= 4) {
            r = std::max(r, e);
            if (r < e + e / 40) r += busy >= 6 ? 3 : 1;
        } else if (busy == 3) {
            if (r > e - e / 200) --r;
        } else {
            r = std::min(r, e);
            if (r > e - e / 40) --r;
        }
    }
    m.resampler.inputStep = kPhaseOne / std::max(m.assumedRate, 1);
}

void Write(LineMonitor& m, LineMonitor::Buffer& b, uint32_t bytes) {
    b.samples = kMonitorBufferSamples;
    b.header.done.store(false);
    b.header.data = b.data.data();
    b.header.bytes = bytes;
    m.output->Queue(b.header);
    m.current = (m.current + 1) % kMonitorBuffers;
}

}  // namespace

int AllocMonitorBuffers(LineMonitor& m) {
    if (!m.buffers) m.buffers = std::make_unique<std::array<LineMonitor::Buffer, kMonitorBuffers>>();
    for (LineMonitor::Buffer& b : *m.buffers) {
        Release(b);
        b.header.data = b.data.data();
    }
    return 0;
}

int StartLineMonitoring(LineMonitor& m, int32_t modemRate, bool recording) {
    if (!m.buffers) {
        Log(m, "StartMonitoring failed");
        return -1;
    }
    for (LineMonitor::Buffer& b : *m.buffers) Release(b);
    m.current = 0;
    m.counter = 0;
    m.modemRate = std::max(modemRate, 1);
    m.recording = recording;
    // The modem's clock runs a little slow against the card's while recording.
    m.assumedRate = recording ? m.modemRate - m.modemRate / 100 : m.modemRate;
    m.resampler.Set(static_cast<uint32_t>(m.assumedRate), kMonitorRate);
    m.dropped = 0;
    platform::AudioFormat format{1, kMonitorRate};
    m.output = m.open ? m.open(format) : platform::OpenAudioOutput(format);
    if (!m.output) {
        Log(m, "StartMonitoring failed");
        return -1;
    }
    Log(m, "StartMonitoring");
    return 0;
}

void MonitorResample(LineMonitor& m, int sample) {
    if (m.state != 1) return;
    m.resampler.Push(static_cast<int16_t>(std::clamp(sample, -32768, 32767)),
                     [&](int16_t y) { MonitorPutSample(m, y); });
}

void MonitorPutSample(LineMonitor& m, int16_t sample) {
    if (!m.buffers || !m.output) return;
    if (m.wanted && !m.wanted()) {
        StopLineMonitoring(m);
        return;
    }
    LineMonitor::Buffer& b = (*m.buffers)[m.current];
    if (Queued(b)) {
        // The line thread never waits for the card: a buffer it still plays drops the sample.
        if (!m.output->Done(b.header)) {
            ++m.dropped;
            return;
        }
        Release(b);
        b.data.fill(0);
    }
    b.data[b.samples++] = sample;
    if (b.samples == kMonitorBufferSamples) {
        b.samples = 0;
        Write(m, b, kMonitorBufferSamples * 2);
        ControlRate(m);
    }
}

uint32_t PartialBufferBytes(int32_t samples) {
    if (samples > 768) return 2048;
    if (samples > 512) return 1536;
    if (samples > 256) return 1024;
    return 512;
}

void QueueMonitorBuffer(LineMonitor& m) {
    if (m.state != 1 || !m.output) return;
    m.counter = 0;
    LineMonitor::Buffer& b = (*m.buffers)[m.current];
    if (Queued(b) || b.samples == 0) return;
    std::fill(b.data.begin() + b.samples, b.data.end(), int16_t{0});
    Write(m, b, PartialBufferBytes(b.samples));
}

void CloseMonitorOutput(LineMonitor& m) {
    if (m.output) {
        m.output->Reset();
        int rounds = 0;
        if (m.buffers) {
            while (rounds < kMonitorCloseRounds) {
                ++rounds;
                bool held = false;
                for (LineMonitor::Buffer& b : *m.buffers) {
                    if (!Queued(b)) continue;
                    if (m.output->Done(b.header))
                        Release(b);
                    else
                        held = true;
                }
                if (!held) break;
                if (m.sleepTick) m.sleepTick();
            }
        }
        char text[40];
        std::snprintf(text, sizeof text, "StopMonitoring %i", rounds);
        Log(m, text);
        m.output.reset();
    }
    m.state = 0;
}

void StopLineMonitoring(LineMonitor& m) {
    CloseMonitorOutput(m);
    m.buffers.reset();
}

}  // namespace voice
