// The send schedule's two parallel files: where jobs go, what ages out, the statistics, the
// failures callers must see, and several processes putting jobs in at once.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "kxcore32/kxcore32.h"
#include "kxcore32/system/schedule_files.h"
#include "platform/clock/clock.h"
#include "platform/lock/file_lock.h"
#include "platform/testing/test_env.h"

namespace {

using platform::testing::ScopedEnv;
using platform::testing::TempFolder;

ScheduleJobDetail Detail(const char* document, uint16_t attempts = 0) {
    ScheduleJobDetail detail{};
    std::strncpy(detail.document, document, sizeof detail.document - 1);
    detail.attempts = attempts;
    for (uint16_t& counter : detail.failures) counter = 9;
    return detail;
}

ScheduleJob Job(uint32_t flags, ScheduleTime start = {}) {
    ScheduleJob job{};
    job.flags = flags;
    job.startTime = start;
    return job;
}

class ScheduleFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(registry_) << "[SOFTWARE\\Movra\\MovraFax]\nDataPath=" << folder_.path() << "\n";
        clock_.SetLocalTime(2024, 3, 20, 12, 0, 0);
    }
    std::string JobFile() const { return folder_ / "Service/movfax3.kxs"; }
    std::string DetailFile() const { return folder_ / "Service/movfax2.kxs"; }
    int64_t Size(const std::string& path) const {
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        return ec ? -1 : static_cast<int64_t>(size);
    }
    // Writes the schedule as it stands, record by record.
    void Write(const std::vector<ScheduleJob>& jobs, const std::vector<ScheduleJobDetail>& details) {
        std::filesystem::create_directories(folder_ / "Service");
        std::ofstream j(JobFile(), std::ios::binary | std::ios::trunc);
        j.write(reinterpret_cast<const char*>(jobs.data()), std::streamsize(jobs.size() * sizeof(ScheduleJob)));
        std::ofstream d(DetailFile(), std::ios::binary | std::ios::trunc);
        d.write(reinterpret_cast<const char*>(details.data()),
                std::streamsize(details.size() * sizeof(ScheduleJobDetail)));
    }
    std::vector<ScheduleJob> Jobs() const {
        std::ifstream in(JobFile(), std::ios::binary);
        std::vector<ScheduleJob> jobs;
        for (ScheduleJob job; in.read(reinterpret_cast<char*>(&job), sizeof job);) jobs.push_back(job);
        return jobs;
    }
    std::vector<ScheduleJobDetail> Details() const {
        std::ifstream in(DetailFile(), std::ios::binary);
        std::vector<ScheduleJobDetail> details;
        for (ScheduleJobDetail d; in.read(reinterpret_cast<char*>(&d), sizeof d);) details.push_back(d);
        return details;
    }

    TempFolder folder_;
    std::string registry_ = folder_ / "registry.ini";
    ScopedEnv registryFile_{"KX_REGISTRY_FILE", registry_};
    platform::TestClock clock_;
};

TEST_F(ScheduleFilesTest, FirstJobOfAnEmptyScheduleMakesOneRecordInEachFileAndIsStamped) {
    const ScheduleJob job = Job(SCHEDULE_IMMEDIATE);
    const ScheduleJobDetail detail = Detail("/spool/fax.kxf");
    ASSERT_EQ(PutInShedule(&job, &detail), 0);
    EXPECT_EQ(Size(JobFile()), 60);
    EXPECT_EQ(Size(DetailFile()), 1336);
    const ScheduleJob written = Jobs().at(0);
    const ScheduleTime expected{2024, 3, 20, 12, 0, 0};
    EXPECT_EQ(std::memcmp(&written.queueTime, &expected, sizeof expected), 0);
    EXPECT_EQ(written.flags, uint32_t{SCHEDULE_IMMEDIATE});
    const ScheduleJobDetail stored = Details().at(0);
    for (int i = 0; i < SCHEDULE_COUNTED_FAILURE_CLASSES; ++i) EXPECT_EQ(stored.failures[i], 0) << i;
    EXPECT_EQ(stored.failures[5], 9) << "the counters the library does not own stay";
    EXPECT_STREQ(stored.document, "/spool/fax.kxf");
}

TEST_F(ScheduleFilesTest, JobGoesIntoTheFirstFreeSlot) {
    // Slot 2 is all zeros; slot 1 holds only bits that make no slot busy.
    Write({Job(SCHEDULE_TIMED), Job(SCHEDULE_SUCCESS_NOTED | SCHEDULE_ROTATE), Job(0), Job(SCHEDULE_DONE)},
          std::vector<ScheduleJobDetail>(4));
    const ScheduleJob job = Job(SCHEDULE_IMMEDIATE);
    const ScheduleJobDetail detail = Detail("a.tif");
    ASSERT_EQ(PutInShedule(&job, &detail), 0);
    EXPECT_EQ(Jobs().at(1).flags, uint32_t{SCHEDULE_IMMEDIATE});
    ASSERT_EQ(PutInShedule(&job, &detail), 0);
    EXPECT_EQ(Jobs().at(2).flags, uint32_t{SCHEDULE_IMMEDIATE});
    ASSERT_EQ(PutInShedule(&job, &detail), 0);
    ASSERT_EQ(Jobs().size(), 5u) << "a full schedule grows by one";
    EXPECT_EQ(Details().size(), 5u);
    EXPECT_STREQ(Details().at(4).document, "a.tif");
}

// A schedule an older build kept in "service/" (beside the log book's "Service/") is read and
// extended there, and all three files stay together.
TEST_F(ScheduleFilesTest, ScheduleInAFolderOfAnotherSpellingStaysThere) {
    Write({Job(SCHEDULE_DONE), Job(SCHEDULE_TIMED)}, std::vector<ScheduleJobDetail>(2));
    std::filesystem::rename(folder_ / "Service", folder_ / "service");
    std::filesystem::create_directories(folder_ / "Service");
    ScheduleStats stats;
    ASSERT_EQ(GetStatShedule(&stats), 0);
    EXPECT_EQ(stats.records, 2u);
    const ScheduleJob job = Job(SCHEDULE_IMMEDIATE);
    const ScheduleJobDetail detail = Detail("a.tif");
    ASSERT_EQ(PutInShedule(&job, &detail), 0);
    EXPECT_EQ(Size(folder_ / "service/movfax3.kxs"), int64_t{3 * sizeof(ScheduleJob)});
    EXPECT_EQ(Size(folder_ / "service/movfax2.kxs"), int64_t{3 * sizeof(ScheduleJobDetail)});
    int32_t jobs = -1, details = -1, strategies = -1;
    ASSERT_EQ(OpenShedFiles(&jobs, &details, &strategies), 1);
    CloseShedFiles(jobs, details, strategies);
    EXPECT_TRUE(std::filesystem::exists(folder_ / "service/movstrat.kxs"));
    EXPECT_TRUE(std::filesystem::is_empty(folder_ / "Service"));
}

TEST_F(ScheduleFilesTest, VoiceAndTextDocumentsMarkTheirJobs) {
    struct Case {
        const char* document;
        int kind;
    };
    const Case cases[] = {{"/m/greeting.MIX", 1}, {"/m/x.wav", 1}, {"/m/x.kxa", 1}, {"/m/read.txt", 2},
                          {"/m/fax.pdf", 0},      {"/m/fax.Tif", 0}, {"/m/fax.kxc", 0}, {"/m/fax.qfx", 0},
                          {"/m/f.kxf", 0},        {"/m/x.doc", -1}, {"/m/noext", -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(kxcore32::GetScheduleFileKind(c.document), c.kind) << c.document;
        std::filesystem::remove_all(folder_ / "Service");
        const ScheduleJob job = Job(SCHEDULE_IMMEDIATE | SCHEDULE_FORWARDING);
        const ScheduleJobDetail detail = Detail(c.document);
        ASSERT_EQ(PutInShedule(&job, &detail), 0);
        const uint32_t expected = SCHEDULE_IMMEDIATE | SCHEDULE_FORWARDING |
                                  (c.kind == 1 || c.kind == 2 ? SCHEDULE_VOICE_OR_TEXT : 0);
        EXPECT_EQ(Jobs().at(0).flags, expected) << c.document;
    }
}

TEST_F(ScheduleFilesTest, FinishedJobsAgeOutByTheirLastStart) {
    const ScheduleTime tenDaysAgo{2024, 3, 10, 12, 0, 0}, threeDaysAgo{2024, 3, 17, 12, 0, 0};
    struct Case {
        int days;
        int newJobs;
        std::vector<uint32_t> flagsAfter;  // of the records left, in order
    };
    const Case cases[] = {
        // The old job's slot takes the new job; the young one stays.
        {7, 1, {SCHEDULE_IMMEDIATE, SCHEDULE_DONE, SCHEDULE_TIMED}},
        // Without a job to take it, the old job's record is cleared.
        {7, 0, {0, SCHEDULE_DONE, SCHEDULE_TIMED}},
        // days < 0 keeps every finished job; the new one goes after the last record.
        {-1, 1, {SCHEDULE_FAILED, SCHEDULE_DONE, SCHEDULE_TIMED, SCHEDULE_IMMEDIATE}},
    };
    for (const Case& c : cases) {
        Write({Job(SCHEDULE_FAILED, tenDaysAgo), Job(SCHEDULE_DONE, threeDaysAgo), Job(SCHEDULE_TIMED)},
              std::vector<ScheduleJobDetail>(3, Detail("d.kxf")));
        const ScheduleJob job = Job(SCHEDULE_IMMEDIATE);
        const ScheduleJobDetail detail = Detail("new.kxf");
        ASSERT_EQ(PutInSheduleEx(&job, &detail, c.newJobs, c.days), 0);
        std::vector<uint32_t> flags;
        for (const ScheduleJob& j : Jobs()) flags.push_back(j.flags);
        EXPECT_EQ(flags, c.flagsAfter) << "days " << c.days << ", jobs " << c.newJobs;
        EXPECT_EQ(Details().size(), Jobs().size());
    }
}

// The full time is a count modulo 2^32: a finished job whose last start lies decades ahead (a
// clock set wrong, a damaged record) is young, and its age is taken without overflowing an int.
TEST_F(ScheduleFilesTest, FinishedJobStartedDecadesAheadIsYoungAndItsAgeDoesNotOverflow) {
    for (uint16_t year : {2047, 2050, 2060}) {
        Write({Job(SCHEDULE_DONE, {year, 1, 1, 0, 0, 0})}, std::vector<ScheduleJobDetail>(1, Detail("d.kxf")));
        const ScheduleJob job = Job(SCHEDULE_IMMEDIATE);
        const ScheduleJobDetail detail = Detail("new.kxf");
        ASSERT_EQ(PutInSheduleEx(&job, &detail, 1, 7), 0) << year;
        const std::vector<ScheduleJob> after = Jobs();
        ASSERT_EQ(after.size(), 2u) << year;
        EXPECT_EQ(after[0].flags, uint32_t{SCHEDULE_DONE}) << year;
        EXPECT_EQ(after[1].flags, uint32_t{SCHEDULE_IMMEDIATE}) << year;
    }
}

TEST_F(ScheduleFilesTest, KeptJobsAreNeverReusedAndBothFilesEndAfterTheLastSlotInUse) {
    const ScheduleTime longAgo{2020, 1, 1, 0, 0, 0};
    Write({Job(SCHEDULE_KEPT | SCHEDULE_DONE, longAgo), Job(0), Job(SCHEDULE_TIMED), Job(SCHEDULE_DONE, longAgo),
           Job(0), Job(SCHEDULE_FAILED, longAgo)},
          std::vector<ScheduleJobDetail>(6, Detail("d.kxf")));
    const ScheduleJob jobs[2] = {Job(SCHEDULE_IMMEDIATE), Job(SCHEDULE_TIMED | SCHEDULE_IMMEDIATE)};
    const ScheduleJobDetail details[2] = {Detail("one.kxf"), Detail("two.kxf")};
    ASSERT_EQ(PutInSheduleEx(jobs, details, 2, 7), 0);
    const std::vector<ScheduleJob> after = Jobs();
    ASSERT_EQ(after.size(), 4u) << "the cleared and empty records at the end are cut";
    EXPECT_EQ(after[0].flags, uint32_t{SCHEDULE_KEPT | SCHEDULE_DONE});
    EXPECT_EQ(after[1].flags, uint32_t{SCHEDULE_IMMEDIATE});
    EXPECT_EQ(after[2].flags, uint32_t{SCHEDULE_TIMED});
    EXPECT_EQ(after[3].flags, uint32_t{SCHEDULE_TIMED | SCHEDULE_IMMEDIATE});
    EXPECT_EQ(Size(DetailFile()), 4 * 1336);
    EXPECT_STREQ(Details().at(3).document, "two.kxf");
}

TEST_F(ScheduleFilesTest, StatisticsCountEveryKindOfRecord) {
    std::vector<ScheduleJob> jobs = {Job(0), Job(SCHEDULE_IMMEDIATE), Job(SCHEDULE_DONE), Job(SCHEDULE_KEPT),
                                     Job(SCHEDULE_TAKEN | SCHEDULE_TIMED)};
    std::vector<ScheduleJobDetail> details(5, Detail("d.kxf", 2));
    details[0] = Detail("d.kxf", 100);  // an empty record counts in nothing else
    const int16_t results[] = {15, 16, 17, 18, 20, 66, 67, 99, 29};
    for (int16_t result : results) {
        jobs.push_back(Job(SCHEDULE_FAILED));
        details.push_back(Detail("d.kxf", 1));
        details.back().lastResult = result;
    }
    Write(jobs, details);
    ScheduleStats stats;
    ASSERT_EQ(GetStatShedule(&stats), 0);
    EXPECT_EQ(stats.records, 14u);
    EXPECT_EQ(stats.empty, 1u);
    EXPECT_EQ(stats.waiting, 1u);
    EXPECT_EQ(stats.done, 1u);
    EXPECT_EQ(stats.kept, 1u);
    EXPECT_EQ(stats.taken, 1u);
    EXPECT_EQ(stats.failed, 9u);
    const uint32_t byResult[5] = {1, 2, 1, 1, 2};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(stats.failedByResult[i], byResult[i]) << i;
    EXPECT_EQ(stats.failedLineFault, 2u);
    EXPECT_EQ(stats.attempts, 4u * 2 + 9u);
    for (uint32_t sum : stats.failureSums) EXPECT_EQ(sum, 13u * 9);
    EXPECT_EQ(stats.zero3, 0u);
}

TEST_F(ScheduleFilesTest, StatisticsOfFilesOutOfStepFail) {
    Write(std::vector<ScheduleJob>(3, Job(SCHEDULE_IMMEDIATE)), std::vector<ScheduleJobDetail>(2));
    ScheduleStats stats;
    EXPECT_EQ(GetStatShedule(&stats), -54);
    EXPECT_EQ(stats.records, 0u);
}

TEST_F(ScheduleFilesTest, FilesThatCannotBeOpenedGiveNegativeCodes) {
    // A file where the service folder should be: nothing below it can be opened or created.
    std::ofstream(folder_ / "Service") << "not a folder";
    const ScheduleJob job = Job(SCHEDULE_IMMEDIATE);
    const ScheduleJobDetail detail = Detail("a.kxf");
    ScheduleStats stats;
    EXPECT_EQ(PutInShedule(&job, &detail), -42);
    EXPECT_EQ(PutInSheduleEx(&job, &detail, 1, 7), -42);
    EXPECT_EQ(GetStatShedule(&stats), -42);
    int32_t jobs = 0, details = 0, strategies = 0;
    EXPECT_EQ(OpenShedFiles(&jobs, &details, &strategies), -42);
    EXPECT_EQ(jobs, -1);
}

TEST_F(ScheduleFilesTest, OpenShedFilesCreatesWhatItIsAskedFor) {
    int32_t jobs = -1, details = -1;
    ASSERT_EQ(OpenShedFiles(&jobs, &details, nullptr), 1);
    EXPECT_GE(jobs, 0);
    EXPECT_GE(details, 0);
    EXPECT_TRUE(std::filesystem::exists(JobFile()));
    EXPECT_FALSE(std::filesystem::exists(folder_ / "Service/movstrat.kxs"));
    CloseShedFiles(jobs, details, -1);

    // The strategy file fails alone: nothing stays open, and its own code comes back.
    std::filesystem::create_directory(folder_ / "Service/movstrat.kxs");
    int32_t strategies = -1;
    EXPECT_EQ(OpenShedFiles(&jobs, &details, &strategies), -50);
    EXPECT_EQ(jobs, -1);
    EXPECT_EQ(strategies, -1);
}

TEST_F(ScheduleFilesTest, AnotherProcessHoldingTheScheduleIsWaitedFor) {
    int32_t jobs = -1, details = -1;
    ASSERT_EQ(OpenShedFiles(&jobs, &details, nullptr), 1);
    ASSERT_EQ(LockShedFiles(jobs, 1), 1);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        // While the engine rewrites the schedule, a program's job waits for it.
        char c = 0;
        (void)!write(ready[1], &c, 1);
        const ScheduleJob job = Job(SCHEDULE_IMMEDIATE);
        const ScheduleJobDetail detail = Detail("waits.kxf");
        _exit(PutInShedule(&job, &detail) == 0 ? 0 : 1);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    usleep(300 * 1000);
    EXPECT_EQ(Size(JobFile()), 0) << "nothing written while the schedule is held";
    UnlockShedFiles(jobs);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Size(JobFile()), 60);
    CloseShedFiles(jobs, details, -1);
    close(ready[0]);
    close(ready[1]);
}

TEST_F(ScheduleFilesTest, ProcessesPuttingJobsInAtOnceLoseAndMixNone) {
    constexpr int kProcesses = 4, kJobsEach = 60;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t child = fork();
        if (child == 0) {
            int failures = 0;
            for (int i = 0; i < kJobsEach; ++i) {
                ScheduleJob job = Job(SCHEDULE_IMMEDIATE);
                job.lineMask = p * 1000 + i;
                const std::string document = "/spool/" + std::to_string(p * 1000 + i) + ".kxf";
                const ScheduleJobDetail detail = Detail(document.c_str());
                // Some put one job, some several at once.
                failures += (i % 2 ? PutInShedule(&job, &detail) : PutInSheduleEx(&job, &detail, 1, 7)) != 0;
            }
            _exit(failures);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    const std::vector<ScheduleJob> jobs = Jobs();
    const std::vector<ScheduleJobDetail> details = Details();
    ASSERT_EQ(jobs.size(), size_t{kProcesses * kJobsEach});
    ASSERT_EQ(details.size(), jobs.size());
    std::set<int> seen;
    for (size_t i = 0; i < jobs.size(); ++i) {
        seen.insert(jobs[i].lineMask);
        EXPECT_EQ(std::string(details[i].document), "/spool/" + std::to_string(jobs[i].lineMask) + ".kxf")
            << "slot " << i << " holds a job and another's detail";
    }
    EXPECT_EQ(seen.size(), jobs.size());
}

}  // namespace
