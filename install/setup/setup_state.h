// The setup wizard's state and its step table, without windows: what the start-up reads from the
// setup folder, what each page stores, which steps apply, and the texts the folder page computes.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "install/common/setup_script.h"

namespace kxsetup {

enum class TSetupStep {
    kWelcome,
    kInstallType,  // the network package's only
    kAgreement,
    kFolder,
    kVersionWarning,
    kShortcuts,
    kProgramGroup,
    kFileTypes,
    kSummary,
    kInstall,
    kFinishActions,
};

// Link choices, finish choices.
inline constexpr uint8_t kLinkGroup = 0x1;
inline constexpr uint8_t kLinkDesktop = 0x2;
inline constexpr uint8_t kLinkQuickLaunch = 0x4;
inline constexpr uint8_t kFinishOpenGroup = 0x1;
inline constexpr uint8_t kFinishStartProgram = 0x2;

struct TSetupState {
    TSetupStep step = TSetupStep::kWelcome;
    int direction = +1;
    bool updateMode = false;
    std::string language = "Russian";
    std::string setupFolder;  // the running program's folder, without a trailing "/"
    kxinstall::TSetupMain main;
    bool network = false, voice = false, noSchedule = false;
    bool client = false;
    std::string licenceFile, instructionsFile;
    std::string prefix;      // the install's prefix; its program folder is prefix/lib/movrafax
    std::string dataFolder;  // the installing user's
    uint32_t installedVersionCode = 0;
    std::string installedName;  // the installed package's name and version
    bool continueFlag = true;
    uint8_t linkChoices = kLinkGroup | kLinkDesktop | kLinkQuickLaunch;
    std::string groupName;
    uint8_t associationChoices = 0x7F;
    uint8_t finishChoices = kFinishOpenGroup | kFinishStartProgram;
    // What the install did, for the finish page: a line for each step that failed or said more
    // than that it was done, and, when it ended early, the step and why.
    std::vector<std::string> runReport;
    std::string runFailure;

    std::string script() const;
    std::string programFolder() const;
};

// The wizard's start-up: the script's [main] of the setup folder, the package flags, the default
// prefix (the program folder registered, else /opt + InstallPath) and the user's data folder.
// False when the script names no product or version.
bool ReadSetupStart(TSetupState& state, const std::string& setupFolder);

// Whether the step's page is shown (or its action run).
bool StepApplies(TSetupStep step, const TSetupState& state);
// The step after `step` in `direction`, passing over the steps that do not apply.
TSetupStep MoveStep(TSetupStep step, int direction, const TSetupState& state);

// The language list of the first page: "Russian" when the script's language is, then the base
// name of each .lng of the setup folder with a capital first letter; sorted.
std::vector<std::string> LanguageList(const TSetupState& state);
// The item selected at first: the locale's language (Russian for ru, else English when the
// list has it), else the script's language, else the first.
std::string PreselectedLanguage(const std::vector<std::string>& list, const std::string& scriptLanguage);
// The language file of a language of the list; empty for the built-in texts.
std::string LanguageFile(const TSetupState& state, const std::string& language);

// Leaving the folder page: the prefix typed, the data folder, and the package installed there.
void ChooseFolder(TSetupState& state, const std::string& typed);

// A size as the folder page writes it: megabytes, a point and the first digit after it.
std::string MegabyteText(uint64_t bytes);
// The free bytes of the file system that holds `path` (or its nearest existing folder); -1 when
// none is found.
int64_t FreeSpace(const std::string& path);

}  // namespace kxsetup
