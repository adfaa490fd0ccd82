/*
 * Holds the file, log and tool steps that the helper's actions have in common. Standard output
 * carries the lines of Say, so RunTool passes what a tool prints to standard error instead.
 * MakeFolders learns from mkdir whether a folder is new, and LogFolder decides from that whether
 * the log's entry may change. UninstallMenuFiles runs the desktop tool first and then clears the
 * defaults lists in the folders SystemDataFolders finds.
 */
#include "install/kxelevation/helper_files.h"

#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "client/common/record_file.h"
#include "install/common/helper_protocol.h"
#include "install/common/install_places.h"
#include "platform/process/run_command.h"

namespace kxelevation {
namespace {

// Long enough for update-mime-database over the system's whole database.
constexpr int kToolLimitMs = 300000;

}  // namespace

void Say(std::string_view kind, std::string_view path, int64_t bytes) {
    std::printf("%s\n", kxinstall::HelperLine(kind, path, bytes).c_str());
    // Standard output to a pipe is buffered in blocks; unflushed, the lines would reach a reader
    // late.
    std::fflush(stdout);
}

bool MakeFolders(const std::string& folder, kxinstall::TInstallLog* log, std::string_view loggedFrom) {
    std::vector<std::string> chain;
    // Searching from 1 skips the root's slash: "/opt/a/b" gives "/opt", "/opt/a" and "/opt/a/b".
    // An empty `folder` gives one empty path, for which mkdir fails, so the result is false.
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        chain.push_back(folder.substr(0, slash));
        if (slash == std::string::npos) break;
    }
    for (const std::string& path : chain) {
        // Trying mkdir first tells for certain who made the folder. EEXIST also comes for a plain
        // file, so stat decides; it follows links, and a link to a folder passes.
        const bool made = mkdir(path.c_str(), 0755) == 0;
        struct stat st {};
        if (!made && (errno != EEXIST || stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) return false;
        // The umask may have cut mkdir's mode. A folder that was already there keeps its own.
        if (made) chmod(path.c_str(), 0755);
        if (log && !loggedFrom.empty() && kxinstall::IsInside(path, loggedFrom)) LogFolder(*log, path, made);
    }
    return true;
}

void LogFolder(kxinstall::TInstallLog& log, const std::string& folder, bool made) {
    // A second run finds the "1" of the first and writes nothing. A folder logged "0" that has
    // since vanished and is made again becomes "1".
    if (made || log.ReadString("folder", folder).empty()) log.LogBool("folder", folder, made);
}

bool WriteSystemFile(const std::string& path, std::string_view text, kxinstall::TInstallLog* log) {
    // The mode is set after the replacement, on the new file; a failed chmod counts as a failed
    // write.
    const bool written = kx::ReplaceFileAtomically(path, text) && chmod(path.c_str(), 0644) == 0;
    if (log) log->LogBool("file", path, written);
    return written;
}

int RunTool(const std::vector<std::string>& argv) {
    platform::CommandOutput output;
    const int code = platform::RunCommand(argv, &output, kToolLimitMs);
    // Apart from the report on standard output.
    std::fputs(output.out.c_str(), stderr);
    std::fputs(output.err.c_str(), stderr);
    return code;
}

kxinstall::TInstallLog PrefixLog(const std::string& prefix) {
    const std::string program = kxinstall::ProgramFolderOf(prefix);
    return kxinstall::TInstallLog(program + "/install.ini", program);
}

std::vector<std::string> LoggedMenuFiles(const kxinstall::TInstallLog& log) {
    std::vector<std::string> directories, entries;
    for (const std::string& key : log.Keys("menu"))
        (key.ends_with(".directory") ? directories : entries).push_back(key);
    directories.insert(directories.end(), entries.begin(), entries.end());
    return directories;
}

std::vector<std::string> SystemDataFolders() {
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    std::vector<std::string> folders;
    std::istringstream in(list);
    // Empty and relative parts are skipped: "/usr/share::data" gives "/usr/share" alone. The order
    // is kept, as InstallMenus uses the first folder.
    for (std::string folder; std::getline(in, folder, ':');)
        if (!folder.empty() && folder.front() == '/') folders.push_back(folder);
    return folders;
}

namespace {

// Takes `entries` out of the values of a defaults.list; a type left without any loses its line, a
// file left without any type goes.
void RemoveDefaults(const std::string& file, const std::vector<std::string>& entries) {
    std::ifstream in(file);
    if (!in) return;
    std::string out;
    bool changed = false, any = false;
    for (std::string line; std::getline(in, line);) {
        const size_t equals = line.find('=');
        // Section headers and lines without "=" are copied but do not set `any`, so a list with
        // nothing but its header left is deleted.
        if (equals != std::string::npos && !line.starts_with("[")) {
            std::string kept;
            std::istringstream values(line.substr(equals + 1));
            // With a.desktop to be removed, "text/x=a.desktop;b.desktop;" becomes
            // "text/x=b.desktop".
            for (std::string entry; std::getline(values, entry, ';');) {
                if (entry.empty()) continue;
                if (std::find(entries.begin(), entries.end(), entry) != entries.end()) changed = true;
                else kept += (kept.empty() ? "" : ";") + entry;
            }
            if (kept.empty()) continue;
            line = line.substr(0, equals + 1) + kept;
            any = true;
        }
        out += line + "\n";
    }
    // A list that named none of the entries stays untouched, even if it held a type without a
    // value.
    if (!changed) return;
    if (any) WriteSystemFile(file, out, nullptr);
    else unlink(file.c_str());
}

}  // namespace

int UninstallMenuFiles(const std::vector<std::string>& files) {
    std::vector<std::string> argv = {"xdg-desktop-menu", "uninstall", "--mode", "system", "--novendor"};
    std::vector<std::string> entries;
    for (const std::string& file : files) {
        // Without a slash, rfind gives npos and npos + 1 is 0, so a bare name is kept whole.
        const std::string name = file.substr(file.rfind('/') + 1);
        argv.push_back(name);
        if (name.ends_with(".desktop")) entries.push_back(name);
    }
    // The lists are cleaned whatever this returns; the caller gets the tool's code.
    const int code = RunTool(argv);
    for (const std::string& folder : SystemDataFolders()) RemoveDefaults(folder + "/applications/defaults.list", entries);
    return code;
}

std::string OwningPackage(const std::string& path) {
    platform::CommandOutput output;
    if (platform::RunCommand({"dpkg-query", "-S", path}, &output, kToolLimitMs) != 0) return {};
    // "package[, package]: path" for each match; a path of the search's own is taken as it stands.
    std::istringstream lines(output.out);
    for (std::string line; std::getline(lines, line);) {
        // The path is compared in full because dpkg-query takes its argument as a pattern. Several
        // owners come back as one string, "a, b". Diversion lines name no owner.
        const size_t colon = line.find(": ");
        if (colon != std::string::npos && line.substr(colon + 2) == path && !line.starts_with("diversion "))
            return line.substr(0, colon);
    }
    return {};
}

std::string FolderOf(std::string_view path) {
    const size_t slash = path.rfind('/');
    // "/file" gives "/" rather than an empty string; a path without a slash comes back unchanged.
    return slash == 0 ? "/" : std::string(path.substr(0, slash));
}

}  // namespace kxelevation
