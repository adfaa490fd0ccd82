// What the journal settings dialog decides apart from its form: the program-wide settings of its
// third page, written in one locked batch, and whether a changed size limit truncates the log book.
#pragma once

#include <stdint.h>

#include <string>

namespace logbook {

inline constexpr int32_t kMinRecords = 10;
inline constexpr int32_t kMaxRecords = 1000000;

struct TGeneralSettings {
  std::string sepSign = ",";
  std::string quoteSign = "\"";
  bool firstLine = true;
  bool runExcel = true;
  bool fullErrorDescription = true;
  bool sendMesToManager = true;
  bool clearNewAttr = false;
  int32_t clearNewAttrTime = 2;
  int32_t records = 10000;
  bool runOneTime = true;
};

// [Report] SepSign, QuoteSign (first characters), FirstLine, RunExcel, FullErrorDescription,
// SendMesToManager, RunOneTime and, with `writeRecords`, Records: one locked rewrite of the file.
bool WriteGeneralSettings(const std::string& iniPath, const TGeneralSettings& settings, bool writeRecords,
                          std::string* error);

enum class TTruncation {
  kNone,     // the limit is not applied (unchanged, archive on, client mode)
  kRewrite,  // the log book fits: rewritten once in chronological order
  kAsk,      // the log book holds more: the user decides whether the oldest go
};
// `count` holds the header record as CountLogRecords gives it.
TTruncation TruncationFor(int32_t oldLimit, int32_t newLimit, bool archive, bool client, int64_t count);

}  // namespace logbook
