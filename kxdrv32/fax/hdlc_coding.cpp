#include "kxdrv32/fax/hdlc_coding.h"

#include <algorithm>
#include <array>

namespace fax {
namespace {

constexpr std::array<uint16_t, 256> MakeFcsTable() {
    std::array<uint16_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        uint16_t v = static_cast<uint16_t>(i);
        for (int bit = 0; bit < 8; ++bit) v = (v & 1) ? static_cast<uint16_t>((v >> 1) ^ 0x8408) : static_cast<uint16_t>(v >> 1);
        table[i] = v;
    }
    return table;
}
constexpr std::array<uint16_t, 256> kFcsTable = MakeFcsTable();

constexpr int kPreambleFlags[] = {60, 120, 180, 240, 300, 360};

void PutBit(HdlcTxState& state, std::vector<uint8_t>& out, int bit) {
    state.bits |= static_cast<uint32_t>(bit) << state.bitCount;
    if (++state.bitCount == 8) {
        out.push_back(static_cast<uint8_t>(state.bits));
        state.bits = 0;
        state.bitCount = 0;
    }
}

// A data bit of the frame in progress.
bool AddDataBit(HdlcRxState& state, int bit) {
    state.byte |= static_cast<uint32_t>(bit) << state.bitCount;
    if (++state.bitCount < 8) return true;
    state.frame[state.length++] = static_cast<uint8_t>(state.byte);
    state.byte = 0;
    state.bitCount = 0;
    return state.length < kMaxReceivedFrame - 1;
}

HdlcRxEvent CloseFrame(HdlcRxState& state) {
    HdlcRxEvent event;
    int received = state.length;
    event.length = received;
    if (state.bitCount != 0) {
        event.kind = HdlcRxEvent::kAlignment;
    } else if (received <= 4) {
        event.kind = HdlcRxEvent::kTooShort;
    } else if (HdlcFcs16(std::span<const uint8_t>(state.frame, received - 2)) !=
               (state.frame[received - 2] | state.frame[received - 1] << 8)) {
        event.kind = HdlcRxEvent::kCrcError;
    } else {
        // Bits after the flag in the same byte already open the next frame: keep a copy.
        std::copy_n(state.frame, received, state.done);
        event.kind = HdlcRxEvent::kFrame;
        event.frame = std::span<const uint8_t>(state.done, received - 2);
    }
    return event;
}

void OpenFrame(HdlcRxState& state) {
    state.inFrame = true;
    state.length = 0;
    state.byte = 0;
    state.bitCount = 0;
}

}  // namespace

uint16_t HdlcFcs16(std::span<const uint8_t> bytes) {
    uint16_t fcs = 0xFFFF;
    for (uint8_t b : bytes) fcs = static_cast<uint16_t>((fcs >> 8) ^ kFcsTable[(fcs ^ b) & 0xFF]);
    return static_cast<uint16_t>(~fcs);
}

std::vector<uint8_t> WithFcs(std::span<const uint8_t> frame) {
    std::vector<uint8_t> out(frame.begin(), frame.end());
    uint16_t fcs = HdlcFcs16(frame);
    out.push_back(static_cast<uint8_t>(fcs & 0xFF));
    out.push_back(static_cast<uint8_t>(fcs >> 8));
    return out;
}

int HdlcStuffBits(HdlcTxState& state, std::vector<uint8_t>& out, std::span<const uint8_t> data,
                  int closingFlags) {
    if (data.empty()) {
        state = {};
        return 0;
    }
    size_t before = out.size();
    for (uint8_t b : data) {
        for (int i = 0; i < 8; ++i) {
            int bit = (b >> i) & 1;
            PutBit(state, out, bit);
            state.ones = bit ? state.ones + 1 : 0;
            if (state.ones == 5) {
                PutBit(state, out, 0);
                state.ones = 0;
            }
        }
    }
    for (int flag = 0; flag < closingFlags; ++flag)
        for (int i = 0; i < 8; ++i) PutBit(state, out, (HDLC_FLAG >> i) & 1);
    state.ones = 0;
    return static_cast<int>(out.size() - before);
}

void HdlcResetReceiver(HdlcRxState& state) { state = {}; }

// One-bits are held back until the bit after them shows whether they are data, a stuffed run, a
// flag or an abort; so is a data zero, which may be the first bit of a flag. Nothing has to be
// taken back from a frame.
HdlcRxEvent HdlcReceiveByte(HdlcRxState& state, uint8_t byte) {
    HdlcRxEvent event;
    for (int i = 0; i < 8; ++i) {
        if ((byte >> i) & 1) {
            if (++state.ones >= 7) {  // abort: the frame is lost; wait for the next flag
                state.inFrame = false;
                state.ones = 7;
            }
            continue;
        }
        int run = state.ones;
        state.ones = 0;
        if (run == 6) {  // a flag: it closes the frame in progress and opens the next
            if (state.inFrame && (state.length > 0 || state.bitCount > 0)) event = CloseFrame(state);
            // Its last zero belongs to it, even when it also opens the next flag.
            OpenFrame(state);
            state.zeroPending = false;
            continue;
        }
        if (run >= 7 || !state.inFrame) {
            state.zeroPending = false;
            continue;
        }
        bool room = !state.zeroPending || AddDataBit(state, 0);
        for (int k = 0; k < run && room; ++k) room = AddDataBit(state, 1);
        state.zeroPending = run != 5;  // after five ones the zero was stuffed: dropped
        if (!room) {
            event.kind = HdlcRxEvent::kTooLong;
            event.length = state.length;
            state.inFrame = false;
        }
    }
    return event;
}

int HdlcPreambleFlags(int speedIndex) {
    return kPreambleFlags[std::clamp(speedIndex, 0, 5)];
}

}  // namespace fax
