/*
 * Checks the text format of modem models: what ParseModel makes of the keys, how Find picks a
 * reply row, and which messages faulty input gets. One sample text feeds both the parsing and the
 * lookup test, so a change to its reply rows shifts the indices and matches they expect. The
 * remaining tests load the built-in models by name and try a file path that cannot be read.
 */
#include "tools/modemsim/model.h"

#include <gtest/gtest.h>

#include <ostream>

namespace modemsim {
namespace {

// The parsing test numbers the reply rows 0 to 5 in this order. Indented lines are the information
// text of the reply above them, and what follows the command and its options is the final result.
constexpr const char* kFullModel = R"(# a comment
name test-modem
title A modem for the parser
classes 0, 1, 2.0 ,8
otherwise OK
reject-all no
caller-id +VCID #cid
caller-id-style clip
dtmf plain
voice-ring dle

reply i3
  FIRST LINE
  second line
reply +FDCC=? delay=40 class=2
  (0,1),(0-5)
reply +FRH=3 NO CARRIER
reply +VLS=*
reply +VLS=1 ERROR
reply +V* NONE
)";

TEST(ParseModelTest, ReadsEveryKey) {
    std::string error;
    auto model = ParseModel(kFullModel, &error);
    ASSERT_TRUE(model) << error;
    EXPECT_EQ(model->name, "test-modem");
    EXPECT_EQ(model->title, "A modem for the parser");
    EXPECT_EQ(model->classes, (std::vector<std::string>{"0", "1", "2.0", "8"}));
    EXPECT_EQ(model->otherwise, "OK");
    EXPECT_FALSE(model->rejectAll);
    // Commands are folded to upper case, #cid to #CID and i3 to I3, while information lines keep
    // their case.
    EXPECT_EQ(model->callerIdCommands, (std::vector<std::string>{"+VCID", "#CID"}));
    EXPECT_EQ(model->callerIdStyle, CallerIdStyle::kClip);
    EXPECT_FALSE(model->dtmfShielded);
    EXPECT_TRUE(model->voiceRingAsDle);
    ASSERT_EQ(model->replies.size(), 6u);
    EXPECT_EQ(model->replies[0].command, "I3");
    EXPECT_EQ(model->replies[0].lines, (std::vector<std::string>{"FIRST LINE", "second line"}));
    EXPECT_EQ(model->replies[0].result, "OK");
    EXPECT_EQ(model->replies[1].delayMs, 40);
    EXPECT_EQ(model->replies[1].faxClass, "2");
    EXPECT_EQ(model->replies[2].result, "NO CARRIER");
    // NONE asks for no final result and is stored as an empty string; row 0, which names no
    // result, gets OK instead.
    EXPECT_EQ(model->replies[5].result, "");
}

TEST(ParseModelTest, FindPrefersTheExactRowThenTheLongestPrefix) {
    // The error pointer may be null when the message is not wanted.
    auto model = ParseModel(kFullModel, nullptr);
    ASSERT_TRUE(model);
    // The exact row wins although the pattern +VLS=* stands before it in the text.
    EXPECT_EQ(model->Find("+VLS=1", "0")->result, "ERROR");
    EXPECT_EQ(model->Find("+VLS=2", "0")->command, "+VLS=*");
    // +VSM=? fits only the short prefix +V, whereas +VLS=2 fits both patterns and gets the longer
    // one.
    EXPECT_EQ(model->Find("+VSM=?", "0")->command, "+V*");
    // The row is bound to class 2, so the same command finds nothing in class 1.
    EXPECT_EQ(model->Find("+FDCC=?", "1"), nullptr);
    EXPECT_NE(model->Find("+FDCC=?", "2"), nullptr);
    EXPECT_EQ(model->Find("I4", "0"), nullptr);
}

struct BadModel {
    const char* text;
    const char* error;
};

// GoogleTest prints a parameter through this, so a failing case shows its expected message and not
// raw bytes.
void PrintTo(const BadModel& c, std::ostream* os) { *os << c.error; }

class ParseModelErrorTest : public ::testing::TestWithParam<BadModel> {};

TEST_P(ParseModelErrorTest, NamesTheLineAndTheFault) {
    std::string error;
    EXPECT_FALSE(ParseModel(GetParam().text, &error));
    EXPECT_EQ(error, GetParam().error);
}

// Lines count from 1, and the first fault is the one reported. A missing name can show only once
// the whole text is read.
INSTANTIATE_TEST_SUITE_P(
    Faults, ParseModelErrorTest,
    ::testing::Values(BadModel{"  OK\nname x\n", "line 1: an information line outside a reply"},
                      BadModel{"name x\nspeed 9600\n", "line 2: unknown key 'speed'"},
                      BadModel{"title no name\n", "line 1: the model has no name"},
                      BadModel{"name a b\n", "line 1: a name is letters, digits and '-'"},
                      BadModel{"name x\nreply I3 delay=soon\n", "line 2: delay= takes milliseconds"},
                      BadModel{"name x\notherwise MAYBE\n", "line 2: otherwise is OK or ERROR"},
                      BadModel{"name x\nreply\n", "line 2: a reply names its command"}));

TEST(BuiltInModelTest, EveryModelParsesUnderItsFileName) {
    std::vector<std::string> names = BuiltInModelNames();
    for (const char* wanted : {"class1", "rockwell-voice", "lucent-voice", "error-all", "gsm-phone", "st-voice"})
        EXPECT_NE(std::find(names.begin(), names.end(), wanted), names.end()) << wanted;
    for (const std::string& name : names) {
        auto model = BuiltInModel(name);
        ASSERT_TRUE(model) << name;
        // The name inside a model has to equal the one it is looked up by.
        EXPECT_EQ(model->name, name);
    }
    EXPECT_FALSE(BuiltInModel("no-such-modem"));
}

TEST(LoadModelFileTest, ReportsAFileThatCannotBeRead) {
    std::string error;
    EXPECT_FALSE(LoadModelFile("/nonexistent/modem.model", &error));
    // The path takes the place of the line number that parsing faults carry.
    EXPECT_EQ(error, "/nonexistent/modem.model: cannot be read");
}

}  // namespace
}  // namespace modemsim
