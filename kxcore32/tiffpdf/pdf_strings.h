// PDF string objects as the writer writes and the reader reads them: plain literal strings for
// texts of the TIFF tags, and text strings for the caller's subject (UTF-16 big-endian with its
// FE FF mark when the text is not plain ASCII).
#pragma once

#include <stddef.h>

#include <string>
#include <string_view>

namespace kxcore32::pdf {

// "(", the bytes with "(", ")" and "\" escaped and bytes below 32, 127 and above written as octal
// escapes, ")".
std::string PlainString(std::string_view bytes);

// The UTF-8 text as a PDF text string: the plain string when it is all ASCII, else FE FF and
// UTF-16BE, escaped as a plain string. Bytes that are not UTF-8 stand for U+FFFD.
std::string TextString(std::string_view utf8);

// Cuts the UTF-8 text after `maxCharacters` characters.
std::string_view CutCharacters(std::string_view utf8, size_t maxCharacters);

// Reads the literal string that starts at `text` (at its "(") up to `end`, as UTF-8, at most
// `maxCharacters` characters: a text string with FE FF, the FF FE little-endian form of older
// files (units up to ")" or ")\r" or a zero unit, no escapes; or escaped as a plain string), or a
// plain string whose bytes are Windows-1251.
std::string ReadStringText(const char* text, const char* end, size_t maxCharacters);

}  // namespace kxcore32::pdf
