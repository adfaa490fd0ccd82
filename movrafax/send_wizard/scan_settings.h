// What the scan sheet decides without a window: the size of a fax page made of a scanned image,
// the resolution controls a scanner's offer gives, when an acquisition stops, the pixel kinds,
// and the names of the page files and of the joined scan.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

namespace movrafax {

// Resolution used when neither the scanner nor the sheet gives one.
inline constexpr int32_t kDefaultScanResolution = 200;
inline constexpr int32_t kScanPageWidth = 1728;
// 1728 x 58212 / 42840: the rows of a full page at fine resolution.
inline constexpr int32_t kFullPageRows = 2348;

struct TScanPageSize {
  int32_t scaledWidth = 0;   // the image stretched to 204 dpi across
  int32_t scaledHeight = 0;  // and to 196 dpi down
  int32_t pageHeight = 0;    // the rows of the 1728-pixel page
};

// The page of an image of width x height pixels at the reported resolutions; a resolution the
// scanner did not report comes from the sheet's (`sheetResolution`, itself 200 when 0).
TScanPageSize ScanPageSize(int32_t width, int32_t height, int32_t xResolution, int32_t yResolution,
                           int32_t sheetResolution, bool fullPage);

// The integer part of a value text: the text before the decimal separator; `fallback` when it
// is no number.
int32_t ValueTextIntegerPart(std::string_view text, char decimalSeparator, int32_t fallback);
// A device's value as the text of the locale (three decimals).
std::string ResolutionValueText(double value, char decimalSeparator);

// A scanner's resolution offer as texts of the locale.
struct TResolutionOffer {
  enum Kind { kNone, kRange, kList } kind = kNone;
  std::string minimum, maximum, step;
  std::vector<double> values;
  std::string current;
};

// The resolution controls of the sheet for an offer.
struct TResolutionChoice {
  bool usable = true;    // the source's options may be used
  bool useList = false;  // the list (cbDPI) is shown, else the up-down field
  int32_t minimum = 10, maximum = 600, step = 10, position = kDefaultScanResolution;
  std::vector<int32_t> listValues;
  int selected = -1;  // in listValues
};

// `remembered` is the resolution shown before (0 for none).
TResolutionChoice ChooseResolution(const TResolutionOffer& offer, int32_t remembered, char decimalSeparator);

// After the imageCount-th image of an acquisition: whether the source stops.
bool StopAfterImage(int32_t imageCount, bool feeder, bool scanAll, int32_t pages);

// The page file of page n in the Temp folder.
std::string ScanPageFileName(const std::string& tempFolder, int32_t n);
// The joined scan in the send folder: "Scan {<date>}.tif", or with " (n)" from 2 on when taken.
std::string MakeScanFileName(const std::string& sendPath, const std::string& dateText);

// The joining options of one scanned page and of the joined document.
int32_t ScanPageOptions(int32_t bwCompression, int32_t colourCompression, int32_t jpegQuality);
int32_t ScanJoinOptions(int32_t bwCompression, int32_t colourCompression, int32_t jpegQuality);

}  // namespace movrafax
