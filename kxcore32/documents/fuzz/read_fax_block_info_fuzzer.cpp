// The document reader on any file: the first byte picks the kind (extension), the second the
// page; the rest is the file.
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "kxcore32/documents/fax_document.h"
#include "kxcore32/documents/fax_page_decoder.h"
#include "kxcore32/documents/fuzz/fuzz_fixture_file.h"
#include "kxcore32/kxcore32.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kxcore32;
    // Two bytes are enough: an input of exactly that size writes an empty file, so the readers
    // meet that case too.
    if (size < 2) return 0;
    static const char* const kExtensions[] = {".kxf", ".tif", ".rec", ".qfx", ".kxc"};
    static std::string paths[5];
    int kind = data[0] % 5;
    // Each kind gets its name once per process, because FuzzFilePath adds an entry to the removal
    // list on every call.
    if (paths[kind].empty()) paths[kind] = fuzzing::FuzzFilePath(kExtensions[kind]);
    const std::string& path = paths[kind];
    if (!fuzzing::WriteFuzzFile(path, data + 2, size - 2)) return 0;
    int page = data[1] % 8;
    // Bits 3-7 give a skip of 0 to 31 and bits 0-2 the page: 0x1A means page 2, skip 3.
    int skip16 = data[1] >> 3;

    std::vector<uint8_t> buffer(16384);
    int32_t fd = -1, length = 0, order = 0;
    ReadFaxBlockInfo(path.c_str(), buffer.data(), page, skip16, &fd, &length, &order);
    // Without this close, a long run would use up the process's descriptors.
    if (fd >= 0) close(fd);
    ReadFaxBlockInfo(path.c_str(), buffer.data(), page, 0, nullptr, &length, nullptr);
    GetFaxInfo(path.c_str());
    GetFaxPageInfo(path.c_str(), page);
    ReadFaxPageData(path.c_str(), buffer.data(), page, skip16);
    char description[FAX_DESCRIPTION_TEXT_BYTES];
    GetDescription(path.c_str(), description);
    CountFaxPageLines(path.c_str(), buffer.data(), page);
    return 0;
}
