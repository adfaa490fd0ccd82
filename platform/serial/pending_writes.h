// The output slots of a port: writes in flight, handed to the device in the order they were
// started, whatever the slot. Shared by the terminal port and the fake.
#pragma once

#include "platform/serial/serial_port.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace platform {

class PendingWrites {
public:
    // The slot that blocking writes use, after the caller's output slots.
    static constexpr int kBlockingSlot = kSerialWriteSlots;
    static constexpr int kSlots = kSerialWriteSlots + 1;

    // 0, -EINVAL for a bad slot, -EBUSY while the slot's previous write is pending.
    int Start(int slot, std::span<const uint8_t> bytes);
    // 1 done, 0 pending, -ECANCELED once after a purge dropped it, -EINVAL for a bad slot.
    int State(int slot);
    bool Pending(int slot) const;
    bool AnyPending() const;
    // Bytes started and not handed to the device yet.
    size_t Bytes() const;
    // Bytes of the slot the device has taken.
    size_t Taken(int slot) const;
    // Ends the slot's write where it stands: what the device has not taken is dropped.
    void Abandon(int slot);
    void CancelAll();

    // Hands over as much as `take` accepts; `take` returns the count it took (0 when the device
    // is full) or a negative errno, which ends the push and is returned.
    using Take = std::function<long(const uint8_t* bytes, size_t count)>;
    int Push(const Take& take);

private:
    enum class SlotState { kIdle, kPending, kCancelled };
    struct Slot {
        std::vector<uint8_t> bytes;
        size_t taken = 0;
        uint64_t order = 0;
        SlotState state = SlotState::kIdle;
    };
    Slot slots_[kSlots];
    uint64_t nextOrder_ = 1;
};

}  // namespace platform
