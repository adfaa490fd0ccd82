// The send schedule's two parallel files. Every call holds the job file's lock while it reads
// or writes, so the engine and the programs that put jobs in never lose or mix jobs, and it
// leaves both files with the same number of records.
#include "kxcore32/system/schedule_files.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "kxcore32/kxcore32.h"
#include "kxcore32/system/export_guard.h"
#include "kxcore32/system/file_io.h"
#include "kxcore32/system/file_names.h"
#include "kxcore32/system/movra_paths.h"
#include "platform/clock/clock.h"
#include "platform/lock/file_lock.h"
#include "platform/paths/data_folders.h"

namespace kxcore32 {
namespace {

constexpr int64_t kJobBytes = sizeof(ScheduleJob);
constexpr int64_t kDetailBytes = sizeof(ScheduleJobDetail);
constexpr size_t kPutPiece = 256;   // job records read at a time when putting jobs in
constexpr size_t kStatPiece = 64;   // records of each file read at a time by the statistics
constexpr int32_t kSecondsPerDay = 86400;

bool IsFree(uint32_t flags) { return (flags & SCHEDULE_BUSY_BITS) == 0; }
bool IsFinished(uint32_t flags) { return (flags & SCHEDULE_FINISHED_BITS) != 0; }

// The two files, open and locked for one call.
struct Schedule {
    UniqueFd jobs;
    UniqueFd details;
    int64_t JobCount() const { return FileSize(jobs.Get()) / kJobBytes; }
    ~Schedule() {
        if (jobs.Valid()) platform::UnlockFileRange(jobs.Get(), 0, 0);
    }
};

UniqueFd OpenScheduleFile(const char* name) {
    const std::string path = ScheduleFilePath(name);
    MakeFolders(path.substr(0, path.rfind('/')));
    return OpenOrCreateForReadingAndWriting(path.c_str());
}

int32_t OpenSchedule(bool writing, Schedule* s) {
    s->jobs = OpenScheduleFile(SCHEDULE_JOB_FILE);
    if (!s->jobs.Valid()) return kScheduleJobFileError;
    s->details = OpenScheduleFile(SCHEDULE_DETAIL_FILE);
    if (!s->details.Valid()) return kScheduleDetailFileError;
    // The job file's lock guards both files.
    if (platform::LockFileRange(s->jobs.Get(), writing ? F_WRLCK : F_RDLCK, 0, 0, kScheduleLockWaitMs) !=
        platform::LockResult::kAcquired) {
        s->jobs.Reset();
        return kScheduleJobFileError;
    }
    return 0;
}

// Both files hold `records` records afterwards.
bool KeepInStep(const Schedule& s, int64_t records) {
    return ResizeFile(s.jobs.Get(), records * kJobBytes) && ResizeFile(s.details.Get(), records * kDetailBytes);
}

void Stamp(ScheduleJob* job, ScheduleJobDetail* detail) {
    const platform::LocalTime now = platform::LocalTimeNow();
    job->queueTime = {now.year, now.month, now.day, now.hour, now.minute, now.second};
    std::fill_n(detail->failures, SCHEDULE_COUNTED_FAILURE_CLASSES, uint16_t{0});
    char document[sizeof detail->document + 1] = {};
    std::memcpy(document, detail->document, sizeof detail->document);
    const int kind = GetScheduleFileKind(document);
    if (kind == 1 || kind == 2) job->flags |= SCHEDULE_VOICE_OR_TEXT;
}

// Reads up to `count` job records from `first`; the number read, or -1.
int64_t ReadJobs(int fd, int64_t first, ScheduleJob* jobs, size_t count) {
    const int64_t got = ReadAt(fd, first * kJobBytes, jobs, count * kJobBytes);
    return got < 0 ? -1 : got / kJobBytes;
}

void Count(const ScheduleJob& job, const ScheduleJobDetail& detail, ScheduleStats* s) {
    ++s->records;
    const uint32_t flags = job.flags;
    if (flags == 0) {
        ++s->empty;
        return;
    }
    if (!(flags & (SCHEDULE_KEPT | SCHEDULE_DONE | SCHEDULE_FAILED | SCHEDULE_TAKEN))) ++s->waiting;
    if (flags & SCHEDULE_DONE) ++s->done;
    if (flags & SCHEDULE_KEPT) ++s->kept;
    if (flags & SCHEDULE_TAKEN) ++s->taken;
    if (flags & SCHEDULE_FAILED) {
        ++s->failed;
        switch (detail.lastResult) {
        case 15: ++s->failedByResult[0]; break;
        case 16:
        case 17: ++s->failedByResult[1]; break;
        case 18: ++s->failedByResult[2]; break;
        case 20: ++s->failedByResult[3]; break;
        case 66:
        case 67: ++s->failedLineFault; break;
        default: ++s->failedByResult[4]; break;
        }
    }
    s->attempts += detail.attempts;
    for (int i = 0; i < SCHEDULE_COUNTED_FAILURE_CLASSES; ++i) s->failureSums[i] += detail.failures[i];
}

}  // namespace

// The three files stay together: in the Service folder that holds the job file (a data folder
// may have it under another spelling), else in the one a new job file goes to.
std::string ScheduleFilePath(const char* name) {
    std::string path =
        platform::SubfolderFilePath(ReadMovraPaths().data, platform::kServiceFolderName, SCHEDULE_JOB_FILE);
    path.resize(path.rfind('/') + 1);
    return path + name;
}

int GetScheduleFileKind(const char* path) {
    if (!path) return -1;
    const std::string extension = LowerExtension(path);
    for (const char* fax : {".tif", ".kxf", ".qfx", ".kxc", ".pdf"})
        if (extension == fax) return 0;
    for (const char* voice : {".wav", ".mix", ".kxa"})
        if (extension == voice) return 1;
    return extension == ".txt" ? 2 : -1;
}

bool PutInSheduleAt(int jobFd, int detailFd, ScheduleJob job, ScheduleJobDetail detail, int64_t slot) {
    Stamp(&job, &detail);
    return WriteAt(detailFd, slot * kDetailBytes, &detail, sizeof detail) &&
           WriteAt(jobFd, slot * kJobBytes, &job, sizeof job);
}

}  // namespace kxcore32

using namespace kxcore32;

KX_EXPORT int32_t OpenShedFiles(int32_t* jobFileOut, int32_t* detailFileOut, int32_t* strategyFileOut) {
    return Guarded<int32_t>(kScheduleNoMemory, kScheduleJobFileError, [&]() -> int32_t {
        struct Wanted {
            int32_t* out;
            const char* name;
            int32_t error;
        };
        const Wanted wanted[] = {{jobFileOut, SCHEDULE_JOB_FILE, kScheduleJobFileError},
                                 {detailFileOut, SCHEDULE_DETAIL_FILE, kScheduleDetailFileError},
                                 {strategyFileOut, SCHEDULE_STRATEGY_FILE, kScheduleStrategyFileError}};
        UniqueFd opened[3];
        for (int i = 0; i < 3; ++i) {
            if (!wanted[i].out) continue;
            *wanted[i].out = -1;
            opened[i] = OpenScheduleFile(wanted[i].name);
            if (!opened[i].Valid()) return wanted[i].error;  // the ones opened before close here
        }
        for (int i = 0; i < 3; ++i)
            if (wanted[i].out) *wanted[i].out = opened[i].Release();
        return 1;
    });
}

KX_EXPORT int32_t LockShedFiles(int32_t jobFile, int32_t writing) {
    return Guarded<int32_t>(0, 0, [&]() -> int32_t {
        return platform::LockFileRange(jobFile, writing ? F_WRLCK : F_RDLCK, 0, 0, kScheduleLockWaitMs) ==
                       platform::LockResult::kAcquired
                   ? 1
                   : 0;
    });
}

KX_EXPORT int32_t UnlockShedFiles(int32_t jobFile) {
    return Guarded<int32_t>(0, 0, [&]() -> int32_t {
        platform::UnlockFileRange(jobFile, 0, 0);
        return 1;
    });
}

KX_EXPORT int32_t CloseShedFiles(int32_t jobFile, int32_t detailFile, int32_t strategyFile) {
    return Guarded<int32_t>(0, 0, [&]() -> int32_t {
        for (int32_t fd : {jobFile, detailFile, strategyFile}) {
            UniqueFd closing(fd);
        }
        return 1;
    });
}

KX_EXPORT int32_t PutInShedule(const ScheduleJob* job, const ScheduleJobDetail* detail) {
    return Guarded<int32_t>(kScheduleNoMemory, kScheduleJobFileError, [&]() -> int32_t {
        if (!job || !detail) return kScheduleJobFileError;
        Schedule s;
        if (int32_t error = OpenSchedule(true, &s)) return error;
        const int64_t records = s.JobCount();
        int64_t slot = records;
        std::vector<ScheduleJob> piece(kPutPiece);
        for (int64_t first = 0; first < records && slot == records; first += kPutPiece) {
            const int64_t got = ReadJobs(s.jobs.Get(), first, piece.data(), kPutPiece);
            if (got <= 0) return kScheduleJobFileError;
            for (int64_t i = 0; i < got; ++i) {
                if (IsFree(piece[size_t(i)].flags)) {
                    slot = first + i;
                    break;
                }
            }
        }
        if (!PutInSheduleAt(s.jobs.Get(), s.details.Get(), *job, *detail, slot)) return kScheduleJobFileError;
        return KeepInStep(s, std::max(records, slot + 1)) ? 0 : kScheduleDetailFileError;
    });
}

KX_EXPORT int32_t PutInSheduleEx(const ScheduleJob* jobs, const ScheduleJobDetail* details, int32_t count,
                                 int32_t days) {
    return Guarded<int32_t>(kScheduleNoMemory, kScheduleJobFileError, [&]() -> int32_t {
        if (count > 0 && (!jobs || !details)) return kScheduleJobFileError;
        Schedule s;
        if (int32_t error = OpenSchedule(true, &s)) return error;
        const uint32_t now = GetFullTime();
        const int64_t records = s.JobCount();
        int64_t lastInUse = -1;
        int32_t next = 0;
        static const ScheduleJob kCleared{};
        std::vector<ScheduleJob> piece(kPutPiece);
        for (int64_t first = 0; first < records; first += kPutPiece) {
            const int64_t got = ReadJobs(s.jobs.Get(), first, piece.data(), kPutPiece);
            if (got <= 0) return kScheduleJobFileError;
            for (int64_t i = 0; i < got; ++i) {
                const int64_t slot = first + i;
                const ScheduleJob& record = piece[size_t(i)];
                bool reusable;
                if (!IsFinished(record.flags) || (record.flags & SCHEDULE_KEPT)) {
                    reusable = IsFree(record.flags);
                    if (!reusable) lastInUse = slot;
                } else {
                    // Full times count modulo 2^32: the age is their difference taken the same way.
                    const auto age = static_cast<int32_t>(now - Convert_DT(&record.startTime.year));
                    const bool old = days >= 0 && age / kSecondsPerDay >= days;
                    if (!old) lastInUse = slot;
                    reusable = old;
                    if (old && next >= count &&
                        !WriteAt(s.jobs.Get(), slot * kJobBytes, &kCleared, sizeof kCleared))
                        return kScheduleJobFileError;
                }
                if (reusable && next < count) {
                    if (!PutInSheduleAt(s.jobs.Get(), s.details.Get(), jobs[next], details[next], slot))
                        return kScheduleJobFileError;
                    ++next;
                    lastInUse = slot;
                }
            }
        }
        // What did not fit goes after the last record; otherwise both files end after the last
        // slot in use.
        int64_t used = lastInUse + 1;
        for (int64_t slot = records; next < count; ++slot, ++next) {
            if (!PutInSheduleAt(s.jobs.Get(), s.details.Get(), jobs[next], details[next], slot))
                return kScheduleJobFileError;
            used = slot + 1;
        }
        return KeepInStep(s, used) ? 0 : kScheduleDetailFileError;
    });
}

KX_EXPORT int32_t GetStatShedule(ScheduleStats* stats) {
    return Guarded<int32_t>(kScheduleNoMemory, kScheduleJobFileError, [&]() -> int32_t {
        if (!stats) return kScheduleJobFileError;
        *stats = {};
        Schedule s;
        if (int32_t error = OpenSchedule(false, &s)) return error;
        std::vector<ScheduleJob> jobs(kStatPiece);
        std::vector<ScheduleJobDetail> details(kStatPiece);
        for (int64_t first = 0;; first += kStatPiece) {
            const int64_t gotJobs = ReadJobs(s.jobs.Get(), first, jobs.data(), kStatPiece);
            const int64_t gotDetails = ReadAt(s.details.Get(), first * kDetailBytes, details.data(),
                                              kStatPiece * kDetailBytes);
            if (gotJobs < 0 || gotDetails < 0) return kScheduleJobFileError;
            if (gotJobs != gotDetails / kDetailBytes) {
                *stats = {};
                return kScheduleCountsDiffer;
            }
            for (int64_t i = 0; i < gotJobs; ++i) Count(jobs[size_t(i)], details[size_t(i)], stats);
            if (gotJobs < static_cast<int64_t>(kStatPiece)) return 0;
        }
    });
}
