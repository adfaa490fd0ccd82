/*
 * Turns UTF-8 text into PDF literal strings and literal strings back into UTF-8. On the way out,
 * text is split into characters, then into UTF-16 units where it is not plain ASCII, and each byte
 * passes through one escaping routine. On the way in, the escapes are undone first and the leading
 * bytes of the result then choose between UTF-16 and Windows-1251; only the older raw form is
 * recognised before unescaping. Nothing is kept between calls, and malformed input yields
 * replacement characters or a shorter text, not an error.
 */
#include "kxcore32/tiffpdf/pdf_strings.h"

#include <stdint.h>

#include <cstdio>

#include "platform/codepage/codepage.h"

namespace kxcore32::pdf {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Octal escapes have all three digits, so a digit that follows in the text cannot be taken into
// the escape: byte 10 and then "5" becomes \0125, which reads back as \012 and "5".
void AppendEscaped(std::string* out, uint8_t byte) {
    if (byte == '(' || byte == ')' || byte == '\\') {
        out->push_back('\\');
        out->push_back(char(byte));
    } else if (byte < 32 || byte >= 127) {
        char octal[5];
        std::snprintf(octal, sizeof octal, "\\%.3o", unsigned(byte));
        out->append(octal);
    } else {
        out->push_back(char(byte));
    }
}

// The next character of UTF-8 text; `at` moves past it. A byte that starts no valid sequence is
// one replacement character.
char32_t NextCharacter(std::string_view text, size_t* at) {
    auto byte = [&](size_t i) { return uint8_t(text[i]); };
    uint8_t lead = byte(*at);
    // The lead byte's top bits give the length of the sequence; 0 marks a continuation byte or a
    // value from 0xF8 up, neither of which can start one.
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (length == 1) {
        ++*at;
        return lead;
    }
    if (length == 0 || *at + length > text.size()) {
        ++*at;
        return kReplacement;
    }
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F and 0x07 for lengths 2, 3 and
    // 4.
    char32_t c = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(*at + i) & 0xC0) != 0x80) {
            // Only the lead byte is skipped, so a good character right after a broken sequence is
            // still read.
            ++*at;
            return kReplacement;
        }
        c = (c << 6) | (byte(*at + i) & 0x3F);
    }
    *at += length;
    static constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms, surrogates and values past U+10FFFF. C0 80, for example, decodes to
    // 0, below the 0x80 that two bytes must reach. The whole sequence has been passed by now, so
    // it gives one replacement, not one for each byte.
    if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kReplacement;
    return c;
}

void AppendUtf8(std::string* out, char32_t c) {
    if (c < 0x80) {
        out->push_back(char(c));
    } else if (c < 0x800) {
        out->push_back(char(0xC0 | (c >> 6)));
        out->push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out->push_back(char(0xE0 | (c >> 12)));
        out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(char(0x80 | (c & 0x3F)));
    } else {
        out->push_back(char(0xF0 | (c >> 18)));
        out->push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(char(0x80 | (c & 0x3F)));
    }
}

// UTF-16 units to UTF-8, pairing surrogates; at most `maxCharacters` characters.
template <typename NextUnit>
std::string Utf16ToUtf8(NextUnit next, size_t maxCharacters) {
    std::string out;
    uint32_t unit;
    for (size_t count = 0; count < maxCharacters && next(&unit);) {
        char32_t c = unit;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            uint32_t low;
            if (!next(&low)) break;
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The pair counts as one
            // character towards the limit.
            c = (low >= 0xDC00 && low <= 0xDFFF) ? 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00) : kReplacement;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            c = kReplacement;
        }
        AppendUtf8(&out, c);
        ++count;
    }
    return out;
}

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

// The bytes of a literal string from just after its "(" up to its closing ")" (or `end`).
std::string LiteralBytes(const char* p, const char* end) {
    std::string bytes;
    // Unescaped brackets may nest. Inner ones are kept as text and only a ")" at depth 0 ends the
    // string, so "a(b)c)" yields "a(b)c".
    int depth = 0;
    while (p < end) {
        char c = *p++;
        if (c == ')') {
            if (depth == 0) break;
            --depth;
        } else if (c == '(') {
            ++depth;
        } else if (c == '\\' && p < end) {
            char e = *p++;
            if (IsOctal(e)) {
                unsigned value = unsigned(e - '0');
                // An escape takes one to three octal digits. Three can exceed a byte, and the high
                // bits are dropped: \777 is 511 and becomes 255.
                for (int i = 0; i < 2 && p < end && IsOctal(*p); ++i) value = value * 8 + unsigned(*p++ - '0');
                bytes.push_back(char(value & 0xFF));
                continue;
            }
            switch (e) {
            case 'n': bytes.push_back('\n'); break;
            case 'r': bytes.push_back('\r'); break;
            case 't': bytes.push_back('\t'); break;
            case 'b': bytes.push_back('\b'); break;
            case 'f': bytes.push_back('\f'); break;
            // A backslash before a line end joins the two lines and adds no byte; CR LF counts as
            // one line end.
            case '\r':
                if (p < end && *p == '\n') ++p;
                break;
            case '\n': break;
            default: bytes.push_back(e);
            }
            continue;
        }
        bytes.push_back(c);
    }
    return bytes;
}

}  // namespace

std::string PlainString(std::string_view bytes) {
    std::string out = "(";
    for (char c : bytes) AppendEscaped(&out, uint8_t(c));
    out.push_back(')');
    return out;
}

std::string TextString(std::string_view utf8) {
    bool ascii = true;
    for (char c : utf8) ascii = ascii && uint8_t(c) < 0x80;
    if (ascii) return PlainString(utf8);
    std::string out = "(";
    // The mark and the units are escaped byte by byte, because half of a unit can look like PDF
    // syntax: U+0428 is 04 28, and 28 is "(", so it is written as \004\(.
    AppendEscaped(&out, 0xFE);
    AppendEscaped(&out, 0xFF);
    auto unit = [&](uint32_t u) {
        AppendEscaped(&out, uint8_t(u >> 8));
        AppendEscaped(&out, uint8_t(u));
    };
    for (size_t at = 0; at < utf8.size();) {
        char32_t c = NextCharacter(utf8, &at);
        if (c >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give D83D and lower ten bits
            // 0x200 give DE00.
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            unit(uint32_t(c));
        }
    }
    out.push_back(')');
    return out;
}

// Steps by whole characters, so a valid sequence is not split. The result is a view into the
// caller's text and lives no longer than that text.
std::string_view CutCharacters(std::string_view utf8, size_t maxCharacters) {
    size_t at = 0;
    for (size_t count = 0; count < maxCharacters && at < utf8.size(); ++count) NextCharacter(utf8, &at);
    return utf8.substr(0, at);
}

std::string ReadStringText(const char* text, const char* end, size_t maxCharacters) {
    if (text >= end || *text != '(') return {};
    const char* p = text + 1;
    if (end - p >= 2 && uint8_t(p[0]) == 0xFF && uint8_t(p[1]) == 0xFE) {
        // The older writer's form: raw little-endian units, no escapes.
        p += 2;
        return Utf16ToUtf8(
            [&](uint32_t* unit) {
                if (end - p < 2) return false;
                uint32_t u = uint8_t(p[0]) | (uint32_t(uint8_t(p[1])) << 8);
                // The closing ")" is a single byte, so it is read together with the byte after it:
                // 29 00 gives 0x0029 and 29 0D, a bracket and a CR, gives 0x0D29.
                if (u == 0 || u == 0x0029 || u == 0x0D29) return false;
                p += 2;
                *unit = u;
                return true;
            },
            maxCharacters);
    }
    std::string bytes = LiteralBytes(p, end);
    // The mark is looked for after unescaping because TextString writes it as \376\377.
    const bool bigEndian = bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFE && uint8_t(bytes[1]) == 0xFF;
    // Little-endian units behind escapes: the older form as another program would write it.
    const bool littleEndian = bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE;
    if (bigEndian || littleEndian) {
        size_t at = 2;
        return Utf16ToUtf8(
            [&](uint32_t* unit) {
                // `at` starts at 2 and moves only after this check, so the subtraction cannot
                // wrap. An odd last byte is dropped.
                if (bytes.size() - at < 2) return false;
                const uint32_t first = uint8_t(bytes[at]), second = uint8_t(bytes[at + 1]);
                *unit = bigEndian ? (first << 8) | second : first | (second << 8);
                at += 2;
                return true;
            },
            maxCharacters);
    }
    std::string utf8 = platform::Cp1251ToUtf8(bytes);
    return std::string(CutCharacters(utf8, maxCharacters));
}

}  // namespace kxcore32::pdf
