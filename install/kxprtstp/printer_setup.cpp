// The fax printer's queue on CUPS: reachable scheduler, the printer's files present, lpadmin,
// then the scheduler's own answer on whether the queue is there.
#include <cups/cups.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "client/common/paths.h"
#include "client/common/product_names.h"
#include "install/common/install_places.h"
#include "install/common/printer_log.h"
#include "install/kxprtstp/kxprtstp.h"
#include "platform/binder/binder.h"
#include "platform/process/run_command.h"

namespace {

using kxinstall::WritePrinterLog;

// Limit for each single command, one minute, not for a whole installation.
constexpr int kCommandLimitMs = 60000;
const std::string kQueue(kx::kFaxPrinterQueue);

std::string Joined(const std::vector<std::string>& argv) {
    std::string text;
    for (const std::string& a : argv) text += (text.empty() ? "" : " ") + a;
    return text;
}

int RunAndWait(const std::vector<std::string>& argv) {
    WritePrinterLog("  Running: " + Joined(argv));
    platform::CommandOutput output;
    const int code = platform::RunCommand(argv, &output, kCommandLimitMs);
    // Trailing newlines are cut: "ok\n\n" is logged as "ok". For text of newlines only, npos + 1
    // is 0 and the line is just the indent.
    for (const std::string* text : {&output.out, &output.err})
        if (!text->empty()) WritePrinterLog("  " + text->substr(0, text->find_last_not_of('\n') + 1));
    WritePrinterLog("  Running... Done. Result: " + std::to_string(code));
    return code;
}

// Opens a connection and closes it at once, waiting at most 10000 ms. Both install and delete ask
// this first, so a stopped scheduler gives one clear log line instead of a row of failing
// commands.
bool SchedulerReachable() {
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 10000, nullptr);
    if (!http) return false;
    httpClose(http);
    return true;
}

// Relies on the exit code of lpstat alone; its output only goes to the log.
bool QueueListed() { return RunAndWait({"/usr/bin/lpstat", "-p", kQueue}) == 0; }

bool FilePresent(const std::string& path) {
    const bool present = kx::FileExists(path);
    WritePrinterLog(present ? "  File " + path + " found." : "  Error: File " + path + " not found.");
    return present;
}

// The scheduler's cache folder, from its own file settings.
std::string SchedulerCacheDir() {
    const char* root = std::getenv("CUPS_SERVERROOT");
    std::ifstream settings(std::string(root && *root ? root : "/etc/cups") + "/cups-files.conf");
    // The default holds when the settings file cannot be read or has no matching line. If several
    // lines match, the last one wins.
    std::string folder = "/var/cache/cups";
    for (std::string line; std::getline(settings, line);)
        if (line.starts_with("CacheDir ")) folder = line.substr(9);
    return folder;
}

// The outcome is only logged, so a leftover cache file does not turn a deletion into a failure.
void DeleteWithLog(const std::string& path) {
    WritePrinterLog("  Deteling file " + path);
    if (!kx::FileExists(path)) WritePrinterLog("  File " + path + " not exists");
    else WritePrinterLog("  Deteling " + path + (std::remove(path.c_str()) == 0 ? " done" : " failed"));
}

// The driver file the suite installed beside its programs, wherever the library was loaded from.
std::string PpdFile() { return kx::SuiteProgramFolder() + "MovraFax.ppd"; }

}  // namespace

// Success needs three things in turn: the files are present, lpadmin returns 0, and the scheduler
// then lists the queue. An early return happens only when the scheduler cannot be reached.
extern "C" KX_EXPORT int32_t PrinterInstallExEx(uint32_t /*parentWindow*/) {
    WritePrinterLog("");
    if (!SchedulerReachable()) {
        WritePrinterLog(std::string("The CUPS scheduler is unavailable at ") + cupsServer() + ".");
        return 0;
    }
    WritePrinterLog("Starting printer installation");
    const std::string serverBin = kxinstall::CupsServerBin();
    // The single & evaluates all three tests, so the log names every missing file; && would stop
    // at the first.
    const bool files = FilePresent(PpdFile()) & FilePresent(serverBin + "/filter/rastertomovrafax") &
                       FilePresent(serverBin + "/backend/movrafax");
    int32_t result = 0;
    // The place of -E matters: after -p it enables the queue and lets it accept jobs, while before
    // it the option would ask for encryption.
    if (files && RunAndWait({"/usr/sbin/lpadmin", "-p", kQueue, "-E", "-v", "movrafax:/", "-P", PpdFile(), "-D",
                             "MovraFax fax printer", "-o", "printer-is-shared=false"}) == 0)
        result = QueueListed() ? 1 : 0;
    if (result == 0)
        WritePrinterLog("  Automated printer installation failed. Add the printer " + kQueue +
                        " with the device movrafax:/ and the driver file " + PpdFile() +
                        " in the printer settings or at http://localhost:631/admin.");
    WritePrinterLog("Printer installation attempt completed.");
    return result;
}

extern "C" KX_EXPORT int32_t PrinterDeleteEx(void) {
    WritePrinterLog("");
    WritePrinterLog("Starting printer deletion");
    if (!SchedulerReachable()) {
        WritePrinterLog(std::string("The CUPS scheduler is unavailable at ") + cupsServer() + ".");
        return 0;
    }
    // Starts as success, so a queue that is not listed needs no lpadmin call and still gives 1.
    int32_t result = 1;
    // A zero from lpadmin is not trusted alone: the queue is looked up again, and if it is still
    // listed the result is 0.
    if (QueueListed()) result = RunAndWait({"/usr/sbin/lpadmin", "-x", kQueue}) == 0 && !QueueListed() ? 1 : 0;
    // The scheduler keeps the texts of a deleted queue's driver file in its cache.
    if (result == 1) DeleteWithLog(SchedulerCacheDir() + "/" + kQueue + ".strings");
    WritePrinterLog("  Result: " + std::to_string(result));
    WritePrinterLog("Printer deletion attempt completed.");
    return result;
}

// The result of the deletion is ignored, so the installation is tried even after a failed one, and
// its result is what the caller gets.
extern "C" KX_EXPORT int32_t PrinterReInstall(void) {
    PrinterDeleteEx();
    return PrinterInstallExEx(0);
}
