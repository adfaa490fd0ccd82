// Steps of the main window's start-up that stand apart: the data folder from main.ini, the
// shared block where the first instance names its window, and the fax printer's queue.
#pragma once

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

namespace movrafax {

// With a main.ini in the program folder, its [Path] DataPath is the data folder (empty: the
// program folder); the registry stand-in's user file is told when it names other folders.
// Returns the data folder to use.
std::string ResolveDataFolder(const std::string& programFolder, const std::string& registryDataFolder);

// "MovraFax_mainMMF": the first instance makes it (owner-only, 404 bytes) and writes its window
// at +0, where the send wizard's dial key finds it. False when it could not be made; a block
// that exists already is left as it is.
bool OpenMainMapping(uint32_t window);
void CloseMainMapping();
// The window named in the block, 0 without one.
uint32_t MainMappingWindow();

// Whether the CUPS queue of the fax printer exists; start-up keeps the answer for the print road.
bool FaxPrinterInstalled();
extern bool FaxPrinterAvailable;
// Without the fax printer's queue, start-up says so on the splash (`splash`) and asks whether to
// install it; Yes runs `FaxPrinterInstaller`, which the program binds to the privileged helper's
// re-install (FaxPrinterInstallCommand, not waited for); No is kept ([History] AskPrinterInstall=0)
// and ends the question for later starts. Unbound, nothing is asked.
inline std::function<void()> FaxPrinterInstaller;
std::vector<std::string> FaxPrinterInstallCommand();
void WT_OfferFaxPrinter(const std::function<void(const std::string&)>& splash);

// The keys every start writes for the other programs (each only when it differs): the version and
// its programs' file versions, the header's date and time formats of the user's locale, the line
// count, the log book's archive name in the language; [Server] and the old [Snoop<n>] key go.
// Raises TSettingsWriteError.
void WT_WriteStartupConstants();

}  // namespace movrafax
