// Speaking a page of text into a wave file: the real-time factor (time taken / time spoken) and
// characters a second, for a Russian and an English page, whole and in pieces of a text file.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/codepage/codepage.h"
#include "speech/kxsapid/kxsapid.h"

namespace {

// About a printed page: 3000 characters in sentences of ordinary length.
std::string Page(const std::string& paragraph) {
    // Length is counted in UTF-16 units, so a Russian page, with two bytes a letter, holds as many
    // characters as an English one. Whole paragraphs are added, so a page runs past 3000 by less
    // than one paragraph.
    std::string page;
    while (platform::Utf8ToUtf16(page).size() < 3000) page += paragraph + "\n";
    return page;
}

const std::string kRussianPage = Page(
    "Уважаемые коллеги, направляем вам договор поставки оборудования на следующий квартал. Просим "
    "подписать оба экземпляра, поставить печать и отправить один из них обратно по факсу до конца недели.");
const std::string kEnglishPage = Page(
    "Dear colleagues, please find attached the supply agreement for the next quarter. Kindly sign both "
    "copies, stamp them and fax one of them back to us before the end of the week.");

// Each pass writes the same wave file anew and reads its size afterwards, so the length spoken
// comes from the file itself.
void SpeakPage(benchmark::State& state, const std::string& text, const char* voiceName, bool asFile) {
    const std::string folder = (std::filesystem::temp_directory_path() / "kxsapid-bench").string();
    std::filesystem::create_directories(folder);
    const std::string wave = folder + "/page.wav";
    const std::string textFile = folder + "/page.txt";
    // The unnamed stream closes at the end of this statement, so the text is complete on disk
    // before the timed loop opens it.
    std::ofstream(textFile, std::ios::binary) << text;
    TtsVoiceRecord voice{};
    voice.generation = kTtsGenerationSapi5;
    SetTtsVoiceName(voice, voiceName);
    double spokenSeconds = 0, tookSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // A piece size above 0 makes the text argument a path, while 0 makes it the words to
        // speak.
        const int32_t result = asFile ? SpeakSAPITTSA(3, &voice, -1, textFile.c_str(), 200, wave.c_str(), nullptr)
                                      : SpeakSAPITTSA(3, &voice, -1, text.c_str(), 0, wave.c_str(), nullptr);
        if (result != 0) {
            state.SkipWithError("speaking failed");
            break;
        }
        tookSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // A 44-byte header is followed by two bytes a sample: 44144 bytes give 44100 / 2 / 22050 =
        // 1 second.
        spokenSeconds += (std::filesystem::file_size(wave) - 44) / 2.0 / 22050;
    }
    const double characters = static_cast<double>(platform::Utf8ToUtf16(text).size());
    state.counters["spoken_s"] = benchmark::Counter(spokenSeconds, benchmark::Counter::kAvgIterations);
    // Below 1 is faster than real time: 0.5 s taken for 10 s of speech gives 0.05.
    state.counters["rtf"] = spokenSeconds > 0 ? tookSeconds / spokenSeconds : 0;
    state.counters["chars/s"] = benchmark::Counter(characters, benchmark::Counter::kIsIterationInvariantRate);
    std::filesystem::remove_all(folder);
}

void BM_RussianPage(benchmark::State& state) { SpeakPage(state, kRussianPage, "Russian", false); }
void BM_EnglishPage(benchmark::State& state) { SpeakPage(state, kEnglishPage, "English (Great Britain)", false); }
// The same text as BM_RussianPage, so the two differ by the file reading and the cutting into
// pieces.
void BM_RussianPageFileInPieces(benchmark::State& state) { SpeakPage(state, kRussianPage, "Russian", true); }
BENCHMARK(BM_RussianPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EnglishPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RussianPageFileInPieces)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
