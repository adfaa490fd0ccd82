/*
 * Makes the group, account and data folder the engine's service runs with, skipping what a lookup
 * already finds. The group comes first, since adduser puts the account into it and is not tried
 * without it. The folder is attempted even when those two fail, but access to it is granted only
 * once all three are there. adduser is kept from making the home, so the folder is made here and
 * its log entry can tell whether this run made it.
 */
#include "install/kxelevation/service_account.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "install/kxelevation/helper_files.h"
#include "platform/binder/binder.h"
#include "platform/registry/registry.h"

namespace kxelevation {
namespace {

const std::string kGroup(platform::kServiceGroup);

// A zero return is not enough: getgrnam_r also returns 0 for an unknown name and then leaves
// `found` null.
bool GroupExists(const std::string& name) {
    struct group entry {};
    struct group* found = nullptr;
    char buffer[4096];
    return getgrnam_r(name.c_str(), &entry, buffer, sizeof buffer, &found) == 0 && found;
}

bool UserExists(const std::string& name) {
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    return getpwnam_r(name.c_str(), &entry, buffer, sizeof buffer, &found) == 0 && found;
}

using GrantPermissionsFn = int32_t(const char* folder);

bool GrantPermissions(const std::string& folder) {
    platform::SharedLibrary printer;
    GrantPermissionsFn* grant = nullptr;
    if (printer.Load(platform::SharedLibraryFileName("kxprtstp"))) grant = printer.Bind<GrantPermissionsFn>("GrantPermissions");
    return grant && grant(folder.c_str()) == 1;
}

}  // namespace

bool CreateServiceUser(const std::string& name) {
    if (UserExists(name)) return true;
    return RunTool({"adduser", "--system", "--quiet", "--ingroup", kGroup, "--home",
                    platform::ServiceDataFolder(), "--no-create-home", name}) == 0;
}

bool PrepareServiceAccount(kxinstall::TInstallLog* log) {
    const bool group = GroupExists(kGroup) || RunTool({"addgroup", "--system", "--quiet", kGroup}) == 0;
    const bool account = group && CreateServiceUser(std::string(platform::kServiceUser));
    const std::string folder = platform::ServiceDataFolder();
    // On a repeated run mkdir fails because the folder exists, and lstat decides instead; being
    // lstat, it does not accept a link to a folder.
    const bool made = MakeFolders(FolderOf(folder), nullptr, {}) && mkdir(folder.c_str(), 0770) == 0;
    struct stat st {};
    const bool there = made || (lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
    if (there) LogFolder(*log, folder, made);
    return group && account && there && GrantPermissions(folder);
}

}  // namespace kxelevation
