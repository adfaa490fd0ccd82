// Speech on the line: speech keywords, the speech program kxsapi started from an argument vector
// (the text is one argument, so no caller text can become an option or a command), its time-out,
// and the wave file it writes played on the line.
#include "kxdrv32/voice/script_speech.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <thread>
#include <utility>

#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/session/session_end.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/core/settings/engine_settings.h"
#include "kxdrv32/voice/script_engine.h"
#include "kxdrv32/voice/script_line.h"
#include "kxdrv32/voice/script_text.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/data_folders.h"
#include "platform/process/process.h"
#include "speech/kxsapi/speaker_result.h"

namespace voice {

namespace {

constexpr int kPlayModeStopAtEnd = 0x40;
// Returned when a request or stop on the line ends the speech program early; no failure is
// recorded for it.
constexpr int kPortAbortResult = -9999;

// Converts to the C ranges: 2024 becomes 124 and March becomes 2.
std::tm TmOf(const platform::LocalTime& t) {
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    tm.tm_isdst = -1;
    // mktime normalizes the structure it is given and may shift the hour, so it works on a copy
    // and only the weekday and day of the year are taken back.
    std::tm copy = tm;
    std::mktime(&copy);  // the day of the week
    tm.tm_wday = copy.tm_wday;
    tm.tm_yday = copy.tm_yday;
    return tm;
}

// A Windows date or time picture (d dd ddd dddd M MM MMM MMMM yy yyyy h hh H HH m mm s ss tt) in
// Russian, as the system's formats give it.
std::string FormatPicture(std::string_view picture, const platform::LocalTime& t) {
    static const char* const kMonths[] = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                                          "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
    static const char* const kMonthsNominative[] = {"январь", "февраль", "март",     "апрель",  "май",    "июнь",
                                                    "июль",   "август",  "сентябрь", "октябрь", "ноябрь", "декабрь"};
    static const char* const kDays[] = {"воскресенье", "понедельник", "вторник", "среда",
                                        "четверг",     "пятница",     "суббота"};
    static const char* const kShortDays[] = {"Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"};
    const std::tm tm = TmOf(t);
    // Russian month names change case next to a day: "d MMMM" gives "5 мая", while "MMMM" alone
    // gives "май".
    const bool dayInPicture = picture.find('d') != std::string_view::npos;
    std::string out;
    for (size_t i = 0; i < picture.size();) {
        const char c = picture[i];
        // A run of the same letter is one field, and its length n chooses the form: for the 5th, d
        // gives 5, dd gives 05, ddd the short weekday and dddd the full one.
        size_t n = 1;
        while (i + n < picture.size() && picture[i + n] == c) ++n;
        char buf[32];
        auto num = [&](int v, bool two) {
            std::snprintf(buf, sizeof buf, two ? "%02d" : "%d", v);
            out += buf;
        };
        switch (c) {
        case 'd':
            if (n <= 2) num(tm.tm_mday, n == 2);
            else out += n == 3 ? kShortDays[tm.tm_wday] : kDays[tm.tm_wday];
            break;
        case 'M':
            if (n <= 2) num(tm.tm_mon + 1, n == 2);
            else out += dayInPicture ? kMonths[tm.tm_mon] : kMonthsNominative[tm.tm_mon];
            break;
        case 'y':
            // For 2005, y and yy both give 05, while longer runs give 2005.
            num(n <= 2 ? tm.tm_year % 100 : tm.tm_year + 1900, n <= 2);
            break;
        case 'h':
            // Hours 0 and 12 both read as 12, and 13 reads as 1.
            num(tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12, n >= 2);
            break;
        case 'H':
            num(tm.tm_hour, n >= 2);
            break;
        case 'm':
            num(tm.tm_min, n >= 2);
            break;
        case 's':
            num(tm.tm_sec, n >= 2);
            break;
        case 't':
            out += tm.tm_hour < 12 ? "AM" : "PM";
            break;
        // Characters that are no field, such as dots and blanks, are copied with all their
        // repeats.
        default:
            out.append(n, c);
        }
        i += n;
    }
    return out;
}

std::string NoNumber(LineContext* ctx) {
    std::string text = ReadSetting(ctx, [](const LineSettings& s) { return s.ttsNoNumber; });
    return text.empty() ? "не определён" : text;
}

}  // namespace

// Splits a number into groups that are read out one by one: 1234567 with pattern 322 gives "123 45
// 67". An empty result means the number cannot be spoken, and ExpandSpeechTemplate then uses the
// text for an unknown number.
std::string FormatDigitGroups(std::string_view number, std::string_view pattern) {
    std::string digits;
    for (char c : number) {
        // The number may stand in brackets: what follows the closing one is ignored, while an x
        // before it makes the whole number unknown.
        if (c == ']') break;
        if (c == 'x' || c == 'X') return {};
        if (c >= '0' && c <= '9') digits += c;
    }
    if (digits.size() < 2) return {};
    std::vector<int> groups;
    for (char c : pattern)
        if (c >= '1' && c <= '9') groups.push_back(c - '0');
    if (groups.empty()) return {};
    int total = 0;
    for (int g : groups) total += g;
    // Digits beyond the pattern go in front, as a group of their own.
    std::string out;
    size_t pos = 0;
    if (static_cast<int>(digits.size()) > total) {
        // Ten digits with pattern 322 leave three in front: 9991234567 becomes "999 123 45 67".
        pos = digits.size() - total;
        out = digits.substr(0, pos);
    } else {
        // Fewer digits: the groups are taken from the end of the pattern.
        while (!groups.empty() && total - groups.front() >= static_cast<int>(digits.size())) {
            // Whole groups are dropped from the front while the remaining ones can still hold all
            // the digits: four digits with 322 lose the 3 and become "12 34".
            total -= groups.front();
            groups.erase(groups.begin());
        }
        // The first remaining group shrinks by the places left over: five digits with 322 turn the
        // 3 into 1, so 12345 becomes "1 23 45".
        if (!groups.empty()) groups.front() -= total - static_cast<int>(digits.size());
    }
    for (int g : groups) {
        if (g <= 0 || pos >= digits.size()) continue;
        if (!out.empty()) out += ' ';
        out += digits.substr(pos, g);
        pos += g;
    }
    return out;
}

// Replaces the % fields of a template with call data. Names match without regard to case and need
// no delimiter after them, so "%names" gives the name followed by an s.
std::string ExpandSpeechTemplate(LineContext* ctx, std::string_view text, size_t outLength, const SpeechFields& f) {
    static const char* const kEnglishDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                               "Thursday", "Friday", "Saturday"};
    // outLength counts a terminating zero, so 520 allows 519 characters, and 0 gives an empty
    // text.
    const size_t limit = outLength ? outLength - 1 : 0;
    std::string out;
    auto phone = [&] {
        std::string grouped = FormatDigitGroups(f.number, f.pattern);
        return grouped.empty() ? NoNumber(ctx) : grouped;
    };
    // Prefers the company, then the person's name, and only then the word for "number" with the
    // grouped digits.
    auto np = [&] {
        if (!f.company.empty()) return f.company;
        if (!f.name.empty()) return f.name;
        std::string word = ReadSetting(ctx, [](const LineSettings& s) { return s.ttsNumber; });
        return (word.empty() ? std::string("номер") : word) + " " + phone();
    };
    for (size_t i = 0; i < text.size() && out.size() < limit; ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        std::string_view rest = text.substr(i + 1);
        size_t used = 0;
        std::string value;
        // Reads an optional picture in parentheses after a field name and sets how much text the
        // field uses up. For "date(dd.MM)" it returns "dd.MM" and uses 11 characters. Without a
        // closing parenthesis, or with more than 63 characters inside, only the name is used up
        // and the rest stays ordinary text.
        auto picture = [&](size_t nameLength) -> std::optional<std::string> {
            if (rest.size() > nameLength && rest[nameLength] == '(') {
                size_t close = rest.find(')', nameLength);
                if (close != std::string_view::npos && close - nameLength - 1 <= 63) {
                    used = close + 1;
                    return std::string(rest.substr(nameLength + 1, close - nameLength - 1));
                }
            }
            used = nameLength;
            return std::nullopt;
        };
        if (StartsWithNoCase(rest, "phone")) {
            used = 5;
            value = phone();
        } else if (StartsWithNoCase(rest, "name")) {
            used = 4;
            value = !f.company.empty() ? f.company : f.name;
        } else if (StartsWithNoCase(rest, "np")) {
            used = 2;
            value = np();
        } else if (StartsWithNoCase(rest, "note")) {
            used = 4;
            value = f.notes;
        } else if (StartsWithNoCase(rest, "nnp")) {
            used = 3;
            value = !f.notes.empty() ? f.notes : np();
        } else if (StartsWithNoCase(rest, "time")) {
            // Called before the time is tested, so a field with no time disappears together with
            // its picture instead of leaving the parentheses to be spoken.
            auto pic = picture(4);
            if (f.time) {
                if (pic) {
                    value = FormatPicture(*pic, *f.time);
                } else {
                    char buf[16];
                    std::snprintf(buf, sizeof buf, "%d:%02d", f.time->hour, f.time->minute);
                    value = buf;
                }
            }
        } else if (StartsWithNoCase(rest, "etime")) {
            used = 5;
            if (f.time) {
                // Midnight is 12 AM and noon 12 PM; on the full hour the minutes are left out, so
                // 15:00 gives "3 PM".
                const int h = f.time->hour % 12 == 0 ? 12 : f.time->hour % 12;
                const char* half = f.time->hour < 12 ? "AM" : "PM";
                char buf[24];
                if (f.time->minute == 0)
                    std::snprintf(buf, sizeof buf, "%d %s", h, half);
                else
                    std::snprintf(buf, sizeof buf, "%d:%02d %s", h, f.time->minute, half);
                value = buf;
            }
        } else if (StartsWithNoCase(rest, "dweek")) {
            used = 5;
            if (f.time) value = FormatPicture("dddd", *f.time);
        } else if (StartsWithNoCase(rest, "edweek")) {
            used = 6;
            if (f.time) value = kEnglishDays[TmOf(*f.time).tm_wday];
        } else if (StartsWithNoCase(rest, "date")) {
            auto pic = picture(4);
            if (f.time) value = FormatPicture(pic ? *pic : "d MMMM", *f.time);
        } else {
            // An unknown field keeps its percent sign and the text after it is copied as usual, so
            // "100%" stays as written.
            out += '%';
            continue;
        }
        out += value;
        // Skips the field name; the loop's own step skips the percent sign.
        i += used;
    }
    // A value is appended whole and can run past the limit, so the final cut is made here.
    return platform::Utf8CutToChars(out, limit);
}

// Works the weekday out from the date, 0 for Sunday, whatever the field held before.
platform::LocalTime WithDayOfWeek(platform::LocalTime t) {
    t.dayOfWeek = static_cast<uint16_t>(TmOf(t).tm_wday);
    return t;
}

SpeechFields CallSpeechFields(LineContext* ctx) {
    SpeechFields f;
    const ScriptState* s = ctx->script;
    // Without a script the call is treated as incoming. Number and name are copied under one lock
    // so that they belong to the same caller.
    if (!s || s->incomingCall) {
        std::lock_guard lock(ctx->textsLock);
        f.number = ctx->callerId.number;
        f.name = ctx->callerId.name;
    } else {
        f.number = ctx->session.dialNumber;
    }
    f.company = ctx->session.company;
    auto [group, group2] = ReadSetting(ctx, [](const LineSettings& st) { return std::pair(st.aondGroup, st.aondGroup2); });
    if (group.empty()) group = "322";
    if (group2.empty()) group2 = "322";
    int sum = 0, digits = 0;
    for (char c : group) sum += (c >= '0' && c <= '9') ? c - '0' : 0;
    for (char c : f.number) digits += (c >= '0' && c <= '9');
    // A number with more digits than the first pattern holds takes the second one: with 322, which
    // holds seven, a ten-digit number uses group2.
    f.pattern = digits > sum ? group2 : group;
    f.time = platform::LocalTimeNow();
    return f;
}

bool SpeechOn(LineContext* ctx) {
    return (ReadSetting(ctx, [](const LineSettings& s) { return s.ttsOptions; }) & 0x2) != 0;
}

// Runs the speech program and waits for it: 0 on success, 1 on failure, kPortAbortResult when the
// line asks to stop. The failure goes into the caller's structure and not into the session,
// because SpeakTextFile calls this from a worker thread.
int RunSpeechProgram(LineContext* ctx, std::string_view textOrFile, const std::string& outWave, int flags,
                     SpeechFailure& failure) {
    std::string argument;
    // Double quotes are dropped from the text, and from a file name as well.
    for (char c : textOrFile)
        if (c != '"') argument += c;
    const int32_t options = ReadSetting(ctx, [](const LineSettings& s) { return s.ttsOptions; });
    const bool log = (ReadSetting(ctx, [](const LineSettings& s) { return s.fullProtocol; }) & 1) != 0;
    // This length sets the time-out below, so it is taken again when the argument is a file or is
    // lengthened.
    size_t size = argument.size();
    std::vector<std::string> argv = {ProgramFilePath("kxsapi"), "/#:" + std::to_string(ctx->lineNumber)};
    if (flags & kSpeechTextFile) {
        std::error_code ec;
        if (!std::filesystem::exists(argument, ec)) {
            failure.errorFile = argument;
            failure.resultCode = kResultSpeechFile;
            return 1;
        }
        size = static_cast<size_t>(std::filesystem::file_size(argument, ec));
        argv.push_back("/c:600");
    } else if (options & 0x10) {
        argument += "       ";
        size = argument.size();
    }
    int factorMs = 600;
    if (flags & kSpeechToFile) {
        std::error_code ec;
        // The old wave is removed first, so that a wave found afterwards comes from this run and
        // not from an earlier text.
        std::filesystem::remove(outWave, ec);
        argv.push_back("/f:" + outWave);
        factorMs = 200;
    }
    argv.push_back(argument);
    if (log) LogText(ctx, "!TTS: " + argument);
    platform::Process speaker;
    if (int err = speaker.Start(argv)) {
        if (log) LogText(ctx, "!TTS Error: " + std::to_string(platform::WindowsErrorCode(err)));
        failure.resultCode = kResultSpeechFailed;
        return 1;
    }
    // The time allowed grows with the length in bytes. For 80 bytes written to a file it is (80 +
    // 20) * 200 ms = 20 seconds; the extra 20 gives even the shortest text 4 seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds((size + 20) * factorMs);
    int status = 0;
    for (;;) {
        // Waiting in short steps lets a stop request on the line end the program long before its
        // deadline.
        if (speaker.Wait(55, &status)) break;
        if (ctx->requestWord.load() != kRequestNone || ctx->stopRequest.load() != 0) {
            speaker.End(500);
            // The failure stays empty here, so a requested stop does not change the session's
            // result code.
            return kPortAbortResult;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            speaker.End(500);
            if (log) LogText(ctx, "!TTS: Timeout - terminated");
            failure.resultCode = kResultSpeechFailed;
            return 1;
        }
    }
    const int32_t result = SpeakerResultOfExitStatus(status);
    if (result != kTtsOk) {
        if (log) LogText(ctx, "!TTS Error: " + std::to_string(result));
        failure.resultCode = kResultSpeechFailed;
        return 1;
    }
    if (log) LogText(ctx, "!TTS Stopped, ExitCode: 0 (0)");
    return 0;
}

// Empty fields leave the session's values alone, so a call after success changes nothing.
void NoteSpeechFailure(LineContext* ctx, const SpeechFailure& failure) {
    if (!failure.errorFile.empty()) ctx->sessionLog.errorFile = failure.errorFile;
    if (failure.resultCode) ctx->session.resultCode = failure.resultCode;
}

// For callers on the line thread: the failure goes straight into the session.
int RunSpeechProgram(LineContext* ctx, std::string_view textOrFile, const std::string& outWave, int flags) {
    SpeechFailure failure;
    const int r = RunSpeechProgram(ctx, textOrFile, outWave, flags, failure);
    NoteSpeechFailure(ctx, failure);
    return r;
}

// Speaks one text in two steps: the speech program writes a wave, then the line plays it. An empty
// text is a success without either step.
int SpeakTextOnLine(LineContext* ctx, ScriptLine& line, int modeFlags, std::string_view text, uint32_t mask) {
    if (text.empty()) return 0;
    char name[32];
    // The line number in the name keeps lines that speak at the same time from overwriting each
    // other's wave.
    std::snprintf(name, sizeof name, "TtsTMP%02dA.wav", ctx->lineNumber);
    const std::string wave = DataFilePath(platform::kTempFolderName, name);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(wave).parent_path(), ec);
    // A failed or aborted run returns its own result, and nothing is played.
    if (int r = RunSpeechProgram(ctx, text, wave, kSpeechToFile)) return r;
    int r = 0;
    // 44 bytes is the size of a plain PCM wave header, so a file no longer than that has no sound
    // to play and the result stays 0.
    if (std::filesystem::exists(wave, ec) && std::filesystem::file_size(wave, ec) > 44)
        r = line.Play(modeFlags | kPlayModeStopAtEnd, wave, mask, 0);
    std::filesystem::remove(wave, ec);
    return r;
}

}  // namespace voice

namespace voice {

namespace {

// Digits, Latin letters with their accented forms, and Cyrillic. ReadSpeechChunk uses this to
// decide whether a line broken off by a ruler needs a full stop.
bool IsLetterOrDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= 0x0400 && c <= 0x04FF) ||
           (c >= 0x00C0 && c <= 0x024F);
}

// A line made only of blanks and ruler characters, such as "-----" or "=====", has nothing to
// speak.
bool HasSpeakableText(const std::u16string& line) {
    for (char16_t c : line)
        if (c > 32 && c != u'+' && c != u'-' && c != u':' && c != u'=' && c != u'~') return true;
    return false;
}

// Moves the first `count` characters of the carry-over to the chunk (after a blank).
void Move(std::u16string& chunk, std::u16string& carry, size_t count) {
    // A count beyond the end takes all that is left, so callers may pass an upper bound.
    count = std::min(count, carry.size());
    if (count == 0) return;
    if (!chunk.empty()) chunk += u' ';
    chunk += carry.substr(0, count);
    carry.erase(0, count);
    while (!carry.empty() && carry.front() == u' ') carry.erase(0, 1);
}

bool EndsSentence(const std::u16string& chunk) {
    // One blank at the end is ignored; a full stop or semicolon before it ends the sentence.
    size_t n = chunk.size();
    if (n && chunk[n - 1] == u' ') --n;
    return n && (chunk[n - 1] == u'.' || chunk[n - 1] == u';');
}

// kReadOn means the carry-over is used up and another line may be added; kReturn means the chunk
// is ready and the carry-over keeps what is left for the next one.
enum class Cut { kReadOn, kReturn };

// Cuts the carry-over into the chunk by the sentence rules.
Cut CutCarry(std::u16string& chunk, std::u16string& carry, size_t T) {
    // T is the target length and the limits are fractions of it. For T = 80 they are T/3 = 26, T/2
    // = 40, 2T/3 = 53, 3T/4 = 60, 5T/4 = 100 and 3T/2 = 120. Every pass returns or moves at least
    // one character, so the loop ends.
    while (!carry.empty()) {
        const size_t n = chunk.size(), c = carry.size(), b = n + c;
        // Too little text to be worth a chunk: all of it is taken and another line is read.
        if (b < T / 3) {
            Move(chunk, carry, c);
            return Cut::kReadOn;
        }
        // The chunk is already long, or long enough and at the end of a sentence, so the
        // carry-over waits for the next chunk.
        if (n > 5 * T / 4) return Cut::kReturn;
        if (n > 3 * T / 4 && EndsSentence(chunk)) return Cut::kReturn;
        // A line ending in a semicolon is taken whole whatever its length; one ending in a full
        // stop only when the joined text stays below 3T/2.
        if (carry.back() == u';' || (carry.back() == u'.' && b + 2 < 3 * T / 2)) {
            Move(chunk, carry, c);
            return Cut::kReadOn;
        }
        if (b > T / 2) {
            // Cuts after the first full sentence. With T = 80, an empty chunk and the stop at 69,
            // 70 characters move; that is over 53, so the chunk is returned. A shorter sentence
            // stays in the chunk and the loop looks for the next one.
            const size_t stop = carry.find(u". ");
            if (stop != std::u16string::npos && n + stop + 2 < 3 * T / 2) {
                Move(chunk, carry, stop + 1);
                if (chunk.size() > 2 * T / 3) return Cut::kReturn;
                continue;
            }
            // Commas and semicolons are weaker breaks, tried only when no sentence end is in reach
            // and there is more text.
            if (b > 3 * T / 4) {
                const size_t comma = carry.find(u", ");
                if (comma != std::u16string::npos && n + comma + 2 < 3 * T / 2) {
                    Move(chunk, carry, comma + 1);
                    if (chunk.size() > 2 * T / 3) return Cut::kReturn;
                    continue;
                }
                const size_t semi = carry.find(u';');
                if (semi != std::u16string::npos && n + semi + 2 < 3 * T / 2) {
                    Move(chunk, carry, semi + 1);
                    if (chunk.size() > T) return Cut::kReturn;
                    continue;
                }
            }
        }
        if (b + 2 < 3 * T / 2) {
            Move(chunk, carry, c);
            return Cut::kReadOn;
        }
        // No punctuation helped, so text moves one word at a time until the chunk passes T. When
        // no blank is in reach, the word itself is cut and the chunk grows to 2T at most.
        const size_t blank = carry.find(u' ');
        if (blank != std::u16string::npos && n + blank + 2 < 3 * T / 2)
            Move(chunk, carry, blank + 1);
        else
            Move(chunk, carry, 2 * T > n + 1 ? 2 * T - n - 1 : 1);
        if (chunk.size() > T) return Cut::kReturn;
    }
    return Cut::kReadOn;
}

}  // namespace

bool SpeechTextReader::Open(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::string bytes;
    char buf[8192];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    std::fclose(f);
    // The bytes FF FE at the start mark little-endian UTF-16. Other files are taken as UTF-8 when
    // they are valid UTF-8, and as code page 1251 otherwise.
    wide_ = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE;
    if (wide_) {
        text_.clear();
        // Pairs are joined low byte first, after the mark; an odd last byte is dropped.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text_ += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
    } else {
        text_ = platform::Utf8ToUtf16(platform::IsUtf8(bytes) ? bytes : platform::Cp1251ToUtf8(bytes));
    }
    pos_ = 0;
    return true;
}

bool SpeechTextReader::NextLine(std::u16string& line) {
    if (pos_ >= text_.size()) return false;
    size_t end = text_.find(u'\n', pos_);
    if (end == std::u16string::npos) end = text_.size();
    // An overlong line is cut here, and its rest is skipped because the position moves past the
    // line end. A carriage return stays in the line and is stripped by ReadSpeechChunk.
    line = text_.substr(pos_, std::min<size_t>(end - pos_, 40959));
    pos_ = end + 1;
    return true;
}

// Builds the next piece to speak from the carry-over and further lines. The caller keeps the
// carry-over between calls on one reader; an empty result means the text is finished.
std::u16string ReadSpeechChunk(SpeechTextReader& reader, std::u16string& carry, size_t T) {
    std::u16string chunk;
    if (carry.size() < T) {
        chunk = std::exchange(carry, {});
        if (chunk.size() > T) return chunk;
    } else if (CutCarry(chunk, carry, T) == Cut::kReturn) {
        return chunk;
    }
    std::u16string line;
    while (reader.NextLine(line)) {
        while (!line.empty() && line.back() <= 32) line.pop_back();
        if (line.empty()) continue;
        if (!HasSpeakableText(line)) {
            // A ruler under a heading ends the sentence: "News" followed by "-----" becomes
            // "News.", so it does not run into the next line.
            if (!chunk.empty() && IsLetterOrDigit(chunk.back())) chunk += u'.';
            continue;
        }
        // The carry-over is empty here, because kReadOn is returned only when nothing is left of
        // it, so no text is overwritten.
        carry = line;
        if (CutCarry(chunk, carry, T) == Cut::kReturn) return chunk;
    }
    Move(chunk, carry, carry.size());
    return chunk;
}

// Speaks a long file in pieces with two waves in turn: while the line plays one, a worker thread
// writes the next. The first piece is made on the line thread before any worker exists, and the
// last is played after the loop.
int SpeakTextFile(LineContext* ctx, ScriptLine& line, int modeFlags, const std::string& path, uint32_t mask) {
    SpeechTextReader reader;
    if (!reader.Open(path)) {
        ctx->sessionLog.errorFile = path;
        ctx->session.resultCode = kResultSpeechFile;
        return 1;
    }
    const bool shortChunks = (ReadSetting(ctx, [](const LineSettings& s) { return s.ttsOptions; }) & 0x10) != 0;
    char name[32];
    std::string files[2];
    for (int i = 0; i < 2; ++i) {
        std::snprintf(name, sizeof name, "TtsTMP%02d%c.wav", ctx->lineNumber, i ? 'B' : 'A');
        files[i] = DataFilePath(platform::kTempFolderName, name);
    }
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(files[0]).parent_path(), ec);
    std::u16string carry;
    // Nothing is heard until this piece is ready, so a small target keeps the opening silence
    // short.
    std::u16string chunk = ReadSpeechChunk(reader, carry, shortChunks ? 72 : 80);
    if (chunk.empty()) return 0;
    if (int r = RunSpeechProgram(ctx, platform::Utf16ToUtf8(chunk), files[0], kSpeechToFile)) return r;

    int current = 0;
    int chunks = 1;
    std::thread worker;
    int workerResult = 0;
    SpeechFailure workerFailure;  // the line thread notes it in the session when it ends the speech
    // Must run before every return once a worker was started: destroying or reassigning a thread
    // that is still joinable ends the whole process.
    auto join = [&] {
        if (worker.joinable()) worker.join();
    };
    // The worker's result once it is joined; its failure is the session's.
    auto joinedResult = [&] {
        // The join comes first because the worker writes both the result and the failure without a
        // lock.
        join();
        if (workerResult != 0) NoteSpeechFailure(ctx, workerFailure);
        return workerResult;
    };
    // These bits belong to the end of the whole speech. With modeFlags 0x71 and several pieces,
    // the first is played with 0x31, those between with 0 and the last with 0x40; a single piece
    // gets 0x71 unchanged.
    const int endFlags = modeFlags & (0x40 | 0x8000);
    for (;;) {
        // The target grows from 168 for the second piece to 384 from the third on, so long texts
        // have fewer seams. The short-chunk option holds it at 84.
        std::u16string next = ReadSpeechChunk(reader, carry, shortChunks ? 84 : (chunks >= 2 ? 384 : 168));
        if (next.empty()) break;
        ++chunks;
        // The previous worker wrote the wave about to be played, so it must have finished, and
        // finished well, before playback starts.
        if (int r = joinedResult(); r != 0) return r;
        const int other = 1 - current;
        // Text and file name are copied into the thread, because the worker outlives this pass of
        // the loop. The result and failure are shared by reference and stay valid, since it is
        // joined before the function returns.
        worker = std::thread([&, text = platform::Utf16ToUtf8(next), out = files[other]] {
            workerResult = RunSpeechProgram(ctx, text, out, kSpeechToFile, workerFailure);
        });
        const int flags = chunks == 2 ? (modeFlags & ~endFlags) : 0;
        int r = line.Play(flags, files[current], mask, 0);
        std::filesystem::remove(files[current], ec);
        if (r != 0) {
            // Playback was broken off. The worker may still be writing the other wave, so that
            // file can be removed only after the join.
            join();
            std::filesystem::remove(files[other], ec);
            return r;
        }
        current = other;
    }
    if (int r = joinedResult(); r != 0) return r;
    int r = 0;
    // When the last wave is missing nothing is played, and the result stays 0.
    if (std::filesystem::exists(files[current], ec))
        r = line.Play(chunks == 1 ? modeFlags : endFlags, files[current], mask, 0);
    std::filesystem::remove(files[current], ec);
    return r;
}

// The source may be a recorded file, a text file or the text itself. With speech off it goes to
// the line's player whatever it is.
int PlayOrSpeakFile(LineContext* ctx, ScriptLine& line, int modeFlags, const std::string& source, uint32_t mask) {
    if (MessageFileKind(source) == 1 || !SpeechOn(ctx)) return line.Play(modeFlags, source, mask, 0);
    if (ctx->script) ctx->script->spokenItem = source;
    // The name must be longer than the extension, so a source of just ".txt" is spoken as text.
    if (source.size() > 4 && platform::Cp1251LowerText(source.substr(source.size() - 4)) == ".txt")
        return SpeakTextFile(ctx, line, modeFlags, source, mask);
    return SpeakTextOnLine(ctx, line, modeFlags, ExpandSpeechTemplate(ctx, source, 520, CallSpeechFields(ctx)), mask);
}

}  // namespace voice
