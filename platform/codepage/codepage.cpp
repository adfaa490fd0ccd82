#include "platform/codepage/codepage.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdint>

namespace platform {
namespace {

constexpr unsigned char kUndefined1251 = 0x98;

// One converter per thread and direction: iconv descriptors carry state and are not thread-safe.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as much of `in` as it can into `out`; returns the bytes of `in` consumed.
    // Stops at the first sequence the target cannot hold.
    size_t Convert(std::string_view in, std::string& out) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        std::array<char, 1024> buffer;
        while (srcLeft > 0) {
            char* dst = buffer.data();
            size_t dstLeft = buffer.size();
            size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(buffer.data(), buffer.size() - dstLeft);
            if (r == static_cast<size_t>(-1) && errno != E2BIG) break;
        }
        return in.size() - srcLeft;
    }

private:
    iconv_t cd_;
};

Converter& ToUtf8() {
    thread_local Converter c("UTF-8", "CP1251");
    return c;
}

Converter& To1251() {
    thread_local Converter c("CP1251", "UTF-8");
    return c;
}

Converter& FromDos() {
    thread_local Converter c("UTF-8", "CP866");
    return c;
}

// Length of the UTF-8 sequence that starts at `text`, 1 for a byte that starts none.
size_t Utf8SequenceLength(std::string_view text) {
    unsigned char lead = static_cast<unsigned char>(text[0]);
    size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    if (n > text.size()) return 1;
    for (size_t i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 1;
    return n;
}

}  // namespace

std::string Cp1251ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    while (!text.empty()) {
        size_t used = ToUtf8().Convert(text, out);
        text.remove_prefix(used);
        if (text.empty()) break;
        // Only the undefined byte stops the converter.
        out += static_cast<char>(0xC2);
        out += static_cast<char>(static_cast<unsigned char>(text[0]));
        text.remove_prefix(1);
    }
    return out;
}

std::string Utf8ToCp1251(std::string_view text, char replacement, size_t* lost) {
    std::string out;
    out.reserve(text.size());
    size_t lostCount = 0;
    while (!text.empty()) {
        size_t used = To1251().Convert(text, out);
        text.remove_prefix(used);
        if (text.empty()) break;
        size_t n = Utf8SequenceLength(text);
        if (n == 2 && static_cast<unsigned char>(text[0]) == 0xC2 &&
            static_cast<unsigned char>(text[1]) == kUndefined1251) {
            out += static_cast<char>(kUndefined1251);
        } else {
            out += replacement;
            ++lostCount;
        }
        text.remove_prefix(n);
    }
    if (lost) *lost = lostCount;
    return out;
}

std::string Cp866ToCp1251(std::string_view text, char replacement) {
    // Every CP866 byte is a character; the box-drawing ones have no 1251 twin.
    std::string utf8;
    utf8.reserve(text.size() * 2);
    FromDos().Convert(text, utf8);
    return Utf8ToCp1251(utf8, replacement);
}

char Cp1251Upper(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z') return static_cast<char>(u - 32);
    if (u >= 0xE0) return static_cast<char>(u - 32);  // а..я
    switch (u) {
        case 0xB8: return static_cast<char>(0xA8);  // ё
        case 0xBA: return static_cast<char>(0xAA);  // є
        case 0xBF: return static_cast<char>(0xAF);  // ї
        case 0xB3: return static_cast<char>(0xB2);  // і
        case 0xB4: return static_cast<char>(0xA5);  // ґ
        case 0xA2: return static_cast<char>(0xA1);  // ў
        case 0xBC: return static_cast<char>(0xA3);  // ј
        case 0xBE: return static_cast<char>(0xBD);  // ѕ
        case 0x90: return static_cast<char>(0x80);  // ђ
        case 0x83: return static_cast<char>(0x81);  // ѓ
        case 0x9A: return static_cast<char>(0x8A);  // љ
        case 0x9C: return static_cast<char>(0x8C);  // њ
        case 0x9D: return static_cast<char>(0x8D);  // ќ
        case 0x9E: return static_cast<char>(0x8E);  // ћ
        case 0x9F: return static_cast<char>(0x8F);  // џ
        default: return c;
    }
}

char Cp1251Lower(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 'A' && u <= 'Z') return static_cast<char>(u + 32);
    if (u >= 0xC0 && u <= 0xDF) return static_cast<char>(u + 32);  // А..Я
    switch (u) {
        case 0xA8: return static_cast<char>(0xB8);
        case 0xAA: return static_cast<char>(0xBA);
        case 0xAF: return static_cast<char>(0xBF);
        case 0xB2: return static_cast<char>(0xB3);
        case 0xA5: return static_cast<char>(0xB4);
        case 0xA1: return static_cast<char>(0xA2);
        case 0xA3: return static_cast<char>(0xBC);
        case 0xBD: return static_cast<char>(0xBE);
        case 0x80: return static_cast<char>(0x90);
        case 0x81: return static_cast<char>(0x83);
        case 0x8A: return static_cast<char>(0x9A);
        case 0x8C: return static_cast<char>(0x9C);
        case 0x8D: return static_cast<char>(0x9D);
        case 0x8E: return static_cast<char>(0x9E);
        case 0x8F: return static_cast<char>(0x9F);
        default: return c;
    }
}

std::string Cp1251UpperText(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = Cp1251Upper(c);
    return out;
}

std::string Cp1251LowerText(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = Cp1251Lower(c);
    return out;
}

bool Cp1251EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Cp1251Upper(a[i]) != Cp1251Upper(b[i])) return false;
    return true;
}

namespace {

void AppendUtf8(uint32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

constexpr uint32_t kNotUtf8 = 0x110000;

// The code point of the whole UTF-8 sequence of `n` bytes at `text`, or kNotUtf8 for a lone byte
// of 0x80 or above, an overlong form, a surrogate or a value beyond U+10FFFF.
uint32_t DecodeUtf8(std::string_view text, size_t n) {
    static constexpr uint32_t kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (n == 1 && static_cast<unsigned char>(text[0]) >= 0x80) return kNotUtf8;
    uint32_t c = static_cast<unsigned char>(text[0]) & kLeadMask[n];
    for (size_t i = 1; i < n; ++i) c = c << 6 | (static_cast<unsigned char>(text[i]) & 0x3F);
    if (c < kSmallest[n] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return kNotUtf8;
    return c;
}

}  // namespace

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        AppendUtf8(c, out);
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const size_t n = Utf8SequenceLength(text);
        uint32_t c = DecodeUtf8(text, n);
        if (c == kNotUtf8) c = 0xFFFD;
        if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        text.remove_prefix(n);
    }
    return out;
}

std::string Utf8CutToChars(std::string_view text, size_t maxChars) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (chars++ == maxChars) return std::string(text.substr(0, i));
    }
    return std::string(text);
}

bool IsUtf8(std::string_view text) {
    while (!text.empty()) {
        const size_t n = Utf8SequenceLength(text);
        if (DecodeUtf8(text, n) == kNotUtf8) return false;
        text.remove_prefix(n);
    }
    return true;
}

}  // namespace platform
