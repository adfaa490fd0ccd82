// The printers of the system, through CUPS. The suite never changes the user's default printer.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kx {

// Adds the name of every printer (local and shared ones the print server knows).
void ListPrinters(std::vector<std::string>& list);
// Adds the device of every printer that has one.
void ListPrinterPorts(std::vector<std::string>& list);
// The user's default printer; false when there is none.
bool GetDefaultPrinterName(std::string& name);
// The first of `printers` named exactly `name` (case counts), else the first whose name begins
// with it; none for an empty name or no match.
std::optional<std::string> ChoosePrinterNamed(const std::vector<std::string>& printers, const std::string& name);

// The fax printer's queue is known to the print server (false too when no server answers).
bool FaxPrinterInstalled();

// Prints `file` on the fax printer's queue, named as such (the default printer is neither read nor
// changed), so that its pages come back as a fax document through the print-job converter. The
// job's title is the file's name. The job id, or 0 with the print server's reason in `error`.
int PrintToFaxPrinter(const std::string& file, std::string* error = nullptr);

}  // namespace kx
