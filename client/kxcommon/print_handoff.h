// Handing fax documents to the print program: a print job file in the Spool folder of the data
// folder (document path, page, and for the extended form a text and a number, one per line with
// CR LF), then the print program started from the program folder to take it. Each job file gets a
// name of its own, so two jobs of one moment never replace each other.
#pragma once

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "shared_records/logbook_record.h"

namespace kx {

class TIniFile;

inline constexpr const char* kPrintProgram = "kxprint";

struct TPrintPlace {
  std::string programPath;  // ending in "/"
  std::string dataPath;     // ending in "/"
  uint16_t winVersion = 3;
  const TIniFile* settings = nullptr;
  // kxcore32's console-session helpers; empty when not bound.
  std::function<uint32_t(const char* program)> getConsoleProcessId;
  std::function<uint32_t(const char* commandLine, int32_t flags)> execAsCurrentUser;
  // Starts a program of the program folder with no arguments; false when it could not be started.
  std::function<bool(const std::string& program)> start;
};

// Writes a new job file in `spoolFolder` named after the millisecond tick ("<n>.kxp", or
// "<n>-<k>.kxp" when that exists); its path, or empty with `error` set.
std::string CreatePrintJobFile(const std::string& spoolFolder, const std::vector<std::string>& lines,
                               std::string* error = nullptr);

// -1 when the job file was written and the print program asked to start, 0 when the file could not
// be written. The plain form leaves a trace in Logs/pfp.log.
int32_t PrintFaxPageIn(const TPrintPlace& place, const std::string& document, int32_t page);
int32_t PrintFaxPageExIn(const TPrintPlace& place, const std::string& document, int32_t page,
                         const std::string& text, int32_t value);
// Prints a received fax whole when the settings ask for it ([Print] AutoRecPrint for automatic
// answering, ManRecPrint otherwise, unless QuickPrint printed its pages already); traced in
// Logs/oprf.log. Always -1.
int32_t OpenPrintRecFaxIn(const TPrintPlace& place, const TLogRecord& record);

}  // namespace kx
