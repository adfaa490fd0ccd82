#include "kxcore32/voice/wave_codec.h"

#include <cstdlib>
#include <cstring>

#include "kxcore32/voice/ima_adpcm_steps.h"

namespace wave {

void WaveDecoder::Reset() {
    position_ = 0;
    ima_ = {};
    ms_[0] = ms_[1] = {0, 16, 0, 0};
    GsmStateReset(&gsm_);
}

// An IMA ADPCM block: a 4-byte state per channel (the first channel's predictor is the block's
// first sample), then groups of 4 bytes per channel in turn, two samples a byte, low nibble first.
void WaveDecoder::ImaByte(uint8_t byte, int16_t out[2], int& count) {
    const int channels = info_.channels;
    const int at = position_;
    if (++position_ == info_.blockAlign) position_ = 0;
    if (at < 4 * channels) {
        if (at < 4) pending_[at] = byte;
        if (at == 3) {
            ima_.predictor = static_cast<int16_t>(pending_[0] | pending_[1] << 8);
            ima_.stepIndex = pending_[2];
            ima_.spare = 0;
            out[count++] = ima_.predictor;
        }
        return;
    }
    if (((at - 4 * channels) / 4) % channels != 0) return;  // another channel's group
    ima::Steps steps{ima_.predictor, ima_.stepIndex};
    out[count++] = ima::Decode4(steps, byte & 15);
    out[count++] = ima::Decode4(steps, byte >> 4);
    ima_.predictor = static_cast<int16_t>(steps.predictor);
    ima_.stepIndex = static_cast<uint8_t>(steps.index);
}

// A Microsoft ADPCM block: per channel the predictor index, then the deltas, the newest and the
// older samples of all channels (7 bytes per channel); the older then the newer sample are the
// first output. Then two codes a byte, high nibble first (the first channel in the high nibble).
void WaveDecoder::MsByte(uint8_t byte, int16_t out[4], int& count) {
    const int channels = info_.channels;
    const int at = position_;
    if (++position_ == info_.blockAlign) position_ = 0;
    const int headerBytes = 7 * channels;
    if (at < headerBytes) {
        pending_[at] = byte;
        if (at != headerBytes - 1) return;
        for (int c = 0; c < channels; ++c) {
            MsAdpcmState& s = ms_[c];
            const uint8_t* h = pending_;
            // A predictor beyond the file's pairs is damage; the first pair decodes it safely.
            s.predictor = h[c] < info_.pairs.size() ? h[c] : 0;
            s.delta = static_cast<int16_t>(Le16(h + channels + 2 * c));
            s.sample1 = static_cast<int16_t>(Le16(h + 3 * channels + 2 * c));
            s.sample2 = static_cast<int16_t>(Le16(h + 5 * channels + 2 * c));
        }
        for (int c = 0; c < channels; ++c) out[count++] = ms_[c].sample2;
        for (int c = 0; c < channels; ++c) out[count++] = ms_[c].sample1;
        return;
    }
    const MsAdpcmCoefPair* pairs = info_.pairs.data();
    out[count++] = MsAdpcmDecodeNibble(&ms_[0], pairs, byte >> 4);
    out[count++] = MsAdpcmDecodeNibble(&ms_[channels - 1], pairs, byte & 15);
}

void WriteBuffer::Flush() {
    if (fill_ > 0 && !failed_) {
        const size_t put = std::fwrite(bytes_.data(), 1, fill_, file_);
        written_ += put;
        if (put != fill_) failed_ = true;
    }
    fill_ = 0;
}

WaveEncoder::WaveEncoder(int formatTag, WriteBuffer& out, int choiceSamples, int pcmBits)
    : formatTag_(OutputFormatOf(formatTag)), out_(out), choiceSamples_(choiceSamples), pcmBits_(pcmBits == 8 ? 8 : 16) {
    switch (formatTag_) {
        case kWavTagMsAdpcm: block_.resize(kMsBlockSamples); break;
        case kWavTagImaAdpcm: block_.resize(kImaBlockSamples); break;
        case kWavTagGsm610: block_.resize(kGsmBlockSamples); break;
        default: break;
    }
    GsmStateReset(&gsm_);
}

void WaveEncoder::Reset() {
    fill_ = 0;
    ima_ = {};
    ms_ = {0, 16, 0, 0};
    GsmStateReset(&gsm_);
}

void WaveEncoder::Sample(int16_t sample) {
    if (formatTag_ == kWavTagPcm && pcmBits_ == 8) {
        out_.Put(static_cast<uint8_t>((sample >> 8) + 128));
        return;
    }
    if (formatTag_ == kWavTagPcm) {
        out_.Put(static_cast<uint8_t>(sample & 0xFF));
        out_.Put(static_cast<uint8_t>((sample >> 8) & 0xFF));
        return;
    }
    block_[fill_++] = sample;
    if (fill_ == block_.size()) {
        EncodeBlock();
        fill_ = 0;
    }
}

void WaveEncoder::EncodeBlock() {
    auto put16 = [&](int16_t v) {
        out_.Put(static_cast<uint8_t>(v & 0xFF));
        out_.Put(static_cast<uint8_t>((v >> 8) & 0xFF));
    };
    const int16_t* x = block_.data();
    switch (formatTag_) {
        case kWavTagImaAdpcm:
        {
            // The state in registers for the block: in memory every sample would wait for the
            // store of the one before.
            ima::Steps steps{ima_.predictor, ima_.stepIndex};
            ima::Encode4(steps, x[0]);
            put16(static_cast<int16_t>(steps.predictor));
            out_.Put(static_cast<uint8_t>(steps.index));
            out_.Put(0);
            for (int i = 1; i < kImaBlockSamples; i += 2) {
                const int low = ima::Encode4(steps, x[i]);
                out_.Put(static_cast<uint8_t>(low | ima::Encode4(steps, x[i + 1]) << 4));
            }
            ima_.predictor = static_cast<int16_t>(steps.predictor);
            ima_.stepIndex = static_cast<uint8_t>(steps.index);
            break;
        }
        case kWavTagMsAdpcm: {
            const MsAdpcmCoefPair* pairs = kMsAdpcmStandardPairs;
            MsAdpcmEncodeNibble(&ms_, pairs, x[0]);
            MsAdpcmEncodeNibble(&ms_, pairs, x[1]);
            MsAdpcmChoosePredictor(&ms_, pairs, x + 2, choiceSamples_);
            out_.Put(ms_.predictor);
            put16(ms_.delta);
            put16(ms_.sample1);
            put16(ms_.sample2);
            for (int i = 2; i < kMsBlockSamples; i += 2) {
                const int high = MsAdpcmEncodeNibble(&ms_, pairs, x[i]);
                out_.Put(static_cast<uint8_t>(high << 4 | MsAdpcmEncodeNibble(&ms_, pairs, x[i + 1])));
            }
            break;
        }
        case kWavTagGsm610: {
            uint8_t bytes[kGsmBlockBytes];
            GsmEncodeBlock(&gsm_, x, bytes, 0);
            for (uint8_t b : bytes) out_.Put(b);
            break;
        }
    }
}

}  // namespace wave
