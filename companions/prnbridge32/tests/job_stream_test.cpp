/*
 * Feeds small hand-written job streams to the raster reader and checks the rows and the status
 * that come back. Reader puts the magic line in front of a body, starts the reader on it and opens
 * the first page; a test then calls Fetch once for each row it expects. Later tests run damaged
 * streams to the job end and send random rows through JobStreamWriter and back.
 */
#include "companions/prnbridge32/job_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "companions/prnbridge32/job_stream_writer.h"

namespace prnbridge32 {
namespace {

// A reader over `body` (the bytes behind the magic), the whole of it in its first block.
struct Reader {
    // The last argument, 14, is the length of the magic line, so reading starts at the first byte
    // of body. The reader works on the buffer of data itself, so data must stay unchanged while
    // rows are fetched.
    explicit Reader(const std::string& body) : data("MovraFaxBegin\n" + body) {
        StartReader(r, nullptr, reinterpret_cast<const uint8_t*>(data.data()), data.size(), 14);
        StartPage(r);
    }
    std::vector<uint8_t> Fetch(size_t length = 8) {
        // Filled with 0xEE first, so that a zero in the result was written by the reader and an
        // untouched byte shows.
        std::vector<uint8_t> row(length, 0xEE);
        FetchRasterRow(r, row.data(), row.size());
        return row;
    }
    std::string data;
    RasterReader r;
};

TEST(JobStreamReader, PackBitsRowsDecodeAsTheFormatSays) {
    // In the first case 0x02 copies the next 3 bytes and 0xFE, which is -2, repeats 0x44 three
    // times; the last 2 of the 8 bytes are cleared. 0x80 does nothing, and 0x81, or -127, asks for
    // 128 copies, of which the row takes 8.
    struct Case {
        const char* name;
        std::string data;
        std::vector<uint8_t> row;
    } cases[] = {
        {"literal and run", std::string("\x02\x41\x42\x43\xFE\x44", 6), {0x41, 0x42, 0x43, 0x44, 0x44, 0x44, 0, 0}},
        {"no-op control", std::string("\x80\x00\x41", 3), {0x41, 0, 0, 0, 0, 0, 0, 0}},
        {"longest run", std::string("\x81\x7F", 2), std::vector<uint8_t>(8, 0x7F)},
    };
    for (const Case& c : cases) {
        Reader reader("\x1b*b2M\x1b*b" + std::to_string(c.data.size()) + "W" + c.data);
        EXPECT_EQ(reader.Fetch(), c.row) << c.name;
        EXPECT_EQ(reader.r.status, kRowsFlowing) << c.name;
    }
}

TEST(JobStreamReader, RowMoveDeliversBlankRowsBeforeTheDataRow) {
    Reader reader("\x1b*p300Y\x1b*b3WABC");
    for (int i = 0; i < 300; ++i) ASSERT_EQ(reader.Fetch(3), std::vector<uint8_t>(3, 0)) << "row " << i;
    EXPECT_EQ(reader.Fetch(3), (std::vector<uint8_t>{'A', 'B', 'C'}));
    EXPECT_EQ(reader.r.rowIndex, 301u);
}

TEST(JobStreamReader, FormFeedBeforeAnyRowIsSkippedAndOneAfterRowsEndsThePage) {
    Reader reader("\f\f\x1b*b1WA\f");
    EXPECT_EQ(reader.Fetch(1), std::vector<uint8_t>{'A'});
    EXPECT_EQ(reader.Fetch(1), std::vector<uint8_t>{0xEE}) << "the page end leaves the row as it was";
    EXPECT_EQ(reader.r.status, kPageEnd);
}

TEST(JobStreamReader, EndOfDataEndsThePageAndThenTheJob) {
    Reader reader("\x1b*b1WA");
    reader.Fetch(1);
    reader.Fetch(1);
    EXPECT_EQ(reader.r.status, kPageEndDue);
    reader.Fetch(1);
    EXPECT_EQ(reader.r.status, kJobEnd);
}

// Damaged and oversized streams: each ends in a bounded number of fetches with the job end, and
// nothing is written outside the row buffer (the sanitizer build checks the latter).
TEST(JobStreamReader, DamagedAndOversizedStreamsEndBoundedWithoutWritingPastTheRow) {
    std::string longRun;
    // 400 bytes, as many as the b400W below announces, which unpack to 200 * 128 = 25600 bytes.
    for (int i = 0; i < 200; ++i) longRun += "\x81\x55";
    struct Case {
        const char* name;
        std::string body;
    } cases[] = {
        {"column offset far past the row, colour depth", "\x1b*c24C\x1b*p65535X\x1b*b5WABCDE"},
        {"raw row longer than the row buffer", "\x1b*b20000W" + std::string(20000, 'x')},
        {"PackBits runs past the row buffer", "\x1b*p16380X\x1b*b2M\x1b*b400W" + longRun},
        {"row count beyond the data", "\x1b*b65535Wabc"},
        {"number wrapping at 16 bits", "\x1b*b70000W" + std::string(10, 'y')},
        {"row moves adding up past any page", [] {
             std::string s;
             for (int i = 0; i < 2000; ++i) s += "\x1b*p+65535Y";
             return s + "\x1b*b1WA";
         }()},
        {"ESC without star", "\x1b\x1b\x1bq\x1b*zzz\x1b*"},
        {"PackBits control at the end", "\x1b*b2M\x1b*b1W\x05"},
        {"only form feeds", std::string(5000, '\f')},
        {"negative row move", "\x1b*b1WA\x1b*p-5Y\x1b*b1WB"},
    };
    std::vector<uint8_t> row(kRowBufferBytes);
    for (const Case& c : cases) {
        Reader reader(c.body);
        int fetches = 0;
        // The cap turns a stream that never ends into a failed check instead of a hang.
        while (reader.r.status != kJobEnd && fetches < 300000) {
            // A finished page has to be followed by StartPage before the next fetch; the
            // comparison relies on the order of the status values.
            if (reader.r.status >= kPageEnd) StartPage(reader.r);
            FetchRasterRow(reader.r, row.data(), row.size());
            ++fetches;
        }
        EXPECT_EQ(reader.r.status, kJobEnd) << c.name;
        EXPECT_LE(reader.r.targetRow, kMaxTargetRow) << c.name;
    }
}

TEST(JobStreamWriter, PackBitsRoundTripsThroughTheReader) {
    std::mt19937 random(7);
    for (int trial = 0; trial < 200; ++trial) {
        std::vector<uint8_t> data(1 + random() % 1728);
        const int runs = static_cast<int>(random() % 3);
        // Random bytes, alternating stretches of 37 equal bytes, or zeros throughout, so the
        // packing meets data without runs, with several and with one.
        for (size_t i = 0; i < data.size(); ++i) data[i] = runs == 0 ? random() : runs == 1 ? (i / 37) & 1 ? 0xFF : 0 : 0;
        JobStreamWriter w;
        w.StartPage(8, 196);
        w.Row(0, data.data(), data.size());
        // The writer's Begin is not called, because Reader supplies the magic line itself.
        Reader reader(w.Take());
        std::vector<uint8_t> row = reader.Fetch(data.size());
        ASSERT_EQ(row, data) << "trial " << trial;
    }
}

}  // namespace
}  // namespace prnbridge32
