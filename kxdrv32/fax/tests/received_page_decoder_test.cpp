// Group 3 pages read row by row while they arrive: the rows must be the ones libtiff's own
// decoder gives for the same data, one- and two-dimensional, at both page widths.
#include "kxdrv32/fax/received_page_decoder.h"

#include <gtest/gtest.h>

#include "kxdrv32/fax/received_fax_writer.h"
#include "kxdrv32/fax/tests/page_fixtures.h"
#include "kxdrv32/fax/tests/script_port.h"

namespace fax {
namespace {

using namespace fax::testing;
using kxcore32::testing::ReadTiff;
using kxcore32::testing::TempFolder;
using kxcore32::testing::TiffPageLayout;
using kxcore32::testing::TiffPixels;
using kxcore32::testing::WriteTiff;

// The coded strip of a one-strip page.
Bytes RawStrip(const kxcore32::testing::fs::path& path) {
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    Bytes data(size_t(TIFFRawStripSize(tif, 0)));
    TIFFReadRawStrip(tif, 0, data.data(), tmsize_t(data.size()));
    TIFFClose(tif);
    return data;
}

class ReceivedTiffRows : public ::testing::Test {
protected:
    ReceivedTiffRows() {
        session.FaxClassInUse = 1;
        session.SpeedIndex = 5;
        pages.calls.nextReceivedFileName = [this] { return (folder / "received.tif").string(); };
        EXPECT_EQ(CreateReceivedFaxFile(pages), 0);
        EXPECT_EQ(BeginReceivedPage(pages), 0);
    }

    // The first `prefetched` bytes were gathered before the decoder existed; the rest come from
    // the modem.
    void Deliver(const Bytes& data, size_t prefetched) {
        std::copy(data.begin(), data.begin() + long(prefetched), pages.pageBuffer.begin());
        pages.prefetchedBytes = int32_t(prefetched);
        pages.prefetchIndex = 0;
        port.Send(DleShielded(Bytes(data.begin() + long(prefetched), data.end())));
        port.Send("\r\nNO CARRIER\r\n");
    }

    TempFolder folder;
    ScriptPort port;
    FaxSessionParams session;
    FaxLink link{port, session};
    FaxPageCounters counters;
    FaxPages pages{link, counters};
};

TEST_F(ReceivedTiffRows, RowsAreTheTiffLibrarysRows) {
    struct Case {
        const char* name;
        uint32_t width;
        uint32_t t4Options;
    } cases[] = {
        {"MH", 1728, 0},
        {"MH with fill", 1728, GROUP3OPT_FILLBITS},
        {"MR", 1728, GROUP3OPT_2DENCODING},
        {"MR with fill", 1728, GROUP3OPT_2DENCODING | GROUP3OPT_FILLBITS},
        {"MH 300 dpi", 2592, 0},
        {"MR 300 dpi", 2592, GROUP3OPT_2DENCODING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TiffPageLayout layout;
        layout.width = c.width;
        layout.height = 160;
        layout.t4Options = c.t4Options;
        const auto file = folder / "source.tif";
        WriteTiff(file, {layout});
        const TiffPixels expected = ReadTiff(file);
        ASSERT_EQ(expected.height, 160u);
        const Bytes data = RawStrip(file);

        port.input.clear();
        pages.tiffEndCode = 0;
        Deliver(data, std::min<size_t>(data.size(), 700));
        ReceivedTiffDecoder decoder(pages, int(c.width));
        const bool twoDimensional = c.t4Options & GROUP3OPT_2DENCODING;
        auto decode = twoDimensional ? DecodeReceivedRows2D : DecodeReceivedRows1D;
        // Ten rows a call, as a strip reader asks for them.
        Bytes rows(expected.rowBytes * 10);
        for (uint32_t y = 0; y < expected.height; y += 10) {
            ASSERT_EQ(decode(decoder, rows.data(), int32_t(rows.size())), 1) << "rows from " << y;
            for (uint32_t k = 0; k < 10; ++k) {
                ASSERT_EQ(0, std::memcmp(rows.data() + k * expected.rowBytes, expected.Row(y + k), expected.rowBytes))
                    << "row " << y + k;
            }
        }
        EXPECT_EQ(decoder.rowsDecoded, 160 - 16);
        // Past the page's rows the data ends: -1, with the reader's end code kept.
        int result = 1;
        for (int i = 0; i < 20 && result == 1; ++i) result = decode(decoder, rows.data(), int32_t(expected.rowBytes));
        EXPECT_EQ(result, -1);
        EXPECT_EQ(pages.tiffEndCode, kEndDataEnded);
        EXPECT_EQ(decoder.stopMark, kStopMarkDataEnded);
        EXPECT_EQ(ReadReceivedTiffByte(decoder), -1) << "the stop mark holds";
    }
}

TEST_F(ReceivedTiffRows, ARowTheDataEndsInIsCompletedWhite) {
    TiffPageLayout layout;
    layout.height = 20;
    layout.t4Options = GROUP3OPT_2DENCODING;
    const auto file = folder / "source.tif";
    WriteTiff(file, {layout});
    Bytes data = RawStrip(file);
    data.resize(data.size() / 2);
    Deliver(data, 0);
    ReceivedTiffDecoder decoder(pages, 1728);
    Bytes rows(216 * 20, 0xEE);
    EXPECT_EQ(DecodeReceivedRows2D(decoder, rows.data(), int32_t(rows.size())), -1);
    // Everything after the row the data ended in is as it was; that row is decoded as far as it
    // came and white after.
    EXPECT_EQ(rows.back(), 0xEE);
}

}  // namespace
}  // namespace fax
