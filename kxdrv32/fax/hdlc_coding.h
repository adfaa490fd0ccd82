// HDLC coding of the frames the engine frames itself at high speed (error correction data): the
// frame check sequence, zero-bit insertion and the receiver that finds frames in the bit stream.
// Bits go out and come in least significant first.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "kxdrv32/fax/fax_session_params.h"

namespace fax {

// The 16-bit frame check sequence of ISO/IEC 3309 and T.30: x^16 + x^12 + x^5 + 1 taken least
// significant bit first, preset to 0xFFFF, complemented. It goes out low byte first.
uint16_t HdlcFcs16(std::span<const uint8_t> bytes);
// The frame followed by its check sequence.
std::vector<uint8_t> WithFcs(std::span<const uint8_t> frame);

// Zero-bit insertion: appends `data` with a 0 after every five 1-bits, then `closingFlags`
// unstuffed flags, to `out` as whole bytes. Bits that do not fill a byte stay in the state for the
// next call, so frames follow one another without idle bits. Empty data resets the state. Returns
// the number of bytes appended.
int HdlcStuffBits(HdlcTxState& state, std::vector<uint8_t>& out, std::span<const uint8_t> data,
                  int closingFlags);

// What the receiver found in one byte of the bit stream.
struct HdlcRxEvent {
    enum Kind {
        kNone,       // no frame ended
        kFrame,      // a frame with a good check sequence ended: `frame` without the FCS
        kTooLong,    // the frame filled the buffer
        kAlignment,  // the closing flag came after a partial byte
        kTooShort,   // four bytes or fewer
        kCrcError,
    } kind = kNone;
    int length = 0;  // bytes received, check sequence included
    std::span<const uint8_t> frame;
};

// Feeds one received byte. A frame opens after a flag and closes at the next one; a flag shared
// by two frames closes the first and opens the second. Seven 1-bits abort a frame.
HdlcRxEvent HdlcReceiveByte(HdlcRxState& state, uint8_t byte);
void HdlcResetReceiver(HdlcRxState& state);

// Flags before a high-speed frame: 200 ms at the rate of the speed index 0..5.
int HdlcPreambleFlags(int speedIndex);

}  // namespace fax
