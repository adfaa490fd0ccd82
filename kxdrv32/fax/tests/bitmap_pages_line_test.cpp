// Pages the line sends from its page bitmap and two-dimensionally coded pages, against the fax
// machine of the faxsim bench (spandsp's T.30): the cover page arrives with the session's field
// values drawn as the cover-page library renders them, and MR pages go both ways pixel-equal.
#include <gtest/gtest.h>
#include <spandsp.h>
#include <tiffio.h>

#include <string>

#include "client/kxcovpg/cover_fields.h"
#include "client/kxcovpg/tests/cover_template_fixture.h"
#include "kxdrv32/core/engine_libraries.h"
#include "kxdrv32/fax/class1_sessions.h"
#include "kxdrv32/fax/fax_results.h"
#include "kxdrv32/fax/tests/built_libraries_fixture.h"
#include "kxdrv32/fax/tests/line_session_fixture.h"
#include "platform/gdi/bitmap.h"

namespace fax {
namespace {

// The bitmap's rows from its top as fax rows (1 = black): the page as a fax machine gets it.
test::PageRows FaxRows(HBITMAP bitmap) {
    BITMAP b{};
    test::PageRows rows;
    if (!platform::GetBitmapObject(bitmap, &b) || b.bmBitsPixel != 1) return rows;
    for (int y = 0; y < b.bmHeight; ++y) {
        const auto* from = static_cast<const uint8_t*>(b.bmBits) + size_t(b.bmHeight - 1 - y) * size_t(b.bmWidthBytes);
        test::Row row(216);
        for (int i = 0; i < 216; ++i) row[size_t(i)] = uint8_t(~from[i]);
        rows.push_back(std::move(row));
    }
    return rows;
}

// The two-dimensional coding bit of a DCS the remote sent or received.
bool DcsAsksForMr(faxsim::BenchProcess& bench, const std::string& direction) {
    for (const faxsim::RemoteFrame& frame : bench.Frames()) {
        if (frame.name == "DCS" && frame.direction == direction && frame.bytes.size() > 4) return frame.bytes[4] & 0x80;
    }
    ADD_FAILURE() << "no DCS " << direction;
    return false;
}

uint32_t Group3Options(const std::string& file, int page) {
    TIFF* tif = TIFFOpen(file.c_str(), "r");
    if (!tif) return ~0u;
    uint32_t options = 0;
    if (TIFFSetDirectory(tif, uint16_t(page - 1))) TIFFGetField(tif, TIFFTAG_GROUP3OPTIONS, &options);
    TIFFClose(tif);
    return options;
}

using BitmapPagesLine = test::LineSession;

TEST_F(BitmapPagesLine, ACoverPageArrivesWithTheSessionsFieldValuesDrawn) {
    platform::testing::IsolatedObjects objects;
    test::BuiltLibraries libraries;
    libraries.Load(folder_.File("registry.ini"));
    const std::string cover = folder_.File("cover.kxc");
    using kx::testing::TemplateField;
    // Every field the session fills, none that shows the time.
    ASSERT_EQ(kx::testing::WriteTemplate(cover, {TemplateField(kx::cfkAddressee, "Кому:", 120, 300, 1400, 60),
                                                 TemplateField(kx::cfkDestination, "Куда:", 120, 380, 1400, 60),
                                                 TemplateField(kx::cfkSender, "От:", 120, 460, 1400, 60),
                                                 TemplateField(kx::cfkOwnFaxId, "", 120, 540, 1400, 60),
                                                 TemplateField(kx::cfkFaxNumber, "", 120, 620, 1400, 60),
                                                 TemplateField(kx::cfkPageNumber, "", 120, 700, 500, 60),
                                                 TemplateField(kx::cfkPageCount, "", 700, 700, 500, 60)}),
              1 << 16);
    std::snprintf(ctx_->faxSession.CoverAddressee, sizeof ctx_->faxSession.CoverAddressee, "%s", "Иван Петров");
    std::snprintf(ctx_->faxSession.CoverDestination, sizeof ctx_->faxSession.CoverDestination, "%s", "Рога и копыта");
    ctx_->session.senderText = "Movra Ltd";
    ctx_->session.remoteNumberText = "5551234";
    const std::string received = folder_.File("remote.tif");
    Start({"--rx", received, "--ident", "REMOTE COVER"});

    EXPECT_EQ(gLineJobs.sendFax(ctx_, 1, 0, 0, "5551234", cover), 0) << EngineLog();
    EXPECT_EQ(ctx_->session.resultCode, kResultOk);
    EXPECT_EQ(RemoteResult().Number("completion"), T30_ERR_OK);
    bench_.WaitExit(20000);

    TCoverFieldValues values{};
    values.addressee = "Иван Петров";
    values.destination = "Рога и копыта";
    values.sender = "Movra Ltd";
    values.ownFaxId = "ENGINE 1";
    values.pages = 1;
    values.currentPage = 1;
    values.remoteNumber = "5551234";
    const HBITMAP expected = gLibraries.coverPageToHBitmap(cover.c_str(), 1, &values, 0);
    const HBITMAP stored = gLibraries.coverPageToHBitmap(cover.c_str(), 1, nullptr, 0);
    ASSERT_NE(expected, 0u);
    const test::PageRows want = FaxRows(expected);
    ASSERT_EQ(test::TiffPageCount(received), 1);
    const test::PageRows got = test::ReadTiffPage(received, 1);
    ASSERT_EQ(got.size(), want.size());
    for (size_t y = 0; y < want.size(); ++y) ASSERT_EQ(got[y], want[y]) << "row " << y;
    EXPECT_NE(got, FaxRows(stored)) << "the values are drawn, not the placeholders";
    platform::DeleteBitmap(expected);
    platform::DeleteBitmap(stored);
}

struct MrCase {
    const char* name;
    bool ecm;
};

class MrPagesLine : public test::LineSession, public ::testing::WithParamInterface<MrCase> {};

TEST_P(MrPagesLine, PagesSentTwoDimensionallyArriveAtTheRemotePixelEqual) {
    ctx_->settings.g3ExEnableOut = 1;
    if (GetParam().ecm) ctx_->settings.options = 4;  // error correction when sending
    const std::string source = folder_.File("source.tif");
    const std::string received = folder_.File("remote.tif");
    ASSERT_TRUE(test::WritePatternTiff(source, 2, 300));
    std::vector<std::string> options = {"--rx", received, "--ident", "REMOTE MR"};
    if (GetParam().ecm) options.push_back("--ecm");
    Start(options);

    EXPECT_EQ(gLineJobs.sendFax(ctx_, 1, 0, 0, "5551234", source), 0) << EngineLog();
    EXPECT_EQ(ctx_->session.resultCode, kResultOk);
    faxsim::RemoteResult remote = RemoteResult();
    EXPECT_EQ(remote.Number("completion"), T30_ERR_OK) << remote.Text("text");
    EXPECT_EQ(remote.Number("ecm"), GetParam().ecm ? 1 : 0);
    EXPECT_TRUE(DcsAsksForMr(bench_, "rx"));
    bench_.WaitExit(20000);
    ASSERT_EQ(test::TiffPageCount(received), 2);
    for (int page = 1; page <= 2; ++page)
        EXPECT_EQ(test::ReadTiffPage(received, page), test::ReadTiffPage(source, page)) << "page " << page;
}

TEST_P(MrPagesLine, PagesTheRemoteSendsTwoDimensionallyAreStoredPixelEqual) {
    ctx_->settings.g3ExEnableIn = 1;
    if (GetParam().ecm) ctx_->settings.options = 2;  // error correction when receiving
    const std::string source = folder_.File("source.tif");
    ASSERT_TRUE(test::WritePatternTiff(source, 2, 300));
    std::vector<std::string> options = {"--mode", "call", "--tx", source, "--ident", "REMOTE MR"};
    if (GetParam().ecm) options.push_back("--ecm");
    Start(options);

    EXPECT_EQ(gLineJobs.receiveFax(ctx_, kReceiveWaitForCall), 0) << EngineLog();
    EXPECT_EQ(ctx_->session.resultCode, kResultOk);
    EXPECT_EQ(ctx_->session.pagesReceived, 2);
    faxsim::RemoteResult remote = RemoteResult();
    EXPECT_EQ(remote.Number("completion"), T30_ERR_OK) << remote.Text("text");
    EXPECT_TRUE(DcsAsksForMr(bench_, "tx"));
    const std::string file = ctx_->session.receivedFile;
    ASSERT_EQ(test::TiffPageCount(file), 2);
    for (int page = 1; page <= 2; ++page) {
        EXPECT_EQ(Group3Options(file, page) & GROUP3OPT_2DENCODING, uint32_t{GROUP3OPT_2DENCODING}) << "page " << page;
        EXPECT_EQ(test::ReadTiffPage(file, page), test::ReadTiffPage(source, page)) << "page " << page;
    }
}

INSTANTIATE_TEST_SUITE_P(Line, MrPagesLine, ::testing::Values(MrCase{"plain", false}, MrCase{"ecm", true}),
                         [](const ::testing::TestParamInfo<MrCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fax
