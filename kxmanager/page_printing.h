// Printing fax pages on a printer of the system's print service: the job's name, the order of
// pages and copies (the program makes the copies itself and hands the service one), the sheet
// capacity at the page's resolution and the print scale, and the fitting of a page too large for
// the sheet (shrink, cut, or split into bands of whole sheets). The arithmetic is plain functions.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QPrinter;
struct TCoverFieldValues;

namespace kx {
class TCoverFieldsFromBlock;
}

namespace kxmanager {

// "Movra Fax & Voice - <name> Стр. a-b" ("Стр. a" for one page).
std::string PrintJobName(const std::string& fileName, int32_t first, int32_t last);
// The pages in the order they are printed: with collation the copies outside, else each page
// `copies` times before the next.
std::vector<int32_t> PrintOrder(int32_t first, int32_t last, int32_t copies, bool collate);
// Rows (or columns) of a page of `dpi` that fit on `mm` of paper at the print scale (percent).
int32_t SheetCapacity(double mm, int32_t dpi, int32_t scale);
// The bands (first row, row count) of a page of `height` rows on sheets of `rows` rows.
std::vector<std::pair<int32_t, int32_t>> SplitBands(int32_t height, int32_t rows);

struct TPrintRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const TPrintRect&) const = default;
};
// A rectangle of the turned view taken back to the unturned page of W x H (rotation index 0..3
// for 0, 90, 180, 270 degrees).
TPrintRect TurnBack(const TPrintRect& shown, int32_t rotationIndex, int32_t width, int32_t height);

// A rectangle drawn on the screen (either corner first) in pixels of the shown page, the view
// turned as it is shown: trunc((scroll + edge) x 100 / scale), edges in ascending order.
TPrintRect FragmentInPage(const TPrintRect& screen, int32_t scrollX, int32_t scrollY, double scale);
// Back onto the screen: edge x scale / 100 - scroll, rounded.
TPrintRect FragmentOnScreen(const TPrintRect& page, int32_t scrollX, int32_t scrollY, double scale);
// A fragment worth printing: a height above 0 and at least 8 columns.
inline bool UsableFragment(const TPrintRect& r) { return r.bottom - r.top > 0 && r.right - r.left >= 8; }

// How a page too large for the sheet is fitted.
enum THeightMode : int32_t { hmShrink = 0, hmCut = 1, hmSplit = 2, hmNone = 3 };
enum TWidthMode : int32_t { wmShrink = 0, wmCut = 1, wmNone = 2 };
struct TPageFit {
  int32_t height = hmSplit;
  int32_t width = wmShrink;
  bool proportional = true;
};

struct TPrintJob {
  std::string File;
  std::string FileName;
  int32_t PageCount = 1;
  int32_t First = 1;
  int32_t Last = 1;
  int32_t Copies = 1;
  bool Collate = false;
  int32_t Scale = 100;
  bool PrintFileName = false;
  const TCoverFieldValues* Values = nullptr;
  // In fragment mode the block of every page printed, in pixels of the view turned by
  // `RotationIndex`.
  std::optional<TPrintRect> Fragment;
  int32_t RotationIndex = 0;
  // The fit of the job: asked once when a page overflows (false cancels the job); fixed when set.
  std::function<bool(bool heightOverflows, bool widthOverflows, TPageFit& fit)> AskFit;
};

struct TPrintResult {
  bool ok = false;
  int32_t sheets = 0;
  std::vector<int32_t> skippedPages;
};

// A job's fit as the settings give it without asking ([Print] AutoPrint, AutoPrintW and
// Proportional); a page that is only too wide is printed as it is.
std::function<bool(bool heightOverflows, bool widthOverflows, TPageFit& fit)> SettingsFit();
// The settings' parts of a job on `job.File`: the file name printed on the page ([Print]
// PrintFileName) and the cover page's values, which `cover` holds while the job is printed.
void UseSettingsForJob(TPrintJob& job, kx::TCoverFieldsFromBlock& cover);

// Prints the job on `printer` (named and set up by the caller); the printer gets one copy.
TPrintResult PrintDocument(QPrinter& printer, const TPrintJob& job);

}  // namespace kxmanager
