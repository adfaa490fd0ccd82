// FaxPageCounters: the page bookkeeping of the fax document a line is sending or receiving. The
// send and receive routines write it; the session end reads it for the log book. All zero when a
// line's state is made; the sessions reset the fields as each says.
#pragma once

#include <cstdint>

namespace fax {

// Pages a received document can hold: the most the document readers can report.
constexpr int kMaxReceivedPages = 255;
// Entries of the page tables: every page's directory and, after the last page, the data's end.
constexpr int kPageTableEntries = kMaxReceivedPages + 1;

struct FaxPageCounters {
    // Sending: pages of the document, limited to the last page to send. Receiving: pages of the
    // received file so far, the page in progress included.
    int32_t documentPages = 0;
    int32_t currentPage = 0;      // 1-based
    // Sending: coded bytes now in the page buffer. Receiving: page data bytes written so far.
    int32_t pageDataBytes = 0;
    int32_t pageDataBase = 0;     // receiving: where the first page's directory starts (100)
    int32_t pageBlocksRead = 0;   // sending: 16-byte units of the page's stored data read
    int32_t morePageData = 0;     // sending: 1 while the page has stored data not yet loaded
    int32_t documentLines = 0;
    int32_t documentBadLines = 0;
    int32_t linesAtLastProgress = 0;  // receiving: good lines when the last new line was seen
    int32_t pageFlushPending = 0;     // receiving: write the page buffer at the next new line
    int32_t headerLines = 0;      // rows of the header band in front of the sent page
    int32_t storedPageLines = 0;  // rows of the page as the document records them
    int32_t pageLines = 0;        // rows decoded on the current page
    int32_t pageBadLines = 0;
    int32_t runBadLines = 0;      // bad rows in a row
    int32_t bytesWithoutNewLine = 0;  // receiving
    int32_t pageBufferFill = 0;       // receiving: bytes waiting in the page buffer
    // Receiving: file offset of each page's directory; entry documentPages is the end of the data
    // written so far.
    int32_t pageOffsets[kPageTableEntries + 1] = {};
    // Receiving: stored line count of each page, entry 0 for page 1. 32 bits: a long fine page
    // passes 32767 rows.
    int32_t pageLineCounts[kPageTableEntries] = {};
};

}  // namespace fax
