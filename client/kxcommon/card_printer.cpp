/*
 * Asks CUPS for a destination's default sheet, margins and resolution, turns them into the points
 * and dots the card layout uses, and submits the finished PDF as a job. Each function looks the
 * destination up by name for itself and frees it before returning, so nothing is carried from one
 * call to the next. What CUPS does not report keeps the value of the default page.
 */
#include "client/kxcommon/card_printer.h"

#include <cups/cups.h>

#include <cmath>

namespace kx {

namespace {

constexpr int32_t kDefaultDpi = 600;

// CUPS media sizes are in hundredths of a millimetre, 2540 to the inch: A4's width of 21000 gives
// 595.28 points.
double PointsOf(int hundredthsOfMm) { return hundredthsOfMm / 2540.0 * 72.0; }

}  // namespace

TCardPage CupsCardPage(const std::string& printer) {
  int32_t dpiX = kDefaultDpi, dpiY = kDefaultDpi;
  cups_size_t size{};
  bool sized = false;
  if (cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.c_str(), nullptr)) {
    if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
      sized = cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, 0, &size) && size.width > 0 && size.length > 0;
      if (ipp_attribute_t* resolution = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution")) {
        ipp_res_t units = IPP_RES_PER_INCH;
        int y = 0;
        int x = ippGetResolution(resolution, 0, &y, &units);
        // A resolution may come per centimetre; rounding recovers the usual figure, so 118 becomes
        // 299.72 and then 300.
        if (units == IPP_RES_PER_CM) {
          x = static_cast<int>(std::lround(x * 2.54));
          y = static_cast<int>(std::lround(y * 2.54));
        }
        if (x > 0 && y > 0) {
          dpiX = x;
          dpiY = y;
        }
      }
      cupsFreeDestInfo(info);
    }
    cupsFreeDests(1, dest);
  }
  TCardPage page = DefaultCardPage(dpiY);
  page.dpiX = dpiX;
  if (sized) {
    page.widthPoints = PointsOf(size.width);
    page.heightPoints = PointsOf(size.length);
    page.leftPoints = PointsOf(size.left);
    page.topPoints = PointsOf(size.top);
    const double printableWidth = PointsOf(size.width - size.left - size.right);
    const double printableHeight = PointsOf(size.length - size.top - size.bottom);
    // The cast drops fractions: a left margin of 423 is 11.99 points, 99.9 dots at 600 dpi, stored
    // as 99.
    page.metrics.horzRes = static_cast<int32_t>(printableWidth * dpiX / 72);
    page.metrics.vertRes = static_cast<int32_t>(printableHeight * dpiY / 72);
    page.metrics.offsetX = static_cast<int32_t>(page.leftPoints * dpiX / 72);
    page.metrics.offsetY = static_cast<int32_t>(page.topPoints * dpiY / 72);
  }
  return page;
}

bool CupsPrintFile(const std::string& printer, const std::string& file, std::string* error) {
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.c_str(), nullptr);
  if (!dest) {
    if (error) *error = "no printer " + printer;
    return false;
  }
  const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, dest->name, file.c_str(), "", dest->num_options, dest->options);
  cupsFreeDests(1, dest);
  // A job id is positive; `error` stays untouched on success.
  if (job <= 0 && error) *error = cupsLastErrorString();
  return job > 0;
}

}  // namespace kx
