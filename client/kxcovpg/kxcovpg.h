// libkxcovpg.so: the cover-page fields of fax documents and cover-page templates. It draws the
// fields of a page (private TIFF tag 36000, kxcore32's CoverTagBlock) onto the page's image with
// the values of a transmission, or with placeholders, and reads and rewrites the fields' records
// and memo texts. The single declaration of every export; callers load the library from the
// program folder and bind each export by name (the ...Proc types are the signatures to bind).
// Texts are UTF-8, paths native. Page numbers count from 1.
#pragma once

#include <stdint.h>

#include "kxcore32/documents/cover_tags.h"
#include "kxcore32/imaging/header_params.h"
#include "platform/binder/exports.h"
#include "platform/gdi/gdi_types.h"

#ifdef __cplusplus
extern "C" {
#endif

// The older values records (TCoverFieldValues, in header_params.h, is the newest). The second
// lacks the remote fax number, the first also the current page and the date and time.
typedef struct TCoverFieldValues2 {
    const char* addressee;
    const char* destination;
    const char* sender;
    const char* ownFaxId;
    uint16_t pages;
    uint16_t currentPage;
    HeaderTime time;
} TCoverFieldValues2;

typedef struct TCoverFieldValues1 {
    const char* addressee;
    const char* destination;
    const char* sender;
    const char* ownFaxId;
    uint16_t pages;
} TCoverFieldValues1;

#ifdef __cplusplus
}  // extern "C"
#endif

// ---- Rendering ----------------------------------------------------------------------------------

// The page's image with its fields drawn: the values' texts (null texts are empty), or with
// `values` null the placeholders ("<Кому>", today's date...). A date and time that is no valid
// moment is drawn as the current local time. The file is any document HBitmapFaxPageLoad reads
// (`loadFlags` go to it unchanged) or a .bmp picture, which comes back as a black-and-white copy
// without fields. A page without fields comes back as loaded. The bitmap is the caller's; 0 when
// the page cannot be loaded.
KX_EXPORT HBITMAP CoverPageToHBITMAPExEx(const char* file, int32_t page, const TCoverFieldValues* values,
                                         int32_t loadFlags);
typedef HBITMAP (*CoverPageToHBITMAPExExProc)(const char* file, int32_t page, const TCoverFieldValues* values,
                                              int32_t loadFlags);
// The same with the second form: no remote fax number.
KX_EXPORT HBITMAP CoverPageToHBITMAPEx(const char* file, int32_t page, const TCoverFieldValues2* values,
                                       int32_t loadFlags);
typedef HBITMAP (*CoverPageToHBITMAPExProc)(const char* file, int32_t page, const TCoverFieldValues2* values,
                                            int32_t loadFlags);
// The same with the first form: current page 0, the date and time now.
KX_EXPORT HBITMAP CoverPageToHBITMAP(const char* file, int32_t page, const TCoverFieldValues1* values,
                                     int32_t loadFlags);
typedef HBITMAP (*CoverPageToHBITMAPProc)(const char* file, int32_t page, const TCoverFieldValues1* values,
                                          int32_t loadFlags);

// ---- Cover tag records --------------------------------------------------------------------------

// The raw CoverTagRecords of a page of a .tif or .kxc file. `buffer` (may be null) holds its
// capacity in records in `count`, which stays as it is, and room for that many records behind it.
// The record count; -1 for another kind of file, a page below 1, a page without records or a file
// that cannot be read; -2 when the capacity is below the count (nothing is copied).
KX_EXPORT int32_t GetOldCPIFD(const char* file, int32_t page, CoverTagBlock* buffer);
typedef int32_t (*GetOldCPIFDProc)(const char* file, int32_t page, CoverTagBlock* buffer);
KX_EXPORT int32_t GetOldCPIFDCount(const char* file, int32_t page);
typedef int32_t (*GetOldCPIFDCountProc)(const char* file, int32_t page);

// ---- Memo fields --------------------------------------------------------------------------------

// The texts of the page's memo fields into `buffer` (`*size` bytes, zeroed first), one after the
// other, each with its NUL, as many whole texts as fit before the last byte. The number of memo
// fields, with `*size` set to the bytes all of them need (each text with its NUL, plus one); -1
// when the file is missing, `buffer` or `size` is null or the page has no fields.
KX_EXPORT int32_t GetMemoFieldEx(const char* file, int32_t page, char* buffer, int32_t* size);
typedef int32_t (*GetMemoFieldExProc)(const char* file, int32_t page, char* buffer, int32_t* size);
// Writes `output`, a copy of `source` whose page `page` has its memo fields' texts replaced by
// `count` texts (NUL-terminated, one after the other within `size` bytes), in field order, as long
// as the texts fit in `size`; only that page keeps field records. `output` may be `source` itself.
// -1 when the output was written; 0 when nothing was done (missing source, no texts, a page
// without fields, or a failed write, which leaves no output behind).
KX_EXPORT int32_t SetMemoFieldEx(const char* source, const char* output, int32_t page, const char* texts,
                                 int32_t size, int32_t count);
typedef int32_t (*SetMemoFieldExProc)(const char* source, const char* output, int32_t page, const char* texts,
                                      int32_t size, int32_t count);
