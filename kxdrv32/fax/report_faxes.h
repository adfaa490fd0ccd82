// Documents the engine makes to send: the rotated copy of a page ("$RotFax$<line>.kxf") and the
// report faxes of the schedule and the log book ("$TmpFax$<line>.kxf"), in the temp folder of the
// data folder. Their path becomes the session's temporary document and current source path.
#pragma once

#include <string>
#include <vector>

#include "shared_records/logbook_record.h"
#include "kxcore32/kxcore32.h"

#include "kxdrv32/fax/fax_pages.h"

namespace fax {

// The page `page` of `file` turned by 180 degrees into "$RotFax$<line>.kxf". 0, or 1 with the
// session result set.
int RotateDocumentPage(FaxPages& pages, const std::string& file, int page);

// The jobs of the send schedule, one line each, as a report fax in "$TmpFax$<line>.kxf". 0, or 1
// with the session result set (the schedule file's error, 3 when the report cannot be written).
int RenderScheduleReportFax(FaxPages& pages);

// The lines of the schedule report of the jobs (slots in use) and their details.
std::vector<std::string> ScheduleReportLines(const std::vector<ScheduleJob>& jobs,
                                             const std::vector<ScheduleJobDetail>& details);

// The log book's sessions of the line's user in one direction (0 incoming, else outgoing), the
// newest `mostRecords` of them (0: 20000), oldest first, as a report fax in "$TmpFax$<line>.kxf".
// 0, or 1 with session result 55 (no log book) or 3 (the report cannot be written).
int RenderLogBookReportFax(FaxPages& pages, int direction, int mostRecords);

// One text line of a report, and whether it shows a date (a separator goes before it, unless it
// is the first line of its page).
struct ReportLine {
    std::string text;
    bool dated = true;
};

// The lines of the log book report of `records` (oldest first).
std::vector<ReportLine> LogBookReportLines(const std::vector<TLogRecord>& records, int userId, int direction,
                                           int mostRecords, bool dayFirst);

// The path of a temporary document of the line: "$RotFax$%d.kxf" or "$TmpFax$%d.kxf".
std::string TemporaryDocumentPath(const FaxPages& pages, const char* pattern);

}  // namespace fax
