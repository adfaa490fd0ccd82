/*
 * Works out where a converted job is stored and under what name. ReadSendSettings supplies the
 * folder and the naming bits, CleanTitle makes the title fit for a file name, OutputBaseName joins
 * title, date and stamp, and PublishOutputFile claims the name on disk. The nameFormat bits steer
 * the naming steps, so CleanTitle and OutputBaseName must be given the same settings.
 */
#include "companions/prnbridge32/output_names.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "client/common/ini_file.h"
#include "client/common/paths.h"
#include "platform/codepage/codepage.h"

namespace prnbridge32 {
namespace {

constexpr size_t kMaxPathChars = 255;
// Room in one file name (255 bytes on Linux) for the date part, a number and ".tif".
constexpr size_t kMaxTitleBytes = 160;

bool IsSeparator(char c) { return c == '\\' || c == '/' || c == ':' || c == '-'; }

// Scans backwards for the last separator or a quoted part. The first quote met cuts off itself and
// what follows, the second ends the scan: both Print "my file.doc" and Print "C:\my file.doc" give
// my file.doc. A dash separates too, so "Report-2024" gives "2024". The character at index 0 is
// not examined.
std::string LastPart(const std::string& title) {
    std::string t = title;
    bool quoteSeen = false;
    for (size_t i = t.size(); i-- > 1;) {
        const char c = t[i];
        if (c == '"' && !quoteSeen) {
            quoteSeen = true;
            t.resize(i);
            continue;
        }
        if (c == '"' || IsSeparator(c)) {
            size_t start = i + 1;
            if (c != '"')
                while (start < t.size() && t[start] == ' ') ++start;
            return t.substr(start);
        }
    }
    return t;
}

}  // namespace

SendSettings ReadSendSettings(const kx::TIniFile& settings, const std::string& dataFolder) {
    SendSettings s;
    s.sendPath = platform::Utf8CutToChars(settings.ReadString("Send", "SendPath", ""), kMaxPathChars);
    if (s.sendPath.empty()) s.sendPath = dataFolder + "Out/";
    // File names are appended to sendPath directly, so it must end in a separator.
    s.sendPath = kx::IncludeTrailingBackslash(s.sendPath);
    std::string full = settings.ReadString("Send", "FullPage", "YES");
    std::transform(full.begin(), full.end(), full.begin(), [](unsigned char c) { return std::toupper(c); });
    // YES in any letter case or a value starting with 1 turns full pages on; other values turn
    // them off.
    s.fullPage = full == "YES" || full.starts_with("1");
    s.nameFormat = settings.ReadInteger("Send", "PrintFileNameFormat", 0);
    s.nameSubstrs = platform::Utf8CutToChars(settings.ReadString("Send", "PrintFileNameSubstrs", ""), 255);
    s.dateFormat = platform::Utf8CutToChars(settings.ReadString("Send", "DateFormat", "dd-MM-yyyy"), 63);
    // The formatted date becomes part of a file name, so dd/MM/yyyy turns into dd-MM-yyyy. The
    // test for zero is needed because strchr also finds the terminator.
    for (char& c : s.dateFormat)
        if (std::strchr("\\/:><*?|\"'", c) && c != '\0') c = '-';
    return s;
}

std::string CleanTitle(std::string t, const SendSettings& settings) {
    if (!(settings.nameFormat & kNameTitle)) return {};
    for (size_t start = 0; start < settings.nameSubstrs.size();) {
        size_t end = settings.nameSubstrs.find(':', start);
        if (end == std::string::npos) end = settings.nameSubstrs.size();
        const std::string item = settings.nameSubstrs.substr(start, end - start);
        // An empty item ends the list, so "a::b" removes only "a". It must not reach the loop
        // below: find would match an empty text at position 0 forever.
        if (item.empty()) break;
        // Searching again from the start also removes text that only joins up through a removal:
        // taking "ab" out of "aabb" leaves nothing.
        for (size_t at; (at = t.find(item)) != std::string::npos;) t.erase(at, item.size());
        start = end + 1;
    }
    if (settings.nameFormat & kNameTitleLastPart) {
        t = LastPart(t);
        // The extension is cut only together with kNameTitleLastPart. "a.tar.gz" becomes "a.tar",
        // while a name whose only dot comes first, such as ".profile", stays whole.
        if (settings.nameFormat & kNameCutExtension) {
            const size_t dot = t.rfind('.');
            if (dot != std::string::npos && dot > 0) t.resize(dot);
        }
    }
    t = platform::Utf8CutToChars(t, 256);
    // Replacing comes after the last part is taken, because the separators LastPart looks for are
    // among the characters replaced here. Bytes of multi-byte UTF-8 characters are not touched.
    for (char& c : t) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 1 && u <= 31) c = ' ';
        else if (std::strchr(":<>/\\|*?", c)) c = '_';
        else if (c == '"') c = '\'';
    }
    return t;
}

std::string OutputBaseName(const std::string& title, const SendSettings& s, const std::string& dateText,
                           uint32_t stamp) {
    std::string t = title;
    // A long send path leaves less room for the title; one of 255 bytes or more leaves none, and
    // the name then falls back to the date and stamp.
    const size_t room = kMaxPathChars > s.sendPath.size() ? kMaxPathChars - s.sendPath.size() : 0;
    t = platform::Utf8CutToChars(t, room);
    while (t.size() > kMaxTitleBytes) t = platform::Utf8CutToChars(t, t.size() / 2 + kMaxTitleBytes / 2);
    const std::string date = "{" + dateText + "}";
    const bool withTitle = (s.nameFormat & kNameTitle) && !t.empty();
    // Without numbering, the stamp is always part of the name. For title Report, date 01-02-2024
    // and stamp 0x1A2B the results are "Report {01-02-2024} (1A2B)", "{01-02-2024} (1A2B)",
    // "Report (1A2B)" or just "1A2B".
    if (!(s.nameFormat & kNameNumbered)) {
        if ((s.nameFormat & kNameTitle) && (s.nameFormat & kNameDate) && withTitle)
            return t + " " + date + " (" + StampName(stamp) + ")";
        if ((s.nameFormat & kNameDate) && t.empty()) return date + " (" + StampName(stamp) + ")";
        if (withTitle) return t + " (" + StampName(stamp) + ")";
        return StampName(stamp);
    }
    // With numbering the stamp is left out, so jobs may well share a name; PublishOutputFile then
    // adds the number.
    std::string name = withTitle ? t : "";
    if (s.nameFormat & kNameDate) name += (name.empty() ? "" : " ") + date;
    // Neither title nor date: a hidden ".tif" would be no name at all.
    return name.empty() ? StampName(stamp) : name;
}

std::string StampName(uint32_t stamp) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", stamp);
    return text;
}

long NextFileNumber(const std::string& folder, const std::string& base) {
    long largest = 0;
    const std::string prefix = base + " (";
    std::error_code error;
    // With the error code, a folder that cannot be opened yields no entries instead of an
    // exception, and the answer is 2.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix)) continue;
        // The base may contain a bracket itself, so the last one is taken. Gaps are not reused:
        // with (2) and (7) present the next number is 8. The cap keeps a very long number from
        // overflowing.
        const size_t open = name.rfind('(');
        long n = 0;
        for (size_t i = open + 1; i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])); ++i)
            n = std::min(n * 10 + (name[i] - '0'), 1000000000L);
        largest = std::max(largest, n);
    }
    return largest > 0 ? largest + 1 : 2;
}

std::string PublishOutputFile(const std::string& temporary, const std::string& folder, const std::string& base,
                              bool numbered, std::string* error) {
    std::string target = folder + base + ".tif";
    long number = 0;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        if (attempt > 0) {
            // The plain name is tried first. The second attempt picks the starting number, by a
            // folder scan only when numbered is set, and later attempts just count up.
            number = attempt == 1 ? (numbered ? NextFileNumber(folder, base) : 2) : number + 1;
            target = folder + base + " (" + std::to_string(number) + ").tif";
        }
        // A hard link never replaces a file: an existing name, even one made a moment ago by
        // another job, moves us on to the next number.
        if (link(temporary.c_str(), target.c_str()) == 0) {
            // Both names refer to the same finished file at this point, so removing the temporary
            // one leaves the target complete.
            unlink(temporary.c_str());
            return target;
        }
        // A file system without hard links: the rename that refuses to replace.
        if ((errno == EPERM || errno == EOPNOTSUPP) &&
            renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
            return target;
        // errno comes from whichever call failed last. EEXIST from either means the name is taken
        // and the next number is tried; other errors would come back for every name, so they end
        // the search.
        if (errno != EEXIST) {
            if (error) *error = "cannot create " + target + ": " + std::strerror(errno);
            return {};
        }
    }
    if (error) *error = "no free name for " + folder + base + ".tif";
    return {};
}

}  // namespace prnbridge32
