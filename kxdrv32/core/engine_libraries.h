// The client libraries the engine loads by name from the program folder: kxlib (the log book
// writer) and kxcommon (phonebook search, printing, the caller-ID window) are required, kxcovpg
// (cover pages) is optional. An export a library lacks is reported once and its feature is off.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include <type_traits>

#include "shared_records/book_records.h"
#include "client/kxcommon/kxcommon.h"
#include "client/kxcovpg/kxcovpg.h"
#include "shared_records/logbook_record.h"
#include "platform/binder/binder.h"

// The signatures bound by name.
using WriteReportFn = int32_t(TLogRecord* record);
using SearchAbonentFn = int32_t(const char* number, char* bookPath, TAbonRecord* entry, int32_t listMode);
using PrintFaxPageExFn = int32_t(const char* document, int32_t page, const char* text, int32_t value);
using AonDlgShowExFn = uint32_t(const char* number, const char* bookPath, const TAbonRecord* record,
                                int32_t line, int32_t direction);
using PrintFaxPageFn = std::remove_pointer_t<PrintFaxPageProc>;
using CoverPageToHBitmapFn = std::remove_pointer_t<CoverPageToHBITMAPExExProc>;

struct EngineLibraries {
  platform::SharedLibrary kxlib, kxcommon, kxcovpg;
  WriteReportFn* writeReport = nullptr;
  SearchAbonentFn* searchAbonent = nullptr;
  PrintFaxPageExFn* printFaxPageEx = nullptr;
  PrintFaxPageFn* printFaxPage = nullptr;
  AonDlgShowExFn* aonDlgShowEx = nullptr;
  CoverPageToHBitmapFn* coverPageToHBitmap = nullptr;  // kxcovpg's CoverPageToHBITMAPExEx
};
extern EngineLibraries gLibraries;

// Loads the libraries from the engine's program folder. False, with a text that names what is
// missing, when a required library (or kxlib's WriteReport) cannot be had.
bool LoadEngineLibraries(std::string* error);
void UnloadEngineLibraries();

// Held around every print hand-off of the engine's lines: the print path takes one job at a time.
std::mutex& EnginePrintLock();

// Logs on the main context, once per name, that an optional library or export is missing.
void ReportMissingOnce(const std::string& what);
