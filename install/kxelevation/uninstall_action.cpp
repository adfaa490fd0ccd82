/*
 * Takes an installation apart by working through its log: registrations first, then files, then
 * folders. KnownPlaces derives from the prefix the paths outside it that may be touched, and
 * everything else outside is reported and left. An entry leaves the log as soon as it is settled,
 * while a failed one stays and makes the run fail, so a repeated run meets only what is still
 * open. Folders wait until nothing failed. NoPackageOwnsItsFiles uses the same path list to find
 * files that belong to installed packages.
 */
#include "install/kxelevation/uninstall_action.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#include "install/common/helper_protocol.h"
#include "install/common/install_places.h"
#include "install/common/prefix_files.h"
#include "install/kxelevation/helper_files.h"
#include "platform/ini/ini.h"
#include "platform/registry/registry.h"

namespace kxelevation {
namespace {

using kxinstall::IsInside;
using kxinstall::THelperExit;

struct TPlaces {
    std::string prefix;
    std::string program;
    std::vector<std::string> files;    // the suite's own files outside the prefix
    std::vector<std::string> folders;  // folders outside the prefix an install may have made
};

// Builds the allow-list for paths outside the prefix. Being listed is not enough for removal: a
// file must also be in the log and unowned by a package, and a folder must be logged as made by
// the install.
TPlaces KnownPlaces(const std::string& prefix) {
    TPlaces places{prefix, kxinstall::ProgramFolderOf(prefix), {}, {}};
    for (const kxinstall::TCupsLink& link :
         {kxinstall::CupsBackendLink(places.program), kxinstall::CupsFilterLink(places.program)}) {
        places.files.push_back(link.link);
        places.folders.push_back(FolderOf(link.link));
    }
    places.folders.push_back(kxinstall::CupsServerBin());
    for (const kxinstall::TPrefixFile& file : kxinstall::PrefixFiles()) {
        // Menu files have no single folder here; SystemFilesOf adds them for each system data
        // folder.
        if (file.kind == kxinstall::kPrefixFileMenu) continue;
        const std::string folder =
            file.kind == kxinstall::kPrefixFileAutostart ? kxinstall::SystemAutostartFolder() : kxinstall::PolkitActionsFolder();
        places.files.push_back(folder + "/" + file.name);
        places.folders.push_back(folder);
    }
    places.folders.push_back(kxinstall::MergedMenusFolder());
    // Only the first data folder is listed, so logged folders under later ones stay.
    if (const std::vector<std::string> data = SystemDataFolders(); !data.empty()) {
        places.folders.push_back(data.front() + "/applications");
        places.folders.push_back(data.front() + "/desktop-directories");
    }
    places.folders.push_back(FolderOf(kxinstall::MergedMenusFolder()));
    places.folders.push_back(FolderOf(kxinstall::SystemRegistryFile()));
    places.folders.push_back(platform::ServiceDataFolder());
    return places;
}

// Compares whole strings, so "/a/b/" does not match a listed "/a/b".
bool Listed(const std::vector<std::string>& list, const std::string& path) {
    return std::find(list.begin(), list.end(), path) != list.end();
}

// The file of a registration under its name in a system data folder (`kind` "applications",
// "desktop-directories" or "mime/packages") that a package owns, or "".
std::string PackagedNamesake(const std::string& kind, const std::string& file) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole string is the name.
    const std::string name = file.substr(file.rfind('/') + 1);
    for (const std::string& folder : SystemDataFolders())
        if (const std::string path = folder + "/" + kind + "/" + name; !OwningPackage(path).empty()) return path;
    return {};
}

std::string RegistrationKind(const char* section, const std::string& key) {
    if (std::string_view(section) == "mime") return "mime/packages";
    return key.ends_with(".directory") ? "desktop-directories" : "applications";
}

// Undoes one kind of registration with `tool` for the entries below the prefix; the others, and
// those whose tool would take a package's file of the same name with them, are reported. True when
// nothing is left.
bool Unregister(kxinstall::TInstallLog& log, const char* section,
                const std::function<int(const std::vector<std::string>&)>& tool, const std::vector<std::string>& keys,
                const TPlaces& places) {
    std::vector<std::string> ours;
    for (const std::string& key : keys) {
        // This test comes before the prefix test on purpose: even an entry below the prefix is
        // withheld from the tool when a package has a file of that name.
        if (const std::string packaged = PackagedNamesake(RegistrationKind(section, key), key); !packaged.empty()) {
            Say(kxinstall::kLinePackaged, packaged);
            // Nothing was undone, yet the entry goes, as there is nothing a later run could do
            // about it.
            log.LogDeleteKey(section, key);
        } else if (IsInside(key, places.prefix)) {
            ours.push_back(key);
        } else {
            Say(kxinstall::kLineLeft, key);
            log.LogDeleteKey(section, key);
        }
    }
    if (ours.empty()) return true;
    // One call covers the whole batch, so on failure all its keys stay logged and are tried again
    // next time.
    if (tool(ours) != 0) return false;
    for (const std::string& key : ours) log.LogDeleteKey(section, key);
    return true;
}

// FormDestroy's rule: the key goes when it names this install (or nothing); another install's
// stays. The file goes with its last key.
void SettleRegistry(const std::string& program) {
    const std::string file = kxinstall::SystemRegistryFile();
    platform::IniFile registry(file);
    const std::string path = registry.ReadString(platform::kMovraFaxKey, "Path", "");
    // An empty Path or "/" names no install and does not protect the section; any other value must
    // equal this program folder after normalising.
    if (!path.empty() && path != "/" && kxinstall::NormalPath(path) != program) return;
    registry.DeleteSection(platform::kMovraFaxKey);
    if (registry.Snapshot()->Sections().empty()) registry.Remove();
}

// Counts slashes to order folders: "/opt/a/b" gives 3 and "/opt/a" gives 2, so sorting by falling
// depth puts a child before its parent.
size_t Depth(const std::string& path) { return static_cast<size_t>(std::count(path.begin(), path.end(), '/')); }

// The rmdir call is itself the test for emptiness, since it refuses a folder with content. A
// refusal is silent and does not count as a failure.
void RemoveFolderIfEmpty(const std::string& folder) {
    if (rmdir(folder.c_str()) == 0) Say(kxinstall::kLineFolder, folder);
}

// The cache file alone would keep the folder from being empty. Any other entry, hidden ones
// included, keeps the cache.
void RemoveCacheOfNoEntries(const std::string& folder) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().filename() != "mimeinfo.cache") return;
    unlink((folder + "/mimeinfo.cache").c_str());
}

// Every empty folder of the prefix, deepest first, and the prefix itself.
void RemoveEmptyFolders(const std::string& prefix) {
    // Paths are collected first and removed afterwards, so the walk never runs over a tree that is
    // changing.
    std::vector<std::string> folders;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(prefix, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (error) break;
        // is_directory follows links, so a link to a folder has to be ruled out separately.
        if (it->is_directory(error) && !it->is_symlink(error)) folders.push_back(it->path().string());
    }
    std::sort(folders.begin(), folders.end(), [](const std::string& a, const std::string& b) { return Depth(a) > Depth(b); });
    for (const std::string& folder : folders) RemoveFolderIfEmpty(folder);
    RemoveFolderIfEmpty(prefix);
}

}  // namespace

std::vector<std::string> SystemFilesOf(const std::string& prefix) {
    std::vector<std::string> files = KnownPlaces(prefix).files;
    for (const std::string& folder : SystemDataFolders()) {
        for (const kxinstall::TPrefixFile& file : kxinstall::PrefixFiles())
            if (file.kind == kxinstall::kPrefixFileMenu) files.push_back(folder + "/applications/" + file.name);
        // Cuts the leading "share/" off the package path, because the data folder takes the place
        // of that part.
        files.push_back(folder + "/" + std::string(kxinstall::kMimePackage.substr(std::string_view("share/").size())));
    }
    return files;
}

bool NoPackageOwnsItsFiles(const std::string& prefix) {
    // The loop does not stop at the first owned file, so one run names every conflict.
    bool none = true;
    for (const std::string& path : SystemFilesOf(prefix)) {
        const std::string package = OwningPackage(path);
        if (package.empty()) continue;
        Say(kxinstall::kLinePackaged, path);
        std::printf("kxelevation: %s belongs to the package %s: it is not written over\n", path.c_str(), package.c_str());
        none = false;
    }
    std::fflush(stdout);
    return none;
}

int Uninstall(const std::string& prefix, bool all) {
    const TPlaces places = KnownPlaces(prefix);
    kxinstall::TInstallLog log = PrefixLog(prefix);
    // Without a log nothing is known about the install, so the run ends before it changes
    // anything.
    if (!log.Exists()) return THelperExit::kHelperFailed;
    bool done = Unregister(log, "menu", UninstallMenuFiles, LoggedMenuFiles(log), places);
    // Unregister stands left of && so that the file types are handled even when the menu step
    // failed; with `done` first, short-circuiting would skip them.
    done = Unregister(
               log, "mime",
               [](const std::vector<std::string>& packages) {
                   std::vector<std::string> argv = {"xdg-mime", "uninstall", "--mode", "system", "--novendor"};
                   argv.insert(argv.end(), packages.begin(), packages.end());
                   return RunTool(argv);
               },
               log.Keys("mime"), places) &&
           done;
    SettleRegistry(places.program);

    for (const std::string& key : log.Keys("file")) {
        const std::string path = log.Resolve(key);
        // lstat looks at a link itself, so a link is removed and its target is not. A path that is
        // already missing falls through to the last branch and counts as deleted, which lets a
        // repeated run get past it.
        struct stat st {};
        if (!IsInside(path, prefix) && !Listed(places.files, path)) {
            Say(kxinstall::kLineLeft, path);
        } else if (!IsInside(path, prefix) && !OwningPackage(path).empty()) {
            // Written over by an older install, the package's file is the package's to remove.
            Say(kxinstall::kLinePackaged, path);
        } else if (lstat(path.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || unlink(path.c_str()) != 0)) {
            // Reached for a folder logged as a file, which is never unlinked, or when unlink
            // fails. The key is kept, and the loop goes on with the remaining files.
            Say(kxinstall::kLineDeleteFailed, path);
            done = false;
            continue;
        } else {
            Say(kxinstall::kLineDeleted, path);
        }
        log.LogDeleteKey("file", key);
    }

    std::vector<std::pair<std::string, bool>> folders;
    // The value "1" marks a folder the install made itself. The list is read now because the log
    // is removed before the folders are.
    for (const std::string& key : log.Keys("folder")) folders.emplace_back(key, log.ReadString("folder", key) == "1");
    std::sort(folders.begin(), folders.end(), [](const auto& a, const auto& b) { return Depth(a.first) > Depth(b.first); });
    if (!done) return THelperExit::kHelperFailed;
    // Every entry is done: the log goes, and then the folders it kept from being empty.
    log.Remove();
    for (const auto& [folder, made] : folders) {
        // Below the prefix a logged folder is always tried. Outside it needs both marks: a listed
        // folder logged with "0" existed before and stays, even if empty.
        if (!IsInside(folder, prefix) && !(made && Listed(places.folders, folder))) continue;
        // The desktop's cache of the entries' types, made in the entries' folder the install
        // made, describes entries no more once the last is gone.
        if (std::filesystem::path(folder).filename() == "applications") RemoveCacheOfNoEntries(folder);
        RemoveFolderIfEmpty(folder);
    }
    // Also catches empty folders the log does not name. It runs last, when the logged ones are
    // already gone.
    if (all) RemoveEmptyFolders(prefix);
    return THelperExit::kHelperDone;
}

}  // namespace kxelevation
