/*
 * Queues writes in a fixed array of slots and feeds them to a device in the order they were
 * started. Start copies the bytes and stamps the slot with a rising number; Push picks the pending
 * slot with the lowest stamp, so reused slot numbers do not disturb the order. State, Pending and
 * Bytes then read what Push, Abandon and CancelAll left behind. There is no locking here.
 */
#include "platform/serial/pending_writes.h"

#include <cerrno>

namespace platform {

int PendingWrites::Start(int slot, std::span<const uint8_t> bytes) {
    if (slot < 0 || slot >= kSlots) return -EINVAL;
    Slot& s = slots_[slot];
    if (s.state == SlotState::kPending) return -EBUSY;
    s.bytes.assign(bytes.begin(), bytes.end());
    s.taken = 0;
    s.order = nextOrder_++;
    // An empty write is done at once, so Push does not meet a pending slot with nothing to hand
    // over.
    s.state = bytes.empty() ? SlotState::kIdle : SlotState::kPending;
    return 0;
}

int PendingWrites::State(int slot) {
    if (slot < 0 || slot >= kSlots) return -EINVAL;
    Slot& s = slots_[slot];
    switch (s.state) {
        case SlotState::kPending: return 0;
        // Reading the cancellation clears it: the next call falls to the idle case and returns 1.
        case SlotState::kCancelled: s.state = SlotState::kIdle; return -ECANCELED;
        case SlotState::kIdle: break;
    }
    return 1;
}

bool PendingWrites::Pending(int slot) const {
    return slot >= 0 && slot < kSlots && slots_[slot].state == SlotState::kPending;
}

bool PendingWrites::AnyPending() const {
    for (const Slot& s : slots_)
        if (s.state == SlotState::kPending) return true;
    return false;
}

size_t PendingWrites::Bytes() const {
    size_t count = 0;
    for (const Slot& s : slots_)
        if (s.state == SlotState::kPending) count += s.bytes.size() - s.taken;
    return count;
}

size_t PendingWrites::Taken(int slot) const {
    if (slot < 0 || slot >= kSlots) return 0;
    return slots_[slot].taken;
}

void PendingWrites::Abandon(int slot) {
    if (slot >= 0 && slot < kSlots) slots_[slot].state = SlotState::kIdle;
}

void PendingWrites::CancelAll() {
    for (Slot& s : slots_)
        if (s.state == SlotState::kPending) s.state = SlotState::kCancelled;
}

int PendingWrites::Push(const Take& take) {
    for (;;) {
        Slot* first = nullptr;
        for (Slot& s : slots_)
            if (s.state == SlotState::kPending && (!first || s.order < first->order)) first = &s;
        if (!first) return 0;
        long took = take(first->bytes.data() + first->taken, first->bytes.size() - first->taken);
        if (took < 0) return static_cast<int>(took);
        first->taken += static_cast<size_t>(took);
        if (first->taken == first->bytes.size()) {
            first->state = SlotState::kIdle;
            continue;
        }
        // A short count loops to offer the rest; just a 0 means full.
        if (took == 0) return 0;
    }
}

}  // namespace platform
