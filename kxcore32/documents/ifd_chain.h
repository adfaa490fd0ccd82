// The directory chain of a little-endian TIFF file, read without libtiff: what joining needs to
// append pages to a document and what the cover-tag reader needs to find a page.
#pragma once

#include <stdint.h>

#include <vector>

namespace kxcore32 {

struct IfdEntryAt {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    uint32_t value = 0;
    int64_t offset = 0;  // file offset of the entry
};

struct IfdInfo {
    int64_t offset = 0;  // file offset of the directory
    std::vector<IfdEntryAt> entries;
    int64_t nextOffsetAt = 0;  // file offset of its next-directory word
    const IfdEntryAt* Find(uint16_t tag) const {
        for (const IfdEntryAt& e : entries) {
            if (e.tag == tag) return &e;
        }
        return nullptr;
    }
};

constexpr uint32_t kMaxIfdEntries = 60;

// Every directory of the file in chain order. False for a file that is not little-endian TIFF, a
// chain that loops back, a directory of more than 60 entries or one cut short.
bool ReadIfdChain(int fd, std::vector<IfdInfo>* chain);

}  // namespace kxcore32
