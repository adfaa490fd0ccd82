// The send wizard's scanning sheet: the scanner and its settings, the acquisition of pages on a
// worker thread, the pages' previews and files, and the joined scan that becomes the document.
#pragma once

#include <stdint.h>

#include <QImage>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/scanner/scanner.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace movrafax {

class TScanPreview;

class TScanSheet : public QWidget {
 public:
  explicit TScanSheet(QWidget* parent = nullptr);
  ~TScanSheet() override;
  void SetLanguageTexts();

  // btnScanClick: the first time in a wizard run the sources and settings are loaded.
  void Open();
  // A new wizard run sets the scanner up again on first use.
  void StartRun() { ScannerReady = false; }
  bool HasPages() const { return !ScanFiles.empty(); }
  bool IsScanning() const { return worker_.joinable(); }
  // Next on the sheet: the pages joined into the send folder's dated scan file; empty (the user
  // told why) when nothing was written.
  std::string GlueScannedPages();
  // At the end of every wizard run: previews and page files go.
  void ClearScannedPages();
  // When the form goes: the [Scanner] keys.
  void SaveScanSettings();
  // Pages came or went, or an acquisition started or ended.
  std::function<void()> OnChanged;

  // Handlers by the design's names.
  void ListScannerSources();
  void CBxSourcesChange();
  void QueryScanResolution();
  void cbUseFeederClick();
  void rbScanAllClick();
  void cbNotOpenScanDlgClick();
  void LoadScanSettings();
  void SetScanButtonCaption(bool next);
  void btnSetFormatClick();
  void btnNextScanClick();
  void btnStopScanClick();
  void btnRemoveClick();
  void btnNextVClick(int tag);
  void ShowScanPage();
  void UpdateScanNavigation();

  QGroupBox *gbSelectScan = nullptr, *gbScanPar = nullptr, *gbFormat = nullptr;
  QComboBox* CBxSources = nullptr;
  QCheckBox* cbUseFeeder = nullptr;
  QRadioButton *rbScanAll = nullptr, *rbScanPages = nullptr;
  QSpinBox* udScanPages = nullptr;
  QLabel* lbScanPages = nullptr;
  QCheckBox* cbNotOpenScanDlg = nullptr;
  QLabel *lbRes = nullptr, *lbPallette = nullptr;
  QComboBox* cbDPI = nullptr;
  QSpinBox* udRangeRes = nullptr;
  QComboBox* cbPalette = nullptr;
  QPushButton *btnSetFormat = nullptr, *btnNextScan = nullptr, *btnStopScan = nullptr, *btnRemove = nullptr;
  TScanPreview* pbScan = nullptr;
  QLabel *lbScanCount = nullptr, *lbViewPage = nullptr;
  QToolButton *btnPrevV = nullptr, *btnNextV = nullptr;

  int32_t BWCompression = 12288, ColourCompression = 131072, ScanJPEGQuality = 40;

 private:
  struct TScanFile {
    std::string path;
    int32_t number;
  };
  // One page delivered by the worker, on the form's thread.
  void OnScanImage(const platform::ScannedImage& image);
  bool SaveScanPage(const platform::ScannedImage& image);
  QImage MakePreview(const platform::ScannedImage& image) const;
  // The worker's end: the acquisition's outcome, the pages it took.
  void ScanFinished(platform::ScanStatus status, const std::string& error, int pages);
  int32_t SheetResolution() const;
  void ShowCount();
  void UpdateScanControls();

  std::vector<platform::ScannerDevice> devices_;
  int SourceIndex = -1;
  bool SourceUsable = false;
  bool ScannerReady = false;
  std::vector<QImage> ScanBitmaps;
  std::vector<TScanFile> ScanFiles;
  int ScanPageIndex = 0;
  int ScanImageCount = 0;

  std::thread worker_;
  std::mutex scannerLock_;
  platform::Scanner* scanning_ = nullptr;  // the worker's device while it scans
  std::atomic<bool> stopRequested_{false};
};

}  // namespace movrafax
