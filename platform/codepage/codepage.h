// Text in the system's own files and records is Windows-1251; text in memory and on screen is
// UTF-8. These are the only conversions between the two.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Every 1251 byte has a UTF-8 twin. The one byte that Windows-1251 leaves undefined (0x98) maps
// to U+0098, so any byte string round-trips unchanged.
std::string Cp1251ToUtf8(std::string_view text);

// Characters that 1251 cannot hold become `replacement`; so do bytes that are not valid UTF-8.
// `lost`, when given, counts them.
std::string Utf8ToCp1251(std::string_view text, char replacement = '?', size_t* lost = nullptr);

// Text of a DOS file (code page 866) in 1251; characters 1251 lacks become `replacement`.
std::string Cp866ToCp1251(std::string_view text, char replacement = '?');

// Case folding on 1251 bytes, as the system's case-insensitive names and searches need it:
// Latin and Cyrillic letters (including Ё/ё and the Ukrainian and Belarusian letters).
char Cp1251Upper(char c);
char Cp1251Lower(char c);
std::string Cp1251UpperText(std::string_view text);
std::string Cp1251LowerText(std::string_view text);
bool Cp1251EqualNoCase(std::string_view a, std::string_view b);

// UTF-16 (the wide texts of the system's "W" calls and files with the mark FF FE) and UTF-8.
// A lone surrogate or a byte that starts no UTF-8 sequence becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);
// The first `maxChars` characters of a UTF-8 text, never half a character.
std::string Utf8CutToChars(std::string_view text, size_t maxChars);
// True when every byte belongs to a whole UTF-8 sequence (plain ASCII is UTF-8).
bool IsUtf8(std::string_view text);

}  // namespace platform
