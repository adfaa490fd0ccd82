// Decoding and encoding speed of every modem voice format on 60 s of speech at 8000 Hz, beside the
// reference each format is checked against: spandsp (G.721, IMA ADPCM, A-law, mu-law), libgsm (the
// GSM 06.10 frames of 353/354) and mgetty-pvftools (the Rockwell ADPCM; a whole converter run,
// process start and its own file format included).
#include <benchmark/benchmark.h>
#include <gsm.h>

extern "C" {
#include <spandsp.h>
}

#include <vector>

#include "kxdrv32/voice/tests/voice_data_fixtures.h"

namespace {

// Registers a set of Google Benchmark cases during static initialisation: this program's codecs
// first, then the reference libraries and tools. The 8000 Hz cases share one cached minute of
// samples, and those that decode prepare their coded input before the timed loop. Codec state is
// set up anew inside each timed pass, so passes do equal work and the set-up is part of the time.
// Items are samples, which makes the items-per-second figures comparable between formats.
constexpr int kSeconds = 60;
constexpr int kRate = 8000;

// Built on the first call and kept, since the library may call a benchmark function several times
// while it settles the iteration count.
const std::vector<int16_t>& Minute() {
    static std::vector<int16_t> samples = [] {
        const auto& speech = voice_test::Speech(kRate);
        std::vector<int16_t> out;
        while (!speech.empty() && out.size() < size_t{kSeconds} * kRate) out.insert(out.end(), speech.begin(), speech.end());
        // Cuts the last repeat to exactly 60 * 8000 = 480000 samples. If there is no speech at
        // all, this fills the minute with zeros instead.
        out.resize(size_t{kSeconds} * kRate);
        return out;
    }();
    return samples;
}

void Encode(benchmark::State& run, int32_t format) {
    const auto& input = Minute();
    voice::ModemVoiceCodec codec;
    uint8_t out[voice::kMaxBytesPerVoiceSample];
    for (auto _ : run) {
        voice::InitModemVoiceCodec(&codec, format);
        size_t bytes = 0;
        // Formats that pack several samples into a byte return 0 for some samples, so the sum
        // counts real output: 240000 bytes for the minute at 4 bits a sample. The small buffer is
        // overwritten each time.
        for (int16_t s : input) bytes += voice::EncodeModemVoiceSample(&codec, s, out);
        benchmark::DoNotOptimize(bytes);
    }
    run.SetItemsProcessed(run.iterations() * input.size());
}

void Decode(benchmark::State& run, int32_t format) {
    // The 3-bit format has no encoder, so it is fed the 4-bit format's bytes, which serve for
    // timing though not as speech. Those 240000 bytes hold 640000 codes of 3 bits, which is why
    // the samples are counted while decoding and not taken from the input's length.
    const auto bytes = voice_test::EncodeStream(format == voice::kVoiceIma3 ? voice::kVoiceImaAdpcm : format, Minute());
    voice::ModemVoiceCodec codec;
    int16_t out[voice::kMaxSamplesPerVoiceByte];
    size_t samples = 0;
    for (auto _ : run) {
        voice::InitModemVoiceCodec(&codec, format);
        // Reset in each pass, so after the loop it holds the count of one pass, ready to be
        // multiplied by the iterations.
        samples = 0;
        for (uint8_t b : bytes) samples += voice::DecodeModemVoiceByte(&codec, b, out);
        benchmark::DoNotOptimize(out[0]);
    }
    run.SetItemsProcessed(run.iterations() * samples);
}

void RegisterOurs() {
    for (int32_t format : voice::kVoiceFormats) {
        const std::string name = std::to_string(format);
        // A format that can only be decoded gets no Encode entry.
        if (voice::CanEncodeVoiceFormat(format))
            benchmark::RegisterBenchmark(("Encode/" + name).c_str(), Encode, format)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Decode/" + name).c_str(), Decode, format)->Unit(benchmark::kMillisecond);
    }
}

// ---- References ----

void SpandspG726Encode(benchmark::State& run) {
    const auto& input = Minute();
    // 32000 bit/s at 8000 Hz is 4 bits a sample, so two samples fill a byte.
    std::vector<uint8_t> out(input.size() / 2);
    for (auto _ : run) {
        g726_state_t* s = g726_init(nullptr, 32000, G726_ENCODING_LINEAR, G726_PACKING_RIGHT);
        benchmark::DoNotOptimize(g726_encode(s, out.data(), input.data(), static_cast<int>(input.size())));
        g726_free(s);
    }
    run.SetItemsProcessed(run.iterations() * input.size());
}

void SpandspG726Decode(benchmark::State& run) {
    // The modem's G.721 stream has the same codes and nibble order as spandsp's G.726 at this
    // rate, so our encoder can supply the input.
    const auto bytes = voice_test::EncodeStream(voice::kVoiceG721, Minute());
    std::vector<int16_t> out(bytes.size() * 2);
    for (auto _ : run) {
        g726_state_t* s = g726_init(nullptr, 32000, G726_ENCODING_LINEAR, G726_PACKING_RIGHT);
        benchmark::DoNotOptimize(g726_decode(s, out.data(), bytes.data(), static_cast<int>(bytes.size())));
        g726_free(s);
    }
    run.SetItemsProcessed(run.iterations() * out.size());
}

void SpandspImaEncode(benchmark::State& run) {
    const auto& input = Minute();
    // The packet starts with a 4-byte state before the codes, and the spare 8 bytes leave room for
    // it.
    std::vector<uint8_t> out(input.size() / 2 + 8);
    for (auto _ : run) {
        ima_adpcm_state_t* s = ima_adpcm_init(nullptr, IMA_ADPCM_DVI4, 0);
        benchmark::DoNotOptimize(ima_adpcm_encode(s, out.data(), input.data(), static_cast<int>(input.size())));
        ima_adpcm_free(s);
    }
    run.SetItemsProcessed(run.iterations() * input.size());
}

void SpandspImaDecode(benchmark::State& run) {
    const auto& input = Minute();
    std::vector<uint8_t> bytes(input.size() / 2 + 8);
    // The input comes from spandsp's own encoder, because its decoder expects the state at the
    // start of the packet and the modem stream has none.
    ima_adpcm_state_t* e = ima_adpcm_init(nullptr, IMA_ADPCM_DVI4, 0);
    bytes.resize(ima_adpcm_encode(e, bytes.data(), input.data(), static_cast<int>(input.size())));
    ima_adpcm_free(e);
    std::vector<int16_t> out(input.size() + 8);
    for (auto _ : run) {
        ima_adpcm_state_t* s = ima_adpcm_init(nullptr, IMA_ADPCM_DVI4, 0);
        benchmark::DoNotOptimize(ima_adpcm_decode(s, out.data(), bytes.data(), static_cast<int>(bytes.size())));
        ima_adpcm_free(s);
    }
    run.SetItemsProcessed(run.iterations() * input.size());
}

// The law is a template argument, so each one gives a plain function that can be registered
// without further arguments.
template <int Mode>
void SpandspG711Encode(benchmark::State& run) {
    const auto& input = Minute();
    std::vector<uint8_t> out(input.size());
    for (auto _ : run) {
        g711_state_t* s = g711_init(nullptr, Mode);
        benchmark::DoNotOptimize(g711_encode(s, out.data(), input.data(), static_cast<int>(input.size())));
        g711_free(s);
    }
    run.SetItemsProcessed(run.iterations() * input.size());
}

template <int Mode>
void SpandspG711Decode(benchmark::State& run) {
    // The bytes must follow the same law as the decoder under test.
    const auto bytes = voice_test::EncodeStream(Mode == G711_ULAW ? voice::kVoiceMuLaw : voice::kVoiceALaw, Minute());
    std::vector<int16_t> out(bytes.size());
    for (auto _ : run) {
        g711_state_t* s = g711_init(nullptr, Mode);
        benchmark::DoNotOptimize(g711_decode(s, out.data(), bytes.data(), static_cast<int>(bytes.size())));
        g711_free(s);
    }
    run.SetItemsProcessed(run.iterations() * out.size());
}

void LibGsmEncode(benchmark::State& run) {
    // A copy, because the next step changes the samples and Minute() is shared by the other cases.
    std::vector<gsm_signal> input(Minute().begin(), Minute().end());
    // Halved to match the level at which our own encoder passes its input to GSM.
    for (auto& s : input) s = static_cast<gsm_signal>(s >> 1);
    gsm_frame frame;
    for (auto _ : run) {
        gsm g = gsm_create();
        // A frame takes 160 samples, so the minute gives 3000 frames, and the bound leaves out an
        // incomplete last one. One gsm object serves the whole pass because the coder carries
        // state from frame to frame.
        for (size_t f = 0; f + 160 <= input.size(); f += 160) gsm_encode(g, &input[f], frame);
        gsm_destroy(g);
        benchmark::DoNotOptimize(frame[0]);
    }
    run.SetItemsProcessed(run.iterations() * input.size());
}

void LibGsmDecode(benchmark::State& run) {
    const auto frames = voice_test::EncodeStream(voice::kVoiceGsmUsrPlain, Minute());
    std::vector<gsm_signal> out(160);
    for (auto _ : run) {
        gsm g = gsm_create();
        // The plain stream is 33-byte frames back to back. The cast is there because libgsm takes
        // a non-const pointer.
        for (size_t f = 0; f + 33 <= frames.size(); f += 33) gsm_decode(g, const_cast<gsm_byte*>(&frames[f]), out.data());
        gsm_destroy(g);
        benchmark::DoNotOptimize(out[0]);
    }
    // Counts whole frames only: 99000 bytes / 33 * 160 = 480000 samples.
    run.SetItemsProcessed(run.iterations() * (frames.size() / 33 * 160));
}

// pvftools works at 7200 Hz: a minute at that rate, through the whole converter chain.
void PvfToolsRockwell(benchmark::State& run, bool encode, int bits) {
    voice_test::TempFolder dir;
    const auto& speech = voice_test::Speech(7200);
    std::vector<int16_t> minute;
    while (!speech.empty() && minute.size() < 60u * 7200) minute.insert(minute.end(), speech.begin(), speech.end());
    minute.resize(60u * 7200);
    const auto wav = dir / "in.wav", pvf = dir / "in.pvf", rmd = dir / "in.rmd", back = dir / "back.pvf";
    voice_test::WritePcmWave(wav, minute, 7200);
    voice_test::Run("wavtopvf " + wav.string() + " " + pvf.string());
    // Runs before the timed loop in both directions, because decoding needs the .rmd file to
    // exist.
    voice_test::Run("pvftormd Rockwell " + std::to_string(bits) + " " + pvf.string() + " " + rmd.string());
    for (auto _ : run) {
        if (encode) voice_test::Run("pvftormd Rockwell " + std::to_string(bits) + " " + pvf.string() + " " + rmd.string());
        else voice_test::Run("rmdtopvf " + rmd.string() + " " + back.string());
    }
    run.SetItemsProcessed(run.iterations() * minute.size());
}

void RegisterReferences() {
    auto ms = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond); };
    ms(benchmark::RegisterBenchmark("Reference/spandsp-g726-encode", SpandspG726Encode));
    ms(benchmark::RegisterBenchmark("Reference/spandsp-g726-decode", SpandspG726Decode));
    ms(benchmark::RegisterBenchmark("Reference/spandsp-dvi4-encode", SpandspImaEncode));
    ms(benchmark::RegisterBenchmark("Reference/spandsp-dvi4-decode", SpandspImaDecode));
    ms(benchmark::RegisterBenchmark("Reference/spandsp-ulaw-encode", SpandspG711Encode<G711_ULAW>));
    ms(benchmark::RegisterBenchmark("Reference/spandsp-ulaw-decode", SpandspG711Decode<G711_ULAW>));
    ms(benchmark::RegisterBenchmark("Reference/spandsp-alaw-encode", SpandspG711Encode<G711_ALAW>));
    ms(benchmark::RegisterBenchmark("Reference/spandsp-alaw-decode", SpandspG711Decode<G711_ALAW>));
    ms(benchmark::RegisterBenchmark("Reference/libgsm-encode", LibGsmEncode));
    ms(benchmark::RegisterBenchmark("Reference/libgsm-decode", LibGsmDecode));
    for (int bits : {2, 3, 4}) {
        // The work is done in child processes, whose CPU time is not charged to this one, so the
        // rate is taken from wall-clock time. Five fixed iterations keep these slow runs short.
        ms(benchmark::RegisterBenchmark(("Reference/pvftormd-rockwell" + std::to_string(bits)).c_str(), PvfToolsRockwell,
                                        true, bits)->Iterations(5)->UseRealTime());
        ms(benchmark::RegisterBenchmark(("Reference/rmdtopvf-rockwell" + std::to_string(bits)).c_str(), PvfToolsRockwell,
                                        false, bits)->Iterations(5)->UseRealTime());
    }
}

// The initialiser runs both registrations, left to right, before main starts the benchmarks.
const bool registered = (RegisterOurs(), RegisterReferences(), true);

}  // namespace
