// A skin's kxskin.ini, which anyone may hand the main program as a skin folder: the reader of its
// pictures, keys, lamps, labels, bars and colours, and the volume bars' arithmetic on what it read.
#include <cstdint>
#include <string>

#include "kxcore32/documents/fuzz/fuzz_fixture_file.h"
#include "movrafax/skin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = kxcore32::fuzzing::FuzzFolderPath(".skin") + "/";
    if (!kxcore32::fuzzing::WriteFuzzFile(folder + "kxskin.ini", data, size)) return 0;
    if (movrafax::FindSkinFolder(folder, folder, folder) != folder) __builtin_trap();
    const movrafax::TSkin skin = movrafax::ReadSkin(folder);
    for (const movrafax::TSkinBar* bar : {&skin.volumeP, &skin.volumeM})
        for (int stored : {0, 37, 100}) movrafax::BarLevelOfVolume(*bar, stored);
    return 0;
}
