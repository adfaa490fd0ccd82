/*
 * Checks how ApplyScript turns a script into events and settings on a ModemSim. Lines that start
 * with "at" and a time play as the fixture moves its clock, while dial, flood and lock-speed set
 * how the modem behaves later. Each faulty script has to yield its exact message and leave no
 * event behind.
 */
#include "tools/modemsim/script.h"

#include <gtest/gtest.h>

#include <ostream>

namespace modemsim {
namespace {

class ScriptTest : public ::testing::Test {
protected:
    std::string Pass(int ms) {
        for (int i = 0; i < ms; ++i) {
            ++now;
            sim.Advance();
        }
        return sim.TakeOutput();
    }
    int64_t now = 0;
    ModemSim sim{*BuiltInModel("rockwell-voice"), [this] { return now; }};
};

TEST_F(ScriptTest, PlaysTheTimeline) {
    std::string error;
    ASSERT_TRUE(ApplyScript(sim, R"(# a call with caller ID, then noise
at 0 ring 2 1000 cid 5551234 JOHN DOE
at 2500 line NO CARRIER
at 2600 dle b
at 2700 nocr HALF
)", &error)) << error;
    // Sent before the clock moves, so caller ID is already on when it is due after the first ring.
    // The output of this setup is thrown away.
    sim.Receive("ATE0+VCID=1\r");
    sim.TakeOutput();
    std::string out = Pass(3000);
    EXPECT_NE(out.find("NMBR = 5551234\r\nNAME = JOHN DOE"), std::string::npos);
    // The tail is 18 bytes: 12 for NO CARRIER with its CR LF, 2 for DLE b and 4 for HALF. The
    // literal is split because b would otherwise be read as a hex digit.
    EXPECT_EQ(out.substr(out.size() - 18), "NO CARRIER\r\n\x10" "bHALF");
}

TEST_F(ScriptTest, TheTelephoneIsReportedAsTheModemsModeHasIt) {
    // The 5 is the gap between the digits in milliseconds, so both tones are out before the
    // handset goes down at 40.
    ASSERT_TRUE(ApplyScript(sim, "at 10 handset up\nat 20 handset dial 12 5\nat 40 handset down\n", nullptr));
    sim.Receive("ATE0\r");
    sim.TakeOutput();
    // In command mode: result lines.
    EXPECT_EQ(Pass(50), "\r\nOFHK\r\n\r\nTONE 1\r\n\r\nTONE 2\r\n\r\nONHK\r\n");
    EXPECT_FALSE(sim.HandsetUp());
}

TEST_F(ScriptTest, SetsFaultsAndCallResults) {
    // The flood waits for +FCLASS=?, which this test does not send, so it leaves the output alone.
    ASSERT_TRUE(ApplyScript(sim, "dial BUSY delay=100\nflood +FCLASS=? 2 50 silent\nlock-speed 38400\n", nullptr));
    sim.SetDteSpeed(38400);
    // Two lines arrive in one call. The first is answered at once, and the dial result follows
    // when its 100 ms are over.
    sim.Receive("ATE0\rATDT1\r");
    EXPECT_EQ(Pass(100), "ATE0\r\r\nOK\r\n\r\nBUSY\r\n");
    sim.SetDteSpeed(19200);
    sim.Receive("AT\r");
    EXPECT_EQ(Pass(10), "");
}

struct BadScript {
    const char* text;
    const char* error;
};

void PrintTo(const BadScript& c, std::ostream* os) { *os << c.error; }

class ScriptErrorTest : public ::testing::TestWithParam<BadScript> {};

TEST_P(ScriptErrorTest, IsRefusedWhole) {
    int64_t now = 0;
    ModemSim sim(*BuiltInModel("class1"), [&] { return now; });
    std::string error;
    EXPECT_FALSE(ApplyScript(sim, GetParam().text, &error));
    EXPECT_EQ(error, GetParam().error);
    // Some of the scripts have a valid timed line before the faulty one; it must not stay queued
    // either.
    EXPECT_EQ(sim.NextEventMs(), ModemSim::kNever);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ScriptErrorTest,
    ::testing::Values(BadScript{"at 0 line OK\nat soon ring\n", "line 2: at <ms> <event>"},
                      BadScript{"at 0 line OK\nat 5 explode\n", "line 2: unknown event 'explode'"},
                      BadScript{"at 0 dle xyz\n", "line 1: dle <letter or 0xNN>"},
                      BadScript{"at 0 ring 2 100 cid\n", "line 1: cid <number> [<name>]"},
                      BadScript{"at 0 handset sideways\n", "line 1: handset up | down | dial <digits> [<gap ms>]"},
                      BadScript{"flood AT 3\n", "line 1: flood <command> <rings> <interval ms> [answer|silent]"},
                      BadScript{"dial\n", "line 1: dial <result> [delay=<ms>]"},
                      BadScript{"reboot\n", "line 1: unknown instruction 'reboot'"}));

}  // namespace
}  // namespace modemsim
