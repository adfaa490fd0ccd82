// The user's message rules (Service/incalls.kxt): after a reception each rule tests the session's
// messages (user, line, type and station, caller number, ring type) and runs one of its two action
// sets: index 0 for the messages that meet the conditions, index 1 (the "f_" keys) for the others.
// This file holds the parser, the conditions and the text templates; rule_run.cpp applies them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shared_records/logbook_record.h"

// Bits of the rule's lists.
constexpr uint32_t kRuleAll = 0x8000, kRuleDetected = 1, kRuleNotDetected = 2;
constexpr uint32_t kRuleSourceLastSession = 1;
constexpr uint32_t kRuleTypeFax = 1, kRuleTypeVoice = 2, kRuleTypeNone = 4;

// Action bits of `target=` / `f_target=`.
constexpr uint32_t kActSendSource = 0x1, kActPlayInfo = 0x4, kActSendMailSource = 0x20,
                   kActSendMailNotice = 0x40, kActCopy = 0x400, kActMove = 0x800, kActPrint = 0x1000,
                   kActExec = 0x2000;

// Texts are as the file has them (Windows-1251).
struct RuleActions {
  uint32_t bits = 0;
  int32_t strategy = 0, priority = 0, lineMask = 0, targetUser = 0;
  std::string targetPhone, targetPath, fromAddress, fromName, toAddress, subject, text, intro;
};

struct MessageRule {
  std::string name;  // the lower-cased section line, at most 31 characters
  uint32_t source = 0, msgType = 0, msgOption = 0;
  uint32_t phoneFlags = 0, stationFlags = 0, userFlags = 0, lineFlags = 0, ringFlags = 0;
  std::vector<std::string> phonePatterns, stationPatterns;  // a leading '^' excludes
  std::vector<int32_t> users;                               // negative: excluded
  std::vector<int8_t> lines, ringTypes;                     // negative: excluded
  std::string sourcePath;
  int32_t timeTable = -1;  // -1: no `schedule=` line
  int32_t lifetime = 0, maxFaxFileSize = 0, maxWavFileSize = 0;
  RuleActions actions[2];
  std::string printer, comment;
  int32_t printerTray = 0, wholeGroup = 0;
  std::vector<std::string> ocrAlternatives;
  std::vector<int32_t> ocrLanguages;
};

struct RuleFile {
  std::vector<MessageRule> rules;  // those with action bits, in file order
  std::vector<int> errorLines;     // 1-based line numbers of lines that were not understood
};

// Compiles the text of a rule file.
RuleFile ParseRuleText(std::string_view text);

// The conditions, each as its rule says.
bool RuleUserMatches(const MessageRule& rule, int32_t user);
bool RuleLineMatches(const MessageRule& rule, int line);
bool RuleRingTypeMatches(const MessageRule& rule, int ringType);
// `voice`: the message is a voice or script file.
bool RuleTypeAndStationMatch(const MessageRule& rule, bool voice, std::string_view remoteId);
bool RuleCallerMatches(const MessageRule& rule, std::string_view phoneField);
// A number pattern against a number: '?' any one character, '*' any run; the pattern ends at its
// end or a blank and a longer number still matches.
bool NumberPatternMatches(std::string_view pattern, std::string_view number);
// The caller number the rules test: digits and 'x' up to ']'; empty when not detected.
std::string RuleCallerNumber(std::string_view phoneField);

// What the templates need besides the record.
struct RuleTextContext {
  bool dayFirst = true;  // HeaderDateFormat of Send begins with "d"
  int line = 0;
};
// The subject, text and From name templates: %phone %faxid %time %len %name %np %filetitle
// %filename %line.
std::string ExpandRuleText(std::string_view tmpl, const TLogRecord& record, const RuleTextContext& context,
                           size_t size);
// The From address template: %phone %faxid %time %len.
std::string ExpandMailAddress(std::string_view tmpl, const TLogRecord& record, const RuleTextContext& context,
                              size_t size);
// The argument vector of an exec action: the template split at blanks, a double-quoted piece is
// one argument ("" inside it is a quote), then each argument expanded on its own, so a caller's
// text never becomes more than the one argument it stands in.
std::vector<std::string> RuleCommandArguments(std::string_view tmpl, const TLogRecord& record,
                                              const RuleTextContext& context);
