// Shared libraries of the suite loaded at run time and their exports bound by name, as the
// desktop programs and the engine do: a missing library or export is reported by its name.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The program folder, where the suite's programs and shared libraries sit side by side: the
// folder of the running executable, or KX_PROGRAM_DIR when set (tests). No trailing "/".
std::string ProgramFolder();

// The file name of one of the suite's libraries: "kxcore32" gives "libkxcore32.so".
std::string SharedLibraryFileName(std::string_view name);

// Keeps the shared library that holds `address` (a function or object of its own) in the process
// until it ends: unloading it does nothing from then on, and its static objects end at exit. For
// a library whose own threads load other libraries and are waited for when it ends: an unload
// holds the loader's lock while the library's objects end, so the two would wait for each other.
// False when `address` is in no library loaded at run time (the program itself, say).
bool KeepLibraryLoaded(const void* address);

class SharedLibrary {
public:
    SharedLibrary() = default;
    ~SharedLibrary() { Unload(); }
    SharedLibrary(SharedLibrary&& other) noexcept;
    SharedLibrary& operator=(SharedLibrary&& other) noexcept;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Loads `file`, a bare file name from the program folder or a path as given, binding all its
    // symbols now. False with a message that names the library (and what it lacks) in `error`.
    bool Load(std::string_view file, std::string* error = nullptr);
    // Loads a library of the system by its versioned file name ("libasound.so.2") from the
    // loader's search path, for a part of the layer that needs it only when used: a program that
    // never uses the part never loads the library. It stays in the process once loaded.
    bool LoadSystem(std::string_view soname, std::string* error = nullptr);
    void Unload();
    bool loaded() const { return handle_ != nullptr; }
    const std::string& path() const { return path_; }

    // The address of an export, or null with "<export>: no such export in <library>" in `error`.
    void* Symbol(std::string_view exportName, std::string* error = nullptr) const;

    template <class Function>
    Function* Bind(std::string_view exportName, std::string* error = nullptr) const {
        return reinterpret_cast<Function*>(Symbol(exportName, error));
    }

    // One row of a binding table: the export's name and the pointer it fills.
    struct Export {
        const char* name;
        void** slot;
    };
    template <class Function>
    static Export Slot(const char* name, Function*& pointer) {
        return {name, reinterpret_cast<void**>(&pointer)};
    }

    // Binds every row; a missing export leaves its pointer null and its name in `missing`. True
    // when all were bound.
    bool BindAll(std::span<const Export> exports, std::vector<std::string>* missing = nullptr) const;

private:
    void* handle_ = nullptr;
    std::string path_;
};

}  // namespace platform
