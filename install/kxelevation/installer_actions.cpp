/*
 * Carries out the helper's steps that set a prefix up in the system: folders and service account,
 * registry, CUPS links and system files, menus, and file types. What the steps share is the
 * prefix's install.ini, which each opens through PrefixLog and which Prepare creates. InstallMenus
 * reads back the menu entries an earlier run logged there. InstallMenus and InstallTypes also read
 * files below the prefix, the setup script and the MIME package, which have to be in place by
 * then. Each step reports success or failure as a helper exit.
 */
#include "install/kxelevation/installer_actions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "install/common/helper_protocol.h"
#include "install/common/install_places.h"
#include "install/common/prefix_files.h"
#include "install/common/setup_script.h"
#include "install/kxelevation/helper_files.h"
#include "install/kxelevation/service_account.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini.h"
#include "platform/registry/registry.h"

namespace kxelevation {
namespace {

using kxinstall::THelperExit;

// Compared with size(), so it counts bytes of UTF-8: a name in Cyrillic, two bytes a letter, may
// have 50 letters.
constexpr size_t kGroupLevelChars = 100;

// Splits at each backslash and keeps empty parts: "Office\Fax" gives two levels, "Office\" gives
// "Office" and "", and an empty group gives one empty level. CheckGroup relies on this to refuse
// them.
std::vector<std::string> GroupLevels(const std::string& group) {
    std::vector<std::string> levels;
    for (size_t start = 0;;) {
        const size_t at = group.find('\\', start);
        levels.push_back(group.substr(start, at - start));
        if (at == std::string::npos) return levels;
        start = at + 1;
    }
}

// An address of setup.ini as an entry may start it: the characters of a URL without quotes,
// blanks, "%" (the entries' field codes) or "\" and "$" (the Exec line's escapes).
bool PlainAddress(const std::string& address) {
    if (address.empty()) return false;
    for (char c : address) {
        // Line breaks and bytes beyond ASCII fail as well; a line break would end the Exec line
        // and start another key.
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        std::string_view("-._~/:@?&=+#!,;").find(c) != std::string_view::npos;
        if (!ok) return false;
    }
    return true;
}

// The pointers are to string literals of InternetEntries; `address` alone comes from setup.ini and
// is owned here.
struct TInternetEntry {
    const char* file;
    const char* name;
    const char* nameRu;
    const char* icon;
    const char* scheme;
    std::string address;
};

// The address goes into Exec unquoted, so it must have passed PlainAddress.
std::string InternetEntryText(const TInternetEntry& entry) {
    return std::string("[Desktop Entry]\nType=Application\nName=") + entry.name + "\nName[ru]=" + entry.nameRu +
           "\nExec=xdg-open " + entry.scheme + entry.address + "\nIcon=" + entry.icon +
           "\nTerminal=false\nCategories=Network;Telephony;\n";
}

// The entries of the group that open the maker's addresses (the home page, mail, the tutorial).
std::vector<TInternetEntry> InternetEntries(const std::string& program) {
    const kxinstall::TSetupMain main = kxinstall::ReadSetupMain(program + "/" + std::string(kxinstall::kSetupScriptName));
    std::vector<TInternetEntry> entries;
    // An address that is empty or not plain drops its entry without an error; the menu is then
    // made without it.
    auto add = [&](TInternetEntry entry) {
        if (PlainAddress(entry.address)) entries.push_back(std::move(entry));
    };
    add({"movrafax-mailto.desktop", "Write to us", "Напишите нам", "mail-send", "mailto:", main.mailTo});
    add({"movrafax-homepage.desktop", "Official support site", "Официальный сайт поддержки", "internet-web-browser",
         "http://", main.homePage});
    if (!main.tutorial.empty())
        add({"movrafax-tutorial.desktop", "Tutorial", "Учебник", "help-browser", "http://", main.tutorial});
    return entries;
}

std::string DesktopEscaped(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return out;
}

}  // namespace

bool CheckGroup(const std::string& group) {
    if (!platform::IsUtf8(group)) return false;
    for (const std::string& level : GroupLevels(group)) {
        if (level.empty() || level.size() > kGroupLevelChars || level == "." || level == "..") return false;
        // A line break in a name would end the Name line of its .directory file. The char is
        // unsigned so that the bytes of UTF-8 letters, 0x80 and up, do not compare as negative and
        // fail the test for control characters.
        for (unsigned char c : level)
            if (c < 0x20 || c == 0x7F || c == '/') return false;
    }
    return true;
}

int Prepare(const std::string& prefix) {
    const std::string program = kxinstall::ProgramFolderOf(prefix);
    const std::vector<std::string> folders = {prefix, prefix + "/lib", program};
    std::vector<bool> present;
    // Noted before MakeFolders, after which all three exist and the log could no longer tell which
    // ones the install made.
    for (const std::string& folder : folders) present.push_back(access(folder.c_str(), F_OK) == 0);
    kxinstall::TInstallLog log = PrefixLog(prefix);
    // The log lies in the program folder, so the folders are made without logging and entered
    // below, once it can be created. Folders above the prefix that had to be made are not entered.
    if (!MakeFolders(program, nullptr, {}) || !log.Create()) return THelperExit::kHelperFailed;
    for (size_t i = 0; i < folders.size(); ++i) LogFolder(log, folders[i], !present[i]);
    log.LogStart();
    log.LogString("main", "rootfolder", prefix);
    return PrepareServiceAccount(&log) ? THelperExit::kHelperDone : THelperExit::kHelperFailed;
}

int WriteRegistry(const std::string& prefix) {
    const std::string file = kxinstall::SystemRegistryFile();
    kxinstall::TInstallLog log = PrefixLog(prefix);
    const std::string folder = FolderOf(file);
    // With the folder itself as the start of logging, those above it are made if needed but not
    // logged.
    if (!MakeFolders(folder, &log, folder)) return THelperExit::kHelperFailed;
    const bool written =
        platform::IniFile(file).WriteString(platform::kMovraFaxKey, "Path", kxinstall::ProgramFolderOf(prefix));
    // Comes after the write, which may have created the file, and lets every user's programs read
    // the path. Its result does not change the exit.
    chmod(file.c_str(), 0644);
    return written ? THelperExit::kHelperDone : THelperExit::kHelperFailed;
}

int WriteSystemFiles(const std::string& prefix) {
    const std::string program = kxinstall::ProgramFolderOf(prefix);
    kxinstall::TInstallLog log = PrefixLog(prefix);
    bool ok = true;
    for (const kxinstall::TCupsLink& link : {kxinstall::CupsBackendLink(program), kxinstall::CupsFilterLink(program)}) {
        const std::string folder = FolderOf(link.link);
        const std::string temporary = link.link + ".kxnew";
        // symlink fails on a name that exists, so a leftover of an interrupted run has to go
        // first.
        unlink(temporary.c_str());
        // For the same reason the link is made under a temporary name; rename then replaces an
        // older link in one step, and a failure before it leaves the older one in place.
        const bool made = MakeFolders(folder, &log, folder) && symlink(link.target.c_str(), temporary.c_str()) == 0 &&
                          rename(temporary.c_str(), link.link.c_str()) == 0;
        log.LogBool("file", link.link, made);
        // A failure is remembered but does not stop the loop, so the remaining links and files are
        // still tried.
        ok = ok && made;
    }
    for (const kxinstall::TPrefixFile& file : kxinstall::PrefixFiles()) {
        // InstallMenus writes these, since they also have to be registered.
        if (file.kind == kxinstall::kPrefixFileMenu) continue;
        const std::string folder =
            file.kind == kxinstall::kPrefixFileAutostart ? kxinstall::SystemAutostartFolder() : kxinstall::PolkitActionsFolder();
        // `ok` stands last on purpose: placed first, an earlier failure would short-circuit and
        // this file would not be written.
        ok = MakeFolders(folder, &log, folder) &&
             WriteSystemFile(folder + "/" + file.name, kxinstall::ForPrefix(file.text, prefix), &log) && ok;
    }
    return ok ? THelperExit::kHelperDone : THelperExit::kHelperFailed;
}

int InstallMenus(const std::string& prefix, const std::string& group) {
    const std::string program = kxinstall::ProgramFolderOf(prefix);
    kxinstall::TInstallLog log = PrefixLog(prefix);
    // The entries of an earlier install leave the menu first: the group may have changed.
    if (const std::vector<std::string> old = LoggedMenuFiles(log); !old.empty()) {
        UninstallMenuFiles(old);
        // `old` is a list of its own, so taking keys out of the log does not disturb the loop.
        for (const std::string& key : old) log.LogDeleteKey("menu", key);
    }
    const std::string applications = prefix + "/share/applications";
    const std::string directories = prefix + "/share/desktop-directories";
    if (!MakeFolders(applications, &log, prefix)) return THelperExit::kHelperFailed;
    bool ok = true;
    std::vector<std::string> submenus, entries;
    for (const kxinstall::TPrefixFile& file : kxinstall::PrefixFiles()) {
        if (file.kind != kxinstall::kPrefixFileMenu) continue;
        entries.push_back(applications + "/" + file.name);
        ok = WriteSystemFile(entries.back(), kxinstall::ForPrefix(file.text, prefix), &log) && ok;
    }
    for (const TInternetEntry& entry : InternetEntries(program)) {
        entries.push_back(applications + "/" + entry.file);
        ok = WriteSystemFile(entries.back(), InternetEntryText(entry), &log) && ok;
    }
    // Without a group, `submenus` stays empty and the entries alone are handed to the tool.
    if (group != kxinstall::kNoGroup) {
        if (!MakeFolders(directories, &log, prefix)) return THelperExit::kHelperFailed;
        int level = 0;
        for (const std::string& name : GroupLevels(group)) {
            // The files are numbered from the outermost level: "Office\Fax" gives
            // movrafax-group1.directory named Office and movrafax-group2.directory named Fax. The
            // user's names thus never become file names.
            submenus.push_back(directories + "/movrafax-group" + std::to_string(++level) + ".directory");
            const std::string text = "[Desktop Entry]\nType=Directory\nName=" + DesktopEscaped(name) + "\nIcon=" + prefix +
                                     "/share/icons/hicolor/scalable/apps/movrafax.svg\n";
            ok = WriteSystemFile(submenus.back(), text, &log) && ok;
        }
    }
    // The folders xdg-desktop-menu puts the menu's files in, where the menu reads them whatever the
    // prefix: the merged menus of the system's configuration, and the entries and the groups of
    // the first system data folder (a system without a desktop may have none of them). Made here,
    // so that the uninstall knows them.
    const std::string merged = kxinstall::MergedMenusFolder();
    // Nothing is registered when a file could not be written; the log already has those that were.
    // Logging starts one level higher here, at the parent of the merged folder.
    if (!ok || !MakeFolders(merged, &log, FolderOf(merged))) return THelperExit::kHelperFailed;
    if (const std::vector<std::string> data = SystemDataFolders(); !data.empty()) {
        for (const char* kind : {"applications", "desktop-directories"})
            if (!MakeFolders(data.front() + "/" + kind, &log, data.front() + "/" + kind)) return THelperExit::kHelperFailed;
    }
    // xdg-desktop-menu wants the .directory files before the entries and nests each in the one
    // before it, so `submenus` must stay outermost first. --novendor turns off its demand for a
    // vendor prefix in the file names.
    std::vector<std::string> argv = {"xdg-desktop-menu", "install", "--mode", "system", "--novendor"};
    argv.insert(argv.end(), submenus.begin(), submenus.end());
    argv.insert(argv.end(), entries.begin(), entries.end());
    if (RunTool(argv) != 0) return THelperExit::kHelperFailed;
    // Entered only after the tool succeeded. LoggedMenuFiles reads these keys at the next install,
    // to take the entries out again.
    for (const std::string& path : submenus) log.LogBool("menu", path, true);
    for (const std::string& path : entries) log.LogBool("menu", path, true);
    return THelperExit::kHelperDone;
}

int InstallTypes(const std::string& prefix) {
    const std::string package = prefix + "/" + std::string(kxinstall::kMimePackage);
    struct stat st {};
    // lstat does not follow links, so a symbolic link in the package's place is refused, as is a
    // missing file.
    if (lstat(package.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return THelperExit::kHelperFailed;
    if (RunTool({"xdg-mime", "install", "--mode", "system", "--novendor", package}) != 0)
        return THelperExit::kHelperFailed;
    // Logged last, so a package the tool rejected gets no entry from this run.
    PrefixLog(prefix).LogBool("mime", package, true);
    return THelperExit::kHelperDone;
}

}  // namespace kxelevation
