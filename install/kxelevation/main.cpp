// kxelevation: the suite's one privileged helper, run through pkexec. It takes the name of one of
// the suite's administrator actions and that action's own arguments, never a library or function
// named by the caller; it checks the arguments, runs the action and says what it did. Exit 0 when
// the action succeeded, 1 when it failed, 2 for an unknown action or a wrong number of
// arguments, 3 for an argument it refuses (nothing is changed then).
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "install/common/helper_protocol.h"
#include "install/common/install_log.h"
#include "install/common/install_places.h"
#include "install/common/printer_log.h"
#include "install/kxelevation/file_copy.h"
#include "install/kxelevation/helper_files.h"
#include "install/kxelevation/installer_actions.h"
#include "install/kxelevation/uninstall_action.h"
#include "platform/binder/binder.h"
#include "platform/service/systemd_service.h"

namespace {

using kxinstall::THelperExit;
using Arguments = std::vector<std::string>;

using PrinterAction = int32_t();
using InstallAction = int32_t(uint32_t parentWindow);
using ServiceAction = int32_t(const char* text);

// The printer's and the service's actions: a call of a fixed export of a library of the program
// folder, with a fixed text argument for the service's.
struct LibraryCall {
    const char* library;
    const char* function;
    const char* text = nullptr;
};

// A service action's result: InstallKXService gives 0 (existed, started) or -1 (created and
// started); RemoveService 1 (removed) or 0 (there was none).
bool ServiceActionDone(const LibraryCall& call, int32_t result) {
    if (std::strcmp(call.function, "InstallKXService") == 0) return result == 0 || result == -1;
    return result == 1 || result == 0;
}

// The printer library logs into the program folder the suite is registered in; an install's log
// of that folder names the file, so that its uninstall takes it away.
void LogPrinterLog() {
    const std::string log = kxinstall::PrinterLogFile();
    const std::string folder = log.substr(0, log.rfind('/'));
    kxinstall::TInstallLog manifest(folder + "/install.ini", folder);
    if (manifest.Exists() && access(log.c_str(), F_OK) == 0) manifest.LogBool("file", log, true);
}

int RunLibraryCall(const LibraryCall& call, const char* what) {
    platform::SharedLibrary library;
    std::string error;
    const bool withWindow = std::strcmp(call.function, "PrinterInstallExEx") == 0;
    PrinterAction* run = nullptr;
    InstallAction* install = nullptr;
    ServiceAction* service = nullptr;
    if (library.Load(platform::SharedLibraryFileName(call.library), &error)) {
        if (call.text) service = library.Bind<ServiceAction>(call.function, &error);
        else if (withWindow) install = library.Bind<InstallAction>(call.function, &error);
        else run = library.Bind<PrinterAction>(call.function, &error);
    }
    if (!run && !install && !service) {
        std::printf("kxelevation: cannot %s: %s\n", what, error.c_str());
        return THelperExit::kHelperFailed;
    }
    bool done = false;
    if (service) {
        done = ServiceActionDone(call, service(call.text));
    } else {
        // The install call takes a parent window; 0 is none.
        done = (install ? install(0) : run()) == 1;
        LogPrinterLog();
    }
    std::printf("kxelevation: %s: %s\n", what, done ? "done" : "failed");
    return done ? THelperExit::kHelperDone : THelperExit::kHelperFailed;
}

struct Action {
    const char* name;
    const char* arguments;  // for the usage text
    size_t count;
    const char* what;
    LibraryCall call;
    int (*run)(const Arguments&) = nullptr;
};

const LibraryCall kServiceRemove{"kxcore32", "RemoveService", "KxDrv32"};
const LibraryCall kPrinterDelete{"kxprtstp", "PrinterDeleteEx"};

void Stage(std::string_view name) { kxelevation::Say(kxinstall::kLineStage, name); }

// The engine's unit when it runs a program of `program`'s, or, with an empty folder, any.
bool EngineUnitInstalled(const std::string& program) {
    if (!platform::ServiceInstalled(kxinstall::kEngineService)) return false;
    if (program.empty()) return true;
    std::ifstream unit(platform::UnitFilePath(kxinstall::kEngineService));
    for (std::string line; std::getline(unit, line);)
        if (line.starts_with("ExecStart=") && line.find(program + "/") != std::string::npos) return true;
    return false;
}

// An install from a setup folder in one run: the old service goes, the prefix is made, the
// program folder registered, the old fax printer removed, the files copied, the files that name
// the prefix written and the menus and types registered. A "stage" line begins each step.
int RunSetup(const Arguments& a) {
    const std::string &setupFolder = a[0], &prefix = a[1], &group = a[2];
    bool ok = true;
    if (EngineUnitInstalled({})) {
        Stage(kxinstall::kActionServiceRemove);
        ok = RunLibraryCall(kServiceRemove, "stop and remove the engine's service") == 0;
    }
    Stage(kxinstall::kActionPrepare);
    if (kxelevation::Prepare(prefix) != 0) return THelperExit::kHelperFailed;
    Stage(kxinstall::kActionRegistry);
    ok = kxelevation::WriteRegistry(prefix) == 0 && ok;
    // Its result is not used: a scheduler that does not run has no queue to remove.
    Stage(kxinstall::kActionPrinterDelete);
    RunLibraryCall(kPrinterDelete, "remove the fax printer");
    Stage(kxinstall::kActionInstallFiles);
    ok = kxelevation::InstallFiles(setupFolder, prefix) == 0 && ok;
    Stage(kxinstall::kActionSystemFiles);
    ok = kxelevation::WriteSystemFiles(prefix) == 0 && ok;
    Stage(kxinstall::kActionMenusInstall);
    ok = kxelevation::InstallMenus(prefix, group) == 0 && ok;
    Stage(kxinstall::kActionTypesInstall);
    ok = kxelevation::InstallTypes(prefix) == 0 && ok;
    return ok ? THelperExit::kHelperDone : THelperExit::kHelperFailed;
}

// The uninstall: the service (when its unit runs this install's engine) and the fax printer go
// first, then what the log records.
int RunRemoval(const std::string& prefix, bool all) {
    if (!kxelevation::PrefixLog(prefix).Exists()) return THelperExit::kHelperFailed;
    if (EngineUnitInstalled(kxinstall::ProgramFolderOf(prefix))) {
        Stage(kxinstall::kActionServiceRemove);
        RunLibraryCall(kServiceRemove, "stop and remove the engine's service");
    }
    Stage(kxinstall::kActionPrinterDelete);
    RunLibraryCall(kPrinterDelete, "remove the fax printer");
    Stage(all ? kxinstall::kActionUninstallAll : kxinstall::kActionUninstall);
    return kxelevation::Uninstall(prefix, all);
}

// The engine's service started at boot ("auto") or on demand ("demand"): kxcore32's fixed export,
// with the suite's own service name.
using StartTypeAction = int32_t(const char* name, int32_t startType, int32_t, int32_t, int32_t);
constexpr int32_t kStartAtBoot = 2, kStartOnDemand = 3;

int RunServiceStartType(const Arguments& a) {
    const char* what = a[0] == "auto" ? "start the engine's service at boot" : "start the engine's service on demand";
    platform::SharedLibrary library;
    std::string error;
    StartTypeAction* change = nullptr;
    if (library.Load(platform::SharedLibraryFileName("kxcore32"), &error))
        change = library.Bind<StartTypeAction>("ChangeKXServiceConfig", &error);
    if (!change) {
        std::printf("kxelevation: cannot %s: %s\n", what, error.c_str());
        return THelperExit::kHelperFailed;
    }
    const bool done = change("KxDrv32", a[0] == "auto" ? kStartAtBoot : kStartOnDemand, 0, 0, 0) == 0;
    std::printf("kxelevation: %s: %s\n", what, done ? "done" : "failed");
    return done ? THelperExit::kHelperDone : THelperExit::kHelperFailed;
}

int RunPrepare(const Arguments& a) { return kxelevation::Prepare(a[0]); }
int RunRegistry(const Arguments& a) { return kxelevation::WriteRegistry(a[0]); }
int RunInstallFiles(const Arguments& a) { return kxelevation::InstallFiles(a[0], a[1]); }
int RunSystemFiles(const Arguments& a) { return kxelevation::WriteSystemFiles(a[0]); }
int RunMenusInstall(const Arguments& a) { return kxelevation::InstallMenus(a[0], a[1]); }
int RunTypesInstall(const Arguments& a) { return kxelevation::InstallTypes(a[0]); }
int RunUninstall(const Arguments& a) { return RunRemoval(a[0], false); }
int RunUninstallAll(const Arguments& a) { return RunRemoval(a[0], true); }

const Action kActions[] = {
    {"printer-install", "", 0, "add the fax printer", {"kxprtstp", "PrinterInstallExEx"}},
    {"printer-delete", "", 0, "remove the fax printer", kPrinterDelete},
    {"printer-reinstall", "", 0, "add the fax printer anew", {"kxprtstp", "PrinterReInstall"}},
    {"service-install-auto", "", 0, "install and start the engine's service, started at boot",
     {"kxcore32", "InstallKXService", "1"}},
    {"service-install", "", 0, "install and start the engine's service", {"kxcore32", "InstallKXService", "0"}},
    {"service-remove", "", 0, "stop and remove the engine's service", kServiceRemove},
    {"service-start-type", "auto|demand", 1, "start the engine's service at boot or on demand", {},
     RunServiceStartType},
    {"setup", "SETUPFOLDER PREFIX GROUP", 3,
     "install from a setup folder: the steps from prepare to types-install, and the old service removed", {}, RunSetup},
    {"prepare", "PREFIX", 1, "make the prefix, the service's group, account and data folder", {}, RunPrepare},
    {"registry", "PREFIX", 1, "register the prefix's program folder for every user", {}, RunRegistry},
    {"install-files", "SETUPFOLDER PREFIX", 2, "copy the setup folder's files into the prefix", {}, RunInstallFiles},
    {"system-files", "PREFIX", 1, "write the printer's links, the autostart entry and the polkit action", {},
     RunSystemFiles},
    {"menus-install", "PREFIX GROUP", 2, "put the menu entries into the system's menu (GROUP - for none)", {},
     RunMenusInstall},
    {"types-install", "PREFIX", 1, "register the suite's file types", {}, RunTypesInstall},
    {"uninstall", "PREFIX", 1, "remove the service, the fax printer and what the prefix's install log records", {},
     RunUninstall},
    {"uninstall-all", "PREFIX", 1, "the same, and every empty folder of the prefix", {}, RunUninstallAll},
};

int Usage() {
    std::fprintf(stderr, "usage: kxelevation ACTION [ARGUMENTS]; the actions:\n");
    for (const Action& a : kActions) std::fprintf(stderr, "  %-20s %-20s %s\n", a.name, a.arguments, a.what);
    return THelperExit::kHelperUsage;
}

// The arguments every installer action checks: a prefix of CheckPrefix, a setup folder whose
// setup.ini lists the files, a program group of CheckGroup.
bool CheckArguments(const Action& action, const Arguments& arguments) {
    std::string why;
    const std::string_view name = action.name;
    const std::string& prefix = arguments.back();
    bool ok = true;
    auto group = [&](const std::string& name) {
        if (kxelevation::CheckGroup(name)) return true;
        why = name + ": not a program group";
        return false;
    };
    if (name == kxinstall::kActionServiceStartType) {
        ok = arguments[0] == "auto" || arguments[0] == "demand";
        if (!ok) why = arguments[0] + ": neither auto nor demand";
    } else if (name == kxinstall::kActionInstallFiles) {
        ok = kxelevation::CheckSetupFolder(arguments[0], &why) && kxinstall::CheckPrefix(prefix, &why);
    } else if (name == kxinstall::kActionSetup) {
        ok = kxelevation::CheckSetupFolder(arguments[0], &why) && kxinstall::CheckPrefix(arguments[1], &why) &&
             group(arguments[2]);
    } else if (name == kxinstall::kActionMenusInstall) {
        ok = kxinstall::CheckPrefix(arguments[0], &why) && group(arguments[1]);
    } else {
        ok = kxinstall::CheckPrefix(prefix, &why);
    }
    if (!ok) {
        std::fprintf(stderr, "kxelevation: %s: refused: %s\n", action.name, why.c_str());
        return false;
    }
    // What an install writes outside the prefix must not be an installed package's (the suite's
    // own Debian package among them): a package's files are its manager's to change.
    const bool writes = name == kxinstall::kActionSetup || name == kxinstall::kActionSystemFiles ||
                        name == kxinstall::kActionMenusInstall || name == kxinstall::kActionTypesInstall;
    if (writes && !kxelevation::NoPackageOwnsItsFiles(name == kxinstall::kActionSetup ? arguments[1] : arguments[0])) {
        std::fprintf(stderr, "kxelevation: %s: refused: files it would write belong to an installed package\n", action.name);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const Action* action = nullptr;
    const Arguments arguments(argv + std::min(argc, 2), argv + argc);
    for (const Action& a : kActions)
        if (argc >= 2 && std::strcmp(argv[1], a.name) == 0 && arguments.size() == a.count) action = &a;
    if (!action) return Usage();
    if (!action->run) return RunLibraryCall(action->call, action->what);
    if (!CheckArguments(*action, arguments)) return THelperExit::kHelperRefused;
    return action->run(arguments);
}
