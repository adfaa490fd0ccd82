// The files that name the install's prefix: menu entries, the engine controller's autostart entry
// and the polkit action of the privileged helper. Their templates hold @KX_PREFIX@ and come from
// the install rules (cmake/KxInstall.cmake), so every way of installing writes the same files.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kxinstall {

enum TPrefixFileKind {
    kPrefixFileMenu,       // share/applications of the prefix, registered in the system's menu
    kPrefixFileAutostart,  // the system's autostart folder
    kPrefixFilePolkit,     // polkit's folder of actions
};

struct TPrefixFile {
    TPrefixFileKind kind;
    const char* name;      // the file's name
    const char* text;      // the template
};

std::span<const TPrefixFile> PrefixFiles();
// The file of that name; null when the install has none (a program not built).
const TPrefixFile* FindPrefixFile(std::string_view name);
// The template written for `prefix`.
std::string ForPrefix(std::string_view text, std::string_view prefix);
// The types of an entry's MimeType line.
std::vector<std::string> EntryMimeTypes(std::string_view text);

// The names the suite's entries and the action have.
inline constexpr std::string_view kMainEntry = "movrafax.desktop";
inline constexpr std::string_view kUninstallEntry = "movrafax-kxuninst.desktop";
inline constexpr std::string_view kPolkitAction = "org.movrafax.kxelevation.policy";
inline constexpr std::string_view kAutostartEntry = "kxaview.desktop";
inline constexpr std::string_view kMimePackage = "share/mime/packages/movrafax.xml";

}  // namespace kxinstall
