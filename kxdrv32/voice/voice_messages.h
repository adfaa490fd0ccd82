// Voice messages on the line: recording the caller into a wave file and playing a file, tone or
// sequence to the line, each through the modem's voice data stream with its events and stops.
#pragma once

#include <cstdint>
#include <string>

namespace voice {

struct VoiceLine;

// Mode flags of RecordVoice beyond the record mode entry.
constexpr int kRecordAppend = 0x10000;
constexpr int kRecordNoNormalise = 0x40000;
constexpr int kRecordEarlyBusy = 0x100000;

// Records into `name` (empty: the next received-message name) in the receive folder for at most
// `ticks`: 0 at the time limit or the modem's end mark, kUserStopped, an event code, 1 with the
// session result stored, or a port code. The file name recorded goes to `file` (emptied when the
// message was too short and deleted), its length in tenths of a second to `tenths`.
int RecordVoice(VoiceLine& v, int modeFlags, const std::string& name, int ticks, uint32_t mask,
                std::string* file = nullptr, int32_t* tenths = nullptr);

// Plays a wave file, "-f" a tone of f Hz or "~chars" a multi-frequency sequence from `startMs`: 0 at
// its end, an event code, 1 with the session result stored, or a port code.
int PlayVoiceFile(VoiceLine& v, int modeFlags, const std::string& source, uint32_t mask, int32_t startMs = 0);

// A .mix playlist (by its extension, any case) item by item with DTMF dialling between, or any other
// source by PlayVoiceFile: the same results.
int PlayVoiceOrMix(VoiceLine& v, int modeFlags, const std::string& source, uint32_t mask, int32_t startMs = 0);

}  // namespace voice
