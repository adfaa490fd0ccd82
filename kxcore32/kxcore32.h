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

// ---- Voice-modem chipset profiles ---------------------------------------------------------------

// ---- Shared modem byte stream -------------------------------------------------------------------

// ---- Schedule files -----------------------------------------------------------------------------

// ---- Processes and sessions ---------------------------------------------------------------------

// ---- TAPI helpers -------------------------------------------------------------------------------

// ---- Mail-client helpers ------------------------------------------------------------------------

// ---- Service installation and dial-up entries ---------------------------------------------------
