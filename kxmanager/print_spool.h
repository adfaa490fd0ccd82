// The print program's work: the print jobs the client library leaves in the Spool folder of the
// data folder ("<n>.kxp": the document, its page or 0 for all of it, and in the extended form a
// printer name and a tray), each printed by the manager's page printing on the system's print
// service and then deleted. A job waits in the folder while its printer cannot be had or the
// print fails; a job that can never be printed (no document, no such page, no job at all) is
// deleted with a line in the print log. Every line of the log goes to Logs/kxprint.log.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kxmanager {

struct TSpoolJob {
  std::string document;
  int32_t page = 0;     // 0: the whole document
  std::string printer;  // empty: the settings' printer
  int32_t tray = 0;     // read but not chosen: the queue prints from its own tray
};

// The job a job file's text holds (two or four lines, each ended by CR LF); false with `error`
// set when the text holds none.
bool ParseSpoolJob(const std::string& text, TSpoolJob& job, std::string& error);

// The queue a job goes to among `printers`: the job's own printer, else the settings' printer
// ([Print] PrintTo), each taken by name or as the beginning of one, else the default printer;
// empty when there is none of them.
std::string SpoolPrinter(const TSpoolJob& job, const std::vector<std::string>& printers, const std::string& printTo,
                         const std::string& defaultPrinter);

struct TSpoolRun {
  int32_t printed = 0;
  int32_t dropped = 0;
  int32_t waiting = 0;
};

// Prints the jobs of the Spool folder of `dataFolder` (ending in "/"), oldest first, until no job
// is left that this run has not tried; jobs written meanwhile are taken too. Each job is taken
// under its file's lock, so two runs never print one job twice.
TSpoolRun RunPrintSpool(const std::string& dataFolder);

}  // namespace kxmanager
