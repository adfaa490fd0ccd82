/*
 * Reads a JPEG header through libjpeg without decoding any rows, and turns the first quantizer
 * into a quality figure. ReadJpegFacts owns the decompressor and error manager, while ReadHeaders
 * makes the calls that may fail. A library error therefore jumps back into ReadHeaders, and the
 * decompressor is destroyed on either outcome.
 */
#include "kxcore32/tiffpdf/jpeg_header.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace kxcore32 {
namespace {

// libjpeg ends a failing call by its error_exit; ours jumps back out of the reader.
struct ErrorManager {
    // Must stay the first member: ExitByJump casts libjpeg's pointer to it back to the whole
    // struct.
    jpeg_error_mgr base;
    std::jmp_buf escape;
};

void ExitByJump(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->escape, 1);
}

void Silent(j_common_ptr, int) {}

// Only plain values live in this frame: the jump out of libjpeg skips no destructor.
bool ReadHeaders(jpeg_decompress_struct* cinfo, ErrorManager* errors, const uint8_t* tables,
                 size_t tablesSize, const uint8_t* data, size_t dataSize, JpegFacts* facts) {
    // Set before the first libjpeg call, since an error may jump here from any of them.
    if (setjmp(errors->escape)) return false;
    jpeg_create_decompress(cinfo);
    if (tables && tablesSize > 0) {
        jpeg_mem_src(cinfo, tables, static_cast<unsigned long>(tablesSize));
        // FALSE accepts a stream of tables alone; they stay in cinfo for the page data read next.
        jpeg_read_header(cinfo, FALSE);
    }
    jpeg_mem_src(cinfo, data, static_cast<unsigned long>(dataSize));
    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) return false;
    facts->valid = true;
    facts->lines = cinfo->image_height;
    if (cinfo->quant_tbl_ptrs[0]) facts->firstQuantizer = cinfo->quant_tbl_ptrs[0]->quantval[0];
    return true;
}

}  // namespace

JpegFacts ReadJpegFacts(const uint8_t* tables, size_t tablesSize, const uint8_t* data, size_t dataSize) {
    JpegFacts facts;
    if (!data || dataSize == 0) return facts;
    jpeg_decompress_struct cinfo{};
    ErrorManager errors{};
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = ExitByJump;
    errors.base.emit_message = Silent;
    if (!ReadHeaders(&cinfo, &errors, tables, tablesSize, data, dataSize, &facts)) facts = JpegFacts{};
    jpeg_destroy_decompress(&cinfo);
    return facts;
}

int JpegQualityEstimate(int firstQuantizer) {
    if (firstQuantizer <= 0) return 75;
    // A quantizer of 10 gives 71; 24 gives 29, raised to 30.
    int quality = 101 - 3 * firstQuantizer;
    return quality < 30 ? 30 : (quality > 100 ? 100 : quality);
}

}  // namespace kxcore32
