// What the manager's tests share: a program folder of the built programs and libraries with a
// stand-in open-message dialog, a private registry, data folder, runtime folder and trash, and
// fax pages written by libtiff with a black square at a known place.
#pragma once

#include <tiffio.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "kxcore32/tiffpdf/tests/tiff_fixtures.h"
#include "platform/ini/ini.h"
#include "platform/testing/test_env.h"

namespace kxmanager::testing {

namespace fs = std::filesystem;
using platform::testing::ScopedEnv;
using platform::testing::WaitFor;
using platform::testing::WaitForExit;

// The built program folder, linked file by file, with kxopen replaced as asked: the real one,
// the tests' stand-in (whose open dialog chooses /data/In/f0000012.tif), or none.
enum class TOpenLibrary { Real, StandIn, Missing };

inline void MakeProgramFolder(const std::string& folder, TOpenLibrary open) {
  fs::create_directories(folder);
  for (const auto& entry : fs::directory_iterator(KX_PROGRAM_DIR)) {
    const std::string name = entry.path().filename().string();
    if (name == "libkxopen.so" && open != TOpenLibrary::Real) continue;
    fs::create_symlink(entry.path(), fs::path(folder) / name);
  }
  if (open == TOpenLibrary::StandIn)
    fs::create_symlink(std::string(KX_BINARY_DIR) + "/tests/fake-client-libraries/libkxopen.so",
                       fs::path(folder) / "libkxopen.so");
}

class PrivateSuite {
 public:
  explicit PrivateSuite(TOpenLibrary open = TOpenLibrary::StandIn) {
    data_ = objects_.folder().path() + "/data/";
    program_ = objects_.folder().path() + "/bin/";
    fs::create_directories(data_ + "In");
    MakeProgramFolder(program_, open);
    platform::IniFile(registry_).Update([&](platform::IniEditor& e) {
      e.WriteString("SOFTWARE\\Movra\\MovraFax", "Path", program_);
      e.WriteString("SOFTWARE\\Movra\\MovraFax", "DataPath", data_);
    });
  }
  std::string Inbox() const { return data_ + "In/"; }
  std::string TrashFiles() const { return objects_.folder().path() + "/share/Trash/files/"; }

  platform::testing::IsolatedObjects objects_;
  std::string registry_ = objects_.folder().path() + "/registry.ini";
  ScopedEnv registryFile_{"KX_REGISTRY_FILE", registry_};
  ScopedEnv dataHome_{"XDG_DATA_HOME", objects_.folder().path() + "/share"};
  ScopedEnv platform_{"QT_QPA_PLATFORM", "offscreen"};
  std::string data_;
  std::string program_;
};

using platform::testing::Child;

// A black rectangle on a white page, in page pixels.
struct TSquare {
  int left = 0, top = 0, size = 0;
};

// A Group 3 fax TIFF of `pages` pages 1728 wide and `rows` high, 204 x 196 dpi (fine) or 98;
// each page holds the square, moved down by 100 rows a page so that pages differ.
inline bool WriteFaxTiff(const std::string& path, int pages, int rows, bool fine, TSquare square) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (!tif) return false;
  kxcore32::testing::TiffPageLayout layout;
  layout.height = static_cast<uint32_t>(rows);
  layout.y = fine ? 196 : 98;
  layout.t4Options = GROUP3OPT_FILLBITS;
  bool written = true;
  for (int page = 0; page < pages && written; ++page) {
    kxcore32::testing::TiffPixels pixels;
    pixels.width = layout.width;
    pixels.height = layout.height;
    pixels.rowBytes = layout.width / 8;
    pixels.bytes.assign(pixels.rowBytes * layout.height, 0);
    const int top = square.top + 100 * page;
    for (int y = std::max(top, 0); y < std::min(top + square.size, rows); ++y)
      for (int x = square.left; x < square.left + square.size; ++x) pixels.Row(y)[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(tif, TIFFTAG_PAGENUMBER, page, pages);
    written = kxcore32::testing::WriteTiffPage(tif, layout, pixels);
  }
  TIFFClose(tif);
  return written;
}

// libtiff's own decode of a page as grey levels (0 black, 255 white), rows from the top.
struct TGreyPage {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

inline TGreyPage DecodeWithLibtiff(const std::string& path, int page) {
  TGreyPage grey;
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (!tif) return grey;
  if (TIFFSetDirectory(tif, static_cast<tdir_t>(page - 1))) {
    uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    std::vector<uint32_t> rgba(static_cast<size_t>(w) * h);
    if (TIFFReadRGBAImageOriented(tif, w, h, rgba.data(), ORIENTATION_TOPLEFT, 0)) {
      grey.width = static_cast<int>(w);
      grey.height = static_cast<int>(h);
      grey.pixels.resize(rgba.size());
      for (size_t i = 0; i < rgba.size(); ++i) grey.pixels[i] = static_cast<uint8_t>(TIFFGetR(rgba[i]));
    }
  }
  TIFFClose(tif);
  return grey;
}

// Area-averaged reduction by `scale` percent (the view's own reduction is an average too).
inline TGreyPage Reduced(const TGreyPage& page, double scale) {
  TGreyPage out;
  out.width = static_cast<int>(page.width * scale / 100 + 0.5);
  out.height = static_cast<int>(page.height * scale / 100 + 0.5);
  out.pixels.resize(static_cast<size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      const int x0 = x * page.width / out.width, x1 = std::max(x0 + 1, (x + 1) * page.width / out.width);
      const int y0 = y * page.height / out.height, y1 = std::max(y0 + 1, (y + 1) * page.height / out.height);
      int sum = 0;
      for (int yy = y0; yy < y1; ++yy)
        for (int xx = x0; xx < x1; ++xx) sum += page.at(xx, yy);
      out.pixels[static_cast<size_t>(y) * out.width + x] = static_cast<uint8_t>(sum / ((x1 - x0) * (y1 - y0)));
    }
  return out;
}

// A colour TIFF of `pages` JPEG pages (each strip a whole JPEG stream, quality `quality`), a
// coloured band across each page moved down by 100 rows a page (cut at the page's 1000 rows).
inline bool WriteJpegTiff(const std::string& path, int pages, int quality) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (!tif) return false;
  constexpr int kWidth = 1728, kRows = 1000;
  bool written = true;
  for (int page = 0; page < pages && written; ++page) {
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(tif, TIFFTAG_PAGENUMBER, page, pages);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kRows);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
    TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    TIFFSetField(tif, TIFFTAG_JPEGTABLESMODE, 0);
    TIFFSetField(tif, TIFFTAG_JPEGQUALITY, quality);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kRows);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, 204.0f);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, 196.0f);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kRows * 3, 255);
    for (int y = 200 + 100 * page; y < std::min(400 + 100 * page, kRows); ++y)
      for (int x = 0; x < kWidth; ++x) {
        uint8_t* rgb = &pixels[(static_cast<size_t>(y) * kWidth + x) * 3];
        rgb[0] = static_cast<uint8_t>(x % 256), rgb[1] = 120, rgb[2] = 30;
      }
    written = TIFFWriteEncodedStrip(tif, 0, pixels.data(), static_cast<tmsize_t>(pixels.size())) > 0 &&
              TIFFWriteDirectory(tif);
  }
  TIFFClose(tif);
  return written;
}

}  // namespace kxmanager::testing
