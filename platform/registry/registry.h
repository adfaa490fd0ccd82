// The stand-in for the registry key of the suite (SOFTWARE\Movra\MovraFax, values Path and
// DataPath) and for any other key the system reads or writes: INI files whose sections are key
// paths and whose keys are value names, both compared without regard to case.
//
// Two files: the system's /etc/movrafax/registry.ini (written by the installer only) and the
// user's $XDG_CONFIG_HOME/movrafax/registry.ini ($HOME/.config when unset). A value in the user's
// file wins; writes go to the user's file, never to the system's. KX_REGISTRY_FILE names one file
// that takes the place of both, so tests run in a temporary folder.
#pragma once

#include <string>
#include <string_view>

namespace platform {

inline constexpr std::string_view kMovraFaxKey = "SOFTWARE\\Movra\\MovraFax";

class Registry {
public:
    // An empty system file name means none.
    Registry(std::string systemFile, std::string userFile)
        : systemFile_(std::move(systemFile)), userFile_(std::move(userFile)) {}

    // The files this process uses (see above).
    static Registry ForThisProcess();

    // The value's text; empty when the key or value is absent.
    std::string ReadString(std::string_view keyPath, std::string_view valueName) const;
    bool HasValue(std::string_view keyPath, std::string_view valueName) const;

    // Writes the value into the user's file, creating the file and its folder when missing. An
    // empty value name is refused (the stand-in has no keys without values). False with the errno
    // in `error` on failure.
    bool WriteString(std::string_view keyPath, std::string_view valueName, std::string_view text,
                     int* error = nullptr) const;

    const std::string& systemFile() const { return systemFile_; }
    const std::string& userFile() const { return userFile_; }

private:
    std::string systemFile_;
    std::string userFile_;
};

// Registry::ForThisProcess().ReadString / WriteString.
std::string ReadRegString(std::string_view keyPath, std::string_view valueName);
bool WriteRegString(std::string_view keyPath, std::string_view valueName, std::string_view text,
                    int* error = nullptr);

// The system's file, which only the installer writes: KX_REGISTRY_FILE when set, else
// /etc/movrafax/registry.ini.
std::string SystemRegistryFile();

// The service's data folder: KX_SERVICE_DATA_DIR when set (tests), else /var/lib/movrafax.
std::string ServiceDataFolder();

// The suite's program and data folders: Path and DataPath of the suite's key when set, else the
// defaults: the folder of the running program (the prefix's lib/movrafax, wherever it was
// installed) for programs; $XDG_DATA_HOME/movrafax ($HOME/.local/share/movrafax) for data, the
// service's data folder in service mode. Without a trailing "/"; nothing is created.
struct MovraFolders {
    std::string program;
    std::string data;
};
MovraFolders GetMovraFolders(bool serviceMode);

}  // namespace platform
