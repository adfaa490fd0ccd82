// The library's own document reader: .kxf documents, the TIFF subset the suite writes, and the
// .qfx page table of an outside fax program.
#include "kxcore32/documents/fax_document.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "kxcore32/documents/fax_doc_header.h"
#include "kxcore32/documents/fax_tiff_header.h"
#include "kxcore32/documents/packed_fax_info.h"
#include "kxcore32/kxcore32.h"
#include "kxcore32/system/export_guard.h"
#include "kxcore32/system/file_io.h"
#include "kxcore32/system/file_names.h"

namespace kxcore32 {
namespace {

// Finds where one page's coded data lies in a fax document and hands it out in blocks of up to
// 16384 bytes. LocateFaxPage picks a reader by file extension, loads the header into the caller's
// buffer and lets ReadKxf, ReadQfxTable or ReadTiff turn it into a FaxPageLocation.
// ReadFaxPageBlock builds on that location and delivers the bytes least significant bit first.
// GetFaxInfo and GetFaxPageInfo send PDFs, and TIFFs the own reader declines, to other readers. No
// state is kept between calls, so the file is opened and its header read anew each time.
enum class DocKind { kKxf = 4, kQfx = 6, kRec = 9, kTiff = 10 };

struct KindEntry {
    std::string_view extension;
    DocKind kind;
    int headerBytes;  // read into the caller's buffer
    int minBytes;     // fewer make the file "not a fax document"
};

// A file may be shorter than headerBytes as long as it reaches minBytes: a .qfx file of 500 bytes
// is accepted, and LocateFaxPage zeroes the other 236 bytes of its header. A .kxf file needs its
// full 768 bytes.
constexpr KindEntry kKinds[] = {
    {".kxf", DocKind::kKxf, 768, 768},
    {".qfx", DocKind::kQfx, 736, 480},
    {".rec", DocKind::kRec, 736, 480},
    {".tif", DocKind::kTiff, 736, 408},
    {".kxc", DocKind::kTiff, 736, 408},
};

// The TIFF subset of the own reader.
constexpr uint32_t kFaxWidth = 1728;
// Keeps a whole directory inside ReadTiff's 2048-byte buffer: 2 + 60 * 12 + 4 = 726 bytes.
constexpr uint16_t kMaxIfdEntries = 60;
// The directory chain is followed at most this far (and never round a loop), so a crafted file
// cannot hold a reader.
constexpr int kMaxIfds = 1024;
// Bounds the arrays ReadStripField allocates from a count found in the file, to 256 KB of raw
// values each.
constexpr uint32_t kMaxStrips = 65536;
// The page count has one byte in the packed word, between the line count and the attribute. Pages
// past 255 can still be located; only the reported total is capped.
constexpr int kPageCountCap = 255;
// A page's line count travels in 15 bits; more is reported as unknown.
constexpr uint32_t kMaxReportedLines = 0x7FFF;
// The end of a page whose end is not recorded.
constexpr int32_t kUnknownLength = kFaxBlockBytes;

enum : uint16_t {
    kTagImageWidth = 256,
    kTagImageLength = 257,
    kTagBitsPerSample = 258,
    kTagCompression = 259,
    kTagFillOrder = 266,
    kTagStripOffsets = 273,
    kTagSamplesPerPixel = 277,
    kTagStripByteCounts = 279,
    kTagYResolution = 283,
    kTagT4Options = 292,
};

// Matches the lowercased extension exactly. The result points into the static table, so nobody
// frees it; a null path gives null as an unlisted extension does.
const KindEntry* KindOf(const char* path) {
    if (!path) return nullptr;
    std::string extension = LowerExtension(path);
    for (const KindEntry& entry : kKinds) {
        if (extension == entry.extension) return &entry;
    }
    return nullptr;
}

// The other fields keep their defaults, so a failure carries no open file (fd -1) and length 0.
FaxPageLocation Failure(int32_t code) {
    FaxPageLocation location;
    location.info = code;
    return location;
}

// A value shorter than four bytes sits in the first bytes of the value field, and the rest is
// padding that must not count. A SHORT stored as 03 00 FF FF gives 3. Other types return the raw
// word, which may be a file offset.
uint32_t EntryValue(const uint8_t* entry) {
    uint16_t type = LoadLe16(entry + 2);
    uint32_t value = LoadLe32(entry + 8);
    if (type == 1) return value & 0xFF;
    if (type == TIFF_TYPE_SHORT) return value & 0xFFFF;
    return value;
}

// A strip array entry as stored. `value` is either the file offset of the array or, when the array
// takes four bytes or less, the array itself; ReadStripField decides which.
struct StripField {
    bool present = false;
    uint16_t type = 0;
    uint32_t count = 0;
    uint32_t value = 0;
};

// The values of a strip array entry (offsets or byte counts).
bool ReadStripField(int fd, const StripField& field, std::vector<uint32_t>& values) {
    // The count is not checked here: PageStrips bounds it first, and the allocations below rely on
    // that.
    size_t size = field.type == TIFF_TYPE_SHORT ? 2 : 4;
    if (field.type != TIFF_TYPE_SHORT && field.type != TIFF_TYPE_LONG) return false;
    values.resize(field.count);
    std::vector<uint8_t> raw(field.count * size);
    // Two SHORTs fit the field: value 0x00200010 unpacks to the bytes 10 00 20 00, which load as
    // 16 and 32. Three SHORTs take six bytes and are read from the file.
    if (raw.size() <= 4) {
        // Short arrays sit in the entry's value field, in the bytes as stored.
        for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(field.value >> (8 * i));
    } else if (ReadAt(fd, field.value, raw.data(), raw.size()) != static_cast<int64_t>(raw.size())) {
        return false;
    }
    for (uint32_t i = 0; i < field.count; ++i) {
        values[i] = size == 2 ? LoadLe16(&raw[i * 2]) : LoadLe32(&raw[i * 4]);
    }
    return true;
}

// The page's data: the first strip's offset and the sum of every strip's bytes. The strips must
// follow each other; a page cut elsewhere is outside the subset.
int32_t PageStrips(int fd, const StripField& offsets, const StripField& counts, uint32_t* start,
                   uint64_t* total) {
    // Runs before anything is read: the loops below index both arrays with one count, and
    // offsetValues[0] needs at least one strip.
    if (!offsets.present || !counts.present || offsets.count == 0 ||
        offsets.count != counts.count || offsets.count > kMaxStrips) {
        return FAX_ERR_OUTSIDE_SUBSET;
    }
    std::vector<uint32_t> offsetValues, countValues;
    if (!ReadStripField(fd, offsets, offsetValues) || !ReadStripField(fd, counts, countValues)) {
        return FAX_ERR_OUTSIDE_SUBSET;
    }
    uint64_t sum = 0;
    for (uint32_t i = 0; i < offsets.count; ++i) {
        // Strips at 8 and 108 with 100 and 50 bytes pass, as 8 + 100 = 108, and give a total of
        // 150. The sum is 64 bits wide because 65536 strips of 32-bit sizes can exceed 32 bits.
        if (uint64_t{offsetValues[0]} + sum != offsetValues[i]) return FAX_ERR_OUTSIDE_SUBSET;
        sum += countValues[i];
    }
    *start = offsetValues[0];
    *total = sum;
    return 0;
}

// What a located page's data looks like from `skip16` on.
void SetExtent(FaxPageLocation& location, int fd, int64_t start, int64_t end, bool knownEnd,
               int32_t skip16) {
    // Computed in 64 bits, as 16 times a large skip16 does not fit in 32.
    int64_t position = start + int64_t{16} * skip16;
    int64_t length = kUnknownLength;
    if (knownEnd) {
        int64_t fileSize = FileSize(fd);
        // A cut-off file ends the page early. With start 1000, end 5000 and skip16 10 the position
        // is 1160 and the length 3840; if the file has only 3000 bytes, the length is 1840. A skip
        // past the end gives 0, not a negative length.
        length = std::min(end, fileSize) - position;
        length = std::clamp<int64_t>(length, 0, INT32_MAX);
    }
    location.length = static_cast<int32_t>(length);
    location.knownEnd = knownEnd;
    location.position = position;
}

// Reads the page from the offset table and the optional line table of the header. The page must be
// at least 1, which LocateFaxPage ensures. A page past the count returns info 0, while a found
// page has a nonzero info even with 0 lines, because its page count is at least 1.
FaxPageLocation ReadKxf(int fd, const uint8_t* header, int32_t page, int32_t skip16) {
    FaxPageLocation location;
    bool fine = LoadLe16(header + offsetof(FaxDocHeader, resolution)) != 0;
    int pages = header[offsetof(FaxDocHeader, pageCount)];
    // A page count of 0 marks a document of one page whose data starts at a fixed offset instead
    // of at a table entry. Its end still comes from the table.
    bool oldSinglePage = pages == 0;
    if (oldSinglePage) pages = 1;
    pages = std::min(pages, FAX_DOC_MAX_PAGES);
    if (page > pages) return location;
    // Entry i is at 100 + 4i, so page 1 starts at the offset stored at 104 and ends at the one
    // stored at 108. An end of 0 means it is not recorded.
    auto entry = [&](int i) { return LoadLe32(header + 100 + 4 * i); };
    uint32_t start = oldSinglePage && page == 1 ? FAX_DOC_OLD_PAGE_OFFSET : entry(page);
    uint32_t end = entry(page + 1);
    int32_t lines = 0;
    if (header[offsetof(FaxDocHeader, lineTableMarker)] == FAX_DOC_LINE_TABLE_MARKER) {
        // A negative count is taken as unknown and reported as 0, which makes CountFaxPageLines
        // count by decoding.
        int16_t counted = static_cast<int16_t>(LoadLe16(header + 542 + 2 * page));
        lines = counted < 0 ? 0 : counted;
    }
    SetExtent(location, fd, start, end, end != 0, skip16);
    location.info = PACKED_FAX_INFO(lines, pages, fine ? FAX_ATTR_FINE : 0);
    return location;
}

// The table holds no line counts, so lines are reported as 0, meaning unknown.
FaxPageLocation ReadQfxTable(int fd, const uint8_t* header, int64_t headerRead, int32_t page,
                             int32_t skip16) {
    FaxPageLocation location;
    bool fine = LoadLe16(header + 16) != 2;
    int pages = header[8];
    // The offset table runs to the end of the header read: page i at 28 + 4i, its end after it.
    int tablePages = static_cast<int>((headerRead - 28) / 4) - 2;
    // The count byte may claim more pages than the header bytes read can hold. With 480 bytes the
    // limit is (480 - 28) / 4 - 2 = 111, and the end of page 111 is the entry at 476, the last
    // four bytes read.
    pages = std::min(pages, std::max(tablePages, 0));
    if (page > pages) return location;
    uint32_t start = LoadLe32(header + 28 + 4 * page);
    uint32_t end = LoadLe32(header + 28 + 4 * (page + 1));
    SetExtent(location, fd, start, end, end != 0, skip16);
    location.info = PACKED_FAX_INFO(0, pages, fine ? FAX_ATTR_FINE : 0);
    return location;
}

// What ReadTiff gathers from one directory. A fresh one is used per directory, so nothing here
// carries over; the fill order does carry over and is therefore kept apart.
struct IfdPage {
    uint32_t lines = 0;
    uint32_t yResolutionAt = 0;  // 0: the page has none
    StripField offsets;
    StripField counts;
    bool noEol = false;
};

// The offset of the directory after the one at `offset`; 0 (the chain's end) when it cannot be
// read.
uint32_t NextIfdOffset(int fd, uint32_t offset) {
    uint8_t count[2];
    if (ReadAt(fd, offset, count, 2) != 2) return 0;
    const uint16_t entries = LoadLe16(count);
    // Returning 0 here ends the count quietly, so a damaged directory after the wanted page lowers
    // the page total but does not lose the page.
    if (entries > kMaxIfdEntries) return 0;
    uint8_t next[4];
    if (ReadAt(fd, int64_t{offset} + 2 + 12 * int64_t{entries}, next, 4) != 4) return 0;
    return LoadLe32(next);
}

// Walks the directory chain to its end even after the page is found, since the page total is the
// number of directories. Without keepOpen each directory is also parsed, so a later one outside
// the subset refuses the whole document; with keepOpen those after the page are only counted.
FaxPageLocation ReadTiff(int fd, const uint8_t* header, bool allowRle, int32_t page,
                         int32_t skip16, bool keepOpen) {
    if (header[0] != 'I' || header[1] != 'I' || header[2] != '*') {
        return Failure(FAX_ERR_OUTSIDE_SUBSET);
    }
    uint32_t ifdOffset = LoadLe32(header + 4);
    if (ifdOffset == 0) return Failure(FAX_ERR_NOT_FAX_DOCUMENT);

    std::array<uint8_t, kFaxWorkBufferBytes> ifd;
    std::vector<uint32_t> visited;
    int fillOrder = 2;     // carried over from earlier directories
    int ifds = 0;
    bool located = false;
    IfdPage kept;
    int keptFillOrder = 2;

    // The pages are the directories of the chain, whatever their PageNumber totals say: a total
    // copied from a longer original would make pages of directories the file does not have.
    while (ifdOffset != 0 && ifds < kMaxIfds &&
           std::find(visited.begin(), visited.end(), ifdOffset) == visited.end()) {
        visited.push_back(ifdOffset);
        ++ifds;
        if (located && keepOpen) {
            // Past the page handed over, the directories are only counted.
            ifdOffset = NextIfdOffset(fd, ifdOffset);
            continue;
        }
        // Reads a full buffer at once, without knowing the directory's size. A short read near the
        // end of the file is normal, so the bytes got are compared with what the entry count
        // needs: 12 entries need 2 + 144 + 4 = 150.
        int64_t got = ReadAt(fd, ifdOffset, ifd.data(), ifd.size());
        if (got < 0) return Failure(FAX_ERR_READ);
        if (got < 2) return Failure(FAX_ERR_NOT_FAX_DOCUMENT);
        uint16_t entries = LoadLe16(ifd.data());
        size_t needed = 2 + size_t{entries} * 12 + 4;
        if (entries > kMaxIfdEntries || static_cast<size_t>(got) < needed) {
            return Failure(FAX_ERR_NOT_FAX_DOCUMENT);
        }

        IfdPage current;
        bool widthSeen = false, compressionSeen = false;
        for (uint16_t i = 0; i < entries; ++i) {
            const uint8_t* entry = ifd.data() + 2 + 12 * i;
            uint16_t tag = LoadLe16(entry);
            uint32_t value = EntryValue(entry);
            switch (tag) {
            case kTagImageWidth:
                if (value != kFaxWidth) return Failure(FAX_ERR_OUTSIDE_SUBSET);
                widthSeen = true;
                break;
            case kTagImageLength:
                current.lines = value;
                break;
            case kTagBitsPerSample:
            case kTagSamplesPerPixel:
                if (value != 1) return Failure(FAX_ERR_OUTSIDE_SUBSET);
                break;
            case kTagCompression:
                // Compression 2 is taken for .rec and .qfx only. A .tif or .kxc file with it is
                // refused here, and the info functions then ask the TIFF library.
                if (value == 2 && allowRle) {
                    current.noEol = true;
                } else if (value != 3) {
                    return Failure(FAX_ERR_OUTSIDE_SUBSET);
                }
                compressionSeen = true;
                break;
            case kTagFillOrder:
                fillOrder = static_cast<int>(value);
                break;
            case kTagStripOffsets:
            case kTagStripByteCounts: {
                StripField& field = tag == kTagStripOffsets ? current.offsets : current.counts;
                // The raw field is kept because EntryValue would cut a SHORT to 16 bits and lose
                // the second of two values stored inline.
                field = StripField{true, LoadLe16(entry + 2), LoadLe32(entry + 4), LoadLe32(entry + 8)};
                break;
            }
            case kTagYResolution:
                // A rational does not fit the entry, so this is the file offset of its value, read
                // once the page is known.
                current.yResolutionAt = LoadLe32(entry + 8);
                break;
            case kTagT4Options:
                // Bit 0 stands for two-dimensional coding and bit 1 for uncompressed mode; neither
                // is in the subset. The fill bits flag, bit 2, passes.
                if (value & 3) return Failure(FAX_ERR_OUTSIDE_SUBSET);
                break;
            default:
                break;
            }
        }
        // The TIFF defaults of these are no fax page of the subset.
        if (!widthSeen || !compressionSeen) return Failure(FAX_ERR_OUTSIDE_SUBSET);
        // ifds was raised before parsing, so the first directory is page 1. The fill order is
        // saved as it stands here, before later directories can change it.
        if (ifds == page) {
            located = true;
            kept = current;
            keptFillOrder = fillOrder;
        }
        ifdOffset = LoadLe32(ifd.data() + 2 + 12 * entries);
    }
    if (!located) return FaxPageLocation{};

    uint32_t start = 0;
    uint64_t total = 0;
    // Strips are checked for the wanted page only, after the walk, so odd strips on another page
    // do not matter.
    if (int32_t refused = PageStrips(fd, kept.offsets, kept.counts, &start, &total)) {
        return Failure(refused);
    }
    // A page without a vertical resolution counts as fine, as the TIFF page readers take it
    // for 200 dpi.
    bool fine = true;
    if (kept.yResolutionAt != 0) {
        uint8_t numerator[4];
        if (ReadAt(fd, kept.yResolutionAt, numerator, 4) != 4) return Failure(FAX_ERR_MALFORMED);
        // A value of 98 gives normal resolution, 196 gives fine.
        fine = LoadLe32(numerator) > 100;
    }
    const int pages = std::min(ifds, kPageCountCap);

    FaxPageLocation location;
    SetExtent(location, fd, start, int64_t{start} + static_cast<int64_t>(total), true, skip16);
    // The two numberings differ: FillOrder 2 becomes bit order 3 (least significant bit first),
    // and any other value becomes 2, which makes ReadFaxPageBlock reverse the bytes.
    location.bitOrder = keptFillOrder != 2 ? 2 : 3;
    location.noEol = kept.noEol;
    uint32_t lines = kept.lines <= kMaxReportedLines ? kept.lines : 0;
    location.info = PACKED_FAX_INFO(lines, pages, fine ? FAX_ATTR_FINE : 0);
    return location;
}

}  // namespace

// The macros nest so that the low two bits of the index choose the high two bits of the value, and
// so on inward. Index 6 (00000110) is the third value of R2(32), 32 + 64 = 96 (01100000).
const uint8_t kReversedBits[256] = {
#define R2(n) n, n + 2 * 64, n + 1 * 64, n + 3 * 64
#define R4(n) R2(n), R2(n + 2 * 16), R2(n + 1 * 16), R2(n + 3 * 16)
#define R6(n) R4(n), R4(n + 2 * 4), R4(n + 1 * 4), R4(n + 3 * 4)
    R6(0), R6(2), R6(1), R6(3)
#undef R6
#undef R4
#undef R2
};

// The buffer receives the raw header and the readers work from it. The file is closed on return
// unless keepOpen is set and the page was found; then the caller owns location.fd and must close
// it.
FaxPageLocation LocateFaxPage(const char* path, uint8_t* buffer, int32_t page, int32_t skip16,
                              bool keepOpen) {
    const KindEntry* kind = KindOf(path);
    if (!kind) return Failure(FAX_ERR_NOT_FAX_DOCUMENT);
    if (!buffer) return Failure(FAX_ERR_READ);
    UniqueFd file = OpenForReading(path);
    if (!file.Valid()) return Failure(FAX_ERR_OPEN);
    int64_t got = ReadAt(file.Get(), 0, buffer, static_cast<size_t>(kind->headerBytes));
    if (got < 0) return Failure(FAX_ERR_READ);
    if (got < kind->minBytes) return Failure(FAX_ERR_NOT_FAX_DOCUMENT);
    // Clears what the buffer held before, so a short header is not completed with stale bytes that
    // would pass for offsets.
    std::memset(buffer + got, 0, static_cast<size_t>(kind->headerBytes - got));
    if (skip16 < 0) return Failure(FAX_ERR_READ);
    // Tested after the file checks, so a bad file is reported before a bad page number. From here
    // on the readers can index their tables with page.
    if (page < 1) return FaxPageLocation{};

    FaxPageLocation location;
    // A .qfx file comes in two forms, and the signature decides between TIFF directories and the
    // page table.
    bool tiffSignature = std::memcmp(buffer, "II\x2A\x00", 4) == 0;
    switch (kind->kind) {
    case DocKind::kKxf:
        location = ReadKxf(file.Get(), buffer, page, skip16);
        break;
    case DocKind::kQfx:
        location = tiffSignature ? ReadTiff(file.Get(), buffer, true, page, skip16, keepOpen)
                                 : ReadQfxTable(file.Get(), buffer, got, page, skip16);
        break;
    case DocKind::kRec:
        location = ReadTiff(file.Get(), buffer, true, page, skip16, keepOpen);
        break;
    case DocKind::kTiff:
        location = ReadTiff(file.Get(), buffer, false, page, skip16, keepOpen);
        break;
    }
    location.fd = -1;
    if (location.info <= 0 || PACKED_FAX_IS_ERROR(location.info)) {
        location.length = 0;
        return location;
    }
    if (keepOpen) {
        // The caller may read from the bare descriptor, so it must stand at the page's data.
        // Release comes last: if the seek fails, the file still belongs to `file`.
        if (!SeekTo(file.Get(), location.position)) return Failure(FAX_ERR_READ);
        location.fd = file.Release();
    }
    return location;
}

// The buffer serves twice, first for the header and then for the page's data, which overwrites it.
// A missing page is answered with info 1 and beyondEnd, not with 0.
FaxPageBlock ReadFaxPageBlock(const char* path, uint8_t* buffer, int32_t page, int32_t skip16) {
    FaxPageBlock block;
    FaxPageLocation location = LocateFaxPage(path, buffer, page, skip16, true);
    if (location.info == 0) {
        block.beyondEnd = true;
        block.info = 1;
        return block;
    }
    if (PACKED_FAX_IS_ERROR(location.info)) {
        block.info = location.info;
        return block;
    }
    UniqueFd file(location.fd);
    // A page of 40000 bytes comes as 16384 bytes at skip16 0, 16384 at 1024 and 7232 at 2048.
    size_t wanted = static_cast<size_t>(std::min(location.length, kFaxBlockBytes));
    int64_t got = ReadAt(file.Get(), location.position, buffer, wanted);
    if (got < 0) {
        block.info = FAX_ERR_READ;
        return block;
    }
    uint32_t attribute = PACKED_FAX_ATTRIBUTE(location.info);
    // Only a full block sets the flag. A page of exactly 16384 bytes sets it too, and the
    // following block then has 0 bytes.
    if (got == kFaxBlockBytes) attribute |= FAX_ATTR_MORE_DATA;
    if (location.bitOrder == 2) {
        for (int64_t i = 0; i < got; ++i) buffer[i] = kReversedBits[buffer[i]];
        attribute |= FAX_ATTR_REVERSED;
    }
    // The low word now holds the bytes read, where LocateFaxPage put the line count.
    block.info = PACKED_FAX_INFO(got, PACKED_FAX_PAGES(location.info), attribute);
    block.noEol = location.noEol;
    return block;
}

// Leaves out beyondEnd and noEol: the caller sees a missing page as 1 and cannot tell whether the
// lines have EOLs.
int32_t ReadFaxPageData(const char* path, uint8_t* buffer, int32_t page, int32_t skip16) {
    return ReadFaxPageBlock(path, buffer, page, skip16).info;
}

}  // namespace kxcore32

using namespace kxcore32;

// Asking for the file through fileOut is what keeps it open, and the caller then has to close it.
// The outputs are also set when the page is not found, with file -1 and length 0.
KX_EXPORT int32_t ReadFaxBlockInfo(const char* path, void* buffer, int32_t page, int32_t skip16,
                                   int32_t* fileOut, int32_t* lengthOut, int32_t* bitOrderOut) {
    return Guarded<int32_t>(FAX_ERR_NO_MEMORY, FAX_ERR_MALFORMED, [&]() -> int32_t {
        FaxPageLocation location =
            LocateFaxPage(path, static_cast<uint8_t*>(buffer), page, skip16, fileOut != nullptr);
        if (fileOut) *fileOut = location.fd;
        if (lengthOut) *lengthOut = location.length;
        if (bitOrderOut) *bitOrderOut = location.bitOrder;
        return location.info;
    });
}

namespace {

// TIFF files outside the own subset are answered by the TIFF library, for the kinds any TIFF may
// have (.rec and .qfx files are the own kinds only).
bool AskTiffLibrary(const char* path, int32_t info) {
    // Other errors stand as the own reader gave them; only a refusal as outside the subset is
    // worth a second reader.
    if (int16_t(info & 0xFFFF) != int16_t(FAX_ERR_OUTSIDE_SUBSET & 0xFFFF)) return false;
    std::string extension = LowerExtension(path);
    return extension == ".tif" || extension == ".kxc";
}

bool IsPdf(const char* path) { return path && LowerExtension(path) == ".pdf"; }

}  // namespace

// Looks at page 1 without keeping the file, so the directories of a TIFF are parsed through to the
// end of the chain.
KX_EXPORT int32_t GetFaxInfo(const char* path) {
    return Guarded<int32_t>(FAX_ERR_NO_MEMORY, FAX_ERR_MALFORMED, [&]() -> int32_t {
        if (IsPdf(path)) return GetPdfInfo(path, nullptr);
        std::array<uint8_t, kFaxWorkBufferBytes> buffer;
        int32_t info = LocateFaxPage(path, buffer.data(), 1, 0, false).info;
        return AskTiffLibrary(path, info) ? GetTiffInfo(path, nullptr) : info;
    });
}

KX_EXPORT int32_t GetFaxPageInfo(const char* path, int32_t page) {
    return Guarded<int32_t>(FAX_ERR_NO_MEMORY, FAX_ERR_MALFORMED, [&]() -> int32_t {
        // The PDF and TIFF page readers fill a record, but only their return value is passed on.
        FaxPageInfo record{};
        if (IsPdf(path)) return GetPdfPageInfo(path, &record, page);
        std::array<uint8_t, kFaxWorkBufferBytes> buffer;
        int32_t info = LocateFaxPage(path, buffer.data(), page, 0, false).info;
        if (!AskTiffLibrary(path, info)) return info;
        return GetTiffPageInfo(path, &record, page);
    });
}
