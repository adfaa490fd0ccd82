// The received fax file: a TIFF in the receive folder, made when the first page begins, its page
// data stored as it arrives (exactly as received, least significant bit first) and its page
// directories kept current, so the file is a readable TIFF after every page and a reception that
// breaks off keeps what came. The received-data reader also lives here: it hands the decoder the
// page's bytes one at a time from the modem or the error correction frames while storing them,
// watches the line progress and stops a page that brings no more lines.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "kxdrv32/fax/fax_pages.h"

namespace fax {

// Offsets of the file's layout.
constexpr int32_t kReceivedFileHeaderBytes = 100;
constexpr int32_t kPageDirectoryBytes = 214;
// The page buffer is written when this much is waiting (black and white), or at every this many
// bytes (colour).
constexpr int32_t kReceivedWriteBatch = 8192;
constexpr int32_t kColourWriteBatch = 256;

// End codes of the reader: 256 + the end reason.
constexpr int kEndPageComplete = 256;  // a forced stop after the end of the page was seen
constexpr int kEndDataEnded = 258;
constexpr int kEndPageFailed = 280;
// PostPageCode values the reader stores, and those of an error correction page that the last
// block's post-message command ended.
constexpr int32_t kPostPageDataEnded = 2;
constexpr int32_t kPostPageFailed = 24;
constexpr int32_t kPostPageEcmEop = 47;
constexpr int32_t kPostPageEcmMps = 79;
constexpr int32_t kPostPageEcmEom = 143;

// "name (2).tif", "name (3).tif", ...: the name given to a file whose name is taken.
std::string NumberedName(const std::string& path, int n);

// Opens the file; a failed open is retried once after 10 ms. Null when both fail.
std::FILE* OpenWithRetry(const std::string& path, const char* mode);

// Chooses the name, creates the file and writes its start. 0, or -1 with session result 3. An
// existing file is never overwritten: a taken name gets " (2)", " (3)", ... before its extension.
int CreateReceivedFaxFile(FaxPages& pages);

// Counts a new page of the received file and resets the page's counters. -1 with session result
// 4 when the file holds the most pages a document can have.
int BeginReceivedPage(FaxPages& pages);

// Mode 2 marks the page buffer to be written at the next new line. Mode 0 writes the buffer;
// mode 1 writes it and then the directories. 0, or -1 with session result 4.
int WriteReceivedPageData(FaxPages& pages, int mode);

// Rewrites the directories of all pages into the open file. 0, or -1 when the write failed.
int WriteReceivedFileHeader(FaxPages& pages, std::FILE* file);
// Opens the file and rewrites its directories. 0, or -1 with session result 4.
int RewriteReceivedFileHeader(FaxPages& pages);

// After each page (and after AddPageLineTotals): drops a page of 3 lines or fewer, recompresses
// a colour page marked for it, and rewrites the page in corrected form when the line asks for it.
int FinishReceivedPage(FaxPages& pages);

// Takes the last page out of the file again (a page the receiver rejected, or one the sender
// abandoned by training again): the file is cut at its directory and the directories rewritten,
// so the copy the sender sends again takes its place. 0, or -1 with session result 4.
int DiscardReceivedPage(FaxPages& pages);

// Error correction. The page data reach the full length of the block `block` with `frames`
// frames: the frames still missing at its end are written as zeros, and everything received is
// in the file, so frames sent again can go to their places. 0, or -1 with session result 4.
int CompleteReceivedEcmBlock(FaxPages& pages, int block, int frames);
// A frame sent again is written at its place in the page's data. 0, or -1 with session result 4.
int WriteReceivedEcmFrame(FaxPages& pages, int block, int frame, std::span<const uint8_t> data);
// Frames were corrected in place after the line decoder passed them: the page's lines are
// counted again from the file, so its directory states the rows the page really has. 0, or -1
// with session result 4.
int RecountReceivedPageLines(FaxPages& pages);

// The next byte of the page 0..255; 256 + end reason; or a negative error (kPortAbort,
// kSessionEndedByRemote, a port error).
int ReadReceivedPageByte(FaxPages& pages);

// Block x 256 + the first frame of the block still missing, or + 256 when none is missing.
int FirstMissingFrameNumber(const FaxPages& pages);

}  // namespace fax
