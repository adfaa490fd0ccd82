// Command lines split into argument vectors by the quoting rules the system's programs rely on,
// and arguments quoted so that splitting gives them back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/process/command_line.h"

namespace {

TEST(CommandLine, SplitsByTheWindowsQuotingRules) {
    struct Case {
        const char* line;
        std::vector<std::string> argv;
    };
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"kxdrv32 /!o /#3 /$120", {"kxdrv32", "/!o", "/#3", "/$120"}},
        {"\"C:\\Program Files\\kxdrv32.exe\" a", {"C:\\Program Files\\kxdrv32.exe", "a"}},
        {"C:\\dir\\prog.exe \"two words\" x", {"C:\\dir\\prog.exe", "two words", "x"}},
        {"p a\\\\\\\"b", {"p", "a\\\"b"}},          // 2n+1 backslashes: n and a quote
        {"p \"a\\\\\" b", {"p", "a\\", "b"}},          // 2n backslashes before a quote: n
        {"p a\\b\\\\c", {"p", "a\\b\\\\c"}},           // other backslashes stay
        {"p \"say \"\"hi\"\"\"", {"p", "say \"hi\""}},  // a doubled quote inside quotes
        {"p \"\"", {"p", ""}},
        {"p a;rm -rf /", {"p", "a;rm", "-rf", "/"}},   // nothing is a command separator
        {"p $(id) `id`", {"p", "$(id)", "`id`"}},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::SplitCommandLine(c.line), c.argv) << c.line;
}

TEST(CommandLine, QuotedArgumentsSplitBackUnchanged) {
    const std::vector<std::string> arguments = {"plain", "", "two words", "a\"b", "ends\\", "\\\\server\\share x",
                                                "q\\\"", "tab\there", "\"\""};
    std::string line = "program";
    for (const std::string& a : arguments) line += " " + platform::QuoteArgument(a);
    std::vector<std::string> expected = {"program"};
    expected.insert(expected.end(), arguments.begin(), arguments.end());
    EXPECT_EQ(platform::SplitCommandLine(line), expected) << line;
}

}  // namespace
