// Memory blocks handed between the library and its callers by handle: the caller locks a block to
// reach its bytes, asks its size (row counts are derived from it) and frees it. Blocks never move,
// so a locked address stays valid until the block is freed.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/gdi/gdi_types.h"

namespace platform {

// GlobalAlloc flags the suite uses. Every block is movable in the sense that callers reach it
// through its handle; kGmemZeroInit clears it.
enum : uint32_t {
    kGmemFixed = 0x0000,
    kGmemMoveable = 0x0002,
    kGmemZeroInit = 0x0040,
};

// A new block of `bytes` (0 allowed); 0 when there is no memory or the size is absurd.
HGLOBAL GlobalAlloc(uint32_t flags, size_t bytes);

// The block's bytes, counting the lock; null for a handle that is not a live block.
void* GlobalLock(HGLOBAL block);

// Ends one lock; true while the block stays locked, as the system's call reports.
bool GlobalUnlock(HGLOBAL block);

// The size the block was made with; 0 for a handle that is not a live block.
size_t GlobalSize(HGLOBAL block);

// Frees the block: 0 on success, the handle itself when it was not a live block.
HGLOBAL GlobalFree(HGLOBAL block);

// Arrays a library returns by address for its caller to free (the page records of a TIFF file).
// One process heap serves every module, so any module may free what another allocated.
enum : uint32_t { kLmemZeroInit = 0x0040 };
void* LocalAlloc(uint32_t flags, size_t bytes);
// Null on success, as the system's call reports.
void* LocalFree(void* memory);

// Live blocks of the process (for leak checks in tests).
size_t LiveMemoryBlockCount();

}  // namespace platform
