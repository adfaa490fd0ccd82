// A modem's own message memory on a simulated modem: the pages in use fetched with their
// checksums, the voice messages turned into wave files that sox reads, their log book records,
// and the memory cleared only when nothing would be lost by it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "kxcore32/documents/tests/fax_fixtures.h"
#include "kxcore32/voice/tests/voice_fixtures.h"
#include "kxdrv32/core/engine_libraries.h"
#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/fax/row_routines.h"
#include "kxdrv32/fax/tests/page_fixtures.h"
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
    int seconds;  // voice: its length; fax: its pages
    std::string caller;
    int days = 254;  // not set
    std::vector<uint8_t> data = {};  // the message's data; a voice message's tones, a fax's junk by default
    int status = 0;
};

using kxcore32::testing::Raster;

// A fax as the modem stores it: each page coded as a fax machine sends it, every byte's bits in
// the other order, a DLE data byte doubled, DLE ETX after each page.
std::vector<uint8_t> StoredFax(const std::vector<Raster>& pages) {
    std::vector<uint8_t> out;
    for (const Raster& page : pages) {
        fax::testing::Bytes coded = fax::testing::CodeSentPage(page);
        for (uint8_t& b : coded) b = fax::ReversedBits(b);
        const fax::testing::Bytes shielded = fax::testing::DleShielded(coded);
        out.insert(out.end(), shielded.begin(), shielded.end());
    }
    return out;
}

// The pages of a received fax document as libtiff reads them.
std::vector<Raster> ReadFaxDocument(const std::string& path) {
    std::vector<Raster> out;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif) return out;
    do {
        uint32_t height = 0;
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
        Raster r = kxcore32::testing::BlankRaster(static_cast<int>(height));
        for (uint32_t y = 0; y < height; ++y)
            if (TIFFReadScanline(tif, r.Row(static_cast<int>(y)), y, 0) < 0) break;
        out.push_back(r);
    } while (TIFFReadDirectory(tif));
    TIFFClose(tif);
    return out;
}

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
        header[4] = static_cast<uint8_t>(m.status);
        header[5] = header[6] = header[7] = static_cast<uint8_t>(m.days);
        for (size_t k = 0; k < m.caller.size() && k < 20; ++k) header[8 + k] = static_cast<uint8_t>(m.caller[k]);
        const std::vector<uint8_t> data =
            !m.data.empty() ? m.data : m.type == 2 ? GsmPackets(m.seconds) : std::vector<uint8_t>(500, 0x55);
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
        d_->nextFaxName = [this] { return (dir_ / "In" / ("f" + std::to_string(++faxes) + ".tif")).string(); };
        d_->messageSaved = [this](const voice::SavedMemoryMessage& m) {
            // The file is complete before its record is written.
            EXPECT_TRUE(std::filesystem::exists(m.file));
            EXPECT_FALSE(Sim().MemoryCleared());
            records.push_back({m.header.id, m.file});
            lengths.push_back(m.length);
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
    std::vector<int32_t> lengths;
    int faxes = 0;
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

TEST_F(MemoryModem, AFaxMessageBecomesAReceivedFaxDocumentBeforeTheMemoryIsCleared) {
    const std::vector<Raster> pages = {kxcore32::testing::TextRaster(500, 1), kxcore32::testing::TextRaster(300, 2)};
    Store({{2, 6, "5551234"}, {1, 2, "REMOTE FAX  ", 254, StoredFax(pages)}});
    ASSERT_EQ(voice::DownloadMemoryModemMessages(*d_, voice::kMemoryDownload | voice::kMemoryClear), 0);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].first, "REMOTE FAX");
    EXPECT_EQ(std::filesystem::path(records[1].second).extension(), ".tif");
    EXPECT_EQ(lengths[1], 2) << "its pages";
    EXPECT_TRUE(LogHas(records[1].second + " is receiving"));
    // libtiff reads the pages as they were sent.
    const std::vector<Raster> read = ReadFaxDocument(records[1].second);
    ASSERT_EQ(read.size(), 2u);
    for (size_t i = 0; i < pages.size(); ++i) EXPECT_TRUE(read[i] == pages[i]) << "page " << i + 1;
    EXPECT_EQ(d_->kept, 0);
    EXPECT_TRUE(Sim().MemoryCleared());
}

TEST_F(MemoryModem, WithPdfChosenAStoredFaxBecomesAPdfThatItsRecordNames) {
    ctx->settings.convert2Pdf = 1;
    const std::vector<Raster> pages = {kxcore32::testing::TextRaster(500, 1), kxcore32::testing::TextRaster(300, 2)};
    Store({{1, 2, "REMOTE FAX  ", 254, StoredFax(pages)}});
    ASSERT_EQ(voice::DownloadMemoryModemMessages(*d_, voice::kMemoryDownload | voice::kMemoryClear), 0);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(std::filesystem::path(records[0].second).extension(), ".pdf");
    std::string info;
    EXPECT_EQ(kxcore32::testing::RunTool("pdfinfo '" + records[0].second + "'", &info), 0) << info;
    EXPECT_NE(info.find("\nPages:           2\n"), std::string::npos) << info;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "In" / "f1.tif")) << "only the PDF stays";
    EXPECT_TRUE(Sim().MemoryCleared());
}

TEST_F(MemoryModem, AFaxThatCannotBeReadIsNotLostByClearing) {
    Store({{2, 6, "5551234"}, {1, 1, "REMOTE FAX"}});  // its data is no fax page
    ASSERT_EQ(voice::DownloadMemoryModemMessages(*d_, voice::kMemoryDownload | voice::kMemoryClear), 0);
    EXPECT_EQ(records.size(), 1u);
    EXPECT_EQ(d_->kept, 1);
    EXPECT_FALSE(Sim().MemoryCleared());
    for (const auto& e : std::filesystem::directory_iterator(dir_ / "In"))
        EXPECT_NE(e.path().extension(), ".tif") << "no empty document is left";
}

// The settings' packed full time of a date: minutes in 31-day months and 372-day years, times 60,
// in 32 bits.
uint32_t PackedFullTime(int year, int month, int day, int hour, int minute, int second) {
    const uint32_t minutes = static_cast<uint32_t>(year) * 535680u + static_cast<uint32_t>(month) * 44640u +
                             static_cast<uint32_t>(day) * 1440u + static_cast<uint32_t>(hour) * 60u +
                             static_cast<uint32_t>(minute) + 13049344u;
    return minutes * 60u + static_cast<uint32_t>(second);
}

std::time_t LocalDate(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

TEST(MemoryClock, APackedFullTimeIsReadBack) {
    const int dates[][6] = {{2026, 12, 31, 23, 59, 59}, {2027, 1, 1, 0, 0, 0}, {2000, 2, 29, 12, 30, 5},
                            {1999, 7, 15, 6, 7, 8}, {2040, 10, 1, 18, 0, 30}};
    for (const auto& d : dates)
        EXPECT_EQ(voice::FullTimeToTime(PackedFullTime(d[0], d[1], d[2], d[3], d[4], d[5])),
                  LocalDate(d[0], d[1], d[2], d[3], d[4], d[5]))
            << d[0] << "-" << d[1] << "-" << d[2];
    const std::time_t now = std::time(nullptr);
    EXPECT_NEAR(static_cast<double>(voice::FullTimeToTime(CurrentFullTime())), static_cast<double>(now), 2.0);
    EXPECT_EQ(voice::FullTimeToTime(0), 0);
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
    // Two days, two hours and two minutes after the modem's clock was reset.
    Store({{2, 6, "5551234", 2}});
    ctx->settings.usResetTime = static_cast<int32_t>(PackedFullTime(2026, 3, 10, 8, 0, 0));
    const auto saved = gLineJobs;
    voice::InstallLineModeCalls();
    ASSERT_TRUE(gLineJobs.memoryModemJob);
    ctx->settings.minRecTime = 4;
    ctx->settings.wavFormat = 1;
    ctx->settings.usrOption = static_cast<int32_t>(0x80000000u);  // identified as a memory modem
    EXPECT_EQ(gLineJobs.memoryModemJob(ctx, voice::kMemoryDownload | voice::kMemoryClear), 0);
    gLineJobs = saved;
    EXPECT_TRUE(Sent("AT+MSR=0"));
    EXPECT_EQ(ctx->modem.portSettings.speed, 57600u) << "the download runs at the memory's speed";
    // The record is stamped with the call's time, its seconds the message's index.
    const LocalTime& t = ctx->sessionLog.startTime;
    EXPECT_EQ(std::vector<int>({t.year, t.month, t.day, t.hour, t.minute, t.second}),
              std::vector<int>({2026, 3, 12, 10, 2, 1}));
    int waves = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_ / "In")) waves += e.path().extension() == ".wav";
    EXPECT_EQ(waves, 1);
    EXPECT_TRUE(Sim().MemoryCleared());
}

TEST_F(MemoryModem, AFaxTheModemReceivedBadlyIsLoggedWithItsReceptionStatus) {
    const std::vector<Raster> pages = {kxcore32::testing::TextRaster(400, 3)};
    Store({{1, 1, "REMOTE FAX", 254, StoredFax(pages), 3}});
    const auto saved = gLineJobs;
    static std::vector<TLogRecord> written;
    written.clear();
    gLibraries.writeReport = [](TLogRecord* r) {
        written.push_back(*r);
        return 1;
    };
    voice::InstallLineModeCalls();
    ctx->settings.usrOption = static_cast<int32_t>(0x80000000u);
    ctx->settings.recFile = "f0000001.tif";
    EXPECT_EQ(gLineJobs.memoryModemJob(ctx, voice::kMemoryDownload | voice::kMemoryClear), 0);
    gLineJobs = saved;
    gLibraries.writeReport = nullptr;
    // The pages that came are kept; the record says the reception broke off.
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].Result, 20);
    EXPECT_EQ(std::string(written[0].Comment, written[0].CommentLength), "USRReceptionStatus=3");
    EXPECT_EQ(std::string(written[0].RemoteId, strnlen(written[0].RemoteId, sizeof written[0].RemoteId)), "REMOTE FAX");
    EXPECT_TRUE(ctx->sessionLog.comment.empty()) << "the next session starts without it";
    int faxes = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_ / "In")) faxes += e.path().extension() == ".tif";
    EXPECT_EQ(faxes, 1) << std::string(written[0].FileName, strnlen(written[0].FileName, sizeof written[0].FileName));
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

// The greetings the modem plays itself: stored in its GSM format, read back and compared.
class MemoryGreetings : public MemoryModem {
protected:
    void SetUp() override {
        MemoryModem::SetUp();
        Store({});
        ctx->chipCodeInUse = ctx->chipCodeApplied = 16;  // a USR profile with the GSM formats
        outgoing_ = (dir_ / "outgoing.wav").string();
        full_ = (dir_ / "full.wav").string();
        ASSERT_EQ(std::system(("sox -n -r 8000 -b 16 -c 1 " + outgoing_ + " synth 2 sine 440 vol 0.5").c_str()), 0);
        ASSERT_EQ(std::system(("sox -n -r 8000 -b 16 -c 1 " + full_ + " synth 1 sine 700 vol 0.5").c_str()), 0);
        d_->options = voice::kMemoryStandAlone | voice::kMemoryVoice | voice::kMemoryOutgoingGreeting |
                      voice::kMemoryFullGreeting;
        d_->outgoingGreeting = outgoing_;
        d_->fullGreeting = full_;
        d_->storeGreeting = [this](int page, const std::string& file, std::vector<uint8_t>& sent) {
            return voice::StoreMemoryGreeting(ctx, *link_, page, file, sent);
        };
    }
    // The greeting page as the modem holds it, decoded from its GSM packets.
    std::vector<int16_t> StoredGreeting(int page, size_t packets) {
        const std::vector<uint8_t> image = Sim().MemoryImage();
        voice::ModemVoiceCodec codec;
        voice::InitModemVoiceCodec(&codec, voice::kVoiceGsmUsrPlain);
        std::vector<int16_t> out;
        int16_t samples[voice::kMaxSamplesPerVoiceByte];
        const size_t start = static_cast<size_t>(page) * kMemoryPageBytes;
        for (size_t i = 0; i < packets * voice::kGsmUsrPlainBytes && start + i < image.size(); ++i) {
            const int n = voice::DecodeModemVoiceByte(&codec, image[start + i], samples);
            out.insert(out.end(), samples, samples + n);
        }
        return out;
    }
    std::string outgoing_, full_;
};

TEST_F(MemoryGreetings, AreStoredInTheModemAndReadBack) {
    EXPECT_EQ(voice::ConfigureMemoryModem(*d_), 0);
    EXPECT_TRUE(Sent("ATS41=4"));
    EXPECT_EQ(Sim().MemoryGreetingStores(0), 1);
    EXPECT_EQ(Sim().MemoryGreetingStores(1), 1);
    EXPECT_TRUE(Sent("ATE0+MTP=0"));
    EXPECT_TRUE(Sent("ATE0+MTP=1"));
    EXPECT_FALSE(LogHas("setting error"));
    // The modem holds the tones (a packet is 40 ms): 1.5 s of the outgoing greeting.
    EXPECT_GT(voice_test::Rms(StoredGreeting(0, 37)), 1000);
    EXPECT_GT(voice_test::Rms(StoredGreeting(1, 12)), 1000);
    // Stored before the settings are written into the modem.
    const std::vector<std::string> c = Commands();
    EXPECT_LT(std::find(c.begin(), c.end(), "ATE0+MVC=1") - c.begin(), std::find(c.begin(), c.end(), "AT+MCW") - c.begin());
}

TEST_F(MemoryGreetings, AGreetingReadBackWrongIsStoredOnceMore) {
    Sim().CorruptMemoryPage(0, 1);
    EXPECT_EQ(voice::ConfigureMemoryModem(*d_), 0);
    EXPECT_EQ(Sim().MemoryGreetingStores(0), 2);
    EXPECT_EQ(Sim().MemoryGreetingStores(1), 1);
    EXPECT_TRUE(LogHas("USR Outgoing message setting error " + outgoing_));
    EXPECT_FALSE(LogHas("USR Full message setting error"));
}

TEST_F(MemoryGreetings, AreNotStoredWithoutTheirOptions) {
    d_->options = voice::kMemoryStandAlone | voice::kMemoryVoice;
    EXPECT_EQ(voice::ConfigureMemoryModem(*d_), 0);
    EXPECT_FALSE(Sent("ATS41=4"));
    EXPECT_EQ(Sim().MemoryGreetingStores(0), 0);
}

TEST_F(MemoryGreetings, AStoredGreetingTheOptionsNoLongerWantIsErased) {
    auto erasures = [this] {
        const std::vector<std::string> c = Commands();
        return std::count(c.begin(), c.end(), "AT+MEU");
    };
    EXPECT_EQ(voice::ConfigureMemoryModem(*d_), 0);
    EXPECT_GT(voice_test::Rms(StoredGreeting(0, 37)), 1000);
    // Both greetings wanted and held: nothing is erased.
    EXPECT_EQ(voice::ConfigureMemoryModem(*d_), 0);
    EXPECT_EQ(erasures(), 0);
    // The memory-full greeting switched off: the greetings held are erased.
    d_->options &= ~voice::kMemoryFullGreeting;
    EXPECT_EQ(voice::ConfigureMemoryModem(*d_), 0);
    EXPECT_EQ(erasures(), 1);
    const std::vector<uint8_t> image = Sim().MemoryImage();
    ASSERT_GE(image.size(), 2 * kMemoryPageBytes);
    EXPECT_TRUE(std::all_of(image.begin() + kMemoryPageBytes, image.begin() + 2 * kMemoryPageBytes,
                            [](uint8_t b) { return b == 0; }));
}

TEST_F(MemoryModem, StandAloneOffSwitchesTheModemBackToNormal) {
    Store({});
    d_->options = voice::kMemoryVoice;
    EXPECT_EQ(voice::ConfigureMemoryModem(*d_), 0);
    EXPECT_TRUE(Sent("AT+MCS=0&W"));
    EXPECT_FALSE(Sent("AT+MCS=1"));
}

}  // namespace
}  // namespace kxtest
