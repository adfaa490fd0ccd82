/*
 * Builds display names from phone book records and takes telephone numbers out of text and file
 * names. Names are joined in the record's Windows-1251 and converted to UTF-8 once, on return. The
 * phone functions build on one another: the splitter has the parentheses spaced first, and the
 * file name reader has underscores turned into parentheses first. They share no state, and several
 * results come back through reference parameters.
 */
#include "client/common/abonent_names.h"

#include "client/common/record_file.h"
#include "client/common/short_string.h"
#include "client/common/text_utils.h"
#include "platform/codepage/codepage.h"

namespace kx {

std::string ComposeAbonentName(std::string_view order, const TAbonRecord& record) {
  std::string name;
  for (char letter : order) {
    std::string part;
    switch (letter) {
      case 'f': part = ShortStringText(record.LastName); break;
      case 'i': part = ShortStringText(record.FirstName); break;
      case 'o': part = ShortStringText(record.MiddleName); break;
      case 't': part = ShortStringText(record.Title); break;
      // An unknown letter goes straight to the next one, and an empty field adds no blank, so a
      // record without a given name shows no double blank.
      default: continue;
    }
    if (!part.empty()) name += part + " ";
  }
  if (!name.empty()) name.pop_back();
  return platform::Cp1251ToUtf8(name);
}

std::string GetAbonentDisplayName(std::string_view order, const TAbonRecord& record) {
  std::string name = ComposeAbonentName(order, record);
  return name.empty() ? platform::Cp1251ToUtf8(ShortStringText(record.Company)) : name;
}

std::string SpaceParentheses(std::string_view text) {
  std::string out(text);
  size_t open = out.find('(');
  if (open != std::string::npos && out.find(" (") == std::string::npos) out.insert(open, " ");
  size_t close = out.find(')');
  // The ")" is looked up after the first insertion, so its position is already shifted:
  // "8(812)1234567" becomes "8 (812)1234567", then "8 (812) 1234567".
  if (close != std::string::npos && out.find(") ") == std::string::npos) out.insert(close + 1, " ");
  return out;
}

void SplitPhoneNumber(std::string_view text, std::string& country, std::string& area, std::string& number) {
  std::string rest = TrimLeftSpaces(SpaceParentheses(text));
  country.clear();
  area.clear();
  size_t blank = rest.find(' ');
  // A country code needs both the "+" and a blank that ends it; without the blank the text stays
  // in `rest`, "+" included.
  if (!rest.empty() && rest.front() == '+' && blank != std::string::npos) {
    country = rest.substr(1, blank - 1);
    rest = TrimLeftSpaces(rest.substr(blank));
  }
  size_t open = rest.find('(');
  // The search for ")" starts at the "(", so a stray ")" before it is ignored. Without a full pair
  // the area stays empty and `rest` becomes the number.
  size_t close = open == std::string::npos ? std::string::npos : rest.find(')', open);
  if (close != std::string::npos) {
    area = rest.substr(open + 1, close - open - 1);
    rest = TrimLeftSpaces(rest.substr(close + 1));
  }
  number = rest;
}

std::string UnderscoresToParentheses(std::string_view text) {
  std::string out(text);
  size_t first = out.find('_');
  if (first == std::string::npos) return out;
  out[first] = '(';
  size_t second = out.find('_', first + 1);
  if (second != std::string::npos) out[second] = ')';
  return out;
}

void ExtractPhoneFromName(std::string_view name, std::string& phone) {
  size_t first = name.find('#');
  if (first == std::string_view::npos) return;
  size_t second = name.find('#', first + 1);
  if (second == std::string_view::npos || second == first + 1) return;
  std::string part = UnderscoresToParentheses(name.substr(first + 1, second - first - 1));
  // Starting at 1 demands a character before "(", which makes part[open - 1] valid; the test on
  // `close` does the same for part[close + 1]. "7(812)1234567" becomes "7 (812) 1234567" and then
  // gets its "+". Text of another shape is passed on without these changes.
  size_t open = part.find('(', 1);
  size_t close = open == std::string::npos ? std::string::npos : part.find(')', open);
  if (close != std::string::npos && close + 1 < part.size()) {
    if (part[open - 1] != ' ') part.insert(open++, " "), ++close;
    if (part[close + 1] != ' ') part.insert(close + 1, " ");
    part.insert(0, "+");
  }
  phone = part;
}

void LoadDTMFList(const std::string& file, std::vector<std::string>& shown, std::vector<std::string>& lines) {
  // Reading into a local list leaves both outputs untouched on failure. Lines are appended, so
  // lists that start at equal length keep matching indexes.
  std::vector<std::string> read;
  if (!ReadTextFileLines(file, read)) return;
  for (const std::string& line : read) {
    lines.push_back(line);
    shown.push_back(!line.empty() && line.front() == '&' ? "DTMF: " + line.substr(1) : line);
  }
}

}  // namespace kx
