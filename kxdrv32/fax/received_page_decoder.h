// Group 3 pages read row by row while they arrive, for the receiver that handles a page through
// the TIFF page path (two-dimensional pages, and the pages it stores as TIFF strips): the rows
// come out as the TIFF library's Group 3 decoder gives them, one call at a time, the bytes from
// the received-data reader as they are needed.
#pragma once

#include <cstdint>

#include "kxdrv32/fax/fax_pages.h"
#include "kxdrv32/fax/t4_row_decoder.h"

namespace fax {

// The data ended the page: no more bytes will come.
constexpr int kStopMarkDataEnded = 10;

// The decoding state of one page, kept from call to call.
class ReceivedTiffDecoder : public CodedInput {
public:
    // `width` pixels a row (1728, or 2592 for 300 dpi).
    ReceivedTiffDecoder(FaxPages& pages, int width);

    int Refill(const uint8_t** data, size_t* size) override;

    FaxPages& pages;
    int stopMark = 0;       // kStopMarkDataEnded once the data has ended
    int rowsDecoded = 0;    // every row but the last of a call, as the library counts them
    T4RowDecoder decoder;

private:
    uint8_t byte_ = 0;
};

// The next data byte: the bytes prefetched into the page buffer first, then the received-data
// reader's. -1 at the end: an end code of the reader stores it in pages.tiffEndCode and sets the
// stop mark, after which every call returns -1 at once.
int ReadReceivedTiffByte(ReceivedTiffDecoder& decoder);

// Fill whole rows into `rows` until `byteCount` bytes are used up; each row counts in the page's
// lines. 1 when all rows were decoded, -1 when the data ended first (the row it ended in is
// completed white).
int DecodeReceivedRows1D(ReceivedTiffDecoder& decoder, uint8_t* rows, int32_t byteCount);
int DecodeReceivedRows2D(ReceivedTiffDecoder& decoder, uint8_t* rows, int32_t byteCount);

}  // namespace fax
