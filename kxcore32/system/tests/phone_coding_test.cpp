/*
 * Packs phone numbers with CodePhone, unpacks them with DecodePhone, and checks bytes, texts and
 * results. The tests go through Pack and Unpack, which add 8 guard bytes behind the buffer and
 * fail if one changes. A result of 0 means that everything fitted, 1 that the call met its size
 * limit. The tests share no state.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kxcore32/kxcore32.h"

namespace {

// Returns exactly the given number of bytes, including the zero that ends the number; the guard
// bytes are checked and then cut off.
std::vector<uint8_t> Pack(const std::string& text, int size, int32_t* result = nullptr) {
    std::vector<uint8_t> out(size_t(size) + 8, 0xEE);
    int32_t r = CodePhone(out.data(), size, text.c_str());
    if (result) *result = r;
    for (size_t i = size_t(size); i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE) << "written past the buffer";
    out.resize(size_t(size));
    return out;
}

// The text is read up to its first zero, so DecodePhone must have ended it within the buffer.
std::string Unpack(const std::vector<uint8_t>& packed, int size = 256, int32_t* result = nullptr) {
    std::vector<char> out(size_t(size) + 8, '#');
    int32_t r = DecodePhone(out.data(), size, packed.data());
    if (result) *result = r;
    for (size_t i = size_t(size); i < out.size(); ++i) EXPECT_EQ(out[i], '#') << "written past the buffer";
    return std::string(out.data());
}

TEST(PhoneCoding, DigitsPackTwoToAByteLowNibbleFirst) {
    int32_t result = -1;
    std::vector<uint8_t> packed = Pack("123", 3, &result);
    EXPECT_EQ(result, 0);
    // A digit is stored as its value plus 1, which leaves 0 to mark the end: "1" and "2" become 2
    // and 3, packed as 0x32, and "3" becomes 4 with an empty high half.
    EXPECT_EQ(packed, (std::vector<uint8_t>{0x32, 0x04, 0x00}));
    Pack("123", 2, &result);
    EXPECT_EQ(result, 1) << "no room for the third digit and the zero byte";
    EXPECT_EQ(Pack("123", 2), (std::vector<uint8_t>{0x32, 0x00}));
}

TEST(PhoneCoding, NumbersRoundTripWithTheirSigns) {
    struct Case { std::string text; std::string decoded; };
    const Case cases[] = {
        {"+7 (095) 123-45-67", "+7 (095) 123 45 67"},  // a blank or dash is escape + 15: a space
        {"8(000)123-45-67", "8(000)123 45 67"},
        {"9,;*#!$@", "9,;*#!$@"},
        {"abcdWpt", "ABCDWPT"},
        {"", ""},
        {"0", "0"},
        {"555%x", "555  "},
    };
    for (const Case& c : cases) {
        int32_t result = -1;
        std::vector<uint8_t> packed = Pack(c.text, 26, &result);
        EXPECT_EQ(result, 0) << c.text;
        EXPECT_EQ(Unpack(packed), c.decoded) << c.text;
    }
}

TEST(PhoneCoding, ParenthesesAlternateOnDecoding) {
    // The decoder chooses the shape by turns, the first opening and the second closing, whatever
    // the text had.
    EXPECT_EQ(Unpack(Pack("(((", 26)), "()(");
    EXPECT_EQ(Unpack(Pack(")1)", 26)), "(1)");
}

TEST(PhoneCoding, CutNumbersStayTerminatedWithinEverySize) {
    const std::string number = "+7(812)555-01-02,,#123*W";
    for (int size = 1; size <= 30; ++size) {
        int32_t result = -1;
        std::vector<uint8_t> packed = Pack(number, size, &result);
        bool terminated = false;
        // A zero byte or a zero half byte ends a number, so either one will do.
        for (int i = 0; i < size; ++i) terminated |= packed[size_t(i)] == 0 || (packed[size_t(i)] & 0x0F) == 0 ||
                                                    (packed[size_t(i)] & 0xF0) == 0;
        EXPECT_TRUE(terminated) << size;
        std::string decoded = Unpack(packed);
        std::string full = Unpack(Pack(number, 64));
        EXPECT_EQ(full.compare(0, decoded.size(), decoded), 0) << "a cut keeps the start, size " << size;
        // 0 is expected only if the whole text comes back and the size is at least 15; otherwise
        // 1.
        EXPECT_EQ(result, decoded.size() == full.size() && size >= 15 ? 0 : 1) << size;
    }
}

TEST(PhoneCoding, EscapePairIsNeverSplit) {
    // "12" fills the first byte; "3" half fills the second; the escape pair of "*" would complete
    // the second byte and need a third, which the zero byte takes.
    int32_t result = -1;
    std::vector<uint8_t> packed = Pack("123*", 3, &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(packed, (std::vector<uint8_t>{0x32, 0x04, 0x00}));
    EXPECT_EQ(Unpack(packed), "123");
}

TEST(PhoneCoding, DecodingEndsAtTheBufferSizeAndReadsNoFurther) {
    std::vector<uint8_t> packed = Pack("1234567890", 26);
    int32_t result = -1;
    // The text ends once the characters written plus 2 exceed the size.
    EXPECT_EQ(Unpack(packed, 5, &result), "1234");
    EXPECT_EQ(result, 1);
    // All ten digits fit here, yet 10 + 2 exceeds 11, so the result is 1. With size 12 the sum no
    // longer exceeds it.
    EXPECT_EQ(Unpack(packed, 11, &result), "1234567890");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Unpack(packed, 12, &result), "1234567890");
    EXPECT_EQ(result, 0);
    // An unterminated packed number is read only as far as the output can take.
    std::vector<uint8_t> endless(4, 0x11);
    // Each half byte of 1 is a "0". After three characters 3 + 2 exceeds 4, which stops the
    // reading.
    EXPECT_EQ(Unpack(endless, 4, &result), "000");
    EXPECT_EQ(Unpack({0x00, 0x12}), "") << "a first byte 0 is an empty number";
}

}  // namespace
