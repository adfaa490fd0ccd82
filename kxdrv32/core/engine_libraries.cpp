/*
 * Loads the engine's client libraries from the program folder, binds their exports by name and
 * keeps the resulting function pointers in gLibraries. A required library or the log book writer
 * that cannot be had undoes the whole load, while a missing optional export leaves a null pointer
 * that callers have to test.
 */
#include "kxdrv32/core/engine_libraries.h"

#include <mutex>
#include <set>

#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/core/settings/engine_settings.h"

EngineLibraries gLibraries;

std::mutex& EnginePrintLock() {
  static std::mutex lock;
  return lock;
}

namespace {

std::mutex gReportedLock;
std::set<std::string> gReported;

bool LoadFromProgramFolder(platform::SharedLibrary& library, const char* name, std::string* error) {
  return library.Load(ProgramFilePath(platform::SharedLibraryFileName(name)), error);
}

template <class Function>
Function* BindOptional(const platform::SharedLibrary& library, const char* exportName) {
  std::string error;
  Function* function = library.Bind<Function>(exportName, &error);
  if (!function) ReportMissingOnce(error);
  return function;
}

}  // namespace

void ReportMissingOnce(const std::string& what) {
  {
    std::lock_guard lock(gReportedLock);
    // The set is not cleared by a reload, so a name is logged once per process; the inner scope
    // releases the lock before the log is written.
    if (!gReported.insert(what).second) return;
  }
  LogText(gEngine.contexts[0], "!! Not available: " + what);
}

bool LoadEngineLibraries(std::string* error) {
  // Starting from an empty state lets a repeated load leave no pointer from the previous one.
  UnloadEngineLibraries();
  std::string why;
  // The test stops at the first failure, so the text names kxlib when both libraries are missing.
  if (!LoadFromProgramFolder(gLibraries.kxlib, "kxlib", &why) ||
      !LoadFromProgramFolder(gLibraries.kxcommon, "kxcommon", &why)) {
    if (error) *error = why;
    UnloadEngineLibraries();
    return false;
  }
  // Without the log book writer no session could be recorded.
  gLibraries.writeReport = gLibraries.kxlib.Bind<WriteReportFn>("WriteReport", &why);
  if (!gLibraries.writeReport) {
    if (error) *error = why;
    UnloadEngineLibraries();
    return false;
  }
  gLibraries.searchAbonent = BindOptional<SearchAbonentFn>(gLibraries.kxcommon, "SearchAbonent");
  gLibraries.printFaxPageEx = BindOptional<PrintFaxPageExFn>(gLibraries.kxcommon, "PrintFaxPageEx");
  gLibraries.printFaxPage = BindOptional<PrintFaxPageFn>(gLibraries.kxcommon, "PrintFaxPage");
  gLibraries.aonDlgShowEx = BindOptional<AonDlgShowExFn>(gLibraries.kxcommon, "AONDlgShowEx");
  if (LoadFromProgramFolder(gLibraries.kxcovpg, "kxcovpg", &why)) {
    gLibraries.coverPageToHBitmap = BindOptional<CoverPageToHBitmapFn>(gLibraries.kxcovpg, "CoverPageToHBITMAPExEx");
  } else {
    ReportMissingOnce(why);
  }
  return true;
}

void UnloadEngineLibraries() {
  // The pointers lead into the libraries' code, so they are cleared before that code is unloaded.
  gLibraries.writeReport = nullptr;
  gLibraries.searchAbonent = nullptr;
  gLibraries.printFaxPageEx = nullptr;
  gLibraries.printFaxPage = nullptr;
  gLibraries.aonDlgShowEx = nullptr;
  gLibraries.coverPageToHBitmap = nullptr;
  gLibraries.kxcovpg.Unload();
  gLibraries.kxcommon.Unload();
  gLibraries.kxlib.Unload();
}
