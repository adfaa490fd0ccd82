// The library's exports are bound by name at run time: every name of these families must be
// there, with C linkage.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "kxcore32/documents/tests/fax_fixtures.h"
#include "platform/gdi/bitmap.h"

namespace {

const char* const EXPORT_NAMES[] = {
    "ReadFaxBlockInfo", "GetFaxInfo", "GetFaxPageInfo", "GetDescription", "SetDescription",
    "cod1", "FaxPageLoad", "BlindFaxPageLoad",
    "GetTiffPageInfo", "GetTiffInfo", "HBitmapTiffPageLoad", "SaveBitmap2Tiff", "SaveBitmap2BodyMyTiff",
    "GetKxcoreInfo", "GetMovraPaths", "GetFullTime", "Convert_DT", "CodePhone", "DecodePhone",
    "GetVer", "GetVerEx", "IsWow64", "KXOpenFileMapping", "KXCloseFileMapping",
};

TEST(Kxcore32Exports, DocumentCodingDecodingAndTiffFamiliesBindByName) {
    std::string path = std::string(KX_PROGRAM_DIR) + "/libkxcore32.so";
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char* name : EXPORT_NAMES) {
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    }
    dlclose(library);
}

// The library and the program share one table of bitmaps and memory blocks: what the library
// makes, the program reads and frees.
TEST(Kxcore32Exports, BitmapsAndBlocksFromTheLibraryBelongToTheProgram) {
    std::string path = std::string(KX_PROGRAM_DIR) + "/libkxcore32.so";
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    using Load = int64_t (*)(const char*, void*, int32_t, int32_t);
    auto load = reinterpret_cast<Load>(dlsym(library, "HBitmapTiffPageLoad"));
    ASSERT_NE(load, nullptr);
    kxcore32::testing::TempFolder folder;
    std::string file = (folder / "page.tif").string();
    kxcore32::testing::WriteFile(file, kxcore32::testing::MakeFaxTiff(
        {{kxcore32::testing::CodePage(kxcore32::testing::TextRaster(50)), 50, true}}));
    HBITMAP bitmap = 0;
    ASSERT_EQ(int32_t(load(file.c_str(), &bitmap, 1, 0)), 50);
    BITMAP object{};
    EXPECT_TRUE(platform::GetBitmapObject(bitmap, &object));
    EXPECT_EQ(object.bmWidth, 1728);
    EXPECT_TRUE(platform::DeleteBitmap(bitmap));
    dlclose(library);
}

}  // namespace
