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

struct Action {
    const char* name;
    const char* library;
    const char* function;
    const char* what;
};

constexpr Action kActions[] = {
    {"printer-install", "kxprtstp", "PrinterInstallExEx", "add the fax printer"},
    {"printer-delete", "kxprtstp", "PrinterDeleteEx", "remove the fax printer"},
    {"printer-reinstall", "kxprtstp", "PrinterReInstall", "add the fax printer anew"},
};

}  // namespace

int main(int argc, char** argv) {
    const Action* action = nullptr;
    for (const Action& a : kActions)
        if (argc == 2 && std::strcmp(argv[1], a.name) == 0) action = &a;
    if (!action) {
        std::fprintf(stderr, "usage: kxelevation ACTION; the actions:\n");
        for (const Action& a : kActions) std::fprintf(stderr, "  %-18s %s\n", a.name, a.what);
        return 2;
    }
    platform::SharedLibrary library;
    std::string error;
    // The install call takes a parent window; 0 is none.
    const bool withWindow = std::strcmp(action->function, "PrinterInstallExEx") == 0;
    PrinterAction* run = nullptr;
    InstallAction* install = nullptr;
    if (library.Load(platform::SharedLibraryFileName(action->library), &error)) {
        if (withWindow) install = library.Bind<InstallAction>(action->function, &error);
        else run = library.Bind<PrinterAction>(action->function, &error);
    }
    if (!run && !install) {
        std::printf("kxelevation: cannot %s: %s\n", action->what, error.c_str());
        return 1;
    }
    const int32_t result = install ? install(0) : run();
    std::printf("kxelevation: %s: %s\n", action->what, result == 1 ? "done" : "failed");
    return result == 1 ? 0 : 1;
}
