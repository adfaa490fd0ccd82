// The syntax checker on small scripts: each fault as "line/column message", in the order the
// checker meets them, with the built-in Russian messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/testing/test_env.h"
#include "scripted/editor_texts.h"
#include "scripted/script_checker.h"

namespace scripted {
namespace {

namespace fs = std::filesystem;

// Each test starts with a fresh fixture whose Service folder holds three files. Only these names
// count as existing, so "missing.wav" and "gone.wav" in the cases below must not be created here.
class Checker : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadEditorLanguage("Russian", "", "");
    fs::create_directories(folder_.path() + "/Service");
    for (const char* name : {"hello.wav", "menu.wav", "price.kxf"}) std::ofstream(folder_.path() + "/Service/" + name) << "x";
    context_.dataFolder = folder_.path() + "/";
  }
  // Also checks, for every script that passes through, that the return value agrees with the list:
  // true exactly when there are entries.
  TErrorList Check(const std::string& text) {
    TErrorList errors;
    const bool found = CheckScript(text, errors, context_);
    EXPECT_EQ(found, !errors.empty());
    return errors;
  }
  // A script of one section in fixed-length mode 1, whose command "=1" holds `body`.
  TErrorList CheckBody(const std::string& body) { return Check("[Start]\r\n=mode 1\r\n=1\r\n" + body + "\r\n"); }

  platform::testing::TempFolder folder_;
  TCheckContext context_;
};

using Entries = std::vector<std::string>;

TEST_F(Checker, AnEmptyTextHasNoEntry) {
  // Starts with an entry in the list to show that CheckScript empties it, even for an empty text.
  TErrorList errors{"old entry"};
  EXPECT_FALSE(CheckScript("", errors, context_));
  EXPECT_TRUE(errors.empty());
}

TEST_F(Checker, AHeaderWithoutItsBracketIsMarkedPastItsEndAndMakesNoSection) {
  // "[Start" has 6 characters, so the missing bracket is reported at column 7. As no section came
  // into being, the "=mode 1" below counts as standing above the first section.
  EXPECT_EQ(Check("[Start\r\n=mode 1\r\n"),
            (Entries{"1/7 Пропущена ]", "2/8 Перед секцией START могут располагаться только комментарии"}));
}

TEST_F(Checker, EveryCommandAboveTheFirstSectionIsMarked) {
  EXPECT_EQ(Check("=mode 1\r\n=1\r\nplay \"hello.wav\"\r\n"),
            (Entries{"1/8 Перед секцией START могут располагаться только комментарии",
                     "2/3 Перед секцией START могут располагаться только комментарии"}));
}

TEST_F(Checker, CodesAreCheckedAgainstTheSectionsMode) {
  struct Case {
    const char* mode;
    const char* code;
    Entries expected;
  };
  const Case cases[] = {
      {"=mode 3", "=12", {"3/2 Неверная длина команды"}},
      {"=mode 3", "=123", {}},
      {"=mode #", "=12#", {"3/4 Использование заключительного символа в команде недопустимо"}},
      {"=mode 2/*", "=1*", {"3/3 Использование символа отмены в команде недопустимо"}},
      {"=mode 1", "=x", {"3/2 Неизвестный символ в команде"}},
      {"=mode 2", "=1x", {"3/3 Неизвестный символ в команде"}},
      {"=mode x", "=12345", {}},  // a single letter: variable length, x its end character
      {"=mode 0", "=1", {"2/7 Значение параметра должно находиться в интервале от 1 до 20",
                         "3/2 Неверная длина команды"}},
      {"=mode 21", "=1", {"2/7 Значение параметра должно находиться в интервале от 1 до 20",
                          "3/2 Неверная длина команды"}},
      {"=mode 123", "=1", {"2/7 Недопустимый параметр"}},
      {"=mode 1a", "=1", {"2/7 Недопустимый параметр"}},
      {"=mode", "=1", {"2/6 Пропущен обязательный параметр"}},
      {"=mode 1/", "=1", {"2/9 Недопустимый параметр"}},
      {"=mode 1 missing.wav", "=1", {"2/9 Файл не существует: missing.wav"}},
      {"=mode 1 menu.wav", "=1", {}},
  };
  for (const Case& c : cases) {
    // Names the case in a failure message, as all cases share one expectation.
    SCOPED_TRACE(std::string(c.mode) + " " + c.code);
    EXPECT_EQ(Check(std::string("[Start]\r\n") + c.mode + "\r\n" + c.code + "\r\n"), c.expected);
  }
}

TEST_F(Checker, TheOrderOfModeAndDefaultIsKept) {
  // "=default" directly follows "=mode 1" here and is marked all the same, because "=begin" stands
  // before both.
  EXPECT_EQ(Check("[Start]\r\n=begin\r\n=mode 1\r\n=default\r\nplay \"hello.wav\"\r\nfoo\r\n"),
            (Entries{"3/1 Команда mode должна быть описана первой в секции",
                     "4/1 Команда default должна быть описана сразу после команды mode", "6/1 Неизвестная операция"}));
  EXPECT_EQ(Check("[Start]\r\n=mode 1\r\nplay \"hello.wav\"\r\n; a comment\r\n[Other]\r\n=1\r\n"),
            (Entries{"3/1 После команды mode не должно быть операций",
                     "5/1 В начале секции пропущена обязательная команда mode"}));
  EXPECT_EQ(Check("[Start]\r\n= mode 1\r\n"),
            (Entries{"2/1 Неизвестная команда", "1/1 В начале секции пропущена обязательная команда mode"}));
  EXPECT_EQ(Check("[Start]\r\n=mode 1\r\n=default x\r\n"), (Entries{"3/10 Недопустимый параметр"}));
}

TEST_F(Checker, TheSixtyFifthOperationOfACommandIsMarkedOnce) {
  std::string body;
  for (int i = 0; i < 65; ++i) body += "handoff\r\n; a comment between\r\nunknown_word\r\n";
  TErrorList errors = CheckBody(body);
  int tooMany = 0;
  for (const std::string& e : errors)
    if (e.find("64") != std::string::npos) {
      ++tooMany;
      EXPECT_EQ(e, std::to_string(4 + 64 * 3) + "/1 В команде не может быть больше 64 операций");
    }
  EXPECT_EQ(tooMany, 1);
}

TEST_F(Checker, OperationLines) {
  struct Case {
    const char* line;
    Entries expected;
  };
  const Case cases[] = {
      {"PLAY \"hello.wav\" 0", {}},
      {"play \"missing.wav\"", {"4/7 Файл не существует: missing.wav"}},
      {"play hello.wav", {"4/6 Пропущена \" или неверное имя переменной"}},
      {"play \"hello.wav", {"4/16 Пропущена \""}},
      {"play %LastRecFile 5", {}},
      {"play %LastRecFile x", {"4/19 Недопустимый параметр"}},
      {"play \"hello.wav\" 1 x", {"4/17 Недопустимый параметр"}},
      {"record \"msg.wav\" 60", {}},
      {"record \"msg.wav\"", {"4/17 Пропущен обязательный параметр"}},
      {"record \"msg.wav\" 60 2", {"4/21 Недопустимый параметр"}},
      {"record \"msg.wav\" 60 1", {}},
      {"record * 20", {}},
      {"record msg.wav 20", {"4/8 Пропущена \" или неверное имя переменной"}},
      {"record \"a|b.wav\" 20", {"4/9 Неверное имя файла"}},
      {"record \"/nowhere/at/all/m.wav\" 20", {"4/9 Указана несуществующая папка"}},
      {"record \"\\\\server\\m.wav\" 20", {}},
      {"goto \"start\" 25", {}},
      {"goto \"Nowhere\"", {"4/7 Указана несуществующая секция"}},
      {"goto \"\"", {"4/6 Пропущена \""}},
      {"goto \"Start\" x", {"4/14 Недопустимый параметр"}},
      {"run_modem_cmd \"ATZ\" 220", {}},
      {"run_modem_cmd \"At&F\"", {"4/16 Недопустимый параметр"}},
      {"run_modem_cmd \"AT5\"", {}},
      {"speakerphone 100 50 101", {"4/21 Значение параметра должно находиться в интервале от 0 до 100"}},
      {"speakerphone 100 50", {"4/19 Пропущен обязательный параметр"}},
      {"set_var %Phone 1", {}},
      {"set_var %Nobody 1", {"4/9 Неверное имя переменной"}},
      {"set_var", {"4/8 Пропущен обязательный параметр"}},
      {"set_option AbortPlay_Off", {}},
      {"set_option Louder", {"4/12 Недопустимый параметр"}},
      {"play_rep_info 16", {"4/15 Значение параметра должно находиться в интервале от 1 до 15"}},
      {"play_rep_info 12", {}},
      {"play_dtmf \"123\" 1", {}},
      {"play_dtmf \"12#\"", {"4/12 Недопустимый параметр"}},
      {"play_dtmf \"\"", {"4/12 Пропущен обязательный параметр"}},
      {"send \"price.kxf\"", {}},
      {"send price.kxf", {"4/6 Пропущена \""}},
      {"receive *", {}},
      {"receive \"in.kxf\"", {}},
      {"send_sched now", {"4/15 Недопустимый параметр"}},
      {"handoff", {}},
      {"play_prev", {"4/9 Пропущен обязательный параметр"}},
      {"play_next 1 2", {"4/13 Недопустимый параметр"}},
      {"exec \"\"", {"4/7 Пропущен обязательный параметр"}},
      {"exec_and_wait 10 \"prog\"", {}},
      // A column is that of the first occurrence of the text: the "x" of "exec".
      {"exec_and_wait x", {"4/2 Недопустимый параметр", "4/16 Пропущен обязательный параметр"}},
      {"say \"Hello\" 5", {}},
      {"say Hello", {"4/5 Пропущена \""}},
      {"append \"hello.wav\" \"menu.wav\"", {}},
      {"append \"hello.wav\" \"gone.wav\"", {"4/21 Файл не существует: gone.wav"}},
      {"append %LastRecFile %1", {}},
      {"delete %LastRecFile", {}},
      {"set_greeting \"gone.wav\"", {"4/15 Файл не существует: gone.wav"}},
      {"set_protected", {"4/13 Пропущен обязательный параметр"}},
      {"set_protected 12x", {"4/15 Недопустимый параметр"}},
      {"info \"text\"", {"4/1 Неизвестная операция"}},
      {"play_agnpos", {"4/1 Неизвестная операция"}},
      {"copy \"a\" \"b\"", {"4/1 Неизвестная операция"}},
      {"if FileExist(a)", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(CheckBody(c.line), c.expected);
  }
}

TEST_F(Checker, TheLastCommandIsCheckedToTheLastLine) {
  EXPECT_EQ(Check("[Start]\r\n=mode 1\r\n=1\r\nhandoff\r\nbogus"), (Entries{"5/1 Неизвестная операция"}));
}

TEST_F(Checker, AGotoMayNameASectionFurtherDownInAnyCase) {
  EXPECT_EQ(Check("[Start]\r\n=mode 1\r\n=1\r\ngoto \"MENU two\"\r\n[Menu Two]\r\n=mode 1\r\n"), Entries{});
}

TEST_F(Checker, ErrorEntriesGiveTheirLineAndColumn) {
  int line = 0, column = 0;
  EXPECT_TRUE(ParseErrorEntry("3/5 Неизвестная операция", line, column));
  EXPECT_EQ(line, 3);
  EXPECT_EQ(column, 5);
  // Both refusals concern the front of the entry: a line that is no number, and a missing slash.
  EXPECT_FALSE(ParseErrorEntry("x/5 text", line, column));
  EXPECT_FALSE(ParseErrorEntry("35 text", line, column));
}

TEST(CheckerTextFunctions, WordsAndNames) {
  // Words are counted from 1, and each character of the last argument separates. Blanks therefore
  // split the quoted text, while the quote as separator, two checks down, keeps "a b" whole.
  EXPECT_EQ(ExtractWord(2, "  play  \"a b\" 5", " "), "\"a");
  // Positions count from 1 as well: two blanks, "play" and two more blanks take up 8 characters.
  EXPECT_EQ(WordStart(2, "  play  \"a b\" 5", " "), 9);
  EXPECT_EQ(ExtractWord(2, "play \"a b\" 5", "\""), "a b");
  EXPECT_EQ(ExtractWord(3, "mode 5/* x", " /"), "*");
  EXPECT_EQ(ExtractWord(4, "a b", " "), "");
  // 0 means that there is no such word, as real positions begin at 1.
  EXPECT_EQ(WordStart(4, "a b", " "), 0);
  EXPECT_TRUE(IsScriptVariable("%dtmf"));
  // The percent sign alone is not enough; a name has to follow it.
  EXPECT_FALSE(IsScriptVariable("%"));
  EXPECT_FALSE(IsScriptVariable("Phone"));
  EXPECT_FALSE(HasNonDigit(""));
  // A blank counts as a non-digit, whereas the empty text above has none.
  EXPECT_TRUE(HasNonDigit("1 "));
  EXPECT_FALSE(IsValidFileName(""));
  EXPECT_FALSE(IsValidFileName("a?b"));
  // A drive colon and backslashes are accepted, so full paths pass.
  EXPECT_TRUE(IsValidFileName("C:\\In\\a.wav"));
}

}  // namespace
}  // namespace scripted
