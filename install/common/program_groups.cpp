/*
 * Collects group names by scanning desktop-directories in each folder that DataFolders returns.
 * Missing folders and files without a name simply add nothing.
 */
#include "install/common/program_groups.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace kxinstall {

std::vector<std::string> DataFolders() {
    std::vector<std::string> folders;
    const char* home = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME counts as unset, and HOME is used instead; with neither, the user's
    // folder is left out.
    if (home && home[0] == '/') folders.emplace_back(home);
    else if (const char* h = std::getenv("HOME")) folders.push_back(std::string(h) + "/.local/share");
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    const std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    // Empty and relative parts are skipped: "/a::b:/c" gives /a and /c.
    for (size_t start = 0; start <= list.size();) {
        const size_t colon = std::min(list.find(':', start), list.size());
        if (colon > start && list[start] == '/') folders.push_back(list.substr(start, colon - start));
        start = colon + 1;
    }
    return folders;
}

std::vector<std::string> ListProgramGroups() {
    std::vector<std::string> groups;
    std::error_code error;
    for (const std::string& folder : DataFolders()) {
        // With the error code, a folder that cannot be opened gives an empty range instead of an
        // exception.
        for (const auto& entry : std::filesystem::directory_iterator(folder + "/desktop-directories", error)) {
            if (entry.path().extension() != ".directory") continue;
            std::ifstream file(entry.path());
            for (std::string line; std::getline(file, line);) {
                // Translated keys such as "Name[ru]=" do not match; the first plain Name ends the
                // search in this file.
                if (line.rfind("Name=", 0) != 0) continue;
                groups.push_back(line.substr(5));
                break;
            }
        }
    }
    // unique() drops neighbours only, so the sort has to come first.
    std::sort(groups.begin(), groups.end());
    groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
    return groups;
}

}  // namespace kxinstall
