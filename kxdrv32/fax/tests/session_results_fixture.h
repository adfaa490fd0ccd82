// The fixture of the tests that run a whole job on a line thread against the faxsim bench: a
// one-line engine with the real log book writer, its record naming a window of the test that
// stands for the main program. The engine's clock is the real one: the line runs in real time.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "kxdrv32/core/modem/modem_port.h"
#include "kxdrv32/core/session/session_end.h"
#include "kxdrv32/core/session/tests/session_test_support.h"
#include "kxdrv32/fax/tests/session_bench.h"
#include "platform/serial/com_ports.h"
#include "tools/faxsim/faxsim_client.h"

namespace fax::test {

class SessionResults : public ::testing::Test {
protected:
    static constexpr int kComPort = 6;

    void SetUp() override {
        ResetEngineState();
        const std::string& data = kxtest::KxlibDataFolder();
        kxtest::UseKxlibDataFolder();
        gEngine.programFolder = data;
        gEngine.settings.fastIniRead = 1;
        InstallShellCalls();
        gLineJobs.modemInitialize = &test::PrepareBenchModem;
    }
    void TearDown() override {
        if (ctx_) {
            EXPECT_TRUE(kxtest::WaitUntil([this] { return ctx_->threadMode == 0; }));
            CloseModemPort(ctx_);
        }
        platform::ClearComPortDevices();
        gLineJobs = LineJobCalls{};
        gWindowCalls = WindowCalls{};
        gModemLayer = ModemLayerCalls{};
        gStartLineThread = &StartLineThread;
        ResetEngineState();
        ResetEngineTexts();
        std::error_code ec;
        std::filesystem::remove(kxtest::KxlibDataFolder() + "movrafax.ini", ec);
    }

    // The bench with these options, and line 1 on it with its settings and these ("Section",
    // "Key", "Value" each).
    void Line(std::vector<std::string> bench, const std::vector<std::array<std::string, 3>>& settings) {
        bench.insert(bench.end(), {"--timeout", "200"});
        std::string error;
        ASSERT_TRUE(bench_.Start(bench, &error)) << error;
        ASSERT_EQ(platform::SetComPortDevice(kComPort, bench_.Pty()), 0);
        received_ = folder_.Path() + "/in/";
        std::filesystem::create_directories(received_);
        std::vector<std::array<std::string, 3>> all = {
            {"Modem1", "COMPort", std::to_string(kComPort)}, {"Modem1", "Protocol", "1"},
            {"MovraDrv1", "ModemCmdPause", "20"},           {"MovraDrv1", "FaxFlowControl", "2"},
            {"MovraDrv1", "ResetSpeed", "19200"},           {"User1", "phone", "ENGINE 1"},
            {"Receive1", "RecPath", received_},             {"Receive1", "Rings", "1"},
            {"Send1", "WaitAnswer", "10"}};
        // The pages sent are compared with their sources: no header line, unless the test asks.
        if (std::none_of(settings.begin(), settings.end(), [](const auto& row) { return row[1] == "HeaderOff"; }))
            all.push_back({"User", "HeaderOff", "1"});
        all.insert(all.end(), settings.begin(), settings.end());
        ctx_ = kxtest::OneEngineLine(all);
        ASSERT_NE(ctx_, nullptr);
        ctx_->statusRecord->mainWindow = main_.window();
    }
    std::string Document(int pages, int rows) {
        std::string path = folder_.File("document.tif");
        EXPECT_TRUE(test::WritePatternTiff(path, pages, rows));
        return path;
    }
    void Run(int startCode) {
        StartLineThread(ctx_, startCode);
        ASSERT_TRUE(kxtest::WaitUntil([this] { return ctx_->threadMode == 0; }, std::chrono::seconds(240)));
    }
    std::vector<uint64_t> Events() {
        std::vector<uint64_t> codes;
        for (const platform::Msg& m : main_.got())
            if (m.message == WM_ENGINE_EVENT) codes.push_back(m.wParam);
        return codes;
    }
    std::vector<TLogRecord> Records() const { return kxtest::LogBookRecords(); }
    std::string EngineLog() { return kxtest::EngineLogText(ctx_); }
    std::vector<std::string> ReceivedFiles() const { return kxtest::FilesIn(received_); }

    faxsim::TempFolder folder_;
    faxsim::BenchProcess bench_;
    kxtest::Recorder main_{"TKXForm1", "MovraFax & Voice"};
    LineContext* ctx_ = nullptr;
    std::string received_;
};

}  // namespace fax::test
