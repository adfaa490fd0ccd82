// The engine's service (a systemd unit, platform/service) installed, removed and reconfigured
// for the desktop programs and the installer, and the dial-up entries with the suite's password
// obfuscation.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "kxcore32/kxcore32.h"
#include "kxcore32/system/export_guard.h"
#include "kxcore32/system/movra_paths.h"
#include "kxcore32/system/password_obfuscation.h"
#include "platform/codepage/codepage.h"
#include "platform/lock/named_mutex.h"
#include "platform/service/systemd_service.h"

namespace kxcore32 {
namespace {

constexpr const char kServiceName[] = "KxDrv32";
constexpr const char kServiceDisplayName[] = "MovraFax Engine";
constexpr const char kEngineProgram[] = "kxdrv32";
// The switch with which the service manager starts the engine as the service.
constexpr const char kServiceSwitch[] = "/&service";
// Changes of the service's set-up are made one at a time.
constexpr const char kServiceConfigLock[] = "Global\\KxDrv32.config";
constexpr int kConfigLockWaitMs = 10000;

// Only the suite's own service is managed here, whatever name a caller passes.
bool IsOurService(const char* name) { return name && platform::Cp1251EqualNoCase(name, kServiceName); }

// The settings file holds the obfuscated passwords: it is kept for its owner alone.
void KeepSettingsPrivate() {
    const std::string path = MakeDataFilePath("", "movrafax.ini");
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return;
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077))
        fchmod(fd, st.st_mode & 0700);
    close(fd);
}

void CopyOut(char* out, const std::string& text) {
    std::memcpy(out, text.c_str(), text.size() + 1);
}

}  // namespace
}  // namespace kxcore32

using namespace kxcore32;

KX_EXPORT int32_t InstallKXService(const char* option) {
    return Guarded<int32_t>(-3, -3, [&]() -> int32_t {
        if (!platform::CanManageServices()) return -2;
        platform::NamedMutex config;
        if (!platform::IsAcquired(config.Acquire(kServiceConfigLock, kConfigLockWaitMs))) return -2;
        const bool existed = platform::ServiceInstalled(kServiceName);
        if (!existed) {
            platform::ServiceDefinition service;
            service.name = kServiceName;
            service.description = kServiceDisplayName;
            service.command = {MakeProgramFilePath(kEngineProgram), kServiceSwitch};
            service.startType = option && std::strcmp(option, "1") == 0 ? platform::kServiceAutoStart
                                                                          : platform::kServiceDemandStart;
            if (platform::WriteServiceUnit(service) != 0) return -3;
        }
        if (platform::Systemctl("start", kServiceName) != 0) return -4;
        return existed ? 0 : -1;
    });
}

KX_EXPORT int32_t RemoveService(const char* name) {
    return Guarded<int32_t>(-1, -1, [&]() -> int32_t {
        if (!IsOurService(name)) return 0;
        if (!platform::CanManageServices()) return -1;
        platform::NamedMutex config;
        if (!platform::IsAcquired(config.Acquire(kServiceConfigLock, kConfigLockWaitMs))) return -1;
        if (!platform::ServiceInstalled(kServiceName)) return 0;
        return platform::DeleteService(kServiceName) == 0 ? 1 : -1;
    });
}

KX_EXPORT int32_t ChangeKXServiceConfig(const char* name, int32_t startType, int32_t, int32_t, int32_t) {
    return Guarded<int32_t>(-1, -1, [&]() -> int32_t {
        if (!IsOurService(name) || !platform::CanManageServices()) return -1;
        platform::NamedMutex config;
        if (!platform::IsAcquired(config.Acquire(kServiceConfigLock, kConfigLockWaitMs))) return -1;
        return platform::SetServiceStartType(kServiceName, startType) == 0 ? 0 : -1;
    });
}

KX_EXPORT int32_t EnumRasEntries(int32_t mode, HGLOBAL* block, char* text1, char* text2) {
    return Guarded<int32_t>(0, 0, [&]() -> int32_t {
        switch (mode) {
        case RAS_LIST_ENTRIES:
            // No dial-up connections exist here: the list is always empty.
            if (block) *block = 0;
            return 0;
        case RAS_SCRAMBLE:
            if (!text1) return 0;
            CopyOut(text1, ObfuscatePassword(text2 ? text2 : ""));
            KeepSettingsPrivate();
            return 0;
        case RAS_UNSCRAMBLE:
            if (!text2) return 0;
            CopyOut(text2, RevealPassword(text1 ? text1 : ""));
            return 0;
        default:
            return 0;
        }
    });
}
