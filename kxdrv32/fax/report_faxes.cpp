/*
 * Makes temporary fax documents in place of a stored one: a page turned upside down, a report of
 * the schedule, or a report of the log book. Both reports work in two stages: the records are read
 * completely and their files closed, then turned into text lines that ReportPages lays out as
 * coded pages. Each of the three entry points stores its path in tempDocument and currentSource
 * before creating the file, and returns 0, or 1 through Failed, which leaves the reason in the
 * session result.
 */
#include "kxdrv32/fax/report_faxes.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <vector>

#include "kxcore32/kxcore32.h"
#include "kxdrv32/core/schedule/schedule_rules.h"
#include "shared_records/logbook_record.h"
#include "kxdrv32/fax/coded_page_writer.h"
#include "kxdrv32/fax/header_font.h"
#include "kxdrv32/fax/sent_header_line.h"
#include "kxdrv32/fax/row_routines.h"
#include "platform/gdi/memory_blocks.h"

namespace fax {
namespace {

constexpr uint32_t kCoverPageAttribute = FAX_ATTR_TIFF_PATH;
constexpr uint32_t kSessionCoverPage = 0x1000;
constexpr int kEndOfPageWhiteRows = 8;

// Returns 1 so that a caller can record the result and the file concerned and leave in one
// statement.
int Failed(FaxPages& pages, int32_t result, const std::string& source) {
    pages.link.sessionResult = result;
    pages.currentSource = source;
    return 1;
}

// Rows of 216 bytes turned by 180 degrees: the last row first, each row read from its end.
void RotateRows(std::vector<uint8_t>& rows, int count) {
    std::vector<uint8_t> turned(rows.size());
    for (int y = 0; y < count; ++y) {
        const uint8_t* from = rows.data() + size_t(count - 1 - y) * kRowBytes;
        uint8_t* to = turned.data() + size_t(y) * kRowBytes;
        // Reversing the byte order alone would leave each group of eight pixels unmirrored, so the
        // bits of every byte are reversed as well.
        for (int x = 0; x < kRowBytes; ++x) to[x] = ReversedBits(from[kRowBytes - 1 - x]);
    }
    rows.swap(turned);
}

}  // namespace

std::string TemporaryDocumentPath(const FaxPages& pages, const char* pattern) {
    char name[64];
    std::snprintf(name, sizeof name, pattern, pages.settings.lineNumber);
    return pages.settings.tempFolder + name;
}

int RotateDocumentPage(FaxPages& pages, const std::string& file, int page) {
    FaxSessionParams& s = pages.link.session;
    const int32_t info = GetFaxPageInfo(file.c_str(), page);
    if (PACKED_FAX_IS_ERROR(info) || info == 0) {
        // The error code is the signed low half of the packed word. Codes -11 and -12 become the
        // memory result and a word of zero means there is no such page; other errors are reported
        // by their absolute value.
        int32_t code = int16_t(info & 0xFFFF);
        return Failed(pages, (code == -11 || code == -12) ? kResultNoMemory : info == 0 ? kResultNoPage : std::abs(info), file);
    }
    pages.counters.documentPages = int32_t(PACKED_FAX_PAGES(info));
    const uint32_t attribute = PACKED_FAX_ATTRIBUTE(info);
    // What remains of the attribute without the cover page bit is the resolution code. It decides
    // below whether rows are merged, and is also what the document's header is finished with.
    s.ResolutionCode = int32_t(attribute & ~kCoverPageAttribute);
    // The flag is cleared as well as set, so that a cover page does not leave it standing for the
    // page after it.
    if (attribute & kCoverPageAttribute) {
        s.SessionFlags |= kSessionCoverPage;
    } else {
        s.SessionFlags &= ~kSessionCoverPage;
    }
    // A description that is already there is kept; the file's own only fills an empty one.
    if (pages.description.empty()) {
        char text[FAX_DESCRIPTION_TEXT_BYTES] = "";
        if (GetDescription(file.c_str(), text) == 0) pages.description = text;
    }

    HGLOBAL block = 0;
    const int64_t loaded = BlindFaxPageLoad(file.c_str(), &block, page, 1, 0, pages.settings.autoCorrection);
    // The low 32 bits are negative on an error; otherwise their low 15 bits give the number of
    // rows loaded.
    const int32_t word = int32_t(loaded & 0xFFFFFFFF);
    const uint8_t* data = block ? static_cast<const uint8_t*>(platform::GlobalLock(block)) : nullptr;
    if (word < 0 || !data) {
        if (block) platform::GlobalFree(block);
        return Failed(pages, word < 0 ? std::abs(word) : kResultNoMemory, file);
    }
    const int count = word & 0x7FFF;
    // The rows are copied so the global block can be freed at once, before any of the later steps
    // can return early.
    std::vector<uint8_t> rows(data, data + size_t(count) * kRowBytes);
    platform::GlobalFree(block);
    RotateRows(rows, count);

    const std::string path = TemporaryDocumentPath(pages, "$RotFax$%d.kxf");
    pages.tempDocument = path;
    pages.currentSource = path;
    TemporaryFaxDocument document;
    if (!document.Create(path)) return Failed(pages, kResultFileCreate, path);

    CodedPageWriter coded;
    coded.OpenPage();
    auto row = [&](int y) { return rows.data() + size_t(y) * kRowBytes; };
    // A resolution code other than 0 keeps every row. Code 0 halves them: five loaded rows become
    // three coded ones, from row 0 alone, rows 1 and 2, and rows 3 and 4.
    if (s.ResolutionCode != 0) {
        for (int y = 0; y < count; ++y) {
            coded.AddInvertedRow(row(y));
            document.Flush(coded);
        }
    } else if (count > 0) {
        // Rows come at fine spacing: two make one normal row. Each second row is kept whole and
        // the one after it joins through a mask that drops one pixel in four, at alternating
        // places, so thin strokes of both survive without thickening the page.
        uint8_t merged[kRowBytes];
        std::memset(merged, 0, sizeof merged);
        // The merge buffer holds inverted pixels, which is why it goes to AddRow while the
        // unmerged rows above go to AddInvertedRow.
        ScanlineOrNotMasked(merged, row(0), 0xBBBB, kRowBytes);
        coded.AddRow(merged);
        // Row 0 was joined with 0xBBBB, so the first pair starts with the other mask to keep the
        // alternation.
        uint16_t mask = 0xEEEE;
        for (int y = 1; y + 1 < count; y += 2) {
            // The xor with 0xFFFF overwrites the buffer with the inverted row, so nothing of the
            // previous pair remains in it.
            ScanlineXorCopy(merged, row(y), 0xFFFF, kRowBytes);
            ScanlineOrNotMasked(merged, row(y + 1), mask, kRowBytes);
            coded.AddRow(merged);
            mask = mask == 0xBBBB ? 0xEEEE : 0xBBBB;
            document.Flush(coded);
        }
    }
    // Taken before the white rows are added, so the length given to EndPage covers the page's own
    // rows only.
    const int codedRows = coded.Rows();
    coded.AddWhiteRows(kEndOfPageWhiteRows);
    coded.ClosePage();
    if (!document.EndPage(coded, codedRows) || !document.Finish(s.ResolutionCode)) {
        return Failed(pages, kResultFileCreate, path);
    }
    return 0;
}

namespace {

constexpr int kDefaultMostRecords = 20000;
constexpr int kReportPageRows = 1090;  // a page ends once it has more text rows
constexpr int kPageStartBlankRows = 4;
constexpr int kRuleChars = 511;
constexpr char kLogHeading[] =
    "         Date  Start  Time            Phone               CSI                    File         Pg/S  Result";

// The text of a record's field: its bytes up to the first NUL.
std::string_view Field(const char* text, size_t size) { return std::string_view(text, strnlen(text, size)); }

// The file's name without its folders (either separator).
std::string_view BaseName(std::string_view path) {
    // The result is a view into the caller's text and must not outlive it. A path that ends in a
    // separator gives an empty name.
    size_t cut = path.find_last_of("\\/");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// Decides how a log record's Pages field is read: for these files it holds a duration instead of a
// page count.
bool IsVoiceFile(std::string_view name) {
    std::string extension = LowerExtension(std::string(name));
    return extension == ".wav" || extension == ".mix";
}

// The arguments go straight to snprintf, so strings must be passed as C strings. Text beyond 511
// characters is cut off.
template <typename... Args>
std::string Line(const char* format, Args... args) {
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// The report's pages: a heading and rule at the top of each, eight white rows at the end, a new
// page once more than kReportPageRows text rows were emitted.
class ReportPages {
public:
    // rows_ is built from coded_ and fine_, so those two must stay declared before it.
    ReportPages(FaxPages& pages, TemporaryFaxDocument& document, const HeaderFont& font, std::string heading)
        : document_(document), fine_(pages.link.session.ResolutionCode != 0), rows_(coded_, fine_, font),
          heading_(std::move(heading)) {}

    // Starts a page when none is open; false when the document is full.
    bool Open() {
        if (open_) return true;
        if (document_.Pages() >= TemporaryFaxDocument::MaxPages()) return false;
        coded_.OpenPage();
        // Marked before the blank rows and the heading, which therefore count towards the page's
        // length.
        startRows_ = rows_.Rows();
        rows_.EmitBlankRows(kPageStartBlankRows);
        rows_.EmitTextRows(heading_);
        rows_.EmitTextRows(std::string(kRuleChars, '-'));
        open_ = true;
        firstLine_ = true;
        return true;
    }
    // White rows on the open page.
    void Blank(int count) {
        // Does nothing between pages, so a gap that falls due just after a page was closed does
        // not appear at the top of the next.
        if (open_) rows_.EmitBlankRows(count);
    }
    // A text line of the report; false when the document is full.
    bool Text(const std::string& text, bool separator = false) {
        if (!Open()) return false;
        // The first line of a page stands directly below the heading's rule and needs no
        // separator.
        if (separator && !firstLine_) {
            uint8_t dotted[kRowBytes] = {};
            // One pixel in eight is set over 212 bytes, which gives 212 dots across the row. At
            // fine resolution the row is emitted twice to keep its height.
            std::memset(dotted, 0x80, 212);
            rows_.EmitBlankRows(1);
            for (int copy = 0; copy < (fine_ ? 2 : 1); ++copy) rows_.EmitHeaderRow(dotted, kRowBytes);
            rows_.EmitBlankRows(1);
        }
        firstLine_ = false;
        rows_.EmitTextRows(text);
        if (!document_.Flush(coded_)) return false;
        // The length is checked after the line is written, so a line is not split between pages.
        // The next page is opened only by the next line, so a report that ends here gets no empty
        // last page.
        if (PageRows() > kReportPageRows) return Close();
        return true;
    }
    bool Close() {
        if (!open_) return true;
        rows_.EmitBlankRows(8);
        const int rows = PageRows();
        coded_.ClosePage();
        open_ = false;
        // PageRows counts in normal rows, so at fine resolution the number is doubled again: 1100
        // text rows are 2200 coded rows.
        return document_.EndPage(coded_, rows * (fine_ ? 2 : 1));
    }
    // Closes the last page (a report has one page at least) and writes the header.
    bool Finish(int resolution) {
        // A report without lines still gets one page, with just the heading and its rule.
        if (!open_ && document_.Pages() == 0 && !Open()) return false;
        if (open_ && !Close()) return false;
        return document_.Finish(resolution);
    }

private:
    int PageRows() const { return (rows_.Rows() - startRows_) / (fine_ ? 2 : 1); }

    TemporaryFaxDocument& document_;
    CodedPageWriter coded_;
    const bool fine_;
    HeaderRows rows_;
    std::string heading_;
    int startRows_ = 0;
    bool open_ = false;
    bool firstLine_ = true;
};

// The log book's records in ring order, oldest first.
std::vector<TLogRecord> ReadLogBook(std::FILE* file) {
    std::vector<TLogRecord> ring;
    TLogBookHeader header{};
    if (std::fread(&header, sizeof header, 1, file) != 1) return ring;
    TLogRecord record{};
    while (std::fread(&record, sizeof record, 1, file) == 1) ring.push_back(record);
    if (ring.empty()) return ring;
    // NextSlot counts from 1 and names the slot to be overwritten next, which in a full ring holds
    // the oldest record. With 5 records and NextSlot 3 the order becomes 2, 3, 4, 0, 1. While the
    // ring is still filling, NextSlot lies past the last record and the file order already is
    // right.
    const size_t oldest = header.NextSlot >= 1 && size_t(header.NextSlot) <= ring.size() ? size_t(header.NextSlot - 1) : 0;
    std::rotate(ring.begin(), ring.begin() + long(oldest), ring.end());
    return ring;
}

}  // namespace

std::vector<ReportLine> LogBookReportLines(const std::vector<TLogRecord>& records, int userId, int direction,
                                           int mostRecords, bool dayFirst) {
    const bool outgoing = direction != 0;
    std::vector<const TLogRecord*> taken;
    for (const TLogRecord& r : records) {
        // Only the user's records of the wanted direction are taken; direction 0 selects the
        // incoming ones.
        if (r.UserId == userId && ((r.Flags & kLogFlagOutgoing) != 0) == outgoing) taken.push_back(&r);
    }
    const size_t most = size_t(mostRecords > 0 ? mostRecords : kDefaultMostRecords);
    // The records run from oldest to newest, so cutting at the front keeps the newest. A limit of
    // zero or less means 20000.
    if (taken.size() > most) taken.erase(taken.begin(), taken.end() - long(most));

    std::vector<ReportLine> lines;
    int number = 0;
    // No real time matches -1, so the first record is always dated.
    int lastDay = -1, lastMonth = -1, lastHour = -1, lastMinute = -1;
    for (const TLogRecord* r : taken) {
        const TLogDateTime& t = r->Start;
        const bool sameMinute = t.Day == lastDay && t.Month == lastMonth && t.Hour == lastHour && t.Minute == lastMinute;
        lastDay = t.Day, lastMonth = t.Month, lastHour = t.Hour, lastMinute = t.Minute;
        const bool queued = (r->Flags & kLogFlagQueued) != 0;
        // Queued records take no number. A record in the same minute as the one before does take
        // one, although it is not shown: calls at 10:05, 10:05 and 10:07 appear as 1, blank and 3.
        if (!queued) ++number;
        const int first = dayFirst ? t.Day : t.Month;
        const int second = dayFirst ? t.Month : t.Day;
        const std::string date = sameMinute ? std::string() : Line("%02i/%02i %02i:%02i", first, second, t.Hour, t.Minute);
        const std::string phone(Field(r->Phone, sizeof r->Phone));
        const std::string csi(Field(r->RemoteId, sizeof r->RemoteId));
        const std::string_view fileName = BaseName(Field(r->FileName, sizeof r->FileName));
        const std::string result = r->Result ? Line("Er%02i", int(r->Result)) : "  OK";
        std::string line;
        if (fileName.empty()) {
            line = Line("   %4i  %11s [%02i:%02i] %20.20s %20s %20s        %5s", number, date.c_str(), r->DurationMin,
                        r->DurationSec, phone.c_str(), csi.c_str(), "", result.c_str());
        } else {
            // The direction mark uses up one of the column's 20 characters, so at most 19 of the
            // name are shown.
            const std::string shown = std::string((r->Flags & kLogFlagSentFromHere) ? "<" : ">") + std::string(fileName);
            if (IsVoiceFile(fileName)) {
                // Tenths of a second; past a minute, tenths of a minute.
                const int tenths = r->Pages;
                const bool minutes = tenths > 600;
                // Either way the value is in tenths of the unit shown: 600 prints as 60.0s, while
                // 950 becomes 15 and prints as 1.5m.
                const int value = minutes ? tenths / 60 : tenths;
                line = Line("   %4i  %11s [%02i:%02i] %20.20s %20s %20.20s %3i.%1i%c %5s", number, date.c_str(),
                            r->DurationMin, r->DurationSec, phone.c_str(), csi.c_str(), shown.c_str(), value / 10,
                            value % 10, minutes ? 'm' : 's', result.c_str());
            } else {
                line = Line("   %4i  %11s [%02i:%02i] %20.20s %20s %20.20s %3ipg  %5s", number, date.c_str(),
                            r->DurationMin, r->DurationSec, phone.c_str(), csi.c_str(), shown.c_str(), int(r->Pages),
                            result.c_str());
            }
        }
        // A line of the same minute as the one before shows neither date nor number.
        if (sameMinute || queued) line.replace(2, 6, 6, ' ');
        lines.push_back(ReportLine{line, !sameMinute});
    }
    return lines;
}

namespace {

constexpr char kScheduleHeading[] =
    " Schedule Last Start            Phone            File          ND NN  Ans Bsy Con Dis NoA NoF Oth  Result";
constexpr int kScheduleGroupLines = 10;  // six white rows after every ten lines
constexpr int kScheduleReadJobs = 16;
constexpr int32_t kResultScheduleUnreadable = 42;  // as when the job file cannot be opened

// The schedule's slots in use, each with its detail (a detail the file does not hold is empty).
struct ScheduleSlots {
    std::vector<ScheduleJob> jobs;
    std::vector<ScheduleJobDetail> details;
};

// Reads the job file in blocks of 16 records under the schedule's shared lock.
bool ReadSchedule(int32_t jobFile, int32_t detailFile, ScheduleSlots& slots) {
    // The schedule is read even when the lock is not obtained; the result only decides whether
    // there is a lock to release.
    const bool locked = LockShedFiles(jobFile, 0) == 1;
    ScheduleJob block[kScheduleReadJobs];
    bool ok = true;
    for (off_t slot = 0;; slot += kScheduleReadJobs) {
        const ssize_t got = pread(jobFile, block, sizeof block, slot * off_t(sizeof(ScheduleJob)));
        if (got < 0) ok = false;
        if (got <= 0) break;
        const int count = int(size_t(got) / sizeof(ScheduleJob));
        for (int i = 0; i < count; ++i) {
            if (block[i].flags == 0) continue;
            ScheduleJobDetail detail{};
            // A job and its detail share the slot number, so the position counts the empty slots
            // skipped above too.
            const off_t at = (slot + i) * off_t(sizeof(ScheduleJobDetail));
            if (pread(detailFile, &detail, sizeof detail, at) != ssize_t(sizeof detail)) detail = ScheduleJobDetail{};
            slots.jobs.push_back(block[i]);
            slots.details.push_back(detail);
        }
        // A block that is not full is the last one; an incomplete record at its end is ignored.
        if (count < kScheduleReadJobs) break;
    }
    if (locked) UnlockShedFiles(jobFile);
    return ok;
}

}  // namespace

std::vector<std::string> ScheduleReportLines(const std::vector<ScheduleJob>& jobs,
                                             const std::vector<ScheduleJobDetail>& details) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < jobs.size() && i < details.size(); ++i) {
        const ScheduleJob& job = jobs[i];
        const ScheduleJobDetail& d = details[i];
        if (job.flags == 0) continue;
        std::string result;
        // An error outranks the success flags. Upper case marks a job flagged as failed, so a last
        // result of -7 prints as ER07 with that flag and as er07 without it.
        if (d.lastResult != 0) {
            result = Line((job.flags & SCHEDULE_FAILED) ? "ER%02i" : "er%02i", std::abs(int(d.lastResult)));
        } else if (job.flags & SCHEDULE_SUCCESS_NOTED) {
            result = "*OK*";
        } else if (job.flags & SCHEDULE_DONE) {
            result = "  OK";
        }
        // The columns of the heading: done, attempts, then the failures by result class.
        const int counters[9] = {d.timesDone,   d.attempts,    d.failures[0], d.failures[1], d.failures[2],
                                 d.failures[3], d.failures[4], d.failures[5], d.failures[6]};
        std::string columns[9];
        for (int c = 0; c < 9; ++c) columns[c] = Line(c == 0 ? "%2i" : "%3i", counters[c]);
        if (counters[0] == 0) columns[0] = " .";
        // The time printed is the start time moved on by one interval: the retry delay after an
        // error, or the repetition interval once the job has been done. A 90-minute repetition
        // adds 5400 seconds.
        int seconds = 0;
        if (d.lastResult != 0) {
            seconds = d.secondsBetweenAttempts;
        } else if (counters[0] != 0) {
            seconds = 60 * d.minutesBetweenRepetitions;
        }
        const ScheduleTime t = sched::Advanced(job.startTime, seconds);
        const std::string phone(Field(d.dialNumber, sizeof d.dialNumber));
        const std::string file(BaseName(Field(d.document, sizeof d.document)));
        // Lines are numbered as they are printed, so empty slots leave no gaps. The day comes
        // first here whatever the line's date setting.
        lines.push_back(Line("   %4i  %02i/%02i %02i:%02i %19s %19s  %2s %3s %3s %3s %3s %3s %3s %3s %3s   %4s",
                             int(lines.size()) + 1, t.day, t.month, t.hour, t.minute, phone.c_str(), file.c_str(),
                             columns[0].c_str(), columns[1].c_str(), columns[2].c_str(), columns[3].c_str(),
                             columns[4].c_str(), columns[5].c_str(), columns[6].c_str(), columns[7].c_str(),
                             columns[8].c_str(), result.c_str()));
    }
    return lines;
}

int RenderScheduleReportFax(FaxPages& pages) {
    int32_t jobFile = -1, detailFile = -1;
    const int32_t opened = OpenShedFiles(&jobFile, &detailFile, nullptr);
    if (opened < 0) return Failed(pages, std::abs(opened), SCHEDULE_JOB_FILE);
    ScheduleSlots slots;
    const bool read = ReadSchedule(jobFile, detailFile, slots);
    // The files are closed before any drawing starts, so rendering a long report does not hold
    // them open.
    CloseShedFiles(jobFile, detailFile, -1);
    if (!read) return Failed(pages, kResultScheduleUnreadable, SCHEDULE_JOB_FILE);
    const HeaderFont* font = EngineHeaderFont();
    if (!font) return Failed(pages, kResultFileCreate, kHeaderFontFileName);

    const std::string path = TemporaryDocumentPath(pages, "$TmpFax$%d.kxf");
    pages.tempDocument = path;
    pages.currentSource = path;
    TemporaryFaxDocument document;
    if (!document.Create(path)) return Failed(pages, kResultFileCreate, path);
    ReportPages report(pages, document, *font, kScheduleHeading);
    int shown = 0;
    for (const std::string& line : ScheduleReportLines(slots.jobs, slots.details)) {
        // A report that cannot take another line is cut short but still finished below, so the
        // pages made so far are kept.
        if (!report.Text(line)) {
            PageLog(pages, "The report ends at %d pages", document.Pages());
            break;
        }
        if (++shown % kScheduleGroupLines == 0) report.Blank(6);
    }
    if (!report.Finish(pages.link.session.ResolutionCode)) return Failed(pages, kResultFileCreate, path);
    return 0;
}

int RenderLogBookReportFax(FaxPages& pages, int direction, int mostRecords) {
    const std::string logBook = pages.settings.serviceFolder + kLogBookFileName;
    // The locking calls are optional. Without them, or when the lock is refused, the log book is
    // read all the same.
    const bool locked = pages.calls.lockLogBook && pages.calls.lockLogBook();
    std::vector<TLogRecord> records;
    std::FILE* file = std::fopen(logBook.c_str(), "rb");
    if (file) {
        records = ReadLogBook(file);
        std::fclose(file);
    }
    if (locked && pages.calls.unlockLogBook) pages.calls.unlockLogBook();
    // Checked only after the unlock, so a log book that cannot be opened does not leave the lock
    // held.
    if (!file) return Failed(pages, kResultNoLogBook, logBook);
    const HeaderFont* font = EngineHeaderFont();
    if (!font) return Failed(pages, kResultFileCreate, kHeaderFontFileName);

    std::string heading = kLogHeading;
    // Overwrites four of the heading's leading blanks with exactly four characters, which keeps
    // the column titles in place.
    heading.replace(4, 4, direction != 0 ? "Out " : " In ");
    const std::string path = TemporaryDocumentPath(pages, "$TmpFax$%d.kxf");
    pages.tempDocument = path;
    pages.currentSource = path;
    TemporaryFaxDocument document;
    if (!document.Create(path)) return Failed(pages, kResultFileCreate, path);
    ReportPages report(pages, document, *font, heading);
    for (const ReportLine& line :
         LogBookReportLines(records, pages.settings.userId, direction, mostRecords, pages.settings.headerDayFirst)) {
        // A dated line asks for the dotted separator, so calls of the same minute stand together
        // as one group.
        if (!report.Text(line.text, line.dated)) {
            PageLog(pages, "The report ends at %d pages", document.Pages());
            break;
        }
    }
    if (!report.Finish(pages.link.session.ResolutionCode)) return Failed(pages, kResultFileCreate, path);
    return 0;
}

}  // namespace fax
