// libkxcore32.so: the fax document and imaging library.
// The single declaration of every export; programs that bind the library by name take the
// signatures from here. Records shared with files or other processes have headers of their own,
// included below.
#pragma once

#include <stdint.h>

#include "kxcore32/documents/fax_doc_header.h"
#include "kxcore32/documents/fax_page_info.h"
#include "kxcore32/documents/fax_tiff_header.h"
#include "kxcore32/documents/packed_fax_info.h"
#include "platform/binder/exports.h"
#include "platform/gdi/gdi_types.h"

// ---- Paths, versions, time and phone coding ---------------------------------------------------

// ---- Fax documents ------------------------------------------------------------------------------
// Documents are .kxf (FaxDocHeader) and the TIFF kinds .tif, .kxc, .rec, .qfx (FaxTiffHeader);
// the kind comes from the file name's extension. Results are PackedFaxInfo or FAX_ERR_ codes.

// The page's location in the document. `buffer` (2048 bytes at least) receives the document's
// header. `page` counts from 1; `skip16` moves into the page's data in steps of 16 bytes. With
// `fileOut` the file stays open, positioned there, and the caller closes it; `lengthOut` gets the
// coded bytes from there to the page's end (16384 when the end is not recorded); `bitOrderOut`
// 3 for least significant bit first, 2 for most significant bit first. 0 when the page does not
// exist; low word -9 for a TIFF the library's own reader does not take (ask the TIFF readers).
KX_EXPORT int32_t ReadFaxBlockInfo(const char* path, void* buffer, int32_t page, int32_t skip16,
                                   int32_t* fileOut, int32_t* lengthOut, int32_t* bitOrderOut);

// The document's page count with the lines and fine bit of page 1.
KX_EXPORT int32_t GetFaxInfo(const char* path);

// The same for one page.
KX_EXPORT int32_t GetFaxPageInfo(const char* path, int32_t page);

// The document's description as UTF-8 into `out`, which holds FAX_DESCRIPTION_TEXT_BYTES (the
// 80 characters of the file can take up to 3 bytes each). An empty text for a document without
// one. 0, FAX_ERR_OPEN or FAX_ERR_READ.
#define FAX_DESCRIPTION_TEXT_BYTES 241
KX_EXPORT int32_t GetDescription(const char* path, char* out);

// Writes `text` (UTF-8; what does not fit the file's 80 bytes is cut) as the document's
// description. A TIFF-kind file without the description field is left as it is.
KX_EXPORT int32_t SetDescription(const char* path, const char* text);

// ---- T.4 line coding ----------------------------------------------------------------------------

// Codes one raster line of up to 216 bytes (1728 pixels, leftmost in the top bit of byte 0,
// 1 = black; pixels past `byteCount` are white) as a T.4 one-dimensional line: the code words,
// zero fill up to `minBits` (at most 400), then the EOL ending on a byte boundary. Bits are stored
// least significant first. `out` holds at least 975 bytes; returns the address after the line.
KX_EXPORT uint8_t* cod1(const uint8_t* line, int32_t byteCount, uint8_t* out, int32_t minBits);

// ---- Fax page decoding and loading --------------------------------------------------------------

// ---- TIFF pages ---------------------------------------------------------------------------------

// ---- Bitmap operations, rotation and row coders -------------------------------------------------

// ---- Page drawing -------------------------------------------------------------------------------

// ---- Document joining and cover tags ------------------------------------------------------------

// ---- Header line --------------------------------------------------------------------------------

// ---- Page export and grey reduction -------------------------------------------------------------

// ---- PDF ----------------------------------------------------------------------------------------

// ---- Voice sample codecs, GSM 06.10 -------------------------------------------------------------

// ---- Wave playing and recording -----------------------------------------------------------------

// ---- Voice-modem chipset profiles ---------------------------------------------------------------

// ---- Shared modem byte stream -------------------------------------------------------------------

// ---- Schedule files -----------------------------------------------------------------------------

// ---- Processes and sessions ---------------------------------------------------------------------

// ---- TAPI helpers -------------------------------------------------------------------------------

// ---- Mail-client helpers ------------------------------------------------------------------------

// ---- Service installation and dial-up entries ---------------------------------------------------
