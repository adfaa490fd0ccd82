// Error correction blocks of a Class 1 page: the coded page travels in numbered FCD frames of 256
// or 64 octets, at most 256 to a block; each block ends with three RCP frames and a PPS, and the
// receiver answers with MCF or with a PPR whose map names the frames to send again. Here are the
// sender's block (kept until the receiver confirms it), the frame map, and the frames of the
// block exchange.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace fax {

constexpr int kEcmFramesPerBlock = 256;
constexpr int kEcmMapBytes = kEcmFramesPerBlock / 8;
constexpr int kEcmFcdHeaderBytes = 4;  // FF 03 06 and the frame number

// Post-message commands of PPS and EOR, as the first FIF byte carries them (X bit included).
enum EcmCommand : uint8_t {
    kEcmNull = 0x00,  // the page goes on in the next block
    kEcmMps = 0x4F,
    kEcmEom = 0x8F,
    kEcmEop = 0x2F,
};

// The command of a received PPS or EOR with the X bit set: the procedure-interrupt forms count as
// their plain forms; anything else is returned as it is.
uint8_t PlainEcmCommand(uint8_t fif);

// Bit n (byte n / 8, bit n mod 8) set: frame n of the block is missing.
struct EcmFrameMap {
    uint8_t bits[kEcmMapBytes] = {};

    void SetAll();
    void Clear(int frame);
    bool Missing(int frame) const;
    // Missing frames among the first `frames`.
    int CountMissing(int frames) const;
};

// The block being sent: its frames stay in the block buffer until the receiver confirms them.
class EcmSendBlock {
public:
    // `frameSize` 256 or 64.
    explicit EcmSendBlock(int frameSize);

    // Adds a coded byte to the frame being built; true when it completed a frame.
    bool Put(uint8_t byte);
    // Fills a partly built frame with zero bytes; true when there was one to fill.
    bool PadFrame();
    // Complete frames of the block; it is full at 256.
    int Frames() const { return frames_; }
    bool Full() const { return frames_ == kEcmFramesPerBlock; }
    bool Empty() const { return frames_ == 0 && bytes_ == 0; }
    int BlockNumber() const { return block_; }
    int FrameSize() const { return frameSize_; }
    // FCD frame `frame` of the block: FF 03 06, the frame number, its data.
    std::vector<uint8_t> Fcd(int frame) const;
    // The next block of the page: no frames, the block number one up.
    void NextBlock();

private:
    int frameSize_;
    std::vector<uint8_t> buffer_;
    int frames_ = 0;
    int bytes_ = 0;  // of the frame being built
    int block_ = 0;
};

// RCP: FF 03 86, or FF 13 86 for the last of the three.
std::vector<uint8_t> RcpFrame(bool final);
// PPS: FF 13 BE, the command, the page counter (page - 1), the block counter and the frame
// count - 1 (0 for an empty block).
std::vector<uint8_t> PpsFrame(uint8_t command, int page, int block, int frames);
// PPR: FF 13 BC and the map.
std::vector<uint8_t> PprFrame(const EcmFrameMap& map);
// EOR: FF 13 CE and the command.
std::vector<uint8_t> EorFrame(uint8_t command);
// A frame of only its control field: FF 13 and `fcf` (MCF, RR, RNR, CTR, ERR, DCN).
std::vector<uint8_t> ShortFrame(uint8_t fcf);

// The PPR's map out of a received PPR frame (FF 13 BC and 32 bytes); false when it is short.
bool ReadPprMap(std::span<const uint8_t> frame, EcmFrameMap& map);

// Ticks to wait for a block's end when `missing` frames may still come at speed index
// `speedIndex`: 540 and four frame times of 256 octets for each.
int EcmBlockWaitTicks(int missing, int speedIndex);

}  // namespace fax
