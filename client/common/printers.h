// The printers of the system, through CUPS. The suite never changes the user's default printer.
#pragma once

#include <string>
#include <vector>

namespace kx {

// Adds the name of every printer (local and shared ones the print server knows).
void ListPrinters(std::vector<std::string>& list);
// Adds the device of every printer that has one.
void ListPrinterPorts(std::vector<std::string>& list);
// The user's default printer; false when there is none.
bool GetDefaultPrinterName(std::string& name);

}  // namespace kx
