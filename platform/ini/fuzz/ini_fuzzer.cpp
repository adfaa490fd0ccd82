// The INI reader on any file: settings files and the .lng language files are read by it. Each
// input is read whole, every section and key is listed and read back.
#include <cstdint>
#include <string>

#include "kxcore32/documents/fuzz/fuzz_fixture_file.h"
#include "platform/ini/ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kxcore32::fuzzing;
    // Two names in turn, so that the reader's cache of the last file never stands for the next.
    static const std::string paths[2] = {FuzzFilePath(".ini"), FuzzFilePath(".lng")};
    static int turn = 0;
    const std::string& path = paths[turn ^= 1];
    if (!WriteFuzzFile(path, data, size)) return 0;
    const platform::IniFile file(path);
    const auto snapshot = file.Snapshot();
    for (const std::string& section : snapshot->Sections()) {
        for (const std::string& key : snapshot->Keys(section)) {
            snapshot->ReadString(section, key, "", 255);
            snapshot->ReadInt(section, key, 0);
        }
        snapshot->ReadSection(section);
    }
    return 0;
}
