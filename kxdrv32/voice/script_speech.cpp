// Speech on the line: speech keywords, the speech program kxsapi started from an argument vector
// (the text is one argument, so no caller text can become an option or a command), its time-out,
// and the wave file it writes played on the line.
#include "kxdrv32/voice/script_speech.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <thread>

#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/core/settings/engine_settings.h"
#include "kxdrv32/voice/script_engine.h"
#include "kxdrv32/voice/script_line.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/data_folders.h"
#include "platform/process/process.h"
#include "speech/kxsapi/speaker_result.h"

namespace voice {

namespace {

constexpr int kPlayModeStopAtEnd = 0x40;
constexpr int kPortAbortResult = -9999;

bool StartsNoCase(std::string_view text, std::string_view name) {
    if (text.size() < name.size()) return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

std::tm TmOf(const platform::LocalTime& t) {
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    tm.tm_isdst = -1;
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
    const bool dayInPicture = picture.find('d') != std::string_view::npos;
    std::string out;
    for (size_t i = 0; i < picture.size();) {
        const char c = picture[i];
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
            num(n <= 2 ? tm.tm_year % 100 : tm.tm_year + 1900, n <= 2);
            break;
        case 'h':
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

std::string FormatDigitGroups(std::string_view number, std::string_view pattern) {
    std::string digits;
    for (char c : number) {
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
        pos = digits.size() - total;
        out = digits.substr(0, pos);
    } else {
        // Fewer digits: the groups are taken from the end of the pattern.
        while (!groups.empty() && total - groups.front() >= static_cast<int>(digits.size())) {
            total -= groups.front();
            groups.erase(groups.begin());
        }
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

std::string ExpandSpeechTemplate(LineContext* ctx, std::string_view text, size_t outLength, const SpeechFields& f) {
    static const char* const kEnglishDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                               "Thursday", "Friday", "Saturday"};
    const size_t limit = outLength ? outLength - 1 : 0;
    std::string out;
    auto phone = [&] {
        std::string grouped = FormatDigitGroups(f.number, f.pattern);
        return grouped.empty() ? NoNumber(ctx) : grouped;
    };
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
        if (StartsNoCase(rest, "phone")) {
            used = 5;
            value = phone();
        } else if (StartsNoCase(rest, "name")) {
            used = 4;
            value = !f.company.empty() ? f.company : f.name;
        } else if (StartsNoCase(rest, "np")) {
            used = 2;
            value = np();
        } else if (StartsNoCase(rest, "note")) {
            used = 4;
            value = f.notes;
        } else if (StartsNoCase(rest, "nnp")) {
            used = 3;
            value = !f.notes.empty() ? f.notes : np();
        } else if (StartsNoCase(rest, "time")) {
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
        } else if (StartsNoCase(rest, "etime")) {
            used = 5;
            if (f.time) {
                const int h = f.time->hour % 12 == 0 ? 12 : f.time->hour % 12;
                const char* half = f.time->hour < 12 ? "AM" : "PM";
                char buf[24];
                if (f.time->minute == 0)
                    std::snprintf(buf, sizeof buf, "%d %s", h, half);
                else
                    std::snprintf(buf, sizeof buf, "%d:%02d %s", h, f.time->minute, half);
                value = buf;
            }
        } else if (StartsNoCase(rest, "dweek")) {
            used = 5;
            if (f.time) value = FormatPicture("dddd", *f.time);
        } else if (StartsNoCase(rest, "edweek")) {
            used = 6;
            if (f.time) value = kEnglishDays[TmOf(*f.time).tm_wday];
        } else if (StartsNoCase(rest, "date")) {
            auto pic = picture(4);
            if (f.time) value = FormatPicture(pic ? *pic : "d MMMM", *f.time);
        } else {
            out += '%';
            continue;
        }
        out += value;
        i += used;
    }
    return platform::Utf8CutToChars(out, limit);
}

SpeechFields CallSpeechFields(LineContext* ctx) {
    SpeechFields f;
    const ScriptState* s = ctx->script;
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
    f.pattern = digits > sum ? group2 : group;
    f.time = platform::LocalTimeNow();
    return f;
}

bool SpeechOn(LineContext* ctx) {
    return (ReadSetting(ctx, [](const LineSettings& s) { return s.ttsOptions; }) & 0x2) != 0;
}

int RunSpeechProgram(LineContext* ctx, std::string_view textOrFile, const std::string& outWave, int flags) {
    std::string argument;
    for (char c : textOrFile)
        if (c != '"') argument += c;
    const int32_t options = ReadSetting(ctx, [](const LineSettings& s) { return s.ttsOptions; });
    const bool log = (ReadSetting(ctx, [](const LineSettings& s) { return s.fullProtocol; }) & 1) != 0;
    size_t size = argument.size();
    std::vector<std::string> argv = {ProgramFilePath("kxsapi"), "/#:" + std::to_string(ctx->lineNumber)};
    if (flags & kSpeechTextFile) {
        std::error_code ec;
        if (!std::filesystem::exists(argument, ec)) {
            ctx->sessionLog.errorFile = argument;
            ctx->session.resultCode = kResultSpeechFile;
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
        std::filesystem::remove(outWave, ec);
        argv.push_back("/f:" + outWave);
        factorMs = 200;
    }
    argv.push_back(argument);
    if (log) LogText(ctx, "!TTS: " + argument);
    platform::Process speaker;
    if (int err = speaker.Start(argv)) {
        if (log) LogText(ctx, "!TTS Error: " + std::to_string(platform::WindowsErrorCode(err)));
        ctx->session.resultCode = kResultSpeechFailed;
        return 1;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds((size + 20) * factorMs);
    int status = 0;
    for (;;) {
        if (speaker.Wait(55, &status)) break;
        if (ctx->requestWord.load() != kRequestNone || ctx->stopRequest.load() != 0) {
            speaker.End(500);
            return kPortAbortResult;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            speaker.End(500);
            if (log) LogText(ctx, "!TTS: Timeout - terminated");
            ctx->session.resultCode = kResultSpeechFailed;
            return 1;
        }
    }
    const int32_t result = SpeakerResultOfExitStatus(status);
    if (result != kTtsOk) {
        if (log) LogText(ctx, "!TTS Error: " + std::to_string(result));
        ctx->session.resultCode = kResultSpeechFailed;
        return 1;
    }
    if (log) LogText(ctx, "!TTS Stopped, ExitCode: 0 (0)");
    return 0;
}

int SpeakTextOnLine(LineContext* ctx, ScriptLine& line, int modeFlags, std::string_view text, uint32_t mask) {
    if (text.empty()) return 0;
    char name[32];
    std::snprintf(name, sizeof name, "TtsTMP%02dA.wav", ctx->lineNumber);
    const std::string wave = DataFilePath(platform::kTempFolderName, name);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(wave).parent_path(), ec);
    if (int r = RunSpeechProgram(ctx, text, wave, kSpeechToFile)) return r;
    int r = 0;
    if (std::filesystem::exists(wave, ec) && std::filesystem::file_size(wave, ec) > 44)
        r = line.Play(modeFlags | kPlayModeStopAtEnd, wave, mask, 0);
    std::filesystem::remove(wave, ec);
    return r;
}

}  // namespace voice
