// The file side of a voice recording: the new message file and its name, the 16-bit samples the
// record loop has decoded from the modem (DecodeModemVoiceByte) and filtered, resampled to the
// file's rate, held in the pre-record ring until the voice starts, encoded in the `WavFormat` of
// the line and written in 12288-byte chunks; then the final header, the tail that belongs to the
// ending event cut off, and too-short messages deleted.
//
// The record loop calls, in this order: CreateVoiceFile (or OpenVoiceFileToAppend),
// BeginRecordingFile, WriteWavHeaderPlaceholder (not when appending), StoreRecordedSample per
// sample, WriteWavHeader, DeleteShortWav, then MaximizeWav (wave_editing.h) with `peak`.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "kxcore32/voice/wave_codec.h"
#include "kxdrv32/voice/wave_files.h"

struct LineContext;

namespace voice {

constexpr int kPreRecordSamples = 4096;
// Record flags (the recording's VoiceEventMask) this side looks at.
constexpr int32_t kRecordFlagPreRecord = 0x4000;     // hold the samples until the voice starts
constexpr int32_t kRecordFlagPlaceholder = 0x80000;  // the mask given was empty

// The result of StoreRecordedSample when the file cannot take more data (a full disk): the loop
// ends the recording, and WriteWavHeader keeps what reached the disk.
constexpr int kRecordWriteFailed = -60;

// Session result codes of the file side.
constexpr int kResultCannotCreate = 60;
constexpr int kResultCannotAppend = 61;
constexpr int kResultNotWave = 62;

struct VoiceRecording {
    std::FILE* file = nullptr;
    std::string fileName;
    int formatTag = kWavTagPcm;
    int pcmBits = 16;
    uint32_t modemRate = 8000;
    uint32_t fileRate = 8000;
    int32_t recordFlags = 0;
    size_t headerBytes = 0;
    uint64_t dataBefore = 0;  // data bytes already in a file appended to
    std::unique_ptr<wave::WriteBuffer> buffer;
    std::unique_ptr<wave::WaveEncoder> encoder;
    LinearResampler resampler;
    std::array<int16_t, kPreRecordSamples> ring{};
    uint32_t ringPosition = 0;
    bool voiceStarted = false;  // set by the voice detection while the ring holds the samples
    uint64_t samples = 0;       // at the modem's rate
    int32_t peak = 0;           // largest magnitude after the first half second
    int32_t lengthTenths = 0;
    bool writeFailed = false;
};

// Whether a recording name from a script, a setting or a caller stays in its folder: a name with
// '/', '\' or ".." is refused, with a log line.
bool IsPlainRecordingName(LineContext* ctx, std::string_view name);

// Creates the message file in `folder` (the receive or the greeting folder, ending in '/'): a
// non-empty name of a voice message is used with > < * ? | " ' made '-', any other gives the next
// free v<7 digits>.wav of the line's receive folder. 0, or -1 (a name that is not a plain file
// name, or the file cannot be created; the caller sets session result 60). The full name goes to
// the line's message file path.
int CreateVoiceFile(LineContext* ctx, VoiceRecording& rec, const std::string& folder, std::string_view name);

// Opens `path` to record onto its end: 0, or the session result code 61 (cannot open) or 62 (not
// a RIFF WAVE file with a format chunk and a byte rate). The file is taken to be in the
// recording's format (BeginRecordingFile is called after, with `appending` set).
int OpenVoiceFileToAppend(LineContext* ctx, VoiceRecording& rec, const std::string& path, int32_t wavFormat);

// Sets up the format, the rates and the encoder of the open file: `wavFormat` the line's setting,
// `recordFormat` the modem's VoiceFormatId (288 and 290 record 8-bit PCM), `rowRate` the record
// row's rate, `mask` the recording's VoiceEventMask.
void BeginRecordingFile(VoiceRecording& rec, int32_t wavFormat, int32_t recordFormat, int32_t rowRate, int32_t mask);

// Writes the header template before the data; ADPCM streams start with one zero sample.
void WriteWavHeaderPlaceholder(LineContext* ctx, VoiceRecording& rec);

// One sample at the modem's rate after filters and gain: the peak, the resampler, the file.
// 0, or kRecordWriteFailed once the file cannot grow (logged once).
int StoreRecordedSample(LineContext* ctx, VoiceRecording& rec, int16_t sample);
// One sample at the file's rate: the pre-record ring, then the encoder.
void WriteRecordedSample(LineContext* ctx, VoiceRecording& rec, int16_t sample);

// What the detectors knew when the recording ended, for the tail to cut.
struct RecordingTail {
    int32_t analysisRate = 8000;
    int32_t blocksNow = 0;         // analysis blocks (128 samples) counted so far
    int32_t toneCount = 0;         // tones the tone detector counted
    int32_t lastToneBlock = -1;    // where the last tone began; -1 none
    int32_t runBlocks = 0;         // the detector's current run of blocks
    int32_t runLimit = 0;          // its limit (the tenth value of the 27-value table)
    int32_t tenthsSinceKey = -1;   // since the last key; -1 none
    int32_t silenceLength = 0;     // the working silence length
    int32_t toneStartBlock = -1;   // where a busy or dial tone began; -1 none
};

// The tenths of a second to cut for the ending event.
int32_t TailTenthsToCut(const VoiceRecording& rec, int event, const RecordingTail& tail);
// Shortens the data by the event's tail (whole blocks, at least one block left) and sets the
// length. Returns the data bytes kept.
uint64_t CutWavTail(LineContext* ctx, VoiceRecording& rec, int event, const RecordingTail& tail, uint64_t data);

// Flushes the data, writes the final header (with the tail cut when `trim`), truncates the file to
// header plus data and closes it. After a failed write the data is what reached the disk, in whole
// blocks, so the file is always a valid wave file. Nothing happens without an open file.
void WriteWavHeader(LineContext* ctx, VoiceRecording& rec, int event, bool trim, const RecordingTail& tail = {});

// Deletes a message shorter than `minSeconds` (shorter than a tenth when 0): 1 when deleted.
int DeleteShortWav(LineContext* ctx, VoiceRecording& rec, int32_t minSeconds);

// The input level of a recording: a fixed gain, or (a negative level) an automatic gain that
// brings the running mean magnitude up to 3000 behind a 64-sample delay line.
struct InputGain {
    int64_t sum = 0;  // running magnitude sum, about the mean magnitude x rate
    std::array<int16_t, 64> delay{};
    uint32_t position = 0;
};
void ResetInputGain(InputGain& gain, uint32_t rate);
// `level` the working input level, `silenceThreshold` the working threshold (never amplified
// above it), `rate` the record rate.
int16_t ApplyInputGain(InputGain& gain, int32_t level, int32_t silenceThreshold, uint32_t rate, int16_t sample);

// Bytes per second and block size of the recording's format at its file rate.
uint32_t RecordingBytesPerSecond(const VoiceRecording& rec);
int RecordingBlockAlign(const VoiceRecording& rec);

}  // namespace voice
