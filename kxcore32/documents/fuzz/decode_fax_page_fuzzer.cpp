// DecodeFaxPage on any bytes: the first four choose the reduction, the options and the rows;
// the rest is a page's coded data, decoded from memory and, every other input, from a .kxf file
// (so the page crosses 16384-byte block boundaries as the documents give it).
#include <cstdint>
#include <cstring>
#include <vector>

#include "kxcore32/documents/fax_page_decoder.h"
#include "kxcore32/documents/fuzz/fuzz_fixture_file.h"
#include "kxcore32/documents/tests/fax_fixtures.h"

namespace {

constexpr int kFactors[] = {1, 2, 3, 4, 5, 6, 8, 16, 24, 32};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kxcore32;
    if (size < 4) return 0;
    const int reduction = kFactors[data[0] % 10];
    const int options = (data[1] & 0x02) | ((data[1] & 0x0C) << 6) | ((data[1] & 0x30) << 6) |
                        ((data[1] & 0x40) ? kDecodeNoEol : 0) | ((data[1] & 0x80) ? kDecodeBottomUp : 0) |
                        ((data[2] & 0x80) ? kDecodeCount : 0);
    const bool fine = data[2] & 1;
    const int maxRows = 1 + data[3] * 2;
    const int rowLimit = (data[2] & 0x40) ? -int((data[2] >> 1) & 0x1F) : 0;
    const uint8_t* page = data + 4;
    const size_t pageSize = size - 4;

    // The raster holds exactly maxRows rows of the widest form of this reduction.
    const size_t stride = reduction == 1 ? 216 : 432;
    std::vector<uint8_t> raster(size_t(maxRows) * stride);
    DecodeFaxPageData(page, pageSize, fine, raster.data(), reduction, maxRows, rowLimit, options);

    if (data[2] & 0x20) {
        static const std::string path = fuzzing::FuzzFilePath(".kxf");
        std::vector<uint8_t> document = testing::MakeKxf({{std::vector<uint8_t>(page, page + pageSize), 0}}, fine, false);
        fuzzing::WriteFuzzFile(path, document.data(), document.size());
        std::vector<uint8_t> block(16384);
        DecodeFaxPage(path.c_str(), block.data(), raster.data(), 1, reduction, maxRows, rowLimit, options);
        CountFaxPageLines(path.c_str(), block.data(), 1);
    }
    return 0;
}
