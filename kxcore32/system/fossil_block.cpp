#include "kxcore32/system/fossil_block.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/gdi/handle_table.h"

namespace kxcore32 {
namespace {

constexpr uint32_t kRing = MM_FOSSIL_RING_BYTES;

// The block's 32-bit words live at multiples of 4 from a page-aligned start; the record is packed,
// so they are reached from the block's address rather than as members.
std::atomic_ref<uint32_t> Word(const MMFossilBlock* block, size_t offset) {
    auto* base = reinterpret_cast<uint8_t*>(const_cast<MMFossilBlock*>(block));
    return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(base + offset));
}

std::atomic_ref<uint32_t> Flags(const MMFossilBlock* block) { return Word(block, offsetof(MMFossilBlock, flags)); }

struct Ring {
    size_t writeOffset, readOffset, bytesOffset;
};
constexpr Ring kTransmit{offsetof(MMFossilBlock, transmitWrite), offsetof(MMFossilBlock, transmitRead),
                         offsetof(MMFossilBlock, transmitRing)};
constexpr Ring kReceive{offsetof(MMFossilBlock, receiveWrite), offsetof(MMFossilBlock, receiveRead),
                        offsetof(MMFossilBlock, receiveRing)};

uint8_t* Bytes(const MMFossilBlock* block, const Ring& ring) {
    return reinterpret_cast<uint8_t*>(const_cast<MMFossilBlock*>(block)) + ring.bytesOffset;
}

// The bytes held, or -1 for indexes out of range. `own` is the side's own index, read relaxed;
// the other side's index is read with acquire, so the bytes it covers are visible.
long Used(const MMFossilBlock* block, const Ring& ring, bool producer) {
    const uint32_t write = Word(block, ring.writeOffset).load(producer ? std::memory_order_relaxed : std::memory_order_acquire);
    const uint32_t read = Word(block, ring.readOffset).load(producer ? std::memory_order_acquire : std::memory_order_relaxed);
    if (write >= kRing || read >= kRing) return -1;
    return static_cast<long>((write + kRing - read) % kRing);
}

size_t Put(MMFossilBlock* block, const Ring& ring, const uint8_t* bytes, size_t count) {
    const long used = Used(block, ring, true);
    if (used < 0) return 0;
    size_t n = std::min(count, static_cast<size_t>(MM_FOSSIL_RING_CAPACITY - used));
    if (n == 0) return 0;
    uint32_t write = Word(block, ring.writeOffset).load(std::memory_order_relaxed);
    uint8_t* data = Bytes(block, ring);
    const size_t first = std::min<size_t>(n, kRing - write);
    std::memcpy(data + write, bytes, first);
    std::memcpy(data, bytes + first, n - first);
    write = static_cast<uint32_t>((write + n) % kRing);
    Word(block, ring.writeOffset).store(write, std::memory_order_release);
    return n;
}

size_t Take(MMFossilBlock* block, const Ring& ring, uint8_t* out, size_t capacity) {
    const long used = Used(block, ring, false);
    if (used <= 0) return 0;
    const size_t n = std::min(capacity, static_cast<size_t>(used));
    uint32_t read = Word(block, ring.readOffset).load(std::memory_order_relaxed);
    const uint8_t* data = Bytes(block, ring);
    const size_t first = std::min<size_t>(n, kRing - read);
    std::memcpy(out, data + read, first);
    std::memcpy(out + first, data, n - first);
    read = static_cast<uint32_t>((read + n) % kRing);
    Word(block, ring.readOffset).store(read, std::memory_order_release);
    return n;
}

platform::HandleTable<FossilMapping>& Table() {
    static platform::HandleTable<FossilMapping> table(platform::kHandleKindFossilBlock);
    return table;
}

std::string MarkName(int port, const char* side) { return FossilBlockName(port) + "." + side; }

// A mark is held when it cannot be taken at once. Taking it to look holds it for an instant only;
// a side that takes it for real waits long enough not to mind.
bool MarkHeld(int port, const char* side) {
    platform::NamedMutex probe;
    const platform::LockResult result = probe.Acquire(MarkName(port, side), 0);
    return result == platform::LockResult::kTimedOut;
}

}  // namespace

std::string FossilBlockName(int port) {
    char name[64];
    std::snprintf(name, sizeof name, MM_FOSSIL_NAME_FORMAT, port);
    return name;
}

int OpenFossilBlock(int port, bool create, FossilMapping* mapping) {
    mapping->port = port;
    int error = 0;
    bool ok = create ? mapping->memory.OpenOrCreate(FossilBlockName(port), MM_FOSSIL_BLOCK_BYTES, nullptr, &error)
                     : mapping->memory.Open(FossilBlockName(port), &error);
    if (!ok) return !create && error == ENOENT ? MODEM_ERR_ABSENT : MODEM_ERR_CREATE;
    // A block of another size is not one of ours.
    if (mapping->memory.size() < MM_FOSSIL_BLOCK_BYTES) {
        mapping->memory.Unmap();
        return MODEM_ERR_CREATE;
    }
    return MODEM_OK;
}

uint32_t AddFossilMapping(std::shared_ptr<FossilMapping> mapping) { return Table().Add(std::move(mapping)); }
std::shared_ptr<FossilMapping> FindFossilMapping(uint32_t handle) { return Table().Find(handle); }
std::shared_ptr<FossilMapping> RemoveFossilMapping(uint32_t handle) { return Table().Remove(handle); }

bool TakeClientMark(FossilMapping* mapping, int timeoutMs) {
    return platform::IsAcquired(mapping->clientMark.Acquire(MarkName(mapping->port, "client"), timeoutMs));
}

bool TakeEngineMark(FossilMapping* mapping, int timeoutMs) {
    return platform::IsAcquired(mapping->engineMark.Acquire(MarkName(mapping->port, "engine"), timeoutMs));
}

bool ClientAlive(int port) { return MarkHeld(port, "client"); }
bool EngineAlive(int port) { return MarkHeld(port, "engine"); }

uint32_t LoadFlags(const MMFossilBlock* block) { return Flags(block).load(std::memory_order_acquire); }
void SetFlags(MMFossilBlock* block, uint32_t bits) { Flags(block).fetch_or(bits, std::memory_order_acq_rel); }
void ClearFlags(MMFossilBlock* block, uint32_t bits) { Flags(block).fetch_and(~bits, std::memory_order_acq_rel); }
void StoreFlags(MMFossilBlock* block, uint32_t value) { Flags(block).store(value, std::memory_order_release); }

void ReplaceEngineFlags(MMFossilBlock* block, uint32_t bits) {
    uint32_t flags = Flags(block).load(std::memory_order_acquire);
    while (!Flags(block).compare_exchange_weak(flags, (flags & MM_FOSSIL_CLIENT) | bits, std::memory_order_acq_rel)) {
    }
}

bool SetFlagsUnless(MMFossilBlock* block, uint32_t bits, uint32_t refused) {
    uint32_t flags = Flags(block).load(std::memory_order_acquire);
    do {
        if (flags & refused) return false;
    } while (!Flags(block).compare_exchange_weak(flags, flags | bits, std::memory_order_acq_rel));
    return true;
}

int32_t LoadStatus(const MMFossilBlock* block) {
    return static_cast<int32_t>(Word(block, offsetof(MMFossilBlock, status)).load(std::memory_order_acquire));
}

void StoreStatus(MMFossilBlock* block, int32_t status) {
    Word(block, offsetof(MMFossilBlock, status)).store(static_cast<uint32_t>(status), std::memory_order_release);
}

void ResetFossilBlock(MMFossilBlock* block) {
    std::memset(reinterpret_cast<uint8_t*>(block) + 4, 0, MM_FOSSIL_BLOCK_BYTES - 4);
    StoreFlags(block, 0);
}

size_t PutTransmit(MMFossilBlock* block, const uint8_t* bytes, size_t count) { return Put(block, kTransmit, bytes, count); }
size_t TakeTransmit(MMFossilBlock* block, uint8_t* out, size_t capacity) { return Take(block, kTransmit, out, capacity); }
size_t PutReceive(MMFossilBlock* block, const uint8_t* bytes, size_t count) { return Put(block, kReceive, bytes, count); }
size_t TakeReceive(MMFossilBlock* block, uint8_t* out, size_t capacity) { return Take(block, kReceive, out, capacity); }

size_t TransmitUsed(const MMFossilBlock* block) { return static_cast<size_t>(std::max(0L, Used(block, kTransmit, true))); }
size_t ReceiveUsed(const MMFossilBlock* block) { return static_cast<size_t>(std::max(0L, Used(block, kReceive, false))); }

size_t ReceiveRoom(const MMFossilBlock* block) {
    const long used = Used(block, kReceive, true);
    return used < 0 ? 0 : static_cast<size_t>(MM_FOSSIL_RING_CAPACITY - used);
}

bool FossilIndexesValid(const MMFossilBlock* block) {
    return Used(block, kTransmit, true) >= 0 && Used(block, kReceive, true) >= 0;
}

}  // namespace kxcore32
