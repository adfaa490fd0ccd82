// Names of received messages, the rings-to-answer rules and the ring announcement.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct LineContext;
struct LineRecord;

constexpr int kMessageFax = 0, kMessageVoice = 1;

// Choose the name of the next received fax / voice message and put it into the line's message
// file path; 0, or -1 when every name of the numbering is taken (the path is then empty).
int NextFaxFileName(LineContext* ctx);
int NextWavFileName(LineContext* ctx);
// Steps name (a letter, seven digits, the extension) from 9999999 round to 1 until a candidate
// (folder + name) is not taken; -1 when every number is taken.
int NextNumberedName(std::string& name, const std::string& folder, std::string_view extension,
                     const std::function<bool(const std::string& candidate)>& taken);
// The rule of a multi-line engine: one past the largest number in the folder and the counter.
// Returns the number used.
uint32_t NextMessageFileNameMulti(std::string& outPath, std::string_view folder, int kind);
// The largest number among the names of files matching the pattern (the first run of digits of
// each name); 0 when none.
uint32_t MaxNumberInFolder(std::string_view pattern);

// Rings to wait before answering: ringType 0 none, 1..4 = A..D, -1 = as DirectAcceptRingMode says.
int RingsToAnswer(LineContext* ctx, int ringType);
// `rings` lowered by the toll saver while new messages wait: at least 1; 1 and 99 (never) stay.
int TollSaverRings(int rings, int tollSaver, int newMessages);
// The new messages the toll saver answers early for, counted from the log book; 0 without one.
int CountTollSaverMessages(LineContext* ctx);
// The count of the ring type DirectAcceptRingMode selects.
int RingsForRingType(LineContext* ctx);
void AnnounceRing(LineContext* ctx, LineRecord* record, int ringNumber);
void LogRingCount(LineContext* ctx);
void LogDetectedRing(LineContext* ctx);

// The ring sound player; set by the engine shell. While unset, rings are silent.
struct RingSoundCalls {
  void (*stop)() = nullptr;
  void (*playAsync)(const std::string& file) = nullptr;
};
extern RingSoundCalls gRingSound;
