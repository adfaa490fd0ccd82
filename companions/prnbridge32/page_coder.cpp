/*
 * Codes the pages of one print job into a TIFF file, one CodeFaxPage call per page until it
 * returns kJobEnd or more, after which WriteTiffDirectories runs once. The calls share one
 * PrintJobState: coded lines gather in writeBehind, and dataEnd counts the bytes that reached the
 * file, so offsets may be taken from it only when nothing is waiting. Bilevel and dithered gray
 * rows go through the cod1 coder, colour pages through libtiff in memory. Zeros hold the place of
 * the file header until the directories are written and their position is known.
 */
#include "companions/prnbridge32/page_coder.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <tiffio.h>

#include <new>

#include "kxcore32/documents/fax_tiff_header.h"

namespace prnbridge32 {
namespace {

// The lead and the tail frame the coded lines of a bilevel or gray page; colour pages get neither.
constexpr uint8_t kPageLead[8] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80};
constexpr uint8_t kPageTail[8] = {0x00, 0x08, 0x80, 0x00, 0x08, 0x80, 0x00, 0x08};

// Handles short writes by going on from where the last one stopped. dataEnd grows by what was
// really written, so it stays equal to the file position even after a failure part way.
bool WriteAll(PrintJobState& job, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t put = write(job.outputFd, data, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            job.error = std::string("cannot write the fax file: ") + std::strerror(put < 0 ? errno : ENOSPC);
            return false;
        }
        data += put;
        size -= static_cast<size_t>(put);
        job.dataEnd += static_cast<uint32_t>(put);
    }
    return true;
}

bool WriteOut(PrintJobState& job) {
    // The count is cleared even when the write fails: the waiting bytes are then lost, and the
    // callers give up the job.
    const bool ok = WriteAll(job, job.writeBehind, job.waiting);
    job.waiting = 0;
    return ok;
}

// Has no bounds check. Callers write out once more than 2048 bytes wait, which leaves at least
// 1024 of the 3072 for what comes next.
void Buffer(PrintJobState& job, const uint8_t* data, size_t size) {
    std::memcpy(job.writeBehind + job.waiting, data, size);
    job.waiting += size;
}

void CodeLine(PrintJobState& job, const uint8_t* row) {
    // cod1 writes straight into the free part of the buffer and returns the end of its output,
    // from which the new count of waiting bytes follows.
    uint8_t* end = job.cod1(row, static_cast<int32_t>(kFaxRowBytes), job.writeBehind + job.waiting, 0);
    job.waiting = static_cast<size_t>(end - job.writeBehind);
}

// The compression the stream's selector asks for: PackBits, JPEG at three qualities, JPEG at the
// current quality, or LZW.
void ChooseColourCompression(PrintJobState& job, uint32_t selector) {
    // PackBits and LZW keep this value; the JPEG cases replace it.
    job.colourPhotometric = PHOTOMETRIC_RGB;
    switch (selector) {
        case 1: job.colourCompression = COMPRESSION_PACKBITS; break;
        case 3: case 4: case 5:
            job.colourCompression = COMPRESSION_JPEG;
            job.colourPhotometric = PHOTOMETRIC_YCBCR;
            job.jpegQuality = selector == 3 ? 30 : selector == 4 ? 75 : 99;
            break;
        // The rows are RGB: a JPEG page is YCbCr; labelling RGB samples as CIELab would show
        // other colours.
        case 6:
            // jpegQuality is left alone, so it is 75 or what an earlier page chose: selector 3 on
            // one page and 6 on the next gives 30 for both.
            job.colourCompression = COMPRESSION_JPEG;
            job.colourPhotometric = PHOTOMETRIC_YCBCR;
            break;
        default: job.colourCompression = COMPRESSION_LZW; break;
    }
}

// Takes over from CodeFaxPage with the page's first row already in coderRow. Rows are collected in
// the bitmap first because libtiff needs the final line count before it encodes.
int CodeColourPage(PrintJobState& job, int page, uint16_t limit) {
    RasterReader& r = job.reader;
    ChooseColourCompression(job, r.colourSelector);
    // Must come before the page start is taken, as dataEnd leaves out waiting bytes. On the first
    // page this writes the zeros that hold the header's place.
    if (!WriteOut(job)) return kCoderFailed;
    job.pageStarts[page] = job.dataEnd;
    if (job.colourBitmap.empty()) {
        try {
            // 6000 rows of 5184 bytes, about 31 MB, allocated at the first colour page and reused.
            // Rows left from an earlier page do no harm, as only the first `lines` rows are
            // encoded.
            job.colourBitmap.assign(static_cast<size_t>(kColourPageRows) * kColourRowBytes, 0);
        } catch (const std::bad_alloc&) {
            job.error = "no memory for a colour page";
            return kCoderFailed;
        }
    }
    uint32_t lines = 0;
    while (lines < kColourPageRows) {
        // The row is copied before the status is tested, so the row that arrived with the ending
        // status is kept and a colour page has at least one line.
        std::memcpy(&job.colourBitmap[lines * kColourRowBytes], job.coderRow, kColourRowBytes);
        ++lines;
        if (r.status > limit) break;
        FetchRasterRow(r, job.coderRow, kColourRowBytes);
    }
    if (!job.fullPage) {
        while (r.status < kPageEnd) {
            // Jumps over the gap to the next row due: with rowIndex 100 and targetRow 500,
            // rowIndex becomes 499.
            if (r.rowIndex + 1 < r.targetRow) r.rowIndex = r.targetRow - 1;
            FetchRasterRow(r, job.coderRow, kColourRowBytes);
        }
        const uint32_t white = job.fine ? 20 : 10;
        // The white margin is added whole or not at all: with 20 rows, a page of 5979 lines gets
        // it and one of 5980 does not.
        if (lines + white < kColourPageRows) {
            std::memset(&job.colourBitmap[lines * kColourRowBytes], 0xFF, white * kColourRowBytes);
            lines += white;
        }
    }
    if (!WriteColourPage(job, lines)) return kCoderFailed;
    // A compression other than 0 is what marks the page as colour for WriteTiffDirectories.
    job.pageCompressions[page] = job.colourCompression;
    job.pagePhotometrics[page] = job.colourPhotometric;
    // The end of this page is stored as the start of the next, so the data size is the difference
    // of two neighbours. The arrays have 258 entries, so this also fits for page 256.
    job.pageStarts[page + 1] = job.dataEnd;
    job.lineCounts[page] = static_cast<uint16_t>(lines);
    return job.pageCount >= kMaxPages ? int{kJobEnd} : int{r.status};
}

// A TIFF in memory, for libtiff to encode a colour page into.
struct MemoryFile {
    std::vector<uint8_t> bytes;
    size_t position = 0;
};

tsize_t MemoryRead(thandle_t h, tdata_t buffer, tsize_t size) {
    auto* m = static_cast<MemoryFile*>(h);
    // A position at or past the end reads 0 bytes.
    const size_t n = m->position < m->bytes.size() ? std::min(static_cast<size_t>(size), m->bytes.size() - m->position) : 0;
    std::memcpy(buffer, m->bytes.data() + m->position, n);
    m->position += n;
    return static_cast<tsize_t>(n);
}

tsize_t MemoryWrite(thandle_t h, tdata_t buffer, tsize_t size) {
    auto* m = static_cast<MemoryFile*>(h);
    // Grows the file only when the write passes its end; libtiff also seeks back to patch bytes it
    // wrote before. A gap left by a seek past the end is filled with zeros.
    if (m->position + static_cast<size_t>(size) > m->bytes.size()) m->bytes.resize(m->position + static_cast<size_t>(size));
    std::memcpy(m->bytes.data() + m->position, buffer, static_cast<size_t>(size));
    m->position += static_cast<size_t>(size);
    return size;
}

toff_t MemorySeek(thandle_t h, toff_t offset, int whence) {
    auto* m = static_cast<MemoryFile*>(h);
    const toff_t base = whence == SEEK_CUR ? m->position : whence == SEEK_END ? m->bytes.size() : 0;
    // The offset type is unsigned, so a negative relative offset arrives wrapped round and the
    // addition wraps it back.
    m->position = static_cast<size_t>(base + offset);
    return m->position;
}

// Nothing is released here: the MemoryFile belongs to the caller and must outlive the handle, so
// its bytes can be opened again after TIFFClose.
int MemoryClose(thandle_t) { return 0; }
toff_t MemorySize(thandle_t h) { return static_cast<MemoryFile*>(h)->bytes.size(); }
// Returning 0 says mapping is not available, so libtiff reads through MemoryRead.
int MemoryMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void MemoryUnmap(thandle_t, tdata_t, toff_t) {}

TIFF* OpenMemoryTiff(MemoryFile& file, const char* mode) {
    return TIFFClientOpen("colour page", mode, &file, MemoryRead, MemoryWrite, MemorySeek, MemoryClose, MemorySize,
                          MemoryMap, MemoryUnmap);
}

// Widens the samples to signed 16 bits, because the spread error can take them below 0 or above
// 255.
void ToErrorRow(const uint8_t* row, int16_t* errorRow) {
    for (size_t x = 0; x < kFaxRowPixels; ++x) errorRow[x] = row[x];
}

}  // namespace

// Encodes into a one-strip TIFF in memory, opens that again to find where the strip lies, and
// copies just the strip to the output.
bool WriteColourPage(PrintJobState& job, uint32_t lines) {
    MemoryFile file;
    TIFF* tif = OpenMemoryTiff(file, "w");
    if (!tif) {
        job.error = "libtiff cannot start a colour page";
        return false;
    }
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(kFaxRowPixels));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, lines);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, job.colourCompression);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, job.colourPhotometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    // All rows in one strip: the check after reading back and the single strip offset in the
    // page's directory both depend on it.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, lines);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, 200.0f);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, 200.0f);
    if (job.colourCompression == COMPRESSION_JPEG) {
        // The JPEG tags exist only once the compression is set to JPEG, so they must follow it.
        TIFFSetField(tif, TIFFTAG_JPEGQUALITY, job.jpegQuality);
        // Lets libtiff take RGB rows and convert them to YCbCr itself.
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        // The page's directory has no room for shared tables: each strip carries its own.
        TIFFSetField(tif, TIFFTAG_JPEGTABLESMODE, 0);
    }
    bool ok = true;
    for (uint32_t y = 0; ok && y < lines; ++y)
        ok = TIFFWriteScanline(tif, &job.colourBitmap[y * kColourRowBytes], y, 0) >= 0;
    // Flushing here brings out write errors while they can still be seen, since TIFFClose returns
    // nothing.
    ok = ok && TIFFFlush(tif);
    TIFFClose(tif);
    if (!ok) {
        job.error = "libtiff cannot encode a colour page";
        return false;
    }
    // Only the page's data goes into the document: its directory is written with the others.
    file.position = 0;
    TIFF* back = OpenMemoryTiff(file, "r");
    uint64_t* offsets = nullptr;
    uint64_t* counts = nullptr;
    ok = back && TIFFNumberOfStrips(back) == 1 && TIFFGetField(back, TIFFTAG_STRIPOFFSETS, &offsets) &&
         TIFFGetField(back, TIFFTAG_STRIPBYTECOUNTS, &counts) && offsets[0] + counts[0] <= file.bytes.size();
    // Copied before TIFFClose, because the two arrays belong to the handle.
    const uint64_t offset = ok ? offsets[0] : 0, count = ok ? counts[0] : 0;
    if (back) TIFFClose(back);
    if (!ok) {
        job.error = "libtiff wrote a colour page it cannot read back";
        return false;
    }
    // Goes past the write-behind buffer, which CodeColourPage has emptied beforehand; otherwise
    // the page data would land ahead of waiting bytes.
    return WriteAll(job, file.bytes.data() + offset, static_cast<size_t>(count));
}

// Floyd-Steinberg error diffusion, left to right. A sample of 100 becomes black with error 100,
// giving 43 to the right neighbour and 18, 31 and 6 to the three pixels below; division drops the
// fractions. Both rows are changed, so `next` must already hold its samples.
void DitherGrayRow(int16_t* current, int16_t* next, bool spread, uint8_t* bits) {
    std::memset(bits, 0, kFaxRowBytes);
    for (size_t x = 0; x < kFaxRowPixels; ++x) {
        const int g = current[x];
        bool light;
        int error;
        if (g < 0) {
            // Samples pushed out of 0 to 255 pass on no error, which keeps the sums from growing
            // along the row.
            light = false, error = 0;
        } else if (g > 255) {
            light = true, error = 0;
        } else if (g > 128) {
            light = true, error = g - 255;
        } else {
            light = false, error = g;
        }
        // The leftmost pixel is the top bit: x = 10 sets 0x20 in byte 1.
        if (light) bits[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7));
        if (x < kFaxRowPixels - 1) current[x + 1] = static_cast<int16_t>(current[x + 1] + error * 7 / 16);
        if (spread) {
            if (x > 0) next[x - 1] = static_cast<int16_t>(next[x - 1] + error * 3 / 16);
            next[x] = static_cast<int16_t>(next[x] + error * 5 / 16);
            if (x < kFaxRowPixels - 1) next[x + 1] = static_cast<int16_t>(next[x + 1] + error / 16);
        }
    }
    // Light pixels were set above, but the coder's rows have 1 for black. The 1728 pixels fill the
    // 216 bytes exactly, so no padding bits are flipped.
    for (size_t i = 0; i < kFaxRowBytes; ++i) bits[i] = static_cast<uint8_t>(~bits[i]);
}

int CodeFaxPage(PrintJobState& job) {
    RasterReader& r = job.reader;
    StartPage(r);
    if (job.pageCount >= kMaxPages) return kJobEnd;
    if (job.pageCount == 0) {
        std::fill(std::begin(job.pageStarts), std::end(job.pageStarts), 0u);
        std::fill(std::begin(job.lineCounts), std::end(job.lineCounts), uint16_t{0});
        job.pageStarts[0] = FAX_TIFF_FIRST_IFD;
        // Zeros fill the header's place so that page data starts behind it; WriteTiffDirectories
        // overwrites them.
        std::memset(job.writeBehind, 0, FAX_TIFF_FIRST_IFD);
        job.waiting = FAX_TIFF_FIRST_IFD;
        job.pageCount = 1;
    } else {
        // Correct because each successful page ends with nothing waiting.
        job.pageStarts[job.pageCount] = job.dataEnd;
        ++job.pageCount;
    }
    const int page = job.pageCount - 1;

    // Fetched at the full buffer size, since the depth is looked at only afterwards.
    FetchRasterRow(r, job.coderRow, sizeof job.coderRow);
    if (r.depth == 0) r.depth = 1;
    job.fine = r.resolution >= 150;
    // The page's rows end when the status exceeds this limit: a full page goes on through status
    // 1, a shortened one stops there.
    const uint16_t limit = job.fullPage ? 1 : 0;
    if (r.depth >= 24) return CodeColourPage(job, page, limit);

    uint32_t lines = 0;
    Buffer(job, kPageLead, sizeof kPageLead);
    if (r.status <= limit) {
        if (r.depth == 1) {
            while (lines < kMaxPageLines) {
                CodeLine(job, job.coderRow);
                ++lines;
                if (r.status > limit) break;
                // Tested after the break, so the last line stays in the buffer and goes out
                // together with the tail.
                if (job.waiting > kWriteOutAbove && !WriteOut(job)) return kCoderFailed;
                FetchRasterRow(r, job.coderRow, kFaxRowBytes);
            }
        } else {
            int16_t* current = job.errorRows[0];
            int16_t* next = job.errorRows[1];
            uint8_t bits[kFaxRowBytes];
            // The first row goes into `next` because the loop begins with a swap.
            ToErrorRow(job.coderRow, next);
            while (lines < kMaxPageLines) {
                std::swap(current, next);
                // Gray works one row ahead, because dithering the current row adds error to the
                // following one. A following row that arrives with an ending status receives no
                // error and is not coded.
                FetchRasterRow(r, job.coderRow, kFaxRowPixels);
                ToErrorRow(job.coderRow, next);
                DitherGrayRow(current, next, r.status <= limit, bits);
                CodeLine(job, bits);
                ++lines;
                if (r.status > limit) break;
                if (job.waiting > kWriteOutAbove && !WriteOut(job)) return kCoderFailed;
            }
        }
    }
    if (!job.fullPage) {
        uint8_t discarded[kFaxRowBytes];
        // Rows still due are blank or already coded: skip them without delivering each.
        while (r.status < kPageEnd) {
            if (r.rowIndex + 1 < r.targetRow) r.rowIndex = r.targetRow - 1;
            FetchRasterRow(r, discarded, sizeof discarded);
        }
        // Zero bits are white. The margin is 20 lines on a fine page and 10 otherwise; with 32767
        // lines at most before it, the count still fits 16 bits.
        static constexpr uint8_t kWhite[kFaxRowBytes] = {};
        for (int i = 0; i < (job.fine ? 20 : 10); ++i) {
            if (job.waiting > kWriteOutAbove && !WriteOut(job)) return kCoderFailed;
            CodeLine(job, kWhite);
            ++lines;
        }
    }
    Buffer(job, kPageTail, sizeof kPageTail);
    // Written out before the end offset is taken, so that dataEnd includes the tail.
    if (!WriteOut(job)) return kCoderFailed;
    job.pageStarts[page + 1] = job.dataEnd;
    job.lineCounts[page] = static_cast<uint16_t>(lines);
    return job.pageCount >= kMaxPages ? int{kJobEnd} : int{r.status};
}

bool WriteTiffDirectories(PrintJobState& job) {
    // Kept apart because WriteAll moves dataEnd. Blocks have one fixed size, so each next offset
    // is known in advance: block 2 lies two block sizes behind `first`, and the last page's link
    // is 0.
    const uint32_t first = job.dataEnd;
    for (int i = 0; i < job.pageCount; ++i) {
        const uint32_t blockOffset = first + FAX_TIFF_PAGE_BLOCK_BYTES * static_cast<uint32_t>(i);
        kxcore32::FaxTiffPageValues values;
        values.lines = job.lineCounts[i];
        values.stripBytes = job.pageStarts[i + 1] - job.pageStarts[i];
        values.fine = job.fine;
        values.pageIndex = static_cast<uint16_t>(i);
        values.pageTotal = static_cast<uint16_t>(job.pageCount);
        values.nextIfd = i + 1 < job.pageCount ? blockOffset + FAX_TIFF_PAGE_BLOCK_BYTES : 0;
        FaxTiffPageBlock block = kxcore32::MakeFaxTiffPageBlock(blockOffset, values);
        block.entries[kFaxTiffStripOffsets].value = job.pageStarts[i];
        // These changes address entries by their fixed slots, so they must be made before the sort
        // below moves them.
        if (job.pageCompressions[i] != 0) {
            block.entries[kFaxTiffBitsPerSample].value = 8;
            block.entries[kFaxTiffCompression].value = job.pageCompressions[i];
            block.entries[kFaxTiffPhotometric].value = job.pagePhotometrics[i];
            block.entries[kFaxTiffSamplesPerPixel].value = 3;
            // The largest value means the whole image is one strip.
            block.entries[kFaxTiffRowsPerStrip].value = 0xFFFFFFFFu;
            block.entries[kFaxTiffFillOrder].value = 1;
            // The T.4 options mean nothing for a colour page, so their slot is reused. The new tag
            // number is lower, and TIFF wants entries in ascending order, hence the sort.
            block.entries[kFaxTiffT4Options] = TiffDirEntry{284, TIFF_TYPE_SHORT, 1, 1};  // PlanarConfiguration
        }
        kxcore32::SortFaxTiffEntries(block);
        if (!WriteAll(job, reinterpret_cast<const uint8_t*>(&block), sizeof block)) return false;
    }
    kxcore32::FaxTiffPageValues firstValues;
    FaxTiffHeader header = kxcore32::MakeFaxTiffHeader(firstValues);
    header.firstIfd = first;
    std::memset(header.description, 0, sizeof header.description);
    // At most 79 bytes are copied over a cleared field, so the description stays terminated.
    std::memcpy(header.description, job.title, sizeof job.title - 1);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&header);
    for (size_t done = 0; done < FAX_TIFF_FIRST_IFD;) {
        // pwrite uses its own offset and leaves the file position and dataEnd as they are. The
        // header goes last, once every directory is in place.
        const ssize_t put = pwrite(job.outputFd, bytes + done, FAX_TIFF_FIRST_IFD - done, static_cast<off_t>(done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            job.error = std::string("cannot write the fax file header: ") + std::strerror(put < 0 ? errno : EIO);
            return false;
        }
        done += static_cast<size_t>(put);
    }
    return true;
}

}  // namespace prnbridge32
