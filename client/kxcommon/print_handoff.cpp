/*
 * Turns a document path and a page number into a small text job in the spool folder and then asks
 * for the print program to be started. The print calls all meet in HandOff, which settles the
 * session, writes the job and starts the program in that order, so the program is not started
 * without a job to take. They differ in the lines they write and in whether they keep a trace. A
 * received fax first passes the checks on settings and file, then takes the same path as page 0.
 */
#include "client/kxcommon/print_handoff.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "client/common/date_time.h"
#include "client/common/file_kinds.h"
#include "client/common/ini_file.h"
#include "client/common/paths.h"
#include "client/common/record_file.h"
#include "client/common/short_string.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/data_access.h"
#include "platform/paths/data_folders.h"

namespace kx {

namespace {

// A trace is a help for finding faults, never a reason to drop the print itself: a trace file
// that cannot be written is left out.
class TTrace {
 public:
  // Truncated on opening, so a trace tells of the latest call only; binary mode keeps the CR LF as
  // written.
  explicit TTrace(const std::string& path) : out_(path, std::ios::binary | std::ios::trunc) {}
  void Line(const std::string& text) {
    if (out_) out_ << text << "\r\n";
  }

 private:
  std::ofstream out_;
};

std::string TraceDateTime() {
  const TFormatSettings& formats = UserFormats();
  return FormatDateTime(formats.ShortDateFormat + " " + formats.TimeFormat, Now());
}

std::string LogsFolder(const TPrintPlace& place) {
  return platform::SubfolderPath(place.dataPath, platform::kLogsFolderName);
}

std::string SpoolFolder(const TPrintPlace& place) {
  return platform::SubfolderPath(place.dataPath, platform::kSpoolFolderName);
}

// The console user's session is used when the engine runs as a service and someone is logged on.
bool UseConsoleSession(const TPrintPlace& place) {
  // The order matters: settings and the helper may both be unset, and calling an empty
  // std::function throws. With the default of 1 a missing NTService key never selects the console
  // session.
  return place.winVersion >= 2 && place.settings && place.settings->ReadInteger("MovraDrv", "NTService", 1) == 3 &&
         place.getConsoleProcessId && place.getConsoleProcessId("explorer.exe") != 0;
}

std::string PrintProgramPath(const TPrintPlace& place) { return place.programPath + kPrintProgram; }

void StartPrintProgram(const TPrintPlace& place, bool consoleSession) {
  std::string program = PrintProgramPath(place);
  // A nonzero result counts as started. Zero, or no helper, falls through to the plain start,
  // whose own result is not looked at: the job file is already in place and HandOff returns -1 for
  // it.
  if (consoleSession && place.execAsCurrentUser && place.execAsCurrentUser(program.c_str(), 0) != 0) return;
  if (place.start) place.start(program);
}

// `trace` may be null, as the extended form passes it.
int32_t HandOff(const TPrintPlace& place, const std::vector<std::string>& lines, TTrace* trace) {
  bool consoleSession = UseConsoleSession(place);
  if (trace) trace->Line(std::string("Service=") + (consoleSession ? "1" : "0"));
  std::string error;
  std::string job = CreatePrintJobFile(SpoolFolder(place), lines, &error);
  if (trace) trace->Line("SpoolName=" + (job.empty() ? error : job));
  if (job.empty()) return 0;
  StartPrintProgram(place, consoleSession);
  if (trace) trace->Line("Call \"" + PrintProgramPath(place) + "\"");
  return -1;
}

uint32_t TickMs() {
  using namespace std::chrono;
  // Cut to 32 bits, the count starts again after about 49.7 days, so a tick alone does not make a
  // name unique.
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

std::string CreatePrintJobFile(const std::string& spoolFolder, const std::vector<std::string>& lines,
                               std::string* error) {
  std::string content;
  for (const std::string& line : lines) content += line + "\r\n";
  // Read as signed and widened before the absolute value, so even the lowest 32-bit number has a
  // positive counterpart. Ticks 1 and 4294967295 (read as -1) both give 1; the numbered names
  // below keep such jobs apart.
  int64_t tick = static_cast<int32_t>(TickMs());
  std::string base = IncludeTrailingBackslash(spoolFolder) + std::to_string(std::llabs(tick));
  // The print program may be reading the folder right now: a job appears under its name only
  // when it is whole.
  TRecordFile file(content.size());
  const std::string temporary = file.CreateTemporaryBeside(base + ".kxp");
  // Made owner-only; the job gets the data folder's access, as a file made in place would.
  if (!temporary.empty()) chmod(temporary.c_str(), platform::CreationMode(0666));
  if (temporary.empty() || !file.Write(0, content.data()) || !file.Sync()) {
    if (error) *error = file.Error();
    file.Close();
    if (!temporary.empty()) std::remove(temporary.c_str());
    return {};
  }
  file.Close();
  // Tries "<n>.kxp", then "<n>-2.kxp" up to "<n>-1000.kxp". The rename itself reports a taken
  // name, which leaves no gap between a test and the creation for another process to slip into.
  // Only a taken name leads to another attempt; other failures remove the temporary file and end
  // the search.
  for (int attempt = 1; attempt <= 1000; ++attempt) {
    std::string path = attempt == 1 ? base + ".kxp" : base + "-" + std::to_string(attempt) + ".kxp";
    bool exists = false;
    std::string failure;
    if (RenameNoReplace(temporary, path, &exists, &failure)) return path;
    if (exists) continue;
    if (error) *error = failure;
    std::remove(temporary.c_str());
    return {};
  }
  std::remove(temporary.c_str());
  if (error) *error = "no free print job name in " + spoolFolder;
  return {};
}

int32_t PrintFaxPageIn(const TPrintPlace& place, const std::string& document, int32_t page) {
  TTrace trace(LogsFolder(place) + "pfp.log");
  trace.Line(TraceDateTime());
  trace.Line(place.dataPath);
  trace.Line("WinVersion=" + std::to_string(place.winVersion));
  return HandOff(place, {document, std::to_string(page)}, &trace);
}

int32_t PrintFaxPageExIn(const TPrintPlace& place, const std::string& document, int32_t page,
                         const std::string& text, int32_t value) {
  return HandOff(place, {document, std::to_string(page), text, std::to_string(value)}, nullptr);
}

int32_t OpenPrintRecFaxIn(const TPrintPlace& place, const TLogRecord& record) {
  TTrace trace(LogsFolder(place) + "oprf.log");
  trace.Line(TraceDateTime());
  trace.Line(place.dataPath);
  const char* key = (record.Flags & kLogFlagAutoAnswer) ? "AutoRecPrint" : "ManRecPrint";
  bool print = place.settings && place.settings->ReadBool("Print", key, false);
  trace.Line(std::string(key) + (print ? "=1" : "=0"));
  std::string file = platform::Cp1251ToUtf8(FieldText(record.FileName));
  trace.Line(file);
  // `print` can be true only when the settings exist, which is what allows the QuickPrint lookup
  // here to use the pointer untested.
  if (print && !IsWaveFile(file) && FileExists(file) && !place.settings->ReadBool("Print", "QuickPrint", false)) {
    trace.Line("QuickPrint=0");
    trace.Line(file);
    // An existing folder makes mkdir fail, which needs no handling; if there is still no folder,
    // writing the job fails and is traced.
    mkdir(ExcludeTrailingBackslash(SpoolFolder(place)).c_str(), 0777);
    PrintFaxPageIn(place, file, 0);
  }
  return -1;
}

}  // namespace kx
