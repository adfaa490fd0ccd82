// The send schedule's records. Slot n of the schedule is the ScheduleJob at n x 60 of
// movfax3.kxs and the ScheduleJobDetail at n x 1336 of movfax2.kxs, both in the data folder's
// Service/ folder; the two files always hold the same number of records. Little-endian; texts
// are Windows-1251, NUL-terminated within their fields.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define SCHEDULE_JOB_FILE "movfax3.kxs"
#define SCHEDULE_DETAIL_FILE "movfax2.kxs"
#define SCHEDULE_STRATEGY_FILE "movstrat.kxs"

// Flag word bits. The library stamps SCHEDULE_VOICE_OR_TEXT, purges finished jobs and keeps
// every other bit as it is; the engine and the programs that put jobs in use the rest.
#define SCHEDULE_IMMEDIATE 0x2
#define SCHEDULE_KEPT 0x4                 // never reused; counted apart, taken as finished
#define SCHEDULE_DONE 0x8
#define SCHEDULE_TIMED 0x10
#define SCHEDULE_FAILED 0x20              // given up or expired
#define SCHEDULE_TAKEN 0x40               // a line runs the job
#define SCHEDULE_DELETE_DOCUMENT 0x80     // after the last successful send
#define SCHEDULE_FORWARDING 0x400         // forwards a received message
#define SCHEDULE_RECORD_MESSAGE 0x800     // keep the message file of the session
#define SCHEDULE_VOICE_OR_TEXT 0x800000   // the document is a voice or a text file
// Further bits that the programs putting jobs in set and the engine reads; they make no slot
// busy: a slot whose flags hold only these is free.
#define SCHEDULE_SUCCESS_NOTED 0x1000     // shown as "*OK*" by the schedule report
#define SCHEDULE_UNUSED_10000 0x10000     // left by older programs; the engine ignores it
#define SCHEDULE_SEND_OPTION_2 0x20000    // send option 2 (the wizard: header language above 3)
#define SCHEDULE_SEND_OPTION_1 0x100000   // send option 1 (the wizard: no header line)
#define SCHEDULE_ROTATE 0x200000          // rotate the pages
#define SCHEDULE_SEND_OPTION_3 0x6000000  // send option 3, two bits (bits 25 and 26)
#define SCHEDULE_INTRODUCTION 0x20000000  // the address field holds an introduction (a file or a text to speak)
#define SCHEDULE_SEND_OPTION_4 0x40000000 // send option 4

// A slot is free when none of these is set; a job is finished when DONE or FAILED is.
#define SCHEDULE_BUSY_BITS (SCHEDULE_IMMEDIATE | SCHEDULE_KEPT | SCHEDULE_DONE | SCHEDULE_TIMED | \
                            SCHEDULE_FAILED | SCHEDULE_TAKEN)
#define SCHEDULE_FINISHED_BITS (SCHEDULE_DONE | SCHEDULE_FAILED)

// Six 16-bit values: year, month, day, hour, minute, second. Year 0: none.
typedef struct ScheduleTime {
    uint16_t year, month, day, hour, minute, second;
} ScheduleTime;

typedef struct ScheduleJob {
    ScheduleTime queueTime;   // stamped when the job is put in
    ScheduleTime startTime;   // of the last or next attempt; finished jobs age by it
    ScheduleTime expiryTime;  // all zero: none
    int16_t timeTable;        // 0 any time, else a record of movstrat.kxs
    int8_t priority;          // current, higher first
    int8_t initialPriority;
    uint32_t flags;
    int32_t lineMask;         // bit i-1 = line i; -1 every line
    uint8_t reserved48[4];
    uint8_t takenByLine;      // written by the engine
    uint8_t reserved53[7];
} ScheduleJob;

#define SCHEDULE_FAILURE_CLASSES 7
// The failure counters the library clears and sums: results 15 and 29, 16, 18, 20, any other.
#define SCHEDULE_COUNTED_FAILURE_CLASSES 5

// Packed to 1 byte: the log book serial sits at 518.
#pragma pack(push, 1)
typedef struct ScheduleJobDetail {
    uint8_t numbers[34];         // the numbers shown for the job, a PackedPhoneNumber list
    char document[256];          // its extension makes the job a voice or text job; 256 bytes, up to the description
    char description[80];
    char sender[80];
    char remoteId[64];           // of the last session
    uint8_t options;             // bit 0 forwards a received message; bit 2 dial without translation
    uint8_t reserved515[3];
    uint32_t logSerial;          // of the forwarded message's log book record
    uint8_t reserved522[24];
    char messageFile[260];       // of the last session
    uint8_t reserved806[252];
    char dialNumber[64];         // up to 7 numbers separated by ";"
    char company[64];
    char addressee[74];
    uint16_t firstPage;
    uint16_t lastPage;           // 0: all
    uint8_t reserved1264[2];
    uint16_t mostAttempts;
    uint16_t secondsBetweenAttempts;
    uint16_t minutesBetweenRepetitions;
    int16_t lastResult;
    uint16_t attempts;
    uint32_t sendValue;          // passed to the send command
    uint8_t reserved1280[4];
    // One byte each, as the schedule's readers take them; a program that writes 16-bit values
    // here leaves its high bytes in the reserved byte after each.
    uint8_t priorityStep;        // taken off after each failure
    uint8_t reserved1285;
    int8_t lowestPriority;
    uint8_t reserved1287;
    uint16_t voiceSeconds;       // handed to the voice code
    uint16_t nextPage;
    uint16_t failures[SCHEDULE_FAILURE_CLASSES];  // results 15/29, 16, 18, 20, other, 66/67, 76
    uint16_t timesDone;
    uint8_t reserved1308[6];
    uint16_t failureLimits[SCHEDULE_FAILURE_CLASSES];  // each 22 bytes after its counter
    uint16_t repetitions;        // wanted
    uint8_t reserved1330[6];
} ScheduleJobDetail;
#pragma pack(pop)

// GetStatShedule's counters, in this order.
typedef struct ScheduleStats {
    uint32_t records;
    uint32_t empty;              // flag word 0
    uint32_t waiting;            // none of KEPT, DONE, FAILED, TAKEN
    uint32_t zero3;
    uint32_t done;
    uint32_t kept;
    uint32_t taken;
    uint32_t failed;
    uint32_t failedByResult[5];  // result 15, 16 or 17, 18, 20, any other (not 66 or 67)
    uint32_t attempts;           // sums over the non-empty records
    uint32_t failureSums[SCHEDULE_COUNTED_FAILURE_CLASSES];
    uint32_t zero19[3];
    uint32_t failedLineFault;    // result 66 or 67
    uint32_t zero23[3];
} ScheduleStats;

#ifdef __cplusplus
}  // extern "C"
static_assert(sizeof(ScheduleTime) == 12);
static_assert(sizeof(ScheduleJob) == 60);
static_assert(offsetof(ScheduleJob, startTime) == 12);
static_assert(offsetof(ScheduleJob, expiryTime) == 24);
static_assert(offsetof(ScheduleJob, timeTable) == 36);
static_assert(offsetof(ScheduleJob, priority) == 38);
static_assert(offsetof(ScheduleJob, initialPriority) == 39);
static_assert(offsetof(ScheduleJob, flags) == 40);
static_assert(offsetof(ScheduleJob, lineMask) == 44);
static_assert(offsetof(ScheduleJob, takenByLine) == 52);
static_assert(sizeof(ScheduleJobDetail) == 1336);
static_assert(offsetof(ScheduleJobDetail, document) == 34);
static_assert(offsetof(ScheduleJobDetail, description) == 290);
static_assert(offsetof(ScheduleJobDetail, sender) == 370);
static_assert(offsetof(ScheduleJobDetail, remoteId) == 450);
static_assert(offsetof(ScheduleJobDetail, options) == 514);
static_assert(offsetof(ScheduleJobDetail, logSerial) == 518);
static_assert(offsetof(ScheduleJobDetail, messageFile) == 546);
static_assert(offsetof(ScheduleJobDetail, dialNumber) == 1058);
static_assert(offsetof(ScheduleJobDetail, company) == 1122);
static_assert(offsetof(ScheduleJobDetail, addressee) == 1186);
static_assert(offsetof(ScheduleJobDetail, firstPage) == 1260);
static_assert(offsetof(ScheduleJobDetail, lastPage) == 1262);
static_assert(offsetof(ScheduleJobDetail, mostAttempts) == 1266);
static_assert(offsetof(ScheduleJobDetail, secondsBetweenAttempts) == 1268);
static_assert(offsetof(ScheduleJobDetail, minutesBetweenRepetitions) == 1270);
static_assert(offsetof(ScheduleJobDetail, lastResult) == 1272);
static_assert(offsetof(ScheduleJobDetail, attempts) == 1274);
static_assert(offsetof(ScheduleJobDetail, sendValue) == 1276);
static_assert(offsetof(ScheduleJobDetail, priorityStep) == 1284);
static_assert(offsetof(ScheduleJobDetail, lowestPriority) == 1286);
static_assert(offsetof(ScheduleJobDetail, voiceSeconds) == 1288);
static_assert(offsetof(ScheduleJobDetail, nextPage) == 1290);
static_assert(offsetof(ScheduleJobDetail, failures) == 1292);
static_assert(offsetof(ScheduleJobDetail, timesDone) == 1306);
static_assert(offsetof(ScheduleJobDetail, failureLimits) == 1314);
static_assert(offsetof(ScheduleJobDetail, repetitions) == 1328);
static_assert(sizeof(ScheduleStats) == 26 * 4);
static_assert(offsetof(ScheduleStats, failedByResult) == 8 * 4);
static_assert(offsetof(ScheduleStats, attempts) == 13 * 4);
static_assert(offsetof(ScheduleStats, failedLineFault) == 22 * 4);
#endif
