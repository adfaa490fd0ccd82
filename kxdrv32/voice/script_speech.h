// Speech on the line: the speech keywords of announcement templates, the hand-off of a text to
// the speech program (kxsapi) that writes it into a wave file, and the playing of that file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock/clock.h"

struct LineContext;

namespace voice {

class ScriptLine;

constexpr int32_t kResultSpeechFile = 61;  // the text file cannot be opened
constexpr int32_t kResultSpeechFailed = 180;

// What the speech keywords are filled from (UTF-8).
struct SpeechFields {
    std::string number;   // the caller's number text (digits and 'x'; brackets and the rest ignored)
    std::string company, name, notes;
    std::string pattern = "322";  // digit groups of %phone
    std::optional<platform::LocalTime> time;
};

// %phone %name %np %note %nnp %time[(picture)] %etime %dweek %edweek %date[(picture)]: the text
// with them replaced, cut to outLength - 1 characters.
std::string ExpandSpeechTemplate(LineContext* ctx, std::string_view text, size_t outLength, const SpeechFields& f);

// The caller's fields of the line's call (number, company, name) with the line's digit pattern
// and the local time now.
SpeechFields CallSpeechFields(LineContext* ctx);

// Digits of a number text in blank-separated groups by `pattern` ("322": 3, 2, 2 digits, the
// rest in the last group): empty when it has fewer than two digits, an unknown digit 'x', or
// the pattern has no group.
std::string FormatDigitGroups(std::string_view number, std::string_view pattern);

// The date's day of the week filled in (0 = Sunday).
platform::LocalTime WithDayOfWeek(platform::LocalTime t);

// Texts are spoken on the line (bit 0x2 of the line's speech options).
bool SpeechOn(LineContext* ctx);

// Flags of RunSpeechProgram.
constexpr int kSpeechToFile = 1;
constexpr int kSpeechTextFile = 2;
// Hands a text (or, with kSpeechTextFile, a text file) to the speech program: 0 spoken, 1 with the
// session code 61 or 180, or -9999 when the line was stopped.
int RunSpeechProgram(LineContext* ctx, std::string_view textOrFile, const std::string& outWave, int flags);

// Why the speech program failed, for the line's session.
struct SpeechFailure {
    int32_t resultCode = 0;  // 61 or 180; 0 none
    std::string errorFile;   // the text file that could not be opened
};
// The same from a thread beside the line thread: the line's session is left alone and the failure
// comes back in `failure`, for the line thread to note (NoteSpeechFailure) or only log.
int RunSpeechProgram(LineContext* ctx, std::string_view textOrFile, const std::string& outWave, int flags,
                     SpeechFailure& failure);
void NoteSpeechFailure(LineContext* ctx, const SpeechFailure& failure);

// Speaks a text through the speech program and plays it: 0 for an empty text, 1 when speech
// failed, else the result of playing.
int SpeakTextOnLine(LineContext* ctx, ScriptLine& line, int modeFlags, std::string_view text, uint32_t mask);

}  // namespace voice

namespace voice {

// The lines of a text file for speech: UTF-16 with the mark FF FE, else Windows-1251 (UTF-8 when
// the file is valid UTF-8).
class SpeechTextReader {
public:
    bool Open(const std::string& path);
    // The next line without its line end; false at the end.
    bool NextLine(std::u16string& line);
    bool wide() const { return wide_; }

private:
    std::u16string text_;
    size_t pos_ = 0;
    bool wide_ = false;
};

// The next chunk of about `target` characters, cut at sentence ends where it can be; `carry` is
// the text read but not yet spoken. Empty when no text is left.
std::u16string ReadSpeechChunk(SpeechTextReader& reader, std::u16string& carry, size_t target);

// Speaks a .txt file in chunks (the next chunk is synthesised while the current one plays): 0,
// 1 with the session code 61 or 180, or a playing result.
int SpeakTextFile(LineContext* ctx, ScriptLine& line, int modeFlags, const std::string& path, uint32_t mask);

// A greeting, prompt or message: a voice file (or any source while speech is off) is played, a
// .txt file spoken, any other source spoken as a text template.
int PlayOrSpeakFile(LineContext* ctx, ScriptLine& line, int modeFlags, const std::string& source, uint32_t mask);

}  // namespace voice
