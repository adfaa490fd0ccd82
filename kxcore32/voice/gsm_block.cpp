// GSM 06.10 blocks of two frames (320 samples) in the three byte layouts of our callers:
// the 65-byte Microsoft wave layout (both frames as one least-significant-bit-first stream), two
// 33-byte frames with the 0xD signature most significant bit first, and the same two frames at
// bytes 0 and 38 of a 71-byte block.
#include <cstring>

#include "kxcore32/kxcore32.h"
#include "kxcore32/voice/gsm_internal.h"

namespace {

using gsm::Frame;

// The layouts are the values of options & 6; bit 0 is the separate request to reset the state.
constexpr int kWaveLayout = 0;
constexpr int kTwoFrames = 2;
constexpr int kTwoFramesSpaced = 4;
// 4 signature bits and 260 frame bits make 264, exactly 33 bytes.
constexpr int kFrameBytes = 33;
// Twice 260 bits is 520, exactly 65 bytes, so the second frame starts in the middle of byte 32.
constexpr size_t kWaveBlockBytes = 65;
constexpr int kSpacedSecondFrame = 38;
constexpr uint8_t kSignature = 0xD;

// Pending bits sit at the low end of buffer_, and bytes leave from their top. Bits already written
// stay above them until shifted out; the cast to a byte drops them. There is no flush, so the bits
// put must add up to whole bytes.
class MsbFirstWriter {
public:
    explicit MsbFirstWriter(uint8_t* out) : out_(out) {}
    void Put(int value, int bits) {
        // The mask keeps a negative or too large value out of its neighbours' bits. After Put(0xD,
        // 4), a 6-bit 5 makes 1101000101: 0xD1 goes out and two bits wait.
        buffer_ = buffer_ << bits | (static_cast<uint32_t>(value) & ((1u << bits) - 1));
        count_ += bits;
        while (count_ >= 8) {
            count_ -= 8;
            *out_++ = static_cast<uint8_t>(buffer_ >> count_);
        }
    }

private:
    uint8_t* out_;
    uint32_t buffer_ = 0;
    int count_ = 0;
};

// Fetches a byte only when the pending bits run short, so a 264-bit frame reads exactly 33 bytes.
// It knows no end; the caller must supply enough input.
class MsbFirstReader {
public:
    explicit MsbFirstReader(const uint8_t* in) : in_(in) {}
    int Get(int bits) {
        while (count_ < bits) {
            buffer_ = buffer_ << 8 | *in_++;
            count_ += 8;
        }
        count_ -= bits;
        return static_cast<int>((buffer_ >> count_) & ((1u << bits) - 1));
    }

private:
    const uint8_t* in_;
    uint32_t buffer_ = 0;
    int count_ = 0;
};

class LsbFirstWriter {
public:
    explicit LsbFirstWriter(uint8_t* out) : out_(out) {}
    void Put(int value, int bits) {
        // New bits go above the pending ones. A 7-bit 40 followed by a 2-bit 1 gives 0x28 | 0x80 =
        // 0xA8 as the first byte, with one zero bit left over.
        buffer_ |= (static_cast<uint32_t>(value) & ((1u << bits) - 1)) << count_;
        count_ += bits;
        while (count_ >= 8) {
            *out_++ = static_cast<uint8_t>(buffer_);
            buffer_ >>= 8;
            count_ -= 8;
        }
    }
    // Writes a last partial byte with zeros on top, and nothing when the bits came out even, as
    // two frames do.
    void Flush() {
        if (count_ > 0) *out_++ = static_cast<uint8_t>(buffer_);
        count_ = 0;
    }

private:
    uint8_t* out_;
    uint32_t buffer_ = 0;
    int count_ = 0;
};

class LsbFirstReader {
public:
    LsbFirstReader(const uint8_t* in, size_t size) : in_(in), end_(in + size) {}
    int Get(int bits) {
        // Whole bytes in at once while they fit; never past the block.
        if (count_ < bits) {
            // With at most 56 bits pending, another byte still fits in the 64-bit buffer.
            while (count_ <= 56 && in_ < end_) {
                buffer_ |= uint64_t{*in_++} << count_;
                count_ += 8;
            }
        }
        const int value = static_cast<int>(buffer_ & ((uint64_t{1} << bits) - 1));
        buffer_ >>= bits;
        count_ -= bits;
        return value;
    }

private:
    const uint8_t* in_;
    const uint8_t* end_;
    uint64_t buffer_ = 0;
    int count_ = 0;
};

// The 260 bits of a frame in the standard's order.
template <class Writer>
void PutFrame(Writer& writer, const Frame& frame) {
    // The field order and widths here are the format itself and must match GetFrame step for step.
    // Each sub-frame takes 7 + 2 + 2 + 6 + 13 * 3 = 56 bits.
    for (int i = 0; i < 8; ++i) writer.Put(frame.LARc[i], gsm::kLarBits[i]);
    for (int j = 0; j < 4; ++j) {
        writer.Put(frame.Nc[j], 7);
        writer.Put(frame.bc[j], 2);
        writer.Put(frame.Mc[j], 2);
        writer.Put(frame.xmaxc[j], 6);
        for (int i = 0; i < 13; ++i) writer.Put(frame.xMc[j][i], 3);
    }
}

template <class Reader>
void GetFrame(Reader& reader, Frame& frame) {
    for (int i = 0; i < 8; ++i) frame.LARc[i] = static_cast<int16_t>(reader.Get(gsm::kLarBits[i]));
    for (int j = 0; j < 4; ++j) {
        // Seven bits can hold 0 to 127, more than the valid lags of 40 to 120; LongTermSynthesis
        // deals with the others.
        frame.Nc[j] = static_cast<int16_t>(reader.Get(7));
        frame.bc[j] = static_cast<int16_t>(reader.Get(2));
        frame.Mc[j] = static_cast<int16_t>(reader.Get(2));
        frame.xmaxc[j] = static_cast<int16_t>(reader.Get(6));
        for (int i = 0; i < 13; ++i) frame.xMc[j][i] = static_cast<int16_t>(reader.Get(3));
    }
}

void PutSignedFrame(uint8_t* out, const Frame& frame) {
    MsbFirstWriter writer(out);
    writer.Put(kSignature, 4);
    PutFrame(writer, frame);
}

// The signature nibble is not checked: a modem that sends another one still gets its speech
// decoded.
void GetSignedFrame(const uint8_t* in, Frame& frame) {
    MsbFirstReader reader(in);
    // The nibble must still be consumed, or every field after it would be read four bits early.
    reader.Get(4);
    GetFrame(reader, frame);
}

}  // namespace

void GsmStateReset(GsmState* state) {
    std::memset(state, 0, sizeof *state);
    // The decoder falls back on nrp when a lag is invalid, even in the first frame. A lag of 0
    // would make it predict from the very samples it is about to write.
    state->nrp = 40;
}

// Takes 320 samples and fills 65, 66 or 71 bytes, depending on the layout. Encoding and decoding
// need separate states, since both overwrite the same residual history and LAR buffers.
int GsmEncodeBlock(GsmState* state, const int16_t* samples, uint8_t* block, int options) {
    const int layout = options & 6;
    // Rejects the remaining value, 6, before the reset, so a failed call leaves state and block
    // untouched.
    if (layout != kWaveLayout && layout != kTwoFrames && layout != kTwoFramesSpaced) return -1;
    if (options & 1) GsmStateReset(state);
    Frame frames[2];
    // The frames must be coded in time order, because the second builds on the state the first
    // leaves behind.
    gsm::EncodeFrame(*state, samples, frames[0]);
    gsm::EncodeFrame(*state, samples + gsm::kFrameSamples, frames[1]);
    if (layout == kWaveLayout) {
        LsbFirstWriter writer(block);
        PutFrame(writer, frames[0]);
        PutFrame(writer, frames[1]);
        writer.Flush();
    } else {
        PutSignedFrame(block, frames[0]);
        if (layout == kTwoFramesSpaced) {
            // Clears bytes 33 to 37, the gap between the frames, so that the whole block is
            // defined.
            std::memset(block + kFrameBytes, 0, kSpacedSecondFrame - kFrameBytes);
            PutSignedFrame(block + kSpacedSecondFrame, frames[1]);
        } else {
            PutSignedFrame(block + kFrameBytes, frames[1]);
        }
    }
    return 0;
}

// The layout must be the one the block was written with; nothing in the data is checked against
// it. Bit 0 of options belongs on the first block of a stream only, as a reset drops the history
// that later frames predict from.
int GsmDecodeBlock(GsmState* state, const uint8_t* block, int16_t* samples, int options) {
    const int layout = options & 6;
    if (layout != kWaveLayout && layout != kTwoFrames && layout != kTwoFramesSpaced) return -1;
    if (options & 1) GsmStateReset(state);
    Frame frames[2];
    if (layout == kWaveLayout) {
        LsbFirstReader reader(block, kWaveBlockBytes);
        GetFrame(reader, frames[0]);
        GetFrame(reader, frames[1]);
    } else {
        GetSignedFrame(block, frames[0]);
        GetSignedFrame(block + (layout == kTwoFramesSpaced ? kSpacedSecondFrame : kFrameBytes), frames[1]);
    }
    gsm::DecodeFrame(*state, frames[0], samples);
    gsm::DecodeFrame(*state, frames[1], samples + gsm::kFrameSamples);
    return 0;
}
