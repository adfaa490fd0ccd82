// Numbers, digit strings and times as Russian words, put together as .mix lists of the service
// folder's word files, and the announcement of a retrieved message before it plays.
#include "kxdrv32/voice/spoken_numbers.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/session/session_end.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/core/settings/engine_settings.h"
#include "kxdrv32/voice/script_line.h"
#include "kxdrv32/voice/script_program.h"
#include "kxdrv32/voice/script_speech.h"
#include "kxdrv32/voice/voice_events.h"
#include "platform/clock/clock.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/data_folders.h"

namespace voice {

const char* const kDayOfWeekFiles[7] = {"воскресенье.wav", "понедельник.wav", "вторник.wav", "среда.wav",
                                        "четверг.wav",     "пятница.wav",     "суббота.wav"};

namespace {

const char* const kUnits[] = {"ноль", "один", "два", "три", "четыре", "пять", "шесть", "семь", "восемь", "девять"};
const char* const kTeens[] = {"десять",     "одиннадцать", "двенадцать",   "тринадцать",   "четырнадцать",
                              "пятнадцать", "шестнадцать", "семнадцать",   "восемнадцать", "девятнадцать"};
const char* const kTens[] = {"", "", "двадцать", "тридцать", "сорок", "пятьдесят", "шестьдесят", "семьдесят",
                             "восемьдесят", "девяносто"};
const char* const kHundreds[] = {"", "сто", "двести", "триста", "четыреста", "пятьсот", "шестьсот", "семьсот",
                                 "восемьсот", "девятьсот"};

// 1..999 in words; `feminine` for thousands (одна, две).
void TripleWords(int n, bool feminine, std::vector<std::string>& out) {
    if (n >= 100) out.push_back(kHundreds[n / 100]);
    n %= 100;
    if (n >= 10 && n < 20) {
        out.push_back(kTeens[n - 10]);
        return;
    }
    if (n >= 20) out.push_back(kTens[n / 10]);
    n %= 10;
    if (n == 0) return;
    if (feminine && n == 1) out.push_back("одна");
    else if (feminine && n == 2) out.push_back("две");
    else out.push_back(kUnits[n]);
}

// The form of a counted noun: 1 -> one, 2..4 -> few, else many.
const char* CountForm(int n, const char* one, const char* few, const char* many) {
    const int tens = n % 100, units = n % 10;
    if (tens >= 11 && tens <= 14) return many;
    if (units == 1) return one;
    if (units >= 2 && units <= 4) return few;
    return many;
}

constexpr int kPlayMode = 113;
constexpr uint32_t kAnnounceMask = 576;

void WriteItemRecord(LineContext* ctx) {
    if (!ctx->script || ctx->script->spokenItem.empty()) return;
    const int32_t kind = ctx->script->incomingCall ? kSessionIncoming : kSessionOutgoing;
    EndSession(ctx, 0, kind, 0x10000001);
}

std::string TempList(LineContext* ctx, const char* stem) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%02d.mix", stem, ctx->lineNumber);
    const std::string path = DataFilePath(platform::kTempFolderName, name);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::filesystem::remove(path, ec);
    return path;
}

bool ListPlayable(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec) && std::filesystem::file_size(path, ec) >= 5;
}

std::string WordFolder() { return DataFolderPath(platform::kServiceFolderName); }

}  // namespace

std::vector<std::string> SpokenWordNames() {
    std::vector<std::string> words;
    for (const char* w : kUnits) words.push_back(w);
    for (const char* w : kTeens) words.push_back(w);
    for (size_t i = 2; i < std::size(kTens); ++i) words.push_back(kTens[i]);
    for (size_t i = 1; i < std::size(kHundreds); ++i) words.push_back(kHundreds[i]);
    for (const char* w : {"одна", "две", "минус", "тысяча", "тысячи", "тысяч", "миллион", "миллиона", "миллионов",
                          "час", "часа", "часов", "минута", "минуты", "минут"})
        words.push_back(w);
    return words;
}

std::vector<std::string> NumberWords(int64_t number) {
    std::vector<std::string> out;
    if (number < 0) {
        out.push_back("минус");
        number = -number;
    }
    if (number == 0) {
        out.push_back(kUnits[0]);
        return out;
    }
    number %= 1000000000;
    const int millions = static_cast<int>(number / 1000000);
    const int thousands = static_cast<int>(number / 1000 % 1000);
    const int rest = static_cast<int>(number % 1000);
    if (millions) {
        TripleWords(millions, false, out);
        out.push_back(CountForm(millions, "миллион", "миллиона", "миллионов"));
    }
    if (thousands) {
        TripleWords(thousands, true, out);
        out.push_back(CountForm(thousands, "тысяча", "тысячи", "тысяч"));
    }
    if (rest) TripleWords(rest, false, out);
    return out;
}

std::vector<std::string> DigitStringWords(std::string_view digits, std::string_view pattern) {
    std::vector<std::string> out;
    std::string only;
    for (char c : digits)
        if (c >= '0' && c <= '9') only += c;
    std::string grouped = FormatDigitGroups(only, pattern);
    if (grouped.empty()) {
        for (char c : only) out.push_back(kUnits[c - '0']);
        return out;
    }
    size_t pos = 0;
    while (pos < grouped.size()) {
        size_t end = grouped.find(' ', pos);
        std::string group = grouped.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? grouped.size() : end + 1;
        size_t lead = 0;
        while (lead + 1 < group.size() && group[lead] == '0') {
            out.push_back(kUnits[0]);
            ++lead;
        }
        for (std::string& w : NumberWords(std::stoll(group.substr(lead)))) out.push_back(std::move(w));
    }
    return out;
}

int ParseFormatString(const std::string& outMix, const std::string& wordFolder, std::string_view pattern,
                      const std::vector<std::string>& phrases, std::string_view format) {
    std::vector<std::string> items;
    auto word = [&](const std::string& w) { items.push_back(wordFolder + w + ".wav"); };
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '%' && i + 1 < format.size() && format[i + 1] >= '0' && format[i + 1] <= '9') {
            const size_t k = static_cast<size_t>(format[++i] - '0');
            if (k < phrases.size() && !phrases[k].empty()) items.push_back(phrases[k]);
        } else if (c == '[') {
            size_t close = format.find(']', i);
            if (close == std::string_view::npos) break;
            std::string_view inside = format.substr(i + 1, close - i - 1);
            i = close;
            bool number = !inside.empty() && inside.size() <= 9;
            for (char d : inside) number = number && d >= '0' && d <= '9';
            // A number of one group is said whole; a longer digit string by the pattern's groups.
            std::vector<std::string> words = number && inside.size() <= 3 ? NumberWords(std::stoll(std::string(inside)))
                                                                          : DigitStringWords(inside, pattern);
            for (const std::string& w : words) word(w);
        } else if (c == '$' && i + 1 < format.size() && format[i + 1] == '(') {
            size_t close = format.find(')', i);
            if (close == std::string_view::npos) break;
            int h = 0, m = 0;
            std::sscanf(std::string(format.substr(i + 2, close - i - 2)).c_str(), "%d:%d", &h, &m);
            i = close;
            for (const std::string& w : NumberWords(h)) word(w);
            word(CountForm(h, "час", "часа", "часов"));
            if (m > 0) {
                std::vector<std::string> mw;
                TripleWords(m, true, mw);
                for (const std::string& w : mw) word(w);
                word(CountForm(m, "минута", "минуты", "минут"));
            }
        }
    }
    std::FILE* f = std::fopen(outMix.c_str(), "wb");
    if (!f) return -1;
    for (const std::string& item : items) std::fprintf(f, "%s\r\n", item.c_str());
    const bool ok = std::fclose(f) == 0;
    return ok ? static_cast<int>(items.size()) : -1;
}

int SpeakNumber(LineContext* ctx, ScriptLine& line, std::string_view phrase, int32_t number, std::string_view pattern) {
    const std::string list = TempList(ctx, "$$info");
    std::vector<std::string> phrases(1);
    char format[300];
    if (!phrase.empty() && phrase[0] == '%') {
        std::snprintf(format, sizeof format, "[%d]", number);
        ctx->session.description = "Digits " + std::to_string(number);
    } else if (!phrase.empty() && phrase[0] == '&') {
        const std::string digits(phrase.substr(1));
        std::snprintf(format, sizeof format, "[%s]", digits.c_str());
        ctx->session.description = "Digits " + digits;
    } else {
        phrases[0] = DataFilePath(platform::kServiceFolderName, platform::Cp1251ToUtf8(phrase));
        std::snprintf(format, sizeof format, "%%0 [%d]", number);
    }
    ParseFormatString(list, WordFolder(), pattern, phrases, format);
    if (ListPlayable(list)) {
        if (int r = line.Play(kPlayMode, list, kAnnounceMask, 0)) return r;
    } else if (!phrase.empty() && phrase[0] == '%') {
        line.StopPlaying();
    }
    WriteItemRecord(ctx);
    return 0;
}

int PlayLoggedMessage(LineContext* ctx, ScriptLine& line, const TLogRecord& record, int32_t mask,
                      int32_t& playPositionMs, bool* played, int32_t beepMs) {
    if (played) *played = false;
    if (record.Flags & kLogFlagOutgoing) return 0;
    const std::string file =
        platform::Cp1251ToUtf8(std::string_view(record.FileName, strnlen(record.FileName, sizeof record.FileName)));
    std::error_code ec;
    if (file.size() < 4 || platform::Cp1251LowerText(file.substr(file.size() - 4)) != ".wav" ||
        !std::filesystem::exists(file, ec))
        return 0;

    // The beep.
    if (beepMs < 0) beepMs = ReadSetting(ctx, [](const LineSettings& s) { return s.speakToneLen; });
    int32_t speakTone = 1900;
    {
        std::lock_guard lock(gEngine.settingsLock);
        if (gEngine.settings.speakTone > 0) speakTone = gEngine.settings.speakTone;
    }
    if (beepMs > 0) {
        line.SetToneLength(beepMs);
        if (int r = line.Play(49, "-" + std::to_string(speakTone), kMaskBusy, playPositionMs > 0 ? 0 : 0)) return r;
    }

    int r = 0;
    if (mask & 0xF) {
        const int32_t parts = (mask & kAnnounceAll) ? 0xF : mask;
        const platform::LocalTime t = WithDayOfWeek({record.Start.Year, record.Start.Month, 0, record.Start.Day,
                                                     record.Start.Hour, record.Start.Minute, record.Start.Second, 0});
        std::string digits;
        for (char c : std::string_view(record.Phone, strnlen(record.Phone, sizeof record.Phone))) {
            if (c == ']') break;
            if (c >= '0' && c <= '9') digits += c;
        }
        SpeechFields f = CallSpeechFields(ctx);
        f.number = digits;
        f.company = platform::Cp1251ToUtf8(std::string_view(record.Addressee, strnlen(record.Addressee, sizeof record.Addressee)));
        f.name.clear();
        f.notes.clear();
        f.time = t;
        if (SpeechOn(ctx)) {
            std::string tmpl;
            if (parts == 0xF) {
                tmpl = ReadSetting(ctx, [](const LineSettings& s) { return s.ttsRefrain; });
                if (tmpl.empty()) tmpl = "%DWeek, %Time, %NP";
            } else {
                if (parts & kAnnounceDay) tmpl += "%DWeek,";
                if (parts & kAnnounceNumber) tmpl += "%NP,";
                if (parts & kAnnounceTime) tmpl += "%Time,";
            }
            std::string text = ExpandSpeechTemplate(ctx, tmpl, 512, f);
            LogText(ctx, "Announcement: " + text);
            if (!text.empty()) r = SpeakTextOnLine(ctx, line, 0, text, kAnnounceMask);
        } else {
            std::vector<std::string> phrases = {DataFilePath(platform::kServiceFolderName, "num.wav"), {}};
            const std::string dayFile = DataFilePath(platform::kServiceFolderName, kDayOfWeekFiles[t.dayOfWeek]);
            const bool withDay = (parts & kAnnounceDay) && std::filesystem::exists(dayFile, ec);
            if (withDay) phrases[1] = dayFile;
            char description[160];
            std::snprintf(description, sizeof description, "Time %02d:%02d", t.hour, t.minute);
            ctx->session.description = description;
            if (digits.size() > 1) ctx->session.description += ", Phone " + digits;
            const char* day = withDay ? "%1" : "";
            char format[300] = "";
            const bool number = (parts & kAnnounceNumber) && digits.size() > 1;
            if (number && (parts & kAnnounceTime))
                std::snprintf(format, sizeof format, "%s $(%02d:%02d) %s [%s]", day, t.hour, t.minute, "%0", digits.c_str());
            else if (number)
                std::snprintf(format, sizeof format, "%s %s [%s]", day, "%0", digits.c_str());
            else if (parts & kAnnounceTime)
                std::snprintf(format, sizeof format, "%s $(%02d:%02d)", day, t.hour, t.minute);
            else
                std::snprintf(format, sizeof format, "%s", day);
            LogText(ctx, std::string("Announcement: ") + format);
            if (std::string_view(format).find_first_not_of(' ') != std::string_view::npos) {
                const std::string list = TempList(ctx, "$$time");
                ParseFormatString(list, WordFolder(), f.pattern, phrases, format);
                if (ListPlayable(list)) r = line.Play(0, list, kAnnounceMask, 0);
            }
        }
        if (r == 0) WriteItemRecord(ctx);
    }

    if (r == 0) {
        if (ctx->script) ctx->script->lastPlayedFile = file;
        r = line.Play(64, file, kAnnounceMask, playPositionMs);
    }
    if (r == 0) {
        playPositionMs = 0;
        if (played) *played = true;
        return 0;
    }
    if (r == kEventKeyCommand) {
        const int32_t heard = line.PlayedMs();
        playPositionMs = heard >= 500 ? heard - 500 : 0;
        if (played) *played = true;
        return r;
    }
    playPositionMs = 0;
    if (r == kEventLineDropped) {
        ctx->session.resultCode = 66;
        return 1;
    }
    return r;
}

}  // namespace voice
