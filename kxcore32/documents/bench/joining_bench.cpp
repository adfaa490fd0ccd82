// GlueFaxs of a 20-page document of typed A4 fine pages: from a .kxf, whose pages go through
// bitmaps and are coded again, and from a TIFF-kind document, whose pages are copied as they are.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include "kxcore32/documents/tests/fax_fixtures.h"

namespace kxcore32::testing {
namespace {

constexpr int kPages = 20;
constexpr int kA4FineRows = 2286;

struct Documents {
    TempFolder folder;
    fs::path kxf, tif;
    Documents() {
        std::vector<KxfPage> kxfPages;
        std::vector<TiffPage> tifPages;
        for (int i = 0; i < kPages; ++i) {
            std::vector<uint8_t> data = CodePage(TextRaster(kA4FineRows, uint32_t(i + 1)));
            kxfPages.push_back({data, int16_t(kA4FineRows)});
            tifPages.push_back({data, uint32_t(kA4FineRows), true});
        }
        kxf = folder / "doc.kxf";
        tif = folder / "doc.tif";
        WriteFile(kxf, MakeKxf(kxfPages));
        WriteFile(tif, MakeFaxTiff(tifPages));
    }
};

const Documents& Inputs() {
    static const Documents documents;
    return documents;
}

void GlueFaxsOf20Pages(benchmark::State& state) {
    const Documents& in = Inputs();
    const fs::path& source = state.range(0) == 0 ? in.kxf : in.tif;
    const std::string out = (in.folder / "joined.tif").string();
    const char* list[] = {source.c_str(), nullptr};
    for (auto _ : state) {
        ::unlink(out.c_str());
        if (GlueFaxs(out.c_str(), list, 0) != (kPages << 16)) state.SkipWithError("join failed");
    }
    ::unlink(out.c_str());
    state.SetLabel(state.range(0) == 0 ? ".kxf, pages coded again" : ".tif, pages copied");
    state.SetItemsProcessed(state.iterations() * kPages);
}

BENCHMARK(GlueFaxsOf20Pages)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kxcore32::testing
