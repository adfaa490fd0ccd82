/*
 * Turns the bytes of an arriving page into pixel rows. The row functions drive the T4 decoder,
 * which calls back into Refill for each byte it needs, and Refill draws on the prefetched bytes
 * before the received-data reader. Once the stop mark is set, that chain yields nothing more.
 */
#include "kxdrv32/fax/received_page_decoder.h"

#include <cstring>

#include "kxdrv32/fax/received_fax_writer.h"

namespace fax {
namespace {

int DecodeRows(ReceivedTiffDecoder& d, uint8_t* rows, int32_t byteCount, bool twoDimensional) {
    const int rowBytes = d.decoder.RowBytes();
    alignas(8) uint8_t row[kRowBufferBytes];
    for (int32_t at = 0; at + rowBytes <= byteCount; at += rowBytes) {
        bool more = d.decoder.DecodeTiffRow(row, twoDimensional);
        // The row is copied out even when the data ended inside it, but such a row is not counted.
        std::memcpy(rows + at, row, size_t(rowBytes));
        if (!more) return -1;
        // The reader's line progress watches the page's rows.
        ++d.pages.counters.pageLines;
        // Three rows of 216 bytes in a 648-byte call add 3 to pageLines and 2 here.
        if (at + 2 * rowBytes <= byteCount) ++d.rowsDecoded;
    }
    return 1;
}

}  // namespace

ReceivedTiffDecoder::ReceivedTiffDecoder(FaxPages& linePages, int width)
    : pages(linePages), decoder(*this, width) {}

int ReceivedTiffDecoder::Refill(const uint8_t** data, size_t* size) {
    int byte = ReadReceivedTiffByte(*this);
    if (byte < 0) return kInputEnded;
    byte_ = uint8_t(byte);
    *data = &byte_;
    *size = 1;
    return 0;
}

int ReadReceivedTiffByte(ReceivedTiffDecoder& d) {
    if (d.stopMark) return -1;
    FaxPages& pages = d.pages;
    if (pages.prefetchedBytes > 0 && pages.prefetchIndex < kPageBufferBytes) {
        --pages.prefetchedBytes;
        return pages.pageBuffer[size_t(pages.prefetchIndex++)];
    }
    int byte = ReadReceivedPageByte(pages);
    if (byte >= 0 && byte <= 255) return byte;
    // A negative error ends the page just as an end code does; tiffEndCode keeps which it was.
    d.stopMark = kStopMarkDataEnded;
    pages.tiffEndCode = byte;
    return -1;
}

int DecodeReceivedRows1D(ReceivedTiffDecoder& decoder, uint8_t* rows, int32_t byteCount) {
    return DecodeRows(decoder, rows, byteCount, false);
}

int DecodeReceivedRows2D(ReceivedTiffDecoder& decoder, uint8_t* rows, int32_t byteCount) {
    return DecodeRows(decoder, rows, byteCount, true);
}

}  // namespace fax
