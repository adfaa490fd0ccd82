// A table of objects reached by opaque 32-bit handles. A handle carries its table's kind, a slot
// and the slot's generation, so a stale handle (its object deleted, the slot reused) or a forged
// one finds nothing instead of someone else's object.
#pragma once

#include <stdint.h>

#include <memory>
#include <mutex>
#include <vector>

namespace platform {

template <typename Object>
class HandleTable {
public:
    // `kind` (1-15) tells the tables of one process apart: a bitmap handle is never a memory block.
    explicit HandleTable(uint32_t kind) : kind_(kind) {}

    // Takes the object in; 0 when the table is full.
    uint32_t Add(std::shared_ptr<Object> object) {
        std::lock_guard lock(mutex_);
        uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            if (slots_.size() >= kMaxSlots) return 0;
            index = static_cast<uint32_t>(slots_.size());
            slots_.emplace_back();
        }
        Slot& slot = slots_[index];
        slot.object = std::move(object);
        return (kind_ << kKindShift) | (uint32_t{slot.generation} << kGenerationShift) | (index + 1);
    }

    // The object behind a live handle, kept alive for the caller while it holds the pointer.
    std::shared_ptr<Object> Find(uint32_t handle) const {
        std::lock_guard lock(mutex_);
        const Slot* slot = SlotOf(handle);
        return slot ? slot->object : nullptr;
    }

    // Ends the handle; the object goes once its last user lets go. Null for a handle not live.
    std::shared_ptr<Object> Remove(uint32_t handle) {
        std::lock_guard lock(mutex_);
        Slot* slot = const_cast<Slot*>(SlotOf(handle));
        if (!slot) return nullptr;
        std::shared_ptr<Object> object = std::move(slot->object);
        slot->object.reset();
        slot->generation = static_cast<uint8_t>(slot->generation + 1);
        free_.push_back((handle & kIndexMask) - 1);
        return object;
    }

    size_t LiveCount() const {
        std::lock_guard lock(mutex_);
        return slots_.size() - free_.size();
    }

private:
    static constexpr uint32_t kKindShift = 28;
    static constexpr uint32_t kGenerationShift = 20;
    static constexpr uint32_t kIndexMask = (1u << kGenerationShift) - 1;
    static constexpr size_t kMaxSlots = kIndexMask;

    struct Slot {
        std::shared_ptr<Object> object;
        uint8_t generation = 0;
    };

    const Slot* SlotOf(uint32_t handle) const {
        if ((handle >> kKindShift) != kind_) return nullptr;
        uint32_t index = handle & kIndexMask;
        if (index == 0 || index > slots_.size()) return nullptr;
        const Slot& slot = slots_[index - 1];
        if (!slot.object || slot.generation != ((handle >> kGenerationShift) & 0xFF)) return nullptr;
        return &slot;
    }

    const uint32_t kind_;
    mutable std::mutex mutex_;
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
};

// The kinds of the process's tables.
enum HandleKind : uint32_t {
    kHandleKindBitmap = 1,
    kHandleKindMemoryBlock = 2,
    kHandleKindFileMapping = 3,  // kxcore32's mappings of the engine's shared memory
    kHandleKindDc = 4,
    kHandleKindBrush = 5,
    kHandleKindPen = 6,
    kHandleKindFont = 7,
    kHandleKindFossilBlock = 8,  // kxcore32's mappings of the modem byte stream blocks
    kHandleKindTapiApp = 9,      // kxcore32's telephony application handles
};

// The kind a handle was issued for (0 for none).
inline uint32_t HandleKindOf(uint32_t handle) { return handle >> 28; }

}  // namespace platform
