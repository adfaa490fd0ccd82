/*
 * Compares log book records with up to ten criteria texts, and loads and stores those criteria in
 * the settings. ReadStoredCriteria and CriteriaOfRecord fill the texts first and then let
 * ApplyCheckMask decide which of them are on. SearchRows takes the lock, reads each row's record
 * again and hands it to RecordMatches, which gets a field's text from SearchFieldText and tests it
 * with MatchText or MatchPhone. Texts travel as UTF-8 and become code page 1251 only inside
 * MatchText.
 */
#include "logbook/record_search.h"

#include <charconv>
#include <cstdio>

#include "client/common/date_time.h"
#include "client/common/log_texts.h"
#include "client/common/main_ini.h"
#include "client/common/short_string.h"
#include "logbook/journal_loader.h"
#include "platform/codepage/codepage.h"

namespace logbook {

namespace {

constexpr const char* kSection = "LBSearch";
// The keys of the ten edits as they are written, by tag.
constexpr const char* kTextKeys[kSearchFieldCount] = {"Phone", "To",        "For", "FileName", "Description",
                                                      "DateStr", "ResultStr", "CSI", "Comments", "From"};
// The tags whose texts are read back.
constexpr int kStoredTags[] = {sfPhone, sfTo, sfFor, sfFileName, sfDescription, sfCSI, sfFrom};

// Upper case of the Latin letters and of а to я (ё stays), byte by byte.
std::string Folded(std::string text) {
  for (char& c : text) {
    // The cast is needed because a signed char would make 0xE0 and above negative. In code page
    // 1251 the letters 0xE0 to 0xFF lie 32 above their capitals, as in ASCII: 0xFF becomes 0xDF.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'a' && byte <= 'z') || byte >= 0xE0) c = static_cast<char>(byte - 32);
  }
  return text;
}

std::string WithoutBlanks(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

template <size_t N>
std::string Text(const char (&field)[N]) {
  return platform::Cp1251ToUtf8(kx::FieldText(field));
}

// A date-time as the settings hold one: a short date (day, month, year) with a time after it, or
// the number of days.
bool ParseStoredDate(const std::string& text, kx::TDateTime& value) {
  int day = 0, month = 0, year = 0;
  char dot1 = 0, dot2 = 0;
  // Reading stops after the year, so a time behind it is dropped: "05.03.2020 14:30" gives just 5
  // March 2020. Both separators must be the same character.
  if (std::sscanf(text.c_str(), "%d%c%d%c%d", &day, &dot1, &month, &dot2, &year) == 5 && dot1 == dot2 &&
      (dot1 == '.' || dot1 == '/' || dot1 == '-') && kx::IsValidDate(year, month, day)) {
    value = kx::EncodeDate(year, month, day);
    return true;
  }
  double days = 0;
  // A number such as "43895.5" yields only three of the five items above and lands here, where its
  // fraction is kept. The whole text must be consumed, and from_chars expects a point whatever the
  // locale.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), days);
  if (error != std::errc() || end != text.data() + text.size() || days < 1 || days > 2958465) return false;
  value = days;
  return true;
}

}  // namespace

bool MatchText(const std::string& pattern, const std::string& text, const TMatchOptions& options) {
  // Folding works byte by byte, so it has to come after the change to the single-byte code page;
  // in UTF-8 a Cyrillic letter takes two bytes.
  std::string p = platform::Utf8ToCp1251(pattern);
  std::string t = platform::Utf8ToCp1251(text);
  if (!options.matchCase) {
    p = Folded(p);
    t = Folded(t);
  }
  // The whole option compares the entire field, not one word of it: "fax" is found in "Telefax 2"
  // as a part but does not equal it. As a part, an empty pattern is found in every text, so
  // criteria without a text must stay out, as Active sees to.
  const bool found = options.whole ? t == p : t.find(p) != std::string::npos;
  return options.include ? found : !found;
}

bool MatchPhone(const std::string& pattern, const std::string& text, const TMatchOptions& options) {
  // Blanks go from both sides first, so the grouping of digits does not matter: "101; 202" splits
  // into 101 and 202, and the second is found in "8 202 55", read as 820255.
  const std::string p = WithoutBlanks(pattern);
  const std::string t = WithoutBlanks(text);
  if (p.find(';') == std::string::npos) return MatchText(p, t, options);
  size_t start = 0;
  for (;;) {
    const size_t end = p.find(';', start);
    if (MatchText(p.substr(start, end == std::string::npos ? std::string::npos : end - start), t, options)) return true;
    if (end == std::string::npos) return false;
    start = end + 1;
  }
}

bool TSearchCriteria::AnyActive() const {
  for (int tag = 0; tag < kSearchFieldCount; ++tag)
    if (Active(tag)) return true;
  return false;
}

uint32_t TSearchCriteria::CheckMask() const {
  uint32_t mask = 0;
  // The switches alone count here, so one that is on with an empty text still sets its bit. Phone
  // and From on give 1 + 512 = 513.
  for (int tag = 0; tag < kSearchFieldCount; ++tag)
    if (on[tag]) mask |= 1u << tag;
  return mask;
}

std::string SearchFieldText(int tag, const TLogRecord& record, bool present, TResultTexts& results) {
  switch (tag) {
    case sfPhone: return Text(record.Phone);
    case sfTo: return Text(record.Destination);
    case sfFor: return Text(record.Addressee);
    case sfFileName: return RecordFile(record);
    case sfDescription: return DescriptionText(present, record);
    case sfDate: return kx::LogDateText(record.Start);
    case sfResult: return results.ResultText(record.Result);
    case sfCSI: return Text(record.RemoteId);
    case sfComments: return platform::Cp1251ToUtf8(kx::ShortStringText(&record.CommentLength, 64));
    case sfFrom: return Text(record.Sender);
    default: return {};
  }
}

bool RecordMatches(const TSearchCriteria& criteria, const TLogRecord& record, bool present, TResultTexts& results) {
  for (int tag = kSearchFieldCount - 1; tag >= 0; --tag) {
    // Tested before the field text is made, so an inactive Description criterion costs no look
    // into the document. With nothing active the loop ends in true; SearchRows turns that case
    // away beforehand.
    if (!criteria.Active(tag)) continue;
    const std::string field = SearchFieldText(tag, record, present, results);
    const bool match = tag == sfPhone ? MatchPhone(criteria.texts[tag], field, criteria.options)
                                      : MatchText(criteria.texts[tag], field, criteria.options);
    if (!match) return false;
  }
  return true;
}

TSearchOutcome SearchRows(TLogBookAccess& access, const TViewerMode& mode, const TSearchCriteria& criteria,
                          std::vector<RowCacheEntry>& rows, TResultTexts& results) {
  TSearchOutcome outcome;
  if (rows.empty() || !criteria.AnyActive()) return outcome;
  // Kept in a local until the return, so it covers every read of the loop. Without it searched
  // stays false, which tells a search that did not run from one that found nothing.
  const auto lock = access.Lock();
  if (!lock) return outcome;
  for (size_t i = 0; i < rows.size(); ++i) {
    RowCacheEntry& entry = rows[i];
    TLogRecord record;
    // One failed read discards the matches gathered so far, so a caller never takes part of a
    // result for the whole.
    if (!access.ReadLogRecord(record, entry.RecordNumber, false)) return TSearchOutcome{};
    // The slot holds another record now: that row's record is gone.
    if (record.Serial != entry.Serial) continue;
    // Must come before the match, because FilePresent decides whether the description is the
    // document's or the record's. The state goes into the caller's row, and the copy put in found
    // carries it too.
    if (!entry.FileKnown) FillRowCacheEntry(entry, record, mode, access);
    if (!RecordMatches(criteria, record, entry.FilePresent, results)) continue;
    outcome.matchingRows.push_back(static_cast<int>(i));
    outcome.found.push_back(entry);
  }
  outcome.searched = true;
  return outcome;
}

void ApplyCheckMask(TSearchCriteria& criteria) {
  // Without a stored mask, -1 becomes all bits set and each criterion with a text is on. A mask of
  // 5 (bits 0 and 2) leaves Phone and For. The texts must be filled before this call, since an
  // empty one switches its criterion off.
  const uint32_t mask = static_cast<uint32_t>(kx::ReadIniInteger(kSection, "CheckMask", -1));
  for (int tag = 0; tag < kSearchFieldCount; ++tag) criteria.on[tag] = !criteria.texts[tag].empty() && (mask & (1u << tag));
}

namespace {

TMatchOptions ReadMatchOptions() {
  TMatchOptions options;
  // These defaults equal the initial values in TMatchOptions; keep them in step, and the keys in
  // step with WriteMatchOptions.
  options.matchCase = kx::ReadIniBool("Report", "SearchCase", false);
  options.whole = kx::ReadIniBool("Report", "SearchWhole", false);
  options.include = kx::ReadIniBool("Report", "SearchInclude", true);
  return options;
}

}  // namespace

TSearchCriteria ReadStoredCriteria(TResultTexts& results) {
  TSearchCriteria criteria;
  for (int tag : kStoredTags) criteria.texts[tag] = kx::ReadIniString(kSection, kTextKeys[tag], "");
  if (kx::MainIni && kx::MainIni->ValueExists(kSection, "Date")) {
    kx::TDateTime date = 0;
    if (ParseStoredDate(kx::ReadIniString(kSection, "Date", ""), date))
      criteria.texts[sfDate] = kx::FormatDateTime(kx::UserFormats().ShortDateFormat, date);
  }
  // Presence is asked for separately because 0 is a real result: a missing key read as 0 would
  // become an "OK" criterion.
  if (kx::MainIni && kx::MainIni->ValueExists(kSection, "Result"))
    criteria.texts[sfResult] = results.ResultText(static_cast<uint16_t>(kx::ReadIniInteger(kSection, "Result", 0)));
  criteria.options = ReadMatchOptions();
  ApplyCheckMask(criteria);
  return criteria;
}

TSearchCriteria CriteriaOfRecord(const TLogRecord& record) {
  // The result's text is left empty, so ApplyCheckMask turns that criterion off whatever its bit
  // says.
  TSearchCriteria criteria;
  criteria.texts[sfPhone] = Text(record.Phone);
  criteria.texts[sfTo] = Text(record.Destination);
  criteria.texts[sfFor] = Text(record.Addressee);
  criteria.texts[sfFileName] = RecordFile(record);
  criteria.texts[sfDescription] = Text(record.Description);
  criteria.texts[sfCSI] = Text(record.RemoteId);
  criteria.texts[sfComments] = platform::Cp1251ToUtf8(kx::ShortStringText(&record.CommentLength, 64));
  criteria.texts[sfDate] = kx::LogDateText(record.Start);
  criteria.texts[sfFrom] = Text(record.Sender);
  criteria.options = ReadMatchOptions();
  ApplyCheckMask(criteria);
  return criteria;
}

void WriteCriteria(const TSearchCriteria& criteria) {
  // Empty texts are written as well, so a cleared Phone does not return at the next
  // ReadStoredCriteria.
  for (int tag = 0; tag < kSearchFieldCount; ++tag) kx::WriteIniStringIfChanged(kSection, kTextKeys[tag], criteria.texts[tag]);
  kx::WriteIniIntIfChanged(kSection, "CheckMask", static_cast<int32_t>(criteria.CheckMask()));
}

void WriteMatchOptions(const TMatchOptions& options) {
  kx::WriteIniBoolIfChanged("Report", "SearchCase", options.matchCase);
  kx::WriteIniBoolIfChanged("Report", "SearchWhole", options.whole);
  kx::WriteIniBoolIfChanged("Report", "SearchInclude", options.include);
}

}  // namespace logbook
