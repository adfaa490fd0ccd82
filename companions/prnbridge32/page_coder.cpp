#include "companions/prnbridge32/page_coder.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "kxcore32/documents/fax_tiff_header.h"

namespace prnbridge32 {
namespace {

constexpr uint8_t kPageLead[8] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80};
constexpr uint8_t kPageTail[8] = {0x00, 0x08, 0x80, 0x00, 0x08, 0x80, 0x00, 0x08};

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
    const bool ok = WriteAll(job, job.writeBehind, job.waiting);
    job.waiting = 0;
    return ok;
}

void Buffer(PrintJobState& job, const uint8_t* data, size_t size) {
    std::memcpy(job.writeBehind + job.waiting, data, size);
    job.waiting += size;
}

void CodeLine(PrintJobState& job, const uint8_t* row) {
    uint8_t* end = job.cod1(row, static_cast<int32_t>(kFaxRowBytes), job.writeBehind + job.waiting, 0);
    job.waiting = static_cast<size_t>(end - job.writeBehind);
}

void ToErrorRow(const uint8_t* row, int16_t* errorRow) {
    for (size_t x = 0; x < kFaxRowPixels; ++x) errorRow[x] = row[x];
}

}  // namespace

void DitherGrayRow(int16_t* current, int16_t* next, bool spread, uint8_t* bits) {
    std::memset(bits, 0, kFaxRowBytes);
    for (size_t x = 0; x < kFaxRowPixels; ++x) {
        const int g = current[x];
        bool light;
        int error;
        if (g < 0) {
            light = false, error = 0;
        } else if (g > 255) {
            light = true, error = 0;
        } else if (g > 128) {
            light = true, error = g - 255;
        } else {
            light = false, error = g;
        }
        if (light) bits[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7));
        if (x < kFaxRowPixels - 1) current[x + 1] = static_cast<int16_t>(current[x + 1] + error * 7 / 16);
        if (spread) {
            if (x > 0) next[x - 1] = static_cast<int16_t>(next[x - 1] + error * 3 / 16);
            next[x] = static_cast<int16_t>(next[x] + error * 5 / 16);
            if (x < kFaxRowPixels - 1) next[x + 1] = static_cast<int16_t>(next[x + 1] + error / 16);
        }
    }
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
        std::memset(job.writeBehind, 0, FAX_TIFF_FIRST_IFD);
        job.waiting = FAX_TIFF_FIRST_IFD;
        job.pageCount = 1;
    } else {
        job.pageStarts[job.pageCount] = job.dataEnd;
        ++job.pageCount;
    }
    const int page = job.pageCount - 1;

    FetchRasterRow(r, job.coderRow, sizeof job.coderRow);
    if (r.depth == 0) r.depth = 1;
    job.fine = r.resolution >= 150;
    const uint16_t limit = job.fullPage ? 1 : 0;
    if (r.depth >= 24) {
        job.error = "colour pages are not taken by this printer";
        return kCoderFailed;
    }

    uint32_t lines = 0;
    Buffer(job, kPageLead, sizeof kPageLead);
    if (r.status <= limit) {
        if (r.depth == 1) {
            while (lines < kMaxPageLines) {
                CodeLine(job, job.coderRow);
                ++lines;
                if (r.status > limit) break;
                if (job.waiting > kWriteOutAbove && !WriteOut(job)) return kCoderFailed;
                FetchRasterRow(r, job.coderRow, kFaxRowBytes);
            }
        } else {
            int16_t* current = job.errorRows[0];
            int16_t* next = job.errorRows[1];
            uint8_t bits[kFaxRowBytes];
            ToErrorRow(job.coderRow, next);
            while (lines < kMaxPageLines) {
                std::swap(current, next);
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
        static constexpr uint8_t kWhite[kFaxRowBytes] = {};
        for (int i = 0; i < (job.fine ? 20 : 10); ++i) {
            if (job.waiting > kWriteOutAbove && !WriteOut(job)) return kCoderFailed;
            CodeLine(job, kWhite);
            ++lines;
        }
    }
    Buffer(job, kPageTail, sizeof kPageTail);
    if (!WriteOut(job)) return kCoderFailed;
    job.pageStarts[page + 1] = job.dataEnd;
    job.lineCounts[page] = static_cast<uint16_t>(lines);
    return job.pageCount >= kMaxPages ? int{kJobEnd} : int{r.status};
}

bool WriteTiffDirectories(PrintJobState& job) {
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
        if (!WriteAll(job, reinterpret_cast<const uint8_t*>(&block), sizeof block)) return false;
    }
    kxcore32::FaxTiffPageValues firstValues;
    FaxTiffHeader header = kxcore32::MakeFaxTiffHeader(firstValues);
    header.firstIfd = first;
    std::memset(header.description, 0, sizeof header.description);
    std::memcpy(header.description, job.title, sizeof job.title - 1);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&header);
    for (size_t done = 0; done < FAX_TIFF_FIRST_IFD;) {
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
