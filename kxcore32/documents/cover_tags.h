// CoverTagBlock: the cover-page fields of a cover page, behind private TIFF tag 36000 (LONG, count
// 1, the block's file offset) in the page's directory. Little-endian, packed; texts Windows-1251.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define COVER_TAG 36000
#define COVER_TAG_MAX_RECORDS 260
#define COVER_TAG_TEXT_CHARS 255

// Field kinds; the others (such as 8, a memo) show the record's own text.
enum CoverFieldKind {
    kCoverAddressee = 1,
    kCoverDestination = 2,
    kCoverSender = 3,
    kCoverOwnFaxId = 4,
    kCoverDate = 5,
    kCoverTime = 6,
    kCoverPageCount = 7,
    kCoverMemo = 8,
    kCoverPageNumber = 10,
    kCoverFaxNumber = 11,
};

#pragma pack(push, 1)

// One field; a text longer than 255 characters goes on in the next records (continuation set),
// each with the same attributes.
typedef struct CoverTagRecord {
    int32_t kind;
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
    int32_t format;       // text format flags of the text drawing call
    int32_t transparent;  // non-zero: no background fill
    char faceName[256];
    int32_t pointSize;
    int32_t style;        // bit 0 bold, 1 italic, 2 underline, 3 strike-out
    int32_t charSet;
    char text[256];       // at most 255 characters and a NUL
    int32_t continuation;
    uint32_t colour;      // red, green, blue in the low three bytes
    uint32_t secondValue; // background colour, with the transparent flag
    int32_t sizeMode;     // 1: the size is scaled to the page's own resolution
} CoverTagRecord;

typedef struct CoverTagBlock {
    uint32_t count;
    CoverTagRecord records[1];  // `count` of them
} CoverTagBlock;

#pragma pack(pop)

#define COVER_TAG_BLOCK_BYTES(n) (4 + 568 * (size_t)(n))

#ifdef __cplusplus
}  // extern "C"
static_assert(sizeof(CoverTagRecord) == 568);
static_assert(offsetof(CoverTagRecord, format) == 20);
static_assert(offsetof(CoverTagRecord, transparent) == 24);
static_assert(offsetof(CoverTagRecord, faceName) == 28);
static_assert(offsetof(CoverTagRecord, pointSize) == 284);
static_assert(offsetof(CoverTagRecord, style) == 288);
static_assert(offsetof(CoverTagRecord, charSet) == 292);
static_assert(offsetof(CoverTagRecord, text) == 296);
static_assert(offsetof(CoverTagRecord, continuation) == 552);
static_assert(offsetof(CoverTagRecord, colour) == 556);
static_assert(offsetof(CoverTagRecord, secondValue) == 560);
static_assert(offsetof(CoverTagRecord, sizeMode) == 564);
static_assert(offsetof(CoverTagBlock, records) == 4);
#endif
