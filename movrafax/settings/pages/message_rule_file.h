// The rules file Service/incalls.kxt as the rule page edits it: the first rule ([FILTER1]) is
// shown and changed, every other line of the file (text before the first header, the other
// sections, keys the page does not show) is kept as it was. Lines are held as UTF-8; the file is
// Windows-1251 with CR LF, written under a temporary name and renamed over, readable by its owner
// only, as it names addresses and programs.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

namespace movrafax {

// Action kinds of a rule: 0 e-mail, 1 forward by fax, 2 into a folder, 3 print, 4 copy for a
// user, 5 run a program; -1 none chosen; 255 a target the page does not know.
inline constexpr int kRuleMail = 0, kRuleForward = 1, kRuleFolder = 2, kRulePrint = 3, kRuleUserCopy = 4,
                     kRuleExec = 5, kRuleUnknown = 255;
inline constexpr uint32_t kRuleFax = 1, kRuleVoice = 2, kRuleNoMessage = 4;
inline constexpr const char* kDefaultRuleText = "%NP, %FaxID, %Time, %Len";

struct TShownRule {
  int kind = kRuleMail;
  bool attach = false;  // e-mail: the message file goes with the letter
  bool move = false;    // folder: move instead of copy
  uint32_t msgTypes = kRuleFax | kRuleVoice;
  std::string fromName, fromAddress, toAddress;
  std::string subject = kDefaultRuleText;
  std::vector<std::string> body;
  std::string folder;
  std::string program, parameters;
  std::string printer;

  bool operator==(const TShownRule&) const = default;
};

// The kind of a "Target=..." line.
int TargetKind(std::string_view targetLine);

// "<program in quotes> <parameters>" into its two parts and back; a program is quoted with its
// inner quotes doubled, so that one with blanks comes back whole.
void SplitProgramLine(std::string_view value, std::string& program, std::string& parameters);
std::string JoinProgramLine(std::string_view program, std::string_view parameters);

class TMessageRuleFile {
 public:
  // Reads the file, creating it with a default rule of `newKind` when it is missing. False (with
  // the reason) when it can be neither read nor created; the editor is then empty.
  bool Open(const std::string& path, int newKind, std::string* error);
  // The text of a missing file's default rule.
  static std::vector<std::string> DefaultLines(int kind);

  bool loaded() const { return loaded_; }
  // Rule 1 as the page shows it; false when the file has no [FILTER1].
  bool LoadRule(TShownRule& rule) const;
  // Rule 1 from the page into the lines. `actionCaption` is the caption of the kind for the
  // Comment line. False with the reason when a value cannot be stored as it stands (a body line
  // holding "[" would end the section for every reader).
  bool StoreRule(const TShownRule& rule, const std::string& actionCaption, std::string* error);
  // The lines to the file; false with the reason, the file then as it was.
  bool Save(const std::string& path, std::string* error) const;
  // Some rule delivers by e-mail.
  bool HasMailRule() const;
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  // [begin, end) of the lines of rule 1 after its header; false without the header.
  bool Section(size_t& begin, size_t& end) const;
  void Set(size_t begin, size_t& end, std::string_view key, const std::string& value);
  void Remove(size_t begin, size_t& end, std::string_view key);

  std::vector<std::string> lines_;
  bool loaded_ = false;
};

}  // namespace movrafax
