/*
 * Cuts the body of a command line into single commands and brings each into one spelling for table
 * lookup. SplitAtCommands goes by the first character alone and keeps the text as typed, so a
 * caller normalizes each piece afterwards. The character helpers take plain char and cast it
 * before calling the C library, which must not be given negative values.
 */
#include "tools/modemsim/at_commands.h"

#include <cctype>

namespace modemsim {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
bool IsExtendedPrefix(char c) { return c == '+' || c == '#' || c == '$'; }
bool IsBasicPrefix(char c) { return c == '&' || c == '\\' || c == '%' || c == '*'; }

size_t SkipDigits(std::string_view text, size_t i) {
    while (i < text.size() && IsDigit(text[i])) ++i;
    return i;
}

}  // namespace

std::vector<std::string> SplitAtCommands(std::string_view body) {
    std::vector<std::string> commands;
    size_t i = 0;
    while (i < body.size()) {
        char c = Upper(body[i]);
        if (c == ' ' || c == ';') {
            ++i;
            continue;
        }
        size_t start = i;
        if (IsExtendedPrefix(c)) {
            bool quoted = false;
            // A ';' inside quotes belongs to the command; an unclosed quote therefore runs to the
            // end of the line.
            while (i < body.size() && (quoted || body[i] != ';')) {
                if (body[i] == '"') quoted = !quoted;
                ++i;
            }
        } else if (c == 'D') {
            i = body.size();
        } else if (c == 'S') {
            // For "S7=30E0" the index stops at '=', then at 'E', which gives "S7=30" and leaves
            // "E0" for the next pass.
            i = SkipDigits(body, i + 1);
            if (i < body.size() && body[i] == '?') {
                ++i;
            } else if (i < body.size() && body[i] == '=') {
                i = SkipDigits(body, i + 1);
            }
        } else if (IsBasicPrefix(c) && i + 1 < body.size() && IsLetter(body[i + 1])) {
            i = SkipDigits(body, i + 2);
        } else if (IsLetter(c)) {
            i = SkipDigits(body, i + 1);
            if (i < body.size() && body[i] == '?') ++i;
        } else {
            // Taking one character even here keeps the loop moving.
            ++i;
        }
        commands.emplace_back(body.substr(start, i - start));
    }
    return commands;
}

std::string NormalizeCommand(std::string_view command) {
    std::string out;
    bool quoted = false;
    for (char c : command) {
        if (c == '"') quoted = !quoted;
        if (!quoted && c == ' ') continue;
        out += quoted ? c : Upper(c);
    }
    if (out.empty() || IsExtendedPrefix(out[0]) || out[0] == 'D' || out[0] == 'S') return out;
    size_t letter = IsBasicPrefix(out[0]) ? 1 : 0;
    // "&F" has its letter at 1 and size 2, so it becomes "&F0"; "E1" is longer than its letter and
    // stays.
    if (letter < out.size() && IsLetter(out[letter]) && out.size() == letter + 1) out += '0';
    return out;
}

bool ParseDecimal(std::string_view text, int* value) {
    // Nine digits reach at most 999999999, which fits a 32-bit int, so the sum below cannot
    // overflow.
    if (text.empty() || text.size() > 9) return false;
    int v = 0;
    for (char c : text) {
        if (!IsDigit(c)) return false;
        v = v * 10 + (c - '0');
    }
    *value = v;
    return true;
}

}  // namespace modemsim
