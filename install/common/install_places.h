// Where an install of the suite puts things: the program folder under the prefix, the checks a
// prefix passes before the privileged helper works in it, and the system's folders of the
// registrations the install writes (each can be moved for tests by an environment variable;
// pkexec clears the environment, so the helper it runs always takes the system's).
#pragma once

#include <string>
#include <string_view>

namespace kxinstall {

// The program folder below a prefix.
inline constexpr std::string_view kProgramSubfolder = "lib/movrafax";
// The setup wizard's default prefix, the twin of the Program Files folder and InstallPath.
inline constexpr std::string_view kDefaultPrefix = "/opt/movrafax";

std::string ProgramFolderOf(std::string_view prefix);
// The prefix of a program folder ending in /lib/movrafax; empty for any other folder.
std::string PrefixOfProgramFolder(std::string_view programFolder);

// The path with "." and empty components gone and ".." taken back; empty when it is not absolute
// or climbs above "/". No trailing "/" (except "/" itself).
std::string NormalPath(std::string_view path);
// True when `path` is `folder` or lies below it (both normal).
bool IsInside(std::string_view path, std::string_view folder);

// A prefix the helper installs into: an absolute normal path of letters, digits and "/._+-" that
// is not "/", /usr, /etc, /home, a user's home or a parent of one, whose existing folders are
// folders (not links) of root that nobody else may write (a sticky folder such as /tmp may be
// crossed). False with the reason in `why`.
bool CheckPrefix(std::string_view prefix, std::string* why);

// The next numbered folder below `folder` (not made): the largest number there plus one, five
// digits ("00001" the first).
std::string NextNumberedFolder(const std::string& folder);

// CUPS's folder of filters and backends: CUPS_SERVERBIN, as CUPS's own tools take it, else
// /usr/lib/cups.
std::string CupsServerBin();
// The first folder of XDG_CONFIG_DIRS, else /etc/xdg.
std::string SystemConfigFolder();
// Its autostart folder.
std::string SystemAutostartFolder();
// Its folder of the menus xdg-desktop-menu merges into the main menu.
std::string MergedMenusFolder();
// The one folder polkit reads its actions from: KX_POLKIT_ACTIONS_DIR, else
// /usr/share/polkit-1/actions.
std::string PolkitActionsFolder();

// The system registry file of the registry stand-in (KX_REGISTRY_FILE when set, which stands for
// both of its files).
std::string SystemRegistryFile();

// The links CUPS runs the fax printer's filter and backend through, and their targets in the
// program folder.
struct TCupsLink {
    std::string link;
    std::string target;
};
TCupsLink CupsBackendLink(std::string_view programFolder);
TCupsLink CupsFilterLink(std::string_view programFolder);

}  // namespace kxinstall
