// The installing user's part of an install, which the wizards do themselves, as the user: the
// data folder with the folders of [directory list] and the script's "#\" files, the desktop copy
// of the main program's menu entry, the user's default programs of the suite's file types, and
// the settings file movrafax.ini. Each is logged in the data folder's install.ini, which the
// uninstaller reads to take away exactly that.
#pragma once

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "install/common/install_log.h"

namespace kxinstall {

// The user's install log: install.ini of the data folder.
TInstallLog UserLog(const std::string& dataFolder, const std::string& programFolder);

// Makes the folder and the missing ones above it; those made are the user's alone (0700). True
// when it is there as a folder; `made` tells whether it was made now.
bool MakeUserFolder(const std::string& folder, bool* made = nullptr);

// CreateDirectoryList for the data folder: each "#\" folder of the script's [directory list],
// logged with its result, then each folder above it down to the data folder, logged "1".
void CreateDataFolders(const std::string& script, const std::string& dataFolder, TInstallLog& log);

// The copy of one "#\" target.
struct TDataCopy {
    std::string source;
    std::string target;
    bool done = false;
    bool missing = false;     // a [backup] source the setup folder lacks: skipped
    bool backupFailed = false;
    std::string backup;       // the saved copy, when one was made
    int64_t bytes = 0;
};

// The "#\" targets of the copy sections, copied from the setup folder (the rules of each
// section; a changed target of [backup] is saved into Backup/NNNNN of the data folder first),
// each logged in [file]. `onCopy` hears of each as it is done.
void CopyDataTargets(const std::string& setupFolder, const std::string& script, const std::string& dataFolder,
                     TInstallLog& log, const std::function<void(const TDataCopy&)>& onCopy);

// The user's desktop folder (xdg-user-dir DESKTOP; ~/Desktop without it).
std::string DesktopFolder();

// The desktop copy of the main program's entry of the prefix, executable, as desktops trust a
// launcher they are given; logged in [file]. False when the entry or the folder cannot be had.
bool InstallDesktopCopy(const std::string& prefix, TInstallLog& log);

// RemoveOldShortcuts: the menu entries an earlier install logged in [file] (the desktop copy)
// are deleted and leave the log; a folder logged for them goes too when it is left empty.
void RemoveOldShortcuts(TInstallLog& log);

// The chosen file types made the defaults of their programs' entries for this user (xdg-mime
// default), logged in [mimedefault] as type=entry; the types not chosen leave the log. Only the
// types offered and whose entry the prefix has.
void SetDefaultPrograms(const std::string& prefix, uint8_t choices, uint32_t versionCode, bool client,
                        TInstallLog& log);
// The user's defaults that [mimedefault] names, taken out of mimeapps.list again (a default
// another program set since stays); the section leaves the log.
void RemoveDefaultPrograms(TInstallLog& log);
// The user's mimeapps.list: $XDG_CONFIG_HOME (~/.config) + /mimeapps.list.
std::string UserMimeAppsFile();

// The keys the install writes into movrafax.ini, in one locked batch.
struct TInstallSettings {
    std::string productName;
    uint32_t versionCode = 0;
    std::string version;
    std::string buildDate;
    std::string language;
    std::string instructions;
    std::string affiliate = {};  // [User] Affiliate, written only when found
};
bool WriteInstallSettings(const std::string& dataFolder, const TInstallSettings& settings, TInstallLog& log);

// The affiliate code a downloaded setup carries in its file name ("<prefix>..._<code>.<ext>"): the
// first of `programNames` whose name, in upper case, begins with `prefix` and holds "_" gives the
// text after its first "_" up to the next "."; empty when none does.
std::string FindAffiliateCode(const std::string& prefix, const std::vector<std::string>& programNames);
// The file names the setup may have been started under: its own invocation name first, then the
// first argument of every running process of the user (a script's interpreter's, and the script's).
std::vector<std::string> RunningProgramNames(const std::string& ownInvocation);

// The settings reset of the repair: movrafax.ini anew with only the values that name the install
// and its received files (the counters kept while they are below 9999000).
bool ResetSettings(const std::string& dataFolder, const std::string& productName);

// What the user's part of an uninstall did with an entry of the log.
struct TUserRemoval {
    std::string path;
    bool deleted = false;
    bool left = false;  // outside the places the uninstaller knows: left as it is
};

// The user's part of an uninstall: the defaults, then the [file] entries below the data folder or
// the desktop folder (others reported and left), then the empty [folder] entries; with `all`, the
// whole data folder. The log goes when everything it names is done.
std::vector<TUserRemoval> UninstallUserPart(TInstallLog& log, const std::string& dataFolder, bool all,
                                            const std::function<void(const std::string&)>& onEntry);

}  // namespace kxinstall
