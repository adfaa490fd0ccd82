// The privileged helper kxelevation as its callers see it: the names of its actions, its exit
// codes, and the lines it writes to its standard output as it works, which the wizards read to
// show the progress and the files that could not be copied or deleted.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>

namespace kxinstall {

// The helper's file name in a program folder.
inline constexpr std::string_view kHelperName = "kxelevation";

// Actions of the installer and the uninstaller (the printer and service actions are the
// helper's own: printer-install, printer-delete, printer-reinstall, service-install,
// service-install-auto, service-remove).
inline constexpr std::string_view kActionPrepare = "prepare";              // PREFIX
inline constexpr std::string_view kActionRegistry = "registry";            // PREFIX
inline constexpr std::string_view kActionInstallFiles = "install-files";   // SETUPFOLDER PREFIX
inline constexpr std::string_view kActionSystemFiles = "system-files";     // PREFIX
inline constexpr std::string_view kActionMenusInstall = "menus-install";   // PREFIX GROUP
inline constexpr std::string_view kActionTypesInstall = "types-install";   // PREFIX
inline constexpr std::string_view kActionSetup = "setup";                  // SETUPFOLDER PREFIX GROUP
inline constexpr std::string_view kActionUninstall = "uninstall";          // PREFIX
inline constexpr std::string_view kActionUninstallAll = "uninstall-all";   // PREFIX
inline constexpr std::string_view kActionPrinterInstall = "printer-install";
inline constexpr std::string_view kActionPrinterDelete = "printer-delete";
inline constexpr std::string_view kActionServiceInstall = "service-install";
inline constexpr std::string_view kActionServiceInstallAuto = "service-install-auto";
inline constexpr std::string_view kActionServiceRemove = "service-remove";
inline constexpr std::string_view kActionServiceStartType = "service-start-type";  // auto|demand
// The engine's service, as the unit is named.
inline constexpr std::string_view kEngineService = "KxDrv32";
// A program group of "-" is none: the entries go into the menu's categories.
inline constexpr std::string_view kNoGroup = "-";

enum THelperExit : int {
    kHelperDone = 0,
    kHelperFailed = 1,
    kHelperUsage = 2,    // no such action, or the wrong number of arguments
    kHelperRefused = 3,  // an argument failed its check; nothing was changed
};

// Kinds of the lines "<kind> <path>" ("copied <bytes> <path>").
inline constexpr std::string_view kLineCopied = "copied";
inline constexpr std::string_view kLineCopyFailed = "copy-failed";
inline constexpr std::string_view kLineMissing = "missing";          // a [backup] source is not there
inline constexpr std::string_view kLineBackupFailed = "backup-failed";
inline constexpr std::string_view kLineDeleted = "deleted";
inline constexpr std::string_view kLineDeleteFailed = "delete-failed";
inline constexpr std::string_view kLineLeft = "left";                // a log entry outside the known places
inline constexpr std::string_view kLineFolder = "folder";            // a folder removed
inline constexpr std::string_view kLineStage = "stage";              // a step of an action begins: its name
inline constexpr std::string_view kLinePackaged = "packaged";        // a file of an installed package, left alone

struct THelperLine {
    std::string kind;
    int64_t bytes = -1;
    std::string path;
};

std::string HelperLine(std::string_view kind, std::string_view path, int64_t bytes = -1);
// A line of another form reads as a kind without a path.
THelperLine ParseHelperLine(std::string_view line);

}  // namespace kxinstall
