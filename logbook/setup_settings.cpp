/*
 * Stores the program-wide settings as one batch of ini edits and, separately, judges from plain
 * numbers what a changed size limit means for the log book, without touching the book itself.
 */
#include "logbook/setup_settings.h"

#include "platform/ini/ini.h"

namespace logbook {

namespace {

const char* Bool(bool value) { return value ? "1" : "0"; }

}  // namespace

bool WriteGeneralSettings(const std::string& iniPath, const TGeneralSettings& s, bool writeRecords, std::string* error) {
  int code = 0;
  const bool written = platform::IniFile(iniPath).Update(
      [&](platform::IniEditor& e) {
        // An empty sign is passed on as an empty value: substr(0, 1) accepts an empty string.
        e.WriteString("Report", "SepSign", s.sepSign.substr(0, 1));
        e.WriteString("Report", "QuoteSign", s.quoteSign.substr(0, 1));
        e.WriteString("Report", "FirstLine", Bool(s.firstLine));
        e.WriteString("Report", "RunExcel", Bool(s.runExcel));
        e.WriteString("Report", "FullErrorDescription", Bool(s.fullErrorDescription));
        e.WriteString("Report", "SendMesToManager", Bool(s.sendMesToManager));
        if (writeRecords) e.WriteString("Report", "Records", std::to_string(s.records));
        e.WriteString("Report", "RunOneTime", Bool(s.runOneTime));
      },
      &code);
  // On success `error` keeps its old text, so only the return value tells the outcome.
  if (!written && error) *error = "cannot write " + iniPath + " (" + std::to_string(code) + ")";
  return written;
}

TTruncation TruncationFor(int32_t oldLimit, int32_t newLimit, bool archive, bool client, int64_t count) {
  if (client || archive || newLimit == oldLimit) return TTruncation::kNone;
  // The 1 added stands for the header record: with a new limit of 100, a count of 101 still fits
  // and 102 asks. Widening before the addition keeps the largest limit from overflowing.
  return static_cast<int64_t>(newLimit) + 1 < count ? TTruncation::kAsk : TTruncation::kRewrite;
}

}  // namespace logbook
