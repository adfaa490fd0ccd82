// Small fixtures of the send tests: fax TIFFs written with libtiff, their pages read back as
// rows, and a settings file as "Section.Key" -> value.
#pragma once

#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace movrafax::testing {

// `pages` fine-resolution pages of 1728 pixels; every page and every row differs from the others.
inline bool WritePatternTiff(const std::string& path, int pages, int rows) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (!tif) return false;
  std::vector<uint8_t> row(216);
  for (int page = 0; page < pages; ++page) {
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 1728);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, rows);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
    TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, 0);
    TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, 204.0f);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, 196.0f);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rows);
    TIFFSetField(tif, TIFFTAG_PAGENUMBER, page, pages);
    for (int y = 0; y < rows; ++y) {
      std::fill(row.begin(), row.end(), 0);
      auto black = [&](int x) { row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8)); };
      const int stripe = (y * 3 + page * 240) % 1600;
      for (int x = stripe; x < stripe + 60 + (y % 7); ++x) black(x);
      // The page number as a block of bars, so that pages tell apart at a glance.
      for (int bar = 0; bar <= page; ++bar)
        if (y > 40 && y < 140)
          for (int x = 200 + bar * 60; x < 230 + bar * 60; ++x) black(x);
      if (y % 5 == 0) black(1700 - y % 300);
      if (TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) < 0) {
        TIFFClose(tif);
        return false;
      }
    }
    TIFFWriteDirectory(tif);
  }
  TIFFClose(tif);
  return true;
}

// The pages of a black-and-white TIFF, each its rows of packed pixels (1 = black).
inline std::vector<std::vector<std::vector<uint8_t>>> ReadTiffPages(const std::string& path) {
  std::vector<std::vector<std::vector<uint8_t>>> pages;
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (!tif) return pages;
  do {
    uint32_t width = 0, height = 0;
    uint16_t photometric = PHOTOMETRIC_MINISWHITE;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    std::vector<std::vector<uint8_t>> rows;
    std::vector<uint8_t> row(static_cast<size_t>(TIFFScanlineSize(tif)));
    for (uint32_t y = 0; y < height; ++y) {
      if (TIFFReadScanline(tif, row.data(), y, 0) < 0) break;
      std::vector<uint8_t> packed(row.begin(), row.begin() + std::min<size_t>(row.size(), (width + 7) / 8));
      if (photometric == PHOTOMETRIC_MINISBLACK)
        for (uint8_t& b : packed) b = static_cast<uint8_t>(~b);
      rows.push_back(packed);
    }
    pages.push_back(rows);
  } while (TIFFReadDirectory(tif));
  TIFFClose(tif);
  return pages;
}

inline std::map<std::string, std::string> IniValues(const std::string& text) {
  std::map<std::string, std::string> values;
  std::istringstream in(text);
  std::string line, section;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 1 && line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
      continue;
    }
    const size_t equals = line.find('=');
    if (equals != std::string::npos) values[section + "." + line.substr(0, equals)] = line.substr(equals + 1);
  }
  return values;
}

}  // namespace movrafax::testing
