// The TIFF page readers on any file: the first byte picks the page and the load options; the
// rest is the file.
#include <cstdint>

#include "kxcore32/documents/fuzz/fuzz_fixture_file.h"
#include "kxcore32/kxcore32.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/memory_blocks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One byte steers the run, so at least one more must remain as the file.
    if (size < 2) return 0;
    static const std::string path = kxcore32::fuzzing::FuzzFilePath(".tif");
    if (!kxcore32::fuzzing::WriteFuzzFile(path, data + 1, size - 1)) return 0;
    // The low two bits give pages 1 to 4: a first byte of 0x31 loads page 2 with options 0x10400.
    int page = 1 + (data[0] & 3);
    int options = ((data[0] & 0x10) ? 0x400 : 0) | ((data[0] & 0x20) ? 0x10000 : 0);
    HBITMAP bitmap = 0;
    HBitmapTiffPageLoad(path.c_str(), &bitmap, page, options);
    if (bitmap) platform::DeleteBitmap(bitmap);
    if (data[0] & 0x40) {
        void* bits = nullptr;
        HBITMAP mine = platform::CreateDibSection(1728, 64, 1, nullptr, 0, &bits);
        BITMAP object{};
        platform::GetBitmapObject(mine, &object);
        // The second argument is now a BITMAP describing an existing section, where the first load
        // passed an empty HBITMAP; `mine` is deleted whatever this load returns.
        HBitmapTiffPageLoad(path.c_str(), &object, page, 0x20000);
        platform::DeleteBitmap(mine);
    }
    FaxPageInfo* records = nullptr;
    GetTiffInfo(path.c_str(), &records);
    if (records) platform::LocalFree(records);
    GetFaxInfo(path.c_str());
    return 0;
}
