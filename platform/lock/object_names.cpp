#include "platform/lock/object_names.h"

#include "platform/paths/runtime_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {
namespace {

constexpr std::string_view kGlobalPrefix = "Global\\";
constexpr std::string_view kLocalPrefix = "Local\\";
constexpr const char* kServiceFolder = "/run/movrafax";

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char a = text[i], b = prefix[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b + 32);
        if (a != b) return false;
    }
    return true;
}

bool IsPlainChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
}

// Letters, digits and "_-." stay; every other byte becomes %XX, and so does a leading dot, so
// that no name can climb out of its folder or hide.
std::string SafeName(std::string_view name) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (IsPlainChar(c) && !(i == 0 && c == '.')) {
            out += c;
        } else {
            const unsigned char u = static_cast<unsigned char>(c);
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 15];
        }
    }
    return out;
}

// The user part of shared-memory names: the test namespace when given, else the user id.
bool UserPart(std::string* part) {
    const char* ns = std::getenv("KX_NAMESPACE");
    if (ns && *ns) {
        for (const char* p = ns; *p; ++p)
            if (!IsPlainChar(*p) || *p == '.') return false;
        if (std::string_view(ns) == "global") return false;
        *part = ns;
    } else {
        *part = "u" + std::to_string(geteuid());
    }
    return true;
}

// The service-wide folder when it exists and is fit to share: a real folder that not everyone
// can write into.
std::string ServiceFolder() {
    const char* override = std::getenv("KX_SERVICE_RUNTIME_DIR");
    std::string folder = override && *override ? override : kServiceFolder;
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || (st.st_mode & S_IWOTH)) return {};
    return folder;
}

bool MakeSubfolder(const std::string& folder, int* error) {
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        if (error) *error = errno;
        return false;
    }
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
        (st.st_mode & 077)) {
        if (error) *error = EACCES;
        return false;
    }
    return true;
}

}  // namespace

// Shared-memory names: "/movrafax.<user>.<name>" for this user's objects, "/movrafax.<user>+global.<name>"
// for its fallback "Global\" objects, "/movrafax.global.<name>" service-wide. A safe name and the
// user part hold no "+", so the three never meet.
bool ResolveObjectName(std::string_view name, ObjectPlace* place, int* error) {
    bool global = false;
    if (StartsWithNoCase(name, kGlobalPrefix)) {
        global = true;
        name.remove_prefix(kGlobalPrefix.size());
    } else if (StartsWithNoCase(name, kLocalPrefix)) {
        name.remove_prefix(kLocalPrefix.size());
    }
    std::string user;
    if (name.empty() || name.find('\\') != std::string_view::npos || !UserPart(&user)) {
        if (error) *error = EINVAL;
        return false;
    }
    place->fileName = SafeName(name);
    const char* testNamespace = std::getenv("KX_NAMESPACE");
    const bool testing = testNamespace && *testNamespace;
    if (global) {
        std::string service = ServiceFolder();
        if (!service.empty()) {
            place->folder = service;
            place->shmName = (testing ? "/movrafax." + user + "+service." : std::string("/movrafax.global.")) +
                             place->fileName;
            place->mode = 0660;
            place->serviceWide = true;
            return true;
        }
    }
    std::string runtime = RuntimeFolder();
    if (runtime.empty()) {
        if (error) *error = EACCES;
        return false;
    }
    if (global) {
        runtime += "/global";
        if (!MakeSubfolder(runtime, error)) return false;
    }
    place->folder = runtime;
    place->shmName = "/movrafax." + user + (global ? "+global." : ".") + place->fileName;
    place->mode = 0600;
    place->serviceWide = false;
    return true;
}

}  // namespace platform
