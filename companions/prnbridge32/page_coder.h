// The fax page coder: pages of the job stream coded line by line into the output file (bilevel
// rows as T.4 one-dimensional lines through the core library's coder, 8-bit gray rows dithered
// first), and the TIFF directories of every page written behind the page data.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "companions/prnbridge32/job_stream.h"

namespace prnbridge32 {

using Cod1Fn = uint8_t*(const uint8_t* line, int32_t byteCount, uint8_t* out, int32_t minBits);

inline constexpr int kMaxPages = 256;
inline constexpr int kMaxPageLines = 32767;
inline constexpr size_t kFaxRowBytes = 216;
inline constexpr size_t kFaxRowPixels = 1728;
inline constexpr size_t kWriteBehindBytes = 3072;
inline constexpr size_t kWriteOutAbove = 2048;
inline constexpr uint32_t kColourPageRows = 6000;
inline constexpr size_t kColourRowBytes = kFaxRowPixels * 3;

// CodeFaxPage results beyond the reader's statuses.
enum : int { kCoderFailed = 10 };

struct PrintJobState {
    Cod1Fn* cod1 = nullptr;
    int outputFd = -1;
    bool fullPage = true;
    char title[80] = {};  // the job title as the document's description (Windows-1251)

    int pageCount = 0;
    uint32_t dataEnd = 0;
    uint32_t pageStarts[kMaxPages + 2] = {};
    uint16_t lineCounts[kMaxPages + 2] = {};
    // Each page's directory says what its data is: 0 for a bilevel page, else the colour page's
    // compression and photometric codes.
    uint16_t pageCompressions[kMaxPages + 2] = {};
    uint16_t pagePhotometrics[kMaxPages + 2] = {};
    bool fine = false;

    // Colour pages: the TIFF compression and photometric codes and the JPEG quality of the page
    // being coded, and its rows (kept for the job once a colour page came).
    uint16_t colourCompression = 0;
    uint16_t colourPhotometric = 0;
    int jpegQuality = 75;
    std::vector<uint8_t> colourBitmap;

    uint8_t writeBehind[kWriteBehindBytes] = {};
    size_t waiting = 0;
    uint8_t coderRow[kRowBufferBytes] = {};
    int16_t errorRows[2][kFaxRowPixels] = {};

    RasterReader reader;
    std::string error;  // why the job failed, for the log and the exit
};

// Codes one page: the reader's status at its end, 3 once 256 pages are open, 10 on failure.
int CodeFaxPage(PrintJobState& job);

// Writes the directories behind the data and the file header at its start. False when a write
// failed (the error says which).
bool WriteTiffDirectories(PrintJobState& job);

// Encodes the colour page of `lines` rows (RGB, 8 bits a sample) with the page's compression and
// appends its data to the output file. False when libtiff fails (the error says why).
bool WriteColourPage(PrintJobState& job, uint32_t lines);

// Dithers one 8-bit gray row (`current`, 255 white) into 216 bytes of 1-bit pixels, 1 black,
// spreading the error into `current` and, while `spread`, into `next`.
void DitherGrayRow(int16_t* current, int16_t* next, bool spread, uint8_t* bits);

}  // namespace prnbridge32
