// The installer's system services of the printer library: the administrator test, folder access
// and the registry virtualisation switch, logged as the printer's install is.
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "install/common/printer_log.h"
#include "install/kxprtstp/kxprtstp.h"
#include "platform/registry/registry.h"
#include "platform/service/systemd_service.h"

namespace {

using kxinstall::WritePrinterLog;

const std::string kServiceGroup(platform::kServiceGroup);
constexpr const char* kAdministratorsGroup = "sudo";

bool GroupId(const char* name, gid_t* gid) {
    struct group entry {};
    struct group* found = nullptr;
    char buffer[4096];
    if (getgrnam_r(name, &entry, buffer, sizeof buffer, &found) != 0 || !found) return false;
    *gid = found->gr_gid;
    return true;
}

bool LogCall(const char* call, bool done) {
    WritePrinterLog(std::string("  Calling ") + call + (done ? "... Done." : "... Failed. Error code:" + std::to_string(errno)));
    return done;
}

}  // namespace

extern "C" KX_EXPORT int32_t IsAdministrator(void) {
    if (geteuid() == 0) return 1;
    gid_t sudo = 0;
    if (!GroupId(kAdministratorsGroup, &sudo)) return 0;
    const int count = getgroups(0, nullptr);
    std::vector<gid_t> groups(static_cast<size_t>(count > 0 ? count : 0));
    if (count > 0 && getgroups(count, groups.data()) == count)
        for (gid_t gid : groups)
            if (gid == sudo) return 1;
    return getegid() == sudo ? 1 : 0;
}

extern "C" KX_EXPORT int32_t IsWow64(void) { return 0; }

extern "C" KX_EXPORT int32_t GrantPermissions(const char* folder) {
    const std::string path = folder ? folder : "";
    WritePrinterLog("");
    WritePrinterLog("Starting folder permissions definition.");
    WritePrinterLog("Folder " + path);
    std::string plain = path;
    while (plain.size() > 1 && plain.back() == '/') plain.pop_back();
    const int fd = open(plain.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (!LogCall("open", fd >= 0)) return 0;
    struct stat st {};
    bool done = LogCall("fstat", fstat(fd, &st) == 0);
    if (done && plain == platform::ServiceDataFolder()) {
        // The service and the suite's group share it; others stay out, and a member of the group
        // cannot remove or replace the service's files in it (sticky).
        gid_t group = 0;
        if (GroupId(kServiceGroup.c_str(), &group)) done = LogCall("fchown", fchown(fd, 0, group) == 0);
        else WritePrinterLog(std::string("  The group ") + kServiceGroup + " does not exist.");
        done = LogCall("fchmod", fchmod(fd, S_ISGID | S_ISVTX | 0770) == 0) && done;
    } else if (done) {
        // A user's data folder is the user's alone.
        errno = EPERM;
        done = LogCall("fchmod", st.st_uid == geteuid() && fchmod(fd, 0700) == 0);
    }
    close(fd);
    if (done) WritePrinterLog("Folder permissions definition completed.");
    return done ? 1 : 0;
}

extern "C" KX_EXPORT void DisableVirtualize(const char* key) {
    WritePrinterLog(std::string("  Nothing to care of: no registry virtualisation for ") + (key ? key : ""));
}
