// Speaking the caller on the PC: the word files of the number, the repetitions, the subscriber's
// own sound, and a stop that ends the thread at once.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "kxdrv32/voice/caller_speaking.h"
#include "kxdrv32/voice/tests/voice_line_fixture.h"
#include "platform/codepage/codepage.h"

namespace voice {
namespace {

// Gives each test its own service and temporary folders under dir_, sets the caller through
// Caller(), and collects in played_ the files handed to the Recorder() player. No sound card is
// needed for that: SpeakCallerNumber takes the player as an argument.
class CallerSpeaking : public voice_test::VoiceLine {
protected:
    void SetUp() override {
        voice_test::VoiceLine::SetUp();
        // Both folders end in a slash because file names are appended to them directly, as in
        // tempFolder + "list.mix".
        settings_.serviceFolder = (dir_ / "Service").string() + "/";
        settings_.tempFolder = (dir_ / "Temp").string() + "/";
        std::filesystem::create_directories(settings_.serviceFolder);
        std::filesystem::create_directories(settings_.tempFolder);
    }
    std::vector<std::string> Names(const std::vector<std::string>& files) {
        std::vector<std::string> names;
        // The stem drops folder and extension, so the expected lists can hold bare words.
        for (const std::string& f : files) names.push_back(std::filesystem::path(f).stem().string());
        return names;
    }
    // A player that only notes what it was given.
    SoundCardPlayer Recorder() {
        return [this](const std::string& file, std::stop_token) {
            played_.push_back(file);
            return 0;
        };
    }
    void Caller(const std::string& number, const std::string& ownSound = {}) {
        // The lock matters where Caller runs on a second thread, as in the lookup test, while
        // SpeakCallerNumber works on the same context.
        std::lock_guard lock(ctx_->textsLock);
        ctx_->callerId.number = number;
        // A fresh record drops the sound path of an earlier Caller, so calling it again with a
        // number alone leaves a path of length 0.
        ctx_->callerId.abonRecord = TAbonRecord{};
        const std::string cp = platform::Utf8ToCp1251(ownSound);
        // FilePath is length-prefixed: byte 0 holds the count and the text starts at byte 1, with
        // no terminator written. The count is taken after the conversion to CP1251, where a
        // Cyrillic letter is one byte instead of the two of UTF-8. One length byte limits the path
        // to 255 bytes.
        ctx_->callerId.abonRecord.FilePath[0] = static_cast<uint8_t>(cp.size());
        std::memcpy(ctx_->callerId.abonRecord.FilePath + 1, cp.data(), cp.size());
    }

    CallerSpeechSettings settings_;
    std::vector<std::string> played_;
};

TEST_F(CallerSpeaking, TheNumberIsSaidInItsDigitGroupsAfterThePhrase) {
    struct Row {
        const char* number;
        const char* pattern;
        std::vector<std::string> words;
    };
    // The pattern gives the group lengths: "322" cuts 5551234 into 555, 12 and 34, while "43" cuts
    // it into 5551 and 234. A leading zero is spoken, so 0123 under "22" becomes 01 and 23, and
    // the -7 after the bracket is left out. The last three rows yield no number to say and fall
    // back to the single word "nophone".
    const Row rows[] = {
        {"[5551234]", "322", {"num", "пятьсот", "пятьдесят", "пять", "двенадцать", "тридцать", "четыре"}},
        {"[5551234]", "43", {"num", "пять", "тысяч", "пятьсот", "пятьдесят", "один", "двести", "тридцать", "четыре"}},
        {"[0123]-7", "22", {"num", "ноль", "один", "двадцать", "три"}},
        {"[x]", "322", {"nophone"}},
        {"[5]", "322", {"nophone"}},
        {"[5xxx1]", "322", {"nophone"}},
    };
    for (const Row& row : rows) {
        settings_.pattern = row.pattern;
        const std::string list = settings_.tempFolder + "list.mix";
        const std::vector<std::string> files = CallerNumberFiles(row.number, settings_, list);
        EXPECT_EQ(Names(files), row.words) << row.number << " " << row.pattern;
        for (const std::string& f : files) EXPECT_EQ(std::filesystem::path(f).parent_path().string() + "/", settings_.serviceFolder);
    }
}

TEST_F(CallerSpeaking, TheListIsRepeatedAndTheSubscribersOwnSoundFollows) {
    const std::string own = settings_.serviceFolder + "petrov.wav";
    Caller("[5551234]", own);
    // Two passes of seven files and then the own sound once make 15 files; the own sound is not
    // part of the repetition.
    settings_.times = 2;
    SpeakCallerNumber(std::stop_token{}, ctx_, settings_, nullptr, Recorder());
    const std::vector<std::string> once = {"num", "пятьсот", "пятьдесят", "пять", "двенадцать", "тридцать", "четыре"};
    std::vector<std::string> expected = once;
    expected.insert(expected.end(), once.begin(), once.end());
    expected.push_back("petrov");
    EXPECT_EQ(Names(played_), expected);
    EXPECT_TRUE(Logged("Speaking number started 5551234, d=322, f=%0 [5551234]"));
    EXPECT_TRUE(Logged("Speaking number stopped err=0"));
    EXPECT_TRUE(Logged("Speaking specific stopped " + own + ", err=0"));
    EXPECT_FALSE(std::filesystem::exists(settings_.tempFolder + "$$aon01.mix")) << "the list is removed";
}

TEST_F(CallerSpeaking, WithOnlyTheOwnSoundASubscriberWithAWaveFileHearsOnlyThat) {
    const std::string own = settings_.serviceFolder + "petrov.wav";
    settings_.onlyNoWav = true;
    Caller("[5551234]", own);
    SpeakCallerNumber(std::stop_token{}, ctx_, settings_, nullptr, Recorder());
    EXPECT_EQ(Names(played_), std::vector<std::string>{"petrov"});
    // Without a sound file of the subscriber the number is said.
    played_.clear();
    Caller("[5551234]");
    SpeakCallerNumber(std::stop_token{}, ctx_, settings_, nullptr, Recorder());
    // Seven files are "num" and the six words of 555, 12 and 34, said once.
    EXPECT_EQ(played_.size(), 7u);
}

TEST_F(CallerSpeaking, AFileTheSoundCardRefusesIsTriedAgainThenTheNextOneFollows) {
    // "[x]" gives a list of one file, "nophone", so the 20 calls counted below are all attempts at
    // that file. The player's last error, 5, is what reaches the log.
    Caller("[x]");
    int tries = 0;
    SpeakCallerNumber(std::stop_token{}, ctx_, settings_, nullptr, [&](const std::string&, std::stop_token) {
        ++tries;
        return 5;
    });
    EXPECT_EQ(tries, 20);
    EXPECT_TRUE(Logged("Speaking number stopped err=5"));
}

// The call ends while the number is said: the thread is asked to stop and ends at once, without
// saying the rest.
TEST_F(CallerSpeaking, AStopEndsTheSpeakingAtOnce) {
    Caller("[5551234]");
    settings_.times = 5;
    std::mutex m;
    std::condition_variable cv;
    int started = 0;
    auto blocking = [&](const std::string&, std::stop_token stop) {
        {
            // The lock has its own scope so that m is free during the long wait below; the test
            // thread needs it to see started change.
            std::lock_guard lock(m);
            ++started;
        }
        cv.notify_all();
        std::mutex wait;
        std::condition_variable_any until;
        std::unique_lock lock(wait);
        // The predicate is never true, so the wait ends by the stop request or after 30 s. The
        // condition_variable_any is needed for this, as a plain condition_variable has no wait
        // that takes a stop token.
        until.wait_for(lock, stop, std::chrono::seconds(30), [] { return false; });
        return 0;
    };
    const auto begin = std::chrono::steady_clock::now();
    {
        std::jthread speaker([&](std::stop_token stop) { SpeakCallerNumber(stop, ctx_, settings_, nullptr, blocking); });
        // Declared after speaker, the lock is released before the jthread's destructor requests
        // the stop and joins. The test on started also covers a player that began before this
        // wait.
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return started > 0; }));
    }  // the call ends: the thread is asked to stop and joined
    // The player would block for 30 s by itself, so finishing within 10 s shows that the stop cut
    // it short.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(10));
    // One file was begun out of 5 times 7.
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(Logged("Speaking number stopped err=0 (call ended)"));
}

// While the phonebook lookup runs, a speaking that needs its result waits for it (at most 4 s).
TEST_F(CallerSpeaking, TheOwnSoundIsTakenFromTheLookupThatStillRuns) {
    settings_.onlyNoWav = true;
    Caller("[5551234]");
    std::atomic<bool> busy{true};
    std::jthread lookup([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // The path is written before busy is cleared, so a speaker that sees false also finds the
        // sound. Had it not waited, onlyNoWav would have let the number be said instead.
        Caller("[5551234]", settings_.serviceFolder + "petrov.wav");
        busy = false;
    });
    SpeakCallerNumber(std::stop_token{}, ctx_, settings_, &busy, Recorder());
    EXPECT_EQ(Names(played_), std::vector<std::string>{"petrov"});
}

// kxcore32's player on the file device: the file's samples reach the device, and a stop ends a
// long file early.
TEST_F(CallerSpeaking, TheSoundCardPlaysTheFileAndStopsWhenAsked) {
    const std::string out = (dir_ / "card.wav").string();
    ::setenv("KX_AUDIO_OUTPUT", ("file:" + out).c_str(), 1);
    const std::string word = settings_.serviceFolder + "word.wav";
    ASSERT_EQ(std::system(("sox -n -r 8000 -b 16 -c 1 " + word + " synth 0.3 sine 600 vol 0.5").c_str()), 0);
    EXPECT_EQ(PlayOnSoundCard(word, std::stop_token{}), 0);
    // 44 bytes of wave header and 3000 samples of two bytes make 6044 bytes.
    EXPECT_GT(std::filesystem::file_size(out), 44u + 2 * 3000u);

    const std::string longFile = settings_.serviceFolder + "long.wav";
    ASSERT_EQ(std::system(("sox -n -r 8000 -b 16 -c 1 " + longFile + " synth 20 sine 600 vol 0.5").c_str()), 0);
    const auto begin = std::chrono::steady_clock::now();
    {
        std::jthread player([&](std::stop_token stop) { PlayOnSoundCard(longFile, stop); });
        // The pause lets playback get under way before the end of the block requests the stop and
        // joins.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    // The file holds 20 s of sound, so returning within 10 s proves it was not played to its end.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(10));
    ::unsetenv("KX_AUDIO_OUTPUT");
}

}  // namespace
}  // namespace voice
