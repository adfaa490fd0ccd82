/*
 * Keeps a rules file in memory as UTF-8 lines and edits the first [FILTER1] section among them.
 * Open fills lines_ from disk or with defaults, LoadRule turns the section into a TShownRule, and
 * StoreRule writes such a rule back into lines_. Nothing changed by StoreRule reaches the disk
 * until Save. Both directions find the section afresh through Section, because Set and Remove
 * shift lines and move the section's end as they go.
 */
#include "movrafax/settings/pages/message_rule_file.h"

#include <QString>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "client/common/record_file.h"
#include "platform/codepage/codepage.h"

namespace movrafax {

namespace {

constexpr std::string_view kHeader = "[FILTER1]";

// Callers pass the key with its "=", so "Target=" does not match "TargetPath=". A line shorter
// than the prefix is refused first, which keeps the fixed-length read inside the line.
bool StartsNoCase(std::string_view line, std::string_view prefix) {
  if (line.size() < prefix.size()) return false;
  return QString::fromUtf8(line.data(), prefix.size()).compare(QString::fromUtf8(prefix.data(), prefix.size()),
                                                               Qt::CaseInsensitive) == 0;
}

// Cuts at the first "=" and keeps later ones: "TargetSubj=a=b" gives "a=b". A line without "="
// gives an empty value.
std::string After(std::string_view line) {
  const size_t at = line.find('=');
  return at == std::string_view::npos ? std::string() : std::string(line.substr(at + 1));
}

std::string Trimmed(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return std::string(text);
}

// Bits 3 (fax 1 and voice 2) give "fax,voice"; 0 gives an empty list.
std::string MsgTypeList(uint32_t types) {
  std::string out;
  for (const auto& [bit, name] : {std::pair{kRuleFax, "fax"}, {kRuleVoice, "voice"}, {kRuleNoMessage, "None"}})
    if (types & bit) out += (out.empty() ? "" : ",") + std::string(name);
  return out;
}

}  // namespace

int TargetKind(std::string_view line) {
  const std::pair<const char*, int> kinds[] = {
      {"Target=SendMailSource", kRuleMail}, {"Target=SendMailNotice", kRuleMail}, {"Target=SendSource", kRuleForward},
      {"Target=Copy", kRuleFolder},         {"Target=Move", kRuleFolder},         {"Target=Print", kRulePrint},
      {"Target=Exec", kRuleExec}};
  for (const auto& [prefix, kind] : kinds)
    if (StartsNoCase(line, prefix)) return kind;
  return kRuleUnknown;
}

// Both outputs are cleared first. The value "/opt/a b" -x, quotes included, gives the program
// /opt/a b and the parameters -x. Without a leading quote the whole value is the program, blanks
// and all, and the parameters stay empty.
void SplitProgramLine(std::string_view value, std::string& program, std::string& parameters) {
  program.clear();
  parameters.clear();
  if (!value.empty() && value.front() == '"') {
    // A quoted program: "" inside is one quote.
    size_t i = 1;
    for (; i < value.size(); ++i) {
      if (value[i] != '"') {
        program += value[i];
      } else if (i + 1 < value.size() && value[i + 1] == '"') {
        program += '"';
        ++i;
      } else {
        break;
      }
    }
    // Here i stands on the closing quote, or at the end when the quote was not closed; then
    // everything read is the program.
    if (i + 1 < value.size()) parameters = Trimmed(value.substr(i + 1));
    return;
  }
  program = Trimmed(value);
}

std::string JoinProgramLine(std::string_view program, std::string_view parameters) {
  std::string out = "\"";
  for (char c : program) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  out += '"';
  if (!parameters.empty()) out += " " + std::string(parameters);
  return out;
}

std::vector<std::string> TMessageRuleFile::DefaultLines(int kind) {
  std::vector<std::string> lines = {std::string(kHeader), "Source=LastSession", "MsgType=fax,voice", "MsgOption=New",
                                    "Phone=All", "FaxID=All", "UserIdentif=All"};
  if (kind == kRuleFolder) {
    lines.insert(lines.end(), {"Target=Copy", "TargetPath="});
  } else {
    lines.insert(lines.end(), {"TargetFromName=MovraFax", "Target=SendMailNotice",
                               std::string("TargetText=") + kDefaultRuleText, std::string("TargetSubj=") + kDefaultRuleText,
                               "TargetToAddress=", "TargetFromAddress="});
  }
  return lines;
}

// The old lines and the loaded flag are dropped first, so a failed Open does not leave the
// previous file in the editor.
bool TMessageRuleFile::Open(const std::string& path, int newKind, std::string* error) {
  lines_.clear();
  loaded_ = false;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    lines_ = DefaultLines(newKind);
    if (!Save(path, error)) {
      lines_.clear();
      return false;
    }
    loaded_ = true;
    return true;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string text = platform::Cp1251ToUtf8(bytes.str());
  size_t pos = 0;
  // Splits at LF and drops a CR before it, so both line ends are read. A final line end adds no
  // empty line: "a", CR LF, "b", CR LF gives two lines, which Save writes back the same way.
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    pos = end == std::string::npos ? text.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines_.push_back(std::move(line));
  }
  loaded_ = true;
  return true;
}

bool TMessageRuleFile::Section(size_t& begin, size_t& end) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (QString::fromStdString(Trimmed(lines_[i])).compare(QString::fromUtf8(kHeader.data(), kHeader.size()),
                                                           Qt::CaseInsensitive) != 0)
      continue;
    begin = i + 1;
    // The section runs up to the next line whose first character is "[", or to the end of the
    // file. With nothing after the header, begin equals end.
    end = begin;
    while (end < lines_.size() && !(lines_[end].size() && lines_[end][0] == '[')) ++end;
    return true;
  }
  return false;
}

// The rule is reset before the header is looked for, so a false return leaves defaults in it. For
// a repeated key the last line wins, except TargetText, whose lines add up to the body.
bool TMessageRuleFile::LoadRule(TShownRule& rule) const {
  rule = TShownRule{};
  rule.fromName.clear();
  size_t begin = 0, end = 0;
  if (!Section(begin, end)) return false;
  std::string target;
  for (size_t i = begin; i < end; ++i) {
    const std::string& line = lines_[i];
    if (StartsNoCase(line, "Target=")) {
      target = line;
    } else if (StartsNoCase(line, "MsgType=")) {
      const QString value = QString::fromStdString(After(line));
      rule.msgTypes = (value.contains("fax", Qt::CaseInsensitive) ? kRuleFax : 0) |
                      (value.contains("voice", Qt::CaseInsensitive) ? kRuleVoice : 0) |
                      (value.contains("None", Qt::CaseInsensitive) ? kRuleNoMessage : 0);
    } else if (StartsNoCase(line, "TargetFromName=")) {
      rule.fromName = After(line);
    } else if (StartsNoCase(line, "TargetSubj=")) {
      rule.subject = After(line);
    } else if (StartsNoCase(line, "TargetToAddress=")) {
      rule.toAddress = After(line);
    } else if (StartsNoCase(line, "TargetFromAddress=")) {
      rule.fromAddress = After(line);
    } else if (StartsNoCase(line, "TargetText=")) {
      rule.body.push_back(After(line));
    } else if (StartsNoCase(line, "TargetPrinter=")) {
      rule.printer = After(line);
    } else if (StartsNoCase(line, "TargetPath=")) {
      if (StartsNoCase(target, "Target=Exec")) SplitProgramLine(After(line), rule.program, rule.parameters);
      else rule.folder = After(line);
    }
  }
  // A program line read before its Target line is a folder text until the kind is known.
  if (StartsNoCase(target, "Target=Exec") && rule.program.empty() && !rule.folder.empty()) {
    // The folder text serves as input here, so it is cleared only after the split.
    SplitProgramLine(rule.folder, rule.program, rule.parameters);
    rule.folder.clear();
  }
  // A section without a Target line gives -1, none chosen, which differs from a target that is
  // present but unknown.
  rule.kind = target.empty() ? -1 : TargetKind(target);
  rule.attach = StartsNoCase(target, "Target=SendMailSource");
  rule.move = StartsNoCase(target, "Target=Move");
  if (rule.body.empty()) rule.body.push_back(kDefaultRuleText);
  return true;
}

// Rewrites the first line with the key where it stands, keeping the order of the file. Otherwise
// it inserts at the section's end, before the next header, and moves end: for [1, 4) the line goes
// in at 4 and end becomes 5.
void TMessageRuleFile::Set(size_t begin, size_t& end, std::string_view key, const std::string& value) {
  for (size_t i = begin; i < end; ++i)
    if (StartsNoCase(lines_[i], key)) {
      lines_[i] = std::string(key) + value;
      return;
    }
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(end), std::string(key) + value);
  ++end;
}

void TMessageRuleFile::Remove(size_t begin, size_t& end, std::string_view key) {
  for (size_t i = begin; i < end; ++i)
    if (StartsNoCase(lines_[i], key)) {
      lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
      --end;
      return;
    }
}

// A file without the header, a forwarding rule and an unknown target return true with the lines
// untouched. The body is checked before the first change, so a refusal alters nothing either.
bool TMessageRuleFile::StoreRule(const TShownRule& rule, const std::string& actionCaption, std::string* error) {
  size_t begin = 0, end = 0;
  if (!Section(begin, end)) return true;
  const int kind = rule.kind;
  if (kind == kRuleForward || kind == kRuleUnknown) return true;
  if (kind == kRuleMail)
    for (const std::string& line : rule.body)
      if (line.find('[') != std::string::npos) {
        if (error) *error = line;
        return false;
      }
  uint32_t types = rule.msgTypes;
  if (kind == kRulePrint) types = kRuleFax;
  // A key that does not belong to the chosen kind is removed, so turning a mail rule into a folder
  // rule leaves no addresses behind.
  auto setOr = [&](bool set, std::string_view key, const std::string& value) {
    if (set) Set(begin, end, key, value);
    else Remove(begin, end, key);
  };
  setOr(kind >= 0, "MsgType=", MsgTypeList(types));
  setOr(kind == kRuleMail, "TargetFromName=", rule.fromName);
  // Kind -1 also falls through to "Exec" here, but the setOr below then removes the Target line,
  // as it does MsgType.
  const char* target = kind == kRuleMail     ? (rule.attach ? "SendMailSource" : "SendMailNotice")
                       : kind == kRuleFolder ? (rule.move ? "Move" : "Copy")
                       : kind == kRulePrint  ? "Print"
                       : kind == kRuleUserCopy ? "Copy"
                                               : "Exec";
  setOr(kind >= 0, "Target=", target);
  // The body: one TargetText line per line, where the old run began.
  size_t run = end;
  // After an erase i stays, as the next line has moved into its place. With [1, 6) and TargetText
  // at 3 and 4, run becomes 3 and end 4; two new lines go in at 3 and 4 and end is 6 again.
  for (size_t i = begin; i < end;)
    if (StartsNoCase(lines_[i], "TargetText=")) {
      run = std::min(run, i);
      lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
      --end;
    } else {
      ++i;
    }
  if (kind == kRuleMail) {
    for (const std::string& line : rule.body) {
      lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(run++), "TargetText=" + line);
      ++end;
    }
  }
  setOr(kind == kRuleMail, "TargetSubj=", rule.subject);
  setOr(kind == kRuleMail, "TargetToAddress=", rule.toAddress);
  setOr(kind == kRuleMail, "TargetFromAddress=", rule.fromAddress);
  setOr(kind == kRulePrint, "TargetPrinter=", rule.printer);
  std::string path;
  // A folder is stored with a closing slash: "/a" becomes "/a/". Kinds that set no path lose their
  // TargetPath line.
  if (kind == kRuleFolder && !rule.folder.empty()) path = rule.folder.back() == '/' ? rule.folder : rule.folder + "/";
  if (kind == kRuleExec && !rule.program.empty()) path = JoinProgramLine(rule.program, rule.parameters);
  setOr(!path.empty(), "TargetPath=", path);
  for (const char* key : {"TargetUserIdentif=", "WholeGroup=", "TargetPhone=", "TargetIntro=", "TargetStrategy=",
                          "TargetPriority=", "TargetLines="})
    Remove(begin, end, key);
  Set(begin, end, "Comment=", actionCaption);
  return true;
}

// Looks through the whole file, not just the first section, since later rules may send mail too.
bool TMessageRuleFile::HasMailRule() const {
  for (const std::string& line : lines_)
    if (StartsNoCase(line, "Target=SendMailSource") || StartsNoCase(line, "Target=SendMailNotice")) return true;
  return false;
}

bool TMessageRuleFile::Save(const std::string& path, std::string* error) const {
  std::string text;
  for (const std::string& line : lines_) text += line + "\r\n";
  std::error_code ec;
  // A failure to create the folder is not reported from here; the result and its reason come from
  // the write below.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  return kx::ReplaceFileAtomically(path, platform::Utf8ToCp1251(text), error, 0600);
}

}  // namespace movrafax
