// Pieces of Internet mail that the suite's mail writers share.
#pragma once

#include <string>
#include <string_view>

namespace kx {

// Base64 of the bytes, in lines of 76 characters joined by CR LF when `wrap`.
std::string Base64(std::string_view bytes, bool wrap = false);
// A header text: as it stands when plain ASCII, else one RFC 2047 UTF-8 word; CR and LF become
// blanks, so a text can never start another header field.
std::string HeaderText(std::string_view utf8);
// A display name as one quoted string, its quotes and backslashes escaped; a name that is not
// plain ASCII as its encoded word.
std::string QuotedName(std::string_view utf8);

}  // namespace kx
