// The lite fax viewer's windows: DMovraLiteView (the main window) with its tool bar DMovraFaxLDlg
// and the scrolled page area DMovraLViewPageFace. It shows one page of a .kxf, TIFF or PDF
// document at a reduction or fitted to the window, rotated, in colour or cleaned up, from a cache
// of sixteen rendered pages; prints chosen pages through the print dialog; opens another document,
// also dropped on it, and plays a dropped wave file on a thread of its own.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QWidget>

#include <array>
#include <atomic>
#include <deque>
#include <string>
#include <thread>

#include "kxcore32/lite_view/lite_view_model.h"
#include "kxcore32/voice/wav_params.h"
#include "platform/gdi/gdi_types.h"

class QComboBox;
class QPrinter;
class QToolButton;

namespace kxlview {

class TLiteViewer;

class TPageFace : public QAbstractScrollArea {
 public:
  explicit TPageFace(TLiteViewer* viewer);
  void UpdateScrollBars();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  TLiteViewer* viewer_;
};

class TLiteViewer : public QWidget {
 public:
  // Reads [LW32] and the command text, creates the platform window and opens the document. An
  // owned viewer closes itself after its message box; one neither owned nor a child ends the
  // thread's message loop when it goes. `owner` is the widget activated again at closing.
  TLiteViewer(QWidget* owner, bool owned, bool child, const std::string& command, uint32_t toolbarFlags);
  ~TLiteViewer() override;

  uint32_t WindowId() const { return window_; }
  bool Valid() const { return window_ != 0; }

  // The page shown, as it is painted at a fixed scale (a copy, upright).
  QImage PageImage() const { return shown_; }
  int Page() const { return page_; }
  int PageCount() const { return pages_; }
  int Reduction() const { return reduction_; }
  int Rotation() const { return rotation_; }
  bool FitMode() const { return fit_; }
  bool Playing() const { return playing_; }
  // The length of the wave last played, once its player has read it.
  int PlayedLengthMs() const { return wavParams_.LengthMs; }
  bool HeaderShown() const { return header_; }
  const std::string& File() const { return file_; }
  // Loads served from the cache, and loads that decoded the page.
  int CacheHits = 0, CacheLoads = 0;

  void SetPage(int page);
  void SetReductionIndex(int index);
  void SetRotationIndex(int index);
  void ToggleColour();
  void ToggleClean();
  void ToggleCorrect();
  void ToggleHeader();
  // Opens a document, or plays a wave file unless one is playing.
  void OpenFile(const std::string& path);
  void OpenFileDialog();
  void PrintDialog();
  // Prints pages `from` to `to` (from 1) on the printer, each on a sheet of its own.
  bool PrintPages(QPrinter& printer, int from, int to);

  // For the page face.
  const QImage& Shown() const { return shown_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct TEntry {
    HBITMAP bitmap = 0;
    QImage raster;
  };
  int64_t WindowProc(uint32_t message, uint64_t wParam, int64_t lParam);
  void OpenDocument();
  void BuildToolBar();
  void LoadPage();
  // The entry for the current key, loaded or rotated as needed; -1 with `error` on failure.
  int CachedPage(int& error);
  int LoadInto(int slot, const TCacheKey& key);
  void FreeEntry(int slot);
  void ClearCache();
  void Report(const std::string& title, const std::string& text);
  QImage ImageOf(int slot) const;
  void SaveLayout();
  std::string ResolvedPath(const std::string& file) const;

  QWidget* owner_;
  bool owned_, child_;
  uint32_t window_ = 0;
  uint32_t toolbarFlags_;
  TViewPlace place_;
  std::string programFolder_, dataFolder_;
  std::string file_;
  int page_ = 1, pages_ = 0;
  int reduction_ = 4;
  bool fit_ = false;
  int rotation_ = 0;
  int colour_ = 0, clean_ = 0, correct_ = 0;
  bool header_ = false;
  std::array<TCacheSlot, kCacheEntries> slots_ {};
  std::array<TEntry, kCacheEntries> entries_ {};
  uint32_t tick_ = 0;
  QImage shown_;
  // The viewer's own error reports, waiting for their WM_USER + 9: titles and texts by number.
  std::deque<std::pair<std::string, std::string>> ownReports_;
  std::thread wave_;
  std::atomic<bool> playing_ {false};
  WavParams wavParams_ {};

  QWidget* toolBar_ = nullptr;
  TPageFace* face_ = nullptr;
  QComboBox* pageList_ = nullptr;
  QComboBox* reductionList_ = nullptr;
  QComboBox* rotationList_ = nullptr;
};

}  // namespace kxlview
