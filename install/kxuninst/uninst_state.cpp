/*
 * Fills the wizard's state at start-up and holds the rules that need no window. ReadUninstStart
 * goes from the program folder to the prefix, and from the data folder to the settings and flags;
 * the other functions work on the finished state.
 */
#include "install/kxuninst/uninst_state.h"

#include <unistd.h>

#include "client/common/text_utils.h"
#include "install/common/install_places.h"
#include "install/common/setup_script.h"
#include "platform/ini/ini.h"
#include "platform/registry/registry.h"

namespace kxuninst {

bool ReadUninstStart(TUninstState& state, const std::string& programFolder) {
    state.programFolder = kxinstall::NormalPath(programFolder);
    state.prefix = kxinstall::PrefixOfProgramFolder(state.programFolder);
    state.dataFolder = platform::GetMovraFolders(false).data;
    const auto settings = platform::IniFile(state.dataFolder + "/movrafax.ini").Snapshot();
    state.language = settings->ReadString("User", "Language", "Russian");
    state.client = settings->ReadInt("User", "Client", 0) != 0;
    state.productName = settings->ReadString("History", "ProductName", "MovraFax");
    state.version = settings->ReadString("History", "Version", "");
    state.versionCode = static_cast<uint32_t>(settings->ReadInt("History", "VersionCode", 0));
    // The fallback must come before the three flags below, which are taken from the bits of
    // versionCode.
    if (state.versionCode == 0) {
        // A user who never installed: the package's own code.
        state.versionCode = kxinstall::ReadSetupMain(state.programFolder + "/setup.ini").versionCode;
    }
    state.voice = state.versionCode & kxinstall::kPackageVoice;
    state.noSchedule = state.versionCode & kxinstall::kPackageNoSchedule;
    state.network = state.versionCode & kxinstall::kPackageNetwork;
    state.groupName = state.productName;
    // The state is filled in even when the result is false.
    return !state.prefix.empty() && access(state.rootLog().c_str(), F_OK) == 0;
}

std::string UninstLanguageFile(const TUninstState& state) {
    if (kx::SameText(state.language, "Russian")) return {};
    for (const std::string& folder : {state.dataFolder, state.programFolder}) {
        const std::string path = folder + "/" + state.language + ".lng";
        if (access(path.c_str(), R_OK) == 0) return path;
    }
    // With neither file readable the data folder's path is still returned, so a result that is not
    // empty does not prove that the file exists.
    return state.dataFolder + "/" + state.language + ".lng";
}

int BackStep(const TUninstState& state, int step) {
    // The checks run from the later step to the earlier, so one skip can lead to the next. From
    // step 3 without file types, step drops to 2 and the result is 1, the choice of repairs; with
    // file types the result is 2.
    if (step == kStepRepairGroup && !(state.repairChoices & kRepairLinks)) --step;
    if (step == kStepRepairLinks && !(state.repairChoices & kRepairTypes)) --step;
    return step - 1;
}

std::string FormatNameCaption(const std::string& format, const std::string& text) {
    std::string caption = kx::ReplacePercentS(format, {text});
    // In "A&B" the sign is at 1, so the result is "A" + "&" + "&B" = "A&&B"; a second "&" would
    // stay single.
    if (const size_t amp = caption.find('&'); amp != std::string::npos) caption = caption.substr(0, amp) + "&" + caption.substr(amp);
    return caption;
}

}  // namespace kxuninst
