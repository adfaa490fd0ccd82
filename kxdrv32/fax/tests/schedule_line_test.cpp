// Scheduled sends through the whole engine against a fax machine on the faxsim bench: a job put
// into the schedule by kxcore32 is sent by the schedule step at its time; its first attempt meets
// a busy remote and is tried again after its interval, and succeeds. The schedule files then hold
// the job's result and attempts, and the log book one record of each attempt carrying the job's
// value.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "kxdrv32/core/modem/line_fax_port.h"
#include "kxdrv32/core/modem/modem_port.h"
#include "kxdrv32/core/schedule/schedule_engine.h"
#include "kxdrv32/core/schedule/schedule_rules.h"
#include "kxdrv32/core/schedule/tests/schedule_test_support.h"
#include "kxdrv32/core/session/session_end.h"
#include "kxdrv32/fax/fax_results.h"
#include "kxdrv32/fax/hdlc_frames.h"
#include "kxdrv32/fax/tests/session_bench.h"
#include "platform/ini/ini.h"
#include "platform/serial/com_ports.h"

namespace fax {
namespace {

using kxtest::WaitUntil;

constexpr int kComPort = 6;
constexpr uint32_t kJobValue = 0x5EED;

class ScheduledSend : public ::testing::Test {
protected:
    void SetUp() override {
        ResetEngineState();
        const std::string& data = kxtest::KxlibDataFolder();
        kxtest::RemoveScheduleFiles();
        kxtest::UseKxlibDataFolder();
        gEngine.programFolder = data;
        gEngine.settings.fastIniRead = 1;
        InstallShellCalls();
        ResetSchedule();
        gLineJobs.modemInitialize = &test::PrepareBenchModem;

        const std::vector<std::array<std::string, 3>> settings = {
            {"Modem1", "COMPort", std::to_string(kComPort)}, {"Modem1", "Protocol", "1"},
            {"MovraDrv1", "ModemCmdPause", "20"},           {"MovraDrv1", "FaxFlowControl", "2"},
            {"MovraDrv1", "ResetSpeed", "19200"},           {"User1", "phone", "ENGINE 1"},
            {"Send1", "WaitAnswer", "10"},                  {"Send1", "ScheduleOn", "1"},
            {"Send1", "Pause", "0"}};
        ctx_ = kxtest::OneEngineLine(settings);
        ASSERT_NE(ctx_, nullptr);
        ctx_->scheduleOn = 1;
    }
    void TearDown() override {
        if (ctx_) {
            EXPECT_TRUE(WaitUntil([this] { return ctx_->threadMode == 0; }));
            CloseModemPort(ctx_);
        }
        platform::ClearComPortDevices();
        ResetSchedule();
        gLineJobs = LineJobCalls{};
        gWindowCalls = WindowCalls{};
        gModemLayer = ModemLayerCalls{};
        gSchedule = ScheduleCalls{};
        ResetEngineState();
        ResetEngineTexts();
        std::error_code ec;
        std::filesystem::remove(kxtest::KxlibDataFolder() + "movrafax.ini", ec);
    }
    void Bench(const std::vector<std::string>& options) {
        std::vector<std::string> all = options;
        all.insert(all.end(), {"--rx", folder_.File("remote.tif"), "--timeout", "200"});
        bench_ = std::make_unique<faxsim::BenchProcess>();
        std::string error;
        ASSERT_TRUE(bench_->Start(all, &error)) << error;
        ASSERT_EQ(platform::SetComPortDevice(kComPort, bench_->Pty()), 0);
    }
    // Runs the schedule step as the engine's steps do until the condition holds.
    template <class Condition>
    bool TickUntil(Condition condition, std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end) return false;
            gEngine.stepCounter = 6;
            ScheduleTick();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }
    std::pair<ScheduleJob, ScheduleJobDetail> Record() {
        ScheduleJob job{};
        ScheduleJobDetail detail{};
        kxtest::ScheduleFiles files(false);
        EXPECT_TRUE(files.Read(0, &job, &detail));
        return {job, detail};
    }
    std::vector<TLogRecord> Records() const { return kxtest::LogBookRecords(); }
    std::string EngineLog() { return kxtest::EngineLogText(ctx_); }

    faxsim::TempFolder folder_;
    std::unique_ptr<faxsim::BenchProcess> bench_;
    LineContext* ctx_ = nullptr;
};

TEST_F(ScheduledSend, ABusyFirstAttemptIsRetriedAndTheJobEndsSent) {
    const std::string document = folder_.File("document.tif");
    ASSERT_TRUE(test::WritePatternTiff(document, 1, 200));
    ScheduleJob job;
    ScheduleJobDetail detail;
    kxtest::MakeFaxJob(&job, &detail, document, "5551234", "scheduled");
    detail.secondsBetweenAttempts = 4;
    detail.sendValue = kJobValue;
    const uint32_t due = CurrentFullTime() + 3;
    job.startTime = sched::Advanced(kxtest::TimeOf(EngineLocalTime()), 3);
    ASSERT_EQ(PutInSheduleEx(&job, &detail, 1, -1), 0);

    Bench({"--dial-result", "busy"});
    ASSERT_TRUE(TickUntil([this] { return ctx_->threadMode != 0; }, std::chrono::seconds(30)));
    EXPECT_GE(CurrentFullTime(), due) << "sent before its time";
    ASSERT_TRUE(WaitUntil([this] { return Record().second.attempts == 1 && ctx_->threadMode == 0; },
                          std::chrono::seconds(120)))
        << EngineLog();
    auto [busy, busyDetail] = Record();
    EXPECT_EQ(busyDetail.lastResult, kResultBusy) << EngineLog();
    EXPECT_EQ(busyDetail.failures[1], 1);
    EXPECT_FALSE(busy.flags & (SCHEDULE_TAKEN | SCHEDULE_FINISHED_BITS));

    bench_->Kill();
    Bench({});
    ASSERT_TRUE(TickUntil([this] { return ctx_->threadMode != 0; }, std::chrono::seconds(30)));
    ASSERT_TRUE(WaitUntil([this] { return Record().second.attempts == 2 && ctx_->threadMode == 0; },
                          std::chrono::seconds(180)))
        << EngineLog();
    auto [sent, sentDetail] = Record();
    EXPECT_TRUE(sent.flags & SCHEDULE_DONE) << EngineLog();
    EXPECT_FALSE(sent.flags & SCHEDULE_TAKEN);
    EXPECT_EQ(sentDetail.lastResult, 0);
    EXPECT_EQ(sentDetail.timesDone, 1);
    EXPECT_TRUE(std::string(sentDetail.remoteId).ends_with("FAXSIM")) << sentDetail.remoteId;

    const std::vector<TLogRecord> records = Records();
    ASSERT_EQ(records.size(), 2u) << EngineLog();
    EXPECT_EQ(records[0].Result, kResultBusy);
    EXPECT_EQ(records[1].Result, 0);
    for (const TLogRecord& r : records) {
        EXPECT_TRUE(r.Flags2 & kLogFlag2CallerValue);
        EXPECT_EQ(r.CallerValue, int32_t(kJobValue));
        EXPECT_STREQ(r.Phone, "5551234");
    }
    // Not started again once done.
    EXPECT_FALSE(TickUntil([this] { return ctx_->threadMode != 0; }, std::chrono::seconds(3)));
}

}  // namespace
}  // namespace fax
