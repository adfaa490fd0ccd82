// GetMovraPaths: the registered program and data folders (the registry stand-in's Path and
// DataPath), or the suite's defaults where they are not set.
#include "kxcore32/system/movra_paths.h"

#include <cstring>

#include "kxcore32/kxcore32.h"
#include "kxcore32/system/export_guard.h"
#include "platform/binder/binder.h"
#include "platform/registry/registry.h"

namespace kxcore32 {
namespace {

std::string WithSeparator(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

MovraPaths ReadMovraPaths() {
    MovraPaths paths;
    std::string program = platform::ReadRegString(platform::kMovraFaxKey, "Path");
    std::string data = platform::ReadRegString(platform::kMovraFaxKey, "DataPath");
    if (program.empty()) {
        // Not registered: the folder the suite's programs run from.
        program = platform::ProgramFolder();
        paths.fallback = true;
    }
    if (data.empty()) data = platform::GetMovraFolders(false).data;
    paths.program = WithSeparator(program);
    paths.data = WithSeparator(data);
    return paths;
}

std::string MakeProgramFilePath(std::string_view name) {
    std::string path = ReadMovraPaths().program;
    path += name;
    return path;
}

std::string MakeDataFilePath(std::string_view part1, std::string_view part2) {
    std::string path = ReadMovraPaths().data;
    path += part1;
    path += part2;
    return path;
}

}  // namespace kxcore32

KX_EXPORT int32_t GetMovraPaths(char* programFolder, char* dataFolder) {
    return kxcore32::Guarded<int32_t>(1, 1, [&]() -> int32_t {
        kxcore32::MovraPaths paths = kxcore32::ReadMovraPaths();
        // A folder that does not fit the callers' buffers is given as none rather than cut short.
        auto put = [](char* out, const std::string& folder) {
            if (!out) return;
            if (folder.size() < MOVRA_PATH_BYTES) {
                std::memcpy(out, folder.c_str(), folder.size() + 1);
            } else {
                out[0] = 0;
            }
        };
        put(programFolder, paths.program);
        put(dataFolder, paths.data);
        return paths.fallback ? 1 : 0;
    });
}
