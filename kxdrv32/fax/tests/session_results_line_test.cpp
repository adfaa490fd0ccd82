// How fax calls end, through the whole engine path: the line thread runs a send or a wait for
// calls against a real fax machine (the faxsim bench, spandsp's T.30 behind its T.31 modem), the
// fax session ends, the session end writes the log book record through kxlib and tells the main
// program's window the result.
#include <gtest/gtest.h>
#include <signal.h>
#include <tiffio.h>

#include <array>
#include <cstdarg>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "kxdrv32/core/modem/line_fax_port.h"
#include "kxdrv32/core/modem/modem_port.h"
#include "kxdrv32/core/command_text.h"
#include "kxdrv32/core/session/session_end.h"
#include "kxdrv32/core/session/tests/session_test_support.h"
#include "kxdrv32/fax/class1_sessions.h"
#include "kxdrv32/fax/fax_results.h"
#include "kxdrv32/fax/hdlc_frames.h"
#include "kxdrv32/fax/tests/line_session_fixture.h"
#include "kxdrv32/fax/tests/session_bench.h"
#include "kxdrv32/fax/tests/session_results_fixture.h"
#include "platform/ini/ini.h"
#include "platform/serial/com_ports.h"
#include "platform/serial/tests/counting_port.h"

namespace fax {
namespace {

using test::SessionResults;
using kxtest::WaitUntil;

// One failure exit of a session: what the bench does, and what the engine must make of it.
struct ExitCase {
    const char* name;
    bool sending;                     // a send job, else a wait for calls that answers
    std::vector<std::string> bench;   // faxsim options
    std::vector<std::array<std::string, 3>> settings;  // line settings besides the bench's own
    int32_t result;                   // the event code and the record's Result
    int32_t speed;                    // the record's rate
    int32_t orResult = -1;            // a second code the same exit may end with
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

const ExitCase kExits[] = {
    // Sending.
    {"SendNoAnswer", true, {"--dial-result", "no-answer"}, {}, kResultNoFaxAnswer, 0},
    // The modem gives up the silent call after its carrier wait and stays (a second call would
    // follow), so its NO CARRIER is read. A bench that ends with its one call closes the terminal
    // at once, and a terminal's unread input is lost with its far end: that is a port gone.
    {"SendNoFaxAnswer", true, {"--silent"}, {}, kResultNoFaxAnswer, 0},
    {"SendDcnAfterDis", true, {"--refuse"}, {}, kResultNoFaxConnection, 14400},
    {"SendFttAtLowestRate", true, {"--line-cap", "2000"}, {{"Modem1", "MinSendRate", "1"}}, kResultNoFaxConnection, 9600},
    // The line dies in the page: the post-page message gets no answer. Now and then the modem of
    // the dead line stops taking the frames of that message, and the write times out first.
    {"SendNoAnswerToThePostPageMessage", true, {"--cut", "800"}, {}, kResultDisconnected, 14400, kResultOutputTimeout},
    // The modem takes no more of the page. Whether the port still held page data when it stopped
    // depends on how far ahead of the line the engine was: then the write times out; else the
    // whole page was handed over and the wait for the page's answer does.
    {"SendWriteTimeOut", true, {"--stall", "500"}, {}, kResultOutputTimeout, 14400, kResultInputTimeout},
    {"SendModemError", true, {"--error-on", "AT+FTM=146"}, {}, kResultErrorAnswer, 14400},
    // Receiving.
    // The caller gives up after two rings; the modem stays (a second call would follow), so the
    // rings' end is the wait's end.
    {"ReceiveNoAnswer", false, {"--mode", "call", "--rings", "2", "--calls", "2"}, {{"Receive1", "Rings", "4"}}, 38, 0},
    {"ReceiveNoFaxAnswer", false, {"--mode", "call", "--silent"}, {{"Modem1", "WaitConnect", "6"}}, kResultNoFaxAnswer, 0},
    {"ReceiveDcnAfterDis", false, {"--mode", "call", "--refuse"}, {}, kResultNoFaxConnection, 0},
    {"ReceiveFttAtLowestRate", false, {"--mode", "call", "--line-cap", "2000"}, {{"Modem1", "MinRecRate", "1"}},
     kResultNoFaxConnection, 0},
    // The line dies in the page: the carrier goes, and no post-page message follows.
    {"ReceiveCarrierLost", false, {"--mode", "call", "--cut", "800"}, {}, kResultNoFaxConnection, 0},
    {"ReceiveModemError", false, {"--mode", "call", "--error-on", "ATA"}, {}, kResultErrorAnswer, 0},
};

class FailureExits : public SessionResults, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(FailureExits, EndWithTheirCodeInTheEventAndTheRecordAndNoPageCounted) {
    const ExitCase& c = GetParam();
    std::vector<std::string> bench = c.bench;
    std::string document;
    if (c.sending) {
        Line(bench, c.settings);
        document = Document(1, 2200);
        ctx_->job.file = document;
        ctx_->job.number = "5551234";
        Run(kCmdSend);
    } else {
        bench.insert(bench.end(), {"--tx", folder_.File("remote.tif")});
        ASSERT_TRUE(test::WritePatternTiff(folder_.File("remote.tif"), 1, 1200));
        std::vector<std::array<std::string, 3>> settings = c.settings;
        settings.push_back({"Receive1", "AutoReceive", "1"});
        Line(bench, settings);
        Run(kCmdWaitForCalls);
    }
    ASSERT_TRUE(WaitUntil([this] { return !Events().empty(); }, std::chrono::seconds(10))) << EngineLog();
    std::vector<uint64_t> events = Events();
    ASSERT_EQ(events.size(), 1u) << EngineLog();
    const int32_t result = static_cast<int32_t>(events[0]);
    if (result != c.orResult) {
        EXPECT_EQ(result, c.result) << EngineLog();
    }

    std::vector<TLogRecord> records = Records();
    ASSERT_EQ(records.size(), 1u) << EngineLog();
    const TLogRecord& r = records[0];
    EXPECT_EQ(r.Result, result) << EngineLog();
    EXPECT_EQ(r.Pages, 0);
    EXPECT_EQ(r.Pages2, 0);
    EXPECT_EQ(r.Speed, c.speed);
    EXPECT_EQ((r.Flags & kLogFlagOutgoing) != 0, c.sending);
    if (c.sending) {
        EXPECT_EQ(platform::Cp1251ToUtf8(std::string_view(r.FileName, strnlen(r.FileName, sizeof r.FileName))), document);
    } else {
        EXPECT_EQ(r.FileName[0], 0);
        EXPECT_TRUE(ReceivedFiles().empty()) << "a reception that took no page keeps no file";
    }
    char line[32];
    std::snprintf(line, sizeof line, "- Err %d (", result);
    EXPECT_NE(EngineLog().find(line), std::string::npos) << EngineLog();
}

INSTANTIATE_TEST_SUITE_P(Calls, FailureExits, ::testing::ValuesIn(kExits),
                         [](const ::testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.name); });

// The remote confirmed (or was confirmed) page 1 and page 2 is on its way: the modem goes.
void PullTheModemInPageTwo(faxsim::BenchProcess& bench) {
    const std::string confirmation = "MCF";
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (const faxsim::RemoteFrame& f : bench.Frames())
                if (f.name == confirmation) return true;
            return false;
        },
        std::chrono::seconds(120)));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    bench.Kill();
}

using LostModem = SessionResults;

TEST_F(LostModem, ASendBrokenInPageTwoIsRecordedWithTheConfirmedPage) {
    Line({"--rx", folder_.File("remote.tif")}, {});
    ctx_->job.file = Document(2, 1200);
    ctx_->job.number = "5551234";
    StartLineThread(ctx_, kCmdSend);
    PullTheModemInPageTwo(bench_);
    ASSERT_TRUE(WaitUntil([this] { return ctx_->threadMode == 0; }, std::chrono::seconds(120)));

    ASSERT_TRUE(WaitUntil([this] { return !Events().empty(); }, std::chrono::seconds(10))) << EngineLog();
    const uint64_t code = Events().front();
    EXPECT_NE(code, 0u) << EngineLog();
    std::vector<TLogRecord> records = Records();
    ASSERT_EQ(records.size(), 1u) << EngineLog();
    EXPECT_EQ(records[0].Result, code);
    EXPECT_EQ(records[0].Pages, 1) << EngineLog();
    EXPECT_EQ(records[0].Speed, 14400);
}

TEST_F(LostModem, AReceptionBrokenInPageTwoKeepsTheConfirmedPageWithItsRecord) {
    ASSERT_TRUE(test::WritePatternTiff(folder_.File("remote.tif"), 2, 1200));
    Line({"--mode", "call", "--tx", folder_.File("remote.tif")}, {{"Receive1", "AutoReceive", "1"}});
    StartLineThread(ctx_, kCmdWaitForCalls);
    PullTheModemInPageTwo(bench_);
    ASSERT_TRUE(WaitUntil([this] { return ctx_->threadMode == 0; }, std::chrono::seconds(120)));

    ASSERT_TRUE(WaitUntil([this] { return !Events().empty(); }, std::chrono::seconds(10))) << EngineLog();
    const uint64_t code = Events().front();
    EXPECT_NE(code, 0u) << EngineLog();
    std::vector<TLogRecord> records = Records();
    ASSERT_EQ(records.size(), 1u) << EngineLog();
    const TLogRecord& r = records[0];
    EXPECT_EQ(r.Result, code);
    EXPECT_FALSE(r.Flags & kLogFlagOutgoing);
    EXPECT_EQ(r.Pages, 1) << EngineLog();
    // The file the record names holds the confirmed page and nothing of the broken one, and is
    // the only one the reception left.
    const std::string file = platform::Cp1251ToUtf8(std::string_view(r.FileName, strnlen(r.FileName, sizeof r.FileName)));
    EXPECT_EQ(ReceivedFiles(), std::vector<std::string>{file});
    ASSERT_EQ(test::TiffPageCount(file), 1) << file;
    EXPECT_EQ(test::ReadTiffPage(file, 1), test::ReadTiffPage(folder_.File("remote.tif"), 1));
}

// The modem is pulled out while the line waits for a call: the wait ends with the port's error in
// the log and its record, the port is closed, and the line waits the after-failure pause before it
// opens the port again, where the modem plugged in again is served.
TEST_F(LostModem, AModemGoneWhileTheLineWaitsEndsTheWaitAndTheLineTriesAgainLater) {
    faxsim::BenchProcess again;
    Line({}, {{"Receive1", "AutoReceive", "1"}});
    // Set only while no line thread runs: the thread opens the port when its job starts.
    std::string device = bench_.Pty();
    platform::testing::CountedComPorts ports([&] { return device; });
    StartLineThread(ctx_, kCmdWaitForCalls);
    ASSERT_TRUE(WaitUntil([this] { return kxtest::LogRingHolds(ctx_, "Waiting for incoming call"); })) << EngineLog();
    bench_.Kill();
    const int looksAtKill = ports.Looks();
    // A line that took the failure for silence asks the dead port in a loop, thousands of times
    // a second; one that ends the wait asks it a few times on the way out.
    constexpr int kFewLooks = 50;
    WaitUntil([&] { return ctx_->threadMode == 0 || ports.Looks() - looksAtKill > 20 * kFewLooks; });
    const int looksAfterKill = ports.Looks() - looksAtKill;
    if (ctx_->threadMode != 0) ctx_->requestWord = kRequestLineClosing;  // ends the test cleanly
    ASSERT_TRUE(WaitUntil([this] { return ctx_->threadMode == 0; }));
    EXPECT_LT(looksAfterKill, kFewLooks);

    EXPECT_NE(EngineLog().find("Port error: Input/output error"), std::string::npos) << EngineLog();
    EXPECT_EQ(ctx_->modem.port, nullptr);
    EXPECT_EQ(ctx_->idleRestartCountdown, 540);
    std::vector<TLogRecord> records = Records();
    ASSERT_EQ(records.size(), 1u) << EngineLog();
    EXPECT_EQ(records[0].Result, 21);
    EXPECT_FALSE(records[0].Flags & kLogFlagOutgoing);
    EXPECT_EQ(Events(), std::vector<uint64_t>{21});

    // Still unplugged: the next try fails to open the port and waits the same pause again. (The
    // dead terminal's name may already be another test's terminal.)
    device = folder_.File("unplugged");
    StartLineThread(ctx_, kCmdWaitForCalls);
    ASSERT_TRUE(WaitUntil([this] { return ctx_->threadMode == 0; }));
    EXPECT_EQ(ctx_->idleRestartCountdown, 540) << EngineLog();
    EXPECT_EQ(Records().size(), 2u) << EngineLog();

    // The modem is back: the next wait opens its port and waits on it.
    std::string error;
    ASSERT_TRUE(again.Start({"--timeout", "200"}, &error)) << error;
    device = again.Pty();
    StartLineThread(ctx_, kCmdWaitForCalls);
    ASSERT_TRUE(WaitUntil([this] { return ctx_->waitingFlag == 1; })) << EngineLog();
    ctx_->requestWord = kRequestLineClosing;
    ASSERT_TRUE(WaitUntil([this] { return ctx_->threadMode == 0; }));
    EXPECT_EQ(Records().size(), 2u) << "a wait the engine's stop ended has no record";
}

// After a reception the line waits again; the engine stops before the next call comes: the
// reception has its record, the broken-off wait none.
// The engine stops while the line prepares its modem for the next wait, or once it waits.
struct StopOfTheNextWait {
    const char* name;
    bool waiting;  // the stop comes once the line waits, else as its modem is initialised
};

void PrintTo(const StopOfTheNextWait& c, std::ostream* os) { *os << c.name; }

class WaitAfterAReception : public SessionResults, public ::testing::WithParamInterface<StopOfTheNextWait> {};

TEST_P(WaitAfterAReception, ThatTheEngineStopsAddsNoRecord) {
    ASSERT_TRUE(test::WritePatternTiff(folder_.File("remote.tif"), 1, 400));
    Line({"--mode", "call", "--tx", folder_.File("remote.tif")}, {{"Receive1", "AutoReceive", "1"}});
    Run(kCmdWaitForCalls);
    ASSERT_EQ(Records().size(), 1u) << EngineLog();
    EXPECT_EQ(Records()[0].Result, 0) << EngineLog();
    // The caller's bench ends with its call; the modem the line waits on next stays.
    faxsim::BenchProcess modem;
    std::string error;
    ASSERT_TRUE(modem.Start({"--timeout", "200"}, &error)) << error;
    ASSERT_EQ(platform::SetComPortDevice(kComPort, modem.Pty()), 0);
    StartLineThread(ctx_, kCmdWaitForCalls);
    if (GetParam().waiting) {
        ASSERT_TRUE(WaitUntil([this] { return ctx_->waitingFlag == 1; })) << EngineLog();
    } else {
        // The job has begun (its wait mode is set) and the modem is not ready yet.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (ctx_->threadMode != 1 && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
        ASSERT_EQ(ctx_->threadMode, 1) << EngineLog();
    }
    ctx_->requestWord = kRequestLineClosing;
    ASSERT_TRUE(WaitUntil([this] { return ctx_->threadMode == 0; }));
    std::vector<TLogRecord> records = Records();
    EXPECT_EQ(records.size(), 1u) << EngineLog();
}

const StopOfTheNextWait kStopsOfTheNextWait[] = {{"WhileTheModemIsInitialised", false}, {"WhileTheLineWaits", true}};

INSTANTIATE_TEST_SUITE_P(Stops, WaitAfterAReception, ::testing::ValuesIn(kStopsOfTheNextWait),
                         [](const ::testing::TestParamInfo<StopOfTheNextWait>& info) { return std::string(info.param.name); });

// A wait for calls that ends before any call came: no session of the line took place.
struct EndOfWait {
    const char* name;
    int32_t request;  // what ends the wait
};

void PrintTo(const EndOfWait& c, std::ostream* os) { *os << c.name; }

class WaitWithoutACall : public SessionResults, public ::testing::WithParamInterface<EndOfWait> {};

TEST_P(WaitWithoutACall, WritesNoRecordAndTellsNoResult) {
    Line({}, {{"Receive1", "AutoReceive", "1"}});
    StartLineThread(ctx_, kCmdWaitForCalls);
    ASSERT_TRUE(WaitUntil([this] { return ctx_->waitingFlag == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ctx_->requestWord = GetParam().request;
    ASSERT_TRUE(WaitUntil([this] { return ctx_->threadMode == 0; }));

    EXPECT_TRUE(Records().empty()) << EngineLog();
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(EngineLog().find("rr "), std::string::npos) << EngineLog();
}

// The engine stops; the user switches automatic answering off (the line window stops the wait).
const EndOfWait kEndsOfWait[] = {{"EngineStops", kRequestLineClosing}, {"AnsweringSwitchedOff", kRequestStopJob}};

INSTANTIATE_TEST_SUITE_P(Waits, WaitWithoutACall, ::testing::ValuesIn(kEndsOfWait),
                         [](const ::testing::TestParamInfo<EndOfWait>& info) { return std::string(info.param.name); });

// libtiff's warnings while a page is read, by the row it was reading.
std::vector<std::string> gTiffWarnings;

void KeepTiffWarning(const char*, const char* format, va_list args) {
    char text[256];
    std::vsnprintf(text, sizeof text, format, args);
    gTiffWarnings.emplace_back(text);
}

// Reads every row the page's directory states; the warnings of the read are in gTiffWarnings.
int ReadStatedRows(const std::string& file, int page) {
    gTiffWarnings.clear();
    TIFFErrorHandler old = TIFFSetWarningHandler(&KeepTiffWarning);
    TIFF* tif = TIFFOpen(file.c_str(), "r");
    int rows = -1;
    if (tif && TIFFSetDirectory(tif, static_cast<tdir_t>(page - 1))) {
        uint32_t length = 0;
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &length);
        std::vector<uint8_t> row(TIFFScanlineSize(tif));
        for (rows = 0; rows < static_cast<int>(length); ++rows)
            if (TIFFReadScanline(tif, row.data(), static_cast<uint32_t>(rows), 0) < 0) break;
    }
    if (tif) TIFFClose(tif);
    TIFFSetWarningHandler(old);
    return rows;
}

using NoisyReception = test::LineSession;

// Under continuous noise rows arrive spoilt, but the directory of each page states the rows its
// data holds: libtiff reads the last one without running into the page's end (RTC).
TEST_F(NoisyReception, EachPageStatesTheRowsItsDataHolds) {
    std::string source = folder_.File("source.tif");
    ASSERT_TRUE(test::WritePatternTiff(source, 1, 2200));
    Start({"--mode", "call", "--tx", source, "--noise", "-30", "--seed", "3"});
    gLineJobs.receiveFax(ctx_, kReceiveWaitForCall);
    RemoteResult();
    const std::string file = ctx_->session.receivedFile;
    const int pages = file.empty() ? 0 : test::TiffPageCount(file);
    ASSERT_GT(pages, 0) << EngineLog();
    for (int page = 1; page <= pages; ++page) {
        const int rows = ReadStatedRows(file, page);
        EXPECT_GT(rows, 0);
        const std::string last = "at line " + std::to_string(rows - 1) + " ";
        for (const std::string& warning : gTiffWarnings)
            EXPECT_EQ(warning.find(last), std::string::npos) << "page " << page << ": " << warning << "\n" << EngineLog();
    }
}

}  // namespace
}  // namespace fax
