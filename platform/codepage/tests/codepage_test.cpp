#include "platform/codepage/codepage.h"

#include <iconv.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <cwctype>

namespace platform {
namespace {

TEST(Codepage, EveryByteRoundTripsThroughUtf8) {
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    std::string utf8 = Cp1251ToUtf8(all);
    size_t lost = 99;
    EXPECT_EQ(Utf8ToCp1251(utf8, '?', &lost), all);
    EXPECT_EQ(lost, 0u);
}

TEST(Codepage, RussianTextMatchesTheReferenceTable) {
    // "Ожидание звонка" as Windows-1251 bytes.
    const std::string bytes = "\xCE\xE6\xE8\xE4\xE0\xED\xE8\xE5 \xE7\xE2\xEE\xED\xEA\xE0";
    EXPECT_EQ(Cp1251ToUtf8(bytes), "Ожидание звонка");
    EXPECT_EQ(Utf8ToCp1251("Ожидание звонка"), bytes);
    EXPECT_EQ(Cp1251ToUtf8("\xA8\xB8\xB9"), "Ёё№");
}

TEST(Codepage, DosTextKeepsItsLettersIncludingYoAndLosesOnlyBoxDrawing) {
    // "Ёжик ёлка" in CP866 (Ё F0, ё F1), then a box-drawing corner.
    const std::string dos = "\xF0\xA6\xA8\xAA \xF1\xAB\xAA\xA0\xC9";
    EXPECT_EQ(Cp1251ToUtf8(Cp866ToCp1251(dos)), "Ёжик ёлка?");
    EXPECT_EQ(Cp866ToCp1251("plain 1;2"), "plain 1;2");
}

TEST(Codepage, UndefinedByteSurvivesBetweenConvertibleText) {
    const std::string bytes = "a\x98\xC0";
    std::string utf8 = Cp1251ToUtf8(bytes);
    EXPECT_EQ(utf8, "a\xC2\x98\xD0\x90");
    EXPECT_EQ(Utf8ToCp1251(utf8), bytes);
}

TEST(Codepage, CharactersWithoutA1251TwinAreReplacedAndCounted) {
    struct Case { std::string utf8; std::string cp1251; size_t lost; };
    const Case cases[] = {
        {"日本", "??", 2},
        {"x\xFFy", "x?y", 1},            // not UTF-8 at all
        {"\xD0", "?", 1},                // truncated sequence at the end
        {"€ 5", "\x88 5", 0},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        size_t lost = 99;
        EXPECT_EQ(Utf8ToCp1251(c.utf8, '?', &lost), c.cp1251) << c.utf8;
        EXPECT_EQ(lost, c.lost) << c.utf8;
    }
}

// Decodes the single code point of a short UTF-8 text.
char32_t CodePoint(const std::string& utf8) {
    std::mbstate_t state{};
    wchar_t wc = 0;
    std::mbrtowc(&wc, utf8.data(), utf8.size(), &state);
    return static_cast<char32_t>(wc);
}

std::string Utf8Of(char32_t cp) {
    std::mbstate_t state{};
    char buf[8] = {};
    size_t n = std::wcrtomb(buf, static_cast<wchar_t>(cp), &state);
    return std::string(buf, n == static_cast<size_t>(-1) ? 0 : n);
}

TEST(Codepage, CaseFoldingAgreesWithTheUnicodeCaseOfEveryByte) {
    // The oracle is the C library's Unicode case mapping, where the folded letter exists in 1251.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    for (int b = 1; b < 256; ++b) {
        const char c = static_cast<char>(b);
        const char32_t cp = CodePoint(Cp1251ToUtf8(std::string(1, c)));
        for (bool upper : {true, false}) {
            const char32_t folded = upper ? std::towupper(cp) : std::towlower(cp);
            size_t lost = 0;
            std::string expected = Utf8ToCp1251(Utf8Of(folded), '?', &lost);
            if (lost != 0 || expected.size() != 1) expected = std::string(1, c);
            EXPECT_EQ(upper ? Cp1251Upper(c) : Cp1251Lower(c), expected[0])
                << "byte " << b << (upper ? " upper" : " lower");
        }
    }
    EXPECT_EQ(Cp1251ToUtf8(Cp1251UpperText(Utf8ToCp1251("ёлка Street"))), "ЁЛКА STREET");
    EXPECT_TRUE(Cp1251EqualNoCase(Utf8ToCp1251("MovraDrv1"), Utf8ToCp1251("MOVRADRV1")));
    EXPECT_TRUE(Cp1251EqualNoCase(Utf8ToCp1251("Жук"), Utf8ToCp1251("жУК")));
    EXPECT_FALSE(Cp1251EqualNoCase("abc", "abd"));
    EXPECT_FALSE(Cp1251EqualNoCase("abc", "abcd"));
}

// The oracle for UTF-16 is the C library's iconv.
std::u16string IconvUtf16(std::string_view utf8) {
    iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
    std::string out(utf8.size() * 4 + 4, '\0');
    char* src = const_cast<char*>(utf8.data());
    size_t srcLeft = utf8.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    std::u16string units((out.size() - dstLeft) / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(out[2 * i]) | static_cast<unsigned char>(out[2 * i + 1]) << 8);
    return units;
}

TEST(Codepage, Utf16AgreesWithIconvBothWays) {
    for (const char* text : {"", "plain", "Привет, мир", "ёЁ №", "\xF0\x9F\x93\xA0 fax", "\xEF\xBF\xBD", "中文 and Ελληνικά"}) {
        const std::u16string wide = Utf8ToUtf16(text);
        EXPECT_EQ(wide, IconvUtf16(text)) << text;
        EXPECT_EQ(Utf16ToUtf8(wide), text);
        EXPECT_TRUE(IsUtf8(text)) << text;
    }
}

TEST(Codepage, Utf8CutKeepsWholeCharacters) {
    EXPECT_EQ(Utf8CutToChars("абвг", 2), "аб");
    EXPECT_EQ(Utf8CutToChars("ab", 5), "ab");
    EXPECT_EQ(Utf8CutToChars("", 0), "");
    EXPECT_EQ(Utf8CutToChars("a\xF0\x9F\x93\xA0" "b", 2), "a\xF0\x9F\x93\xA0");
}

TEST(Codepage, BrokenUtf8AndLoneSurrogatesBecomeReplacementCharacters) {
    struct Case {
        const char* bytes;
        std::u16string wide;
    } cases[] = {
        {"a\xE9" "b", u"a\uFFFDb"},             // a 1251 byte, not UTF-8
        {"\xC0\xAF", u"\uFFFD"},              // an overlong '/'
        {"\xED\xA0\x80", u"\uFFFD"},         // an encoded surrogate
        {"\xD0", u"\uFFFD"},                 // cut off
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.bytes), c.wide) << c.bytes;
        EXPECT_FALSE(IsUtf8(c.bytes)) << c.bytes;
    }
    EXPECT_EQ(Utf16ToUtf8(std::u16string(u"x") + char16_t(0xD800) + u"y"), "x\xEF\xBF\xBDy");
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace platform
