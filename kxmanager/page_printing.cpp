/*
 * Prints a page range by rendering each page to a bitmap and drawing it on one or more sheets at a
 * physical size derived from its resolution. PrintDocument takes the page sequence from
 * PrintOrder, measures each page against the paper in page pixels, and then shrinks, cuts or
 * splits what does not fit. The fragment helpers convert a marked block between screen, turned
 * view and unturned page, and the settings helpers fill a job from the ini file.
 */
#include "kxmanager/page_printing.h"

#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

#include "client/common/cover_page_block.h"
#include "client/common/main_ini.h"
#include "client/common/page_image.h"
#include "kxmanager/manager_libraries.h"
#include "platform/gdi/bitmap.h"

namespace kxmanager {

namespace {

// Multiplies before dividing and rounds to nearest; a zero divisor gives 0. For example 1728 * 300
// / 204 is 2541.
int32_t MulDiv(int64_t value, int64_t by, int64_t over) {
  return over == 0 ? 0 : static_cast<int32_t>(std::llround(static_cast<double>(value) * by / over));
}

// A page's resolution from its bitmap's dimension (doubled-rows mark cleared); 204 x 196 without.
void PageResolution(HBITMAP bitmap, int32_t& dpiX, int32_t& dpiY) {
  // Starts zeroed, so a bitmap without a stored dimension falls through to the defaults below.
  BitmapSize dimension{};
  platform::GetBitmapDimension(bitmap, &dimension);
  dpiX = (dimension.cx & 0xFFFFFF) / 10;
  dpiY = (dimension.cy & 0xFFFFFF) / 10;
  if (dpiX <= 0) dpiX = 204;
  if (dpiY <= 0) dpiY = 196;
}

}  // namespace

std::string PrintJobName(const std::string& fileName, int32_t first, int32_t last) {
  std::string name = "Movra Fax & Voice - " + fileName + " Стр. " + std::to_string(first);
  if (last != first) name += "-" + std::to_string(last);
  return name;
}

// Pages 1 to 2 in two copies give 1, 2, 1, 2 collated and 1, 1, 2, 2 otherwise. A copy count below
// 1 is taken as 1.
std::vector<int32_t> PrintOrder(int32_t first, int32_t last, int32_t copies, bool collate) {
  std::vector<int32_t> order;
  copies = std::max(copies, 1);
  if (collate) {
    for (int32_t copy = 0; copy < copies; ++copy)
      for (int32_t page = first; page <= last; ++page) order.push_back(page);
  } else {
    for (int32_t page = first; page <= last; ++page) order.insert(order.end(), static_cast<size_t>(copies), page);
  }
  return order;
}

// How many page pixels fit into `mm` of paper at a percentage scale: 297 mm at 196 dpi holds 2291
// rows at 100 and 4583 at 50. PrintDocument also passes a pixel length as `scale`, and the result
// is then the percentage at which that length fills the paper: 88 for 2584 rows.
int32_t SheetCapacity(double mm, int32_t dpi, int32_t scale) {
  return scale > 0 ? static_cast<int32_t>(mm / 25.4 * dpi * 100 / scale) : 0;
}

// Height 2500 with 1000 rows gives (0, 1000), (1000, 1000) and (2000, 500). At least one row per
// band is forced, since a step of zero would never end the loop.
std::vector<std::pair<int32_t, int32_t>> SplitBands(int32_t height, int32_t rows) {
  std::vector<std::pair<int32_t, int32_t>> bands;
  rows = std::max(rows, 1);
  for (int32_t top = 0; top < height; top += rows) bands.emplace_back(top, std::min(rows, height - top));
  return bands;
}

// `w` and `h` are those of the unturned page. With w 100, h 200 and index 1, the block 10, 20, 30,
// 60 becomes 20, 170, 60, 190; opposite edges trade places so that left stays below right.
TPrintRect TurnBack(const TPrintRect& s, int32_t rotationIndex, int32_t w, int32_t h) {
  switch (rotationIndex) {
    case 1: return {s.top, h - s.right, s.bottom, h - s.left};
    case 2: return {w - s.right, h - s.bottom, w - s.left, h - s.top};
    case 3: return {w - s.bottom, s.left, w - s.top, s.right};
    default: return s;
  }
}

// At scale 50 with a scroll of 100, screen edge 20 is page pixel (100 + 20) * 100 / 50 = 240. The
// edges are sorted at the end, so the block may have been dragged in any direction.
TPrintRect FragmentInPage(const TPrintRect& s, int32_t scrollX, int32_t scrollY, double scale) {
  if (scale <= 0) return {};
  auto page = [scale](int32_t scroll, int32_t edge) { return static_cast<int32_t>((scroll + edge) * 100.0 / scale); };
  const int32_t a = page(scrollX, s.left), b = page(scrollX, s.right);
  const int32_t c = page(scrollY, s.top), d = page(scrollY, s.bottom);
  return {std::min(a, b), std::min(c, d), std::max(a, b), std::max(c, d)};
}

// The reverse of FragmentInPage: page pixel 240 at scale 50 and scroll 100 returns to 20.
TPrintRect FragmentOnScreen(const TPrintRect& p, int32_t scrollX, int32_t scrollY, double scale) {
  auto screen = [scale](int32_t edge, int32_t scroll) { return static_cast<int32_t>(std::lround(edge * scale / 100)) - scroll; };
  return {screen(p.left, scrollX), screen(p.top, scrollY), screen(p.right, scrollX), screen(p.bottom, scrollY)};
}

std::function<bool(bool, bool, TPageFit&)> SettingsFit() {
  TPageFit fit;
  fit.height = kx::ReadIniInteger("Print", "AutoPrint", 0);
  fit.width = kx::ReadIniInteger("Print", "AutoPrintW", 0);
  fit.proportional = kx::ReadIniBool("Print", "Proportional", false);
  // The settings are captured by value, so later ini changes do not reach a job in progress. The
  // width mode is used only for pages that are also too tall, and the answer is never a cancel.
  return [fit](bool tall, bool, TPageFit& chosen) {
    chosen = fit;
    if (!tall) chosen.width = wmNone;
    return true;
  };
}

// job.File must be set beforehand. The job keeps only a pointer obtained from `cover`, so keep
// `cover` alive until printing is done.
void UseSettingsForJob(TPrintJob& job, kx::TCoverFieldsFromBlock& cover) {
  job.PrintFileName = kx::ReadIniBool("Print", "PrintFileName", false);
  job.Values = cover.Read(job.File) ? cover.Values(1) : nullptr;
}

TPrintResult PrintDocument(QPrinter& printer, const TPrintJob& job) {
  TPrintResult result;
  // The program makes the copies; the service gets one of each sheet.
  printer.setCopyCount(1);
  printer.setCollateCopies(false);
  printer.setDocName(QString::fromStdString(PrintJobName(job.FileName, job.First, job.Last)));
  // The whole printable area of the sheet, as the printer's own margins allow.
  printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
  QPainter painter;
  if (!painter.begin(&printer)) return result;
  const QRectF paper = printer.pageLayout().paintRect(QPageLayout::Millimeter);
  const double sheetDpiX = printer.resolution(), sheetDpiY = printer.resolution();
  // Declared outside the loop, so a shrink chosen for one page stays in force for the pages after
  // it and can only get smaller.
  int32_t hScale = job.Scale, vScale = job.Scale;
  bool fitChosen = false;
  TPageFit fit;
  for (int32_t page : PrintOrder(job.First, job.Last, job.Copies, job.Collate)) {
    HBITMAP bitmap = Exports.CoverPageToHBITMAPExEx ? Exports.CoverPageToHBITMAPExEx(job.File.c_str(), page, job.Values, 0) : 0;
    BITMAP info{};
    if (!bitmap || !platform::GetBitmapObject(bitmap, &info)) {
      if (bitmap) platform::DeleteBitmap(bitmap);
      result.skippedPages.push_back(page);
      continue;
    }
    int32_t dpiX = 204, dpiY = 196;
    PageResolution(bitmap, dpiX, dpiY);
    // A bitmap's height may be negative to mark its row order; only the size matters here.
    const int32_t pageWidth = info.bmWidth, pageHeight = std::abs(info.bmHeight);
    const int32_t rows = SheetCapacity(paper.height(), dpiY, job.Scale);
    const int32_t columns = SheetCapacity(paper.width(), dpiX, job.Scale);
    TPrintRect rect{0, 0, pageWidth, pageHeight};
    if (job.Fragment) {
      rect = TurnBack(*job.Fragment, job.RotationIndex, pageWidth, pageHeight);
      rect = {std::clamp(rect.left, 0, pageWidth), std::clamp(rect.top, 0, pageHeight), std::clamp(rect.right, 0, pageWidth),
              std::clamp(rect.bottom, 0, pageHeight)};
    }
    const int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) {
      platform::DeleteBitmap(bitmap);
      result.skippedPages.push_back(page);
      continue;
    }
    const bool tall = height > rows, wide = width > columns;
    std::vector<std::pair<int32_t, int32_t>> bands = {{rect.top, height}};
    if (tall || wide) {
      // The question comes once, at the first page that does not fit, and the answer holds for the
      // rest of the job. A refusal aborts the whole print job.
      if (!fitChosen) {
        fitChosen = true;
        if (job.AskFit && !job.AskFit(tall, wide, fit)) {
          platform::DeleteBitmap(bitmap);
          printer.abort();
          return result;
        }
      }
      // The cap of 100 means fitting never enlarges a page.
      const int32_t widthFit = std::min(100, SheetCapacity(paper.width(), dpiX, width));
      const int32_t heightFit = std::min(100, SheetCapacity(paper.height(), dpiY, height));
      if (wide && fit.width == wmShrink) {
        hScale = std::min(hScale, widthFit);
        // Proportional shrinking takes the smallest of the scales for both directions, so the page
        // keeps its shape and fits both ways.
        if (fit.proportional) hScale = vScale = std::min({hScale, vScale, heightFit});
      } else if (wide && fit.width == wmCut) {
        rect.right = std::min(rect.right, rect.left + columns);
      }
      if (tall && fit.height == hmShrink) {
        vScale = std::min(vScale, heightFit);
        if (fit.proportional) hScale = vScale = std::min({hScale, vScale, widthFit});
      } else if (tall && fit.height == hmCut) {
        bands = {{rect.top, rows}};
      } else if (tall && fit.height == hmSplit) {
        bands = SplitBands(height, rows);
        // SplitBands counts from 0, so the bands are moved down to where the block starts in the
        // page.
        for (auto& band : bands) band.first += rect.top;
      }
    }
    const QImage image = kx::PageBitmapImage(bitmap);
    for (const auto& [top, count] : bands) {
      // The printer starts on its first sheet by itself; a new one is needed only before later
      // bands, pages and copies.
      if (result.sheets > 0) printer.newPage();
      const int32_t w = rect.right - rect.left;
      // Page pixels become printer dots through the two resolutions and are then scaled: 1728
      // pixels at 204 dpi are 2541 dots on a 300 dpi printer, and 1271 at scale 50.
      const double printedW = MulDiv(MulDiv(w, static_cast<int64_t>(sheetDpiX), dpiX), hScale, 100);
      const double printedH = MulDiv(MulDiv(count, static_cast<int64_t>(sheetDpiY), dpiY), vScale, 100);
      painter.drawImage(QRectF(0, 0, printedW, printedH), image, QRectF(rect.left, top, w, count));
      if (job.PrintFileName) {
        const QRectF area = printer.pageRect(QPrinter::DevicePixel);
        const QString text = QString::fromStdString(job.File + "  " + std::to_string(page) + "/" + std::to_string(job.PageCount));
        const QRectF box = painter.boundingRect(QRectF(), Qt::TextSingleLine, text);
        // The measured text width is subtracted so that the line ends 50 dots from the right edge,
        // whatever the length of the file name.
        painter.drawText(QPointF(area.width() - 50 - box.width(), area.height() - 10), text);
      }
      ++result.sheets;
    }
    platform::DeleteBitmap(bitmap);
  }
  result.ok = painter.end();
  return result;
}

}  // namespace kxmanager
