/*
 * Collects coded bytes into the numbered frames of an error correction block and builds the
 * control frames exchanged around it. A sender fills an EcmSendBlock with Put, closes a partial
 * frame with PadFrame, and can fetch any frame again through Fcd until NextBlock starts the buffer
 * over. A received PPR is read into an EcmFrameMap, which tells the frames to repeat.
 */
#include "kxdrv32/fax/ecm_blocks.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "kxdrv32/fax/t30_protocol.h"

namespace fax {
namespace {

constexpr int kBlockWaitTicks = 540;

// Ticks four frames of 256 octets take at each speed index, as a fraction (numerator,
// denominator): 4/1 at 2400 bit/s down to 2/7 at 33600.
constexpr int kFrameTicks[14][2] = {{4, 1}, {2, 1}, {3, 2}, {1, 1}, {3, 4},  {2, 3},  {4, 7},
                                    {1, 2}, {4, 9}, {2, 5}, {4, 11}, {1, 3}, {4, 13}, {2, 7}};

std::vector<uint8_t> Frame(uint8_t control, uint8_t fcf) { return {HDLC_ADDRESS, control, fcf}; }

}  // namespace

uint8_t PlainEcmCommand(uint8_t fif) {
    // The command carries the sender's X bit: a called station that sends (polling) clears it.
    if ((fif & ~FCF_X_BIT) == 0) return kEcmNull;
    // The interrupt forms differ from the plain ones by bit 0x10: 0x5F becomes 0x4F, 0x9F becomes
    // 0x8F.
    switch (fif | FCF_X_BIT) {
        case 0x5F: return kEcmMps;
        case 0x9F: return kEcmEom;
        case 0x3F: return kEcmEop;
        default: return uint8_t(fif | FCF_X_BIT);
    }
}

void EcmFrameMap::SetAll() { std::memset(bits, 0xFF, sizeof bits); }

void EcmFrameMap::Clear(int frame) {
    // Frame 10 is bit 2 of byte 1, mask 0x04. Numbers outside 0 to 255 are ignored, which keeps
    // the write inside the map.
    if (frame >= 0 && frame < kEcmFramesPerBlock) bits[frame >> 3] = uint8_t(bits[frame >> 3] & ~(1u << (frame & 7)));
}

bool EcmFrameMap::Missing(int frame) const {
    return frame >= 0 && frame < kEcmFramesPerBlock && (bits[frame >> 3] >> (frame & 7)) & 1;
}

int EcmFrameMap::CountMissing(int frames) const {
    frames = std::clamp(frames, 0, kEcmFramesPerBlock);
    int count = 0;
    for (int i = 0; i < frames / 8; ++i) count += std::popcount(bits[i]);
    // For 20 frames, two whole bytes are counted and then byte 2 under the mask 0x0F. With 256
    // there is no remainder, so the byte past the map is not read.
    if (frames % 8) count += std::popcount(unsigned(bits[frames / 8] & ((1u << (frames % 8)) - 1)));
    return count;
}

EcmSendBlock::EcmSendBlock(int frameSize)
    : frameSize_(frameSize == 64 ? 64 : 256), buffer_(size_t(kEcmFramesPerBlock) * size_t(frameSize_), 0) {}

bool EcmSendBlock::Put(uint8_t byte) {
    // False also means that the byte was not taken, so the caller has to look at Full() to tell
    // this from an unfinished frame.
    if (Full()) return false;
    buffer_[size_t(frames_) * size_t(frameSize_) + size_t(bytes_)] = byte;
    if (++bytes_ < frameSize_) return false;
    bytes_ = 0;
    ++frames_;
    return true;
}

bool EcmSendBlock::PadFrame() {
    if (bytes_ == 0 || Full()) return false;
    uint8_t* frame = buffer_.data() + size_t(frames_) * size_t(frameSize_);
    // The buffer still holds data of the block before, as NextBlock resets only the counters;
    // without the zeros it would go out in the tail.
    std::memset(frame + bytes_, 0, size_t(frameSize_ - bytes_));
    bytes_ = 0;
    ++frames_;
    return true;
}

std::vector<uint8_t> EcmSendBlock::Fcd(int frame) const {
    std::vector<uint8_t> out = Frame(HDLC_CONTROL_MORE, FCF_FCD);
    out.push_back(uint8_t(frame));
    const uint8_t* data = buffer_.data() + size_t(std::clamp(frame, 0, kEcmFramesPerBlock - 1)) * size_t(frameSize_);
    out.insert(out.end(), data, data + frameSize_);
    return out;
}

void EcmSendBlock::NextBlock() {
    frames_ = 0;
    bytes_ = 0;
    ++block_;
}

std::vector<uint8_t> RcpFrame(bool final) { return Frame(final ? HDLC_CONTROL_FINAL : HDLC_CONTROL_MORE, FCF_RCP); }

std::vector<uint8_t> PpsFrame(uint8_t command, int page, int block, int frames) {
    std::vector<uint8_t> out = Frame(HDLC_CONTROL_FINAL, FCF_PPS);
    out.push_back(command);
    out.push_back(uint8_t(page - 1));
    out.push_back(uint8_t(block));
    // The count less one fits a byte: 256 frames are sent as 255. One frame and none both give 0.
    out.push_back(uint8_t(frames > 0 ? frames - 1 : 0));
    return out;
}

std::vector<uint8_t> PprFrame(const EcmFrameMap& map) {
    std::vector<uint8_t> out = Frame(HDLC_CONTROL_FINAL, FCF_PPR);
    out.insert(out.end(), std::begin(map.bits), std::end(map.bits));
    return out;
}

std::vector<uint8_t> EorFrame(uint8_t command) {
    std::vector<uint8_t> out = Frame(HDLC_CONTROL_FINAL, FCF_EOR);
    out.push_back(command);
    return out;
}

std::vector<uint8_t> ShortFrame(uint8_t fcf) { return Frame(HDLC_CONTROL_FINAL, fcf); }

bool ReadPprMap(std::span<const uint8_t> frame, EcmFrameMap& map) {
    // At least 35 bytes are needed, three of header and 32 of map. A shorter frame leaves the map
    // unchanged; extra bytes are ignored.
    if (frame.size() < size_t(3 + kEcmMapBytes)) return false;
    std::memcpy(map.bits, frame.data() + 3, sizeof map.bits);
    return true;
}

int EcmBlockWaitTicks(int missing, int speedIndex) {
    const int* ratio = kFrameTicks[std::clamp(speedIndex, 0, 13)];
    // Multiplying before dividing keeps the fraction: one missing frame at index 13 adds 8 / 7 = 1
    // tick, and 256 add 292, for a wait of 832.
    return kBlockWaitTicks + std::max(missing, 0) * ratio[0] * 4 / ratio[1];
}

}  // namespace fax
