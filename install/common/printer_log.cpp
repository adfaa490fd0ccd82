/*
 * Finds the log's place and appends lines to it. The place is worked out again for each line, so a
 * Logs folder made between two calls is used from the next line on.
 */
#include "install/common/printer_log.h"

#include <sys/stat.h>
#include <time.h>

#include <cstdio>
#include <fstream>

#include "client/common/paths.h"
#include "platform/paths/data_folders.h"

namespace kxinstall {

std::string PrinterLogFolder(const std::string& dataLogs, const std::string& programFolder) {
    if (!dataLogs.empty()) return dataLogs;
    // The comparison is of whole strings, so the program folder must carry its trailing "/" to be
    // recognised as the package's.
    return programFolder == kPackageProgramFolder ? kSystemLogFolder : programFolder;
}

std::string PrinterLogFile() {
    kx::InitSuitePaths();
    const std::string logs = kx::DataPath + std::string(platform::kLogsFolderName) + "/";
    const std::string folder = PrinterLogFolder(kx::IsDirectory(logs) ? logs : "", kx::ProgramPath);
    // Readable by the administrators' group only: it names users' files and printers.
    if (folder == kSystemLogFolder) mkdir(kSystemLogFolder, 0750);
    return folder + "kxprtstp.log";
}

void WritePrinterLog(const std::string& text) {
    std::string line = text;
    if (text.empty()) {
        char stamp[64];
        const time_t now = time(nullptr);
        struct tm local {};
        localtime_r(&now, &local);
        strftime(stamp, sizeof stamp, "%x %X", &local);
        line = std::string(25, '-') + stamp + std::string(25, '-');
    }
    std::printf("%s\n", line.c_str());
    // Standard output is buffered when it is a pipe; the flush lets the reader see the line at
    // once.
    std::fflush(stdout);
    // If the file cannot be opened, the stream is in a failed state and the writes do nothing,
    // without an exception.
    std::ofstream(PrinterLogFile(), std::ios::app) << line << "\r\n";
}

}  // namespace kxinstall
