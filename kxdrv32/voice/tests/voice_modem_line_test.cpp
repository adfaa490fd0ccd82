// The voice functions on the simulated voice modems of each command family (V.253 "+V",
// Rockwell "#", USR "#"), in real time on a pseudo-terminal: a greeting played to the line is
// the same sound at the far end, the caller's sound is what the line records, and the events of
// the line (DTMF keys, busy, silence, the fax calling tone) end the voice functions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "kxdrv32/fax/tests/serial_fax_port.h"
#include "kxdrv32/voice/voice_class.h"
#include "kxdrv32/voice/voice_line.h"
#include "kxdrv32/voice/voice_stream.h"
#include "platform/testing/test_env.h"
#include "tools/modemsim/pty_modem.h"

namespace voice {
namespace {

constexpr int kComPort = 9;

struct Family {
    const char* model;
    int chipCode;
    int formatRow;
    double leastCorrelation;  // after the format's codec
};

const Family kFamilies[] = {
    {"v253-voice", 144, 7, 0.999},        // 16-bit linear
    {"rockwell-hash-voice", 48, 4, 0.99}, // 8-bit unsigned
    {"usr-voice", 16, 2, 0.95},           // IMA ADPCM
};

// Samples of a sox command's raw output (signed 16-bit, 8000 Hz, mono).
std::vector<int16_t> Sox(const std::string& folder, const std::string& effect) {
    const std::string path = folder + "/sox.raw";
    const std::string command = "sox -n -r 8000 -b 16 -e signed-integer -c 1 -t raw " + path + " " + effect;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return modemsim::ReadRawSamples(path);
}

// The best normalised correlation of `got` against `want` over small lags.
double Correlation(const std::vector<int16_t>& want, const std::vector<int16_t>& got, int maxLag = 64) {
    double best = 0;
    for (int lag = 0; lag <= maxLag; ++lag) {
        double xy = 0, xx = 0, yy = 0;
        size_t n = std::min(want.size(), got.size() > static_cast<size_t>(lag) ? got.size() - lag : 0);
        for (size_t i = 0; i < n; ++i) {
            double x = want[i], y = got[i + lag];
            xy += x * y;
            xx += x * x;
            yy += y * y;
        }
        if (xx > 0 && yy > 0) best = std::max(best, xy / std::sqrt(xx * yy));
    }
    return best;
}

class VoiceModemLine : public ::testing::TestWithParam<Family> {
protected:
    void SetUp() override {
        std::string error;
        modem_ = modemsim::PtyModem::Start(*modemsim::BuiltInModel(GetParam().model), &error);
        ASSERT_TRUE(modem_) << error;
        port_ = std::make_unique<fax::SerialFaxPort>(kComPort, modem_->DevicePath());
        ASSERT_TRUE(port_->Ok());
        link_ = std::make_unique<fax::FaxLink>(*port_, session_);
        v_ = std::make_unique<VoiceLine>(*link_, line_);
        v_->settings.chipCode = GetParam().chipCode;
        v_->settings.silenceVolume = 50;
        v_->settings.silenceLength = 1;
        LoadVoiceProfile(*v_, kDeviceLine, kDeviceLine, GetParam().formatRow, GetParam().formatRow);
        ASSERT_TRUE(v_->profile.hasVoice);
    }

    modemsim::ModemSim& Sim() { return modem_->Sim(); }

    // Receives for at most `seconds`, keeping the samples.
    int Record(int seconds, uint32_t mask, std::vector<int16_t>* samples = nullptr, int flags = 0xF) {
        VoiceReceive job;
        job.modeFlags = flags;
        job.timeLimitTicks = seconds * 18;
        job.mask = mask;
        if (samples) job.sample = [samples](int16_t s) { samples->push_back(s); };
        return ReceiveVoice(*v_, job);
    }

    platform::testing::TempFolder folder_;
    std::unique_ptr<modemsim::PtyModem> modem_;
    std::unique_ptr<fax::SerialFaxPort> port_;
    fax::FaxSessionParams session_{};
    fax::FaxLine line_;
    std::unique_ptr<fax::FaxLink> link_;
    std::unique_ptr<VoiceLine> v_;
};

TEST_P(VoiceModemLine, AGreetingPlayedToTheLineArrivesAsTheSameSound) {
    std::vector<int16_t> greeting = Sox(folder_.path(), "synth 1.5 sine 300:1800 vol 0.6 : synth 0.5 pinknoise vol 0.3");
    ASSERT_GT(greeting.size(), 12000u);
    size_t at = 0;
    VoiceTransmit job;
    job.modeFlags = kModeEnterVoice | kModePlayFormat | kModeSelectDevice | kModeStartPlay | kModeStopAtEnd;
    job.samples = [&](std::span<int16_t> out) {
        size_t n = std::min(out.size(), greeting.size() - at);
        std::copy_n(greeting.begin() + static_cast<std::ptrdiff_t>(at), n, out.begin());
        at += n;
        return static_cast<int>(n);
    };
    EXPECT_EQ(TransmitVoice(*v_, job), 0);
    EXPECT_FALSE(v_->playActive);
    EXPECT_TRUE(Sim().WaitForEntry('=', "voice end", 2000));
    std::vector<int16_t> played = Sim().PlayedSamples();
    EXPECT_NEAR(static_cast<double>(played.size()), static_cast<double>(greeting.size()), 2.0);
    EXPECT_GE(Correlation(greeting, played), GetParam().leastCorrelation);
    EXPECT_TRUE(v_->inVoiceClass);
}

TEST_P(VoiceModemLine, TheCallersSoundIsWhatTheLineRecords) {
    std::vector<int16_t> speech = Sox(folder_.path(), "synth 2 sine 400:1200 vol 0.5");
    Sim().SetCallerAudio(speech);
    std::vector<int16_t> recorded;
    EXPECT_EQ(Record(2, 0, &recorded), 0);  // the time limit
    EXPECT_EQ(Sim().VoiceReceivesEnded(), 1);
    ASSERT_GT(recorded.size(), 12000u);
    EXPECT_GE(Correlation(speech, recorded), GetParam().leastCorrelation);
    EXPECT_FALSE(v_->recordActive);
}

TEST_P(VoiceModemLine, DtmfKeysEndTheRecordingAsAKeyCommand) {
    Sim().SetCallerAudio(Sox(folder_.path(), "synth 5 sine 500 vol 0.4"));
    v_->events.keyCommandLength = 3;
    std::string compiled;
    v_->compileKeyCommand = [&](std::string_view keys) {
        compiled = keys;
        return 0;
    };
    Sim().SendDtmf("123", 700, 150);
    EXPECT_EQ(Record(10, kMaskKeyCommands), kEventKeyCommand);
    EXPECT_EQ(compiled, "123");
}

TEST_P(VoiceModemLine, BusyEndsTheRecording) {
    Sim().SetCallerAudio(Sox(folder_.path(), "synth 5 sine 500 vol 0.4"));
    v_->analysisFlags = kAnalysisDle;
    Sim().SendDle('b', 800);
    EXPECT_EQ(Record(10, kMaskBusy), kEventLineDropped);
}

TEST_P(VoiceModemLine, TheFaxCallingToneEndsTheRecording) {
    Sim().SetCallerAudio(Sox(folder_.path(), "synth 5 sine 500 vol 0.4"));
    v_->analysisFlags = kAnalysisDle;
    Sim().SendDle('c', 800);
    EXPECT_EQ(Record(10, kMaskCallingTone), kEventCallingTone);
}

TEST_P(VoiceModemLine, SilenceAfterTheCallerEndsTheRecording) {
    Sim().SetCallerAudio(Sox(folder_.path(), "synth 1 sine 500 vol 0.4"));
    v_->analysisFlags = kAnalysisSpectrum;
    std::vector<int16_t> recorded;
    EXPECT_EQ(Record(10, kMaskSilence, &recorded), kEventSilence);
    // The tone (1 s), the level meter's fall below the silence volume (its time constant is one
    // second: ln(4170 / 50) = 4.4 s for this tone), then the silence length (1 s).
    EXPECT_GT(recorded.size(), 8000u * 5.5);
    EXPECT_LT(recorded.size(), 8000u * 6.5);
}

INSTANTIATE_TEST_SUITE_P(Families, VoiceModemLine, ::testing::ValuesIn(kFamilies),
                         [](const ::testing::TestParamInfo<Family>& info) {
                             std::string name = info.param.model;
                             std::erase(name, '-');
                             return name;
                         });

}  // namespace
}  // namespace voice
