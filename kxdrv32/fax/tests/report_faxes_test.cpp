// The report faxes of the log book and of the send schedule: which records they list and how, and
// the fax documents they make.
#include "kxdrv32/fax/report_faxes.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "kxcore32/kxcore32.h"
#include "kxdrv32/fax/tests/page_fixtures.h"
#include "kxdrv32/fax/tests/script_port.h"

namespace fax {
namespace {

using namespace fax::testing;
using kxcore32::testing::TempFolder;

TLogRecord Session(int minute, uint16_t flags, const char* file = "", int pages = 1, int result = 0) {
    TLogRecord r{};
    std::snprintf(r.Phone, sizeof r.Phone, "%s", "84951234567");
    std::snprintf(r.RemoteId, sizeof r.RemoteId, "%s", "REMOTE");
    std::snprintf(r.FileName, sizeof r.FileName, "%s", file);
    r.Start = TLogDateTime{2026, 5, 17, 10, uint16_t(minute), 30};
    r.DurationMin = 1;
    r.DurationSec = 7;
    r.Pages = uint16_t(pages);
    r.Flags = flags;
    r.Result = uint16_t(result);
    return r;
}

TEST(LogBookReport, ListsTheNewestSessionsOfTheDirectionOldestFirst) {
    std::vector<TLogRecord> records;
    for (int i = 0; i < 6; ++i) records.push_back(Session(i, kLogFlagOutgoing, "/faxes/out/f0000001.tif", i));
    records.push_back(Session(30, 0, "/in/f0000002.tif"));  // incoming: not listed
    TLogRecord otherUser = Session(40, kLogFlagOutgoing);
    otherUser.UserId = 7;
    records.push_back(otherUser);
    std::vector<ReportLine> lines = LogBookReportLines(records, 0, 1, 3, true);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].text.find("17/05 10:03"), std::string::npos) << lines[0].text;
    EXPECT_NE(lines[2].text.find("17/05 10:05"), std::string::npos) << lines[2].text;
    EXPECT_NE(lines[0].text.find(">f0000001.tif"), std::string::npos) << "the file without its folders";
    EXPECT_NE(lines[0].text.find("  3pg"), std::string::npos) << lines[0].text;
}

TEST(LogBookReport, LengthsResultsAndRepeatedMinutesAreShownAsTheReportDoes) {
    std::vector<TLogRecord> records = {
        Session(1, 0, "C:\\Voice\\v0000001.wav", 453),
        Session(2, kLogFlagSentFromHere, "/voice/v0000002.wav", 7200),
        Session(2, 0, "", 0, 18),
        Session(3, kLogFlagQueued, "/in/f1.tif", 2),
    };
    std::vector<ReportLine> lines = LogBookReportLines(records, 0, 0, 0, false);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].text,
              "      1  05/17 10:01 [01:07]          84951234567               REMOTE        >v0000001.wav  45.3s    OK");
    EXPECT_NE(lines[1].text.find("<v0000002.wav  12.0m"), std::string::npos) << lines[1].text;
    // The same minute again: no date, no number, no separator before it.
    EXPECT_FALSE(lines[2].dated);
    EXPECT_EQ(lines[2].text.substr(0, 21), std::string(21, ' '));
    EXPECT_NE(lines[2].text.find(" Er18"), std::string::npos) << lines[2].text;
    // A queued session is listed without a number of its own.
    EXPECT_EQ(lines[3].text.substr(0, 8), std::string(8, ' '));
}

TEST(LogBookReport, TheReportIsAFaxDocumentOfPagesOfAtMost1090Rows) {
    TempFolder folder;
    ScriptPort port;
    FaxSessionParams session;
    FaxLink link{port, session};
    FaxPageCounters counters;
    FaxPages pages{link, counters};
    pages.settings.lineNumber = 2;
    pages.settings.tempFolder = folder.path().string() + "/";
    pages.settings.serviceFolder = folder.path().string() + "/";
    InstallHeaderFont(TestFont());

    EXPECT_EQ(RenderLogBookReportFax(pages, 0, 0), 1);
    EXPECT_EQ(link.sessionResult, kResultNoLogBook);
    EXPECT_EQ(pages.currentSource, folder.path().string() + "/logbook.mlg");

    Bytes file(sizeof(TLogBookHeader), 0);
    TLogBookHeader header{};
    header.NextSlot = 1;
    std::memcpy(file.data(), &header, sizeof header);
    for (int i = 0; i < 150; ++i) {
        TLogRecord r = Session(i % 60, 0, "/in/f.tif", 1);
        r.Start.Hour = uint16_t(i / 60);
        const auto* p = reinterpret_cast<const uint8_t*>(&r);
        file.insert(file.end(), p, p + sizeof r);
    }
    kxcore32::testing::WriteFile(folder / "logbook.mlg", file);
    int locks = 0;
    pages.calls.lockLogBook = [&] { return ++locks, true; };
    pages.calls.unlockLogBook = [&] { --locks; };
    ASSERT_EQ(RenderLogBookReportFax(pages, 0, 0), 0);
    EXPECT_EQ(locks, 0) << "the log book is read under its lock, and the lock is released";
    EXPECT_EQ(pages.tempDocument, folder.path().string() + "/$TmpFax$2.kxf");
    const int32_t info = GetFaxInfo(pages.tempDocument.c_str());
    ASSERT_FALSE(PACKED_FAX_IS_ERROR(info));
    // Each listed session is a text line of 16 rows and a separator of 3: 57 fit a page.
    EXPECT_EQ(PACKED_FAX_PAGES(info), 3u);
    for (int page = 1; page <= 3; ++page) {
        const int32_t pageInfo = GetFaxPageInfo(pages.tempDocument.c_str(), page);
        EXPECT_LE(int(PACKED_FAX_LINES(pageInfo)), 1090 + 16 + 3 + 8) << page;
    }
}

ScheduleJob Job(uint32_t flags, int day) {
    ScheduleJob job{};
    job.flags = flags;
    job.startTime = ScheduleTime{2026, 5, uint16_t(day), 23, 50, 0};
    return job;
}

ScheduleJobDetail Detail(const char* number, const char* document) {
    ScheduleJobDetail d{};
    std::snprintf(d.dialNumber, sizeof d.dialNumber, "%s", number);
    std::snprintf(d.document, sizeof d.document, "%s", document);
    return d;
}

TEST(ScheduleReport, EachJobInUseIsALineWithItsCountersResultAndNextTime) {
    ScheduleJobDetail failed = Detail("84951234567", "C:\\Faxes\\offer.tif");
    failed.lastResult = 18;
    failed.attempts = 3;
    failed.failures[2] = 3;
    failed.secondsBetweenAttempts = 600;  // the next attempt is after midnight
    ScheduleJobDetail repeated = Detail("101", "/home/fax/report.kxf");
    repeated.timesDone = 2;
    repeated.attempts = 2;
    repeated.minutesBetweenRepetitions = 5;
    const std::vector<ScheduleJob> jobs = {Job(SCHEDULE_FAILED, 17), Job(0, 17), Job(SCHEDULE_DONE, 18),
                                           Job(SCHEDULE_DONE | SCHEDULE_SUCCESS_NOTED, 19),
                                           Job(SCHEDULE_IMMEDIATE, 20)};
    const std::vector<ScheduleJobDetail> details = {failed, Detail("x", "unused"), repeated, Detail("102", "b.tif"),
                                                    Detail("103", "c.tif")};
    const std::vector<std::string> lines = ScheduleReportLines(jobs, details);
    ASSERT_EQ(lines.size(), 4u) << "the free slot is not listed";
    EXPECT_EQ(lines[0],
              "      1  18/05 00:00         84951234567           offer.tif   .   3   0   0   3   0   0   0   0   ER18");
    EXPECT_EQ(lines[1].substr(0, 20), "      2  18/05 23:55") << "a repeated job shows its next repetition";
    EXPECT_NE(lines[1].find(" report.kxf   2   2"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[1].substr(lines[1].size() - 4), "  OK");
    EXPECT_EQ(lines[2].substr(lines[2].size() - 4), "*OK*");
    EXPECT_EQ(lines[3].substr(lines[3].size() - 8), "0       ") << "a waiting job shows no result";

    ScheduleJobDetail unfinished = Detail("104", "d.tif");
    unfinished.lastResult = -7;
    EXPECT_NE(ScheduleReportLines({Job(SCHEDULE_TIMED, 1)}, {unfinished})[0].find("er07"), std::string::npos)
        << "a failed attempt of a job still trying";
}

// The schedule files in the data folder the registry names.
class ScheduleFiles : public ::testing::Test {
protected:
    ScheduleFiles() {
        std::ofstream(folder / "registry.ini") << "[SOFTWARE\\Movra\\MovraFax]\nDataPath=" << folder.path().string()
                                               << "/data/\n";
        previous_ = getenv("KX_REGISTRY_FILE") ? getenv("KX_REGISTRY_FILE") : "";
        setenv("KX_REGISTRY_FILE", (folder / "registry.ini").c_str(), 1);
        pages.settings.lineNumber = 3;
        pages.settings.tempFolder = folder.path().string() + "/";
        InstallHeaderFont(TestFont());
    }
    ~ScheduleFiles() override {
        if (previous_.empty()) unsetenv("KX_REGISTRY_FILE");
        else setenv("KX_REGISTRY_FILE", previous_.c_str(), 1);
    }
    void WriteSchedule(int count) {
        kxcore32::testing::fs::create_directories(folder / "data/service");
        Bytes jobs, details;
        for (int i = 0; i < count; ++i) {
            const ScheduleJob job = Job(SCHEDULE_DONE, 1 + i % 28);
            const ScheduleJobDetail detail = Detail("84951234567", "/faxes/f.tif");
            jobs.insert(jobs.end(), reinterpret_cast<const uint8_t*>(&job), reinterpret_cast<const uint8_t*>(&job + 1));
            details.insert(details.end(), reinterpret_cast<const uint8_t*>(&detail),
                           reinterpret_cast<const uint8_t*>(&detail + 1));
        }
        kxcore32::testing::WriteFile(folder / "data/service/movfax3.kxs", jobs);
        kxcore32::testing::WriteFile(folder / "data/service/movfax2.kxs", details);
    }

    TempFolder folder;
    ScriptPort port;
    FaxSessionParams session;
    FaxLink link{port, session};
    FaxPageCounters counters;
    FaxPages pages{link, counters};

private:
    std::string previous_;
};

TEST_F(ScheduleFiles, TheReportIsOnePageWithoutJobsAndBreaksPagesAfter1090Rows) {
    struct Case {
        int jobs;
        std::vector<int> pageLines;
    } cases[] = {
        // The heading takes 4 + 16 + 16 rows, a job 16, six more after every ten; a page ends after
        // the line that passes 1090 rows, with eight white rows.
        {0, {36 + 8}},
        {70, {36 + 64 * 16 + 6 * 6 + 8, 36 + 6 * 16 + 6 + 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.jobs);
        WriteSchedule(c.jobs);
        ASSERT_EQ(RenderScheduleReportFax(pages), 0);
        EXPECT_EQ(pages.tempDocument, folder.path().string() + "/$TmpFax$3.kxf");
        const int32_t info = GetFaxInfo(pages.tempDocument.c_str());
        ASSERT_FALSE(PACKED_FAX_IS_ERROR(info));
        ASSERT_EQ(PACKED_FAX_PAGES(info), c.pageLines.size());
        for (size_t page = 0; page < c.pageLines.size(); ++page) {
            const int32_t pageInfo = GetFaxPageInfo(pages.tempDocument.c_str(), int32_t(page + 1));
            EXPECT_EQ(int(PACKED_FAX_LINES(pageInfo)), c.pageLines[page]) << page + 1;
        }
    }
}

TEST_F(ScheduleFiles, ScheduleFilesThatCannotBeOpenedAreTheSessionResult) {
    kxcore32::testing::WriteFile(folder / "data", Bytes{'x'});  // a file where the data folder should be
    EXPECT_EQ(RenderScheduleReportFax(pages), 1);
    EXPECT_EQ(link.sessionResult, 42);
}

}  // namespace
}  // namespace fax
