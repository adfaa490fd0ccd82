// kxelevation: the suite's one privileged helper, run through pkexec. It takes the name of one of
// the suite's administrator actions, never a library or function named by the caller, runs it
// and says what it did. Exit 0 when the action succeeded, 1 when it failed, 2 for an unknown one.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/binder/binder.h"

namespace {

using PrinterAction = int32_t();
using InstallAction = int32_t(uint32_t parentWindow);
using ServiceAction = int32_t(const char* text);

struct Action {
    const char* name;
    const char* library;
    const char* function;
    const char* what;
    const char* text = nullptr;  // the text argument of a service action; none for the printer
};

constexpr Action kActions[] = {
    {"printer-install", "kxprtstp", "PrinterInstallExEx", "add the fax printer"},
    {"printer-delete", "kxprtstp", "PrinterDeleteEx", "remove the fax printer"},
    {"printer-reinstall", "kxprtstp", "PrinterReInstall", "add the fax printer anew"},
    {"service-install-auto", "kxcore32", "InstallKXService", "install and start the engine's service, started at boot", "1"},
    {"service-install", "kxcore32", "InstallKXService", "install and start the engine's service", "0"},
    {"service-remove", "kxcore32", "RemoveService", "stop and remove the engine's service", "KxDrv32"},
};

// A service action's result: InstallKXService gives 0 (existed, started) or -1 (created and
// started); RemoveService 1 (removed) or 0 (there was none).
bool ServiceActionDone(const Action& action, int32_t result) {
    if (std::strcmp(action.function, "InstallKXService") == 0) return result == 0 || result == -1;
    return result == 1 || result == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const Action* action = nullptr;
    for (const Action& a : kActions)
        if (argc == 2 && std::strcmp(argv[1], a.name) == 0) action = &a;
    if (!action) {
        std::fprintf(stderr, "usage: kxelevation ACTION; the actions:\n");
        for (const Action& a : kActions) std::fprintf(stderr, "  %-20s %s\n", a.name, a.what);
        return 2;
    }
    platform::SharedLibrary library;
    std::string error;
    // The install call takes a parent window; 0 is none.
    const bool withWindow = std::strcmp(action->function, "PrinterInstallExEx") == 0;
    PrinterAction* run = nullptr;
    InstallAction* install = nullptr;
    ServiceAction* service = nullptr;
    if (library.Load(platform::SharedLibraryFileName(action->library), &error)) {
        if (action->text) service = library.Bind<ServiceAction>(action->function, &error);
        else if (withWindow) install = library.Bind<InstallAction>(action->function, &error);
        else run = library.Bind<PrinterAction>(action->function, &error);
    }
    if (!run && !install && !service) {
        std::printf("kxelevation: cannot %s: %s\n", action->what, error.c_str());
        return 1;
    }
    if (service) {
        const bool done = ServiceActionDone(*action, service(action->text));
        std::printf("kxelevation: %s: %s\n", action->what, done ? "done" : "failed");
        return done ? 0 : 1;
    }
    const int32_t result = install ? install(0) : run();
    std::printf("kxelevation: %s: %s\n", action->what, result == 1 ? "done" : "failed");
    return result == 1 ? 0 : 1;
}
