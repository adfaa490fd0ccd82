/*
 * Path lookups try the spelling given first and read the parent folder only when that fails, so
 * the usual case costs one query. SubfolderPath and SubfolderFilePath share OtherSpellings for the
 * candidates and ChooseFolder for the fallback. Nothing is remembered between calls, so a folder
 * made or renamed meanwhile counts at the next one.
 */
#include "platform/paths/data_folders.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace platform {
namespace {

std::string WithSlash(std::string_view folder) {
    std::string text(folder);
    // An empty folder stays empty and so means the current directory; a slash added to it would
    // mean the root.
    if (!text.empty() && text.back() != '/') text += '/';
    return text;
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Exists(const std::string& path) {
    struct stat st {};
    // lstat also finds a link whose target is gone, so such an entry still settles which folder is
    // taken.
    return lstat(path.c_str(), &st) == 0;
}

bool SameNameNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // Folds A to Z only; bytes of other letters must match exactly.
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
               return lower(x) == lower(y);
           });
}

// The folders of `parent` named `name` in another spelling than the one given, in name order so
// that every process picks the same one.
std::vector<std::string> OtherSpellings(const std::string& parent, std::string_view name) {
    std::vector<std::string> found;
    std::error_code ec;
    // An empty path cannot be opened, hence "."; a parent that cannot be read gives an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(parent.empty() ? "." : parent, ec)) {
        const std::string entryName = entry.path().filename().string();
        // The name is compared first, so only matching entries are asked whether they are folders;
        // a plain file "service" is passed over.
        if (entryName != name && SameNameNoCase(entryName, name) && entry.is_directory(ec))
            found.push_back(entryName);
    }
    // Byte order puts capitals first: "SERVICE" comes before "service".
    std::sort(found.begin(), found.end());
    return found;
}

// The folder spelt as given when it exists or no other spelling does, else the first other one.
std::string ChooseFolder(const std::string& base, std::string_view name, const std::vector<std::string>& others) {
    const std::string given = base + std::string(name) + "/";
    return others.empty() || IsFolder(given) ? given : base + others.front() + "/";
}

}  // namespace

std::string SubfolderPath(std::string_view parent, std::string_view name) {
    const std::string base = WithSlash(parent);
    if (IsFolder(base + std::string(name))) return base + std::string(name) + "/";
    return ChooseFolder(base, name, OtherSpellings(base, name));
}

std::string SubfolderFilePath(std::string_view parent, std::string_view name, std::string_view file) {
    const std::string base = WithSlash(parent);
    const std::string given = base + std::string(name) + "/" + std::string(file);
    // The file decides before the folder does: with Service/ lacking it and service/ holding it,
    // the path in service/ is returned although Service/ exists.
    if (Exists(given)) return given;
    const std::vector<std::string> others = OtherSpellings(base, name);
    for (const std::string& other : others) {
        std::string path = base + other + "/" + std::string(file);
        if (Exists(path)) return path;
    }
    return ChooseFolder(base, name, others) + std::string(file);
}

bool MakeMissingFolders(std::string_view path) {
    if (path.empty()) return false;
    const std::string folder(path);
    std::error_code error;
    // The error is dropped because the check below decides, so a folder that another process made
    // first counts as success.
    std::filesystem::create_directories(folder, error);
    return IsFolder(folder);
}

std::string LanguageFilePath(std::string_view dataFolder, std::string_view programFolder, std::string_view language) {
    // The name becomes part of a path, so "../x" would lead out of both folders.
    if (language.empty() || language.find('/') != std::string_view::npos || language == "." || language == "..")
        return {};
    const std::string file = std::string(language) + ".lng";
    for (std::string_view folder : {dataFolder, programFolder}) {
        // An empty folder would make IsFile look in the current directory.
        if (folder.empty()) continue;
        const std::string base = WithSlash(folder);
        if (IsFile(base + file)) return base + file;
        std::vector<std::string> others;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
            const std::string name = entry.path().filename().string();
            if (SameNameNoCase(name, file) && entry.is_regular_file(ec)) others.push_back(name);
        }
        std::sort(others.begin(), others.end());
        // Any spelling in the data folder wins over an exact one in the program folder.
        if (!others.empty()) return base + others.front();
    }
    return {};
}

std::string LocaleLanguageName() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // The first variable with a value decides alone: LC_ALL=C with LANG=ru_RU.UTF-8 gives
        // "English".
        if (!value || !*value) continue;
        const std::string_view locale(value);
        // "ru" and "ru_RU.UTF-8" match, a longer word such as "run" does not; the size test comes
        // first so that locale[2] exists.
        return locale.size() >= 2 && SameNameNoCase(locale.substr(0, 2), "ru") &&
                       (locale.size() == 2 || locale[2] == '_' || locale[2] == '.' || locale[2] == '@')
                   ? "Russian"
                   : "English";
    }
    return "English";
}

}  // namespace platform
