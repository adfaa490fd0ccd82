// The PDF reader and page loader on any file: the first byte picks the page; the rest is the
// file. Seed it with the writer's own files (any PDF made by Tiff2Pdf).
#include <cstdint>
#include <string>

#include "kxcore32/documents/fuzz/fuzz_fixture_file.h"
#include "kxcore32/kxcore32.h"
#include "kxcore32/tiffpdf/pdf_reader.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/memory_blocks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    static const std::string path = kxcore32::fuzzing::FuzzFilePath(".pdf");
    if (!kxcore32::fuzzing::WriteFuzzFile(path, data + 1, size - 1)) return 0;
    const int page = 1 + (data[0] & 3);
    FaxPageInfo info{};
    GetPdfPageInfo(path.c_str(), &info, page);
    FaxPageInfo* records = nullptr;
    GetPdfInfo(path.c_str(), &records);
    if (records) platform::LocalFree(records);
    char description[FAX_DESCRIPTION_TEXT_BYTES];
    GetDescription(path.c_str(), description);
    HBITMAP bitmap = 0;
    kxcore32::pdf::PdfPageLoad(path.c_str(), &bitmap, page, 0);
    if (bitmap) platform::DeleteBitmap(bitmap);
    return 0;
}
