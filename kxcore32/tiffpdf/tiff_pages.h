// The TIFF page readers' shared rules, for the page loader and the document readers.
#pragma once

#include <tiffio.h>

#include <stdint.h>

#include "kxcore32/documents/fax_page_info.h"

namespace kxcore32 {

// Error codes of the TIFF page functions.
constexpr int32_t kTiffNoSuchPage = -0x90001;
constexpr int32_t kTiffUnsupported = -0x80001;
constexpr int32_t kTiffNoMemory = -0xA0001;
constexpr int32_t kTiffFault = -0x3A0001;
constexpr int32_t kTiffWriterNoBitmap = static_cast<int32_t>(0xFFC6FFC6u);
constexpr int32_t kTiffWriterNoMemory = static_cast<int32_t>(0xFFF5FFF5u);
constexpr int32_t kTiffWriterRowFailed = static_cast<int32_t>(0xFF9DFF9Du);

constexpr int kTiffMaxPages = 1024;
constexpr uint32_t kTiffMaxWidth = 20000;

// The attribute byte of a page read through the TIFF library: the resolution class and the
// depth bits, always with 0x40.
int PageAttributeByte(int xResolution, int yResolution, int bitsPerPixel);

// The coding class of a page (FaxCodingClass).
int CodingClass(int compression, int t4Options, int photometric);

// Fills `info` from directory `page` (from 1) of the open file; 0 or an error code.
int32_t FillTiffPageInfo(TIFF* tif, int32_t page, FaxPageInfo* info);

}  // namespace kxcore32
