// FaxDocHeader: the first 768 bytes of a .kxf fax document. All numbers little-endian. The pages
// follow, each its one-dimensional T.4 code as it travels on the line, least significant bit first.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define FAX_DOC_MAGIC "MOVRA/FAX"
#define FAX_DOC_LINE_TABLE_MARKER 'W'
// Entry i of the offset table is the start of page i; the entry after the last page is its end.
#define FAX_DOC_OFFSET_ENTRIES 110
#define FAX_DOC_LINE_ENTRIES 112
// The offset table holds the end of the last page too, so a document has at most 109 pages.
#define FAX_DOC_MAX_PAGES 109
// An old single-page file (page count 0) keeps its page here.
#define FAX_DOC_OLD_PAGE_OFFSET 512

typedef struct FaxDocHeader {
    char magic[10];          // "MOVRA/FAX" and a NUL; written always, never checked
    uint8_t reserved10[2];
    char description[80];    // FaxDescription, NUL-padded, Windows-1251
    uint8_t reserved92[8];
    uint8_t lineTableMarker; // 'W' when lineCounts is filled
    uint8_t pageCount;       // 1-255; 0: an old single-page file whose page starts at 512
    uint16_t resolution;     // 0 normal (98 lines per inch), anything else fine (196)
    uint32_t pageOffsets[FAX_DOC_OFFSET_ENTRIES];  // [i - 1] is entry i: the start of page i
    int16_t lineCounts[FAX_DOC_LINE_ENTRIES];      // [i - 1]: coded lines of page i; negative = unknown
} FaxDocHeader;

#ifdef __cplusplus
}  // extern "C"
static_assert(sizeof(FaxDocHeader) == 768);
static_assert(offsetof(FaxDocHeader, description) == 12);
static_assert(offsetof(FaxDocHeader, lineTableMarker) == 100);
static_assert(offsetof(FaxDocHeader, pageCount) == 101);
static_assert(offsetof(FaxDocHeader, resolution) == 102);
static_assert(offsetof(FaxDocHeader, pageOffsets) == 104);
static_assert(offsetof(FaxDocHeader, lineCounts) == 544);
#endif
