// FaxTiffHeader: the first 314 bytes of a TIFF-kind fax document (.tif, .kxc, .rec, .qfx) written
// by the suite: the TIFF file header, a description entry outside every directory, and the first
// page's 214-byte block (its 16-entry directory, next-directory word and two resolutions). Every
// further page has a block of the same form. Little-endian, packed: the blocks put 32-bit values
// at 2-byte boundaries.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define FAX_TIFF_FIRST_IFD 100
#define FAX_TIFF_PAGE_BLOCK_BYTES 214
#define FAX_TIFF_HEADER_BYTES 314
#define FAX_TIFF_ENTRY_COUNT 16
#define FAX_TIFF_DEFAULT_DESCRIPTION "MovraFax Document"

// TIFF field types the blocks use.
#define TIFF_TYPE_ASCII 2
#define TIFF_TYPE_SHORT 3
#define TIFF_TYPE_LONG 4
#define TIFF_TYPE_RATIONAL 5

#pragma pack(push, 1)

typedef struct TiffDirEntry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    uint32_t value;  // the value itself when it fits in 4 bytes, else its file offset
} TiffDirEntry;

// The entries of a page block, in the order written (not sorted by tag).
enum FaxTiffEntryIndex {
    kFaxTiffNewSubfileType,   // 254 LONG 0
    kFaxTiffImageWidth,       // 256 LONG 1728
    kFaxTiffImageLength,      // 257 LONG lines
    kFaxTiffBitsPerSample,    // 258 SHORT 1
    kFaxTiffCompression,      // 259 SHORT 3
    kFaxTiffPhotometric,      // 262 SHORT 0
    kFaxTiffStripOffsets,     // 273 LONG block + 214
    kFaxTiffSamplesPerPixel,  // 277 SHORT 1
    kFaxTiffRowsPerStrip,     // 278 LONG lines
    kFaxTiffStripByteCounts,  // 279 LONG bytes of the page
    kFaxTiffXResolution,      // 282 RATIONAL at block + 198
    kFaxTiffYResolution,      // 283 RATIONAL at block + 206
    kFaxTiffResolutionUnit,   // 296 SHORT 2 (inch)
    kFaxTiffFillOrder,        // 266 SHORT 2 (least significant bit first)
    kFaxTiffT4Options,        // 292 LONG 4 (fill bits before EOL)
    kFaxTiffPageNumber,       // 297 SHORT x 2: page index from 0, page total
};

typedef struct FaxTiffPageBlock {
    uint16_t entryCount;
    TiffDirEntry entries[FAX_TIFF_ENTRY_COUNT];
    uint32_t nextIfd;         // the next page's block, 0 for the last page
    uint32_t xResolution[2];  // numerator, denominator
    uint32_t yResolution[2];
} FaxTiffPageBlock;

typedef struct FaxTiffHeader {
    char byteOrder[2];  // "II"
    uint16_t version;   // 42
    uint32_t firstIfd;  // 100
    TiffDirEntry descriptionEntry;  // tag 270, ASCII, count 80, value 20
    char description[80];           // FaxDescription, NUL-padded, Windows-1251
    FaxTiffPageBlock firstPage;
} FaxTiffHeader;

#pragma pack(pop)

#ifdef __cplusplus
}  // extern "C"
static_assert(sizeof(TiffDirEntry) == 12);
static_assert(sizeof(FaxTiffPageBlock) == FAX_TIFF_PAGE_BLOCK_BYTES);
static_assert(offsetof(FaxTiffPageBlock, entries) == 2);
static_assert(offsetof(FaxTiffPageBlock, nextIfd) == 194);
static_assert(offsetof(FaxTiffPageBlock, xResolution) == 198);
static_assert(offsetof(FaxTiffPageBlock, yResolution) == 206);
static_assert(sizeof(FaxTiffHeader) == FAX_TIFF_HEADER_BYTES);
static_assert(offsetof(FaxTiffHeader, firstIfd) == 4);
static_assert(offsetof(FaxTiffHeader, descriptionEntry) == 8);
static_assert(offsetof(FaxTiffHeader, description) == 20);
static_assert(offsetof(FaxTiffHeader, firstPage) == FAX_TIFF_FIRST_IFD);
// The values the readers and the receiver address by file offset.
static_assert(offsetof(FaxTiffHeader, firstPage.entries[kFaxTiffImageWidth].value) == 122);
static_assert(offsetof(FaxTiffHeader, firstPage.entries[kFaxTiffImageLength].value) == 134);
static_assert(offsetof(FaxTiffHeader, firstPage.entries[kFaxTiffStripOffsets].value) == 182);
static_assert(offsetof(FaxTiffHeader, firstPage.entries[kFaxTiffFillOrder].value) == 266);
static_assert(offsetof(FaxTiffHeader, firstPage.entries[kFaxTiffT4Options]) == 270);
static_assert(offsetof(FaxTiffHeader, firstPage.entries[kFaxTiffPageNumber].value) == 290);
static_assert(offsetof(FaxTiffHeader, firstPage.nextIfd) == 294);
static_assert(offsetof(FaxTiffHeader, firstPage.xResolution) == 298);
static_assert(offsetof(FaxTiffHeader, firstPage.yResolution) == 306);

#include <cstring>

namespace kxcore32 {

// The values a black-and-white page block of the template varies.
struct FaxTiffPageValues {
    uint32_t lines = 1000;
    uint32_t stripBytes = 0;
    bool fine = true;
    uint16_t pageIndex = 0;
    uint16_t pageTotal = 1;
    uint32_t nextIfd = 0;
};

// The template's page block for a page whose block starts at `blockOffset`; its data follows the
// block.
inline FaxTiffPageBlock MakeFaxTiffPageBlock(uint32_t blockOffset, const FaxTiffPageValues& v) {
    FaxTiffPageBlock block{};
    block.entryCount = FAX_TIFF_ENTRY_COUNT;
    const TiffDirEntry entries[FAX_TIFF_ENTRY_COUNT] = {
        {254, TIFF_TYPE_LONG, 1, 0},
        {256, TIFF_TYPE_LONG, 1, 1728},
        {257, TIFF_TYPE_LONG, 1, v.lines},
        {258, TIFF_TYPE_SHORT, 1, 1},
        {259, TIFF_TYPE_SHORT, 1, 3},
        {262, TIFF_TYPE_SHORT, 1, 0},
        {273, TIFF_TYPE_LONG, 1, blockOffset + FAX_TIFF_PAGE_BLOCK_BYTES},
        {277, TIFF_TYPE_SHORT, 1, 1},
        {278, TIFF_TYPE_LONG, 1, v.lines},
        {279, TIFF_TYPE_LONG, 1, v.stripBytes},
        {282, TIFF_TYPE_RATIONAL, 1, uint32_t(blockOffset + offsetof(FaxTiffPageBlock, xResolution))},
        {283, TIFF_TYPE_RATIONAL, 1, uint32_t(blockOffset + offsetof(FaxTiffPageBlock, yResolution))},
        {296, TIFF_TYPE_SHORT, 1, 2},
        {266, TIFF_TYPE_SHORT, 1, 2},
        {292, TIFF_TYPE_LONG, 1, 4},
        {297, TIFF_TYPE_SHORT, 2, uint32_t{v.pageIndex} | (uint32_t{v.pageTotal} << 16)},
    };
    std::memcpy(block.entries, entries, sizeof entries);
    block.nextIfd = v.nextIfd;
    block.xResolution[0] = 204;
    block.xResolution[1] = 1;
    block.yResolution[0] = v.fine ? 196 : 98;
    block.yResolution[1] = 1;
    return block;
}

// The block's entries in ascending tag order, as TIFF asks and readers check; the template's
// entry indexes no longer hold afterwards, so this is the last step before a block is written.
inline void SortFaxTiffEntries(FaxTiffPageBlock& block) {
    TiffDirEntry* e = block.entries;
    for (int i = 1; i < FAX_TIFF_ENTRY_COUNT; ++i)
        for (int j = i; j > 0 && e[j - 1].tag > e[j].tag; --j) {
            const TiffDirEntry t = e[j];
            e[j] = e[j - 1];
            e[j - 1] = t;
        }
}

// The file header with the template's description and the first page's block at 100.
inline FaxTiffHeader MakeFaxTiffHeader(const FaxTiffPageValues& firstPage) {
    FaxTiffHeader header{};
    header.byteOrder[0] = 'I';
    header.byteOrder[1] = 'I';
    header.version = 42;
    header.firstIfd = FAX_TIFF_FIRST_IFD;
    header.descriptionEntry = TiffDirEntry{270, TIFF_TYPE_ASCII, 80, offsetof(FaxTiffHeader, description)};
    std::memcpy(header.description, FAX_TIFF_DEFAULT_DESCRIPTION, sizeof FAX_TIFF_DEFAULT_DESCRIPTION);
    header.firstPage = MakeFaxTiffPageBlock(FAX_TIFF_FIRST_IFD, firstPage);
    return header;
}

}  // namespace kxcore32
#endif
