// rastertomovrafax: the fax printer's CUPS filter. It reads the pages CUPS rendered as raster
// (1-bit black or 8-bit gray at a fax resolution) and writes the job stream the print-job
// converter reads. Blank rows are skipped with row moves; the last row of a page is always
// written, so the page keeps its full length.
#include <cups/raster.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "companions/prnbridge32/job_stream_writer.h"
#include "companions/prnbridge32/page_coder.h"

namespace {

constexpr size_t kSkipPiece = 65536;

bool Flush(prnbridge32::JobStreamWriter& writer) {
    const std::string bytes = writer.Take();
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
}

// The page's colour space as the number the raster file holds.
uint32_t ColourSpace(const cups_page_header2_t& header) {
    uint32_t space = 0;
    static_assert(sizeof header.cupsColorSpace == sizeof space);
    std::memcpy(&space, &header.cupsColorSpace, sizeof space);
    return space;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6 || argc > 7) {
        std::fprintf(stderr, "Usage: %s job-id user title copies options [file]\n", argv[0]);
        return 1;
    }
    const int input = argc == 7 ? open(argv[6], O_RDONLY | O_CLOEXEC) : 0;
    if (input < 0) {
        std::fprintf(stderr, "ERROR: cannot open %s: %s\n", argv[6], std::strerror(errno));
        return 1;
    }
    cups_raster_t* raster = cupsRasterOpen(input, CUPS_RASTER_READ);
    if (!raster) {
        std::fprintf(stderr, "ERROR: the job holds no raster pages\n");
        return 1;
    }
    prnbridge32::JobStreamWriter writer;
    writer.Begin();
    cups_page_header2_t header;
    int pages = 0;
    std::vector<uint8_t> line, row;
    while (cupsRasterReadHeader2(raster, &header)) {
        const bool bilevel = header.cupsBitsPerPixel == 1;
        if (!bilevel && header.cupsBitsPerPixel != 8) {
            std::fprintf(stderr, "ERROR: the fax printer takes 1-bit or 8-bit gray pages, not %u bits a pixel\n",
                         header.cupsBitsPerPixel);
            cupsRasterClose(raster);
            return 1;
        }
        // The job's header is the printing user's: its row length must be its width's.
        if (header.cupsBytesPerLine != (uint64_t{header.cupsWidth} * header.cupsBitsPerPixel + 7) / 8) {
            std::fprintf(stderr, "ERROR: page %d says its rows are %u bytes, not the %u pixels of its width\n",
                         pages + 1, header.cupsBytesPerLine, header.cupsWidth);
            cupsRasterClose(raster);
            return 1;
        }
        if (pages > 0) writer.PageBreak();
        ++pages;
        std::fprintf(stderr, "PAGE: %d 1\n", pages);
        // 1-bit rows go as they are, 1 black; 8-bit rows with 255 white. The colour space is the
        // file's number, which need not be one of the enumeration's.
        const uint32_t space = ColourSpace(header);
        const bool inverted = bilevel ? space == CUPS_CSPACE_W || space == CUPS_CSPACE_SW : space == CUPS_CSPACE_K;
        const uint8_t blank = bilevel ? 0 : 0xFF;
        writer.StartPage(bilevel ? 1 : 8, static_cast<int>(header.HWResolution[1]));
        const size_t width = std::min<size_t>(header.cupsBytesPerLine,
                                              bilevel ? prnbridge32::kFaxRowBytes : prnbridge32::kFaxRowPixels);
        const uint32_t height = std::min<uint32_t>(header.cupsHeight, prnbridge32::kMaxPageLines);
        // Only a fax row's width of each row is kept: the rest is read in pieces and dropped, so a
        // page that says its rows are gigabytes wide costs no more memory than a fax page.
        line.resize(std::min<size_t>(header.cupsBytesPerLine, kSkipPiece));
        for (uint32_t y = 0; y < header.cupsHeight; ++y) {
            row.resize(width);
            bool read = cupsRasterReadPixels(raster, row.data(), static_cast<unsigned>(width)) == width;
            for (size_t left = header.cupsBytesPerLine - width; read && left > 0;) {
                const auto piece = static_cast<unsigned>(std::min(left, line.size()));
                read = cupsRasterReadPixels(raster, line.data(), piece) == piece;
                left -= piece;
            }
            if (!read) {
                std::fprintf(stderr, "ERROR: page %d ends early\n", pages);
                cupsRasterClose(raster);
                return 1;
            }
            if (y >= height) continue;
            if (inverted)
                for (uint8_t& b : row) b = static_cast<uint8_t>(~b);
            if (y + 1 < height && std::all_of(row.begin(), row.end(), [blank](uint8_t b) { return b == blank; })) continue;
            writer.Row(y, row.data(), row.size());
            if (!Flush(writer)) {
                std::fprintf(stderr, "ERROR: cannot write the job stream\n");
                return 1;
            }
        }
    }
    cupsRasterClose(raster);
    if (pages == 0) {
        std::fprintf(stderr, "ERROR: the job holds no pages\n");
        return 1;
    }
    if (!Flush(writer) || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "ERROR: cannot write the job stream\n");
        return 1;
    }
    return 0;
}
