// The fixture of the tests that run a line's own fax sessions against a real fax machine on the
// faxsim bench.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/line_thread.h"
#include "kxdrv32/core/modem/line_fax_port.h"
#include "kxdrv32/core/modem/modem_port.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/fax/hdlc_frames.h"
#include "kxdrv32/fax/line_fax_session.h"
#include "kxdrv32/fax/tests/session_bench.h"
#include "platform/serial/com_ports.h"
#include "tools/faxsim/faxsim_client.h"

namespace fax::test {

// The settings of a line on the faxsim bench: its port, its station id, the folder it receives
// into (made), one ring, error correction limits as the settings file gives them by default,
// and no header line on the pages it sends.
inline void ConfigureBenchLine(LineContext* ctx, const std::string& phone, const std::string& recPath) {
    LineSettings& s = ctx->settings;
    s.resetSpeed = 19200;
    s.effectiveFlowControl = 2;
    s.modemCmdPause = 20;
    s.phone = phone;
    s.recPath = recPath;
    s.recFile = "f0000001.tif";
    s.rings.fill(1);
    s.ecmMaxRepOut = 8;
    s.ecmMaxErrFrameOut = 1;
    s.ecmMaxRepInp = 5;
    s.ecmMaxErrFrameInp = 1;
    // The bench's pages are compared with their sources: no header line above them.
    s.headerOff = 1;
    ctx->session.headerOff = 1;
    std::filesystem::create_directories(s.recPath);
}

// A line of the engine (its context, settings and modem port) whose port is the faxsim bench's
// line, with the line's own fax session rows installed.
class LineSession : public ::testing::Test {
protected:
    void SetUp() override {
        ResetEngineState();
        gEngine.dataFolder = folder_.Path() + "/";
        gEngine.programFolder = gEngine.dataFolder;
        gEngine.lineSlots = 1;
        gEngine.lineMask = 1;
        ASSERT_EQ(AllocLineContexts(), 0);
        ctx_ = gEngine.contexts[1];
        ASSERT_EQ(AllocLogRing(ctx_), 0);
        ConfigureBenchLine(ctx_, "ENGINE 1", folder_.Path() + "/in/");
        InstallFaxSessionCalls();
    }
    void TearDown() override {
        if (ctx_) CloseModemPort(ctx_);
        platform::ClearComPortDevices();
        gLineJobs = LineJobCalls{};
        ResetEngineState();
    }

    // The remote on the line, and the line's modem port open on it in Class 1.
    void Start(std::vector<std::string> options) { Start(std::move(options), bench_); }
    // The same with a bench of the test's own: the line's port, open on an earlier bench, moves
    // over to it. With `faxClass` 2 or 3 the bench's modem runs T.30 itself with the Class 2 or
    // Class 2.0 command set, and the line probes it as its modem set-up does.
    void Start(std::vector<std::string> options, faxsim::BenchProcess& bench, int faxClass = 1) {
        options.insert(options.end(), {"--timeout", "150"});
        if (faxClass == 2) options.insert(options.end(), {"--class", "2"});
        if (faxClass == 3) options.insert(options.end(), {"--class", "2.0"});
        std::string error;
        ASSERT_TRUE(bench.Start(options, &error)) << error;
        if (ctx_->modem.port) CloseModemPort(ctx_);
        ASSERT_EQ(platform::SetComPortDevice(kComPort, bench.Pty()), 0);
        ctx_->settings.comPort = kComPort;
        ASSERT_EQ(OpenModemPort(ctx_, kComPort), 0);
        ASSERT_EQ(PrepareBenchModem(ctx_, faxClass, 0), faxClass);
    }

    faxsim::RemoteResult RemoteResult() { return test::AwaitRemoteResult(bench_); }
    // The line's log as far as its ring holds it, for the message of a failed check.
    std::string EngineLog() {
        std::string text;
        for (const std::string& line : LogRingLines(ctx_)) text += line + "\n";
        return text;
    }

    static constexpr int kComPort = 6;

    faxsim::TempFolder folder_;
    faxsim::BenchProcess bench_;
    LineContext* ctx_ = nullptr;
};

}  // namespace fax::test
