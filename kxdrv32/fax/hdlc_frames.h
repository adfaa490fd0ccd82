// Class 1 frames as the engine keeps them: from the address byte on, without flags and without
// the frame check sequence. The templates, the station identification, and the byte stream a
// frame becomes on its way to and from the modem.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "kxdrv32/fax/fax_session_params.h"

namespace fax {

// Writes the templates every session starts from.
void InitT30FrameTemplates(FaxSessionParams& session);

// The 20 identification bytes of CSI or TSI for a local id: the id padded in front with blanks
// to 20 characters, sent last character first. Longer ids are cut to 20 characters.
void EncodeStationId(const std::string& id, uint8_t out[kStationIdLength]);
// A remote's station id as every road stores and logs it: control bytes become blanks, so the
// text is one printable line.
std::string PrintableStationId(std::string id);
// The remote id in reading order from the bytes of a received CSI or TSI (at most 20), printable.
std::string DecodeStationId(std::span<const uint8_t> field);
// The id as the line shows it: without its leading blanks.
std::string TrimmedStationId(const std::string& id);

// Appends data for the modem with every DLE doubled.
void AppendDleData(std::span<const uint8_t> data, std::vector<uint8_t>& out);
// Appends a frame as the modem takes it after +FTH: every DLE doubled, then DLE ETX.
void AppendDleFrame(std::span<const uint8_t> frame, std::vector<uint8_t>& out);

// Frame accessors. FIF byte k (1-based) holds T.30 bits 8k-7 .. 8k and sits at frame[k + 2].
inline bool FrameHasFifByte(std::span<const uint8_t> frame, int k) {
    return static_cast<int>(frame.size()) > k + 2;
}
inline uint8_t FifByte(std::span<const uint8_t> frame, int k) {
    return FrameHasFifByte(frame, k) ? frame[k + 2] : 0;
}
// A T.30 bit (1-based) of a DIS, DTC or DCS; 0 when the frame does not reach it.
bool FrameBit(std::span<const uint8_t> frame, int bit);
// The frame carries FIF byte k: it is in the frame and every extend bit (24, 32, ...) before it
// is set, as T.30 requires of the optional bytes from byte 4 on.
bool FrameExtendsTo(std::span<const uint8_t> frame, int k);

}  // namespace fax
