// CloseSuitePrograms: before files change, the installer and the uninstaller ask the suite's
// running programs to end (the registered message KXCloseAllApplMes to the user's windows) and
// wait, asking the user what to do when they do not.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kxinstall {

// The suite's programs, as the process search names them.
inline constexpr const char* kSuitePrograms[] = {"movrafax", "kxmanager", "phonedesk", "kxdrv32",
                                                 "scripted", "logbook",   "kxsched"};

enum class TCloseResult {
    kGoOn,        // the programs ended, or the user chose to go on while they run
    kEndProgram,  // the user chose to break off: the caller ends
};

// Who asks: the setup wizard or the uninstaller, each in its own words.
enum class TCloser { kSetup, kUninstall };

TCloseResult CloseSuitePrograms(const std::string& productName, const std::function<void()>& repaint,
                                TCloser closer = TCloser::kSetup);

// The suite's programs this user runs, apart from this process ("kxmanager (process 4711)").
std::vector<std::string> OwnSuitePrograms();

// The suite's programs that other users run ("phonedesk (anna)"): the message cannot reach them;
// they keep their old files until they start again.
std::vector<std::string> OtherUsersSuitePrograms();

}  // namespace kxinstall
