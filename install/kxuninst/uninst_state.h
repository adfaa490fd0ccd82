// The uninstall and repair wizard's state and its step table, without windows: the install it
// works on (the prefix of its own program folder, the user's data folder and settings) and the
// choices its pages store.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace kxuninst {

// Repair choices, link choices.
inline constexpr uint8_t kRepairTypes = 0x01;
inline constexpr uint8_t kRepairLinks = 0x02;
inline constexpr uint8_t kRepairSettings = 0x04;
inline constexpr uint8_t kLinkGroup = 0x1;
inline constexpr uint8_t kLinkDesktop = 0x2;

// The steps (0-6); the pages and actions of each depend on uninstall or repair.
inline constexpr int kStepChoice = 0;
inline constexpr int kStepMethod = 1;
inline constexpr int kStepRun = 2;        // the uninstall; the repair's file types
inline constexpr int kStepRepairLinks = 3;
inline constexpr int kStepRepairGroup = 4;
inline constexpr int kStepRepairRun = 5;
inline constexpr int kStepEnd = 6;

struct TUninstState {
    int step = kStepChoice;
    bool repair = false;
    bool deleteAll = false;
    uint8_t repairChoices = kRepairTypes | kRepairLinks | kRepairSettings;
    uint8_t linkChoices = 0x7;
    uint8_t associationChoices = 0x7F;
    std::string groupName;

    std::string programFolder;  // of the running uninstaller
    std::string prefix;
    std::string dataFolder;
    // From the user's movrafax.ini.
    std::string language = "Russian";
    bool client = false;
    std::string productName = "MovraFax";
    std::string version;
    uint32_t versionCode = 0;
    bool voice = false, noSchedule = false, network = false;

    // What the run did, for the last page: its errors and the helper's words, and, when it ended
    // early, the step and why.
    std::vector<std::string> runReport;
    std::string runFailure;

    std::string rootLog() const { return programFolder + "/install.ini"; }
};

// The start-up: the folders, the settings and the flags. False when the program folder has no
// install log (a package's uninstaller, say): nothing to undo.
bool ReadUninstStart(TUninstState& state, const std::string& programFolder);
// The language file of the settings' language: the data folder's, else the program folder's;
// empty for Russian.
std::string UninstLanguageFile(const TUninstState& state);

// The step the wizard shows after Back from `step` (BackBtnClick's rule).
int BackStep(const TUninstState& state, int step);

// FormatNameCaption: the format with its one "%s" filled; an "&" in the result doubled once, so
// that a caption shows it instead of underlining the next letter.
std::string FormatNameCaption(const std::string& format, const std::string& text);

}  // namespace kxuninst
