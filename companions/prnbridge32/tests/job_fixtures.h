// Streams made at test time and the converter's output read back through libtiff.
#pragma once

#include <fcntl.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "companions/prnbridge32/job_stream_writer.h"
#include "companions/prnbridge32/page_coder.h"
#include "companions/prnbridge32/print_job.h"
#include "kxcore32/kxcore32.h"

namespace prnbridge32::testing {

// One bilevel page: rows of 216 bytes, 1 black.
using BitPage = std::vector<std::vector<uint8_t>>;

// A fill of 0x00 gives a white row and 0xFF a black one.
inline std::vector<uint8_t> Row(uint8_t fill) { return std::vector<uint8_t>(kFaxRowBytes, fill); }

// A stream of bilevel pages; a form feed after each page but the last unless `finalFormFeed`.
inline std::string BilevelStream(const std::vector<BitPage>& pages, int resolution = 196, bool finalFormFeed = false) {
    JobStreamWriter w;
    w.Begin();
    for (size_t p = 0; p < pages.size(); ++p) {
        w.StartPage(1, resolution);
        // Row numbers start again at 0 on each page.
        for (size_t r = 0; r < pages[p].size(); ++r) w.Row(static_cast<uint32_t>(r), pages[p][r].data(), pages[p][r].size());
        // Two pages give one page break, or two with `finalFormFeed`.
        if (p + 1 < pages.size() || finalFormFeed) w.PageBreak();
    }
    return w.Take();
}

struct TiffPage {
    // The zeros remain where libtiff finds no value for a tag.
    uint32_t width = 0, height = 0;
    float yResolution = 0;
    uint16_t compression = 0;
    std::vector<std::vector<uint8_t>> rows;  // 1 black, as libtiff gives min-is-white rows
};

// `tiff` is filled only if the coding and the directories succeeded; otherwise `error` may say
// why. `tiffError` concerns the reading back alone.
struct CodedJob {
    int lastResult = 0;
    int pages = 0;
    std::vector<uint16_t> lines;
    std::string error;
    std::vector<TiffPage> tiff;
    std::string tiffError;
};

inline std::vector<TiffPage> ReadTiff(const std::string& path, std::string* error) {
    std::vector<TiffPage> pages;
    // This setting holds for the whole process, not just for this file.
    TIFFSetWarningHandler(nullptr);
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif) {
        *error = "libtiff cannot open " + path;
        return pages;
    }
    // TIFFOpen has already loaded the first directory, so the body runs before the first advance.
    do {
        TiffPage page;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &page.width);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &page.height);
        TIFFGetField(tif, TIFFTAG_YRESOLUTION, &page.yResolution);
        TIFFGetField(tif, TIFFTAG_COMPRESSION, &page.compression);
        // Sized anew for each page, since a colour row is longer than a bilevel one.
        std::vector<uint8_t> line(static_cast<size_t>(TIFFScanlineSize(tif)));
        for (uint32_t y = 0; y < page.height; ++y) {
            if (TIFFReadScanline(tif, line.data(), y) < 0) {
                *error = "libtiff cannot read row " + std::to_string(y);
                // Ends only this page: it keeps fewer rows than `height`, and the following pages
                // are still read.
                break;
            }
            page.rows.push_back(line);
        }
        pages.push_back(std::move(page));
    } while (TIFFReadDirectory(tif));
    TIFFClose(tif);
    return pages;
}

// Runs the coder over `stream` (with its magic) into a file, as the converter does.
inline CodedJob CodeStream(const std::string& stream, bool fullPage, const std::string& file) {
    CodedJob result;
    auto job = std::make_unique<PrintJobState>();
    // The coder is linked in directly here, where the converter binds it from the loaded library.
    job->cod1 = &cod1;
    job->fullPage = fullPage;
    // The file is emptied because the coder's offsets count from 0.
    job->outputFd = open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    StartReaderOnBytes(job->reader, stream);
    int r;
    int calls = 0;
    // The limit of 1000 calls keeps a test from hanging if the end is never reported; `lastResult`
    // is then below kJobEnd.
    do r = CodeFaxPage(*job);
    while (r < kJobEnd && ++calls < 1000);
    result.lastResult = r;
    result.pages = job->pageCount;
    // The arrays are larger than the job, so just the entries of opened pages are taken.
    result.lines.assign(job->lineCounts, job->lineCounts + job->pageCount);
    if (r < kCoderFailed && WriteTiffDirectories(*job)) {
        // Closed before the file is opened again by its path for reading.
        close(job->outputFd);
        result.tiff = ReadTiff(file, &result.tiffError);
    } else {
        close(job->outputFd);
    }
    result.error = job->error;
    return result;
}

}  // namespace prnbridge32::testing
