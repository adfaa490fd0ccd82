/*
 * Keeps memory blocks in one process-wide handle table and gives out their addresses through
 * GlobalLock. Calls that take a handle look it up in Blocks(), so a dead handle ends in null,
 * false or 0. LocalAlloc and LocalFree bypass the table and use the C heap, so their arrays are
 * not in LiveMemoryBlockCount.
 */
#include "platform/gdi/memory_blocks.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/gdi/handle_table.h"

namespace platform {
namespace {

// Blocks past this size are refused: no caller of the suite needs one, and a damaged file must
// not make a reader ask the system for everything it has.
constexpr size_t kMaxBlockBytes = size_t{1} << 31;

struct MemoryBlock {
    size_t size = 0;
    std::unique_ptr<uint8_t[]> bytes;
    std::atomic<int32_t> locks{0};
};

HandleTable<MemoryBlock>& Blocks() {
    static HandleTable<MemoryBlock> table(kHandleKindMemoryBlock);
    return table;
}

}  // namespace

HGLOBAL GlobalAlloc(uint32_t flags, size_t bytes) {
    if (bytes > kMaxBlockBytes) return 0;
    auto block = std::make_shared<MemoryBlock>();
    block->size = bytes;
    // An empty block still gets one byte, so GlobalLock has an address to return while GlobalSize
    // reports 0.
    size_t storage = bytes ? bytes : 1;
    block->bytes.reset((flags & kGmemZeroInit) ? new (std::nothrow) uint8_t[storage]()
                                               : new (std::nothrow) uint8_t[storage]);
    if (!block->bytes) return 0;
    return Blocks().Add(std::move(block));
}

void* GlobalLock(HGLOBAL handle) {
    auto block = Blocks().Find(handle);
    if (!block) return nullptr;
    block->locks.fetch_add(1);
    return block->bytes.get();
}

bool GlobalUnlock(HGLOBAL handle) {
    auto block = Blocks().Find(handle);
    if (!block) return false;
    int32_t locks = block->locks.load();
    // A failed exchange reloads locks, so the loop retries with the current count and stops at 0.
    // After a success locks holds the earlier count: 2 becomes 1 and gives true, 1 becomes 0 and
    // gives false.
    while (locks > 0 && !block->locks.compare_exchange_weak(locks, locks - 1)) {
    }
    return locks > 1;
}

size_t GlobalSize(HGLOBAL handle) {
    auto block = Blocks().Find(handle);
    return block ? block->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
    return Blocks().Remove(handle) ? 0 : handle;
}

void* LocalAlloc(uint32_t flags, size_t bytes) {
    if (bytes > kMaxBlockBytes) return nullptr;
    size_t storage = bytes ? bytes : 1;
    return (flags & kLmemZeroInit) ? std::calloc(1, storage) : std::malloc(storage);
}

void* LocalFree(void* memory) {
    std::free(memory);
    return nullptr;
}

size_t LiveMemoryBlockCount() {
    return Blocks().LiveCount();
}

}  // namespace platform
