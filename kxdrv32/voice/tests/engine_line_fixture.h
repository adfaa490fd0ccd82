// A one-line engine whose modem is a simulated voice modem behind a pseudo-terminal (the V.253
// one unless a test names another), with the real log book writer: the line thread is ended and
// the engine reset after every test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "kxdrv32/core/engine_libraries.h"
#include "kxdrv32/core/line_thread.h"
#include "kxdrv32/core/modem/modem_port.h"
#include "kxdrv32/core/run_loop.h"
#include "kxdrv32/core/session/tests/session_test_support.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "platform/serial/com_ports.h"
#include "platform/testing/test_env.h"
#include "tools/modemsim/pty_modem.h"

namespace voice_test {

constexpr int kComPort = 7;

// A simulated voice modem and the chip profile the line runs it with.
struct VoiceModel {
    const char* model;
    int chipCode;
    int formatRow;          // QualityM: a format the simulated modem has
    const char* callerIdOn;  // the command that switches its caller ID on
};

inline constexpr VoiceModel kV253Model{"v253-voice", 144, 7, "AT+VCID=1"};  // 16-bit linear
// Every command family of the voice modems: V.253, Rockwell "#" (8-bit unsigned), USR "#" (IMA).
inline constexpr VoiceModel kVoiceModels[] = {
    kV253Model,
    {"rockwell-hash-voice", 48, 4, "AT#CID=1"},
    {"usr-voice", 16, 2, "AT#CID=1"},
};

inline void PrintTo(const VoiceModel& model, std::ostream* os) { *os << model.model; }

inline std::string VoiceModelName(const ::testing::TestParamInfo<VoiceModel>& info) {
    std::string name = info.param.model;
    std::erase(name, '-');
    return name;
}

class EngineVoiceLine : public ::testing::Test {
protected:
    void SetUp() override {
        ResetEngineState();
        kxtest::UseKxlibDataFolder();
        gEngine.programFolder = kxtest::KxlibDataFolder();
        gEngine.settings.fastIniRead = 1;
        InstallShellCalls();
    }
    void TearDown() override {
        if (ctx_) {
            ctx_->requestWord = kRequestLineClosing;
            EXPECT_TRUE(kxtest::WaitUntil([this] { return ctx_->threadMode == 0; }));
            CloseModemPort(ctx_);
        }
        platform::ClearComPortDevices();
        gLineJobs = LineJobCalls{};
        gWindowCalls = WindowCalls{};
        gModemLayer = ModemLayerCalls{};
        gLibraries.searchAbonent = nullptr;
        ResetEngineState();
        ResetEngineTexts();
        std::error_code ec;
        std::filesystem::remove(kxtest::KxlibDataFolder() + "movrafax.ini", ec);
        std::filesystem::remove(kxtest::KxlibDataFolder() + "redefine.ini", ec);
    }

    // Line 1 on the voice modem (the simulated one, or the one at `device`), receiving into
    // received_, with the settings of a voice line and then `settings` (a later row wins).
    void StartLine(const kxtest::SettingsRows& settings, const std::string& device = {}) {
        if (device.empty()) {
            std::string error;
            modem_ = modemsim::PtyModem::Start(modemModel_ ? *modemModel_ : *modemsim::BuiltInModel(model_.model), &error);
            ASSERT_TRUE(modem_) << error;
        }
        ASSERT_EQ(platform::SetComPortDevice(kComPort, device.empty() ? modem_->DevicePath() : device), 0);
        received_ = folder_.path() + "/in/";
        std::filesystem::create_directories(received_);
        kxtest::SettingsRows all = {
            {"Modem1", "COMPort", std::to_string(kComPort)}, {"Modem1", "Protocol", "1"},
            {"MovraDrv1", "ModemCmdPause", "20"},           {"MovraDrv1", "FaxFlowControl", "2"},
            {"MovraDrv1", "ResetSpeed", "19200"},           {"MovraDrv1", "MinRecTime", "1"},
            {"MovraDrv1", "pCID", "1"},                     {"Receive1", "RecPath", received_},
            {"Receive1", "AutoReceive", "1"},               {"Voice1", "ModemChip", std::to_string(model_.chipCode)},
            {"Voice1", "UseKXFunctions", "1"},              {"Voice1", "QualityM", std::to_string(model_.formatRow)}};
        all.insert(all.end(), settings.begin(), settings.end());
        ctx_ = kxtest::OneEngineLine(all);
        ASSERT_NE(ctx_, nullptr);
    }
    modemsim::ModemSim& Sim() { return modem_->Sim(); }

    std::vector<TLogRecord> Records() const { return kxtest::LogBookRecords(); }
    std::string EngineLog() {
        FlushLog(ctx_, 0);
        return kxtest::EngineLogText(ctx_);
    }
    // The length of a wave file as sox reads it, in seconds; -1 when sox cannot read it.
    double SoxSeconds(const std::string& file) {
        const std::string out = folder_.path() + "/soxi.txt";
        if (std::system(("soxi -D " + file + " > " + out).c_str()) != 0) return -1;
        double seconds = -1;
        std::ifstream(out) >> seconds;
        return seconds;
    }

    VoiceModel model_ = kV253Model;
    std::optional<modemsim::Model> modemModel_;  // a modem of the test's own in place of model_'s
    platform::testing::TempFolder folder_;
    std::unique_ptr<modemsim::PtyModem> modem_;
    LineContext* ctx_ = nullptr;
    std::string received_;
};

}  // namespace voice_test
