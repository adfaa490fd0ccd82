// The main job end to end: faxdemo runs the engine process on the simulated line, sends a
// two-page document to the fax machine there and receives it back when that machine calls. The
// remote's own file, the received file (both read by libtiff) and the log book the engine wrote
// tell what happened.
#include <gtest/gtest.h>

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

TEST(FaxDemo, SendsToTheSimulatedFaxMachineAndReceivesItsCallWithTheCallersNumber) {
    faxsim::TempFolder folder;
    const std::string source = folder.File("sample.tif");
    ASSERT_TRUE(fax::test::WritePatternTiff(source, 2, kPageRows));

    platform::Process demo;
    ASSERT_EQ(demo.Start({std::string(KX_PROGRAM_DIR) + "/faxdemo", source, folder.Path(), "14400"}), 0);
    int exitCode = -1;
    ASSERT_TRUE(demo.Wait(280000, &exitCode));
    EXPECT_EQ(exitCode, 0);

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

}  // namespace
