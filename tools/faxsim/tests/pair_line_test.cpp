// The pair mode's line, driven from both of its ends as two engines drive their Class 1 modems:
// one dials, the other rings and answers, frames and page data cross in both directions, and a
// hang-up at one end reaches the other.
#include <gtest/gtest.h>
#include <spandsp.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tools/faxsim/faxsim_client.h"

namespace faxsim {
namespace {

constexpr int kCommandMs = 10000;
constexpr int kFrameMs = 15000;

using Bytes = std::vector<uint8_t>;

// A DIS as an answering fax sends it (V.27ter, V.29 and V.17, fine rows, no minimum row time).
const Bytes kDis = {0xFF, 0x13, 0x80, 0x00, 0x6E, 0x70};
// A DCS for 9600 bit/s V.29, fine rows.
const Bytes kDcs = {0xFF, 0x13, 0x83, 0x00, 0x46, 0x00, 0x00};

class PairLineTest : public ::testing::Test {
protected:
    // Both ends open and in Class 1, the first one's terminal `a_`, the second's `b_`.
    void Start(std::vector<std::string> options) {
        options.insert(options.begin(), "--pair");
        std::string error;
        ASSERT_TRUE(bench_.Start(options, &error)) << error;
        ASSERT_FALSE(bench_.Peer().empty());
        ASSERT_NE(bench_.Peer(), bench_.Pty());
        ASSERT_TRUE(a_.Open(bench_.Pty()));
        ASSERT_TRUE(b_.Open(bench_.Peer()));
        for (Terminal* term : {&a_, &b_}) {
            ASSERT_EQ(Final(*term, "ATE0"), "OK");
            ASSERT_EQ(Final(*term, "AT+FCLASS=1"), "OK");
        }
    }

    static std::string Final(Terminal& term, const std::string& command, int timeoutMs = kCommandMs) {
        auto lines = term.Command(command, timeoutMs);
        return lines.empty() ? "(no answer)" : lines.back();
    }

    static std::string ReadFinal(Terminal& term, int timeoutMs = kFrameMs) {
        return term.ReadFinal(timeoutMs).value_or("(no answer)");
    }

    // `caller` dials, `callee` sees the ring and answers: the answering modem goes on to send
    // frames (its ATA answers CONNECT after its answer tone), the caller's to receive them.
    static void Connect(Terminal& caller, Terminal& callee) {
        ASSERT_TRUE(caller.Write("ATD5551234\r"));
        ASSERT_EQ(callee.ReadLine(kFrameMs).value_or("(none)"), "RING");
        ASSERT_EQ(Final(callee, "ATA", kFrameMs), "CONNECT");
        ASSERT_EQ(ReadFinal(caller), "CONNECT");
    }

    // One frame the sender already has a CONNECT for, as the receiver gets it: correct check
    // octets, the frame itself, and OK after it at both ends.
    static void CarryFrame(Terminal& sender, Terminal& receiver, const Bytes& frame) {
        ASSERT_TRUE(sender.WriteData(frame));
        EXPECT_EQ(ReadFinal(sender), "OK");
        auto data = receiver.ReadFrameData(kFrameMs);
        ASSERT_TRUE(data.has_value());
        ASSERT_EQ(data->size(), frame.size() + 2);
        EXPECT_TRUE(crc_itu16_check(data->data(), static_cast<int>(data->size())));
        EXPECT_EQ(Bytes(data->begin(), data->end() - 2), frame);
        EXPECT_EQ(ReadFinal(receiver), "OK");
    }

    std::vector<std::string> ReportsBeginning(const std::string& prefix) {
        std::vector<std::string> lines;
        for (const std::string& line : bench_.ReportLines())
            if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        return lines;
    }

    BenchProcess bench_;
    Terminal a_;
    Terminal b_;
};

TEST_F(PairLineTest, AnsweredCallCarriesFramesBothWaysAndHighSpeedData) {
    Start({"--speed", "4", "--timeout", "60"});
    Connect(a_, b_);
    // ATA went on as +FTH=3: the answerer's frame reaches the caller's receiver.
    CarryFrame(b_, a_, kDis);

    // The receiver listens first, as T.30 has it waiting for the other's reply.
    ASSERT_TRUE(b_.Write("AT+FRH=3\r"));
    ASSERT_EQ(Final(a_, "AT+FTH=3", kFrameMs), "CONNECT");
    ASSERT_EQ(ReadFinal(b_), "CONNECT");
    CarryFrame(a_, b_, kDcs);

    // Training-check-sized data with every byte value, DLE among them, at 9600 bit/s.
    Bytes data(2400);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 3);
    ASSERT_TRUE(b_.Write("AT+FRM=96\r"));
    ASSERT_EQ(Final(a_, "AT+FTS=8"), "OK");
    ASSERT_EQ(Final(a_, "AT+FTM=96", kFrameMs), "CONNECT");
    a_.SetSoftwareFlow(true);
    ASSERT_TRUE(a_.WriteData(data));
    EXPECT_EQ(ReadFinal(a_, 60000), "OK");
    a_.SetSoftwareFlow(false);
    ASSERT_EQ(ReadFinal(b_), "CONNECT");
    auto received = b_.ReadFrameData(60000);
    ASSERT_TRUE(received.has_value());
    EXPECT_NE(std::search(received->begin(), received->end(), data.begin(), data.end()), received->end())
        << "received " << received->size() << " bytes, not the " << data.size() << " sent";

    EXPECT_EQ(Final(a_, "ATH0"), "OK");
    auto result = bench_.WaitResult(kCommandMs);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->Number("completion"), -1);
    EXPECT_EQ(result->Text("text"), "hangup");
    EXPECT_EQ(result->Number("underruns"), 0);
    EXPECT_EQ(result->Number("peer_holds"), 0);
    EXPECT_EQ(ReportsBeginning("CALL dialled"), (std::vector<std::string>{"CALL dialled 5551234 by pty"}));
    EXPECT_EQ(ReportsBeginning("CALL answered"), (std::vector<std::string>{"CALL answered by peer"}));
    EXPECT_EQ(ReportsBeginning("CALL hangup"), (std::vector<std::string>{"CALL hangup by pty"}));
}

// The caller-ID lines come between the first two rings to the end that switched caller ID on,
// and after the last ring the caller hears that nobody answered.
TEST_F(PairLineTest, UnansweredCallRingsWithCallerIdThenGivesNoAnswer) {
    Start({"--rings", "2", "--model", "class1-cid", "--caller-id", "5557654", "--speed", "4", "--timeout", "60"});
    ASSERT_EQ(Final(b_, "AT#CID=1"), "OK");
    ASSERT_TRUE(a_.Write("ATD5557654\r"));
    std::vector<std::string> lines;
    for (int i = 0; i < 5; ++i) {
        std::string line = b_.ReadLine(kFrameMs).value_or("(none)");
        // The date and time are the wall clock's: only their keys are fixed.
        if (line.starts_with("DATE = ") || line.starts_with("TIME = ")) line = line.substr(0, 4);
        lines.push_back(line);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"RING", "DATE", "TIME", "NMBR = 5557654", "RING"}));
    EXPECT_EQ(ReadFinal(a_, 30000), "NO ANSWER");
    EXPECT_FALSE(b_.ReadLine(1000).has_value()) << "no third ring";
    auto result = bench_.WaitResult(kCommandMs);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->Text("text"), "no answer");
    EXPECT_EQ(bench_.WaitExit(20000), 0);
    EXPECT_EQ(ReportsBeginning("CALL ringing"), (std::vector<std::string>{"CALL ringing 1", "CALL ringing 2"}))
        << "the ring limit ends the ringing";
}

TEST_F(PairLineTest, DialWhileTheOtherEndDialsIsBusy) {
    Start({"--rings", "1", "--speed", "4", "--timeout", "60"});
    ASSERT_TRUE(a_.Write("ATD1\r"));
    EXPECT_EQ(Final(b_, "ATD2", kFrameMs), "BUSY");
    EXPECT_EQ(ReadFinal(a_, 30000), "NO ANSWER");
}

// The first call ends with one end's ATH while the other is about to send a frame; the second,
// dialled the other way, ends with a terminal closing its port. The line then ends. (A modem idle
// in command mode goes on hook without a word: the ends wait with a CONNECT of their own.)
TEST_F(PairLineTest, HangUpReachesTheOtherEndAndASecondCallFollows) {
    Start({"--calls", "2", "--speed", "4", "--timeout", "90"});
    Connect(a_, b_);
    CarryFrame(b_, a_, kDis);
    ASSERT_EQ(Final(b_, "AT+FTH=3", kFrameMs), "CONNECT");
    EXPECT_EQ(Final(a_, "ATH0"), "OK");
    EXPECT_EQ(ReadFinal(b_), "NO CARRIER");
    auto first = bench_.WaitResult(kCommandMs);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->Text("text"), "hangup");

    Connect(b_, a_);
    CarryFrame(a_, b_, kDis);
    ASSERT_EQ(Final(a_, "AT+FTH=3", kFrameMs), "CONNECT");
    b_.Close();
    EXPECT_EQ(ReadFinal(a_), "NO CARRIER");
    auto second = bench_.WaitResult(kCommandMs, 1);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->Text("text"), "line dropped");
    EXPECT_EQ(bench_.WaitExit(20000), 0);
    EXPECT_EQ(ReportsBeginning("CALL dialled"),
              (std::vector<std::string>{"CALL dialled 5551234 by pty", "CALL dialled 5551234 by peer"}));
}

// What belongs to a fax machine on the line, or to a modem of another kind, has no place in the
// pair mode.
TEST(PairLineOptions, OptionsOfTheFaxMachineAreRefused) {
    const std::vector<std::vector<std::string>> cases = {
        {"--mode", "call"}, {"--tx", "/dev/null"}, {"--rx", "/tmp/x.tif"}, {"--ecm"},     {"--reference"},
        {"--class", "2"},   {"--class", "2.0"},    {"--voice"},            {"--silent"},  {"--refuse"},
        {"--hits", "20"},   {"--line-cap", "9600"}};
    for (const auto& extra : cases) {
        std::vector<std::string> options{"--pair", "--timeout", "5"};
        options.insert(options.end(), extra.begin(), extra.end());
        BenchProcess bench;
        std::string error;
        EXPECT_FALSE(bench.Start(options, &error)) << extra.front();
        EXPECT_EQ(bench.WaitExit(5000), 2) << extra.front();
    }
}

}  // namespace
}  // namespace faxsim
