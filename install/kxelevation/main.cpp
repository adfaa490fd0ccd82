// kxelevation: the suite's one privileged helper, run through pkexec. It takes the name of one of
// the suite's administrator actions and that action's own arguments, never a library or function
// named by the caller; it checks the arguments, runs the action and says what it did. Exit 0 when
// the action succeeded, 1 when it failed, 2 for an unknown action or a wrong number of
// arguments, 3 for an argument it refuses (nothing is changed then).
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "install/common/helper_protocol.h"
#include "install/common/install_log.h"
#include "install/common/install_places.h"
#include "install/common/printer_log.h"
#include "install/kxelevation/file_copy.h"
#include "install/kxelevation/installer_actions.h"
#include "install/kxelevation/uninstall_action.h"
#include "platform/binder/binder.h"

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

int RunPrepare(const Arguments& a) { return kxelevation::Prepare(a[0]); }
int RunRegistry(const Arguments& a) { return kxelevation::WriteRegistry(a[0]); }
int RunInstallFiles(const Arguments& a) { return kxelevation::InstallFiles(a[0], a[1]); }
int RunSystemFiles(const Arguments& a) { return kxelevation::WriteSystemFiles(a[0]); }
int RunMenusInstall(const Arguments& a) { return kxelevation::InstallMenus(a[0], a[1]); }
int RunTypesInstall(const Arguments& a) { return kxelevation::InstallTypes(a[0]); }
int RunUninstall(const Arguments& a) { return kxelevation::Uninstall(a[0], false); }
int RunUninstallAll(const Arguments& a) { return kxelevation::Uninstall(a[0], true); }

const Action kActions[] = {
    {"printer-install", "", 0, "add the fax printer", {"kxprtstp", "PrinterInstallExEx"}},
    {"printer-delete", "", 0, "remove the fax printer", {"kxprtstp", "PrinterDeleteEx"}},
    {"printer-reinstall", "", 0, "add the fax printer anew", {"kxprtstp", "PrinterReInstall"}},
    {"service-install-auto", "", 0, "install and start the engine's service, started at boot",
     {"kxcore32", "InstallKXService", "1"}},
    {"service-install", "", 0, "install and start the engine's service", {"kxcore32", "InstallKXService", "0"}},
    {"service-remove", "", 0, "stop and remove the engine's service", {"kxcore32", "RemoveService", "KxDrv32"}},
    {"prepare", "PREFIX", 1, "make the prefix, the service's group, account and data folder", {}, RunPrepare},
    {"registry", "PREFIX", 1, "register the prefix's program folder for every user", {}, RunRegistry},
    {"install-files", "SETUPFOLDER PREFIX", 2, "copy the setup folder's files into the prefix", {}, RunInstallFiles},
    {"system-files", "PREFIX", 1, "write the printer's links, the autostart entry and the polkit action", {},
     RunSystemFiles},
    {"menus-install", "PREFIX GROUP", 2, "put the menu entries into the system's menu (GROUP - for none)", {},
     RunMenusInstall},
    {"types-install", "PREFIX", 1, "register the suite's file types", {}, RunTypesInstall},
    {"uninstall", "PREFIX", 1, "remove what the prefix's install log records", {}, RunUninstall},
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
    if (name == kxinstall::kActionInstallFiles) {
        ok = kxelevation::CheckSetupFolder(arguments[0], &why) && kxinstall::CheckPrefix(prefix, &why);
    } else if (name == kxinstall::kActionMenusInstall) {
        ok = kxinstall::CheckPrefix(arguments[0], &why);
        if (ok && !kxelevation::CheckGroup(arguments[1])) {
            ok = false;
            why = arguments[1] + ": not a program group";
        }
    } else {
        ok = kxinstall::CheckPrefix(prefix, &why);
    }
    if (!ok) std::fprintf(stderr, "kxelevation: %s: refused: %s\n", action.name, why.c_str());
    return ok;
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
