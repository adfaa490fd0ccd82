/*
 * Copies one page of a TIFF into a new file without decoding it. The source directory is selected
 * first, the tags needed to read the coded data are copied next, then the strips pass through as
 * raw bytes, and the directory is written last. When a step fails after the target was opened, the
 * target is closed and removed, so the caller finds either a whole page or no file.
 */
#include "kxmanager/coded_page_copy.h"

#include <tiffio.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace kxmanager {

namespace {

// Messages of libtiff about odd files stay quiet: the caller falls back to the bitmap route.
int Quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TTiffCloser {
  void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TTiff = std::unique_ptr<TIFF, TTiffCloser>;

// The handlers belong to this one handle, so other users of libtiff keep theirs. The options may
// be freed straight after the open call, since the library copies what it needs.
TTiff Open(const std::string& path, const char* mode) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, Quiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, Quiet, nullptr);
  TTiff tif(TIFFOpenExt(path.c_str(), mode, options));
  TIFFOpenOptionsFree(options);
  return tif;
}

// T must be the type libtiff uses for the tag, because both calls take untyped variable arguments
// and a wrong size would corrupt memory. A tag absent from the source stays absent in the target.
template <typename T>
void Copy16(TIFF* in, TIFF* out, ttag_t tag) {
  T value{};
  if (TIFFGetField(in, tag, &value)) TIFFSetField(out, tag, value);
}

// The tags that say how the coded data is to be read; the rest of a directory (the joiner writes
// its own) does not travel.
bool CopyTags(TIFF* in, TIFF* out) {
  uint32_t width = 0, length = 0, rows = 0;
  if (!TIFFGetField(in, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(in, TIFFTAG_IMAGELENGTH, &length)) return false;
  TIFFSetField(out, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(out, TIFFTAG_IMAGELENGTH, length);
  if (TIFFGetField(in, TIFFTAG_ROWSPERSTRIP, &rows)) TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, rows);
  // Compression has to be set before the tags below: the predictor, the fax options and the JPEG
  // tables are fields that libtiff knows only once their codec is chosen.
  uint16_t compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(in, TIFFTAG_COMPRESSION, &compression);
  TIFFSetField(out, TIFFTAG_COMPRESSION, compression);
  for (ttag_t tag : {TIFFTAG_BITSPERSAMPLE, TIFFTAG_SAMPLESPERPIXEL, TIFFTAG_PHOTOMETRIC, TIFFTAG_FILLORDER,
                     TIFFTAG_PLANARCONFIG, TIFFTAG_RESOLUTIONUNIT, TIFFTAG_PREDICTOR})
    Copy16<uint16_t>(in, out, tag);
  for (ttag_t tag : {TIFFTAG_XRESOLUTION, TIFFTAG_YRESOLUTION}) Copy16<float>(in, out, tag);
  if (compression == COMPRESSION_CCITTFAX3) Copy16<uint32_t>(in, out, TIFFTAG_GROUP3OPTIONS);
  if (compression == COMPRESSION_CCITTFAX4) Copy16<uint32_t>(in, out, TIFFTAG_GROUP4OPTIONS);
  uint16_t h = 0, v = 0;
  if (TIFFGetField(in, TIFFTAG_YCBCRSUBSAMPLING, &h, &v)) TIFFSetField(out, TIFFTAG_YCBCRSUBSAMPLING, h, v);
  uint32_t count = 0;
  void* tables = nullptr;
  // libtiff's JPEG coder reserves tables in a new file; raw strips that hold their own must not
  // get an empty set.
  if (compression == COMPRESSION_JPEG) {
    if (TIFFGetField(in, TIFFTAG_JPEGTABLES, &count, &tables) && count > 0)
      TIFFSetField(out, TIFFTAG_JPEGTABLES, count, tables);
    else
      TIFFUnsetField(out, TIFFTAG_JPEGTABLES);
  }
  uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
  if (TIFFGetField(in, TIFFTAG_COLORMAP, &red, &green, &blue)) TIFFSetField(out, TIFFTAG_COLORMAP, red, green, blue);
  return true;
}

}  // namespace

bool CopyCodedPage(const std::string& source, int32_t page, const std::string& target) {
  // The "m" turns memory mapping of the source off.
  TTiff in = Open(source, "rm");
  // Pages count from 1 and directories from 0, so page 3 is directory 2. Tiled pages are refused
  // because the loop below copies strips only.
  if (!in || page < 1 || !TIFFSetDirectory(in.get(), static_cast<tdir_t>(page - 1)) || TIFFIsTiled(in.get()))
    return false;
  bool done = false;
  {
    // The inner block closes the target before the removal further down, which would fail on
    // Windows with the file still open.
    TTiff out = Open(target, "w");
    if (!out || !CopyTags(in.get(), out.get())) {
      out.reset();
      std::error_code ec;
      std::filesystem::remove(target, ec);
      return false;
    }
    done = true;
    std::vector<uint8_t> data;
    const tstrip_t strips = TIFFNumberOfStrips(in.get());
    uint64_t* sizes = nullptr;
    // The array belongs to the source handle and must not be freed; it holds one byte count per
    // strip.
    if (!TIFFGetField(in.get(), TIFFTAG_STRIPBYTECOUNTS, &sizes) || !sizes) done = false;
    for (tstrip_t s = 0; done && s < strips; ++s) {
      data.resize(static_cast<size_t>(sizes[s]));
      const tmsize_t read = TIFFReadRawStrip(in.get(), s, data.data(), static_cast<tmsize_t>(data.size()));
      done = read == static_cast<tmsize_t>(data.size()) && TIFFWriteRawStrip(out.get(), s, data.data(), read) == read;
    }
    done = done && TIFFWriteDirectory(out.get());
  }
  if (!done) {
    std::error_code ec;
    std::filesystem::remove(target, ec);
  }
  return done;
}

}  // namespace kxmanager
