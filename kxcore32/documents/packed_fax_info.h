// PackedFaxInfo: the 32-bit result of the document and page readers, and their error codes.
// Bits 0-15 line count (0 = unknown), bits 16-23 page count (at most 255), bits 24-31 the page's
// attribute byte. Every error has bit 15 set, so callers test the low 16 bits as a signed number.
#pragma once

#include <stdint.h>

#define PACKED_FAX_INFO(lines, pages, attribute)                                            \
    ((int32_t)(((uint32_t)(lines) & 0xFFFFu) | (((uint32_t)(pages) & 0xFFu) << 16) |       \
               (((uint32_t)(attribute) & 0xFFu) << 24)))
#define PACKED_FAX_LINES(info) ((uint32_t)(info) & 0xFFFFu)
#define PACKED_FAX_PAGES(info) (((uint32_t)(info) >> 16) & 0xFFu)
#define PACKED_FAX_ATTRIBUTE(info) (((uint32_t)(info) >> 24) & 0xFFu)
#define PACKED_FAX_IS_ERROR(info) ((int16_t)((uint32_t)(info) & 0xFFFFu) < 0)

// Attribute byte. The suite's own readers set only the fine bit; pages read through the TIFF
// library carry a resolution class in bits 0-3 (0 normal, 1 fine, 2 vertical 250 dpi or more,
// 4 the 300 dpi class, 8 higher) and the bits below.
#define FAX_ATTR_FINE 0x01
#define FAX_ATTR_MORE_DATA 0x02  // the block reader: the page goes on past this block
#define FAX_ATTR_GREY 0x10       // 8-bit grey page; the block reader: bytes were bit-reversed
#define FAX_ATTR_REVERSED 0x10
#define FAX_ATTR_COLOUR 0x20     // 24-bit colour page
#define FAX_ATTR_TIFF_PATH 0x40  // read through the TIFF library (cover pages with fields too)

// Error codes of the document and page functions.
#define FAX_ERR_OPEN (-1)
#define FAX_ERR_READ (-65537)             // also: a reduction the page loaders do not have
#define FAX_ERR_NOT_FAX_DOCUMENT (-524289)  // also the TIFF readers' "unsupported page"
#define FAX_ERR_OUTSIDE_SUBSET (-524297)  // low word -9: retry through the TIFF library
#define FAX_ERR_MALFORMED (-524347)
#define FAX_ERR_NO_MEMORY (-655361)
#define FAX_ERR_LOCK (-720897)
#define FAX_ERR_NO_SUCH_PAGE (-589825)    // -0x90001: the TIFF readers' missing directory
#define FAX_ERR_DECODE_FAULT (-3801089)   // -0x3a0001
