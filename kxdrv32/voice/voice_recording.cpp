/*
 * Brings voice samples into a WAV file. CreateVoiceFile or OpenVoiceFileToAppend opens it,
 * BeginRecordingFile sets up resampler, buffer and encoder, and StoreRecordedSample then takes the
 * samples one by one. A new file first gets a placeholder header that reserves the space before
 * the sound. WriteWavHeader ends the recording by flushing, cutting the tail if asked, writing the
 * sizes and closing, after which DeleteShortWav can judge the length. These steps share one
 * VoiceRecording, while the input gain functions keep their own state in InputGain.
 */
#include "kxdrv32/voice/voice_recording.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/session/session_end.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/core/settings/message_names.h"
#include "kxdrv32/voice/modem_voice_formats.h"

namespace voice {
namespace {

// MakeMessageFileName's kind for a voice message (.wav).
constexpr int kVoiceMessageNameKind = 3;

// How many samples the Microsoft ADPCM predictor choice of a block looks at.
constexpr int kMsChoiceSamples = 50;

void Log(LineContext* ctx, const std::string& text) {
    if (ctx) LogText(ctx, text);
}

std::string Tenths(const char* format, int32_t tenths) {
    char text[96];
    std::snprintf(text, sizeof text, format, tenths / 10, tenths % 10);
    return text;
}

// The data count of a file in the recording's format: at 86 (Microsoft ADPCM), 56 (IMA ADPCM,
// GSM) or 52 (PCM).
size_t DataCountOffset(int formatTag) {
    return formatTag == kWavTagMsAdpcm ? 86 : formatTag == kWavTagPcm ? 52 : 56;
}

size_t HeaderBytesOf(int formatTag) {
    return formatTag == kWavTagMsAdpcm ? sizeof(WavMsAdpcmHeader)
           : formatTag == kWavTagPcm   ? sizeof(WavPcmHeader)
                                       : sizeof(WavImaGsmHeader);
}

}  // namespace

uint32_t RecordingBytesPerSecond(const VoiceRecording& rec) {
    switch (rec.formatTag) {
        case kWavTagMsAdpcm: return rec.fileRate * kMsBlockBytes / kMsBlockSamples;
        case kWavTagImaAdpcm: return rec.fileRate * kImaBlockBytes / kImaBlockSamples;
        case kWavTagGsm610: return rec.fileRate * kGsmBlockBytes / kGsmBlockSamples;
        default: return rec.fileRate * static_cast<uint32_t>(rec.pcmBits / 8);
    }
}

// Tail cuts are made in multiples of this, so that a cut does not end inside a compressed block.
// 16-bit PCM gives 2, 8-bit gives 1.
int RecordingBlockAlign(const VoiceRecording& rec) {
    switch (rec.formatTag) {
        case kWavTagMsAdpcm: return kMsBlockBytes;
        case kWavTagImaAdpcm: return kImaBlockBytes;
        case kWavTagGsm610: return kGsmBlockBytes;
        default: return rec.pcmBits / 8;
    }
}

bool IsPlainRecordingName(LineContext* ctx, std::string_view name) {
    if (name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
        name.find("..") == std::string_view::npos)
        return true;
    Log(ctx, "!! Recording name refused (not a plain file name): \"" + std::string(name) + "\"");
    return false;
}

// Tries the caller's name if it is of the voice kind, then a name from the configured format, then
// numbered names. rec.file must be null on entry, because the numbered names are tried only while
// it is; ctx must not be null, as it receives the path.
int CreateVoiceFile(LineContext* ctx, VoiceRecording& rec, const std::string& folder, std::string_view name) {
    if (!name.empty() && !IsPlainRecordingName(ctx, name)) return -1;
    std::string path;
    if (!name.empty() && MessageFileKind(name) == kMessageVoice) {
        std::string cleaned(name);
        for (char& c : cleaned)
            if (std::strchr("><*?|\"'", c)) c = '-';
        path = folder + cleaned;
        rec.file = std::fopen(path.c_str(), "w+b");
    } else {
        if (const uint32_t format = static_cast<uint32_t>(gEngine.settings.inpFileNameFormat); format != 0) {
            MakeMessageFileName(ctx, &path, kVoiceMessageNameKind, format);
            if (!path.empty()) rec.file = std::fopen(path.c_str(), "w+b");
        }
        // The next free numbered name, created only if it is still free: another line may have
        // taken the same name between the choice and the creation.
        for (int attempt = 0; !rec.file && attempt < 10; ++attempt) {
            if (NextWavFileName(ctx) != 0) return -1;
            path = ctx->messageFilePath;
            // The x makes fopen fail with EEXIST instead of emptying an existing file. Only that
            // error leads to another number; any other ends the loop.
            rec.file = std::fopen(path.c_str(), "w+bx");
            if (!rec.file && errno != EEXIST) break;
        }
    }
    if (!rec.file) {
        Log(ctx, "!! Cannot create \"" + path + "\": " + std::strerror(errno));
        return -1;
    }
    // Unbuffered below our own chunks, so that what a failed write left on the disk is known.
    std::setvbuf(rec.file, nullptr, _IONBF, 0);
    rec.fileName = path;
    rec.dataBefore = 0;
    ctx->messageFilePath = path;
    return 0;
}

// wavFormat must be the format the file was written in, since it decides where the data count and
// the sound are looked for. After a bad header the file is closed and rec.file is null again.
int OpenVoiceFileToAppend(LineContext* ctx, VoiceRecording& rec, const std::string& path, int32_t wavFormat) {
    Log(ctx, "Add to file");
    rec.file = std::fopen(path.c_str(), "r+b");
    if (!rec.file) return kResultCannotAppend;
    uint8_t head[128] = {};
    const size_t got = std::fread(head, 1, sizeof head, rec.file);
    const int tag = RecordingFormatTag(wavFormat);
    if (got < DataCountOffset(tag) + 4 || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0 ||
        std::memcmp(head + 12, "fmt ", 4) != 0 || wave::Le32(head + 28) == 0) {
        std::fclose(rec.file);
        rec.file = nullptr;
        return kResultNotWave;
    }
    std::setvbuf(rec.file, nullptr, _IONBF, 0);
    rec.fileName = path;
    // The new sound follows the data the header counts (never bytes after it).
    std::fseek(rec.file, 0, SEEK_END);
    const long size = std::ftell(rec.file);
    const uint64_t header = HeaderBytesOf(tag);
    const uint64_t room = size > 0 && static_cast<uint64_t>(size) > header ? static_cast<uint64_t>(size) - header : 0;
    // Takes the smaller of counted and present bytes: a count of 16000 with 12000 on disk gives
    // 12000, which at 16000 bytes per second is 7 tenths.
    rec.dataBefore = std::min<uint64_t>(wave::Le32(head + DataCountOffset(tag)), room);
    rec.lengthTenths = static_cast<int32_t>(rec.dataBefore * 10 / wave::Le32(head + 28));
    // C also requires a seek here, between reading and writing the same update stream.
    std::fseek(rec.file, static_cast<long>(header + rec.dataBefore), SEEK_SET);
    return 0;
}

// Needs rec.file open, because the buffer is built on it. dataBefore is left alone, so an appended
// file keeps the count of its old sound.
void BeginRecordingFile(VoiceRecording& rec, int32_t wavFormat, int32_t recordFormat, int32_t rowRate, int32_t mask) {
    rec.formatTag = RecordingFormatTag(wavFormat);
    rec.pcmBits = rec.formatTag == kWavTagPcm && DecodesTo8Bits(recordFormat) ? 8 : 16;
    rec.modemRate = static_cast<uint32_t>(std::max(rowRate, 1));
    rec.fileRate = WavFileSampleRate(rowRate);
    rec.headerBytes = HeaderBytesOf(rec.formatTag);
    rec.recordFlags = mask ? mask : kRecordFlagPlaceholder;
    rec.resampler.Set(rec.modemRate, rec.fileRate);
    rec.buffer = std::make_unique<wave::WriteBuffer>(rec.file);
    rec.encoder = std::make_unique<wave::WaveEncoder>(rec.formatTag, *rec.buffer, kMsChoiceSamples, rec.pcmBits);
    rec.ringPosition = 0;
    rec.voiceStarted = false;
    rec.samples = 0;
    rec.peak = 0;
    rec.writeFailed = false;
}

// Meant for a new file: it leaves the position right behind the header, where an appended file has
// its old sound. The header bypasses the buffer, so it does not count as sound in Total().
void WriteWavHeaderPlaceholder(LineContext* ctx, VoiceRecording& rec) {
    uint8_t header[sizeof(WavMsAdpcmHeader)];
    const size_t length = FillWavFileHeader(rec.formatTag, rec.pcmBits, rec.fileRate, 0, header, true);
    std::fseek(rec.file, 0, SEEK_SET);
    if (std::fwrite(header, 1, length, rec.file) != length) rec.writeFailed = true;
    rec.encoder->Reset();
    if (rec.formatTag == kWavTagMsAdpcm || rec.formatTag == kWavTagImaAdpcm) StoreRecordedSample(ctx, rec, 0);
}

int StoreRecordedSample(LineContext* ctx, VoiceRecording& rec, int16_t sample) {
    if (rec.writeFailed) return kRecordWriteFailed;
    // The first half second stays out of the peak: at 8000, samples 1 to 4000 are ignored.
    if (++rec.samples > rec.modemRate / 2) rec.peak = std::max(rec.peak, std::abs(int32_t{sample}));
    rec.resampler.Push(sample, [&](int16_t out) { WriteRecordedSample(ctx, rec, out); });
    if (rec.buffer->Failed()) {
        rec.writeFailed = true;
        Log(ctx, "!! Wav-file write failed (" + std::string(std::strerror(errno)) + "), recording ended: \"" +
                     rec.fileName + "\"");
        return kRecordWriteFailed;
    }
    return 0;
}

// With the pre-record flag set, samples only circle in the ring until voiceStarted is set
// elsewhere. Then the ring is written out, the flag is dropped, and this and later samples go
// straight to the encoder.
void WriteRecordedSample(LineContext* ctx, VoiceRecording& rec, int16_t sample) {
    if (rec.recordFlags & kRecordFlagPreRecord) {
        if (!rec.voiceStarted) {
            rec.ring[rec.ringPosition++ % kPreRecordSamples] = sample;
            return;
        }
        rec.voiceStarted = false;
        rec.recordFlags &= ~kRecordFlagPreRecord;
        Log(ctx, "Record is started");
        // ringPosition now points at the oldest sample. With a ring of 4 and position 6, slots 2,
        // 3, 0, 1 are written, the order of arrival.
        for (int i = 0; i < kPreRecordSamples; ++i)
            rec.encoder->Sample(rec.ring[(rec.ringPosition + i) % kPreRecordSamples]);
    }
    rec.encoder->Sample(sample);
}

// Gives the length to cut in tenths of a second. Event 0 counts as 17 when real record flags are
// set; otherwise it cuts nothing.
int32_t TailTenthsToCut(const VoiceRecording& rec, int event, const RecordingTail& t) {
    const int32_t rate = std::max(t.analysisRate, 1);
    auto blocksToTenths = [&](int32_t blocks) { return static_cast<int32_t>(int64_t{blocks} * 128 * 10 / rate); };
    if (event == 0) {
        if (rec.recordFlags == 0 || rec.recordFlags == kRecordFlagPlaceholder) return 0;
        event = 17;
    }
    switch (event) {
        case 17: {  // handset on hook
            int32_t a = 0;
            // A last tone 50 blocks ago at 8000 gives 8 + 4 = 12. The clamp below limits the cut
            // to 4 seconds.
            if (t.toneCount > 1 && t.lastToneBlock >= 0) a = blocksToTenths(t.blocksNow - t.lastToneBlock) + 4;
            else if (t.runBlocks > t.runLimit) a = blocksToTenths(t.runBlocks);
            return std::clamp(a, 0, 40);
        }
        case 8:
        case 11:
        case 12: return 10;  // answer or calling tones
        case 15:             // key command
            // A key 12 tenths ago cuts 17. A negative time, or one beyond 15 seconds, cuts the
            // fixed 15.
            return t.tenthsSinceKey >= 0 && t.tenthsSinceKey <= 150 ? t.tenthsSinceKey + 5 : 15;
        case 16: return std::max(0, t.silenceLength * 10 - 5);
        case -16: {  // busy or dial tone
            if (t.toneStartBlock < 0) return 20;
            // At 8000, 200 blocks give 32 + 7 = 39, and 300 give 55, held to 50. 25 blocks give 11
            // and fall back to 20, as does a result over 100.
            const int32_t a = blocksToTenths(t.blocksNow - t.toneStartBlock) + 7;
            return a >= 20 && a <= 100 ? std::min(a, 50) : 20;
        }
        default: return 0;
    }
}

uint64_t CutWavTail(LineContext* ctx, VoiceRecording& rec, int event, const RecordingTail& tail, uint64_t data) {
    const int32_t tenths = TailTenthsToCut(rec, event, tail);
    const uint64_t align = static_cast<uint64_t>(RecordingBlockAlign(rec));
    const uint64_t bytesPerSecond = RecordingBytesPerSecond(rec);
    // Dividing by align before multiplying by it rounds down to whole blocks. 15 tenths at 4000
    // bytes per second in 256-byte blocks: 60000 / 256 = 234, / 10 = 23, so 5888 bytes rather than
    // 6000.
    const uint64_t cut = uint64_t(tenths) * bytesPerSecond / align / 10 * align;
    data = data > cut ? data - cut : align;
    if (ctx && (ctx->settings.fullProtocol & 1)) Log(ctx, Tenths("Wav-file is cut off for %d.%ds", tenths));
    rec.lengthTenths = static_cast<int32_t>(data * 10 / std::max<uint64_t>(bytesPerSecond, 1));
    return data;
}

// Afterwards the encoder and buffer are gone, so no sample may be stored until BeginRecordingFile
// has run again. A second call returns at once.
void WriteWavHeader(LineContext* ctx, VoiceRecording& rec, int event, bool trim, const RecordingTail& tail) {
    if (!rec.file) return;
    rec.buffer->Flush();
    const uint64_t align = static_cast<uint64_t>(RecordingBlockAlign(rec));
    // What reached the disk, in whole blocks: a full disk leaves a shorter but whole file.
    uint64_t data = rec.dataBefore + (rec.buffer->Failed() ? rec.buffer->Written() / align * align : rec.buffer->Total());
    if (rec.buffer->Failed() && !rec.writeFailed) {
        rec.writeFailed = true;
        Log(ctx, "!! Wav-file write failed, recording ended: \"" + rec.fileName + "\"");
    }
    if (trim) data = CutWavTail(ctx, rec, event, tail, data);
    // Caps the count so that header and data together fit a 32-bit size.
    data = std::min<uint64_t>(data, UINT32_MAX - rec.headerBytes);
    uint8_t header[sizeof(WavMsAdpcmHeader)];
    const size_t length = FillWavFileHeader(rec.formatTag, rec.pcmBits, rec.fileRate, static_cast<uint32_t>(data), header);
    rec.lengthTenths = static_cast<int32_t>(data * 10 / std::max<uint32_t>(RecordingBytesPerSecond(rec), 1));
    // The header overwrites its own template in place, so it needs no new space on a full disk.
    const bool written = std::fseek(rec.file, 0, SEEK_SET) == 0 && std::fwrite(header, 1, length, rec.file) == length;
    std::fclose(rec.file);
    rec.file = nullptr;
    std::error_code error;
    // Shortening by name after the close drops the cut tail and any partly written block behind
    // the counted data.
    std::filesystem::resize_file(rec.fileName, length + data, error);
    if (!written || error) Log(ctx, "!! Wav-file header not written: \"" + rec.fileName + "\"");
    // The encoder was built on the buffer, so it goes first.
    rec.encoder.reset();
    rec.buffer.reset();
}

void ResetInputGain(InputGain& gain, uint32_t rate) {
    gain.sum = int64_t{2000} * rate;
    gain.delay.fill(0);
    gain.position = 0;
}

// A level of 0 or more multiplies the sample directly. A negative level selects automatic gain and
// returns the sample from delay.size() calls ago, so the gain already reflects louder sound before
// that sound leaves the delay.
int16_t ApplyInputGain(InputGain& gain, int32_t level, int32_t silenceThreshold, uint32_t rate, int16_t sample) {
    constexpr int32_t kLimit = 32766;
    if (level >= 0) return static_cast<int16_t>(std::clamp(int32_t{sample} * level * 16 / 16, -kLimit, kLimit));
    const int64_t r = std::max<uint32_t>(rate, 1);
    const int16_t leaving = gain.delay[gain.position];
    gain.delay[gain.position] = sample;
    gain.position = (gain.position + 1) % gain.delay.size();
    // Adds the new magnitude and lets 1/rate of the sum fade: a running mean over roughly one
    // second.
    gain.sum += std::abs(int32_t{sample}) - gain.sum / r;
    const int64_t mean = gain.sum / r;
    // A threshold of 0 would divide by zero; the silence volume is at least 1.
    const int64_t threshold = std::max<int32_t>(silenceThreshold, 1);
    // The gain counts in sixteenths and aims at a mean of 3000, as 48000 is 3000 x 16. Mean 1000
    // above the threshold gives 48, three times louder. At or below the threshold, the threshold
    // replaces the mean, which limits how far silence is raised.
    int64_t g = 16;
    if (mean < 3000 && threshold < mean) g = 48000 / mean;
    else if (mean < 3000 && threshold < 3000) g = 48000 / threshold;
    return static_cast<int16_t>(std::clamp<int64_t>(leaving * g / 16, -kLimit, kLimit));
}

// Belongs after WriteWavHeader, which sets the length and closes the file. With minSeconds 3, 29
// tenths are deleted and 30 stay; with 0 or less, only a file under one tenth goes.
int DeleteShortWav(LineContext* ctx, VoiceRecording& rec, int32_t minSeconds) {
    const bool tooShort = minSeconds > 0 ? rec.lengthTenths < minSeconds * 10 : rec.lengthTenths < 1;
    if (!tooShort || rec.fileName.empty()) return 0;
    std::error_code error;
    std::filesystem::remove(rec.fileName, error);
    rec.fileName.clear();
    if (ctx) {
        ctx->messageFilePath.clear();
        if (ctx->settings.fullProtocol & 1) Log(ctx, "Wav-file < " + std::to_string(minSeconds) + "s - deleted");
    }
    return 1;
}

}  // namespace voice
