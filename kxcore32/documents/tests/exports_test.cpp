// The library's exports are bound by name at run time: every name of these families must be
// there, with C linkage.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

namespace {

const char* const EXPORT_NAMES[] = {
    "ReadFaxBlockInfo", "GetFaxInfo", "GetFaxPageInfo", "GetDescription", "SetDescription", "cod1",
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

}  // namespace
