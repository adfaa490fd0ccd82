// The texts of session result codes, as the line panel, the message manager, the log book viewer
// and the report card show them: each code's key in section [movrafax] of the language file, with
// its built-in Russian default.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "client/common/lang_sections.h"

namespace kx {

class TLangFile;

// The code's text (UTF-8). A code outside the table: the general error text, a blank and the code
// as a signed number.
std::string ErrorMessageText(const TLangFile& lang, uint32_t code);

// The text as a length-prefixed Windows-1251 string in `buffer`: cut to 255 characters and to
// the low byte of `maximum`.
// The texts of the table, in section MOVRAFAX.
std::vector<TLangKey> ErrorTextKeys();
void StoreErrorMessage(const std::string& text, uint8_t* buffer, int32_t maximum);

}  // namespace kx
