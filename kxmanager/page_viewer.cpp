/*
 * Opens a fax or voice document, renders one page of it and makes the scaled and turned bitmap
 * that the screen shows. All state lives in DocInfo, and the steps run in a fixed order:
 * ReadDocument closes the old document and fills in the file's facts, LoadPage makes RenderedPage,
 * and PrepareView derives ViewBitmap from it. ShowDocument runs all three, while a change of scale
 * repeats only the last. A failure sets LoadError and a kind; later steps then do nothing, and
 * LoadErrorLines turns the kind into text. The rendering itself is done by functions in Exports,
 * most of which are tested for null before use.
 */
#include "kxmanager/page_viewer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "client/common/cover_page_block.h"
#include "client/common/file_kinds.h"
#include "client/common/lang_unit.h"
#include "client/common/paths.h"
#include "client/common/text_utils.h"
#include "kxmanager/manager_libraries.h"
#include "kxmanager/message_list.h"
#include "platform/gdi/bitmap.h"

namespace kxmanager {

namespace {

namespace fs = std::filesystem;
using kx::GetLangConst;
using kx::lsManager;

// A flag kept in the vertical resolution above the value itself; BitmapResolution takes it off
// before using the number.
constexpr int32_t kDoubledLines = 1 << 24;

// Rounds to the nearest pixel, halves away from zero: 1145 at 50 percent is 572.5 and gives 573.
int32_t Scaled(int32_t value, double scale) { return static_cast<int32_t>(std::lround(value * scale / 100.0)); }

// The TIFF kinds and PDF, whose reader errors the screen names.
bool ShowsFormatError(const std::string& path) {
  const int kind = FileKindOf(path);
  // The suite's own fax documents (.kxf) are TIFF files too.
  return kind == 1 || kind == 2 || kind == 3 || kind == 4 || kind == 8;
}

}  // namespace

std::string ScaleText(double value) {
  std::array<char, 32> text{};
  // Writes the shortest form that reads back the same, with a point in every locale: 50 gives
  // "50%" and 33.3 gives "33.3%".
  auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() ? std::string(text.data(), end) + "%" : std::string();
}

std::string DocumentDescription(const std::string& path) {
  if (!Exports.GetDescription) return {};
  std::array<char, FAX_DESCRIPTION_TEXT_BYTES> text{};
  if (Exports.GetDescription(path.c_str(), text.data()) != 0) return {};
  // strnlen stops at the buffer's end, so a description that fills it without a closing zero is
  // still read within bounds.
  return std::string(text.data(), strnlen(text.data(), text.size()));
}

void BitmapResolution(HBITMAP bitmap, int32_t& dpiX10, int32_t& dpiY10) {
  BitmapSize size{};
  platform::GetBitmapDimension(bitmap, &size);
  dpiX10 = size.cx;
  // With the flag set the stored number is twice the resolution: the flag plus 3920 gives 1960,
  // that is 196.0 dpi in tenths.
  dpiY10 = (size.cy & kDoubledLines) ? (size.cy & ~kDoubledLines) / 2 : size.cy;
}

// The code HBitmapRotate expects. 0 means no turn, and PrepareView then skips the call; an index
// outside 1..3 gives 0 too.
int32_t RotationCode(int32_t rotationIndex) {
  switch (rotationIndex) {
    case 1: return 17;
    case 2: return 1;
    case 3: return 16;
    default: return 0;
  }
}

void TPageViewer::DeleteViewBitmap() {
  // At full size or page width without a turn, ViewBitmap is the same handle as RenderedPage.
  // RenderedPage owns it then, and deleting it here would free it twice.
  if (DocInfo.ViewBitmap && DocInfo.ViewBitmap != DocInfo.RenderedPage) platform::DeleteBitmap(DocInfo.ViewBitmap);
  DocInfo.ViewBitmap = 0;
}

void TPageViewer::CloseDocument() {
  TKXDocInfo& d = DocInfo;
  // Has to come before RenderedPage is deleted and zeroed, because it compares the two handles to
  // see whether the view is shared.
  DeleteViewBitmap();
  if (d.RenderedPage) platform::DeleteBitmap(d.RenderedPage);
  d.RenderedPage = 0;
  for (HBITMAP thumbnail : d.Thumbnails)
    if (thumbnail) platform::DeleteBitmap(thumbnail);
  d.Thumbnails.clear();
  d.Playlist.clear();
  // FaxMode and the scale settings are not reset: ReadDocument compares the next file with the old
  // FaxMode, and the chosen scale carries over to the next document.
  d.DocLoaded = d.FineResolution = d.IsPlaylist = d.IsCoverPage = d.ColorPage = d.ShowBW = d.LoadError = false;
  d.LoadErrorKind = leNone;
  d.CurrentFile.clear();
  d.CurrentFileName.clear();
  d.CurrentPage = d.PageCount = d.PagesLoaded = d.DpiX10 = d.DpiY10 = d.VoiceLength = 0;
  d.FileAge = 0;
  d.FileSizeKb = d.ScrollX = d.ScrollY = d.PageWidth = d.PageHeight = d.RotationIndex = d.DepthFlags = 0;
  d.ViewWidth = d.ViewHeight = 0;
  d.FilmTop = 1;
}

// The path must not refer to DocInfo.CurrentFile itself, as CloseDocument empties that string
// before the path is read. An empty path just leaves the viewer closed.
void TPageViewer::ReadDocument(const std::string& path) {
  CloseDocument();
  TKXDocInfo& d = DocInfo;
  if (path.empty()) return;
  d.DocLoaded = true;
  d.CurrentFile = path;
  d.CurrentFileName = kx::ExtractFileName(path);
  std::error_code error;
  // The error_code forms of the file functions are used throughout so that a bad path ends in a
  // LoadError or a zero value instead of an exception.
  const fs::file_status status = fs::status(path, error);
  if (!fs::exists(status)) {
    d.LoadError = true;
    d.LoadErrorKind = leMissing;
    d.DocLoaded = false;
    return;
  }
  if (fs::is_directory(status)) {
    // No kind is set for a directory, so LoadErrorLines gives no text for it.
    d.LoadError = true;
    d.DocLoaded = false;
    return;
  }
  if (FileKindOf(path) < 0 && !PictureMode) {
    d.LoadError = true;
    d.LoadErrorKind = leIllegalKind;
    return;
  }
  if (Exports.SetNewAttr) Exports.SetNewAttr(path.c_str(), 0, 0);
  else if (Exports.ClearNewAttrEx) Exports.ClearNewAttrEx(path.c_str(), 0);

  const bool fax = !kx::IsWaveFile(path);
  // Must be set before FaxMode is overwritten, since it compares the new file with the last one
  // read.
  d.KindChanged = fax != d.FaxMode;
  d.FaxMode = fax;
  const auto written = fs::last_write_time(path, error);
  if (!error)
    d.FileAge = std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written));
  const uintmax_t size = fs::file_size(path, error);
  if (!error) d.FileSizeKb = static_cast<int32_t>(size / 1024);

  if (fax) {
    if (PictureMode) {
      d.PageCount = 1;
      d.FineResolution = true;
      d.CurrentPage = 1;
      return;
    }
    // Without the function, info is -1, whose bits are all set, so the test of 0x8000 reports a
    // format error. Otherwise 0x01050000, for example, means 5 pages in fine resolution; the count
    // has 8 bits, so it cannot pass 255.
    const int32_t info = Exports.GetFaxInfo ? Exports.GetFaxInfo(path.c_str()) : -1;
    if (info & 0x8000) {
      d.LoadError = true;
      d.LoadErrorKind = leFormat;
      return;
    }
    d.PageCount = (info >> 16) & 0xFF;
    d.FineResolution = (info >> 24) & 1;
    d.CurrentPage = 1;
    d.Description = DocumentDescription(path);
    return;
  }
  d.IsPlaylist = kx::IsMixFile(path);
  if (d.IsPlaylist) {
    std::ifstream list(path);
    for (std::string line; std::getline(list, line);) {
      // getline leaves the carriage return of a CRLF file on the line, where it would become part
      // of the file name.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) d.Playlist.push_back(line);
    }
  } else {
    d.Playlist.push_back(path);
  }
  for (const std::string& file : d.Playlist)
    if (Exports.VoiceFileTime) d.VoiceLength += std::max(Exports.VoiceFileTime(file.c_str()), 0);
  if (d.VoiceLength == 0) {
    d.LoadError = true;
    d.LoadErrorKind = leFormat;
  }
}

void TPageViewer::LoadPage(int32_t page) {
  TKXDocInfo& d = DocInfo;
  // Page 9 of 5 becomes 5, and a document with no pages gives 1. This is set even when the checks
  // below refuse to render.
  d.CurrentPage = std::clamp(page, 1, std::max(d.PageCount, 1));
  if (!d.DocLoaded || d.LoadError || !d.FaxMode) return;
  const char* path = d.CurrentFile.c_str();
  d.IsCoverPage = Exports.GetOldCPIFDCount && Exports.GetOldCPIFDCount(path, d.CurrentPage) > 0;
  // The clear index sits at bit 8 and the correction index at bit 10, so the first must stay in
  // 0..3 to keep off the second: 2 and 1 give 512 + 1024 = 1536.
  const int32_t flags = (d.ClearIndex << 8) | (d.CorrectionIndex << 10);
  DeleteViewBitmap();
  if (d.RenderedPage) platform::DeleteBitmap(d.RenderedPage);
  // A cover page shows the field values the send wizard published for this document.
  kx::TCoverFieldsFromBlock cover;
  // Null when nothing is published for this file. `cover` holds the values, so it has to live
  // until the render call returns.
  const TCoverFieldValues* values = cover.Read(d.CurrentFile) ? cover.Values(d.CurrentPage) : nullptr;
  d.RenderedPage = Exports.CoverPageToHBITMAPExEx ? Exports.CoverPageToHBITMAPExEx(path, d.CurrentPage, values, flags) : 0;
  BITMAP info{};
  if (!d.RenderedPage || !platform::GetBitmapObject(d.RenderedPage, &info)) {
    if (d.RenderedPage) platform::DeleteBitmap(d.RenderedPage);
    d.RenderedPage = 0;
    d.LoadError = true;
    // A first page that never showed is a file the renderer cannot read at all.
    d.LoadErrorKind = d.CurrentPage == 1 && d.PageWidth == 0 ? leFormat : lePage;
    return;
  }
  d.PageWidth = info.bmWidth;
  d.PageHeight = info.bmHeight;
  d.BitsPerPixel = info.bmBitsPixel;
  d.ColorPage = info.bmBitsPixel > 1;
  // Collects over the pages loaded: 1 for black and white, 2 for colour, 3 once both have been
  // seen.
  d.DepthFlags |= d.ColorPage ? 2 : 1;
  BitmapResolution(d.RenderedPage, d.DpiX10, d.DpiY10);
  // The conversion replaces only the bitmap. ColorPage and BitsPerPixel go on describing the page
  // as rendered, and a failed conversion keeps the colour bitmap.
  if (d.ShowBW && d.ColorPage && Exports.ConvertBitmap) {
    if (HBITMAP bw = Exports.ConvertBitmap(d.RenderedPage, 1, 0)) {
      platform::DeleteBitmap(d.RenderedPage);
      d.RenderedPage = bw;
    }
  }
}

double TPageViewer::ScaleOfIndex(int32_t index) const {
  if (index >= 0 && index < 6) return kScreenScales[index];
  if (index == kPageWidthIndex)
    return DocInfo.PageWidth > 0 && lastScreenWidth_ > 0 ? lastScreenWidth_ * 100.0 / DocInfo.PageWidth : 100;
  return DocInfo.TypedScale;
}

void TPageViewer::PrepareView(int32_t screenWidth) {
  TKXDocInfo& d = DocInfo;
  // Stored first because ScaleOfIndex reads it for page width; ViewScale in turn must be set
  // before ScreenScaled is called.
  lastScreenWidth_ = screenWidth;
  DeleteViewBitmap();
  if (!d.FaxMode || !d.DocLoaded || d.LoadError || !d.RenderedPage) return;
  d.ViewScale = ScaleOfIndex(d.ScaleIndex);
  // Page width shares the rendered page and stretches it when painting.
  const bool shared = d.ScaleIndex == 0 || d.ScaleIndex == kPageWidthIndex;
  HBITMAP view = d.RenderedPage;
  if (!shared) {
    HBITMAP scaled = 0;
    if (!Exports.HBitmapMash ||
        Exports.HBitmapMash(ScreenScaled(d.PageWidth), ScreenScaled(d.PageHeight), d.RenderedPage, &scaled, 2) < 0 ||
        !scaled) {
      d.LoadError = true;
      d.LoadErrorKind = leScale;
      return;
    }
    view = scaled;
  }
  // The turn works on the scaled bitmap, which is freed once the turned one exists or the turn
  // fails. RenderedPage is spared each time, as later views are made from it.
  const int32_t code = RotationCode(d.RotationIndex);
  if (code) {
    HBITMAP turned = 0;
    if (!Exports.HBitmapRotate || Exports.HBitmapRotate(view, &turned, code) < 0 || !turned) {
      if (view != d.RenderedPage) platform::DeleteBitmap(view);
      d.LoadError = true;
      d.LoadErrorKind = leTurn;
      return;
    }
    if (view != d.RenderedPage) platform::DeleteBitmap(view);
    view = turned;
  }
  d.ViewBitmap = view;
  BITMAP info{};
  // Read from the finished bitmap because a quarter turn swaps the sides: 1728 x 2200 becomes 2200
  // x 1728.
  platform::GetBitmapObject(view, &info);
  d.ViewWidth = info.bmWidth;
  d.ViewHeight = info.bmHeight;
}

void TPageViewer::ShowDocument(const std::string& path, int32_t page, int32_t screenWidth) {
  // Taken before ReadDocument, which clears both the file name and FilmTop. Reopening the same
  // file keeps the strip where it was; another file starts it at the page asked for.
  const bool same = kx::SameText(path, DocInfo.CurrentFile);
  const int32_t filmTop = DocInfo.FilmTop;
  ReadDocument(path);
  DocInfo.FilmTop = same ? filmTop : std::max(page, 1);
  if (!DocInfo.FaxMode) return;
  LoadPage(page);
  // The page count is known only now: asking for page 9 of a 5-page file puts the strip at 5.
  DocInfo.FilmTop = std::min(DocInfo.FilmTop, std::max(DocInfo.PageCount, 1));
  PrepareView(screenWidth);
}

int32_t TPageViewer::ScreenScaled(int32_t value) const { return Scaled(value, DocInfo.ViewScale); }
int32_t TPageViewer::ThumbnailScaled(int32_t value) const { return Scaled(value, DocInfo.ThumbScale); }

// Takes a comma or a point, and spaces and percent signs anywhere: "37,5 %" gives 37.5. Empty text
// or anything left over, such as "50x", gives 100; numbers are held to 1..200, so 500 becomes 200.
double TPageViewer::ParseTypedScale(const std::string& text) {
  std::string digits;
  for (char c : text)
    if (c != '%' && c != ' ') digits += c == ',' ? '.' : c;
  double value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return 100;
  return std::clamp(value, 1.0, 200.0);
}

// The preset scales grow as the index falls, so one step up is index - 1. From page width or a
// typed scale the search runs from index 5 upwards in size and stops at the first preset above the
// present scale. False means nothing changed and no new view was made.
bool TPageViewer::ScaleUp(int32_t screenWidth) {
  TKXDocInfo& d = DocInfo;
  if (d.ScaleIndex == 0) return false;
  if (d.ScaleIndex == kPageWidthIndex || d.ScaleIndex == kTypedScaleIndex) {
    const double r = d.ViewScale / 100;
    int32_t found = -1;
    for (int32_t i = 5; i >= 0 && found < 0; --i)
      if (kScreenScales[i] / 100 > r) found = i;
    if (found < 0) return false;
    d.ScaleIndex = found;
  } else {
    d.ScaleIndex -= 1;
  }
  PrepareView(screenWidth);
  return true;
}

bool TPageViewer::ScaleDown(int32_t screenWidth) {
  TKXDocInfo& d = DocInfo;
  if (d.ScaleIndex == 5) return false;
  if (d.ScaleIndex == kPageWidthIndex || d.ScaleIndex == kTypedScaleIndex) {
    const double r = d.ViewScale / 100;
    int32_t found = -1;
    // The mirror of ScaleUp: starts at index 0 and stops at the first preset below the present
    // scale, which is the nearest one.
    for (int32_t i = 0; i <= 5 && found < 0; ++i)
      if (r > kScreenScales[i] / 100) found = i;
    if (found < 0) return false;
    d.ScaleIndex = found;
  } else {
    d.ScaleIndex += 1;
  }
  PrepareView(screenWidth);
  return true;
}

// A quick test that compares no presets for page width, so ScaleUp can still return false after a
// true here.
bool TPageViewer::CanScaleUp() const {
  const TKXDocInfo& d = DocInfo;
  if (!d.FaxMode || d.LoadError) return false;
  if (d.ScaleIndex == kTypedScaleIndex) return d.ViewScale < 100;
  return d.ScaleIndex != 0;
}

bool TPageViewer::CanScaleDown() const {
  const TKXDocInfo& d = DocInfo;
  if (!d.FaxMode || d.LoadError) return false;
  if (d.ScaleIndex == kTypedScaleIndex) return d.ViewScale > 10;
  return d.ScaleIndex != 5;
}

// An empty list tells the screen to paint plain background. Failed scaling or turning ends there,
// and so does a format error in a kind of file that ShowsFormatError does not name.
std::vector<std::string> TPageViewer::LoadErrorLines() const {
  const TKXDocInfo& d = DocInfo;
  switch (d.LoadErrorKind) {
    case leFormat:
      if (!ShowsFormatError(d.CurrentFile)) return {};
      return {GetLangConst("Неверный формат файла или формат не поддерживается", "cUnkownFormat", lsManager)};
    case lePage:
      return {GetLangConst("Ошибка загрузки стр.:", "cErrorLoadPage", lsManager) + " " +
              std::to_string(d.CurrentPage)};
    case leMissing:
      return {GetLangConst("Ошибка в командной строке", "mesErrorInParamStr", lsManager), d.CurrentFile};
    case leIllegalKind:
      return {GetLangConst("Неверный тип файла", "mesIllegalFile", lsManager), d.CurrentFile};
    default:
      return {};
  }
}

std::string TPageViewer::ResolutionText() const {
  // The values are in tenths of a dpi and the division drops the rest: 2040 and 1960 give "204x196
  // dpi".
  return std::to_string(DocInfo.DpiX10 / 10) + "x" + std::to_string(DocInfo.DpiY10 / 10) + " dpi";
}

std::string TPageViewer::PageLabelText() const {
  return GetLangConst("Стр.", "cPage", lsManager) + " " + std::to_string(DocInfo.CurrentPage) + " " +
         GetLangConst("из", "cFrom", lsManager) + " " + std::to_string(DocInfo.PageCount);
}

}  // namespace kxmanager
