// KXOpenFileMapping: the engine's named shared memory for the desktop programs, in the namespace
// the engine uses (service-wide when it runs as a service).
#include <cctype>
#include <memory>
#include <string>

#include "kxcore32/kxcore32.h"
#include "kxcore32/system/export_guard.h"
#include "kxcore32/system/movra_paths.h"
#include "platform/gdi/handle_table.h"
#include "platform/ini/ini.h"
#include "platform/shm/shared_memory.h"

namespace kxcore32 {
namespace {

constexpr std::string_view kGlobalPrefix = "Global\\";
constexpr int kNtServiceMode = 3;

bool HasGlobalPrefix(std::string_view name) {
    if (name.size() < kGlobalPrefix.size()) return false;
    for (size_t i = 0; i < kGlobalPrefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(name[i])) !=
            std::tolower(static_cast<unsigned char>(kGlobalPrefix[i]))) {
            return false;
        }
    }
    return true;
}

platform::HandleTable<platform::SharedMemory>& Mappings() {
    static platform::HandleTable<platform::SharedMemory> table(platform::kHandleKindFileMapping);
    return table;
}

}  // namespace

// The name as the engine created it: with "Global\" when the engine runs as a service
// (NTService 3 of [MovraDrv]), without it otherwise.
std::string EngineObjectName(std::string_view name) {
    platform::IniFile settings(ReadMovraPaths().data + "movrafax.ini");
    bool service = settings.ReadInt("MovraDrv", "NTService", 0) == kNtServiceMode && GetVer() == 3;
    std::string_view bare = HasGlobalPrefix(name) ? name.substr(kGlobalPrefix.size()) : name;
    return service ? std::string(kGlobalPrefix) + std::string(bare) : std::string(bare);
}

}  // namespace kxcore32

KX_EXPORT uint32_t KXOpenFileMapping(const char* name, void** view) {
    return kxcore32::Guarded<uint32_t>(0u, 0u, [&]() -> uint32_t {
        if (view) *view = nullptr;
        if (!name || !*name) return 0;
        auto mapping = std::make_shared<platform::SharedMemory>();
        if (!mapping->Open(kxcore32::EngineObjectName(name))) return 0;
        void* data = mapping->data();
        uint32_t handle = kxcore32::Mappings().Add(std::move(mapping));
        if (handle && view) *view = data;
        return handle;
    });
}

KX_EXPORT int32_t KXCloseFileMapping(uint32_t mapping) {
    return kxcore32::Guarded<int32_t>(0, 0, [&]() -> int32_t {
        return kxcore32::Mappings().Remove(mapping) ? 1 : 0;
    });
}
