// A modem's own message memory on a simulated modem: the pages in use fetched with their
// checksums, the voice messages turned into wave files that sox reads, their log book records,
// and the memory cleared only when nothing would be lost by it.
#include <gtest/gtest.h>

#include <filesystem>

#include "kxcore32/voice/tests/voice_fixtures.h"
#include "kxdrv32/core/line_thread.h"
#include "kxdrv32/core/modem/line_fax_port.h"
#include "kxdrv32/core/modem/tests/modem_fixture.h"
#include "kxdrv32/voice/line_modes.h"
#include "kxdrv32/voice/memory_modem.h"
#include "kxdrv32/voice/modem_voice_formats.h"

namespace kxtest {
namespace {

using voice::kMemoryPageBytes;

struct StoredMessage {
    int type;
    int seconds;
    std::string caller;
    int days = 254;  // not set
};

// The GSM packets of `seconds` of tones, as the modem stores them (66-byte packets).
std::vector<uint8_t> GsmPackets(int seconds) {
    voice::ModemVoiceCodec codec;
    voice::InitModemVoiceCodec(&codec, voice::kVoiceGsmUsrPlain);
    std::vector<uint8_t> out;
    uint8_t bytes[voice::kMaxBytesPerVoiceSample];
    for (int16_t s : voice_test::Tones(seconds * 8000)) {
        const int n = voice::EncodeModemVoiceSample(&codec, s, bytes);
        out.insert(out.end(), bytes, bytes + n);
    }
    return out;
}

// A memory image: the greeting pages empty, the messages from the first message page on, each
// header pointing at the next; the last one points back to the start.
std::vector<uint8_t> MemoryImage(const std::vector<StoredMessage>& messages) {
    std::vector<uint8_t> image(static_cast<size_t>(voice::kMemoryFirstMessagePage) * kMemoryPageBytes);
    for (size_t i = 0; i < messages.size(); ++i) {
        const StoredMessage& m = messages[i];
        std::vector<uint8_t> header(voice::kMemoryHeaderBytes);
        header[0] = static_cast<uint8_t>(i + 1);
        header[1] = static_cast<uint8_t>(m.type);
        header[2] = static_cast<uint8_t>(m.seconds);
        header[5] = header[6] = header[7] = static_cast<uint8_t>(m.days);
        for (size_t k = 0; k < m.caller.size() && k < 20; ++k) header[8 + k] = static_cast<uint8_t>(m.caller[k]);
        const std::vector<uint8_t> data = m.type == 2 ? GsmPackets(m.seconds) : std::vector<uint8_t>(500, 0x55);
        const size_t next = i + 1 < messages.size() ? image.size() + header.size() + data.size() : 0;
        header[31] = static_cast<uint8_t>(next / kMemoryPageBytes);
        header[32] = static_cast<uint8_t>((next % kMemoryPageBytes) >> 8);
        header[33] = static_cast<uint8_t>(next % kMemoryPageBytes);
        image.insert(image.end(), header.begin(), header.end());
        image.insert(image.end(), data.begin(), data.end());
    }
    return image;
}

TEST(MemoryPages, TheUsedPartIsFetchedWithTheGreetingPages) {
    struct Case {
        const char* line;
        int size, fetch;
    } cases[] = {
        {"4,50,0,0,0,0,0,0", 128, 68},  // (128 x 50 + 99) / 100 + 4
        {"4,0,0,0,0,0,0,0", 128, 0},    // nothing in use: no download
        {"8,100,0,0,0,0,0,0", 256, 256},  // never more than the memory has
        {"1,1,0,0,0,0,0,0", 32, 5},
    };
    for (const Case& c : cases) {
        voice::MemoryStatus status;
        ASSERT_TRUE(voice::ParseMemoryStatus(c.line, status)) << c.line;
        EXPECT_EQ(status.sizePages, c.size) << c.line;
        EXPECT_EQ(voice::MemoryPagesToFetch(status), c.fetch) << c.line;
    }
    voice::MemoryStatus status;
    EXPECT_FALSE(voice::ParseMemoryStatus("ERROR", status));
    EXPECT_FALSE(voice::ParseMemoryStatus("4,101", status));
}

TEST(MemoryPages, AMessageWithoutItsTimeIsStampedWithTheDownload) {
    voice::MemoryMessageHeader h;
    h.index = 61;
    h.days = 2;
    h.hours = 3;
    h.minutes = 4;
    EXPECT_EQ(voice::MemoryMessageTime(h, 1000000, 5000000), 1000000 + 2 * 86400 + 3 * 3600 + 4 * 60 + 1);
    h.days = 254;
    EXPECT_EQ(voice::MemoryMessageTime(h, 1000000, 5000000), 5000000);
    h.days = 2;
    h.minutes = 255;
    EXPECT_EQ(voice::MemoryMessageTime(h, 1000000, 5000000), 5000000);
}

class MemoryModem : public ModemTest {
protected:
    void SetUp() override {
        ModemTest::SetUp();
        StartModem("usr-voice");
        ctx->settings.recPath = (dir_ / "In").string() + "/";
        ctx->settings.wavFile = "v0000001.wav";
        std::filesystem::create_directories(dir_ / "In");
        port_ = std::make_unique<LineFaxPort>(ctx);
        link_ = std::make_unique<fax::FaxLink>(*port_, ctx->faxSession);
        d_ = std::make_unique<voice::MemoryDownload>(*link_);
        d_->ctx = ctx;
        d_->folder = ctx->settings.recPath;
        d_->options = voice::kMemoryDefaultOptions & ~voice::kMemoryFastDownload;
        d_->minSeconds = 4;
        d_->messageSaved = [this](const voice::MemoryMessageHeader& h, const std::string& file, std::time_t) {
            // The file is complete before its record is written.
            EXPECT_TRUE(std::filesystem::exists(file));
            EXPECT_FALSE(Sim().MemoryCleared());
            records.push_back({h.id, file});
        };
    }
    void Store(const std::vector<StoredMessage>& messages, int usedPercent = 2) {
        Sim().SetMemoryImage(MemoryImage(messages), 4, usedPercent);
    }
    double Seconds(const std::string& file) {
        const auto samples = voice_test::DecodeWithSox(file);
        return static_cast<double>(samples.size()) / std::stoi(voice_test::Soxi("-r", file));
    }

    voice_test::TempFolder dir_;
    std::unique_ptr<LineFaxPort> port_;
    std::unique_ptr<fax::FaxLink> link_;
    std::unique_ptr<voice::MemoryDownload> d_;
    std::vector<std::pair<std::string, std::string>> records;  // caller, file
};

TEST_F(MemoryModem, VoiceMessagesBecomeWaveFilesWithRecordsAndTheMemoryIsClearedAfter) {
    // Two messages to keep, one too short (exactly the minimum length) between them; the third
    // runs over into the next page.
    Store({{2, 6, "5551234"}, {2, 4, "5550000"}, {2, 5, std::string("\0\0" "5559876", 9)}});
    ASSERT_EQ(voice::DownloadMemoryModemMessages(*d_, voice::kMemoryDownload | voice::kMemoryClear), 0);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].first, "5551234");
    EXPECT_EQ(records[1].first, "5559876");
    EXPECT_NEAR(Seconds(records[0].second), 6.0, 0.05);
    EXPECT_NEAR(Seconds(records[1].second), 5.0, 0.05);
    EXPECT_GT(voice_test::Rms(voice_test::DecodeWithSox(records[0].second)), 1000);
    EXPECT_EQ(d_->dropped, 1);
    EXPECT_TRUE(LogHas("USR Voice message is too short - cancelled"));
    EXPECT_EQ(Sim().MemoryPageReads(4), 1);
    EXPECT_EQ(Sim().MemoryPageReads(5), 1);
    EXPECT_TRUE(Sent("ATE0+MTP=6"));  // (128 x 2 + 99) / 100 pages in use after the greetings
    EXPECT_FALSE(Sent("ATE0+MTP=7"));
    EXPECT_TRUE(Sim().MemoryCleared());
    EXPECT_TRUE(Sent("AT+MCC"));
}

TEST_F(MemoryModem, APageWithAWrongChecksumIsFetchedAgain) {
    Store({{2, 6, "5551234"}, {2, 5, "5559876"}});
    Sim().CorruptMemoryPage(5, 2);
    ASSERT_EQ(voice::DownloadMemoryModemMessages(*d_, voice::kMemoryDownload | voice::kMemoryClear), 0);
    EXPECT_EQ(Sim().MemoryPageReads(5), 3);
    EXPECT_EQ(records.size(), 2u);
    EXPECT_TRUE(Sim().MemoryCleared());
}

TEST_F(MemoryModem, APageThatStaysBadKeepsItsMessagesInTheModem) {
    Store({{2, 6, "5551234"}, {2, 5, "5559876"}});
    Sim().CorruptMemoryPage(5, 10);
    ASSERT_EQ(voice::DownloadMemoryModemMessages(*d_, voice::kMemoryDownload | voice::kMemoryClear), 0);
    EXPECT_EQ(Sim().MemoryPageReads(5), voice::kMemoryPageRetries);
    // The first message lies on the good page: it is saved; the memory keeps the other.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].first, "5551234");
    EXPECT_FALSE(Sim().MemoryCleared());
    EXPECT_FALSE(Sent("AT+MEM"));
}

TEST_F(MemoryModem, AFaxMessageIsNotLostByClearing) {
    Store({{2, 6, "5551234"}, {1, 1, "REMOTE FAX"}});
    ASSERT_EQ(voice::DownloadMemoryModemMessages(*d_, voice::kMemoryDownload | voice::kMemoryClear), 0);
    EXPECT_EQ(records.size(), 1u);
    EXPECT_EQ(d_->kept, 1);
    EXPECT_FALSE(Sim().MemoryCleared());
}

TEST_F(MemoryModem, TheFastFormStreamsThePages) {
    d_->options |= voice::kMemoryFastDownload;
    Store({{2, 6, "5551234"}, {2, 5, "5559876"}});
    ASSERT_EQ(voice::DownloadMemoryModemMessages(*d_, voice::kMemoryDownload | voice::kMemoryClear), 0);
    EXPECT_TRUE(Sent("AT+MTM"));
    EXPECT_FALSE(Sent("ATE0+MTP=4"));
    EXPECT_EQ(records.size(), 2u);
    EXPECT_TRUE(Sim().MemoryCleared());
}

TEST_F(MemoryModem, AModemWithoutAMemoryStatusEndsWithItsResult) {
    // No image: the modem answers AT+MSR=0 with ERROR.
    EXPECT_EQ(voice::DownloadMemoryModemMessages(*d_, voice::kMemoryDownload | voice::kMemoryClear), 1);
    EXPECT_EQ(link_->sessionResult, voice::kResultMemoryStatusRefused);
    EXPECT_FALSE(Sent("AT+MEM"));
}

TEST_F(MemoryModem, TheEngineJobDownloadsIntoTheReceiveFolder) {
    Store({{2, 6, "5551234"}});
    const auto saved = gLineJobs;
    voice::InstallLineModeCalls();
    ASSERT_TRUE(gLineJobs.memoryModemJob);
    ctx->settings.minRecTime = 4;
    ctx->settings.wavFormat = 1;
    ctx->settings.usrOption = static_cast<int32_t>(0x80000000u);  // identified as a memory modem
    EXPECT_EQ(gLineJobs.memoryModemJob(ctx, voice::kMemoryDownload | voice::kMemoryClear), 0);
    gLineJobs = saved;
    int waves = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_ / "In")) waves += e.path().extension() == ".wav";
    EXPECT_EQ(waves, 1);
    EXPECT_TRUE(Sim().MemoryCleared());
}

// The set-up of stand-alone answering: remote access only with a PIN of digits, and the PIN never
// in the line's log, whether the modem echoes it, reports it or the raw bytes are logged.
struct PinCase {
    const char* name;
    const char* pin;
    bool remote;  // AT+MCD=1 went out
};

class MemoryModemPin : public MemoryModem, public ::testing::WithParamInterface<PinCase> {};

TEST_P(MemoryModemPin, RemoteAccessNeedsAPinThatStaysOutOfTheLog) {
    const PinCase& c = GetParam();
    Store({});
    ctx->settings.fullProtocol = 0x7F;
    d_->options = voice::kMemoryStandAlone | voice::kMemoryVoice | voice::kMemoryRemoteAccess;
    d_->pin = c.pin;
    EXPECT_EQ(voice::ConfigureMemoryModem(*d_), 0);
    EXPECT_EQ(Sent("AT+MCD=1"), c.remote);
    EXPECT_EQ(Sent("AT+MCD=0"), !c.remote);
    EXPECT_EQ(Sent(std::string("AT+MCP=") + c.pin), c.remote);
    EXPECT_TRUE(Sent("AT+MCW"));
    for (const std::string& line : Log()) {
        if (*c.pin) {
            EXPECT_EQ(line.find(c.pin), std::string::npos) << line;
        }
    }
    EXPECT_EQ(LogHas("AT+MCP=****"), c.remote);
    EXPECT_EQ(std::string(record->lastAtCommand).find("MCP="), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MemoryModemPin,
    ::testing::Values(PinCase{"Digits", "48213", true}, PinCase{"Empty", "", false},
                      // A PIN that would add commands to the modem's line is refused.
                      PinCase{"Commands", "12;+MCS=0", false}, PinCase{"TooLong", "1234567890123456", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MemoryModem, StandAloneOffSwitchesTheModemBackToNormal) {
    Store({});
    d_->options = voice::kMemoryVoice;
    EXPECT_EQ(voice::ConfigureMemoryModem(*d_), 0);
    EXPECT_TRUE(Sent("AT+MCS=0&W"));
    EXPECT_FALSE(Sent("AT+MCS=1"));
}

}  // namespace
}  // namespace kxtest
