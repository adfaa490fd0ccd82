/*
 * Holds the wizard's decisions apart from its windows, as functions over one shared TSetupState.
 * ReadSetupStart fills the state from the setup script, and ChooseFolder later records the prefix
 * and the package found there. StepApplies and MoveStep read those results to choose the next
 * page, so the state has to be up to date before a move. The language functions work on the .lng
 * files of the setup folder.
 */
#include "install/setup/setup_state.h"

#include <dirent.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cctype>

#include "client/common/lang_unit.h"
#include "client/common/text_utils.h"
#include "install/common/install_places.h"
#include "platform/ini/ini.h"
#include "platform/registry/registry.h"

namespace kxsetup {
namespace {

// Stops at one character, so "/" stays "/" while "/a//" becomes "/a".
std::string TrimmedSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

std::string TSetupState::script() const { return setupFolder + "/" + std::string(kxinstall::kSetupScriptName); }

std::string TSetupState::programFolder() const { return kxinstall::ProgramFolderOf(prefix); }

bool ReadSetupStart(TSetupState& state, const std::string& setupFolder) {
    state.setupFolder = TrimmedSlashes(setupFolder);
    // The script has to be read before the flags below, which are bits of its versionCode, and
    // before the group name and prefix defaults.
    state.main = kxinstall::ReadSetupMain(state.script());
    state.network = state.main.versionCode & kxinstall::kPackageNetwork;
    state.voice = state.main.versionCode & kxinstall::kPackageVoice;
    state.noSchedule = state.main.versionCode & kxinstall::kPackageNoSchedule;
    state.groupName = state.main.productName;
    const std::string registered = kxinstall::PrefixOfProgramFolder(
        kxinstall::NormalPath(platform::Registry::ForThisProcess().ReadString(platform::kMovraFaxKey, "Path")));
    // A registered installation wins over the script's InstallPath, so a new run offers the folder
    // already in use. Without one, an InstallPath of "movrafax" gives /opt/movrafax, and the
    // built-in default serves only when prefix is still empty.
    if (!registered.empty()) state.prefix = registered;
    else if (!state.main.installPath.empty()) state.prefix = kxinstall::NormalPath("/opt/" + state.main.installPath);
    if (state.prefix.empty()) state.prefix = std::string(kxinstall::kDefaultPrefix);
    state.dataFolder = platform::GetMovraFolders(false).data;
    return !state.main.productName.empty() && !state.main.versionNumber.empty();
}

bool StepApplies(TSetupStep step, const TSetupState& state) {
    switch (step) {
        case TSetupStep::kInstallType: return state.network;
        case TSetupStep::kVersionWarning:
            // A code of 0 or one equal to this package's gives no warning; ChooseFolder sets the
            // installed code.
            return state.installedVersionCode != 0 && state.installedVersionCode != state.main.versionCode;
        case TSetupStep::kProgramGroup: return state.linkChoices & kLinkGroup;
        default: return true;
    }
}

// Both ends are accepted without asking StepApplies, which stops the loop there. From kWelcome (0)
// going +1 without the network flag, kInstallType (1) is passed over and kAgreement (2) returned.
// The direction must not be 0, or a middle step that does not apply would loop for ever.
TSetupStep MoveStep(TSetupStep step, int direction, const TSetupState& state) {
    constexpr int kLast = static_cast<int>(TSetupStep::kFinishActions);
    int at = static_cast<int>(step);
    do {
        at = std::clamp(at + direction, 0, kLast);
    } while (at > 0 && at < kLast && !StepApplies(static_cast<TSetupStep>(at), state));
    return static_cast<TSetupStep>(at);
}

std::vector<std::string> LanguageList(const TSetupState& state) {
    std::vector<std::string> list;
    if (kx::SameText(state.main.language, "Russian")) list.push_back("Russian");
    if (DIR* dir = opendir(state.setupFolder.c_str())) {
        while (const struct dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            // The length test drops a bare ".lng" and keeps name[0] valid once the extension is
            // cut off.
            if (name.size() <= 4 || !kx::SameText(name.substr(name.size() - 4), ".lng")) continue;
            name.resize(name.size() - 4);
            name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
            // Compared after the capital is set, so english.lng and English.lng make one entry,
            // and Russian.lng does not repeat the built-in Russian.
            if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
        }
        closedir(dir);
    }
    std::sort(list.begin(), list.end());
    return list;
}

// Returns the name as the list spells it, or an empty string when the list is empty.
std::string PreselectedLanguage(const std::vector<std::string>& list, const std::string& scriptLanguage) {
    auto listed = [&](const std::string& name) {
        for (const std::string& item : list)
            if (kx::SameText(item, name)) return item;
        return std::string();
    };
    std::string chosen = listed(kx::LocaleIsRussian() ? "Russian" : "English");
    if (chosen.empty()) chosen = listed(scriptLanguage);
    if (chosen.empty() && !list.empty()) chosen = list.front();
    return chosen;
}

// LanguageList may have changed the first letter, so "English" can stand for english.lng on disk;
// the folder is searched again for the real name. If nothing matches, the path is composed from
// the language name and may not exist.
std::string LanguageFile(const TSetupState& state, const std::string& language) {
    if (language.empty() || kx::SameText(language, "Russian")) return {};
    // The file as the folder spells it.
    if (DIR* dir = opendir(state.setupFolder.c_str())) {
        std::string found;
        while (const struct dirent* entry = readdir(dir))
            if (kx::SameText(entry->d_name, language + ".lng")) found = entry->d_name;
        closedir(dir);
        if (!found.empty()) return state.setupFolder + "/" + found;
    }
    return state.setupFolder + "/" + language + ".lng";
}

void ChooseFolder(TSetupState& state, const std::string& typed) {
    const std::string prefix = kxinstall::NormalPath(typed);
    // Text that NormalPath turns into nothing is kept as typed. The prefix must be set before
    // programFolder() is called below, which derives from it.
    state.prefix = prefix.empty() ? typed : prefix;
    state.dataFolder = platform::GetMovraFolders(false).data;
    const std::string installed = state.programFolder() + "/" + std::string(kxinstall::kSetupScriptName);
    const kxinstall::TSetupMain main = kxinstall::ReadSetupMain(installed);
    // Overwritten on each call, so going back and choosing another folder does not keep the
    // previous folder's package.
    state.installedVersionCode = main.versionCode;
    state.installedName = main.productName.empty() ? "MovraFax" : main.productName;
    if (!main.versionNumber.empty()) state.installedName += " " + main.versionNumber;
}

std::string MegabyteText(uint64_t bytes) {
    return std::to_string(bytes / 1048576) + "." + std::to_string((bytes % 1048576) / 100000);
}

// The install folder usually does not exist yet, so the path is shortened until statvfs succeeds:
// /opt/movrafax, then /opt, then /. The count uses f_bavail, the blocks open to unprivileged
// users, and is widened to 64 bits before multiplying.
int64_t FreeSpace(const std::string& path) {
    std::string folder = kxinstall::NormalPath(path);
    while (!folder.empty()) {
        struct statvfs fs {};
        if (statvfs(folder.c_str(), &fs) == 0) return static_cast<int64_t>(fs.f_bavail) * static_cast<int64_t>(fs.f_frsize);
        if (folder == "/") break;
        const size_t slash = folder.rfind('/');
        folder = slash == 0 ? "/" : folder.substr(0, slash);
    }
    return -1;
}

}  // namespace kxsetup
