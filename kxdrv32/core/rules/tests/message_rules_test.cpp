/*
 * Checks the message rules from rule text to outcome: small rule files are parsed, the resulting
 * rules are put to the user, line, ring, type, station and caller conditions, and templates are
 * expanded into texts, mail addresses and command arguments. Two helpers supply the inputs, a log
 * record and a single parsed rule, so that a case states just the keys that matter to it. The
 * table-driven tests print the failing case's text. The tests share no state and need no order.
 */
#include "kxdrv32/core/rules/message_rules.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The record starts zeroed and each copy stops one byte short of its field, so an overlong text is
// cut but still ends in a zero. Day 7 and month 3 differ, which lets the date tests tell the two
// orders apart.
TLogRecord Record(const char* phone, const char* file, const char* remoteId = "") {
  TLogRecord r{};
  std::strncpy(r.Phone, phone, sizeof r.Phone - 1);
  std::strncpy(r.FileName, file, sizeof r.FileName - 1);
  std::strncpy(r.RemoteId, remoteId, sizeof r.RemoteId - 1);
  r.Start = {2026, 3, 7, 9, 5, 0};
  return r;
}

// The keys land in the same section as the fixed header, whose Target gives the rule an action; a
// rule without one is dropped by the parser. If the count is not one, the test fails and an empty
// rule is returned instead of indexing an empty list.
MessageRule One(const std::string& keys) {
  RuleFile file = ParseRuleText("[FILTER1]\r\nSource=LastSession\r\nTarget=Copy\r\n" + keys);
  EXPECT_EQ(file.rules.size(), 1u);
  return file.rules.empty() ? MessageRule{} : file.rules[0];
}

// Target and TargetText fill the first action, F_Target and f_TargetText the second. Repeated
// TargetText lines are joined with line breaks, while of repeated f_TargetText lines the last one
// stays. Error lines count from 1 and include the comment line, which puts Bogus at 13 and [other]
// at 14.
TEST(RuleFileTest, SectionsKeysAndErrorLines) {
  RuleFile file = ParseRuleText(
      "; comment\r\n"
      "[FILTER1]\r\n"
      "Source=LastSession\r\n"
      "MsgType=fax,voice,None\r\n"
      "Target=SendMailSource\r\n"
      "F_Target=Copy, Move\r\n"
      "TargetText=one\r\nTargetText=two\r\nTargetText=three\r\n"
      "f_TargetText=first\r\nf_TargetText=second\r\n"
      "TargetToAddress=user@example.org\r\n"
      "Bogus=1\r\n"
      "[other]\r\n"
      "[FILTER2]\r\n"
      "Source=LastSession\r\n"
      "MsgType=fax\r\n"
      "[filter3]\r\n"
      "Source=Sched\r\n"
      "Target=Print\r\n");
  ASSERT_EQ(file.rules.size(), 2u);  // rule 2 has no actions
  const MessageRule& r = file.rules[0];
  EXPECT_EQ(r.name, "[filter1]");
  EXPECT_EQ(r.source, kRuleSourceLastSession);
  EXPECT_EQ(r.msgType, kRuleTypeFax | kRuleTypeVoice | kRuleTypeNone);
  EXPECT_EQ(r.actions[0].bits, kActSendMailSource);
  EXPECT_EQ(r.actions[1].bits, kActCopy | kActMove);
  EXPECT_EQ(r.actions[0].text, "one\r\ntwo\r\nthree");
  EXPECT_EQ(r.actions[1].text, "second");
  EXPECT_EQ(r.actions[0].toAddress, "user@example.org");
  EXPECT_EQ(file.errorLines, (std::vector<int>{13, 14}));
  EXPECT_EQ(file.rules[1].source, 2u);
  EXPECT_EQ(file.rules[1].msgType, kRuleTypeFax);  // print asks for a fax
}

// The fixed f_target=copy keeps the rule alive when the tested line yields no bits, so the zero
// can be read from the first action. Comma, tab and space all separate words, and an unknown word
// such as copyx does not spoil the move after it.
TEST(RuleFileTest, ListWordsAreWholeWords) {
  struct Case {
    const char* line;
    uint32_t bits;
  } cases[] = {
      {"Target=deleterecordandsourse", 0},
      {"Target=DeleteRecord,sendsource", 0x101},
      {"Target=exec\tprint", kActExec | kActPrint},
      {"Target=copyx move", kActMove},
  };
  for (const Case& c : cases) {
    RuleFile file = ParseRuleText(std::string("[FILTER1]\r\nSource=LastSession\r\nf_target=copy\r\n") + c.line);
    ASSERT_EQ(file.rules.size(), 1u) << c.line;
    EXPECT_EQ(file.rules[0].actions[0].bits, c.bits) << c.line;
  }
  // Exactly 8, a single bit: the New inside NotNew must not count as a word of its own.
  EXPECT_EQ(One("MsgOption=NotNew").msgOption, 8u);
}

// Repeated lines add up, and a ^ entry takes its user out again even when All is given: All with
// ^7 refuses 7 but takes 3.
TEST(RuleConditionTest, User) {
  struct Case {
    const char* keys;
    int32_t user;
    bool match;
  } cases[] = {
      {"", 0, false},  // no UserIdentif line: never
      {"UserIdentif=All\r\n", 7, true},
      {"UserIdentif=All\r\nUserIdentif=^7\r\n", 7, false},
      {"UserIdentif=All\r\nUserIdentif=^7\r\n", 3, true},
      {"UserIdentif=3\r\nUserIdentif=5\r\n", 5, true},
      {"UserIdentif= 3\r\n", 4, false},
  };
  for (const Case& c : cases) EXPECT_EQ(RuleUserMatches(One(c.keys), c.user), c.match) << c.keys << c.user;
}

// Unlike UserIdentif, a missing Line or RingType line means no restriction. Each case feeds the
// same value to both conditions.
TEST(RuleConditionTest, LineAndRingType) {
  struct Case {
    const char* keys;
    int value;
    bool line, ring;
  } cases[] = {
      {"", 2, true, true},
      {"Line=1\r\nRingType=1\r\n", 1, true, true},
      {"Line=1\r\nRingType=1\r\n", 2, false, false},
      {"Line=All\r\nLine=^2\r\nRingType=all\r\nRingType=^2\r\n", 2, false, false},
      {"Line=All\r\nLine=^2\r\nRingType=all\r\nRingType=^2\r\n", 3, true, true},
  };
  for (const Case& c : cases) {
    MessageRule r = One(c.keys);
    EXPECT_EQ(RuleLineMatches(r, c.value), c.line) << c.keys << c.value;
    EXPECT_EQ(RuleRingTypeMatches(r, c.value), c.ring) << c.keys << c.value;
  }
}

// The message type must fit before the station counts: a fax rule's FaxID=All does not help a
// voice rule. Stations compare without regard to spaces or case, so "+7 495 1234" equals "+7495
// 1234", and a station of blanks counts as not detected.
TEST(RuleConditionTest, TypeAndStation) {
  struct Case {
    const char* keys;
    bool voice;
    const char* station;
    bool match;
  } cases[] = {
      {"MsgType=voice\r\n", true, "", true},
      {"MsgType=fax\r\n", true, "", false},
      {"MsgType=voice\r\nFaxID=All\r\n", false, "ABC", false},
      {"MsgType=fax\r\nFaxID=All\r\n", false, "ABC", true},
      {"MsgType=fax\r\nFaxID=NotDetected\r\n", false, "", true},
      {"MsgType=fax\r\nFaxID=NotDetected\r\n", false, "  ", true},
      {"MsgType=fax\r\nFaxID=NotDetected\r\n", false, "ABC", false},
      {"MsgType=fax\r\nFaxID=Detected\r\n", false, "ABC", true},
      {"MsgType=fax\r\nFaxID=+7 495 1234\r\n", false, "+7495 1234", true},
      {"MsgType=fax\r\nFaxID=office\r\n", false, "OFFICE", true},
      {"MsgType=fax\r\nFaxID=All\r\nFaxID=^office\r\n", false, "Office", false},
      {"MsgType=fax\r\nFaxID=allen\r\n", false, "Bob", false},  // a station, not "all"
  };
  for (const Case& c : cases)
    EXPECT_EQ(RuleTypeAndStationMatch(One(c.keys), c.voice, c.station), c.match) << c.keys << c.station;
}

// A pattern needs to fit only the start of the number: 12?4 takes 1234567 because ? covers the 3
// and the rest is ignored, while 12 is too short. Punctuation in the pattern is skipped, so "+7
// (495)*" works as 7495*. Without a Phone line no caller matches, yet Phone=All takes even an
// empty number.
TEST(RuleConditionTest, CallerNumber) {
  struct Case {
    const char* keys;
    const char* phone;
    bool match;
  } cases[] = {
      {"Phone=12?4\r\n", "1234567", true},
      {"Phone=12?4\r\n", "1294", true},
      {"Phone=12?4\r\n", "1235", false},
      {"Phone=12?4\r\n", "12", false},
      {"Phone=All\r\nPhone=^12?4\r\n", "1284000", false},
      {"Phone=All\r\nPhone=^12?4\r\n", "5551234", true},
      {"Phone=NotDetected\r\n", "", true},
      {"Phone=NotDetected\r\n", "7", true},        // one digit counts as none
      {"Phone=NotDetected\r\n", "1xxx", true},    // more than two x: not detected
      {"Phone=NotDetected\r\n", "[+7] 495", true},  // only up to "]": one digit
      {"Phone=Detected\r\n", "8 (495) 123", true},
      {"Phone=*567\r\n", "1234567", true},        // "*" is a wildcard
      {"Phone=1*9\r\n", "1234567", false},
      {"Phone=+7 (495)*\r\n", "7495000", true},
      {"Phone=All\r\n", "", true},
      {"", "123", false},
  };
  for (const Case& c : cases) EXPECT_EQ(RuleCallerMatches(One(c.keys), c.phone), c.match) << c.keys << c.phone;
  // Many stars over a long run of equal digits: a matcher that retried every star at every
  // position would practically never finish the failing case, where the final 2 is missing.
  EXPECT_TRUE(NumberPatternMatches("*1*1*1*1*1*1*1*1*1*1*1*1*1*1*2", std::string(120, '1') + "2"));
  EXPECT_FALSE(NumberPatternMatches("*1*1*1*1*1*1*1*1*1*1*1*1*1*1*2", std::string(120, '1')));
}

// Parts joined by & form one alternative, and their languages are listed in the order named. An
// unknown language, missing outer quotes or a lone language name is reported by line and adds no
// alternative.
TEST(RuleOcrTest, LanguagesAndBadLines) {
  RuleFile file = ParseRuleText(
      "[FILTER1]\r\nSource=LastSession\r\nTarget=Copy\r\n"
      "OcrText=\"English:all:\"invoice\"&german:page2:\"rechnung\"\"\r\n"
      "OcrText=\"Klingon:all:\"x\"\"\r\n"
      "OcrText=English:all\r\n"
      "OcrText=\"English\"\r\n");
  ASSERT_EQ(file.rules.size(), 1u);
  EXPECT_EQ(file.rules[0].ocrAlternatives.size(), 1u);
  EXPECT_EQ(file.rules[0].ocrLanguages, (std::vector<int32_t>{9, 7}));
  EXPECT_EQ(file.errorLines, (std::vector<int>{5, 6, 7}));
}

TEST(RuleTemplateTest, Texts) {
  TLogRecord fax = Record("84951234567", "/data/In/in0001.tif", "  Office 1 ");
  fax.Pages = 3;
  std::strcpy(fax.Addressee, "Ivan");
  TLogRecord voice = Record("", "/data/In/msg.wav");
  voice.Pages = 1801;
  TLogRecord shortVoice = Record("", "/data/In/msg.wav");
  shortVoice.Pages = 44;
  TLogRecord phoneOnly = Record("123", "a.tif");
  RuleTextContext dayFirst{true, 2}, monthFirst{false, 2};
  struct Case {
    const char* tmpl;
    const TLogRecord* record;
    const RuleTextContext* context;
    const char* out;
  } cases[] = {
      {"%NP, %FaxID, %Time, %Len", &fax, &dayFirst, "From: Ivan, FaxId: Office 1, 07/03/2026 09:05, 3P"},
      {"%phone|%name|%faxid", &voice, &dayFirst, "||"},
      {"%np", &phoneOnly, &dayFirst, " Phone: 123"},
      {"%time", &fax, &monthFirst, "03/07/2026 09:05"},
      {"%len %LEN", &voice, &dayFirst, "3m 3m"},
      {"%len", &shortVoice, &dayFirst, "4s"},
      {"%filetitle in %filename on %line, 100%", &fax, &dayFirst, "in0001.tif in /data/In/in0001.tif on 2, 100%"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandRuleText(c.tmpl, *c.record, *c.context, 256), c.out) << c.tmpl;
  // The limit leaves one place unused by the text: 6 keeps the five characters of /data.
  EXPECT_EQ(ExpandRuleText("%filename", fax, dayFirst, 6), "/data");
}

// The station's line break, which could start a new header line in a mail, is dropped along with
// its @, comma and brackets, while the template's own @ stays. The date loses its year, and its
// slash and colon become ~.
TEST(RuleTemplateTest, AddressesKeepToMailboxCharacters) {
  TLogRecord fax = Record("+7 (495) 123", "/in/a.tif", "Ev\r\nBcc: x@y,<z>");
  RuleTextContext context{true, 1};
  EXPECT_EQ(ExpandMailAddress("%faxid-%phone@%time.example", fax, context, 256),
            "Fax-EvBccxyz-7495123@07~03_09~05.example");
  EXPECT_EQ(ExpandMailAddress("%FaxId@x", Record("", "/in/m.wav"), context, 256), "Voice@x");
}

// Arguments are split by the template's own spaces and quotes, so those inside an inserted value
// neither split nor end one. A doubled quote within a quoted argument gives one quote.
TEST(RuleCommandTest, CallerTextsStayOneArgument) {
  TLogRecord fax = Record("123", "/in/my fax.tif", "a b\";rm -rf /");
  std::strcpy(fax.Addressee, "$(touch x) `id` 'q'");
  RuleTextContext context{true, 1};
  std::vector<std::string> argv =
      RuleCommandArguments("\"/usr/bin/my tool\" -f %filename --id=%faxid \"%name\" \"say \"\"hi\"\"\"", fax, context);
  ASSERT_EQ(argv.size(), 6u);
  EXPECT_EQ(argv[0], "/usr/bin/my tool");
  EXPECT_EQ(argv[1], "-f");
  EXPECT_EQ(argv[2], "/in/my fax.tif");
  EXPECT_EQ(argv[3], "--id=FaxId: a b\";rm -rf /");
  EXPECT_EQ(argv[4], "From: $(touch x) `id` 'q'");
  EXPECT_EQ(argv[5], "say \"hi\"");
}

}  // namespace
