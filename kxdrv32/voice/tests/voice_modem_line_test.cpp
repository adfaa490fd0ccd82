// The voice functions on the simulated voice modems of each command family (V.253 "+V",
// Rockwell "#", USR "#"), in real time on a pseudo-terminal: a greeting played to the line is
// the same sound at the far end, the caller's sound is what the line records, and the events of
// the line (DTMF keys, busy, silence, the fax calling tone) end the voice functions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "shared_records/line_record.h"
#include "kxdrv32/fax/tests/serial_fax_port.h"
#include "kxdrv32/voice/voice_call.h"
#include "kxdrv32/voice/aon_voice_line.h"
#include "kxdrv32/voice/tests/line_signals.h"
#include "kxdrv32/voice/voice_class.h"
#include "kxdrv32/voice/voice_line.h"
#include "kxdrv32/voice/voice_messages.h"
#include "kxdrv32/voice/voice_stream.h"
#include "platform/testing/test_env.h"
#include "tools/modemsim/pty_modem.h"
#include "tools/modemsim/voice_audio.h"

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

// Runs a shell command of sox; false when it failed.
bool Shell(const std::string& command) {
    int r = std::system(command.c_str());
    EXPECT_EQ(r, 0) << command;
    return r == 0;
}

using modemsim::Correlation;

// The line's display: the phases and the file name the voice code showed.
class ShownLine : public fax::FaxLine {
public:
    void ShowState(int, int phase) override { phases.push_back(phase); }
    void ShowFileName(std::string_view name) override { file = name; }
    std::vector<int> phases;
    std::string file;
};

class VoiceModemFixture {
protected:
    void Start(const Family& family) {
        family_ = family;
        std::string error;
        modem_ = modemsim::PtyModem::Start(*modemsim::BuiltInModel(family.model), &error);
        ASSERT_TRUE(modem_) << error;
        port_ = std::make_unique<fax::SerialFaxPort>(kComPort, modem_->DevicePath());
        ASSERT_TRUE(port_->Ok());
        link_ = std::make_unique<fax::FaxLink>(*port_, session_);
        ResetEngineState();
        gEngine.lineSlots = 1;
        gEngine.lineMask = 1;
        ASSERT_EQ(AllocLineContexts(), 0);
        v_ = std::make_unique<VoiceLine>(*link_, line_, gEngine.contexts[1]);
        v_->settings.receiveFolder = folder_.path() + "/";
        v_->settings.chipCode = family.chipCode;
        v_->settings.silenceVolume = 50;
        v_->settings.silenceLength = 1;
        LoadVoiceProfile(*v_, kDeviceLine, kDeviceLine, family.formatRow, family.formatRow);
        ASSERT_TRUE(v_->profile.hasVoice);
    }
    const Family& GetParam() const { return family_; }
    ~VoiceModemFixture() { ResetEngineState(); }

    modemsim::ModemSim& Sim() { return modem_->Sim(); }

    // Receives for at most `seconds`, keeping the samples; the line device takes the line.
    int Record(int seconds, uint32_t mask, std::vector<int16_t>* samples = nullptr, int flags = 0xF | kModeSelectDevice) {
        VoiceReceive job;
        job.modeFlags = flags;
        job.timeLimitTicks = seconds * 18;
        job.mask = mask;
        if (samples) job.sample = [samples](int16_t s) {
            samples->push_back(s);
            return 0;
        };
        return ReceiveVoice(*v_, job);
    }

    bool Logged(std::string_view text) const {
        return std::find(port_->log.begin(), port_->log.end(), text) != port_->log.end();
    }
    int CountLogged(std::string_view prefix) const {
        return static_cast<int>(std::count_if(port_->log.begin(), port_->log.end(), [&](const std::string& line) {
            return line.rfind(prefix, 0) == 0;
        }));
    }

    Family family_{};
    platform::testing::TempFolder folder_;
    std::unique_ptr<modemsim::PtyModem> modem_;
    std::unique_ptr<fax::SerialFaxPort> port_;
    fax::FaxSessionParams session_{};
    ShownLine line_;
    std::unique_ptr<fax::FaxLink> link_;
    std::unique_ptr<VoiceLine> v_;
};

class VoiceModemLine : public VoiceModemFixture, public ::testing::TestWithParam<Family> {
protected:
    void SetUp() override { Start(::testing::TestWithParam<Family>::GetParam()); }
    using VoiceModemFixture::GetParam;
};

class V253Line : public VoiceModemFixture, public ::testing::Test {
protected:
    void SetUp() override {
        Start(kFamilies[0]);
        Sim().SetCallerAudio(Sox(folder_.path(), "synth 8 sine 500 vol 0.4"));
    }
};

TEST_F(V253Line, AModemThatAnswersOkWithoutTheEndMarkEndsTheRecordingNormally) {
    Sim().SetVoiceStop(modemsim::ModemSim::VoiceStop::kOkOnly);
    EXPECT_EQ(Record(1, 0), 0);
    EXPECT_TRUE(Logged("OK without DleEtx"));
    EXPECT_EQ(CountLogged("AbortRecord"), 0);
}

TEST_F(V253Line, AModemThatNeverEndsTheRecordingGetsThreeAbortsThenCode70) {
    Sim().SetVoiceStop(modemsim::ModemSim::VoiceStop::kNothing);
    EXPECT_EQ(Record(1, 0), fax::kSessionFailed);
    EXPECT_EQ(link_->sessionResult, kResultRecordNotEnded);
    EXPECT_EQ(CountLogged("StopRecord"), 1);
    EXPECT_EQ(CountLogged("AbortRecord"), 3);
}

// The program follows a recording on the line record: the file named at its start (200), 210
// while the modem records, the bytes the file holds so far, and the line's latest samples / 256
// for its level picture.
TEST_F(V253Line, ARecordingShowsItsFileItsPhaseItsSignalAndTheBytesWritten) {
    LineRecord record{};
    v_->ctx->statusRecord = &record;
    v_->settings.minRecTime = 1;
    std::string file;
    EXPECT_EQ(RecordVoice(*v_, 0xF | kModeSelectDevice, "shown.wav", 2 * 18, 0, &file), 0);
    v_->ctx->statusRecord = nullptr;
    EXPECT_EQ(line_.file, file);
    EXPECT_EQ(line_.phases, (std::vector<int>{200, 210}));
    ASSERT_TRUE(std::filesystem::exists(file));
    // Two seconds in Microsoft's ADPCM, the line's wave format: about 4 KB a second.
    EXPECT_GT(record.voiceValue, 7000);
    EXPECT_LE(record.voiceValue, static_cast<int32_t>(std::filesystem::file_size(file)));
    // The caller's 500 Hz at 0.4 of full scale: peaks of 52 in signed bytes.
    EXPECT_EQ(record.newSamples, 1);
    int peak = 0;
    for (uint8_t b : record.signalSamples) peak = std::max(peak, std::abs(static_cast<int8_t>(b)));
    EXPECT_NEAR(peak, 52, 4);
}

TEST_F(V253Line, AMessageShorterThanTheMinimumIsDeleted) {
    v_->settings.minRecTime = 4;
    std::string file;
    EXPECT_EQ(RecordVoice(*v_, 0xF, "short.wav", 18, 0, &file), 0);
    EXPECT_EQ(file, "");
    EXPECT_FALSE(std::filesystem::exists(folder_.path() + "/short.wav"));
}

TEST_F(V253Line, VoiceListeningWithoutAnEventEndsWithTheTimeOut) {
    v_->analysisFlags = kAnalysisDle;
    EXPECT_EQ(ListenVoiceLine(*v_, kModeEnterVoice | kModeRecordFormat | kModeStartRecord, 18, kMaskBusy),
              kEventListenTimeout);
    EXPECT_TRUE(Logged("Time is over"));
    EXPECT_GE(CountLogged("AbortRecord"), 1);  // listening is stopped by the abort string
    EXPECT_EQ(CountLogged("StopRecord"), 0);
}

TEST_F(V253Line, VoiceListeningEndsWithADialToneWhenAskedFor) {
    v_->analysisFlags = kAnalysisDle;
    Sim().SendDle('d', 400);
    EXPECT_EQ(ListenVoiceLine(*v_, kModeStartRecord | kModeEnterVoice, 180, kMaskDialTone), kEventLineDropped);
}

TEST_F(V253Line, TheFaxClassFollowsTheVoiceModeInTheProfilesForm) {
    v_->settings.faxClass = 1;
    EXPECT_EQ(Record(1, 0, nullptr, 0xF | kModeFaxClassAfter), 0);
    EXPECT_TRUE(Sim().WaitForCommand("AT+IFC=1,1;+FCLASS=1", 1000));
    EXPECT_EQ(Sim().FaxClass(), "1");
    EXPECT_FALSE(v_->inVoiceClass);
}

TEST_F(V253Line, APlaylistPlaysItsItemsAndDialsBetweenThem) {
    const std::string a = folder_.path() + "/a.wav", b = folder_.path() + "/b.wav";
    ASSERT_TRUE(Shell("sox -n -r 8000 -b 16 -c 1 " + a + " synth 0.5 sine 500 vol 0.5"));
    ASSERT_TRUE(Shell("sox -n -r 8000 -b 16 -c 1 " + b + " synth 0.25 sine 700 vol 0.5"));
    const std::string list = folder_.path() + "/list.MIX";
    std::ofstream(list) << "; greeting\r\na.wav\r\n&12\r\n\r\nb.wav\r\n";
    EXPECT_EQ(PlayVoiceOrMix(*v_, kModeEnterVoice | kModePlayFormat | kModeStartPlay | kModeStopAtEnd, list, 0), 0);
    EXPECT_TRUE(Sim().WaitForEntry('=', "voice end", 2000));
    EXPECT_NEAR(static_cast<double>(Sim().PlayedSamples().size()), 6000.0, 16.0);
    EXPECT_EQ(Sim().TonesSent(), (std::vector<std::string>{"{1,10}", "{2,10}"}));
    EXPECT_FALSE(v_->playActive);
}

TEST_F(V253Line, DtmfDigitsInVoiceModeUseTheProfilesToneCommand) {
    ASSERT_EQ(EnterVoiceClass(*v_), 0);
    EXPECT_EQ(SendVoiceDtmf(*v_, "12#"), 0);
    EXPECT_EQ(Sim().TonesSent(), (std::vector<std::string>{"{1,10}", "{2,10}", "{#,10}"}));
}

TEST_F(V253Line, DtmfDigitsTakeTheLinesLengthsOrTheModemsOwnOnce) {
    ASSERT_EQ(EnterVoiceClass(*v_), 0);
    // The line's ToneDigitLen and HookFlashLen, in the family's 10 ms units.
    v_->settings.toneDigitMs = 250;
    v_->settings.hookFlashMs = 600;
    EXPECT_EQ(SendVoiceDtmf(*v_, "1!"), 0);
    // A digit length of 0 asks the modem (S11) on the first digit and keeps its answer.
    ASSERT_EQ(VoiceCommandOk(*v_, "ATS11=70", 54), 0);
    v_->settings.toneDigitMs = 0;
    EXPECT_EQ(SendVoiceDtmf(*v_, "2"), 0);
    EXPECT_EQ(SendVoiceDtmf(*v_, "3"), 0);
    EXPECT_EQ(Sim().TonesSent(), (std::vector<std::string>{"{1,25}", "{!,60}", "{2,7}", "{3,7}"}));
    int asked = 0;
    for (const modemsim::TranscriptEntry& e : Sim().Transcript()) asked += e.dir == '>' && e.text == "ATS11?";
    EXPECT_EQ(asked, 1);
}

TEST_P(VoiceModemLine, AGreetingPlayedToTheLineArrivesAsTheSameSound) {
    // A greeting file at 11025 Hz, as the desktop records them; the far end hears it at 8000 Hz.
    const std::string greeting = folder_.path() + "/greeting.wav";
    ASSERT_TRUE(Shell("sox -n -r 11025 -b 16 -c 1 " + greeting +
                    " synth 1.5 sine 300:1800 vol 0.6 : synth 0.5 pinknoise vol 0.3"));
    ASSERT_TRUE(Shell("sox " + greeting + " -r 8000 -b 16 -e signed-integer -t raw " + folder_.path() + "/heard.raw"));
    std::vector<int16_t> heard = modemsim::ReadRawSamples(folder_.path() + "/heard.raw");
    EXPECT_EQ(PlayVoiceFile(*v_, kModeEnterVoice | kModePlayFormat | kModeSelectDevice | kModeStartPlay | kModeStopAtEnd,
                            greeting, 0),
              0);
    EXPECT_FALSE(v_->playActive);
    EXPECT_TRUE(Sim().WaitForEntry('=', "voice end", 2000));
    std::vector<int16_t> played = Sim().PlayedSamples();
    EXPECT_NEAR(static_cast<double>(played.size()), static_cast<double>(heard.size()), 16.0);
    EXPECT_GE(Correlation(heard, played), GetParam().leastCorrelation * 0.98);
    EXPECT_TRUE(v_->inVoiceClass);
}

TEST_P(VoiceModemLine, TheCallerIsRecordedToAWaveFileThatSoxReads) {
    std::vector<int16_t> speech = Sox(folder_.path(), "synth 3 sine 400:1200 vol 0.5");
    Sim().SetCallerAudio(speech);
    v_->settings.minRecTime = 1;
    std::string file;
    EXPECT_EQ(RecordVoice(*v_, 0xF | kModeSelectDevice, "message.wav", 2 * 18, 0, &file), 0);
    EXPECT_EQ(file, folder_.path() + "/message.wav");
    const std::string raw = folder_.path() + "/message.raw";
    ASSERT_TRUE(Shell("sox " + file + " -b 16 -e signed-integer -t raw " + raw));
    ASSERT_TRUE(Shell("sox --i " + file + " > " + folder_.path() + "/info.txt"));
    std::vector<int16_t> recorded = modemsim::ReadRawSamples(raw);
    EXPECT_NEAR(static_cast<double>(recorded.size()), 2 * 8000.0, 1500.0);  // the limit, in whole ADPCM blocks
    EXPECT_GE(Correlation(speech, recorded), GetParam().leastCorrelation * 0.95);  // the modem's codec, then ADPCM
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
    // The tone (1 s), the silence measure's fall below the silence volume (its time constant is
    // 1/16 s: ln(4170 / 50) / 16 = 0.28 s for this tone), then the silence length (1 s).
    EXPECT_GT(recorded.size(), 8000u * 2.0);
    EXPECT_LT(recorded.size(), 8000u * 2.6);
}

INSTANTIATE_TEST_SUITE_P(Families, VoiceModemLine, ::testing::ValuesIn(kFamilies),
                         [](const ::testing::TestParamInfo<Family>& info) {
                             std::string name = info.param.model;
                             std::erase(name, '-');
                             return name;
                         });

}  // namespace
}  // namespace voice

namespace voice {
namespace {

// Stands in for the software detector of tones and voices: a voice answers once 0.3 s of sound
// has come after a quiet start.
std::function<int(int)> VoiceAfterQuiet(int rate) {
    return [rate, loud = 0](int companded) mutable {
        int x = MuLawToLinear(static_cast<uint8_t>(companded));
        loud = std::abs(x) > 2000 ? loud + 1 : std::max(loud - 1, 0);
        return loud > rate * 3 / 10 ? static_cast<int>(kEventVoiceAnswer) : 0;
    };
}

class VoiceCallLine : public V253Line {
protected:
    void SetUp() override {
        V253Line::SetUp();
        // The called party: rings back for a second, says something, then answers the message.
        answer_ = Sox(folder_.path(), "synth 3 sine 600:900 vol 0.5");
        std::vector<int16_t> audio(8000, 0);
        std::vector<int16_t> hello = Sox(folder_.path(), "synth 1 sine 440 vol 0.5");
        audio.insert(audio.end(), hello.begin(), hello.end());
        audio.insert(audio.end(), 12000, 0);  // quiet while the message plays
        audio.insert(audio.end(), answer_.begin(), answer_.end());
        Sim().SetCallerAudio(audio);
        message_ = Sox(folder_.path(), "synth 1 sine 250:2500 vol 0.6");
        messageFile_ = folder_.path() + "/message.wav";
        EXPECT_TRUE(Shell("sox -r 8000 -b 16 -e signed-integer -c 1 -t raw " + folder_.path() + "/sox.raw " +
                          messageFile_));
        v_->analysisFlags = kAnalysisSpectrum | kAnalysisDle;
        v_->detectSample = VoiceAfterQuiet(8000);
        v_->settings.minRecTime = 1;
        settings_.sendMode = kSendFollowProgress | kSendVoiceIntroduction;
        state_.sendMode = settings_.sendMode;
        settings_.waitAnswer = 10;
        job_.introduction = messageFile_;
        job_.play = [](VoiceLine& line, const std::string& file, int flags, uint32_t mask) {
            return PlayVoiceFile(line, flags, file, mask);
        };
    }

    // The recorded answer as sox reads it.
    std::vector<int16_t> ReadBack(const std::string& file) {
        const std::string raw = folder_.path() + "/answer.raw";
        if (!Shell("sox " + file + " -r 8000 -b 16 -e signed-integer -t raw " + raw)) return {};
        return modemsim::ReadRawSamples(raw);
    }

    std::string messageFile_;
    std::vector<int16_t> answer_, message_;
    DialSettings settings_;
    DialState state_;
    VoiceCallJob job_;
};

TEST_F(VoiceCallLine, AVoiceCallFollowsTheProgressPlaysItsMessageAndRecordsTheAnswer) {
    EXPECT_EQ(PlaceVoiceFollowedCall(*v_, line_, settings_, state_, "555-12-34", kCallVoice, job_),
              kVoiceCallConnected);
    EXPECT_EQ(Sim().Dialled(), "5551234");  // the profile's modem stays in voice mode without ';'

    EXPECT_EQ(session_.CallAnswered, 1);
    EXPECT_TRUE(Sim().WaitForEntry('=', "voice end", 2000));
    EXPECT_GE(Correlation(message_, Sim().PlayedSamples()), 0.999);
    // The answer, as the voice-message job records it after the message.
    std::string file;
    EXPECT_EQ(RecordVoice(*v_, kModeStartRecord, "answer.wav", 4 * 18, kMaskBusy, &file), 0);
    std::vector<int16_t> recorded = ReadBack(file);
    // The answer starts within the first two seconds of the recording.
    std::vector<int16_t> heard(answer_.begin(), answer_.begin() + 12000);
    EXPECT_GE(Correlation(heard, recorded, 16000), 0.98);  // after the file's ADPCM
}

TEST_F(VoiceCallLine, ABusyLineEndsTheCallWithBusy) {
    Sim().SendDle('b', 500);
    EXPECT_EQ(PlaceVoiceFollowedCall(*v_, line_, settings_, state_, "5551234", kCallVoice, job_), 1);
    EXPECT_EQ(link_->sessionResult, fax::kResultBusy);

}

TEST_F(VoiceCallLine, AFaxCallPlaysTheFaxIntroductionRecordsTheAnswerAndTakesTheFaxTone) {
    settings_.sendMode = state_.sendMode = kSendFollowProgress | kSendFaxIntroduction | kSendRecordAnswer;
    job_.answerTicks = 10 * 18;
    std::string file;
    job_.record = [&](VoiceLine& line, int flags, int ticks, uint32_t mask) {
        return RecordVoice(line, flags, "answer.wav", ticks, mask, &file);
    };
    Sim().SendDle('a', 5000);  // the called fax machine answers during the recording
    EXPECT_EQ(PlaceVoiceFollowedCall(*v_, line_, settings_, state_, "5551234", kCallClass1Fax, job_), 0);
    EXPECT_TRUE(job_.faxAnswered);
    EXPECT_EQ(Sim().TonesSent(), (std::vector<std::string>{"[1100,0,49]"}));
    EXPECT_EQ(Sim().FaxClass(), "1");
    EXPECT_GT(ReadBack(file).size(), 8000u);  // the answer until the fax tone
}

// The exchange's caller-ID answer on the simulated voice modem: the line goes into voice mode,
// plays the request tone or not, and its listening loop captures the exchange's burst (S 3
// 7654321, twice, 40 ms symbols) as the caller's sound; the number is decoded and processed.
class AonAnswerLine : public VoiceModemFixture, public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        Start(kFamilies[0]);
        Sim().SetCallerAudio(test::Join({test::Silence(60), test::AonBurst("S37654321S37654321S37654321", -12)}));
    }
};

TEST_P(AonAnswerLine, TheBurstOnTheLineIsCapturedAndTheNumberProcessed) {
    AonSettings s;
    s.answerMode = 0x40;  // AON in the answer mode
    s.time2 = ::testing::TestWithParam<int>::GetParam();
    s.time3 = 1100;
    s.quality = family_.formatRow;
    v_->settings.formatRow = family_.formatRow;
    ApplyVoiceProfile(s, *v_);
    EXPECT_EQ(s.sampleRate, 8000);
    VoiceAonLine aon(*v_);
    std::vector<std::string> processed;
    aon.callerIdentified = [&](const std::string& number) { processed.push_back(number); };
    AonResult result;
    ASSERT_EQ(AnswerCall(*link_, aon, s, result), 0);
    EXPECT_EQ(result.number, "[1234567]") << result.symbols;
    EXPECT_EQ(processed, std::vector<std::string>{"[1234567]"});
    EXPECT_EQ(Logged("\"-500\" is transmitting"), s.time2 != 0);  // the request tone
    // The request tone for as long as the settings say: 8 samples a millisecond.
    EXPECT_NEAR(static_cast<double>(Sim().PlayedSamples().size()), 8.0 * s.time2, 80.0);
}

INSTANTIATE_TEST_SUITE_P(RequestTone, AonAnswerLine, ::testing::Values(0, 100));

}  // namespace
}  // namespace voice
