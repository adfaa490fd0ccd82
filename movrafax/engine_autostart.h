// The engine's start with the desktop session: an autostart entry MovraDrv.desktop in the user's
// autostart folder naming the engine by its absolute path, or, where the engine runs as the
// service, the service's start type. And where the other programs of the suite are found.
#pragma once

#include <string>
#include <vector>

namespace movrafax {

// $XDG_CONFIG_HOME/autostart/MovraDrv.desktop ($HOME/.config when unset).
std::string StartupShortcutFile();
// Mode 2 writes the entry for <program folder>kxdrv32, mode 3 removes that one file; others do
// nothing. False when the entry could not be written or removed.
bool WT_StartupShortcut(int mode);
// At the window's destruction: [User] AutoRun decides. Without service mode the autostart entry;
// in service mode the start type (2 at boot, 3 on demand) through kxcore32's ChangeKXServiceConfig
// where this user may change services, otherwise through the privileged helper (pkexec).
void WT_ApplyEngineAutostart();
// The helper's run that sets the start type.
std::vector<std::string> ServiceStartTypeCommand(bool atBoot);
// The program `name` as found on PATH; empty when it is not there.
std::string WT_GetAppPath(const std::string& name);

}  // namespace movrafax
