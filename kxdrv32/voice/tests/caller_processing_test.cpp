// The substitution rules of redefine.ini and the black and white list filter: which line applies
// to a caller, what its items change in the call's answer settings, and what a listed caller gets.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "kxdrv32/fax/tests/script_port.h"
#include "kxdrv32/voice/caller_processing.h"
#include "kxdrv32/voice/wait_for_call.h"
#include "platform/testing/test_env.h"

namespace voice {
namespace {

struct LineCase {
    const char* line;
    const char* number;  // as RuleNumber gives it
    const char* name;
    const char* rule;    // nullptr: the line does not apply
};

const LineCase kLines[] = {
    {"495?????" "=REP=\"moscow.wav\" FAX=0", "49512345", "", "REP=\"moscow.wav\" FAX=0"},
    {"495?????" "=FAX=0", "4951234", "", nullptr},          // seven digits: the '=' is not next
    {"495?????" "=FAX=0", "49612345", "", nullptr},
    {"5551234=REC=30", "5551234", "", "REC=30"},
    {" 551234=REC=30", "5551234", "", nullptr},          // a blank begins a number rule, matching nothing
    {"UNKNOWN=HOO=3", "UNKNOWN", "", "HOO=3"},
    {"UNKNOWN=HOO=3", "5551234", "", nullptr},
    {"5551234=REC=30", "UNKNOWN", "", nullptr},
    {"IVANOV =SCR=\"ivanov.kxa\"", "5551234", "IVANOV PETR", "SCR=\"ivanov.kxa\""},
    {"IVANOV =SCR=\"ivanov.kxa\"", "5551234", "Ivanov", nullptr},  // the name's case counts
    {"ivanov =FAX=1", "5551234", "IVANOV", "FAX=1"},              // the line's does not
    {"; 5551234=FAX=0", "5551234", "", nullptr},                  // a comment is never a rule
    {"X=FAX=0", "5551234", "XAVIER", nullptr},                     // nothing before the '=' to compare
    {"5551234=REC=30\r\n", "5551234", "", "REC=30"},
};

TEST(RedefineRules, ALineAppliesByNumberUnknownCallerOrName) {
    for (const LineCase& c : kLines) {
        auto rule = MatchRedefineLine(c.line, c.number, c.name);
        if (c.rule) {
            ASSERT_TRUE(rule) << c.line << " / " << c.number;
            EXPECT_EQ(*rule, c.rule) << c.line;
        } else {
            EXPECT_FALSE(rule) << c.line << " / " << c.number;
        }
    }
}

TEST(RedefineRules, TheCallersDigitsOrUnknown) {
    EXPECT_EQ(RuleNumber("[5551234]"), "5551234");
    EXPECT_EQ(RuleNumber("[x]"), "UNKNOWN");
    EXPECT_EQ(RuleNumber("[5]"), "UNKNOWN");
    EXPECT_EQ(RuleNumber("[55512xx]"), "55512xx");
    EXPECT_EQ(RuleNumber("[5551xxx]"), "UNKNOWN");  // more than two unknown digits
}

struct RuleCase {
    const char* rule;
    int32_t mode;  // the answer mode after the rule, from 0x15 (greeting, record, bit 0)
    const char* greeting;
    const char* script;
    int32_t recordTicks;
    int32_t hooters;
};

const RuleCase kRules[] = {
    {"REP=\"moscow.wav\" FAX=0", 0x15, "moscow.wav", "base.kxa", 180, 0},
    {"FAX=1 REC=30 HOO=2", 0x35, "greet.wav", "base.kxa", 540, 2},
    {"REP= FAX=1", 0x31, "", "base.kxa", 180, 0},           // no quotes: the greeting goes off
    {"REP=\"a.w\"", 0x11, "", "base.kxa", 180, 0},          // a name too short
    {"REC=0", 0x5, "greet.wav", "base.kxa", 180, 0},
    {"HOO=-3", 0x15, "greet.wav", "base.kxa", 180, 0},      // a negative count is ignored
    {"SCR=\"abc\"", 0x15, "greet.wav", "", 180, 0},          // three characters switch the script off
    {"SCR=\"sales.kxa\"", 0x15, "greet.wav", "sales.kxa", 180, 0},
    // Items inside a quoted name are the name, not items.
    {"REP=\"x FAX=1 REC=0.wav\"", 0x15, "x FAX=1 REC=0.wav", "base.kxa", 180, 0},
    // ... and the script item is looked for only after the fax item.
    {"SCR=\"REC=0 HOO=9\" FAX=1", 0x35, "greet.wav", "base.kxa", 180, 0},
    {"FAX=1 SCR=\"REC=0 HOO=9\"", 0x35, "greet.wav", "REC=0 HOO=9", 180, 0},
    // Later items only after the greeting's closing quote.
    {"FAX=1 REP=\"late.wav\"", 0x15, "late.wav", "base.kxa", 180, 0},
    // An item glued to other text is not an item.
    {"XFAX=1 PREC=0", 0x15, "greet.wav", "base.kxa", 180, 0},
};

TEST(RedefineRules, ItemsChangeTheCallsAnswerSettings) {
    for (const RuleCase& c : kRules) {
        AnswerSettings a;
        a.answerMode = 0x15;
        a.greeting = "greet.wav";
        a.script = "base.kxa";
        a.scriptSwitch = true;
        a.recordTicks = 180;
        ApplyRedefineItems(ParseRedefineRule(c.rule), a);
        EXPECT_EQ(a.answerMode, c.mode) << c.rule;
        EXPECT_EQ(a.greeting, c.greeting) << c.rule;
        EXPECT_EQ(a.script, c.script) << c.rule;
        EXPECT_EQ(a.scriptSwitch, !a.script.empty()) << c.rule;
        EXPECT_EQ(a.recordTicks, c.recordTicks) << c.rule;
        EXPECT_EQ(a.hooters, c.hooters) << c.rule;
    }
}

TEST(RedefineRules, TheFirstLineThatAppliesWins) {
    platform::testing::TempFolder folder;
    const std::string file = folder.path() + "/redefine.ini";
    std::ofstream(file) << "; rules\r\n4951234=FAX=1\r\n495????" "=REC=10\r\n495????" "=REC=20\r\n";
    EXPECT_EQ(FindRedefineRule(file, "4959999", ""), std::optional<std::string>("REC=10"));
    EXPECT_EQ(FindRedefineRule(file, "4951234", ""), std::optional<std::string>("FAX=1"));
    EXPECT_FALSE(FindRedefineRule(file, "5551234", ""));
    EXPECT_FALSE(FindRedefineRule(folder.path() + "/none.ini", "4951234", ""));
}

// The caller processing with a stand-in phonebook search.
class CallerFilter : public ::testing::Test {
protected:
    CallerFilter() : link_(port_, session_) {}
    void Search(int32_t found) {
        settings_.search = [this, found](const std::string& number, std::string& book, TAbonRecord& record,
                                         int32_t filter) {
            searches_.push_back(number + "/" + std::to_string(filter));
            book = "/books/black.bkx";
            const char last[] = "Petrov";
            record.LastName[0] = sizeof last - 1;
            std::memcpy(record.LastName + 1, last, sizeof last - 1);
            return found;
        };
    }
    bool Process(const std::string& number) {
        caller_.number = number;
        answer_.answerMode = 0x35;
        answer_.scriptSwitch = true;
        answer_.script = "x.kxa";
        return ProcessCallerId(link_, settings_, caller_, state_, answer_, kCallerFromRings);
    }

    fax::ScriptPort port_;
    fax::FaxSessionParams session_{};
    fax::FaxLink link_;
    CallerSettings settings_;
    CallerId caller_;
    CallerState state_;
    AnswerSettings answer_;
    std::vector<std::string> searches_;
};

TEST_F(CallerFilter, ABlackListedCallerIsRefusedWithTheNamesOfItsRecord) {
    settings_.filterMode = kFilterBlackList;
    settings_.aonCalls = 7;
    Search(3);
    EXPECT_TRUE(Process("[5551234]"));
    EXPECT_EQ(state_.rejected, kCallerBlackListed);
    EXPECT_EQ(answer_.answerMode & 0x3C, 0);
    EXPECT_FALSE(answer_.scriptSwitch);
    EXPECT_EQ(answer_.hooters, 7);
    EXPECT_EQ(state_.name, "Petrov");
    EXPECT_EQ(searches_, std::vector<std::string>{"[5551234]/1"});  // found: no full lookup
    EXPECT_FALSE(Process("[5551234]")) << "once per call";
}

TEST_F(CallerFilter, ACallerMissingFromTheWhiteListIsRefused) {
    settings_.filterMode = kFilterWhiteList;
    Search(0);
    Process("[5551234]");
    EXPECT_EQ(state_.rejected, kCallerNotWhiteListed);
    EXPECT_EQ(answer_.answerMode & 0x3C, 0);
}

TEST_F(CallerFilter, AWhiteListedOrUnlistedCallerIsAnsweredAndLookedUp) {
    settings_.filterMode = kFilterWhiteList;
    Search(2);
    Process("[5551234]");
    EXPECT_EQ(state_.rejected, 0);
    EXPECT_EQ(answer_.answerMode, 0x35);

    CallerState fresh;
    state_.processed = 0;
    settings_.filterMode = kFilterBlackList;
    Search(-1);
    searches_.clear();
    Process("[5551234]");
    EXPECT_EQ(state_.rejected, 0);
    EXPECT_EQ(searches_, (std::vector<std::string>{"[5551234]/1", "[5551234]/0"}));
}

TEST_F(CallerFilter, AnUnknownCallerIsNeverLookedUp) {
    Search(5);
    Process("[x]");
    EXPECT_TRUE(searches_.empty());
}

TEST_F(CallerFilter, ARuleThatLeavesNothingToAnswerKeepsTheCallRinging) {
    platform::testing::TempFolder folder;
    settings_.redefineFile = folder.path() + "/redefine.ini";
    settings_.pCid = true;
    settings_.aonCalls = 0;
    std::ofstream(settings_.redefineFile) << "555????" "=FAX=0 REC=0\r\n";
    caller_.number = "[5551234]";
    answer_.answerMode = 0x31;
    ProcessCallerId(link_, settings_, caller_, state_, answer_, kCallerFromRings);
    EXPECT_TRUE(state_.redefined);
    EXPECT_TRUE(state_.neverAnswer);
}

}  // namespace
}  // namespace voice
