// An answering script with a DTMF menu on the simulated V.253 voice modem, in real time: the test
// takes the call off hook in voice mode and runs the script on it (as the answer session does),
// and plays the caller from the far end: keys typed on the phone, the caller's voice, silence.
// Two calls: in the first an unknown key repeats the menu and key 1 records a message that
// silence ends; in the second key 2 plays the new messages, each announced by its day, time and the
// caller's number from word files, and a menu left without a key ends the call. The session's
// records reach the log book through kxlib.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/session/session_end.h"
#include "kxdrv32/core/session/tests/session_test_support.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/fax/tests/serial_fax_port.h"
#include "kxdrv32/voice/script_engine.h"
#include "kxdrv32/voice/script_speech.h"
#include "kxdrv32/voice/spoken_numbers.h"
#include "kxdrv32/voice/voice_class.h"
#include "kxdrv32/voice/voice_line.h"
#include "platform/codepage/codepage.h"
#include "tools/modemsim/pty_modem.h"

namespace voice {
namespace {

using kxtest::WaitUntil;

constexpr int kComPort = 9;
constexpr int kV253Chip = 144;
constexpr int kV253Row = 7;

bool Shell(const std::string& command) {
    const int r = std::system(command.c_str());
    EXPECT_EQ(r, 0) << command;
    return r == 0;
}

std::vector<int16_t> Sox(const std::string& folder, const std::string& effect) {
    const std::string path = folder + "/sox.raw";
    Shell("sox -n -r 8000 -b 16 -e signed-integer -c 1 -t raw " + path + " " + effect);
    return modemsim::ReadRawSamples(path);
}

// The voice line as the script uses it, keeping the sources it plays.
class WatchedLine : public VoiceScriptLine {
public:
    using VoiceScriptLine::VoiceScriptLine;
    int Play(int modeFlags, const std::string& source, uint32_t mask, int32_t startMs) override {
        {
            std::lock_guard lock(mutex);
            played.push_back(std::filesystem::path(source).filename().string());
        }
        return VoiceScriptLine::Play(modeFlags, source, mask, startMs);
    }
    std::vector<std::string> Played() {
        std::lock_guard lock(mutex);
        return played;
    }
    std::mutex mutex;
    std::vector<std::string> played;
};

// What the line record showed while the script ran: section, source line and operation index.
struct Shown {
    std::string section;
    int line;
    int index;
    bool operator==(const Shown&) const = default;
};

const char kScript[] =
    "; the menu of the line\n"
    "[Start]\n"
    "=MODE 1 greeting.wav\n"
    "=BEGIN\n"
    "PLAY menu.wav 0\n"            // line 5
    "WAIT_CMD 6 0\n"               // line 6
    "INFO \"no key\"\n"
    "=1\n"
    "SET_OPTION SilenceRecognition_On\n"
    "RECORD * 20\n"                // line 10
    "PLAY thanks.wav 0\n"
    "=2\n"
    "PLAY_NEW 20 14\n"             // line 13: the day, the time and the number announced
    "PLAY menu.wav 0\n"
    "WAIT_CMD 6 0\n"               // line 15
    "INFO \"no key\"\n"
    "=DEFAULT\n"
    "PLAY menu.wav 0\n"            // line 18
    "WAIT_CMD 6 0\n"               // line 19
    "=BREAK\n"
    "INFO bye\n";

class ScriptLine : public ::testing::Test {
protected:
    void SetUp() override {
        ResetEngineState();
        kxtest::UseKxlibDataFolder();
        data_ = kxtest::KxlibDataFolder();
        gEngine.lineSlots = 1;
        gEngine.lineMask = 1;
        ASSERT_EQ(AllocLineContexts(), 0);
        ctx_ = gEngine.contexts[1];
        ctx_->privateRecord = std::make_unique<LineRecord>();
        ctx_->statusRecord = ctx_->privateRecord.get();
        ctx_->settings.recPath = data_ + "In/";
        ctx_->settings.speakToneLen = 100;
        ctx_->settings.recToneLen = 100;
        ctx_->settings.minRecTime = 1;
        ctx_->settings.aondGroup = "322";
        ctx_->settings.wavFile = "v0000001.wav";
        ASSERT_EQ(AllocLogRing(ctx_), 0);
        std::filesystem::create_directories(data_ + "In");
        std::filesystem::create_directories(data_ + "Service");
        const std::string service = data_ + "Service/";
        std::ofstream(service + "menu.kxa", std::ios::binary) << kScript;
        Wave(service + "greeting.wav", "synth 0.5 sine 440 vol 0.5");
        Wave(service + "menu.wav", "synth 0.8 sine 660 vol 0.5");
        Wave(service + "thanks.wav", "synth 0.3 sine 880 vol 0.5");
        Wave(service + "num.wav", "synth 0.1 sine 500 vol 0.5");
        // The word files: a short tone each, all alike.
        Wave(folder_.path() + "/word.wav", "synth 0.08 sine 700 vol 0.4");
        for (const std::string& w : SpokenWordNames()) std::filesystem::copy_file(folder_.path() + "/word.wav", service + w + ".wav");
        for (const char* day : kDayOfWeekFiles) std::filesystem::copy_file(folder_.path() + "/word.wav", service + day);

        std::string error;
        modem_ = modemsim::PtyModem::Start(*modemsim::BuiltInModel("v253-voice"), &error);
        ASSERT_TRUE(modem_) << error;
        port_ = std::make_unique<fax::SerialFaxPort>(kComPort, modem_->DevicePath());
        ASSERT_TRUE(port_->Ok());
        link_ = std::make_unique<fax::FaxLink>(*port_, session_);
        v_ = std::make_unique<VoiceLine>(*link_, line_, ctx_);
        v_->settings.receiveFolder = data_ + "In/";
        v_->settings.chipCode = kV253Chip;
        v_->settings.minRecTime = 1;
        v_->settings.silenceVolume = 50;
        v_->settings.silenceLength = 1;
        v_->analysisFlags = kAnalysisSpectrum;  // the level meter finds the silence
        LoadVoiceProfile(*v_, kDeviceLine, kDeviceLine, kV253Row, kV253Row);
        ASSERT_TRUE(v_->profile.hasVoice);
        v_->level.silenceVolume = 50;
        v_->level.silenceLength = 1;
    }
    void TearDown() override {
        if (runner_.joinable()) runner_.join();
        ResetEngineState();
    }
    void Wave(const std::string& path, const std::string& effect) {
        Shell("sox -n -r 8000 -b 16 -c 1 " + path + " " + effect);
    }

    modemsim::ModemSim& Sim() { return modem_->Sim(); }

    // One call: the call is taken off hook in voice mode, the script runs in a thread of its own,
    // and the session ends with its final log book record.
    void StartCall(const std::string& caller) {
        {
            std::lock_guard lock(ctx_->textsLock);
            ctx_->callerId.number = caller;
        }
        ctx_->sessionLog.startTime = platform::LocalTimeNow();
        ctx_->sessionLog.autoAnswered = 1;
        ctx_->sessionLog.comment.clear();
        shown_.clear();
        done_ = false;
        ASSERT_EQ(EnterVoiceClass(*v_), 0);
        ASSERT_EQ(SelectVoiceDevice(*v_, kDeviceLine, false), 0);
        runner_ = std::thread([this] {
            WatchedLine line(*v_);
            {
                ScriptSession session(ctx_, &line, "menu.kxa");
                start_ = StartScriptSession(ctx_);
                if (start_ == 0) result_ = RunScriptProgram(ctx_);
                code_ = ctx_->session.resultCode;
            }
            comment_ = ctx_->sessionLog.comment;
            played_ = line.Played();
            EndSession(ctx_, 0, kSessionIncoming, 0);
            done_ = true;
        });
    }

    // Watches the line record until the script shows `line` (keeping what it shows on the way).
    bool WaitForLine(int line) {
        return WaitUntil([&] {
            Note();
            return done_ || (ctx_->statusRecord->scriptLine == line && ctx_->statusRecord->scriptSection[0] != 0);
        }) && !done_;
    }
    void Note() {
        LineRecord* r = ctx_->statusRecord;
        Shown now{r->scriptSection, r->scriptLine, r->scriptOpIndex};
        if (now.section.empty() || now.line == 0) return;
        if (shown_.empty() || !(shown_.back() == now)) shown_.push_back(now);
    }
    bool EndOfCall() {
        bool ended = WaitUntil([&] {
            Note();
            return done_.load();
        });
        if (runner_.joinable()) runner_.join();
        return ended;
    }
    bool Logged(const std::string& text) { return kxtest::LogRingHolds(ctx_, text); }

    std::string data_;
    platform::testing::TempFolder folder_;
    LineContext* ctx_ = nullptr;
    std::unique_ptr<modemsim::PtyModem> modem_;
    std::unique_ptr<fax::SerialFaxPort> port_;
    fax::FaxSessionParams session_{};
    fax::FaxLine line_;
    std::unique_ptr<fax::FaxLink> link_;
    std::unique_ptr<VoiceLine> v_;
    std::thread runner_;
    std::atomic<bool> done_{false};
    int start_ = -99, result_ = -99, code_ = -99;
    std::vector<std::string> played_;
    std::string comment_;  // the call's event text
    std::vector<Shown> shown_;
};

TEST_F(ScriptLine, AMenuRecordsAMessageThenPlaysItWithItsAnnouncement) {
    // First call: an unknown key repeats the menu, key 1 records until the caller falls silent.
    StartCall("[4951234567]");
    ASSERT_TRUE(WaitForLine(6));  // the menu waits for a key
    Sim().SendDtmf("9", 100);
    ASSERT_TRUE(WaitForLine(19));  // DEFAULT played the menu again and waits
    Sim().SendDtmf("1", 100);
    ASSERT_TRUE(WaitForLine(10));
    Sim().SetCallerAudio(Sox(folder_.path(), "synth 2 sine 300:900 vol 0.3"));
    ASSERT_TRUE(EndOfCall());
    EXPECT_EQ(start_, 0);
    EXPECT_EQ(result_, kRunEnded);
    EXPECT_EQ(code_, 0);
    EXPECT_EQ(played_, (std::vector<std::string>{"greeting.wav", "menu.wav", "menu.wav", "-950"}));
    EXPECT_EQ(ctx_->sessionLog.lastResult, 0);
    // The line record showed the section and each operation as it went (the instant ones may
    // pass between two looks).
    const std::vector<Shown> wanted = {{"START", 5, 0}, {"START", 6, 1}, {"START", 18, 0}, {"START", 19, 1},
                                       {"START", 10, 1}};
    size_t found = 0;
    for (const Shown& s : shown_)
        if (found < wanted.size() && s == wanted[found]) ++found;
    EXPECT_EQ(found, wanted.size());
    EXPECT_EQ(comment_, "/bye");  // the end of the call, after the message's own record
    EXPECT_TRUE(Logged(")Cmd=DEFAULT"));
    EXPECT_TRUE(Logged(")Cmd=BREAK"));
    EXPECT_TRUE(Logged("00010) RECORD"));

    // The message is in the log book, new, with the caller's number.
    std::vector<TLogRecord> records;
    {
        kx::TLogBookImage image;
        ASSERT_TRUE(kx::ReadLogBook(data_ + "Service/logbook.mlg", image));
        records = image.records;
    }
    std::string message, messageComment, messagePhone;
    uint32_t messageTenths = 0;
    for (const TLogRecord& r : records) {
        std::string file(r.FileName, strnlen(r.FileName, sizeof r.FileName));
        if (file.size() > 4 && file.substr(file.size() - 4) == ".wav" && (r.Flags & kLogFlagNew)) {
            message = file;
            messageComment.assign(r.Comment, std::min<size_t>(r.CommentLength, sizeof r.Comment));
            messagePhone.assign(r.Phone, strnlen(r.Phone, sizeof r.Phone));
            messageTenths = r.Pages | (uint32_t(r.Pages2) << 16);
        }
    }
    ASSERT_FALSE(message.empty());
    // The message's record has the keys typed so far and how the recording ended.
    EXPECT_EQ(messageComment.rfind("=9=1 Recording terminated due to detection of silence", 0), 0u) << messageComment;
    EXPECT_EQ(messagePhone, "[4951234567]");
    ASSERT_TRUE(std::filesystem::exists(message));
    ASSERT_TRUE(Shell("sox --i -D " + message + " > " + folder_.path() + "/length.txt"));
    double seconds = 0;
    std::ifstream(folder_.path() + "/length.txt") >> seconds;
    EXPECT_GT(seconds, 1.5);  // the caller's two seconds (the modem's first samples may be lost)
    // The record gives the message's length in tenths of a second.
    EXPECT_NEAR(messageTenths, seconds * 10, 3) << messageTenths;

    // Second call: key 2 plays the new message with its announcement; no key then ends the call.
    const size_t playedBefore = Sim().PlayedSamples().size();
    StartCall("[4957654321]");
    ASSERT_TRUE(WaitForLine(6));
    Sim().SendDtmf("2", 100);
    ASSERT_TRUE(WaitForLine(13));
    ASSERT_TRUE(EndOfCall());
    EXPECT_EQ(result_, kRunEnded);
    ASSERT_GE(played_.size(), 6u);
    EXPECT_EQ(played_[2], "-1900");           // the beep before the message
    EXPECT_EQ(played_[3], "$$time01.mix");    // time and number
    EXPECT_EQ(played_[4], std::filesystem::path(message).filename().string());
    EXPECT_EQ(played_[5], "menu.wav");
    // The announcement said the day of the week, the time in hours and minutes, the word "number" and the caller's
    // digits in groups 3-2-2 after the area code.
    std::ifstream list(data_ + "Temp/$$time01.mix");
    std::string items((std::istreambuf_iterator<char>(list)), {});
    EXPECT_NE(items.find("/num.wav"), std::string::npos);
    const platform::LocalTime today = WithDayOfWeek(platform::LocalTimeNow());
    EXPECT_EQ(items.rfind(data_ + "Service/" + kDayOfWeekFiles[today.dayOfWeek] + "\r\n", 0), 0u) << items;
    EXPECT_TRUE(items.find("/час") != std::string::npos || items.find("/часа") != std::string::npos ||
                items.find("/часов") != std::string::npos);
    EXPECT_NE(items.find("/четыреста.wav\r\n"), std::string::npos);  // 495 ...
    EXPECT_NE(items.find("/девяносто.wav\r\n"), std::string::npos);
    EXPECT_NE(items.find("/сто.wav\r\n"), std::string::npos);       // ... 123 ...
    EXPECT_NE(items.find("/сорок.wav\r\n"), std::string::npos);     // ... 45 ...
    EXPECT_NE(items.find("/шестьдесят.wav\r\n"), std::string::npos);  // ... 67
    // The modem played the beep, the words and the message itself.
    EXPECT_GT(Sim().PlayedSamples().size() - playedBefore, static_cast<size_t>(8000 * (seconds + 1.0)));
    EXPECT_EQ(comment_, "=2/no key");
    // The new mark is cleared: a third PLAY_NEW would find nothing.
    kx::TLogBookImage image;
    ASSERT_TRUE(kx::ReadLogBook(data_ + "Service/logbook.mlg", image));
    for (const TLogRecord& r : image.records)
        if (std::string(r.FileName, strnlen(r.FileName, sizeof r.FileName)) == message) {
            EXPECT_FALSE(r.Flags & kLogFlagNew);
        }
}

}  // namespace
}  // namespace voice
