/*
 * Stores received pages in one multi-page TIFF while their bytes arrive, and keeps its page
 * directories in step. A file is created, a page is begun in the counters, buffered data are
 * appended, and the finished page is dropped, recompressed or corrected. All of it rests on
 * pageOffsets: entry i is where page i's directory stands, with its strip right behind, and the
 * entry after the last page is the end of the data. The file is opened and closed again within
 * each operation. A failure here sets the session result and returns -1.
 */
#include "kxdrv32/fax/received_fax_writer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include <tiff.h>

#include "kxcore32/kxcore32.h"
#include "kxdrv32/fax/coded_page_writer.h"
#include "kxdrv32/fax/colour_page_receiver.h"
#include "kxdrv32/fax/hdlc_coding.h"
#include "kxdrv32/fax/page_line_coder.h"
#include "kxdrv32/fax/row_routines.h"
#include "platform/gdi/memory_blocks.h"

namespace fax {
namespace {

// Received files are created one at a time, so two lines never choose the same name.
std::mutex gCreateLock;

constexpr int kColourResolution = 15;  // resolution codes above it are colour pages
// Either flag sends a finished page down the two-dimensional branches of FinishReceivedPage.
constexpr uint32_t kSessionTwoDimensional = kSessionMr | kSession300x300;
// A page with 3 lines or fewer is deleted when it is finished; one with 4 stays.
constexpr int kTooSmallPageLines = 3;
constexpr size_t kCorrectionFlushBytes = 4096;


bool IsColour(int32_t resolution) { return resolution > kColourResolution; }

// What one page's directory says.
struct PageDirectory {
    uint32_t offset;      // of the directory; the strip follows it
    uint32_t stripBytes;
    uint32_t lines;
    uint32_t next;        // the next page's directory, 0 for the last page
    uint16_t index, total;
    int32_t resolution;
    uint32_t flags;
    int32_t coding;       // StoredPageCoding
};

// A colour page's coding and photometric interpretation as stored: the received JPEG data in
// the CIELab of colour fax (ITU-T encoded: TIFF's ITULAB), or the page recompressed.
struct ColourCoding {
    uint32_t compression, photometric;
};

// The photometric value has to match the way the samples were coded, or a reader shows false
// colours. A page kept as received takes the default case. A page of one sample is plain grey in
// all four cases.
ColourCoding ColourCodingOf(int32_t coding, bool threeSamples) {
    const uint32_t plain = threeSamples ? uint32_t{PHOTOMETRIC_RGB} : uint32_t{PHOTOMETRIC_MINISBLACK};
    switch (coding) {
        case kStoredPackBits: return {COMPRESSION_PACKBITS, plain};
        case kStoredLzw: return {COMPRESSION_LZW, plain};
        case kStoredJpeg: return {COMPRESSION_JPEG, threeSamples ? uint32_t{PHOTOMETRIC_YCBCR} : plain};
        default: return {COMPRESSION_JPEG, threeSamples ? uint32_t{PHOTOMETRIC_ITULAB} : plain};
    }
}

// The page's directory with its entries in ascending tag order, as TIFF asks.
FaxTiffPageBlock MakeDirectory(const PageDirectory& d) {
    const bool colour = IsColour(d.resolution);
    const bool square300 = d.resolution == 4;
    const bool fine = d.resolution != 0;
    // A directory can be written before any row is counted, and a height of 0 would make the page
    // unreadable, so a generous height stands in until the real count is known.
    const uint32_t lines = d.lines ? d.lines : colour ? 6000u : fine ? 20000u : 10000u;
    const uint32_t strip = d.offset + kPageDirectoryBytes;
    const uint32_t xAt = d.offset + offsetof(FaxTiffPageBlock, xResolution);
    // The two resolutions do not fit in an entry's value field, so the entries point at copies
    // inside this same block. These are offsets in the file and depend on where the directory is
    // placed.
    const uint32_t yAt = d.offset + offsetof(FaxTiffPageBlock, yResolution);
    // Two 16-bit values share the field, the index in the low half: the second page of three gives
    // 1 + 3 * 65536 = 196609.
    const uint32_t pageNumber = uint32_t{d.index} | (uint32_t{d.total} << 16);
    FaxTiffPageBlock block{};
    block.entryCount = FAX_TIFF_ENTRY_COUNT;
    if (colour) {
        const bool threeSamples = (d.resolution & 0x20) != 0;
        const ColourCoding coding = ColourCodingOf(d.coding, threeSamples);
        // The page is one strip, and the rows-per-strip value of 0xFFFFFFFF lets it hold any
        // number of rows. This table has tag 284 where the other has 292, so both come to 16
        // entries and a directory takes the same room for either kind of page.
        const TiffDirEntry entries[FAX_TIFF_ENTRY_COUNT] = {
            {254, TIFF_TYPE_LONG, 1, 0},
            {256, TIFF_TYPE_LONG, 1, 1728},
            {257, TIFF_TYPE_LONG, 1, lines},
            {258, TIFF_TYPE_SHORT, 1, 8},
            {259, TIFF_TYPE_SHORT, 1, coding.compression},
            {262, TIFF_TYPE_SHORT, 1, coding.photometric},
            {266, TIFF_TYPE_SHORT, 1, 1},
            {273, TIFF_TYPE_LONG, 1, strip},
            {277, TIFF_TYPE_SHORT, 1, threeSamples ? 3u : 1u},
            {278, TIFF_TYPE_LONG, 1, 0xFFFFFFFFu},
            {279, TIFF_TYPE_LONG, 1, d.stripBytes},
            {282, TIFF_TYPE_RATIONAL, 1, xAt},
            {283, TIFF_TYPE_RATIONAL, 1, yAt},
            {284, TIFF_TYPE_SHORT, 1, 1},
            {296, TIFF_TYPE_SHORT, 1, 2},
            {297, TIFF_TYPE_SHORT, 2, pageNumber},
        };
        std::memcpy(block.entries, entries, sizeof entries);
    } else {
        // T4Options claims two-dimensional coding only; the data is stored as the remote sent
        // it, so nothing is said of its fill bits.
        const TiffDirEntry entries[FAX_TIFF_ENTRY_COUNT] = {
            {254, TIFF_TYPE_LONG, 1, 0},
            {256, TIFF_TYPE_LONG, 1, square300 ? 2592u : 1728u},
            {257, TIFF_TYPE_LONG, 1, lines},
            {258, TIFF_TYPE_SHORT, 1, 1},
            {259, TIFF_TYPE_SHORT, 1, 3},
            {262, TIFF_TYPE_SHORT, 1, 0},
            {266, TIFF_TYPE_SHORT, 1, 2},
            {273, TIFF_TYPE_LONG, 1, strip},
            {277, TIFF_TYPE_SHORT, 1, 1},
            {278, TIFF_TYPE_LONG, 1, lines},
            {279, TIFF_TYPE_LONG, 1, d.stripBytes},
            {282, TIFF_TYPE_RATIONAL, 1, xAt},
            {283, TIFF_TYPE_RATIONAL, 1, yAt},
            {292, TIFF_TYPE_LONG, 1, (d.flags & kSessionMr) ? 1u : 0u},
            {296, TIFF_TYPE_SHORT, 1, 2},
            {297, TIFF_TYPE_SHORT, 2, pageNumber},
        };
        std::memcpy(block.entries, entries, sizeof entries);
    }
    block.nextIfd = d.next;
    block.xResolution[0] = square300 ? 300 : 204;
    block.xResolution[1] = 1;
    // Vertical resolution is 98 for a normal page, 196 for a fine or colour one and 300 for the
    // square format, which is tested first because its code 4 also counts as fine.
    block.yResolution[0] = square300 ? 300 : (fine || colour) ? 196 : 98;
    block.yResolution[1] = 1;
    return block;
}

// Builds the values for page i from the counters. It reads pageOffsets[i + 1] as the end of the
// strip, so that entry must be up to date even for the last page.
PageDirectory DirectoryOf(const FaxPages& pages, int i) {
    const FaxPageCounters& c = pages.counters;
    PageDirectory d{};
    d.offset = uint32_t(c.pageOffsets[i]);
    const int32_t end = c.pageOffsets[i + 1];
    // If a directory took 200 bytes, offsets 1000 and 5200 would give a strip of 5200 - 1000 - 200
    // = 4000 bytes. An end that is not past the directory gives 0 rather than a huge unsigned
    // number.
    d.stripBytes = end > c.pageOffsets[i] + kPageDirectoryBytes ? uint32_t(end - c.pageOffsets[i] - kPageDirectoryBytes) : 0;
    d.lines = uint32_t(std::max(c.pageLineCounts[i], 0));
    d.next = i + 1 < c.documentPages ? uint32_t(c.pageOffsets[i + 1]) : 0;
    d.index = uint16_t(i);
    d.total = uint16_t(c.documentPages);
    d.resolution = pages.received.pageResolution[i];
    d.flags = pages.received.pageFlags[i];
    d.coding = pages.received.pageCoding[i];
    return d;
}

// A short write counts as a failure. Data may still sit in the stream's buffer after it, so
// callers also check fflush or fclose.
bool WriteAt(std::FILE* file, long offset, const void* data, size_t size) {
    return std::fseek(file, offset, SEEK_SET) == 0 && std::fwrite(data, 1, size, file) == size;
}

// The library's template of a fax TIFF's start, its description left empty.
FaxTiffHeader FileStart() {
    FaxTiffHeader header = kxcore32::MakeFaxTiffHeader(kxcore32::FaxTiffPageValues{});
    std::memset(header.description, 0, sizeof header.description);
    return header;
}

// Characters a received file's name must not hold become "-".
std::string SafeFileName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    // Only the part after the last slash is changed, so the folder stays as given: \"in?/a?b.tif\"
    // becomes \"in?/a-b.tif\".
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    std::string safe = path;
    for (size_t i = start; i < safe.size(); ++i) {
        if (std::strchr("><*?|\"'", safe[i])) safe[i] = '-';
    }
    return safe;
}

// Sets the result directly, over one that may be there already, and returns -1 so that callers can
// pass the failure on in one statement.
int FileFailed(FaxPages& pages, int32_t result) {
    pages.link.sessionResult = result;
    return -1;
}

}  // namespace

std::string NumberedName(const std::string& path, int n) {
    // LowerExtension only tells whether there is an extension; the text itself comes from the
    // path, so its case is kept: \"Fax.TIF\" with 2 becomes \"Fax (2).TIF\".
    std::string extension = LowerExtension(path).empty() ? std::string() : path.substr(path.find_last_of('.'));
    std::string stem = path.substr(0, path.size() - extension.size());
    return stem + " (" + std::to_string(n) + ")" + extension;
}

// One more try after 10 ms gets past a file that is unavailable for a moment. The caller gets null
// when both tries fail, and must close the file otherwise.
std::FILE* OpenWithRetry(const std::string& path, const char* mode) {
    std::FILE* file = std::fopen(path.c_str(), mode);
    if (!file) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        file = std::fopen(path.c_str(), mode);
    }
    return file;
}

int CreateReceivedFaxFile(FaxPages& pages) {
    std::lock_guard lock(gCreateLock);
    FaxPageCounters& c = pages.counters;
    std::string name = pages.calls.nextReceivedFileName ? pages.calls.nextReceivedFileName() : std::string();
    if (name.empty()) return FileFailed(pages, kResultFileCreate);
    name = SafeFileName(name);
    // "x" creates only a file that is not there: a fax already received under the name stays.
    std::FILE* file = nullptr;
    std::string chosen = name;
    for (int n = 2; n < 1000 && !file; ++n) {
        // The number runs one step ahead of the name being tried: the plain name is opened with n
        // at 2, \"name (2)\" with n at 3.
        file = std::fopen(chosen.c_str(), "wbx");
        if (!file) {
            // Any error other than an existing file would meet the next name as well, so the
            // search stops.
            if (errno != EEXIST) break;
            chosen = NumberedName(name, n);
        }
    }
    if (!file) {
        // receivedPath keeps its old value here, while currentSource names the file that could not
        // be made.
        pages.currentSource = name;
        return FileFailed(pages, kResultFileCreate);
    }
    pages.receivedPath = chosen;
    pages.currentSource = chosen;
    // A mark that cannot be set is logged, and the reception goes on without it.
    if (int error = 0; !pages.receivedMark.Hold(chosen, &error))
        PageLog(pages, "The received file is not marked as being written: %s", std::strerror(error));

    // documentPages is not reset here and has to be 0 already: BeginReceivedPage starts at
    // pageOffsets[documentPages], and entry 0 is the one that gets a value.
    std::memset(c.pageOffsets, 0, sizeof c.pageOffsets);
    std::memset(c.pageLineCounts, 0, sizeof c.pageLineCounts);
    c.pageDataBase = kReceivedFileHeaderBytes;
    c.pageOffsets[0] = kReceivedFileHeaderBytes;
    c.pageDataBytes = 0;
    c.pageBufferFill = 0;

    FaxTiffHeader header = FileStart();
    // A black and white file starts with the bare header, and its first directory comes with the
    // first directory rewrite. A colour file gets a provisional first directory at once, 6000
    // lines high.
    size_t bytes = kReceivedFileHeaderBytes;
    const int32_t resolution = pages.link.session.ResolutionCode;
    if (IsColour(resolution)) {
        PageDirectory first{};
        first.offset = kReceivedFileHeaderBytes;
        first.lines = 6000;
        first.total = 1;
        first.resolution = resolution;
        header.firstPage = MakeDirectory(first);
        bytes = sizeof header;
    }
    bool written = std::fwrite(&header, 1, bytes, file) == bytes;
    // fclose stands first in the condition so that the file is closed even after a failed write;
    // the other writers here use the same order.
    written = std::fclose(file) == 0 && written;
    if (!written) return FileFailed(pages, kResultFileCreate);
    return 0;
}

int BeginReceivedPage(FaxPages& pages) {
    FaxPageCounters& c = pages.counters;
    // The page's end goes into entry index + 1, so the check must come before any counter moves.
    if (c.documentPages >= kMaxReceivedPages) {
        PageLog(pages, "Too many pages in the received file");
        return FileFailed(pages, kResultFileWrite);
    }
    const int index = c.documentPages;
    ++c.documentPages;
    ++c.currentPage;
    // An empty page ends right behind its directory. Nothing is written to the file yet.
    c.pageOffsets[index + 1] = c.pageOffsets[index] + kPageDirectoryBytes;
    c.pageLineCounts[index] = 0;
    // Resolution, flags and coding are kept for each page because the directories are rewritten
    // later, when the session may already have other values.
    pages.received.pageResolution[index] = pages.link.session.ResolutionCode;
    pages.received.pageFlags[index] = pages.link.session.SessionFlags;
    pages.received.pageCoding[index] = kStoredAsReceived;
    c.pageLines = 0;
    c.pageBadLines = 0;
    c.runBadLines = 0;
    c.linesAtLastProgress = 0;
    c.bytesWithoutNewLine = 0;
    c.pageFlushPending = 0;
    c.pageBufferFill = 0;
    ReceivedStream& rx = pages.received;
    rx.zeroBytesOwed = 0;
    rx.frameBytesLeft = 0;
    rx.nextFrame = 0;
    rx.blockNumber = 0;
    // A set mark means a missing frame: all are missing until the reader clears them one by one.
    rx.frameMap.SetAll();
    rx.blockFilled = 0;
    rx.blockFrames = 0;
    rx.pprsInBlock = 0;
    rx.pageCorrected = 0;
    // The RCP frames of the page before ended its last block, not this page's first.
    pages.link.session.Ecm.RcpReceived = 0;
    // Drops what is left of a frame from the page before, so that it cannot run into this page's
    // first one.
    HdlcResetReceiver(pages.link.session.SoftHdlcRx);
    return 0;
}

// Writes the directories of all pages, since one more page changes the total in each of them and
// the link in the one before it. Without pages it only flushes. The caller keeps the file and
// closes it.
int WriteReceivedFileHeader(FaxPages& pages, std::FILE* file) {
    const FaxPageCounters& c = pages.counters;
    const int last = c.documentPages - 1;
    for (int i = 0; i <= last; ++i) {
        FaxTiffPageBlock block = MakeDirectory(DirectoryOf(pages, i));
        if (!WriteAt(file, c.pageOffsets[i], &block, sizeof block)) return -1;
    }
    return std::fflush(file) == 0 ? 0 : -1;
}

int RewriteReceivedFileHeader(FaxPages& pages) {
    std::FILE* file = OpenWithRetry(pages.receivedPath, "r+b");
    if (!file) return FileFailed(pages, kResultFileWrite);
    bool ok = WriteReceivedFileHeader(pages, file) == 0;
    ok = std::fclose(file) == 0 && ok;
    return ok ? 0 : FileFailed(pages, kResultFileWrite);
}

// Mode 0 appends the buffered bytes, mode 1 also rewrites the directories, and mode 2 just sets a
// flag: the reader does the mode 1 write when it next sees a new good line.
int WriteReceivedPageData(FaxPages& pages, int mode) {
    FaxPageCounters& c = pages.counters;
    if (mode == 2) {
        c.pageFlushPending = 1;
        return 0;
    }
    if (c.documentPages <= 0) return 0;
    std::FILE* file = OpenWithRetry(pages.receivedPath, "r+b");
    if (!file) return FileFailed(pages, kResultFileWrite);
    const int n = c.documentPages;
    // The end of the data is worked out afresh from the totals: the file header, n directories and
    // the data bytes of all pages. For a new page this leaves the place of its directory free in
    // front of its first data.
    c.pageOffsets[n] = kReceivedFileHeaderBytes + n * kPageDirectoryBytes + c.pageDataBytes;
    bool ok = c.pageBufferFill <= 0 ||
              WriteAt(file, c.pageOffsets[n], pages.pageBuffer.data(), size_t(c.pageBufferFill));
    c.pageLineCounts[n - 1] = std::max(c.pageLines, 0);
    // The totals move on and the buffer empties only if the bytes were taken; after a failed write
    // they still describe the data before it.
    if (ok) {
        c.pageDataBytes += std::max(c.pageBufferFill, 0);
        c.pageOffsets[n] += std::max(c.pageBufferFill, 0);
        c.pageBufferFill = 0;
    }
    if (ok && mode == 1) ok = WriteReceivedFileHeader(pages, file) == 0;
    ok = std::fclose(file) == 0 && ok;
    return ok ? 0 : FileFailed(pages, kResultFileWrite);
}

namespace {

// Where the data of the page in progress begin in the file.
int32_t PageDataStart(const FaxPageCounters& c) { return c.pageOffsets[c.documentPages - 1] + kPageDirectoryBytes; }

}  // namespace

// Fills the page with zero bytes up to the end of the block's last frame, so that frames lost at
// its end have a place which WriteReceivedEcmFrame can overwrite later.
int CompleteReceivedEcmBlock(FaxPages& pages, int block, int frames) {
    FaxPageCounters& c = pages.counters;
    if (c.documentPages <= 0) return 0;
    const int64_t frameSize = pages.link.session.Ecm.EcmFrameSize;
    // With 256 frames to a block and 256 bytes to a frame, block 1 and 10 frames want (256 + 10) *
    // 256 = 68096 bytes.
    const int64_t wanted = (int64_t(block) * kEcmFramesPerBlock + frames) * frameSize;
    const int n = c.documentPages;
    // pageDataBytes covers all pages, so the start of this page's data is taken off again; what
    // remains is this page's share in the file, plus the bytes still in the buffer.
    int64_t have = int64_t(kReceivedFileHeaderBytes) + n * kPageDirectoryBytes + c.pageDataBytes - PageDataStart(c) +
                   c.pageBufferFill;
    while (have < wanted) {
        // A buffer that is already full gives a room of 0 and is written out below before any
        // zeros go in.
        const int room = kPageBufferBytes - c.pageBufferFill;
        const int zeros = int(std::min<int64_t>(room, wanted - have));
        std::memset(pages.pageBuffer.data() + c.pageBufferFill, 0, size_t(zeros));
        c.pageBufferFill += zeros;
        have += zeros;
        if (c.pageBufferFill >= kPageBufferBytes && WriteReceivedPageData(pages, 0) != 0) return -1;
    }
    // Done even when no zeros were needed: the frames sent again are placed by pageOffsets, which
    // must count the buffered bytes too.
    return WriteReceivedPageData(pages, 1);
}

// Puts a frame that was sent again over its place in the file. The block must have been completed
// before, and no counter changes because the page does not grow.
int WriteReceivedEcmFrame(FaxPages& pages, int block, int frame, std::span<const uint8_t> data) {
    FaxPageCounters& c = pages.counters;
    if (c.documentPages <= 0) return 0;
    const int64_t frameSize = pages.link.session.Ecm.EcmFrameSize;
    const int64_t at = PageDataStart(c) + (int64_t(block) * kEcmFramesPerBlock + frame) * frameSize;
    // A longer frame is cut, or it would run into the place of the next one.
    const size_t size = std::min(data.size(), size_t(frameSize));
    // Only a frame whose place the block's data already hold: nothing may land beyond the page.
    if (at + int64_t(size) > c.pageOffsets[c.documentPages]) return FileFailed(pages, kResultFileWrite);
    std::FILE* file = OpenWithRetry(pages.receivedPath, "r+b");
    if (!file) return FileFailed(pages, kResultFileWrite);
    bool ok = WriteAt(file, long(at), data.data(), size);
    ok = std::fclose(file) == 0 && ok;
    return ok ? 0 : FileFailed(pages, kResultFileWrite);
}

int RecountReceivedPageLines(FaxPages& pages) {
    FaxPageCounters& c = pages.counters;
    if (c.documentPages <= 0) return 0;
    // The count reads the page back from the file, so buffered bytes must be there first.
    if (c.pageBufferFill > 0 && WriteReceivedPageData(pages, 0) != 0) return -1;
    const int32_t start = PageDataStart(c);
    const int32_t end = c.pageOffsets[c.documentPages];
    std::vector<uint8_t> data(size_t(std::max(end - start, 0)));
    std::FILE* file = OpenWithRetry(pages.receivedPath, "rb");
    if (!file) return FileFailed(pages, kResultFileWrite);
    bool ok = std::fseek(file, start, SEEK_SET) == 0 && std::fread(data.data(), 1, data.size(), file) == data.size();
    std::fclose(file);
    if (!ok) return FileFailed(pages, kResultFileWrite);
    // The line coder counts the rows as it did while the page came, now over the whole page.
    const int32_t mode = pages.transferMode;
    const int32_t rtc = pages.link.session.RtcDetected;
    // The transfer mode is changed just for this pass over stored data. RtcDetected keeps the
    // larger of the old and new values, so an end of page seen during reception is not lost.
    pages.transferMode = kTransferNone;
    c.pageLines = 0;
    c.pageBadLines = 0;
    TransferPageScanlines(pages, data.data(), int(data.size()));
    pages.transferMode = mode;
    pages.link.session.RtcDetected = std::max(rtc, pages.link.session.RtcDetected);
    PageLog(pages, "Page %d corrected: %d lines", c.documentPages, c.pageLines);
    return WriteReceivedPageData(pages, 1);
}

// Takes the last page out of the file and the counters. pageOffsets[index] is left in place, so
// the next page begins exactly where this one did.
int DiscardReceivedPage(FaxPages& pages) {
    FaxPageCounters& c = pages.counters;
    if (c.documentPages <= 0) return 0;
    const int index = c.documentPages - 1;
    const int32_t directory = c.pageOffsets[index];
    // The page's bytes must come off the total before its end offset is cleared in the next step.
    c.pageDataBytes -= std::max(c.pageOffsets[index + 1] - directory - kPageDirectoryBytes, 0);
    c.pageOffsets[index + 1] = 0;
    c.pageLineCounts[index] = 0;
    c.documentPages = index;
    c.currentPage = std::max(c.currentPage - 1, 0);
    c.pageBufferFill = 0;
    std::error_code error;
    std::filesystem::resize_file(pages.receivedPath, uintmax_t(directory), error);
    if (error) return FileFailed(pages, kResultFileWrite);
    // The page that is now last still links to the removed directory and the others give the old
    // total, so the directories are written again.
    return RewriteReceivedFileHeader(pages);
}

namespace {

// The page decoded again by the library (repaired as the line says) and coded anew: whole rows,
// EOLs on byte boundaries, and a return to control at its end.
int CorrectOneDimensionalPage(FaxPages& pages) {
    FaxPageCounters& c = pages.counters;
    const int index = c.documentPages - 1;
    HGLOBAL block = 0;
    // The page number counts from 1, so documentPages names the last page.
    const int64_t loaded = BlindFaxPageLoad(pages.receivedPath.c_str(), &block, c.documentPages, 1, 0,
                                            pages.settings.autoCorrection);
    // The low 32 bits carry the outcome: a negative value is an error, otherwise the low 15 bits
    // are the number of rows.
    const int32_t word = int32_t(loaded & 0xFFFFFFFF);
    const uint8_t* rows = block ? static_cast<const uint8_t*>(platform::GlobalLock(block)) : nullptr;
    if (word < 0 || !rows) {
        if (block) platform::GlobalFree(block);
        PageLog(pages, "Page correction: the page cannot be read (%d)", word);
        // A page that cannot be decoded stays as it was received, and this is not counted as a
        // failure.
        return 0;
    }
    const int rowCount = word & 0x7FFF;
    const bool fine = pages.received.pageResolution[index] != 0;

    std::FILE* file = OpenWithRetry(pages.receivedPath, "r+b");
    if (!file) {
        platform::GlobalFree(block);
        return FileFailed(pages, kResultFileWrite);
    }
    // The new strip is written over the old one. That works only for the last page, where a longer
    // strip has no page behind it to overwrite.
    const long start = c.pageOffsets[index] + kPageDirectoryBytes;
    bool ok = std::fseek(file, start, SEEK_SET) == 0;
    CodedPageWriter page;
    size_t written = 0;
    auto flush = [&] {
        std::vector<uint8_t>& bytes = page.Bytes();
        // After one failed write the later ones are skipped, but the buffer is still emptied.
        ok = ok && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        written += bytes.size();
        bytes.clear();
    };
    page.OpenPage();
    // The loaded rows are at fine spacing; a normal page keeps every second one.
    for (int y = fine ? 0 : 1; y < rowCount; y += fine ? 1 : 2) {
        // Of 10 loaded rows a normal page codes rows 1, 3, 5, 7 and 9, so 5 lines; a fine page
        // codes all 10.
        page.AddInvertedRow(rows + size_t(y) * kRowBytes);
        if (page.Bytes().size() > kCorrectionFlushBytes) flush();
    }
    const int kept = page.Rows();
    page.ClosePage();
    // This last flush must follow ClosePage, which adds the end of the page to the same buffer.
    flush();
    platform::GlobalFree(block);
    ok = std::fclose(file) == 0 && ok;
    if (!ok) return FileFailed(pages, kResultFileWrite);

    const int32_t oldBytes = c.pageOffsets[index + 1] - int32_t(start);
    c.pageOffsets[index + 1] = int32_t(start + long(written));
    // Only the difference is added: a strip that went from 9000 to 8200 bytes lowers the total by
    // 800. The next write is placed by this total.
    c.pageDataBytes += int32_t(written) - oldBytes;
    c.pageLineCounts[index] = kept;
    std::error_code error;
    // When the new strip is shorter, the rest of the old one is cut off, so the file ends where
    // the next page begins.
    std::filesystem::resize_file(pages.receivedPath, uintmax_t(c.pageOffsets[index + 1]), error);
    if (error) return FileFailed(pages, kResultFileWrite);
    return RewriteReceivedFileHeader(pages);
}

}  // namespace

// Works on the last page and goes by its stored line count, so its data must have been written
// with WriteReceivedPageData before. Of the steps here, only a failed recompression makes it
// return -1.
int FinishReceivedPage(FaxPages& pages) {
    FaxPageCounters& c = pages.counters;
    if (c.documentPages <= 0) return 0;
    const int index = c.documentPages - 1;
    if (c.pageLineCounts[index] <= kTooSmallPageLines) {
        DiscardReceivedPage(pages);
        PageLog(pages, "Page too small - deleted");
        return 0;
    }
    const uint32_t flags = pages.received.pageFlags[index];
    // Recompression needs all three: a colour page, the setting, and rows gathered for it.
    if ((flags & kSessionColour) && pages.settings.colorTiffRecompression && pages.received.recompressionRows > 0) {
        PageLog(pages, "Add recompression page");
        if (RecompressReceivedPage(pages) != 0) return -1;
    }
    const bool twoDimensional = (flags & kSessionTwoDimensional) != 0;
    if (!pages.settings.correctionInpFaxPage) {
        // With correction off, a two-dimensional page still has its preview loaded, where that
        // call is set, and the directories are written again.
        if (twoDimensional) {
            if (pages.calls.loadTiffPreview) pages.calls.loadTiffPreview();
            RewriteReceivedFileHeader(pages);
        }
        return 0;
    }
    // Correction decodes and recodes black and white rows, so a colour page is finished at this
    // point.
    if (IsColour(pages.received.pageResolution[index])) return 0;
    PageLog(pages, "StartPageCorrection");
    if (twoDimensional) {
        // A two-dimensional page is loaded and saved again by the bitmap page path.
        if (pages.calls.rewriteBitmapPage) pages.calls.rewriteBitmapPage();
        PageLog(pages, "StopPageCorrection 2D");
        return 0;
    }
    CorrectOneDimensionalPage(pages);
    PageLog(pages, "StopPageCorrection");
    return 0;
}

}  // namespace fax
