/*
 * Converts book records to list items and back, and derives from the items the composed names,
 * number texts, sort order and alphabet letters. An item starts with its shown texts from
 * ItemFromRecord, and FillItemDetails adds the rest later, including a look at the file system.
 * CompareItems and SortItems both build their keys with SortKeyOf and judge them with CompareKeys.
 * FindTabPosition expects a list already sorted by the same key and rules. The functions keep no
 * state between calls; the settings come in as TListRules.
 */
#include "phonedesk/list_items.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <numeric>

#include "client/common/short_string.h"
#include "platform/codepage/codepage.h"

namespace phonedesk {

namespace {

using kx::ShortStringText;

bool IsLatin(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Leading characters a sort passes over unless [Spr] sdelim is set.
bool IsSortDelimiter(unsigned char c) {
  static constexpr std::string_view kDelimiters = "\"'(),./:;[\\]`{}";
  // The argument must be unsigned: as a signed char, a Cyrillic letter would be negative and pass
  // for a character at or below the blank.
  return c <= ' ' || kDelimiters.find(static_cast<char>(c)) != std::string_view::npos;
}

// Only the front is stripped: "(812) 555" becomes "812) 555". A text made up of delimiters alone
// becomes empty and sorts before the others.
std::string_view StripDelimiters(std::string_view text) {
  while (!text.empty() && IsSortDelimiter(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  return text;
}

// The weight of a Windows-1251 character in the alphabet: case folded, Ё right after Е.
int Weight(unsigned char c) {
  // Doubling the codes leaves an odd number free between neighbours: Е (0xC5) weighs 394, Ё gets
  // 395 and Ж (0xC6) weighs 396.
  const auto upper = static_cast<unsigned char>(platform::Cp1251Upper(static_cast<char>(c)));
  if (upper == 0xA8) return 2 * 0xC5 + 1;
  return 2 * upper;
}

bool IsLowerLetter(unsigned char c) { return static_cast<unsigned char>(platform::Cp1251Upper(static_cast<char>(c))) != c; }

// The order of two texts as the letters go; with `caseSensitive`, texts that differ in case
// only put the lower-case one first.
int CompareTexts(std::string_view a, std::string_view b, bool caseSensitive) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int wa = Weight(static_cast<unsigned char>(a[i])), wb = Weight(static_cast<unsigned char>(b[i]));
    if (wa != wb) return wa < wb ? -1 : 1;
  }
  // With equal letters so far, the shorter text comes first.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  if (!caseSensitive) return 0;
  // Reached only when the lengths are equal too, so n covers both texts entirely. Case is a second
  // pass because a difference in letters anywhere outranks a difference in case.
  for (size_t i = 0; i < n; ++i) {
    const bool la = IsLowerLetter(static_cast<unsigned char>(a[i])), lb = IsLowerLetter(static_cast<unsigned char>(b[i]));
    if (la != lb) return la ? -1 : 1;
  }
  return 0;
}

// The name key's two parts: the leading one by [Spr] sortfi and florder, and the other.
void NameParts(const TAbItem& item, const TListRules& rules, std::string& primary, std::string& secondary) {
  // Bits 1 and 2 of florder tell whether the last and the first name are shown; a hidden name
  // doesn't lead while the other can. With sortfi 0 and florder 14 the first name leads, with
  // sortfi 1 and florder 13 the last name. SortCaptionWord repeats this expression, so the two
  // must change together.
  const bool lastLeads = rules.sortfi == 0 ? (rules.florder & 1) != 0 : (rules.florder & 2) == 0;
  // Any other sortfi gives the same empty key for all items, so a sort by name leaves their order
  // as it was.
  if (rules.sortfi != 0 && rules.sortfi != 1) {
    primary.clear();
    secondary.clear();
    return;
  }
  primary = lastLeads ? item.LastName : item.FirstName;
  secondary = lastLeads ? item.FirstName : item.LastName;
  // A missing part counts as one blank. SortKeyOf strips it to nothing unless sdelim is set, in
  // which case the blank itself is compared.
  if (primary.empty()) primary = " ";
  if (secondary.empty()) secondary = " ";
}

// Every key outside 1, 3, 4 and 5 falls to the name and yields its leading part only; the other
// part matters just for sorting.
std::string KeyText(const TAbItem& item, int key, const TListRules& rules, bool formattedNumbers) {
  switch (key) {
    case 1: return item.Title;
    case 3: return item.Company;
    case 4: return formattedNumbers ? FormatItemNumber(item, 0, rules) : item.Fax;
    case 5: return formattedNumbers ? FormatItemNumber(item, 1, rules) : item.Phone;
    default: {
      std::string primary, secondary;
      NameParts(item, rules, primary, secondary);
      return primary;
    }
  }
}

// The weights of a text's characters, two bytes each with the high one first: two texts compare
// as their weight strings do byte by byte (memcmp, the fast way).
std::string Weights(std::string_view text) {
  // A weight reaches 2 * 255 = 510 and so needs two bytes. The high byte must come first for a
  // bytewise comparison to follow the numbers: Ё, 395, is stored as 01 8B.
  std::string weights(2 * text.size(), '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    const int w = Weight(static_cast<unsigned char>(text[i]));
    weights[2 * i] = static_cast<char>(w >> 8);
    weights[2 * i + 1] = static_cast<char>(w & 0xFF);
  }
  return weights;
}

// What a sort compares of one item, made once per item: the texts compared (without their leading
// delimiters unless sdelim) and their weights; for the name key the weights of the leading part
// as it stands, which decide whether the other part is looked at.
struct TSortKey {
  std::string primary, secondary;
  std::string primaryWeights, secondaryWeights, wholePrimaryWeights;
};

TSortKey SortKeyOf(const TAbItem& item, int key, const TListRules& rules) {
  TSortKey k;
  if (key == 2) NameParts(item, rules, k.primary, k.secondary);
  else k.primary = KeyText(item, key, rules, true);
  // Taken before the delimiters are stripped, so "(Ivanov" and "Ivanov" count as different leading
  // parts although their stripped texts are equal.
  if (key == 2) k.wholePrimaryWeights = Weights(k.primary);
  if (!rules.sdelim) {
    k.primary = std::string(StripDelimiters(k.primary));
    k.secondary = std::string(StripDelimiters(k.secondary));
  }
  k.primaryWeights = Weights(k.primary);
  k.secondaryWeights = Weights(k.secondary);
  return k;
}

int CompareKeys(const TSortKey& a, const TSortKey& b, int key, const TListRules& rules) {
  // Equal leading parts can't decide the order, so the other parts are compared in their place.
  // For the remaining keys there is no second part.
  const bool other = key == 2 && a.wholePrimaryWeights == b.wholePrimaryWeights;
  const std::string& wa = other ? a.secondaryWeights : a.primaryWeights;
  const std::string& wb = other ? b.secondaryWeights : b.primaryWeights;
  if (const int c = wa.compare(wb); c != 0) return c < 0 ? -1 : 1;
  // Equal weights mean the same letters and length, so this call can only find a difference in
  // case.
  return rules.sreg ? CompareTexts(other ? a.secondary : a.primary, other ? b.secondary : b.primary, true) : 0;
}

}  // namespace

TAbItem ItemFromRecord(const TAbonRecord& record, int32_t recordNo) {
  TAbItem item;
  item.Company = ShortStringText(record.Company);
  item.LastName = ShortStringText(record.LastName);
  item.FirstName = ShortStringText(record.FirstName);
  item.MiddleName = ShortStringText(record.MiddleName);
  item.Title = ShortStringText(record.Title);
  item.Fax = ShortStringText(record.Fax);
  item.Phone = ShortStringText(record.Phone);
  item.AreaCode = ShortStringText(record.AreaCode);
  item.CountryCode = ShortStringText(record.CountryCode);
  item.RecordNo = recordNo;
  return item;
}

// Completes an item made by ItemFromRecord, which leaves DetailsPending set; the flag is cleared
// once all the details are in.
void FillItemDetails(TAbItem& item, const TAbonRecord& record) {
  item.PhoneKind = record.PhoneKind;
  item.Priority = record.Priority;
  item.Notes = kx::FieldText(record.Notes);
  item.FilePath = ShortStringText(record.FilePath);
  if (item.FilePath.empty()) {
    item.FileState = -1;
  } else {
    // The overload with an error code doesn't throw when the path can't be examined; it returns
    // false, and the file then counts as missing.
    std::error_code error;
    item.FileState = std::filesystem::exists(platform::Cp1251ToUtf8(item.FilePath), error) ? 0 : 1;
  }
  item.DetailsPending = false;
}

TAbItem FullItemFromRecord(const TAbonRecord& record, int32_t recordNo) {
  TAbItem item = ItemFromRecord(record, recordNo);
  FillItemDetails(item, record);
  return item;
}

TAbonRecord RecordFromItem(const TAbItem& item) {
  TAbonRecord record;
  // Clears the whole record first, so that the fields not set below, PhoneKind and FilePath among
  // them, are zero and no stray bytes remain.
  std::memset(&record, 0, sizeof record);
  kx::SetShortString(record.Company, item.Company);
  kx::SetShortString(record.LastName, item.LastName);
  kx::SetShortString(record.FirstName, item.FirstName);
  kx::SetShortString(record.MiddleName, item.MiddleName);
  kx::SetShortString(record.Title, item.Title);
  kx::SetShortString(record.Fax, item.Fax);
  kx::SetShortString(record.Phone, item.Phone);
  kx::SetShortString(record.AreaCode, item.AreaCode);
  kx::SetShortString(record.CountryCode, item.CountryCode);
  kx::SetFieldText(record.Notes, item.Notes);
  // An item whose details were not read has priority 0, which also becomes 8 here.
  record.Priority = item.Priority == 0 ? 8 : item.Priority;
  return record;
}

std::string ComposeItemName(const std::string& last, const std::string& first, const std::string& middle,
                            const std::string& order, int florder) {
  std::string name;
  // Starts at 1 because the first letter of the order is not a name part; a short order simply
  // gives fewer parts.
  for (size_t i = 1; i < 4 && i < order.size(); ++i) {
    const std::string* part = nullptr;
    int bit = 0;
    switch (order[i]) {
      case 'f': part = &last, bit = 1; break;
      case 'i': part = &first, bit = 2; break;
      case 'o': part = &middle, bit = 4; break;
      default: break;
    }
    if (!part || part->empty() || (florder & bit) == 0) continue;
    // The blank in front is added only for the first part, the one behind for each: "A" and "B"
    // give " A B ".
    name += (name.empty() ? " " : "") + *part + " ";
  }
  return name;
}

std::string ComposeItemName(const TAbItem& item, const TListRules& rules) {
  return ComposeItemName(item.LastName, item.FirstName, item.MiddleName, rules.order, rules.florder);
}

std::string FormatItemNumber(const TAbItem& item, int mode, const TListRules& rules) {
  const bool fax = mode % 2 == 0;
  const std::string& number = fax ? item.Fax : item.Phone;
  if (number.empty()) return {};
  if (mode >= 20) return number;
  const bool ownCountry = item.CountryCode == rules.country && mode < 10;
  // An area code counts as own only within the own country, since the same code can exist in
  // another one.
  const bool ownArea = item.AreaCode == rules.region && item.CountryCode == rules.country && mode < 10;
  std::string country;
  if (!ownCountry && !item.CountryCode.empty()) country = "+" + item.CountryCode + " ";
  std::string area;
  // With own codes 7 and 812, mode 0 gives "123" for an own number, "(495) 123" for another area
  // and "+1 (212) 123" for another country; mode 10 gives "+7 (812) 123" even for the own one. A
  // number with a country code but no area code gets empty brackets and shows its country even
  // when that is the own one: "+7 () 123".
  if (!ownArea) {
    if (!item.AreaCode.empty()) area = "(" + item.AreaCode + ") ";
    else if (!country.empty()) area = " () ";
    else if (!item.CountryCode.empty()) area = "+" + item.CountryCode + " () ";
  }
  return country + area + number;
}

int CompareItems(const TAbItem& a, const TAbItem& b, int sortKey, const TListRules& rules) {
  const int key = sortKey % 10;
  if (key < 1 || key > 5) return 0;
  // Keys 11 to 15 are the descending forms of 1 to 5; the operands change places, and a tie
  // remains 0.
  const bool descending = sortKey > 10;
  const TAbItem& first = descending ? b : a;
  const TAbItem& second = descending ? a : b;
  return CompareKeys(SortKeyOf(first, key, rules), SortKeyOf(second, key, rules), key, rules);
}

void SortItems(std::vector<TAbItem>& items, int sortKey, const TListRules& rules) {
  const int key = sortKey % 10;
  if (key < 1 || key > 5 || items.size() < 2) return;
  const bool descending = sortKey > 10;
  std::vector<TSortKey> keys;
  keys.reserve(items.size());
  // Keys are built once per item, as the sort compares each of them many times and formatting and
  // weighing are the costly part.
  for (const TAbItem& item : items) keys.push_back(SortKeyOf(item, key, rules));
  std::vector<size_t> order(items.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) {
    const int c = CompareKeys(keys[x], keys[y], key, rules);
    // A tie must answer false in both directions; the stable sort then keeps tied items in their
    // former order, descending as well.
    return descending ? c > 0 : c < 0;
  });
  std::vector<TAbItem> sorted;
  sorted.reserve(items.size());
  // Each index occurs once in the order, so every item can be moved out instead of copied.
  for (size_t i : order) sorted.push_back(std::move(items[i]));
  items.swap(sorted);
}

int SortCaptionWord(int sortKey, const TListRules& rules) {
  switch (sortKey % 10) {
    case 1: return 1;
    case 2: return (rules.sortfi == 0 ? (rules.florder & 1) != 0 : (rules.florder & 2) == 0) ? 2 : 3;
    case 3: return 4;
    case 4: return 5;
    case 5: return 6;
    default: return 0;
  }
}

unsigned char ItemLetter(const TAbItem& item, int sortKey, const TListRules& rules, bool formattedNumbers) {
  const std::string text = KeyText(item, sortKey % 10, rules, formattedNumbers);
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Passes over blanks, brackets and signs: "+7 (495) 123" files under 7. Codes 0xC0 to 0xFF are
    // А to я in Windows-1251.
    if (!IsLatin(c) && !IsDigit(c) && c < 0xC0) continue;
    // A letter that ends the text doesn't count: "A" gives 0, "A1" gives A.
    if (i + 1 == text.size()) return 0;
    return static_cast<unsigned char>(platform::Cp1251Upper(static_cast<char>(c)));
  }
  return 0;
}

std::string AlphabetTabs(const std::string& letters, bool digitsOnly) {
  return digitsOnly ? std::string("1234567890") : "1234567890" + letters;
}

// The letters are taken from formatted numbers because SortKeyOf sorts by those as well; with bare
// numbers the search would run against the order of the list.
int FindTabPosition(const std::vector<TAbItem>& items, unsigned char letter, int sortKey, const TListRules& rules) {
  if (items.empty()) return -1;
  const bool descending = sortKey > 10;
  auto letterAt = [&](int i) { return ItemLetter(items[static_cast<size_t>(i)], sortKey, rules, true); };
  int low = 0, high = static_cast<int>(items.size());
  int middle = low + (high - low) / 2;
  bool found = false;
  for (;;) {
    // The range is low up to but not including high and never becomes empty, so middle is a valid
    // index. For B among A, C, D it looks at C, then at A, and returns 0, the last position tried.
    middle = low + (high - low) / 2;
    const unsigned char at = letterAt(middle);
    if (at == letter) {
      found = true;
      break;
    }
    const bool before = descending ? at > letter : at < letter;
    // Tested after the comparison, so that the last remaining item is still looked at.
    if (high - low <= 1) break;
    if (before) low = middle;
    else high = middle;
  }
  // The search may hit any item of a run with the same letter; stepping back finds the first one.
  if (found)
    while (middle > 0 && letterAt(middle - 1) == letter) --middle;
  return middle;
}

int FindItemByRecordNo(const std::vector<TAbItem>& items, int32_t recordNo) {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].RecordNo == recordNo) return static_cast<int>(i);
  return -1;
}

}  // namespace phonedesk
