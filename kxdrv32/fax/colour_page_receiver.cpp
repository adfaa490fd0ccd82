/*
 * Receives a colour fax page, decoding its JPEG data while error correction frames still arrive,
 * and can replace it with a recompressed copy. ReceiveColourPage lets the decoder pull bytes
 * through ReceivedJpegStream, which reads them back from the received file and runs the line
 * reader when none are ready. If recompression is set, the decoded rows go to a temporary TIFF.
 * RecompressReceivedPage then puts that file's single strip in place of the page's data; it must
 * run while the page is still the last in the received file. The two share recompressionRows, set
 * above zero only once the temporary file is written.
 */
#include "kxdrv32/fax/colour_page_receiver.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <tiffio.h>

#include "kxcore32/tiffpdf/colour_fax_jpeg.h"
#include "kxcore32/tiffpdf/jpeg_header.h"
#include "kxdrv32/fax/fax_results.h"
#include "kxcore32/tiffpdf/lab_samples.h"
#include "kxdrv32/fax/received_fax_writer.h"

namespace fax {
namespace {

using kxcore32::ColourJpegReader;
using kxcore32::kJpegPageDpi;

constexpr int kMaxColourRows = 6000;
constexpr int kFewestRows = 3;  // a page of fewer decoded rows is no page

// The current page is the last one counted, so documentPages must be at least 1. Its data starts
// after the room kept for its directory.
int32_t PageDataStart(const FaxPageCounters& c) { return c.pageOffsets[c.documentPages - 1] + kPageDirectoryBytes; }

// The page's bytes for the decoder, read back from the received file as far as its error
// correction frames are whole there; while they are not, the reader takes the next byte off the
// line (and with it the block exchanges), which goes into the file.
class ReceivedJpegStream {
public:
    explicit ReceivedJpegStream(FaxPages& pages) : pages_(pages) {}
    ~ReceivedJpegStream() {
        if (file_) std::fclose(file_);
    }

    // Gives the decoder bytes that are whole in the file, at most `capacity` of them, and 0 at the
    // end. When none are ready it reads the line byte by byte and drops the value, since the byte
    // reaches the decoder through the file. After the line's end the loop goes round again, so the
    // last stored bytes are handed out before the 0.
    size_t Pull(uint8_t* buffer, size_t capacity) {
        for (;;) {
            const int64_t whole = WholeBytes();
            if (whole > consumed_) return Read(buffer, size_t(std::min<int64_t>(int64_t(capacity), whole - consumed_)));
            if (ended_) return 0;
            const int r = ReadReceivedPageByte(pages_);
            // Values from 0 to 255 are data. Anything else ends the reading, and 256 or more means
            // that the page's block exchange is done.
            if (r >= 0 && r <= 255) continue;
            ended_ = true;
            endCode_ = r;
            // What is still in the page buffer goes into the file for the decoder.
            if (r >= 256 && WriteReceivedPageData(pages_, 0) != 0) endCode_ = kSessionEndedByRemote;
        }
    }

    // Reads on until the reader's end code when the decoder stopped first.
    int Drain() {
        // The decoder no longer wants these bytes, but the line has to be followed to the page's
        // end to learn its end code.
        while (!ended_) {
            const int r = ReadReceivedPageByte(pages_);
            if (r >= 0 && r <= 255) continue;
            ended_ = true;
            endCode_ = r;
        }
        return endCode_;
    }

    bool Failed() const { return !file_ok_; }

private:
    // Bytes of the page in the file that no frame sent again can change any more.
    int64_t WholeBytes() const {
        const FaxPageCounters& c = pages_.counters;
        const int64_t stored = int64_t(c.pageOffsets[c.documentPages]) - PageDataStart(c);
        // A page that ended with its block exchange done is whole.
        if (ended_ && endCode_ >= 256) return stored;
        // Only the frames before the first missing one count. With 256-byte frames, frame 3
        // missing and 1000 bytes stored, 3 * 256 = 768 bytes are whole; with 512 stored it is 512.
        const int64_t frames = int64_t(FirstMissingFrameNumber(pages_)) * pages_.link.session.Ecm.EcmFrameSize;
        return std::min(stored, frames);
    }

    size_t Read(uint8_t* buffer, size_t bytes) {
        if (!file_) {
            file_ = OpenWithRetry(pages_.receivedPath, "rb");
            // Unbuffered: a read-ahead buffer would keep frames from before they were sent again.
            if (file_) std::setvbuf(file_, nullptr, _IONBF, 0);
        }
        const long at = long(PageDataStart(pages_.counters) + consumed_);
        // The bytes were already counted as whole, so a short read is a failure of the file and
        // not the end of the page.
        if (!file_ || std::fseek(file_, at, SEEK_SET) != 0 || std::fread(buffer, 1, bytes, file_) != bytes) {
            file_ok_ = false;
            ended_ = true;
            if (endCode_ >= 0 && endCode_ < 256) endCode_ = 0;
            return 0;
        }
        consumed_ += int64_t(bytes);
        return bytes;
    }

    FaxPages& pages_;
    std::FILE* file_ = nullptr;
    int64_t consumed_ = 0;
    bool ended_ = false;
    bool file_ok_ = true;
    int endCode_ = 0;
};

const char* CodingName(int32_t coding) {
    switch (coding) {
        case kStoredPackBits: return "PACKBITS";
        case kStoredLzw: return "LZW";
        default: return "JPEG YCbCr";
    }
}

// A setting other than PackBits or LZW means JPEG. The 0 that turns recompression off is tested in
// ReceiveColourPage.
int32_t StoredCodingOf(int32_t setting) {
    return setting == kStoredPackBits || setting == kStoredLzw ? setting : kStoredJpeg;
}

// The decoded page in the recompression file: one strip of `rows` rows, RGB or grey.
bool WriteRecompressionFile(FaxPages& pages, const std::vector<uint8_t>& rows, int width, int rowCount, int samples,
                            int quality) {
    const std::string path = RecompressionFilePath(pages);
    const int32_t coding = StoredCodingOf(pages.settings.colorTiffRecompression);
    if (coding == kStoredJpeg) PageLog(pages, "Page recompression: l=%d, JPEG YCbCr, jq=%d", rowCount, quality);
    else PageLog(pages, "Page recompression: l=%d, %s", rowCount, CodingName(coding));
    // A folder that cannot be made shows up as a failed TIFFOpen below.
    std::error_code ignored;
    std::filesystem::create_directories(pages.settings.tempFolder, ignored);
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif) {
        PageLog(pages, "Page recompression failed: %s cannot be written", path.c_str());
        return false;
    }
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(rowCount));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    // One strip holds the whole page, because RecompressReceivedPage copies strip 0 and nothing
    // else.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(rowCount));
    TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(kJpegPageDpi));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(kJpegPageDpi));
    const bool colour = samples == 3;
    if (coding == kStoredJpeg) {
        // The compression is set first: libtiff knows the JPEG quality, colour mode and tables
        // tags only once its JPEG codec is chosen.
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, colour ? PHOTOMETRIC_YCBCR : PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tif, TIFFTAG_JPEGQUALITY, quality);
        // The rows are handed over as RGB, and libtiff's JPEG codec turns them into YCbCr.
        if (colour) TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        // The page's directory has no room for shared tables: the strip carries its own.
        TIFFSetField(tif, TIFFTAG_JPEGTABLESMODE, 0);
    } else {
        TIFFSetField(tif, TIFFTAG_COMPRESSION, coding == kStoredPackBits ? COMPRESSION_PACKBITS : COMPRESSION_LZW);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, colour ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    }
    const size_t rowBytes = size_t(width) * size_t(samples);
    bool ok = true;
    for (int y = 0; y < rowCount && ok; ++y) {
        ok = TIFFWriteScanline(tif, const_cast<uint8_t*>(rows.data() + size_t(y) * rowBytes), uint32_t(y), 0) == 1;
    }
    TIFFClose(tif);
    if (!ok) {
        PageLog(pages, "Page recompression failed: the rows cannot be coded");
        std::remove(path.c_str());
    }
    return ok;
}

}  // namespace

std::string RecompressionFilePath(const FaxPages& pages) {
    char name[32];
    std::snprintf(name, sizeof name, "tmpfax%02d.tif", int(pages.settings.lineNumber));
    return pages.settings.tempFolder + name;
}

int ReceiveColourPage(FaxPages& pages) {
    FaxPageCounters& c = pages.counters;
    ReceivedStream& rx = pages.received;
    // Cleared first, so that a page that fails does not leave an earlier page's row count for
    // RecompressReceivedPage.
    rx.recompressionRows = 0;
    pages.tiffEndCode = 0;
    c.pageLines = 0;
    c.pageBadLines = 0;
    PageLog(pages, "Getting color page is started");
    ReceivedJpegStream stream(pages);
    ColourJpegReader reader([&stream](uint8_t* buffer, size_t capacity) { return stream.Pull(buffer, capacity); });
    auto undecodable = [&](const char* why) {
        PageLog(pages, "* TIFFJPEG Error: %s", why);
        pages.link.sessionResult = kResultCoding;
        return kSessionEndedByRemote;
    };
    auto fileFailed = [&] {
        pages.link.sessionResult = kResultFileWrite;
        return kSessionEndedByRemote;
    };
    // A file failure reaches the decoder as missing data, so the stream is asked which of the two
    // results to store.
    if (!reader.Start()) return stream.Failed() ? fileFailed() : undecodable(reader.Error().c_str());
    // The height limit also bounds the row buffer below: 1728 RGB pixels take 5184 bytes a row, so
    // 6000 rows take 31104000.
    if (reader.Width() <= 0 || reader.Height() < 1 || reader.Height() > kMaxColourRows)
        return undecodable("the page's size is out of range");
    const int width = reader.Width(), samples = reader.Samples();
    const size_t rowBytes = size_t(width) * size_t(samples);
    // The decoded rows are kept only for the recompressed page.
    const bool recompress = pages.settings.colorTiffRecompression != 0;
    std::vector<uint8_t> rows(recompress ? rowBytes * size_t(reader.Height()) : 0);
    std::vector<uint8_t> row(rowBytes);
    PageLog(pages, "Tiff is initialized");
    int r;
    // Colour rows kept come out as RGB straight from the decoder.
    auto readRow = [&] {
        // pageLines counts the rows before this one, so it is also the index of the row to fill.
        uint8_t* out = recompress ? rows.data() + size_t(c.pageLines) * rowBytes : nullptr;
        if (out && samples == 3) return reader.ReadRgbRow(out);
        const int got = reader.ReadRow(row.data());
        if (got == 1 && out) kxcore32::LightnessRowToGrey(row.data(), out, width);
        return got;
    };
    // A row is counted only if the reader's data had not ended when it came back.
    while ((r = readRow()) == 1 && !reader.DataEnded()) {
        ++c.pageLines;
        if (pages.calls.drawReceivedLines) pages.calls.drawReceivedLines();
    }
    // A decoding error is only logged: with 3 rows or more the page still counts, with the rows
    // decoded so far.
    if (r < 0) PageLog(pages, "* TIFFJPEG Error: %s", reader.Error().c_str());
    PageLog(pages, "Getting color page is stopped: %d from %d lines", c.pageLines, reader.Height());
    if (stream.Failed()) return fileFailed();
    if (c.pageLines < kFewestRows) return undecodable("fewer than 3 rows of the page could be decoded");
    const int end = stream.Drain();
    // Only a page whose block exchange was completed is recompressed. If the file cannot be
    // written, recompressionRows stays 0 and the page is left as received.
    if (end >= 256 && recompress &&
        WriteRecompressionFile(pages, rows, width, c.pageLines, samples, kxcore32::JpegQualityEstimate(reader.FirstQuantizer())))
        rx.recompressionRows = c.pageLines;
    return end;
}

// Returns 0 when there is nothing to replace or the page stays as received, -1 with the result
// stored when writing fails, and otherwise what rewriting the header gives.
int RecompressReceivedPage(FaxPages& pages) {
    FaxPageCounters& c = pages.counters;
    ReceivedStream& rx = pages.received;
    if (c.documentPages <= 0 || rx.recompressionRows <= 0) return 0;
    // Cleared at once, so a second call for the same page does nothing.
    rx.recompressionRows = 0;
    const std::string path = RecompressionFilePath(pages);
    std::vector<uint8_t> strip;
    if (TIFF* tif = TIFFOpen(path.c_str(), "r")) {
        // The strip is taken still coded, ready to serve as page data. A partial read counts as
        // none.
        const uint64_t bytes = TIFFGetStrileByteCount(tif, 0);
        strip.resize(size_t(bytes));
        if (bytes == 0 || TIFFReadRawStrip(tif, 0, strip.data(), tmsize_t(bytes)) != tmsize_t(bytes)) strip.clear();
        TIFFClose(tif);
    }
    std::remove(path.c_str());
    if (strip.empty()) {
        PageLog(pages, "Page recompression failed: the page stays as received");
        return 0;
    }
    const int index = c.documentPages - 1;
    const int32_t start = PageDataStart(c);
    const int32_t stored = c.pageOffsets[index + 1];
    // With the data starting at 1000, a strip of 5000 bytes ends at 6000. If the received page
    // ended at 4000 the file grows by 2000; if it ended at 9000 it shrinks by 3000.
    const int32_t end = start + int32_t(strip.size());
    std::FILE* file = OpenWithRetry(pages.receivedPath, "r+b");
    std::error_code error;
    // A page that grows gets its room on the disk before the page as received is overwritten:
    // a full disk leaves the received page whole.
    if (file && end > stored && posix_fallocate(fileno(file), stored, end - stored) != 0) {
        std::fclose(file);
        // Room that was granted in part is cut off again, so the file ends where the counters say.
        std::filesystem::resize_file(pages.receivedPath, uintmax_t(stored), error);
        PageLog(pages, "Page recompression failed: the page stays as received");
        return 0;
    }
    bool ok = file && std::fseek(file, start, SEEK_SET) == 0 &&
              std::fwrite(strip.data(), 1, strip.size(), file) == strip.size();
    // fclose writes out what is still buffered, so its failure counts too, and the file's size is
    // set only after it.
    if (file) ok = std::fclose(file) == 0 && ok;
    // After a shorter strip, the tail of the page as received is cut off here.
    if (ok) std::filesystem::resize_file(pages.receivedPath, uintmax_t(end), error);
    // By now the received page may be partly overwritten, so this is an error and not a return to
    // the page as received.
    if (!ok || error) {
        pages.link.sessionResult = kResultFileWrite;
        return -1;
    }
    // The difference needs the old end, so it is taken before the offset is replaced.
    c.pageDataBytes += end - c.pageOffsets[index + 1];
    c.pageOffsets[index + 1] = end;
    // The coding comes from the setting and not from the temporary file, so the setting must not
    // change between the two steps.
    rx.pageCoding[index] = StoredCodingOf(pages.settings.colorTiffRecompression);
    return RewriteReceivedFileHeader(pages);
}

}  // namespace fax
