/*
 * Checks the two text steps of the AT interpreter with tables of cases: cutting the body of a
 * command line into single commands, and bringing one command into the form used for lookup.
 * Bodies are given without the leading AT.
 */
#include "tools/modemsim/at_commands.h"

#include <gtest/gtest.h>

#include <ostream>

namespace modemsim {
namespace {

struct SplitCase {
    const char* body;
    std::vector<std::string> commands;
};

// GoogleTest finds this overload by argument type and names a failing case by its input instead of
// dumping the struct's bytes.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << '"' << c.body << '"'; }

class SplitAtCommandsTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitAtCommandsTest, SplitsAsAModemRunsThem) {
    EXPECT_EQ(SplitAtCommands(GetParam().body), GetParam().commands);
}

// A semicolon between commands is dropped, but one inside quotes stays, and a dial command keeps
// the rest of the line with its commas and semicolon. A lone "!" is a command of its own.
INSTANTIATE_TEST_SUITE_P(
    Lines, SplitAtCommandsTest,
    ::testing::Values(
        SplitCase{"", {}},
        SplitCase{"Q0V1E0&D2X4S0=0", {"Q0", "V1", "E0", "&D2", "X4", "S0=0"}},
        SplitCase{"&F E0 V1 Q0 &D2 S0=0", {"&F", "E0", "V1", "Q0", "&D2", "S0=0"}},
        SplitCase{"S7=30S0?", {"S7=30", "S0?"}},
        SplitCase{"+CRC=1;+CLIP=1", {"+CRC=1", "+CLIP=1"}},
        SplitCase{"+FCLASS=0;E1", {"+FCLASS=0", "E1"}},
        SplitCase{"#CLS=?", {"#CLS=?"}},
        SplitCase{"\\Q1&K4", {"\\Q1", "&K4"}},
        SplitCase{"E0DT555,123;", {"E0", "DT555,123;"}},
        SplitCase{"I3", {"I3"}},
        SplitCase{"+VSM=132,8000;+VLS=1", {"+VSM=132,8000", "+VLS=1"}},
        SplitCase{"+FLID=\"A;B\"", {"+FLID=\"A;B\""}},
        SplitCase{"Z", {"Z"}},
        SplitCase{"E0!V1", {"E0", "!", "V1"}}));

struct NormalizeCase {
    const char* command;
    const char* normalized;
};

void PrintTo(const NormalizeCase& c, std::ostream* os) { *os << '"' << c.command << '"'; }

class NormalizeCommandTest : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizeCommandTest, GivesTheLookupForm) {
    EXPECT_EQ(NormalizeCommand(GetParam().command), GetParam().normalized);
}

// A basic command without a number gets 0, so "&f" becomes "&F0". Letters are raised and spaces
// removed, except inside quotes, where "ab c" stays as typed.
INSTANTIATE_TEST_SUITE_P(Commands, NormalizeCommandTest,
                         ::testing::Values(NormalizeCase{"i", "I0"}, NormalizeCase{"i3", "I3"},
                                           NormalizeCase{"&f", "&F0"}, NormalizeCase{"e", "E0"},
                                           NormalizeCase{"+fclass=?", "+FCLASS=?"},
                                           NormalizeCase{"+FLID=\"ab c\"", "+FLID=\"ab c\""},
                                           NormalizeCase{"s0 = 0", "S0=0"}, NormalizeCase{"dt 555", "DT555"}));

}  // namespace
}  // namespace modemsim
