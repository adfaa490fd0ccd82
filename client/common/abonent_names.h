// Names and telephone numbers of phone book subscribers as the programs show and split them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shared_records/book_records.h"

namespace kx {

// The parts of the record's name in `order` (t title, f family name, i given name, o patronymic;
// other letters add nothing), single blanks between them. UTF-8.
std::string ComposeAbonentName(std::string_view order, const TAbonRecord& record);
// The composed name, or the company when it is empty.
std::string GetAbonentDisplayName(std::string_view order, const TAbonRecord& record);

// A blank before the first "(" unless the text holds " (", and after the first ")" unless it
// holds ") ".
std::string SpaceParentheses(std::string_view text);
// "+7 (812) 1234567" -> 7, 812, 1234567; "8(812)1234567" -> no country, 812, 1234567 (a trunk
// prefix before the area code is dropped).
void SplitPhoneNumber(std::string_view text, std::string& country, std::string& area, std::string& number);
// The first "_" becomes "(", the next ")".
std::string UnderscoresToParentheses(std::string_view text);
// The number a file name carries between two "#" ("#7_812_1234567#" gives "+7 (812) 1234567");
// `phone` is left as it was when the name has no such part.
void ExtractPhoneFromName(std::string_view name, std::string& phone);

// The lines of a DTMF list file: `lines` as they stand, `shown` with "&" lines shown as
// "DTMF: " + the rest. Nothing when the file is missing.
void LoadDTMFList(const std::string& file, std::vector<std::string>& shown, std::vector<std::string>& lines);

}  // namespace kx
