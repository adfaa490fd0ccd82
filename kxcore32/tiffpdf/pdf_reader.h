// The reader of the PDF files this library writes (and of the older writer's files). It is no
// general PDF reader: a file whose header, cross-reference table, object layout or Creator differ
// from the writer's is refused with kPdfNotOurs.
#pragma once

#include <stdint.h>

#include <string>

#include "kxcore32/documents/fax_page_info.h"

namespace kxcore32::pdf {

constexpr int32_t kPdfOpenFailed = -1;
constexpr int32_t kPdfNotOurs = -9;
constexpr int32_t kPdfNoSuchPage = -10;  // also: an empty file
constexpr int32_t kPdfNoMemory = -11;

// The longest subject read back, in characters.
constexpr size_t kPdfSubjectCharacters = 79;

// Reads page `page` (from 1) into `info`, and the document's subject (UTF-8) into `subject` when
// given. With `info` null only the subject is read. 0 or a code above.
int32_t ReadOwnPdf(const char* path, int32_t page, FaxPageInfo* info, std::string* subject);

// One page as a bottom-up bitmap in *(HBITMAP*)output, as HBitmapTiffPageLoad loads a TIFF page:
// the page's own coded data decoded by libtiff straight from the PDF file.
int64_t PdfPageLoad(const char* path, void* output, int32_t page, int32_t options);

}  // namespace kxcore32::pdf
