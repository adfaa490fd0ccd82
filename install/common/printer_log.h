// The fax printer library's log kxprtstp.log: in Logs/ of the data folder when that exists; else,
// for the Debian package's program folder, which belongs to dpkg, in the system's log folder
// /var/log/movrafax (which a purge removes); else in the program folder (the registered one, else
// the running program's), whose install log lets the uninstall remove it.
#pragma once

#include <string>

namespace kxinstall {

inline constexpr const char kPackageProgramFolder[] = "/usr/lib/movrafax/";
inline constexpr const char kSystemLogFolder[] = "/var/log/movrafax/";

// The folder of the log, ending in "/", for a data folder's Logs/ (empty when it does not exist)
// and a program folder ending in "/".
std::string PrinterLogFolder(const std::string& dataLogs, const std::string& programFolder);
std::string PrinterLogFile();

// One line to the log (an empty text: the separator with the date and time) and to standard
// output, so that the helper that runs the call says what it did. Errors of the log are
// swallowed.
void WritePrinterLog(const std::string& text);

}  // namespace kxinstall
