// Receiving a colour or grey (JPEG) page: its data go into the received file as they arrive in
// error correction frames, and the page is decoded from the file while it grows, as far as the
// frames in it are whole. The decoded rows count the page's lines and, when the line recompresses
// colour pages, become the page stored in their place once the page is complete.
#pragma once

#include <string>

#include "kxdrv32/fax/fax_pages.h"

namespace fax {

// Coding of a page as the received file stores it.
enum StoredPageCoding : int32_t {
    kStoredAsReceived = 0,
    kStoredPackBits = 1,
    kStoredLzw = 2,
    kStoredJpeg = 6,
};

// The page's data until an end code of the reader: the end code (256 + reason) or a negative
// code (kSessionEndedByRemote with session result 9 when the page cannot be decoded).
int ReceiveColourPage(FaxPages& pages);

// Replaces the current page of the received file by its recompressed form written while it was
// decoded, when there is one. 0, or -1 with session result 4 when the file cannot be written.
int RecompressReceivedPage(FaxPages& pages);

// The temporary recompression file of the line: "tmpfax<line>.tif" in the temp folder.
std::string RecompressionFilePath(const FaxPages& pages);

}  // namespace fax
