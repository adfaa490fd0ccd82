// Whole jobs of a line whose modem runs T.30 itself: the bench's Class 2 and Class 2.0 modem
// (spandsp's T.30 behind the AT+F command set) on the line to a fax machine (a second spandsp
// terminal). The line thread runs the job, the session ends, the log book gets its record.
#include <gtest/gtest.h>
#include <spandsp.h>

#include <array>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "shared_records/logbook_record.h"
#include "kxdrv32/core/modem/modem_init.h"
#include "kxdrv32/core/command_text.h"
#include "kxdrv32/fax/fax_results.h"
#include "kxdrv32/fax/tests/session_bench.h"
#include "kxdrv32/fax/tests/session_results_fixture.h"
#include "platform/codepage/codepage.h"

namespace fax {
namespace {

using kxtest::WaitUntil;

constexpr int kPageRows = 400;  // fine rows: long enough for several seconds of data a page

struct Dialect {
    const char* option;   // the bench's --class
    const char* setting;  // the line's Class setting
};

struct TransferCase {
    const char* name;
    Dialect dialect;
    int rate;  // the remote's fastest modem
};

void PrintTo(const TransferCase& c, std::ostream* os) { *os << c.name; }

constexpr Dialect kClass2{"2", "2"};
constexpr Dialect kClass20{"2.0", "3"};

const TransferCase kTransfers[] = {
    {"Class2At14400", kClass2, 14400},
    {"Class2At9600", kClass2, 9600},
    {"Class20At14400", kClass20, 14400},
    {"Class20At9600", kClass20, 9600},
};

class Class2Line : public test::SessionResults {
protected:
    // The bench in the dialect, and the line on it set to the dialect's class. The engine's own
    // modem set-up takes the modem up, its detection of the modem's kind and voice included.
    void DialectLine(const Dialect& dialect, std::vector<std::string> bench,
                     std::vector<std::array<std::string, 3>> settings = {}) {
        bench.insert(bench.end(), {"--class", dialect.option});
        settings.push_back({"Modem1", "Class", dialect.setting});
        gLineJobs.modemInitialize = &ModemInitialize;
        Line(bench, settings);
    }
    std::string Source() {
        std::string path = folder_.File("source.tif");
        EXPECT_TRUE(test::WritePatternTiff(path, 2, kPageRows));
        return path;
    }
    void ExpectPagesEqual(const std::string& file, const std::string& source) {
        ASSERT_EQ(test::TiffPageCount(file), 2) << file << "\n" << EngineLog();
        for (int page = 1; page <= 2; ++page)
            EXPECT_EQ(test::ReadTiffPage(file, page), test::ReadTiffPage(source, page)) << "page " << page;
    }
    // The job's one log book record, once the main program was told the job's result.
    TLogRecord JobRecord(int32_t result) {
        TLogRecord none{};
        if (!WaitUntil([this] { return !Events().empty(); }, std::chrono::seconds(10))) {
            ADD_FAILURE() << "the main program was told no result\n" << EngineLog();
            return none;
        }
        EXPECT_EQ(Events(), std::vector<uint64_t>{static_cast<uint64_t>(result)}) << EngineLog();
        std::vector<TLogRecord> records = Records();
        if (records.size() != 1) {
            ADD_FAILURE() << records.size() << " log book records\n" << EngineLog();
            return none;
        }
        EXPECT_EQ(records[0].Result, result);
        return records[0];
    }
    static std::string RecordFile(const TLogRecord& r) {
        return platform::Cp1251ToUtf8(std::string_view(r.FileName, strnlen(r.FileName, sizeof r.FileName)));
    }
};

class Class2Transfers : public Class2Line, public ::testing::WithParamInterface<TransferCase> {};

TEST_P(Class2Transfers, TwoFinePagesSentArrivePixelForPixelWithTheirRecord) {
    const TransferCase& c = GetParam();
    const std::string source = Source();
    const std::string remote = folder_.File("remote.tif");
    DialectLine(c.dialect, {"--rx", remote, "--ident", "REMOTE 2", "--max-rate", std::to_string(c.rate)});
    ctx_->job.file = source;
    ctx_->job.number = "5551234";
    Run(kCmdSend);

    faxsim::RemoteResult result = test::AwaitRemoteResult(bench_);
    EXPECT_EQ(result.Number("completion"), T30_ERR_OK) << result.Text("text") << "\n" << EngineLog();
    EXPECT_EQ(result.Number("pages_rx"), 2);
    EXPECT_EQ(result.Text("far_ident"), "ENGINE 1");
    bench_.WaitExit(20000);
    ExpectPagesEqual(remote, source);

    const TLogRecord r = JobRecord(kResultOk);
    EXPECT_EQ(r.Pages, 2);
    EXPECT_EQ(r.Speed, c.rate);
    EXPECT_TRUE(r.Flags & kLogFlagOutgoing);
    EXPECT_EQ(RecordFile(r), source);
    const std::string remoteId(r.RemoteId, strnlen(r.RemoteId, sizeof r.RemoteId));
    EXPECT_NE(remoteId.find("REMOTE 2"), std::string::npos) << remoteId;
}

TEST_P(Class2Transfers, TwoFinePagesReceivedAreKeptPixelForPixelWithTheirRecord) {
    const TransferCase& c = GetParam();
    const std::string source = Source();
    DialectLine(c.dialect,
                {"--mode", "call", "--tx", source, "--ident", "REMOTE 3", "--max-rate", std::to_string(c.rate)},
                {{"Receive1", "AutoReceive", "1"}});
    Run(kCmdWaitForCalls);

    faxsim::RemoteResult result = test::AwaitRemoteResult(bench_);
    EXPECT_EQ(result.Number("completion"), T30_ERR_OK) << result.Text("text") << "\n" << EngineLog();
    EXPECT_EQ(result.Number("pages_tx"), 2);

    const TLogRecord r = JobRecord(kResultOk);
    EXPECT_EQ(r.Pages, 2);
    EXPECT_EQ(r.Speed, c.rate);
    EXPECT_FALSE(r.Flags & kLogFlagOutgoing);
    const std::string file = RecordFile(r);
    EXPECT_EQ(ReceivedFiles(), std::vector<std::string>{file});
    ExpectPagesEqual(file, source);
}

// The header line goes with the modem's own T.30 too: a band above the page at the remote.
TEST_F(Class2Line, ASentPageCarriesItsHeaderLineAboveIt) {
    const std::string source = Document(1, kPageRows / 2);
    const std::string remote = folder_.File("remote.tif");
    DialectLine(kClass2, {"--rx", remote, "--ident", "REMOTE 4", "--speed", "2"}, {{"User", "HeaderOff", "0"}});
    ctx_->job.file = source;
    ctx_->job.number = "5551234";
    Run(kCmdSend);

    EXPECT_EQ(test::AwaitRemoteResult(bench_).Number("pages_rx"), 1) << EngineLog();
    bench_.WaitExit(20000);
    EXPECT_GT(test::HeaderBandRows(test::ReadTiffPage(remote, 1), test::ReadTiffPage(source, 1)), 40) << EngineLog();
}

template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Calls, Class2Transfers, ::testing::ValuesIn(kTransfers), CaseName<TransferCase>);

// A call that goes wrong: what the bench does, and the result the engine must end with.
struct FailureCase {
    const char* name;
    Dialect dialect;
    bool sending;
    std::vector<std::string> bench;
    int32_t result;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

const FailureCase kFailures[] = {
    {"Class2SendBusy", kClass2, true, {"--dial-result", "busy"}, kResultBusy},
    {"Class20SendBusy", kClass20, true, {"--dial-result", "busy"}, kResultBusy},
    {"Class2SendRefused", kClass2, true, {"--refuse"}, kResultNoFaxConnection},
    {"Class20SendRefused", kClass20, true, {"--refuse"}, kResultNoFaxConnection},
    {"Class2ReceiveRefused", kClass2, false, {"--refuse"}, kResultNoFaxConnection},
    {"Class20ReceiveRefused", kClass20, false, {"--refuse"}, kResultNoFaxConnection},
    // The line dies in the first page.
    {"Class2SendHangUpInThePage", kClass2, true, {"--cut", "1500"}, kResultDisconnected},
    {"Class20SendHangUpInThePage", kClass20, true, {"--cut", "1500"}, kResultDisconnected},
    {"Class2ReceiveHangUpInThePage", kClass2, false, {"--cut", "1500"}, kResultDisconnected},
    {"Class20ReceiveHangUpInThePage", kClass20, false, {"--cut", "1500"}, kResultDisconnected},
};

class Class2Failures : public Class2Line, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(Class2Failures, EndWithTheirResultInTheEventAndTheRecord) {
    const FailureCase& c = GetParam();
    std::vector<std::string> bench = c.bench;
    const std::string source = Source();
    if (c.sending) {
        bench.insert(bench.end(), {"--rx", folder_.File("remote.tif")});
        DialectLine(c.dialect, bench);
        ctx_->job.file = source;
        ctx_->job.number = "5551234";
        Run(kCmdSend);
    } else {
        bench.insert(bench.end(), {"--mode", "call", "--tx", source});
        DialectLine(c.dialect, bench, {{"Receive1", "AutoReceive", "1"}});
        Run(kCmdWaitForCalls);
    }
    EXPECT_EQ(JobRecord(c.result).Pages, 0) << EngineLog();
    if (!c.sending) {
        EXPECT_TRUE(ReceivedFiles().empty()) << "a reception that took no page keeps no file";
    }
}

INSTANTIATE_TEST_SUITE_P(Calls, Class2Failures, ::testing::ValuesIn(kFailures), CaseName<FailureCase>);

}  // namespace
}  // namespace fax
