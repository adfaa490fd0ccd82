// GetCoverTags, and the directory walk that joining shares.
#include <algorithm>
#include <cstring>
#include <set>

#include "kxcore32/documents/ifd_chain.h"
#include "kxcore32/documents/packed_fax_info.h"
#include "kxcore32/kxcore32.h"
#include "kxcore32/system/file_io.h"
#include "kxcore32/system/file_names.h"

namespace kxcore32 {

// Follows the directories of a little-endian TIFF from the offset in its header, with two reads
// for each: the entry count, then the entries. On false, the chain may still hold the directories
// read before the failure. A first offset of 0 gives true with an empty chain, so callers check
// for that too.
bool ReadIfdChain(int fd, std::vector<IfdInfo>* chain) {
    chain->clear();
    uint8_t head[8];
    if (ReadAt(fd, 0, head, sizeof head) != 8 || head[0] != 'I' || head[1] != 'I' || LoadLe16(head + 2) != 42) {
        return false;
    }
    std::set<uint32_t> seen;
    uint32_t offset = LoadLe32(head + 4);
    while (offset != 0) {
        // An offset met twice means the chain loops, and without this the walk would not end.
        if (!seen.insert(offset).second) return false;
        uint8_t countBytes[2];
        if (ReadAt(fd, offset, countBytes, 2) != 2) return false;
        const uint16_t count = LoadLe16(countBytes);
        if (count == 0 || count > kMaxIfdEntries) return false;
        // Entries take 12 bytes each and the next directory's offset 4: 10 entries make 124 bytes.
        std::vector<uint8_t> bytes(size_t(count) * 12 + 4);
        if (ReadAt(fd, int64_t(offset) + 2, bytes.data(), bytes.size()) != int64_t(bytes.size())) return false;
        IfdInfo ifd;
        ifd.offset = offset;
        for (uint16_t i = 0; i < count; ++i) {
            const uint8_t* e = bytes.data() + size_t(i) * 12;
            ifd.entries.push_back({LoadLe16(e), LoadLe16(e + 2), LoadLe32(e + 4), LoadLe32(e + 8),
                                   int64_t(offset) + 2 + int64_t(i) * 12});
        }
        ifd.nextOffsetAt = int64_t(offset) + 2 + int64_t(count) * 12;
        offset = LoadLe32(bytes.data() + size_t(count) * 12);
        chain->push_back(std::move(ifd));
    }
    return true;
}

}  // namespace kxcore32

using namespace kxcore32;

// Pages count from 1. The result packs the record count in bits 0-15, the pages in bits 16-23 and
// the fine flag in bit 24: 5 records on a fine page of a 3-page file give 0x01030005. A non-null
// block needs room for COVER_TAG_MAX_RECORDS records, as its size is not passed.
KX_EXPORT int32_t GetCoverTags(const char* path, int32_t page, CoverTagBlock* block) {
    if (!path) return 0;
    const std::string extension = LowerExtension(path);
    if (extension != ".kxc" && extension != ".tif") return 0;
    UniqueFd fd = OpenForReading(path);
    if (!fd.Valid()) return FAX_ERR_OPEN;
    std::vector<IfdInfo> chain;
    if (!ReadIfdChain(fd.Get(), &chain) || chain.empty()) return FAX_ERR_OUTSIDE_SUBSET;
    // More than 255 would spill into the fine flag.
    const uint32_t pages = uint32_t(std::min<size_t>(chain.size(), 255));
    for (const IfdInfo& ifd : chain) {
        const IfdEntryAt* number = ifd.Find(297);
        // The stored page number starts at 0; a directory without one counts as page 1.
        const int32_t index = number ? int32_t(number->value & 0xFFFF) : 0;
        if (index + 1 != page) continue;
        bool fine = false;
        if (const IfdEntryAt* y = ifd.Find(283)) {
            uint8_t rational[4];
            fine = ReadAt(fd.Get(), y->value, rational, 4) == 4 && LoadLe32(rational) > 100;
        }
        uint32_t count = 0;
        if (const IfdEntryAt* tags = ifd.Find(COVER_TAG)) {
            uint8_t countBytes[4];
            if (ReadAt(fd.Get(), tags->value, countBytes, 4) == 4) count = LoadLe32(countBytes);
            if (block) {
                // As many whole records as the file holds, and no more than a block may carry.
                const int64_t size = FileSize(fd.Get());
                // A block at 1000 in a 2800-byte file has room for 1796 / 568 = 3 records.
                const int64_t room = std::max<int64_t>(0, (size - int64_t(tags->value) - 4) / 568);
                const uint32_t take = uint32_t(std::min<int64_t>({int64_t(count), room, COVER_TAG_MAX_RECORDS}));
                const int64_t got = ReadAt(fd.Get(), int64_t(tags->value) + 4, block->records, size_t(take) * 568);
                block->count = got < 0 ? 0 : uint32_t(got / 568);
            }
        } else if (block) {
            block->count = 0;
        }
        // This is the count stored in the file, which can exceed block->count.
        return int32_t(std::min<uint32_t>(count, 0x7FFF) | (pages << 16) | (uint32_t(fine) << 24));
    }
    if (block) block->count = 0;
    return int32_t(pages << 16);
}
