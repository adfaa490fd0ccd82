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

// The library's version text.
KX_EXPORT const char* GetKxcoreInfo(void);

// The program and data folders, each ending in "/", into buffers of MOVRA_PATH_BYTES: the
// registered Path and DataPath, else the suite's defaults. 1 when the program folder is not
// registered (the folder the programs run from is given), else 0. A folder too long for the
// buffer is given as an empty text.
#define MOVRA_PATH_BYTES 260
KX_EXPORT int32_t GetMovraPaths(char* programFolder, char* dataFolder);

// The local time as a FullTime count: ((year x 535680 + month x 44640 + day x 1440 + hour x 60
// + minute + 13049344) x 60 + second) modulo 2^32 (31-day months, 372-day years).
KX_EXPORT uint32_t GetFullTime(void);

// The FullTime count of six words (year, month, day, hour, minute, second); 0 when the date is 0.
KX_EXPORT uint32_t Convert_DT(const uint16_t* dateTime);

// Packs a phone number (PackedPhoneNumber: 4-bit codes, two a byte, low nibble first, a zero
// byte after the last) into `size` bytes of `out`; 1 when it did not fit (the output is still
// terminated), else 0.
KX_EXPORT int32_t CodePhone(uint8_t* out, int32_t size, const char* text);

// The text of a packed number into `size` characters of `out` (reading at most `size` bytes of
// `packed`); 1 when it did not fit, else 0.
KX_EXPORT int32_t DecodePhone(char* out, int32_t size, const uint8_t* packed);

// The system's version class: GetVer 3 (NT 5 or later), GetVerEx 6 (Vista or later); IsWow64 0.
KX_EXPORT int32_t GetVer(void);
KX_EXPORT int32_t GetVerEx(void);
KX_EXPORT int32_t IsWow64(void);

// Opens an existing named shared memory of the engine ("MovraFax_MMF1", ...) in the engine's
// namespace: with "Global\" when [MovraDrv] NTService of movrafax.ini is 3, without it
// otherwise. The whole block is mapped into *view when `view` is given. A mapping handle, or 0
// when the block does not exist; KXCloseFileMapping unmaps and closes it.
KX_EXPORT uint32_t KXOpenFileMapping(const char* name, void** view);
KX_EXPORT int32_t KXCloseFileMapping(uint32_t mapping);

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
// zero fill up to `minBits` (at most 1344: 40 ms at 33600 bit/s), then the EOL ending on a byte
// boundary. Bits are stored least significant first. `out` holds at least 975 bytes; returns the
// address after the line.
KX_EXPORT uint8_t* cod1(const uint8_t* line, int32_t byteCount, uint8_t* out, int32_t minBits);

// ---- Fax page decoding and loading --------------------------------------------------------------
// Reductions: 1, 2, 3, 4, 5, 6, 8, 16, 24, 32 (others give FAX_ERR_READ). Options: 0x0002 grey rows
// (4 bits a pixel, 0 white to 15 black, bottom-up; not with reduction 1), 0x0300 noise filter mode,
// 0x0C00 bad-line mode (0 keep, 1 long lines and 2 every damaged line replaced by the previous one),
// 0x2000 bottom-up rows (BlindFaxPageLoad). Black-and-white rows are 1 bit a pixel, 1 = white.
// Result word: rows in bits 0-15, bad lines in bits 16-30, bit 31 when the row limit ended the
// page; negative codes for document errors, -1 for a failed read.

// Decodes a page into `raster`, which holds `maxRows` rows of the reduction's row bytes (top-down
// black-and-white, bottom-up grey). `rowLimit` -k with k below maxRows writes at most k rows; 0 only
// maxRows.
KX_EXPORT int32_t FaxPageLoad(const char* path, uint8_t* raster, int32_t page, int32_t reduction,
                              int32_t maxRows, int32_t rowLimit, int32_t options);

// Decodes a page into a new memory block handed back in `rasterOut` (the caller frees it; 0 on
// every failure before the block exists). Low 32 bits: the result word or an error code; high 32
// bits: 1 fine page, 0 normal page, -1 when the low half is negative. The block holds
// (lines + 32) rows (twice that for a normal page) over the reduction; bottom-up rows start at the
// block's start, grey rows without 0x2000 lie at its end with the allocated row count in its first
// 16-bit word.
KX_EXPORT int64_t BlindFaxPageLoad(const char* path, HGLOBAL* rasterOut, int32_t page,
                                   int32_t reduction, int32_t rowLimit, int32_t options);

// ---- TIFF pages ---------------------------------------------------------------------------------
// Any TIFF file through libtiff. Errors: -1 open, -0x90001 no such page, -0x80001 unsupported page
// (no decoder, depth other than 1, 8, 24, wider than 20000, fewer than 3 lines, first line
// undecodable, caller's bitmap not matching, no or more than 1024 directories), -0xA0001 no memory,
// -0x3A0001 a fault while decoding. Writers: 0xFFC6FFC6 bitmap not describable, 0xFFF5FFF5 no
// memory, 0xFF9DFF9D a row could not be written.
typedef struct tiff TIFF;

// Fills `info` for page `page` (from 1): PackedFaxInfo of its lines, the file's directory count
// and the page's attribute byte.
KX_EXPORT int32_t GetTiffPageInfo(const char* path, FaxPageInfo* info, int32_t page);

// With `records` null: GetTiffPageInfo of page 1. Otherwise one zeroed record per directory,
// filled, in a block stored through `records` when some page could be described; the caller frees
// it with platform::LocalFree. Low word 0 (or the last page's error), page count in bits 16-23,
// page 1's attribute byte in bits 24-31.
KX_EXPORT int32_t GetTiffInfo(const char* path, FaxPageInfo** records);

// Loads page `page` as a bottom-up bitmap (1 bit: 0 black, 1 white; 8-bit grey; 24-bit BGR) into
// *(HBITMAP*)output, its dimension the resolution x 10 (height part times 2 with bit 24 when every
// line is stored twice: horizontal resolution at least 1.2 times the vertical). Options: 0x400 or
// 0x800 store the last good line for a damaged one; 0x10000 read a page still being written 2000
// lines past its recorded length; 0x20000 decode a Group 3 or JPEG page into the existing bitmap
// that the BITMAP at `output` describes. Low 32 bits: the rows; high 32 bits: attribute byte,
// JPEG quality estimate << 8, coding class << 16. On failure the low half is the error and the
// high half all ones.
KX_EXPORT int64_t HBitmapTiffPageLoad(const char* path, void* output, int32_t page, int32_t options);

// Writes the bitmap as the current page of the caller's libtiff handle (the directory is the
// caller's to write). Compression 1, 3, 4, 5, 7 or 32773. On failure the handle is closed.
KX_EXPORT int32_t SaveBitmap2Tiff(HBITMAP bitmap, TIFF* tif, int32_t compression, int32_t t4Options,
                                  int32_t jpegQuality, int32_t photometric);

// Encodes the bitmap and appends only the compressed data to the caller's open file at its
// position; the caller writes the page's directory (FaxTiffHeader layout). The photometric value
// used goes to `photometricUsed`.
KX_EXPORT int32_t SaveBitmap2BodyMyTiff(HBITMAP bitmap, int32_t file, int32_t compression,
                                        int32_t t4Options, int32_t jpegQuality, int32_t photometric,
                                        int32_t* photometricUsed);

// ---- Bitmap operations, rotation and row coders -------------------------------------------------
// Page bitmaps are bottom-up with rows padded to 4 bytes; a fax page is 1 bit a pixel, 1728 wide,
// index 0 black and 1 white, its resolution in the dimension (tenths of a dot per inch; bits 24-27
// of the height part are flags that survive scaling: bit 24 a normal page whose rows are doubled).
// Rectangles are left, top, width, height in pixels from the picture's top. -58 is the code for a
// bitmap that cannot be made or read.

#define KX_ERR_BITMAP (-58)

// One page of any document as a bitmap in *bitmapOut (0 on failure). Low 32 bits: the bitmap's
// rows or a negative error; high 32 bits: the attribute byte in bits 0-7 (the TIFF loader's
// quality and coding class above it), all ones on failure.
KX_EXPORT int64_t HBitmapFaxPageLoad(const char* path, HBITMAP* bitmapOut, int32_t page, int32_t options);

// Copies the bitmap from (sx, sy) into the rectangle unscaled; with a brush the part of the
// rectangle the bitmap does not cover is filled. 0, or -2 when the bitmap cannot be read.
KX_EXPORT int32_t HBitmapDraw(HDC dc, HBITMAP bitmap, int32_t x, int32_t y, int32_t w, int32_t h,
                              int32_t sx, int32_t sy, HBRUSH brush);

// Scales the source rectangle into the target rectangle (both clipped to their bitmaps): plain
// row copies when the layouts agree, else the smooth scaler (1-bit pages reduced by two or more
// turn grey in deeper targets) or, for ...H, the nearest-pixel scaler. 1.
KX_EXPORT int32_t StretchHBitmap2HBitmap(HBITMAP target, int32_t x, int32_t y, int32_t w, int32_t h,
                                         HBITMAP source, int32_t sx, int32_t sy, int32_t sw, int32_t sh);
KX_EXPORT int32_t StretchHBitmap2HBitmapH(HBITMAP target, int32_t x, int32_t y, int32_t w, int32_t h,
                                          HBITMAP source, int32_t sx, int32_t sy, int32_t sw, int32_t sh);

// Fills the colour table of the header's depth: black and white (1 bit), 16 or 256 greys from
// black (4, 8 bits); others keep their table. The colours used, or the depth from 24 bits on.
KX_EXPORT int32_t SetColorInfo(BITMAPINFO* info);

// A new bitmap of the source scaled to width x height (a size below 1 keeps the aspect ratio).
// Options 2: grey from a 1-bit source (area averaging into 16 levels, index 0 white, when reduced
// by two or more; else an 8-bit grey bitmap). The new bitmap's rows; -1 both sizes below 1,
// -11 no memory, -58 no usable source or the bitmap cannot be made.
KX_EXPORT int32_t HBitmapMash(int32_t width, int32_t height, HBITMAP source, HBITMAP* out, int32_t options);

// Draws a source scaled into the rectangle of the context. `source` is a 1-bit raster of
// `rawWidth` pixels with rows padded to 2 bytes when rawWidth > 0 (then `infoOrRows` is its row
// count: positive top-down, negative bottom-up; drawn as 16 greys by area averaging), else rows
// described by the BITMAPINFO at `infoOrRows`, else (infoOrRows 0) an HBITMAP. With a brush the
// area below and right of what was drawn is filled. 0; -1 bad sizes; -58 no usable source.
KX_EXPORT int32_t StretchBitmap(HDC dc, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy,
                                int32_t sw, int32_t sh, uintptr_t source, int32_t rawWidth,
                                intptr_t infoOrRows, HBRUSH brush);

// Rows in memory scaled into the target bitmap with the smooth scaler. 1.
KX_EXPORT int32_t StretchDIB2HBitmap(HBITMAP target, int32_t x, int32_t y, int32_t w, int32_t h,
                                     const void* bits, const BITMAPINFO* info, int32_t sx, int32_t sy,
                                     int32_t sw, int32_t sh);

// The source drawn with every pixel of the transparent colour left out (scaled first when the
// sizes differ). 1.
KX_EXPORT int32_t TransparentHBitmap(HDC dc, int32_t x, int32_t y, int32_t w, int32_t h, HBITMAP source,
                                     int32_t sx, int32_t sy, int32_t sw, int32_t sh, COLORREF transparent);
KX_EXPORT int32_t TransparentHBitmap2HBitmap(HBITMAP target, int32_t x, int32_t y, int32_t w, int32_t h,
                                             HBITMAP source, int32_t sx, int32_t sy, int32_t sw,
                                             int32_t sh, COLORREF transparent);

// A white bitmap with the depth's colour table and the given dimension; 0 when it cannot be made.
KX_EXPORT HBITMAP CreateNeedBitmap(int32_t width, int32_t height, int32_t bitsPerPixel,
                                   int32_t dimensionWidth, int32_t dimensionHeight);

// A converted copy keeping the dimension: type 0 the same depth, 1 black and white by error
// diffusion, 2 by ordered dither (both from 8 to 24 bits), 4 an 8-bit grey copy smoothed 3 x 3;
// 0 for other types or an unreadable source.
KX_EXPORT HBITMAP ConvertBitmap(HBITMAP bitmap, int32_t type, int32_t reserved);

// Turn options: 0x10 a quarter turn counter-clockwise (bitmaps), 0x11 clockwise, 0x01 a half turn
// (0x00 as 0x10); 0x02 grey rasters. Quarter turns of 1-bit bitmaps drop the rows past a multiple
// of 32 (of 4-bit ones, 8). The new bitmap's rows; -58 no source or no new bitmap; -11 or -0xA0001
// no memory.
KX_EXPORT int32_t HBitmapRotate(HBITMAP source, HBITMAP* out, int32_t options);

// ---- Page drawing -------------------------------------------------------------------------------
// Page rasters of the page loaders onto a drawing context. Black-and-white rasters: 1 = white,
// top-down, rows of an even number of bytes. Grey rasters: 4 bits, level 0 white to 15 black,
// bottom-up, drawn with 16 greys from the step: level L is (15 - L) x step (at most 255), level 0
// white, 15 black. Flags: 0x02 grey raster, 0x04 fill the uncovered part of the destination with
// the brush, 0x08 the fill below starts after the rows drawn (not after firstRow + rows), 0x10 a
// turned raster with its own size words, 0x01 with 0x10 the other direction (else a half turn).

KX_EXPORT int32_t CDrawPage(HDC dc, const uint8_t* raster, int32_t widthPixels, int32_t rowBytes,
                            int32_t totalRows, int32_t destHeight, int32_t xDest, int32_t yDest,
                            int32_t xSrc, int32_t destWidth, int32_t firstRow, int32_t rowCount,
                            HBRUSH brush, int32_t greyStep, int32_t flags);
// With the geometry of a reduction (FAX_ERR_READ for a reduction the loaders do not have).
KX_EXPORT int32_t CDrawFaxPage(HDC dc, const uint8_t* raster, int32_t reduction, int32_t totalRows,
                               int32_t destHeight, int32_t xDest, int32_t yDest, int32_t xSrc,
                               int32_t destWidth, int32_t firstRow, int32_t rowCount, HBRUSH brush,
                               int32_t greyStep, int32_t flags);
KX_EXPORT int32_t DrawFaxPage(HDC dc, const uint8_t* raster, int32_t reduction, int32_t totalRows,
                              int32_t destHeight, int32_t xDest, int32_t yDest, int32_t firstRow,
                              int32_t rowCount, HBRUSH brush, int32_t greyStep, int32_t flags);
// A raster block of BlindFaxPageLoad or BlindFaxRotate: the row count comes from the block.
KX_EXPORT int32_t BlindDrawFaxPage(HDC dc, HGLOBAL raster, int32_t reduction, int32_t destHeight,
                                   int32_t xDest, int32_t yDest, int32_t firstRow, int32_t rowCount,
                                   HBRUSH brush, int32_t greyStep, int32_t flags);
KX_EXPORT int32_t CBlindDrawFaxPage(HDC dc, HGLOBAL raster, int32_t reduction, int32_t destHeight,
                                    int32_t xDest, int32_t yDest, int32_t xSrc, int32_t destWidth,
                                    int32_t firstRow, int32_t rowCount, HBRUSH brush, int32_t greyStep,
                                    int32_t flags);
// A turned copy of a raster block in a new block (*rotatedOut; the caller frees it). Quarter turns
// start with the size words: the new width in pixels, then (grey) the row bytes.
KX_EXPORT int32_t BlindFaxRotate(HGLOBAL raster, HGLOBAL* rotatedOut, int32_t reduction, int32_t rows,
                                 int32_t flags);
// The same turn into caller-owned memory; the bytes (black and white) or rows (grey) written.
KX_EXPORT int32_t Rotate(uint8_t* target, const uint8_t* source, int32_t widthPixels, int32_t rows,
                         int32_t flags);
// Rows of a 1728-pixel, 216-byte raster stretched onto the rectangle, in bands of at most 151 rows.
KX_EXPORT int32_t StretchBitmapBuf(HDC dc, int32_t xDest, int32_t yDest, int32_t destWidth,
                                   int32_t destHeight, const uint8_t* raster, int32_t xSrc,
                                   int32_t firstRow, int32_t srcWidth, int32_t rowCount, uint32_t rop);
KX_EXPORT int32_t StretchHBitmap(HDC dc, int32_t xDest, int32_t yDest, int32_t destWidth,
                                 int32_t destHeight, HBITMAP bitmap, int32_t xSrc, int32_t ySrc,
                                 int32_t srcWidth, int32_t srcHeight, uint32_t rop);

// ---- Document joining and cover tags ------------------------------------------------------------
#include "kxcore32/documents/cover_tags.h"

// Joining flags.
#define GLUE_FINE_BITMAPS 0x1
#define GLUE_FOUR_ON_ONE 0x2
#define GLUE_BITMAP_LIST 0x4
#define GLUE_OVERLAY 0x10
#define GLUE_TOP 0x20
#define GLUE_BOTTOM 0x40
#define GLUE_BOTTOM_EVERY_PAGE 0x80
#define GLUE_TOP_EVERY_PAGE 0x100
#define GLUE_COVER_TAGS 0x200

// Joins documents (.kxf, .qfx, .rec, .tif, .kxc, .pdf) or bitmaps page after page into a new
// TIFF-kind document, or appends to an existing one. `inputList` is an array of file names ended
// by a null or empty one, or with GLUE_BITMAP_LIST an array of HBITMAP ended by 0 (they stay the
// caller's). `description` (UTF-8, may be null) goes into a new file's header. Compressed pages
// that can stand as they are keep their data, width, depth, compression and resolution. On
// failure nothing of the call remains: a new file is removed, an existing one is as it was.
// Low 16 bits 0 and the output's page count in the high 16 bits, or an error.
KX_EXPORT int32_t GlueColorFaxs(const char* outPath, const void* inputList, const char* description,
                                const char* overlayFile, const char* topFile, const char* bottomFile,
                                int32_t offset, int32_t flags, const CoverTagBlock* coverTags);
KX_EXPORT int32_t GlueFaxsExEx(const char* outPath, const void* inputList, const char* description,
                               const char* overlayFile, const char* topFile, const char* bottomFile,
                               int32_t offset, int32_t flags, const CoverTagBlock* coverTags);
KX_EXPORT int32_t GlueFaxsEx(const char* outPath, const void* inputList, const char* description,
                             const char* overlayFile, const char* topFile, const char* bottomFile,
                             int32_t offset, int32_t flags);
KX_EXPORT int32_t GlueFaxs(const char* outPath, const void* inputList, int32_t flags);

// The cover-tag block of a page of a .kxc or .tif file, into `block` (room for the records the
// caller expects; may be null). Record count | pages << 16 | fine << 24.
KX_EXPORT int32_t GetCoverTags(const char* path, int32_t page, CoverTagBlock* block);

// ---- Header line --------------------------------------------------------------------------------
#include "kxcore32/imaging/header_params.h"

// The data resources compiled into the library, by name: "FONT_E" and "FONT_R" (the header fonts)
// and "EMBLEM". Null when there is none of that name; `size` gets the byte count.
KX_EXPORT const uint8_t* FindImgDataResource(const char* name, uint32_t* size);

// A page with the header line above it (or laid over its top) as HBitmapFaxPageLoad gives it;
// -3801088 in the low half when the stamped bitmap cannot be made.
KX_EXPORT int64_t HBitmapFaxPageLoadWithHeader(const char* path, HBITMAP* bitmapOut, int32_t page,
                                               int32_t options, const HeaderParams* params);
// Writes a copy of the input with every page stamped. The output may be the input itself. The
// input's document information, or a negative error.
KX_EXPORT int32_t AddHeader2Fax(const char* outPath, const char* inPath, const HeaderParams* params);

// ---- Page export and grey reduction -------------------------------------------------------------

// Export formats; bit 15 reverses the polarity of 1-bit rows.
#define EXPORT_PCX 0
#define EXPORT_TIFF 1
#define EXPORT_TIFF_PACKBITS 2
#define EXPORT_TIFF_MH 3
#define EXPORT_BMP 4
#define EXPORT_REVERSE_POLARITY 0x8000

// A rectangle of a page into a picture file. `source` is a memory block of 216-byte raster rows
// when `sourceIsRaster`, else an HBITMAP. 0; -13 the file cannot be created; 253 the bitmap
// cannot be read; 156 an unknown format.
KX_EXPORT int32_t ExportGrp(const char* path, int32_t x, int32_t y, int32_t width, int32_t height,
                            uint32_t source, int32_t sourceIsRaster, int32_t format);

// Grey from blue-green-red pixels: (3737 b + 19236 g + 9799 r) / 32768.
KX_EXPORT void RGB2Gray(uint8_t* grey, const uint8_t* pixels, int32_t count);
// Grey widened by contrast (45 keeps the scale): (contrast + 210) x (g - 1) / 255, 0..255.
KX_EXPORT void RGB2GrayW(int16_t* values, const uint8_t* pixels, int32_t count, int32_t contrast);
KX_EXPORT void Gray2GrayW(int16_t* values, const uint8_t* grey, int32_t count, int32_t contrast);
// One row to 1 bit a pixel (set = light). Mode 0: error diffusion of the 16-bit values (changed
// in place; `rowOrNext` points at the next row's values, which take error, or is 0). Other modes:
// 4 x 4 ordered dither of grey bytes with `rowOrNext` the row index. xorMask is applied to each
// byte written.
KX_EXPORT void Gray2BW(uint8_t* out, void* values, intptr_t rowOrNext, int32_t mode, int32_t count,
                       int32_t xorMask);

// ---- PDF ----------------------------------------------------------------------------------------
// The library writes PDF files of TIFF pages and reads back its own (other PDF files: -9).

// Every page of the TIFF as one PDF page at its own size, the page's coded data carried over where
// PDF has its filter. `subject` (UTF-8, null for the TIFF's ImageDescription, empty for none)
// becomes the document's subject. The last two arguments are not used (callers pass 0). 0 when the
// PDF was written to the disk; -1 no memory, -2 the TIFF cannot be opened, -3 the PDF cannot be
// created; after that -4 a page that cannot be converted, -5 a strip or tile that cannot be read,
// -6 the PDF could not be written (full disk), -7 no memory, and the incomplete PDF is removed.
KX_EXPORT int32_t Tiff2Pdf(const char* outputPath, const char* inputPath, const char* subject,
                           int32_t unused1, int32_t unused2);

// Fills `info` (may be null) for page `page` (from 1) of one of the library's PDF files:
// PackedFaxInfo of its lines, the page count and the page's attribute byte. -1 open, -9 not a PDF
// of this library, -10 no such page (or an empty file), -11 no memory.
KX_EXPORT int32_t GetPdfPageInfo(const char* path, FaxPageInfo* info, int32_t page);

// With `records` null: GetPdfPageInfo of page 1. Otherwise one record per page in a block stored
// through `records` (the caller frees it with platform::LocalFree) when page 1 could be read. Low
// word 0 or page 1's error, page count in bits 16-23, page 1's attribute byte in bits 24-31.
KX_EXPORT int32_t GetPdfInfo(const char* path, FaxPageInfo** records);

// ---- Voice sample codecs, GSM 06.10 -------------------------------------------------------------
// One call per sample or code; the caller owns the state, resets it at the start of a stream or
// block and packs the codes into bytes.

#include "kxcore32/voice/filtered_adpcm_state.h"
#include "kxcore32/voice/ima_adpcm_state.h"
#include "kxcore32/voice/ms_adpcm_state.h"

// IMA ADPCM: 4-bit codes of wave files and modem formats 17, 277; 3-bit decoding of format 275.
KX_EXPORT void ImaAdpcmInit(ImaAdpcmState* state, int stepIndex, int predictor);
KX_EXPORT int16_t ImaAdpcmDecode4(ImaAdpcmState* state, int code);
KX_EXPORT int16_t ImaAdpcmDecode3(ImaAdpcmState* state, int code);
KX_EXPORT int ImaAdpcmEncode4(ImaAdpcmState* state, int16_t sample);

// Microsoft ADPCM nibbles with the coefficient pairs of the wave header in use (the state's
// predictor indexes them). The choice tries the seven pairs on the given samples and keeps the
// one that follows them best (the lower index on a tie); it changes only the state's predictor.
KX_EXPORT int16_t MsAdpcmDecodeNibble(MsAdpcmState* state, const MsAdpcmCoefPair* pairs, int code);
KX_EXPORT int MsAdpcmEncodeNibble(MsAdpcmState* state, const MsAdpcmCoefPair* pairs, int16_t sample);
KX_EXPORT int MsAdpcmTrialEncodeNibble(MsAdpcmState* state, const MsAdpcmCoefPair* pairs, int16_t sample);
KX_EXPORT int MsAdpcmChoosePredictor(MsAdpcmState* state, const MsAdpcmCoefPair* pairs,
                                     const int16_t* samples, int count);

// The filtered ADPCM of modem format 276; decoded samples are always even.
KX_EXPORT int16_t FilteredAdpcmDecode(FilteredAdpcmState* state, int code);
KX_EXPORT int FilteredAdpcmEncode(FilteredAdpcmState* state, int16_t sample);

// 8-bit codes: the log code of modem format 259, G.711 A-law (258) and mu-law (257).
KX_EXPORT int LinearToLog8(int16_t sample);
KX_EXPORT int16_t Log8ToLinear(int code);
KX_EXPORT int LinearToALaw(int16_t sample);
KX_EXPORT int16_t ALawToLinear(int code);
KX_EXPORT int LinearToMuLaw(int16_t sample);
KX_EXPORT int16_t MuLawToLinear(int code);
// Index of the first of `size` ascending entries that is not below `value`, else `size`.
KX_EXPORT int SearchSegment(int value, const int16_t* table, int size);

// ITU-T G.721 (modem format 64): 16-bit samples in, 4-bit codes out; the coder works on the
// sample's top 14 bits and decodes to 14 bits times 4 (-32768..32764).
#include "kxcore32/voice/g721_state.h"
KX_EXPORT void G721Init(G721State* state);
KX_EXPORT int G721Encode(int16_t sample, G721State* state);
KX_EXPORT int16_t G721Decode(int code, G721State* state);

// GSM 06.10 full rate, in blocks of two frames (320 samples at 8000 Hz). Options bits 1-2 choose
// the layout: 0 the 65-byte wave layout (format tag 49), 2 two 33-byte frames with the 0xD
// signature, 4 the same frames at bytes 0 and 38 of 71 bytes (33-37 zero). Bit 0 resets the state
// first. The encoder takes its input 6 dB down; the decoder gives the standard's output scale.
// Result 0, -1 for an unknown layout.
#include "kxcore32/voice/gsm_state.h"
KX_EXPORT void GsmStateReset(GsmState* state);
KX_EXPORT int GsmEncodeBlock(GsmState* state, const int16_t* samples, uint8_t* block, int options);
KX_EXPORT int GsmDecodeBlock(GsmState* state, const uint8_t* block, int16_t* samples, int options);

// ---- Wave playing and recording -----------------------------------------------------------------
// RIFF wave files on the sound card: linear PCM (8/16-bit), Microsoft ADPCM (2), IMA ADPCM (17)
// and GSM 06.10 (49). Results: 0, -11 no memory, -60 the file cannot be created or written, -61
// it cannot be opened, -62 not a RIFF/WAVE file with a fmt chunk (or a rate, byte rate, block
// size or channel count of 0), -63 format not supported, -90 the sound device refuses the format
// or cannot be opened. A stop request is not an error.

#include "kxcore32/voice/wav_file_header.h"
#include "kxcore32/voice/wav_params.h"

// Plays the file and returns when it has ended, been stopped or failed; another thread steers it
// through params->Flags (stop; restart from StartMs; pause, which writes the position to StartMs).
KX_EXPORT int PlayingWav(const char* path, WavParams* params);
// Records into a new file (replacing it) in params->FormatTag at params->SampleRate until stopped
// or params->LengthMs has passed, then brings a recording whose peak is 40..22000 to a peak of
// 32000.
KX_EXPORT int RecindingWav(const char* path, WavParams* params);
// Writes the part of `source` from startMs to endMs (the whole data when endMs is not after
// startMs) at percent / 100 of its loudness into `destination`, which may be the source itself
// when the source is in a layout this system writes. percent <= 0 does nothing and returns 0.
KX_EXPORT int ScaleWav(const char* destination, const char* source, int percent, int startMs, int endMs);
// Playing time in tenths of a second; -61 when the file cannot be opened, -62 when it is not a
// RIFF/WAVE file with a fmt chunk.
KX_EXPORT int VoiceFileTime(const char* path);

// ---- Voice-modem chipset profiles ---------------------------------------------------------------

#include "kxcore32/voice/chip_profile.h"

// Copies the ChipProfile of a chip code into `buffer` (the record's own length, at most
// kChipProfileMaxBytes; callers zero the buffer first) and returns the code; 0, with the buffer
// untouched, for a code the table does not know.
KX_EXPORT int GetChipParam(int chipCode, void* buffer);

// ---- Shared modem byte stream -------------------------------------------------------------------
// A program uses a modem port the engine drives through the port's MMFossilBlock: ModemOpen
// starts a hidden engine in its byte-pipe mode for the port, which moves bytes between the block's
// rings and the modem. Results are the MODEM_ codes of the record's header.

#include "kxcore32/system/mm_fossil_block.h"

// Maps the port's block; with `create`, a block that does not exist is made (zeroed). The
// mapping handle is closed with ModemCloseFossilFile. MODEM_OK, MODEM_ERR_ABSENT (no block and no
// `create`) or MODEM_ERR_CREATE.
KX_EXPORT int32_t ModemOpenFossilFile(int32_t port, int32_t create, uint32_t* mappingOut, MMFossilBlock** viewOut);
// 1 when the handle was open, else 0.
KX_EXPORT int32_t ModemCloseFossilFile(uint32_t mapping);

// Starts the engine (kxdrv32 of the program folder) with `arguments` (split as a command line,
// never run through a shell) and "/$<processId>" when processId is not 0, without waiting for it.
// 0, or the system's error code of the start (2: no engine program).
KX_EXPORT int32_t StartEngineForPort(const char* arguments, uint32_t processId);

// Takes the port and waits (at most 20 s) until the engine serves it. MODEM_ERR_BUSY when another
// program holds the port or its engine is still serving; a block that a crashed engine left is
// replaced. MODEM_ERR_START_ENGINE when the engine cannot be started; MODEM_ERR_TIMEOUT when it
// does not serve in time, and at once when it gives up (sets its end code or crashes) before. An
// engine that ends by itself may have handed the port to the engine already running the line:
// the wait goes on for that one.
KX_EXPORT int32_t ModemOpen(int32_t port, ModemHandle** handleOut, int32_t reserved);

// Puts `count` bytes into the transmit ring, waiting in steps of 50 ms while it is full; after
// `timeoutMs` of waiting MODEM_ERR_TIMEOUT, the bytes stored before staying in the ring.
// MODEM_ERR_NOT_READY when the engine does not serve the port (it ended, or died).
KX_EXPORT int32_t ModemWrite(ModemHandle* handle, const uint8_t* bytes, int32_t count, int32_t timeoutMs);

// Takes up to `capacity` bytes from the receive ring into `buffer`, their number to `countOut`;
// on an empty ring MODEM_ERR_TIMEOUT at once with timeoutMs 0, else after waiting that long in
// steps of 50 ms. MODEM_ERR_NOT_READY as for ModemWrite.
KX_EXPORT int32_t ModemRead(ModemHandle* handle, uint8_t* buffer, int32_t capacity, int32_t* countOut,
                            int32_t timeoutMs);

// MODEM_STATUS_ENDED with the engine's end code in `valueOut` once the engine has ended; else the
// flag word (without the engine's bits when it died), with MM_FOSSIL_OUTPUT_QUEUED when the
// transmit ring holds bytes and MM_FOSSIL_RECEIVE_WAITING when the receive ring does; 0 for a
// handle that is not open.
KX_EXPORT int32_t ModemGetStatus(ModemHandle* handle, int32_t* valueOut);

// Leaves the port (the engine stops) and frees the handle; a handle that is not open is ignored.
// Always 0.
KX_EXPORT int32_t ModemClose(ModemHandle* handle);

// The engine's side, for its byte-pipe mode. Attach maps the port's existing block, takes the
// engine's mark (which dies with the engine, so a crash is told from a live engine) and sets
// MM_FOSSIL_ENGINE_ATTACHED: MODEM_OK, MODEM_ERR_ABSENT, MODEM_ERR_CREATE, or MODEM_ERR_BUSY when
// another engine is attached or serving. Ready sets MM_FOSSIL_ENGINE_READY once the modem is set
// up. ClientPresent is 1 while the program holds the port (its bit set and the program alive).
// TakeTransmit moves up to `capacity` bytes of the transmit ring to `out`; PutReceive stores what
// fits of `count` bytes into the receive ring (ReceiveRoom says how much fits); both return the
// bytes moved, -1 for a handle that is not attached. SetOutputQueued keeps
// MM_FOSSIL_OUTPUT_QUEUED as the port's output queue is. Detach leaves the block: end code 0 (the
// program left) clears the engine's bits; any other end code goes to the status field and the
// engine's bits become MM_FOSSIL_ENGINE_ENDED alone. The program's bit is never touched.
KX_EXPORT int32_t FossilEngineAttach(int32_t port, uint32_t* mappingOut, MMFossilBlock** viewOut);
KX_EXPORT int32_t FossilEngineReady(uint32_t mapping);
KX_EXPORT int32_t FossilEngineClientPresent(uint32_t mapping);
KX_EXPORT int32_t FossilEngineTakeTransmit(uint32_t mapping, uint8_t* out, int32_t capacity);
KX_EXPORT int32_t FossilEngineReceiveRoom(uint32_t mapping);
KX_EXPORT int32_t FossilEnginePutReceive(uint32_t mapping, const uint8_t* bytes, int32_t count);
KX_EXPORT int32_t FossilEngineSetOutputQueued(uint32_t mapping, int32_t queued);
KX_EXPORT int32_t FossilEngineDetach(uint32_t mapping, int32_t endCode);

// ---- Schedule files -----------------------------------------------------------------------------
// The send schedule: ScheduleJob records in Service/movfax3.kxs and their ScheduleJobDetail
// records in Service/movfax2.kxs of the data folder, slot by slot. The calls read and write the
// files under the job file's lock (waiting at most 10 s for another holder) and leave both files
// with the same number of records. Every failure is negative: -42 movfax3.kxs cannot be opened or
// created (or stays locked by another process), -46 movfax2.kxs, -50 movstrat.kxs, -11 no
// memory, -54 (statistics) the two files hold different numbers of records.

#include "kxcore32/system/schedule_job.h"

// Opens (creating them when missing) the files whose outputs are given, for reading and writing:
// the engine keeps them open while the schedule runs, holds LockShedFiles on the job file while
// it reads or rewrites records, and closes them with CloseShedFiles. 1 or a negative code; on a
// failure nothing stays open.
KX_EXPORT int32_t OpenShedFiles(int32_t* jobFileOut, int32_t* detailFileOut, int32_t* strategyFileOut);
// Takes (exclusive when `writing`, else shared; waiting at most 10 s) and ends the schedule's lock
// through the job file of OpenShedFiles. 1, or 0 when the lock was not had.
KX_EXPORT int32_t LockShedFiles(int32_t jobFile, int32_t writing);
KX_EXPORT int32_t UnlockShedFiles(int32_t jobFile);
// Closes what OpenShedFiles gave (-1 for a file not opened).
KX_EXPORT int32_t CloseShedFiles(int32_t jobFile, int32_t detailFile, int32_t strategyFile);

// Puts one job into the first free slot, or after the last record when none is free. The job is
// stamped: queue time now, the detail's first five failure counters cleared, and
// SCHEDULE_VOICE_OR_TEXT when the document is a voice (.wav, .mix, .kxa) or text (.txt) file.
// 0 or a negative code.
KX_EXPORT int32_t PutInShedule(const ScheduleJob* job, const ScheduleJobDetail* detail);

// Puts `count` jobs in, reusing free slots and the slots of jobs finished (by their last start)
// `days` days ago or longer (days < 0 keeps every finished job; kept jobs are never reused), and
// clearing the job records of the other old finished jobs. Both files end after the last slot
// in use. 0 or a negative code.
KX_EXPORT int32_t PutInSheduleEx(const ScheduleJob* jobs, const ScheduleJobDetail* details, int32_t count,
                                 int32_t days);

// Sums the schedule up (ScheduleStats). 0 or a negative code.
KX_EXPORT int32_t GetStatShedule(ScheduleStats* stats);

// ---- Processes and sessions ---------------------------------------------------------------------
// Running programs come from /proc, login sessions from systemd-logind: the session at the
// machine's own screen (seat0, active) is "Console", the others are named by their terminal.
// Session ids are logind's, as numbers. Programs are compared by file title without regard to
// case, a trailing ".exe" ignored ("KXDRV32.EXE" is kxdrv32); "explorer.exe", the desktop shell
// the system looks for, is a session's first process. Command lines are split into argument
// vectors by the Windows quoting rules and never run through a shell.

// The COM ports 1 to 32 that are present, bit n-1 for port n: the built-in serial ports that are
// real UARTs, and the ports whose device the settings give (COMPort and COMDevice of the modem
// sections of movrafax.ini) when that device exists.
KX_EXPORT uint32_t TestComs(void);

// The part after the last "/" or "" (one in the first place does not count) into `out`, which
// may be `path` itself. 1, or 0 without a path.
KX_EXPORT int32_t MyGetFileTitle(const char* path, char* out);
KX_EXPORT int32_t MyGetFileTitleW(const char16_t* path, char16_t* out);

// The id of a running program with the path's file title, skipping this process when `skipSelf`;
// 0 when none runs. A user's programs see that user's processes; the service, every user's.
KX_EXPORT int32_t TestProcessExec(int32_t skipSelf, const char* path);

// Looks through the login sessions. Type 0: the process of `program` in the session whose name
// is `name` (any case), 0 when none. Type 1: the id of the session named `name`, its user's name
// into `output`. Types 2 and 3: the session of the user `name` (any case), its name into
// `output`; type 2 gives the process of `program` in it (0 when none), type 3 the session's id.
// -1 when no session matches (types 1 and 3). Without logind: type 0 looks through the whole
// system, type 2 gives 0, types 1 and 3 -1. `output` holds 264 characters.
KX_EXPORT int32_t FindWTSId(const char* program, int32_t type, const char* name, char* output);
// FindWTSId(program, 0, "console", null) and FindWTSId(program, 2, user, null).
KX_EXPORT int32_t GetConsoleProcessId(const char* program);
KX_EXPORT int32_t GetUserProcessId(const char* program, const char* user);

// A message box's text for the console user, shown there as a desktop notification (`style` a
// message box style: buttons in its low four bits, 0x10 error, 0x30 warning; `timeoutSeconds`
// how long it stays). With `wait` the answer (1 OK, 2 Cancel, ..., 32000 none in time) goes to
// `answer`, else 32001. 1 when shown; 0 when nobody sits at the console or it cannot be shown.
KX_EXPORT int32_t SendMessage2Concole(const char* title, const char* message, uint32_t style, uint32_t timeoutSeconds,
                                      int32_t* answer, int32_t wait);

// Starts the command line for the console user, as that user in that user's environment: the
// service drops to the user before the program starts; a program of that user starts it as it
// is; nobody else can. The new process's id, 0 when nobody sits at the console or the start
// fails. `show` is not used (no windows are placed here).
KX_EXPORT int32_t ExecAsCurrentUser(const char* commandLine, int32_t show);

// Starts the command line and polls it every 55 ms: 0 when it ended (its exit code into
// `exitCode`), -1 once `limitMs` has passed (a limit of 0: after the first poll), -9999 when
// `cancel` holds 2 (written by another thread); a program given up on is ended. Else the
// system's error code of the start (2: no such program).
KX_EXPORT int32_t CreateProcessAndWaitStoppedIt(const char* commandLine, int32_t show, uint32_t limitMs,
                                                uint32_t* exitCode, const int32_t* cancel);
KX_EXPORT int32_t CreateProcessAndWaitStoppedItW(const char16_t* commandLine, int32_t show, uint32_t limitMs,
                                                 uint32_t* exitCode, const int32_t* cancel);

// ---- TAPI helpers -------------------------------------------------------------------------------
// Over the suite's telephony stand-in (platform/telephony/telephony.h): its lines are the modem
// devices of the settings file telephony.ini, with its own dialling locations, calling cards,
// countries and number translation. Results are 0 or the telephony errors (0x8000xxxx) the system
// reports. No line events arrive, so a callback given is kept but never called.

#include "kxcore32/system/tapi_records.h"

typedef void (*TapiLineCallback)(uint32_t device, uint32_t message, uintptr_t instance, uintptr_t param1,
                                 uintptr_t param2, uintptr_t param3);

// Starts the telephony for the caller (with its callback, or the library's own): the number of
// lines to `lineCountOut` (also kept for GetNumTAPILines) and the application's handle.
KX_EXPORT uint32_t aInitTAPI(TapiLineCallback callback, const char* applicationName, uint32_t reserved,
                             uint32_t* lineCountOut, uint32_t* applicationOut);
KX_EXPORT uint32_t aOpenTAPI(uint32_t* lineCountOut, uint32_t* applicationOut, const char* applicationName);
KX_EXPORT uint32_t aCloseTAPI(uint32_t application);
KX_EXPORT uint32_t GetNumTAPILines(void);

// Looks at devices 0 .. devices-1 and fills the next record (room for `devices`) for each that
// is a modem; the number filled.
KX_EXPORT uint32_t aGetLinesInfo(TapiLineInfo* lines, uint32_t devices, uint32_t application);

// The dialling capabilities in a new block (freed with platform::LocalFree), for a device or for
// any (0xFFFFFFFF). Texts are cut to 39 characters. Without a dialling location: 0x8000000E and
// no block.
KX_EXPORT uint32_t aGetTAPICaps(TapiCaps** capsOut, uint32_t device, uint32_t application);

// Translates `number` by the dialling rules ("+7 (812) 555-01-02" by the location's rules, any
// other text as it stands) with the calling card `card` (0 none) and the cancel-call-waiting
// code: the dialable and the displayable form, each at most 255 characters (buffers of 256).
// aTraslateNumber uses the current location; aTraslateNumberEx `location` (0xFFFFFFFF the
// current one), without changing the user's current location.
KX_EXPORT uint32_t aTraslateNumber(char* dialableOut, char* displayableOut, uint32_t card, const char* number,
                                   uint32_t device, uint32_t application);
KX_EXPORT uint32_t aTraslateNumberEx(char* dialableOut, char* displayableOut, uint32_t card, const char* number,
                                     uint32_t device, uint32_t location, uint32_t application);

// ---- The lite fax viewer -------------------------------------------------------------------------
// Opens a viewer window of one fax document (.kxf, TIFF or PDF) on the calling thread, which must
// be the thread of the process's Qt application: the windows come from libkxlview.so of the
// program folder, loaded on the first call. The command text names the file ("/f:name",
// "/f:\"a name\"" or a bare word) and may give "/s<reduction>", "/w<width>", "/h<height>",
// "/x<left>", "/y<top>". `toolbarFlags` bit 0 to 8 choose the tool bar's controls (close, open,
// page, colour, clean-up, correction, reduction, rotation, print). A non-zero `owner` makes the
// viewer close itself after a message box; a viewer neither owned nor with the child bit
// (0x40000000) in `style` ends the thread's message loop when it closes. The viewer's main
// window, or 0 when the windows cannot be made (no Qt application, another thread, no library).
KX_EXPORT uint32_t LiteFaxViewDlg(uint32_t owner, const char* command, uint32_t style, uint32_t toolbarFlags);

// ---- Mail-client helpers ------------------------------------------------------------------------
// Hands a message to the desktop's mail composer (xdg-email): subject, text (up to 65535 bytes)
// and attachment as given, the address as the recipient (the composer takes no name). Empty or
// null texts count as absent. The composer's process id, or -1 when it cannot be started; the
// caller does not wait. `parentWindow` is not used.
KX_EXPORT int32_t SendMailOutlookDialog(uint32_t parentWindow, const char* address, const char* name,
                                        const char* subject, const char* text, const char* attachment);

// The mail profiles to choose from, each a Maildir folder (its path is the profile's name): the
// chosen EMailProfileName of [EMail], the folders of section [MailProfiles] of movrafax.ini, and
// ~/Maildir, as far as they are Maildirs. Written into 256-byte slots (room for `maxCount`); the
// number written.
KX_EXPORT int32_t GetMapiProfiles(int32_t maxCount, char* names);

// ---- Service installation and dial-up entries ---------------------------------------------------
// The engine's service KxDrv32 ("MovraFax Engine") is the systemd unit KxDrv32.service running
// kxdrv32 of the program folder (platform/service/systemd_service.h). Writing units needs root:
// a caller without it gets the "no access" result and goes through the suite's privileged helper.
// Only the suite's own service is ever touched, whatever name is passed.

#include "kxcore32/system/ras_entry.h"

// Installs the service when it is missing (option "1": started at boot, else on demand) and
// starts it. 0 it existed and was started; -1 it was created and started; -2 no right to manage
// services; -3 it could not be created; -4 it could not be started.
KX_EXPORT int32_t InstallKXService(const char* option);

// Stops (waiting until it has stopped) and deletes the service. 1 done; 0 no such service of
// ours; -1 no right to manage services, or the deletion failed.
KX_EXPORT int32_t RemoveService(const char* name);

// Sets the start type (2 at boot, 3 on demand, 4 disabled: refuses to start) and nothing else.
// The last three arguments are not used. 0, or -1.
KX_EXPORT int32_t ChangeKXServiceConfig(const char* name, int32_t startType, int32_t unused1, int32_t unused2,
                                        int32_t unused3);

// Mode RAS_LIST_ENTRIES: the dial-up entries (RasEntryName records) in a block for the caller to
// free; there are none here, so the block is 0 and the result 0. RAS_SCRAMBLE: the stored form
// of the password `text2` (at most 63 bytes used) into `text1`; the settings file that keeps such
// values is made readable by its owner only. RAS_UNSCRAMBLE: the password of the stored form
// `text1` into `text2`. The stored form is an obfuscation, not a protection. Always 0 for modes
// 1 and 2 and any other mode.
KX_EXPORT int32_t EnumRasEntries(int32_t mode, HGLOBAL* block, char* text1, char* text2);
