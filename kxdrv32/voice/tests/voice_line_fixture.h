// A line context for the voice data tests: one line with a private record, its receive folder in
// a temporary folder, and its log readable.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kxcore32/voice/tests/voice_fixtures.h"
#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/settings/engine_log.h"

namespace voice_test {

class VoiceLine : public ::testing::Test {
protected:
    void SetUp() override {
        ResetEngineState();
        gEngine.lineSlots = 1;
        gEngine.lineMask = 1;
        ASSERT_EQ(AllocLineContexts(), 0);
        ctx_ = gEngine.contexts[1];
        ctx_->privateRecord = std::make_unique<LineRecord>();
        ctx_->statusRecord = ctx_->privateRecord.get();
        ctx_->settings.recPath = (dir_ / "In").string() + "/";
        ctx_->settings.fullProtocol = 1;
        ctx_->settings.wavFile = "v0000001.wav";
        ASSERT_EQ(AllocLogRing(ctx_), 0);
        std::filesystem::create_directories(dir_ / "In");
    }
    void TearDown() override { ResetEngineState(); }

    bool Logged(const std::string& text) {
        for (const std::string& line : LogRingLines(ctx_))
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    LineContext* ctx_ = nullptr;
    TempFolder dir_;
};

}  // namespace voice_test
