/*
 * Holds the scan sheet's calculations: page geometry, the reading of resolution offers, the stop
 * rule, file names and option bits. The functions keep no state between calls; only
 * MakeScanFileName looks outside its arguments, at the files on disk. ChooseResolution relies on
 * ValueTextIntegerPart to turn the offer's texts into numbers.
 */
#include "movrafax/send_wizard/scan_settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "client/common/paths.h"

namespace movrafax {

// For 1700 x 2200 pixels at 200 dpi the scaled size is 1734 x 2156, fractions dropped; fullPage
// then raises pageHeight to 2348, while a longer image keeps its own height.
TScanPageSize ScanPageSize(int32_t width, int32_t height, int32_t xResolution, int32_t yResolution,
                           int32_t sheetResolution, bool fullPage) {
  if (sheetResolution <= 0) sheetResolution = kDefaultScanResolution;
  // The sheet's value serves only when both axes are missing. If one is known, the next two lines
  // copy it to the other, so 0 and 300 become 300 and 300.
  if (xResolution <= 0 && yResolution <= 0) xResolution = yResolution = sheetResolution;
  if (yResolution <= 0) yResolution = xResolution;
  if (xResolution <= 0) xResolution = yResolution;
  TScanPageSize size;
  // The product is formed in 64 bits, as a large pixel count times 204 could overflow 32.
  size.scaledWidth = static_cast<int32_t>(int64_t{width} * 204 / xResolution);
  size.scaledHeight = static_cast<int32_t>(int64_t{height} * 196 / yResolution);
  size.pageHeight = fullPage ? std::max(size.scaledHeight, kFullPageRows) : size.scaledHeight;
  return size;
}

int32_t ValueTextIntegerPart(std::string_view text, char decimalSeparator, int32_t fallback) {
  const size_t separator = text.find(decimalSeparator);
  if (separator != std::string_view::npos) text = text.substr(0, separator);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first foreign character, so the end check rejects "300 dpi"; with ','
  // as separator, "300,000" gives 300. Numbers too large for int32_t also give the fallback.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return fallback;
  return value;
}

std::string ResolutionValueText(double value, char decimalSeparator) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", value);
  std::string result(text);
  std::replace(result.begin(), result.end(), '.', decimalSeparator);
  return result;
}

TResolutionChoice ChooseResolution(const TResolutionOffer& offer, int32_t remembered, char decimalSeparator) {
  TResolutionChoice choice;
  switch (offer.kind) {
    case TResolutionOffer::kRange:
      choice.minimum = ValueTextIntegerPart(offer.minimum, decimalSeparator, 10);
      choice.maximum = ValueTextIntegerPart(offer.maximum, decimalSeparator, 600);
      choice.step = ValueTextIntegerPart(offer.step, decimalSeparator, 10);
      // A continuous range (step 0) moves in the default steps.
      if (choice.step <= 0) choice.step = 10;
      choice.position = remembered > 0 ? remembered
                                       : ValueTextIntegerPart(offer.current, decimalSeparator, kDefaultScanResolution);
      break;
    case TResolutionOffer::kList: {
      choice.useList = true;
      const int32_t current = ValueTextIntegerPart(offer.current, decimalSeparator, kDefaultScanResolution);
      // Fractions are cut off, so 203.2 is listed and searched for as 203.
      for (double value : offer.values) choice.listValues.push_back(static_cast<int32_t>(value));
      if (choice.listValues.empty()) choice.listValues.push_back(current);
      auto find = [&](int32_t value) {
        const auto it = std::find(choice.listValues.begin(), choice.listValues.end(), value);
        return it == choice.listValues.end() ? -1 : static_cast<int>(it - choice.listValues.begin());
      };
      if (remembered > 0) choice.selected = find(remembered);
      // With 100, 200, 300 listed, 150 remembered and 200 current, the first search gives -1 and
      // this one index 1. If neither is listed, selected stays -1.
      if (choice.selected < 0) choice.selected = find(current);
      break;
    }
    case TResolutionOffer::kNone:
      choice.usable = false;
      break;
  }
  return choice;
}

// Without a feeder the first image ends the acquisition; with one and pages = 3, the third does,
// unless scanAll is set.
bool StopAfterImage(int32_t imageCount, bool feeder, bool scanAll, int32_t pages) {
  if (!feeder) return true;
  if (scanAll) return false;
  return imageCount >= pages;
}

std::string ScanPageFileName(const std::string& tempFolder, int32_t n) {
  return kx::IncludeTrailingBackslash(tempFolder) + "Scan (Page " + std::to_string(n) + ").tif";
}

// The name is only tested, not reserved: until the file is created, another call with the same
// date text returns it again.
std::string MakeScanFileName(const std::string& sendPath, const std::string& dateText) {
  const std::string base = kx::IncludeTrailingBackslash(sendPath) + "Scan {" + dateText + "}";
  if (!kx::FileExists(base + ".tif")) return base + ".tif";
  for (int n = 2;; ++n) {
    const std::string name = base + " (" + std::to_string(n) + ").tif";
    if (!kx::FileExists(name)) return name;
  }
}

// Quality is stored from bit 20 up in steps of five: 85 to 89 all give 17. ScanJoinOptions differs
// only in the constant, 1 instead of 5.
int32_t ScanPageOptions(int32_t bwCompression, int32_t colourCompression, int32_t jpegQuality) {
  return bwCompression | colourCompression | 5 | ((jpegQuality / 5) << 20);
}

int32_t ScanJoinOptions(int32_t bwCompression, int32_t colourCompression, int32_t jpegQuality) {
  return bwCompression | colourCompression | 1 | ((jpegQuality / 5) << 20);
}

}  // namespace movrafax
