// Helpers of the voice data tests: the modem formats run over whole sample streams, and the
// raw modem data files (RMD) of the mgetty-pvftools converters, our independent reference for the
// Rockwell ADPCM.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "kxcore32/voice/tests/voice_fixtures.h"
#include "kxdrv32/voice/modem_voice_formats.h"

namespace voice_test {

inline std::vector<uint8_t> EncodeStream(int32_t format, const std::vector<int16_t>& samples) {
    voice::ModemVoiceCodec codec;
    voice::InitModemVoiceCodec(&codec, format);
    std::vector<uint8_t> bytes;
    uint8_t out[voice::kMaxBytesPerVoiceSample];
    for (int16_t s : samples) {
        const int n = voice::EncodeModemVoiceSample(&codec, s, out);
        bytes.insert(bytes.end(), out, out + n);
    }
    return bytes;
}

inline std::vector<int16_t> DecodeStream(int32_t format, const std::vector<uint8_t>& bytes) {
    voice::ModemVoiceCodec codec;
    voice::InitModemVoiceCodec(&codec, format);
    std::vector<int16_t> samples;
    int16_t out[voice::kMaxSamplesPerVoiceByte];
    for (uint8_t b : bytes) {
        const int n = voice::DecodeModemVoiceByte(&codec, b, out);
        samples.insert(samples.end(), out, out + n);
    }
    return samples;
}

// The 32-byte header of a raw modem data file: "RMD1", the modem type (16 bytes), the compression
// and the rate (big-endian 16-bit), the bits per sample.
constexpr size_t kRmdHeaderBytes = 32;

inline std::vector<uint8_t> RmdFile(const std::string& modem, int compression, int rate, int bits,
                                    const std::vector<uint8_t>& data) {
    std::vector<uint8_t> file(kRmdHeaderBytes, 0);
    std::copy_n("RMD1", 4, file.begin());
    for (size_t i = 0; i < modem.size() && i < 16; ++i) file[4 + i] = static_cast<uint8_t>(modem[i]);
    file[20] = static_cast<uint8_t>(compression >> 8);
    file[21] = static_cast<uint8_t>(compression);
    file[22] = static_cast<uint8_t>(rate >> 8);
    file[23] = static_cast<uint8_t>(rate);
    file[24] = static_cast<uint8_t>(bits);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

// pvftools' encoding of the samples into a modem's data bytes (header removed); empty on failure.
inline std::vector<uint8_t> PvfToolsEncode(const TempFolder& dir, const std::string& modem, int compression,
                                           int rate, const std::vector<int16_t>& samples) {
    const auto wav = dir / "pvf-in.wav", pvf = dir / "pvf-in.pvf", rmd = dir / "pvf-out.rmd";
    WritePcmWave(wav, samples, rate);
    if (!Run("wavtopvf " + wav.string() + " " + pvf.string()) ||
        !Run("pvftormd " + modem + " " + std::to_string(compression) + " " + pvf.string() + " " + rmd.string()))
        return {};
    auto bytes = ReadBytes(rmd);
    if (bytes.size() < kRmdHeaderBytes) return {};
    return {bytes.begin() + kRmdHeaderBytes, bytes.end()};
}

// pvftools' decoding of a modem's data bytes; empty on failure.
inline std::vector<int16_t> PvfToolsDecode(const TempFolder& dir, const std::string& modem, int compression,
                                           int rate, int bits, const std::vector<uint8_t>& data) {
    const auto rmd = dir / "pvf-dec.rmd", pvf = dir / "pvf-dec.pvf", wav = dir / "pvf-dec.wav";
    WriteBytes(rmd, RmdFile(modem, compression, rate, bits, data));
    if (!Run("rmdtopvf " + rmd.string() + " " + pvf.string()) || !Run("pvftowav -16 " + pvf.string() + " " + wav.string()))
        return {};
    return ReadWithSndfile(wav).samples;
}

}  // namespace voice_test
