// The page viewer's model: the message on show (`DocInfo`), its reading, the rendering of one page
// through kxcovpg (cover-page fields with their stored texts), the view at the scale and turn in
// force, the error kinds and the texts the window shows for them. Everything runs on the
// window's thread; the window paints `ViewBitmap` and asks here for its texts. Tests call it
// without a window.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "platform/gdi/gdi_types.h"

namespace kxmanager {

// Why the document or its page is not shown.
enum TLoadErrorKind : int32_t {
  leNone = 0,
  leFormat = 1,       // the reader reports an error, or a voice document has no playing time
  lePage = 2,         // the renderer made no page
  leScale = 4,        // scaling failed
  leTurn = 5,         // turning failed
  leMissing = 6,      // the path does not exist
  leIllegalKind = 7,  // a file of a kind the manager does not show
};

// The screen steps (percent); index 6 is page width, 7 a typed value.
inline constexpr double kScreenScales[] = {100, 75, 50, 33, 25, 10};
inline constexpr int32_t kPageWidthIndex = 6;
inline constexpr int32_t kTypedScaleIndex = 7;
// The thumbnail steps; index 6 a typed value.
inline constexpr double kThumbnailScales[] = {50, 33, 25, 10, 5, 2.5};

struct TKXDocInfo {
  bool DocLoaded = false;
  bool KindChanged = false;
  bool FaxMode = true;
  bool IsPlaylist = false;
  bool IsCoverPage = false;
  bool MultiView = false;
  bool LoadError = false;
  int32_t LoadErrorKind = leNone;
  std::string CurrentFile;
  std::string CurrentFileName;
  std::string Description;
  std::time_t FileAge = 0;
  int32_t FileSizeKb = 0;
  int32_t VoiceLength = 0;
  int32_t PageCount = 0;
  int32_t PagesLoaded = 0;
  int32_t CurrentPage = 0;
  int32_t FilmTop = 1;
  int32_t FilmLastFull = 0;
  HBITMAP ViewBitmap = 0;
  HBITMAP RenderedPage = 0;
  double ViewScale = 50;
  double ThumbScale = 10;
  double TypedScale = 100;
  int32_t ScaleIndex = 2;
  int32_t ThumbScaleIndex = 3;
  int32_t RotationIndex = 0;
  int32_t CorrectionIndex = 0;
  int32_t ClearIndex = 0;
  bool ShowBW = false;
  bool FineResolution = false;
  int32_t DpiX10 = 0;
  int32_t DpiY10 = 0;
  bool ColorPage = false;
  int32_t DepthFlags = 0;
  int32_t BitsPerPixel = 0;
  int32_t ScrollX = 0;
  int32_t ScrollY = 0;
  int32_t PageWidth = 0;
  int32_t PageHeight = 0;
  int32_t ViewWidth = 0;
  int32_t ViewHeight = 0;
  std::vector<HBITMAP> Thumbnails;  // entry i-1 for page i; 0 for a page that could not be made
  std::vector<std::string> Playlist;
};

class TPageViewer {
 public:
  TPageViewer() = default;
  ~TPageViewer() { CloseDocument(); }
  TPageViewer(const TPageViewer&) = delete;
  TPageViewer& operator=(const TPageViewer&) = delete;

  TKXDocInfo DocInfo;
  bool PictureMode = false;

  // Empties the viewer: bitmaps, thumbnails and the playlist go; scales and filters stay. The
  // caller stops the thumbnail thread first.
  void CloseDocument();
  // Kind, page count, description and sizes, without rendering; clears the new-message mark.
  void ReadDocument(const std::string& path);
  // Renders page n (limited to the document) into RenderedPage.
  void LoadPage(int32_t page);
  // Makes ViewBitmap from RenderedPage at the scale and turn in force. `screenWidth` serves the
  // page-width mode.
  void PrepareView(int32_t screenWidth);
  // ReadDocument, LoadPage and PrepareView of a fax document (the opening of a message).
  void ShowDocument(const std::string& path, int32_t page, int32_t screenWidth);

  // The value times the scale in force / 100, rounded to nearest.
  int32_t ScreenScaled(int32_t value) const;
  int32_t ThumbnailScaled(int32_t value) const;
  bool IsPageWidthMode() const { return DocInfo.ScaleIndex == kPageWidthIndex && !DocInfo.MultiView; }
  // The screen scale of a step index (typed: TypedScale).
  double ScaleOfIndex(int32_t index) const;
  // A typed scale text ("60%", "abc"): limited to 1..200, 100 when it is no number.
  static double ParseTypedScale(const std::string& text);
  // The zoom commands of the screen: one step larger or smaller (from a typed value or page
  // width, the nearest step); false when nothing changed. `screenWidth` serves page width.
  bool ScaleUp(int32_t screenWidth);
  bool ScaleDown(int32_t screenWidth);
  bool CanScaleUp() const;
  bool CanScaleDown() const;

  // Texts of the window: the error lines of LoadErrorKind (empty ones show nothing), the
  // resolution ("204x196 dpi"), the page label ("Стр. 1 из 3").
  std::vector<std::string> LoadErrorLines() const;
  std::string ResolutionText() const;
  std::string PageLabelText() const;

 private:
  void DeleteViewBitmap();
  int32_t lastScreenWidth_ = 0;
};

// The document's description (UTF-8, as kxcore32 gives it); empty without one.
std::string DocumentDescription(const std::string& path);

// Page bitmaps carry their resolution as their dimension: tenths of dpi, bit 24 of the vertical
// value marking doubled lines (the real value is then half the rest).
void BitmapResolution(HBITMAP bitmap, int32_t& dpiX10, int32_t& dpiY10);

// A scale step as the scale box shows it: the shortest decimal text and "%" ("100%", "2.5%").
std::string ScaleText(double value);

// The rotation code of kxcore32's HBitmapRotate for a rotation index (0 none).
int32_t RotationCode(int32_t rotationIndex);

}  // namespace kxmanager
