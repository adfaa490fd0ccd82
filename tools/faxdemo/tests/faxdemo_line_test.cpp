// The main job end to end: faxdemo runs the engine process on the simulated line, sends a
// two-page document to the fax machine there and receives it back when that machine calls. The
// remote's own file, the received file (both read by libtiff) and the log book the engine wrote
// tell what happened.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "client/common/log_book_file.h"
#include "client/common/short_string.h"
#include "kxdrv32/fax/hdlc_frames.h"
#include "kxdrv32/fax/tests/session_bench.h"
#include "platform/codepage/codepage.h"
#include "platform/process/process.h"
#include "tools/faxsim/faxsim_client.h"

namespace {

using fax::test::ReadTiffPage;
using fax::test::TiffPageCount;

constexpr int kPageRows = 400;

template <size_t N>
std::string Field(const char (&text)[N]) {
    return platform::Cp1251ToUtf8(kx::FieldText(text));
}

bool HasCyrillic(const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead == 0xD0 || lead == 0xD1) return true;
    }
    return false;
}

struct Locale {
    const char* lang;
    bool russian;
};

class FaxDemo : public ::testing::TestWithParam<Locale> {};

// In an English and in a Russian locale: the demo prints the line's states in that language.
TEST_P(FaxDemo, SendsToTheSimulatedFaxMachineAndReceivesItsCallWithTheCallersNumber) {
    faxsim::TempFolder folder;
    const std::string source = folder.File("sample.tif");
    ASSERT_TRUE(fax::test::WritePatternTiff(source, 2, kPageRows));

    const std::string printed = folder.File("printed.txt");
    platform::Process demo;
    ASSERT_EQ(demo.Start({"/bin/sh", "-c", "LC_ALL= LC_MESSAGES= LANG=\"$1\" exec \"$2\" \"$3\" \"$4\" 14400 > \"$5\"", "sh",
                          GetParam().lang, std::string(KX_PROGRAM_DIR) + "/faxdemo", source, folder.Path(), printed}),
              0);
    int exitCode = -1;
    ASSERT_TRUE(demo.Wait(280000, &exitCode));
    EXPECT_EQ(exitCode, 0);
    std::ifstream printedFile(printed);
    const std::string output((std::istreambuf_iterator<char>(printedFile)), std::istreambuf_iterator<char>());
    EXPECT_NE(output.find("14400"), std::string::npos) << output;
    EXPECT_EQ(HasCyrillic(output), GetParam().russian) << output;

    // What the fax machine on the line received from the engine (with the engine's header line
    // on top of each page).
    EXPECT_EQ(TiffPageCount(folder.File("remote-received.tif")), 2);

    kx::TLogBookImage book;
    ASSERT_TRUE(kx::ReadLogBook(kx::LogBookPath(folder.File("engine")), book));
    ASSERT_EQ(book.records.size(), 2u);
    const TLogRecord& sent = book.records[0];
    EXPECT_TRUE(sent.Flags & kLogFlagOutgoing);
    EXPECT_EQ(sent.Result, 0);
    EXPECT_EQ(sent.Pages, 2);
    EXPECT_EQ(Field(sent.Phone), "5551234");
    EXPECT_EQ(fax::TrimmedStationId(Field(sent.RemoteId)), "FAXSIM REMOTE");
    EXPECT_EQ(sent.Speed, 14400);

    const TLogRecord& received = book.records[1];
    EXPECT_FALSE(received.Flags & kLogFlagOutgoing);
    EXPECT_TRUE(received.Flags & kLogFlagAutoAnswer);
    EXPECT_EQ(received.Result, 0);
    EXPECT_EQ(received.Pages, 2);
    EXPECT_EQ(Field(received.Phone), "[5557654]");
    EXPECT_EQ(fax::TrimmedStationId(Field(received.RemoteId)), "FAXSIM REMOTE");

    // The received file, as the engine wrote it in the line's receive folder.
    const std::string file = Field(received.FileName);
    EXPECT_EQ(file.rfind(folder.File("received/"), 0), 0u) << file;
    ASSERT_EQ(TiffPageCount(file), 2) << file;
    for (int page = 1; page <= 2; ++page) EXPECT_EQ(ReadTiffPage(file, page), ReadTiffPage(source, page)) << page;
}

INSTANTIATE_TEST_SUITE_P(Locales, FaxDemo,
                         ::testing::Values(Locale{"en_US.UTF-8", false}, Locale{"ru_RU.UTF-8", true}),
                         [](const auto& info) { return info.param.russian ? "Russian" : "English"; });

}  // namespace
