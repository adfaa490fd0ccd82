// The send schedule's two files (jobs and their details), which any member of the service's
// group may write: the statistics read both, and putting a job in reads the job file for a free
// or aged-out slot. The first byte picks the call and the age in days, the second the number of
// job records; those records are the job file, the rest is the detail file.
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "kxcore32/documents/fuzz/fuzz_fixture_file.h"
#include "kxcore32/kxcore32.h"

namespace {

struct Folder {
    std::string service;
    Folder() {
        const std::string registry = kxcore32::fuzzing::FuzzFilePath(".ini");
        const std::string data = registry.substr(0, registry.size() - 4) + ".data";
        service = data + "/Service";
        // Removed in this order at the end: the files first, then their folders.
        for (const char* file : {SCHEDULE_JOB_FILE, SCHEDULE_DETAIL_FILE})
            kxcore32::fuzzing::FuzzFiles().push_back(service + "/" + file);
        kxcore32::fuzzing::FuzzFiles().push_back(service);
        kxcore32::fuzzing::FuzzFiles().push_back(data);
        mkdir(data.c_str(), 0700);
        mkdir(service.c_str(), 0700);
        const std::string text = "[SOFTWARE\\Movra\\MovraFax]\nDataPath=" + data + "\n";
        kxcore32::fuzzing::WriteFuzzFile(registry, reinterpret_cast<const uint8_t*>(text.data()), text.size());
        setenv("KX_REGISTRY_FILE", registry.c_str(), 1);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Folder folder;
    if (size < 2) return 0;
    const uint8_t options = data[0];
    size_t jobBytes = size_t{data[1]} * sizeof(ScheduleJob);
    data += 2;
    size -= 2;
    if (jobBytes > size) jobBytes = size;
    if (!kxcore32::fuzzing::WriteFuzzFile(folder.service + "/" SCHEDULE_JOB_FILE, data, jobBytes) ||
        !kxcore32::fuzzing::WriteFuzzFile(folder.service + "/" SCHEDULE_DETAIL_FILE, data + jobBytes,
                                          size - jobBytes))
        return 0;

    ScheduleStats stats;
    GetStatShedule(&stats);
    constexpr int kMostJobs = 4;
    static ScheduleJob jobs[kMostJobs];
    static ScheduleJobDetail details[kMostJobs];
    for (int i = 0; i < kMostJobs; ++i) {
        jobs[i] = {};
        jobs[i].flags = SCHEDULE_IMMEDIATE;
        details[i] = {};
        std::strcpy(details[i].document, i % 2 ? "message.wav" : "fax.kxf");
    }
    if (options & 1)
        PutInSheduleEx(jobs, details, 1 + (options >> 6), (options & 2) ? -1 : (options >> 2));
    else
        PutInShedule(jobs, details);
    return 0;
}
