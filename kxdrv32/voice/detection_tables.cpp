/*
 * Keeps one constant row of detector thresholds per sample rate and hands out pointers or
 * references into it, which callers share and must not free.
 */
#include "kxdrv32/voice/detection_tables.h"

namespace voice {
namespace {

constexpr AonTable kAon8000 = {3, 11, 14, 18, 21, 24, 27, 320, 16, 20};

// A block is 128 samples, so block counts grow with the rate: about 5 s of dial tone is 188 blocks
// at 4800 and 312 at 8000.
constexpr DetectionTables kTables[] = {
    {4800,
     {2, 1, 1, 4, 20, 34, 188, 6, 33, 34, 150, 188, 10, 15, 30, 42, 51, 12, 54, 59, 15, 28, 31, 17, 34, 36, 3},
     {4, 19, 24, 29, 35, 40, 45, 192, 16, 12}},
    {7200,
     {1, 1, 1, 6, 31, 50, 282, 9, 49, 50, 225, 282, 7, 10, 45, 28, 34, 16, 36, 39, 23, 19, 21, 27, 23, 24, 2},
     {3, 12, 16, 20, 23, 27, 30, 288, 16, 18}},
    {8000,
     {1, 1, 1, 7, 34, 56, 312, 10, 54, 56, 250, 312, 6, 9, 50, 25, 31, 18, 33, 35, 25, 17, 19, 31, 20, 22, 2},
     kAon8000},
    {9600,
     {1, 1, 1, 8, 41, 67, 376, 12, 65, 67, 300, 376, 5, 8, 60, 21, 26, 24, 27, 29, 30, 14, 15, 37, 17, 18, 1},
     kAon8000},
    {11025,
     {1, 1, 1, 9, 47, 77, 430, 14, 74, 77, 345, 430, 4, 7, 69, 18, 23, 22, 24, 25, 35, 12, 13, 40, 14, 16, 1},
     kAon8000},
};

}  // namespace

const DetectionTables* DetectionTablesForRate(int32_t rate) {
    for (const DetectionTables& t : kTables)
        if (t.rate == rate) return &t;
    return nullptr;
}

// Index 2 must stay the 8000 row; a row inserted above it changes the default.
const DetectionTables& DefaultDetectionTables() { return kTables[2]; }

}  // namespace voice
