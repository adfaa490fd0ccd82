/*
 * Finds the program folder and wraps the dynamic loader, so that a library is held by one
 * SharedLibrary and its exports are looked up by name. Load and LoadSystem first drop the library
 * held before, even if the new one then fails to load. path_ outlives a failed load and an Unload,
 * so later messages can still name the library.
 */
#include "platform/binder/binder.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace platform {

std::string ProgramFolder() {
    if (const char* folder = std::getenv("KX_PROGRAM_DIR"); folder && *folder) return folder;
    char path[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned count.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    std::string exe(path, static_cast<size_t>(n));
    const size_t slash = exe.rfind('/');
    // A program directly in the root, such as "/prog", gives "/"; otherwise the slash is cut off
    // too, and "/opt/bin/prog" gives "/opt/bin".
    return slash == 0 ? "/" : exe.substr(0, slash);
}

bool KeepLibraryLoaded(const void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0 || !info.dli_fname || !*info.dli_fname) return false;
    // RTLD_NOLOAD only finds a library already in the process, and RTLD_NODELETE marks it to stay.
    void* handle = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    if (!handle) return false;
    dlclose(handle);  // the mark stays with the library
    return true;
}

std::string SharedLibraryFileName(std::string_view name) { return "lib" + std::string(name) + ".so"; }

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept : handle_(other.handle_), path_(std::move(other.path_)) {
    other.handle_ = nullptr;
}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
    if (this != &other) {
        Unload();
        handle_ = other.handle_;
        path_ = std::move(other.path_);
        other.handle_ = nullptr;
    }
    return *this;
}

bool SharedLibrary::Load(std::string_view file, std::string* error) {
    Unload();
    // Never the loader's search path: a library of ours comes from the program folder only.
    path_ = file.find('/') == std::string_view::npos ? ProgramFolder() + "/" + std::string(file) : std::string(file);
    handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_ && error) {
        const char* why = dlerror();
        *error = why ? why : path_ + ": cannot be loaded";
        // When a dependency is missing, the loader's message may name only that, so the library
        // asked for is put in front.
        if (error->find(path_) == std::string::npos) *error = path_ + ": " + *error;
    }
    return handle_ != nullptr;
}

bool SharedLibrary::LoadSystem(std::string_view soname, std::string* error) {
    Unload();
    path_ = std::string(soname);
    handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle_ && error) {
        const char* why = dlerror();
        *error = why ? why : path_ + ": cannot be loaded";
    }
    return handle_ != nullptr;
}

void SharedLibrary::Unload() {
    if (handle_) dlclose(handle_);
    handle_ = nullptr;
}

void* SharedLibrary::Symbol(std::string_view exportName, std::string* error) const {
    // The handle is tested first because dlsym takes a null handle as a search through the whole
    // process, which could find a function of the same name elsewhere.
    void* address = handle_ ? dlsym(handle_, std::string(exportName).c_str()) : nullptr;
    if (!address && error)
        *error = std::string(exportName) + ": no such export in " + (path_.empty() ? "(no library)" : path_);
    return address;
}

// Goes on after a missing export, so that one call lists them all in table order.
bool SharedLibrary::BindAll(std::span<const Export> exports, std::vector<std::string>* missing) const {
    bool all = true;
    for (const Export& e : exports) {
        *e.slot = Symbol(e.name);
        if (!*e.slot) {
            all = false;
            if (missing) missing->push_back(e.name);
        }
    }
    return all;
}

}  // namespace platform
