// Spoken numbers and message announcements from recorded word files: numbers and digit strings
// become Russian words, the words a .mix play list of the service folder's word files, and the
// list is played on the line. Before a retrieved message the time, the day and the caller's
// number are announced this way (or spoken as text when speech is on).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shared_records/logbook_record.h"

struct LineContext;

namespace voice {

class ScriptLine;

// The words of a whole number (0 .. 999999999), masculine: 21 -> "двадцать", "один".
std::vector<std::string> NumberWords(int64_t number);
// The words of a digit string grouped by `pattern` ("322"): each group as a number, its leading
// zeros as "ноль"; an empty pattern speaks digit by digit.
std::vector<std::string> DigitStringWords(std::string_view digits, std::string_view pattern);

// Writes a .mix list of word files for a format text: "%k" the phrase file k, "[n]" a number or
// digit string, "$(hh:mm)" a time of day; other text is ignored. Word files are
// `wordFolder`/<word>.wav. Returns the number of items written, or -1 when the list cannot be
// written.
int ParseFormatString(const std::string& outMix, const std::string& wordFolder, std::string_view pattern,
                      const std::vector<std::string>& phrases, std::string_view format);

// Speaks a number: phrase "%" the number alone, "&digits" a digit string, else the phrase file
// of the service folder followed by the number. 0 or the result of playing.
int SpeakNumber(LineContext* ctx, ScriptLine& line, std::string_view phrase, int32_t number,
                std::string_view pattern);

// Announcement mask bits.
constexpr int32_t kAnnounceAll = 0x1;
constexpr int32_t kAnnounceTime = 0x2;
constexpr int32_t kAnnounceDay = 0x4;
constexpr int32_t kAnnounceNumber = 0x8;

// Announces a log book message and plays it from `playPositionMs`: 0 played (or not playable),
// 15 a key command interrupted it (the position moves 0.5 s before the point reached), 1 with
// the session code 66 on a busy tone, or another playing result. `played` is set when the message
// was played to its end or interrupted. The beep before it is the line's SpeakToneLen unless
// `beepMs` is 0 or more.
int PlayLoggedMessage(LineContext* ctx, ScriptLine& line, const TLogRecord& record, int32_t mask,
                      int32_t& playPositionMs, bool* played, int32_t beepMs = -1);

// Every word a number, digit string or time may need (each is <word>.wav of the word folder), and
// the day-of-week files: what a word folder must hold.
std::vector<std::string> SpokenWordNames();

// The day-of-week word files, Sunday first.
extern const char* const kDayOfWeekFiles[7];

}  // namespace voice
