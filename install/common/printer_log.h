// The fax printer library's log kxprtstp.log: in Logs/ of the data folder when that exists, else
// in the program folder (the registered one, else the running program's).
#pragma once

#include <string>

namespace kxinstall {

std::string PrinterLogFile();

// One line to the log (an empty text: the separator with the date and time) and to standard
// output, so that the helper that runs the call says what it did. Errors of the log are
// swallowed.
void WritePrinterLog(const std::string& text);

}  // namespace kxinstall
