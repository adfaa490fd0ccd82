#include "kxdrv32/core/rules/message_rules.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kxdrv32/core/session/session_end.h"
#include "platform/codepage/codepage.h"

namespace {

constexpr size_t kLineKept = 519;

struct ListWord {
  std::string_view word;
  uint32_t bit;
};
constexpr ListWord kSourceWords[] = {
    {"lastsession", 1}, {"sched", 2}, {"login", 4}, {"logout", 8}, {"path", 16}};
constexpr ListWord kTypeWords[] = {{"fax", 1}, {"voice", 2}, {"none", 4}};
constexpr ListWord kOptionWords[] = {
    {"all", 0x8000}, {"new", 4}, {"notnew", 8}, {"delivered", 16}, {"notdelivered", 32}};
constexpr ListWord kActionWords[] = {
    {"sendsource", 0x1},     {"sendfaxreport", 0x2}, {"playinfo", 0x4},      {"sendmailinfo", 0x8},
    {"sendmailreport", 0x10}, {"sendmailsource", 0x20}, {"sendmailnotice", 0x40}, {"phonedialing", 0x80},
    {"deleterecord", 0x100}, {"deletesourse", 0x200}, {"copy", 0x400},        {"move", 0x800},
    {"print", 0x1000},       {"exec", 0x2000}};

struct OcrLanguage {
  std::string_view name;
  int32_t number;
};
constexpr OcrLanguage kOcrLanguages[] = {
    {"czech", 5},      {"danish", 6},      {"dutch", 19},  {"english", 9},     {"finnish", 11},
    {"french", 12},    {"german", 7},      {"greek", 8},   {"hungarian", 14},  {"italian", 16},
    {"japanese", 17},  {"korean", 18},     {"norwegian", 20}, {"polish", 21},  {"portuguese", 22},
    {"russian", 25},   {"spanish", 10},    {"swedish", 29}, {"sysdefault", 2048}, {"turkish", 31}};

bool IsListBlank(char c) { return c == ' ' || c == '\t' || c == ','; }

// Whole words only: "deleterecordandsourse" is no "deleterecord", "notnew" no "new".
template <size_t N>
uint32_t ScanList(std::string_view lower, const ListWord (&table)[N]) {
  uint32_t bits = 0;
  size_t i = 0;
  while (i < lower.size()) {
    if (IsListBlank(lower[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < lower.size() && !IsListBlank(lower[end])) ++end;
    std::string_view word = lower.substr(i, end - i);
    for (const ListWord& w : table)
      if (word == w.word) bits |= w.bit;
    i = end;
  }
  return bits;
}

std::string Cut(std::string_view text, size_t capacity) { return std::string(text.substr(0, capacity - 1)); }

std::string_view SkipBlanks(std::string_view v) {
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  return v;
}

std::string_view TrimRight(std::string_view v) {
  while (!v.empty() && static_cast<unsigned char>(v.back()) <= ' ') v.remove_suffix(1);
  return v;
}

// "all", "detected" or "notdetected" as the whole value; 0 for anything else.
uint32_t DetectionWord(std::string_view lowerValue) {
  lowerValue = TrimRight(lowerValue);
  if (lowerValue == "all") return kRuleAll;
  if (lowerValue == "detected") return kRuleDetected;
  if (lowerValue == "notdetected") return kRuleNotDetected;
  return 0;
}

// "all" gives the flag; otherwise a number, negative after "^".
bool NumberEntry(std::string_view lowerValue, uint32_t* flags, int32_t* number) {
  lowerValue = TrimRight(lowerValue);
  if (lowerValue.starts_with("all")) {
    *flags |= kRuleAll;
    return false;
  }
  bool excluded = lowerValue.starts_with("^");
  if (excluded) lowerValue.remove_prefix(1);
  *number = std::atoi(std::string(lowerValue).c_str());
  if (excluded) *number = -*number;
  return true;
}

bool ParseOcrLine(std::string_view value, MessageRule* rule) {
  if (value.empty() || value.front() != '"') return false;
  std::string_view rest = value.substr(1);
  std::vector<int32_t> languages;
  size_t start = 0;
  while (start <= rest.size()) {
    size_t amp = rest.find('&', start);
    std::string_view condition = rest.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
    size_t colon = condition.find(':');
    if (colon == std::string_view::npos) return false;
    std::string name = platform::Cp1251LowerText(TrimRight(SkipBlanks(condition.substr(0, colon))));
    auto language = std::find_if(std::begin(kOcrLanguages), std::end(kOcrLanguages),
                                 [&](const OcrLanguage& l) { return l.name == name; });
    if (language == std::end(kOcrLanguages)) return false;
    languages.push_back(language->number);
    if (amp == std::string_view::npos) break;
    start = amp + 1;
  }
  rule->ocrAlternatives.push_back(Cut(value, 1024));
  for (int32_t n : languages)
    if (std::find(rule->ocrLanguages.begin(), rule->ocrLanguages.end(), n) == rule->ocrLanguages.end())
      rule->ocrLanguages.push_back(n);
  return true;
}

// One key line; false when it is no key of a rule.
bool ParseKeyLine(std::string_view line, std::string_view lower, MessageRule* rule) {
  auto valueAfter = [&](std::string_view key) { return line.substr(key.size()); };
  auto lowerAfter = [&](std::string_view key) { return lower.substr(key.size()); };
  auto number = [](std::string_view v) { return std::atoi(std::string(SkipBlanks(v)).c_str()); };
  // The keys read after the line's first "=".
  const size_t eq = line.find('=');
  const std::string_view afterEq = eq == std::string_view::npos ? std::string_view() : line.substr(eq + 1);
  const std::string_view lowerAfterEq = eq == std::string_view::npos ? std::string_view() : lower.substr(eq + 1);

  if (lower.starts_with("source=")) {
    rule->source |= ScanList(lowerAfter("source="), kSourceWords);
  } else if (lower.starts_with("msgtype=")) {
    rule->msgType |= ScanList(lowerAfter("msgtype="), kTypeWords);
  } else if (lower.starts_with("msgoption=")) {
    rule->msgOption |= ScanList(lowerAfter("msgoption="), kOptionWords);
  } else if (lower.starts_with("sourcepath=")) {
    rule->sourcePath = Cut(valueAfter("sourcepath="), 264);
  } else if (lower.starts_with("schedule=")) {
    rule->timeTable = number(valueAfter("schedule="));
  } else if (lower.starts_with("lifetime=")) {
    rule->lifetime = number(valueAfter("lifetime="));
  } else if (lower.starts_with("maxfaxfilesize=")) {
    rule->maxFaxFileSize = number(valueAfter("maxfaxfilesize="));
  } else if (lower.starts_with("maxwavfilesize=")) {
    rule->maxWavFileSize = number(valueAfter("maxwavfilesize="));
  } else if (lower.starts_with("targetprinter=")) {
    rule->printer = Cut(valueAfter("targetprinter="), 256);
  } else if (lower.starts_with("targetprintertray=")) {
    rule->printerTray = number(valueAfter("targetprintertray="));
  } else if (lower.starts_with("comment=")) {
    rule->comment = Cut(valueAfter("comment="), 256);
  } else if (lower.starts_with("wholegroup=")) {
    rule->wholeGroup = number(valueAfter("wholegroup="));
  } else if (eq != std::string_view::npos && lower.starts_with("phone")) {
    std::string_view v = SkipBlanks(lowerAfterEq);
    if (uint32_t flag = DetectionWord(v)) {
      rule->phoneFlags |= flag;
    } else {
      std::string pattern;
      for (size_t i = 0; i < v.size() && pattern.size() < 127; ++i) {
        char c = v[i];
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '?' || c == '*' || (c == '^' && pattern.empty()))
          pattern += c;
      }
      if (!pattern.empty() && pattern != "^") rule->phonePatterns.push_back(pattern);
    }
  } else if (eq != std::string_view::npos && lower.starts_with("faxid")) {
    std::string_view v = SkipBlanks(afterEq);
    if (uint32_t flag = DetectionWord(SkipBlanks(lowerAfterEq))) {
      rule->stationFlags |= flag;
    } else {
      std::string pattern;
      for (size_t i = 0; i < v.size() && pattern.size() < 23; ++i)
        if (static_cast<unsigned char>(v[i]) > ' ') pattern += v[i];
      if (!pattern.empty() && pattern != "^") rule->stationPatterns.push_back(pattern);
    }
  } else if (eq != std::string_view::npos && lower.starts_with("useridentif")) {
    int32_t n = 0;
    if (NumberEntry(SkipBlanks(lowerAfterEq), &rule->userFlags, &n)) rule->users.push_back(n);
  } else if (eq != std::string_view::npos && lower.starts_with("line")) {
    int32_t n = 0;
    if (NumberEntry(SkipBlanks(lowerAfterEq), &rule->lineFlags, &n) && rule->lines.size() < 32)
      rule->lines.push_back(static_cast<int8_t>(n));
  } else if (eq != std::string_view::npos && lower.starts_with("ringtype")) {
    int32_t n = 0;
    if (NumberEntry(SkipBlanks(lowerAfterEq), &rule->ringFlags, &n) && rule->ringTypes.size() < 4)
      rule->ringTypes.push_back(static_cast<int8_t>(n));
  } else if (eq != std::string_view::npos && lower.starts_with("ocrtext")) {
    return ParseOcrLine(afterEq, rule);
  } else {
    // The action keys, each with its "f_" twin for the messages that miss the conditions.
    const int index = lower.starts_with("f_") ? 1 : 0;
    const size_t skip = index ? 2 : 0;
    line.remove_prefix(skip);
    lower.remove_prefix(skip);
    RuleActions& a = rule->actions[index];
    if (lower.starts_with("target=")) {
      a.bits |= ScanList(lowerAfter("target="), kActionWords);
      if (a.bits & kActPrint) rule->msgType |= kRuleTypeFax;
    } else if (lower.starts_with("targetpath=")) {
      a.targetPath = Cut(valueAfter("targetpath="), 520);
    } else if (lower.starts_with("targetuseridentif=")) {
      a.targetUser = number(valueAfter("targetuseridentif="));
    } else if (lower.starts_with("targetphone=")) {
      a.targetPhone = Cut(valueAfter("targetphone="), 128);
    } else if (lower.starts_with("targetstrategy=")) {
      a.strategy = number(valueAfter("targetstrategy="));
    } else if (lower.starts_with("targetpriority=")) {
      a.priority = number(valueAfter("targetpriority="));
    } else if (lower.starts_with("targetlines=")) {
      a.lineMask = number(valueAfter("targetlines="));
    } else if (lower.starts_with("targetfromaddress=")) {
      a.fromAddress = Cut(valueAfter("targetfromaddress="), 128);
    } else if (lower.starts_with("targetfromname=")) {
      a.fromName = Cut(valueAfter("targetfromname="), 128);
    } else if (lower.starts_with("targettoaddress=")) {
      a.toAddress = Cut(valueAfter("targettoaddress="), 128);
    } else if (lower.starts_with("targetsubj=")) {
      a.subject = Cut(valueAfter("targetsubj="), 256);
    } else if (lower.starts_with("targettext=")) {
      std::string_view v = valueAfter("targettext=");
      if (index == 1 || a.text.empty()) {
        a.text = Cut(v, 1024);
      } else if (a.text.size() + 2 + v.size() <= 1023) {
        a.text += "\r\n";
        a.text += v;
      }
    } else if (lower.starts_with("targetintro=")) {
      a.intro = Cut(valueAfter("targetintro="), 256);
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

RuleFile ParseRuleText(std::string_view text) {
  RuleFile out;
  MessageRule rule;
  auto store = [&] {
    if (rule.source != 0 && (rule.actions[0].bits || rule.actions[1].bits)) out.rules.push_back(std::move(rule));
    rule = MessageRule{};
  };
  int number = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    pos = end == std::string_view::npos ? text.size() : end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = line.substr(0, kLineKept);
    if (line.empty() || line.front() == ';') continue;
    const std::string lower = platform::Cp1251LowerText(line);
    if (line.front() == '[') {
      if (std::string_view(lower).substr(1).starts_with("filter")) {
        store();
        rule.name = lower.substr(0, 31);
      } else {
        out.errorLines.push_back(number);
      }
      continue;
    }
    if (!ParseKeyLine(line, lower, &rule)) out.errorLines.push_back(number);
  }
  store();
  return out;
}

bool RuleUserMatches(const MessageRule& rule, int32_t user) {
  if (rule.userFlags & kRuleAll) {
    return std::none_of(rule.users.begin(), rule.users.end(), [&](int32_t u) { return u < 0 && -u == user; });
  }
  return std::find(rule.users.begin(), rule.users.end(), user) != rule.users.end();
}

namespace {
bool SmallListMatches(uint32_t flags, const std::vector<int8_t>& list, int value) {
  if (list.empty()) return true;
  if (flags & kRuleAll) return std::none_of(list.begin(), list.end(), [&](int8_t v) { return v < 0 && -v == value; });
  return std::find(list.begin(), list.end(), value) != list.end();
}

// The plain patterns (or the excluded ones, without their '^') that match.
template <class Matches>
bool AnyPattern(const std::vector<std::string>& patterns, bool excluded, Matches matches) {
  for (const std::string& p : patterns) {
    const bool isExcluded = !p.empty() && p.front() == '^';
    if (isExcluded != excluded) continue;
    if (matches(std::string_view(p).substr(excluded ? 1 : 0))) return true;
  }
  return false;
}
}  // namespace

bool RuleLineMatches(const MessageRule& rule, int line) { return SmallListMatches(rule.lineFlags, rule.lines, line); }

bool RuleRingTypeMatches(const MessageRule& rule, int ringType) {
  return SmallListMatches(rule.ringFlags, rule.ringTypes, ringType);
}

bool RuleTypeAndStationMatch(const MessageRule& rule, bool voice, std::string_view remoteId) {
  if (voice) return (rule.msgType & kRuleTypeVoice) != 0;
  if (!(rule.msgType & kRuleTypeFax)) return false;
  std::string station;
  for (char c : remoteId) {
    if (c == 0) break;
    if (static_cast<unsigned char>(c) > ' ' && station.size() < 64) station += platform::Cp1251Lower(c);
  }
  const bool present = !station.empty();
  if (!present) station = "UNKNOWN";
  auto equals = [&](std::string_view p) { return platform::Cp1251EqualNoCase(p, station); };
  if ((rule.stationFlags & kRuleAll) || AnyPattern(rule.stationPatterns, false, equals))
    return !AnyPattern(rule.stationPatterns, true, equals);
  return (rule.stationFlags & (present ? kRuleDetected : kRuleNotDetected)) != 0;
}

std::string RuleCallerNumber(std::string_view phoneField) {
  std::string number;
  int xs = 0;
  for (char c : phoneField) {
    if (c == 0 || c == ']') break;
    if (std::isdigit(static_cast<unsigned char>(c)) || c == 'x' || c == 'X') {
      if (number.size() >= 127) break;
      if (c != 'x' && c != 'X') {
        number += c;
      } else {
        number += 'x';
        ++xs;
      }
    }
  }
  if (number.size() < 2 || xs > 2) number.clear();
  return number;
}

bool NumberPatternMatches(std::string_view pattern, std::string_view number) {
  size_t blank = pattern.find(' ');
  if (blank != std::string_view::npos) pattern = pattern.substr(0, blank);
  // A prefix match is the whole-text match of the pattern followed by "*"; the greedy walk with
  // one back-track point stays linear however many stars a pattern has.
  size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  auto at = [&](size_t i) { return i < pattern.size() ? pattern[i] : '*'; };
  const size_t length = pattern.size() + 1;
  while (n < number.size()) {
    if (p < length && at(p) == '*') {
      star = p++;
      resume = n;
    } else if (p < length && (at(p) == '?' || at(p) == number[n])) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < length && at(p) == '*') ++p;
  return p == length;
}

bool RuleCallerMatches(const MessageRule& rule, std::string_view phoneField) {
  const std::string number = RuleCallerNumber(phoneField);
  auto matches = [&](std::string_view p) { return !number.empty() && NumberPatternMatches(p, number); };
  if ((rule.phoneFlags & kRuleAll) || AnyPattern(rule.phonePatterns, false, matches))
    return !AnyPattern(rule.phonePatterns, true, matches);
  return (rule.phoneFlags & (number.empty() ? kRuleNotDetected : kRuleDetected)) != 0;
}

namespace {

std::string Field(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

std::string_view Trim(std::string_view v) { return TrimRight(SkipBlanks(v)); }

bool IsVoiceFile(const TLogRecord& record) { return MessageFileKind(Field(record.FileName, sizeof record.FileName)) == 1; }

std::string LengthText(const TLogRecord& record) {
  char text[32];
  if (record.Flags & kLogFlagSentFromHere) {
    std::snprintf(text, sizeof text, "%is", 0);
  } else if (!IsVoiceFile(record)) {
    std::snprintf(text, sizeof text, "%iP", record.Pages);
  } else {
    const uint32_t n = record.Pages | (static_cast<uint32_t>(record.Pages2) << 16);
    if (n <= 1800) {
      std::snprintf(text, sizeof text, "%is", static_cast<int>((n + 5) / 10));
    } else {
      std::snprintf(text, sizeof text, "%im", static_cast<int>((n + 5) / 600));
    }
  }
  return text;
}

std::string FileTitle(std::string_view path) {
  size_t slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The word after a '%' that the template names, or empty.
std::string_view TemplateWord(std::string_view rest, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words)
    if (rest.size() >= w.size() && platform::Cp1251EqualNoCase(rest.substr(0, w.size()), w)) return w;
  return {};
}

void DayMonth(const TLogRecord& record, const RuleTextContext& context, int* first, int* second) {
  *first = context.dayFirst ? record.Start.Day : record.Start.Month;
  *second = context.dayFirst ? record.Start.Month : record.Start.Day;
}

}  // namespace

std::string ExpandRuleText(std::string_view tmpl, const TLogRecord& record, const RuleTextContext& context,
                           size_t size) {
  std::string out;
  const std::string phone = Field(record.Phone, sizeof record.Phone);
  const std::string addressee = Field(record.Addressee, sizeof record.Addressee);
  const std::string file = Field(record.FileName, sizeof record.FileName);
  for (size_t i = 0; i < tmpl.size(); ++i) {
    if (tmpl[i] != '%') {
      out += tmpl[i];
      continue;
    }
    std::string_view word = TemplateWord(tmpl.substr(i + 1), {"filetitle", "filename", "phone", "faxid", "time",
                                                               "len", "name", "np", "line"});
    if (word.empty()) {
      out += '%';
      continue;
    }
    i += word.size();
    char text[64];
    if (word == "phone") {
      if (!phone.empty()) out += " Phone: " + phone;
    } else if (word == "faxid") {
      if (!IsVoiceFile(record)) out += "FaxId: " + std::string(Trim(Field(record.RemoteId, sizeof record.RemoteId)));
    } else if (word == "time") {
      int a, b;
      DayMonth(record, context, &a, &b);
      std::snprintf(text, sizeof text, "%02i/%02i/%4i %02i:%02i", a, b, record.Start.Year, record.Start.Hour,
                    record.Start.Minute);
      out += text;
    } else if (word == "len") {
      out += LengthText(record);
    } else if (word == "name") {
      if (!addressee.empty()) out += "From: " + addressee;
    } else if (word == "np") {
      if (!addressee.empty()) {
        out += "From: " + addressee;
      } else if (!phone.empty()) {
        out += " Phone: " + phone;
      }
    } else if (word == "filetitle") {
      out += FileTitle(file);
    } else if (word == "filename") {
      out += file;
    } else if (word == "line") {
      out += std::to_string(context.line);
    }
  }
  if (size > 0 && out.size() > size - 1) out.resize(size - 1);
  return out;
}

std::string ExpandMailAddress(std::string_view tmpl, const TLogRecord& record, const RuleTextContext& context,
                              size_t size) {
  std::string out;
  for (size_t i = 0; i < tmpl.size(); ++i) {
    if (tmpl[i] != '%') {
      out += tmpl[i];
      continue;
    }
    std::string_view word = TemplateWord(tmpl.substr(i + 1), {"phone", "faxid", "time", "len"});
    if (word.empty()) {
      out += '%';
      continue;
    }
    i += word.size();
    if (word == "phone") {
      for (char c : Field(record.Phone, sizeof record.Phone))
        if (std::isdigit(static_cast<unsigned char>(c))) out += c;
    } else if (word == "faxid") {
      if (IsVoiceFile(record)) {
        out += "Voice";
      } else {
        // The remote station chooses this text: only what a mailbox name may hold gets through,
        // so it can never add an address or a header field.
        out += "Fax-";
        for (char c : Field(record.RemoteId, sizeof record.RemoteId))
          if (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' || c == '+') out += c;
      }
    } else if (word == "time") {
      int a, b;
      DayMonth(record, context, &a, &b);
      char text[32];
      std::snprintf(text, sizeof text, "%02i~%02i_%02i~%02i", a, b, record.Start.Hour, record.Start.Minute);
      out += text;
    } else {
      out += LengthText(record);
    }
  }
  if (size > 0 && out.size() > size - 1) out.resize(size - 1);
  return out;
}

std::vector<std::string> RuleCommandArguments(std::string_view tmpl, const TLogRecord& record,
                                              const RuleTextContext& context) {
  std::vector<std::string> pieces;
  size_t i = 0;
  while (i < tmpl.size()) {
    if (tmpl[i] == ' ' || tmpl[i] == '\t') {
      ++i;
      continue;
    }
    std::string piece;
    while (i < tmpl.size() && tmpl[i] != ' ' && tmpl[i] != '\t') {
      if (tmpl[i] != '"') {
        piece += tmpl[i++];
        continue;
      }
      for (++i; i < tmpl.size(); ++i) {
        if (tmpl[i] == '"') {
          if (i + 1 < tmpl.size() && tmpl[i + 1] == '"') {
            piece += '"';
            ++i;
            continue;
          }
          ++i;
          break;
        }
        piece += tmpl[i];
      }
    }
    pieces.push_back(std::move(piece));
  }
  std::vector<std::string> argv;
  for (const std::string& piece : pieces) argv.push_back(ExpandRuleText(piece, record, context, 1040));
  return argv;
}
