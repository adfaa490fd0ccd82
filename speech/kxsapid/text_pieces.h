// Cutting a text file into the pieces it is spoken in: about n characters each, ending at a
// sentence where one ends near there, else after a comma, a semicolon or a blank, so that a long
// file is spoken in natural portions and can be stopped between them.
#pragma once

#include <string>

namespace kxsapid {

// The lines of a text file, in UTF-16 whatever the file holds.
class TextLineSource {
public:
    virtual ~TextLineSource() = default;
    // The next line, with at most maxChars characters and its line feed when it fits (a longer
    // line comes in several reads); false at the end of the file.
    virtual bool ReadLine(std::u16string& line, size_t maxChars) = 0;
};

// The line limit the library reads with: lines of at most 40959 characters.
inline constexpr size_t kTextLineLimit = 40960;

// The next piece of about `pieceSize` characters into `piece`; false at the end of the text.
// `rest` carries what was read but not yet given out; it starts empty and the caller keeps it
// between calls. Lines shorter than lineLimit are whole.
bool NextTextPiece(TextLineSource& file, std::u16string& piece, std::u16string& rest, size_t pieceSize,
                   size_t lineLimit = kTextLineLimit);

}  // namespace kxsapid
