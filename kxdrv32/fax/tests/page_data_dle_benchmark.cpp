// The page data between the engine and a modem that runs T.30 itself go DLE-shielded both ways:
// every coded byte of a page sent passes the shielding, every byte received the unshielding and
// the bit reversal of a Class 2 modem.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "kxdrv32/fax/fax_pages.h"
#include "kxdrv32/fax/hdlc_frames.h"
#include "kxdrv32/fax/received_fax_writer.h"
#include "kxdrv32/fax/t30_protocol.h"
#include "kxdrv32/fax/tests/script_port.h"

namespace fax {
namespace {

// Coded page bytes with DLE as often as in real pages of dense graphics (1 in 64).
std::vector<uint8_t> CodedBytes(size_t size) {
    std::vector<uint8_t> bytes(size);
    uint32_t seed = 7;
    for (uint8_t& b : bytes) {
        seed = seed * 1103515245 + 12345;
        b = static_cast<uint8_t>(seed >> 16);
        if ((seed >> 8) % 64 == 0) b = DLE;
    }
    return bytes;
}

// A port that takes every write and plays one stream of received bytes.
class MemoryPort : public ScriptPort {
public:
    int WriteBytes(std::span<const uint8_t> bytes) override {
        written += bytes.size();
        return 0;
    }
    int ReadByte(int) override { return at < stream.size() ? stream[at++] : kPortTimeout; }
    size_t written = 0;
    std::vector<uint8_t> stream;
    size_t at = 0;
};

// A page's lines handed to the modem output as the line coder hands them, about 40 bytes each.
void BM_ShieldSentPage(benchmark::State& state) {
    const std::vector<uint8_t> page = CodedBytes(60000);
    MemoryPort port;
    ModemPageOutput output(port);
    for (auto _ : state) {
        output.StartPage();
        for (size_t at = 0; at < page.size(); at += 40)
            output.PutCodedBytes(std::span<const uint8_t>(page.data() + at, std::min<size_t>(40, page.size() - at)));
        benchmark::DoNotOptimize(output.Flush());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.size()));
}
BENCHMARK(BM_ShieldSentPage);

// The received-data reader over a Class 2 page: DLE pairs undone, bits reversed, bytes stored.
void BM_UnshieldReceivedPage(benchmark::State& state) {
    const std::vector<uint8_t> page = CodedBytes(12000);  // within one page buffer
    MemoryPort port;
    AppendDleData(page, port.stream);
    port.stream.push_back(DLE);
    port.stream.push_back(ETX);
    FaxSessionParams session;
    session.FaxClassInUse = 2;
    session.ReverseBitOrder = 1;
    session.SpeedIndex = 5;
    FaxLink link{port, session};
    FaxPageCounters counters;
    FaxPages pages{link, counters};
    pages.transferMode = kTransferReceive;
    for (auto _ : state) {
        port.at = 0;
        counters = FaxPageCounters{};
        session.PostPageCode = 0;
        int byte;
        while ((byte = ReadReceivedPageByte(pages)) >= 0 && byte <= 0xFF) benchmark::DoNotOptimize(byte);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.size()));
}
BENCHMARK(BM_UnshieldReceivedPage);

}  // namespace
}  // namespace fax
