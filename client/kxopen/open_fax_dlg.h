// TOpenFaxDlg: the suite's file-open dialog for messages. The standard file dialog (Qt's own,
// resizable) with a tree of the message folders beside it, a preview of the fax page selected with
// page buttons, play and stop for sounds and spoken text files, and a status bar with the file's
// size, pages and resolution. One of fifteen kinds sets the title and the file-type filters.
#pragma once

#include <QDialog>
#include <QFrame>

#include <stdint.h>

#include <string>
#include <vector>

#include "client/kxopen/open_dialog_model.h"
#include "platform/gdi/gdi_types.h"

class QFileDialog;
class QLabel;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace kx {

// The exports of kxcore32 and kxcovpg the dialog uses; a null one leaves its feature off (no page
// counts, no previews).
struct TOpenDialogExports {
  int32_t (*GetFaxInfo)(const char* path) = nullptr;
  int32_t (*HBitmapMash)(int32_t width, int32_t height, HBITMAP source, HBITMAP* out, int32_t options) = nullptr;
  HBITMAP (*CoverPageToHBITMAPExEx)(const char* file, int32_t page, const void* values, int32_t loadFlags) = nullptr;
};

// The 108 x 144 picture of the page (or of a key, for sounds and text files).
class TPreviewBox : public QFrame {
 public:
  explicit TPreviewBox(QWidget* owner);
  ~TPreviewBox() override;
  // Takes the bitmap (deleting the one shown); 0 shows nothing.
  void SetBitmap(HBITMAP bitmap);
  HBITMAP Bitmap() const { return bitmap_; }
  void SetKey(bool key);
  bool ShowsKey() const { return key_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  HBITMAP bitmap_ = 0;
  bool key_ = false;
};

class TOpenFaxDlg : public QDialog {
 public:
  struct TSpeech {
    std::string programPath;  // where kxsapi lies
    int32_t activeLine = 1;   // [User] ActiveLine: whose speech settings apply
  };

  TOpenFaxDlg(int32_t kind, const std::string& given, TOpenDialogPlace place, TOpenDialogExports exports,
              TSpeech speech, QWidget* owner = nullptr);
  ~TOpenFaxDlg() override;

  // The name chosen with OK: a native path.
  const std::string& FileName() const { return chosen_; }
  int32_t Kind() const { return kind_; }
  const std::string& CurrentFile() const { return currentFile_; }
  int Page() const { return page_; }
  int PageCount() const { return selected_.pages; }
  QFileDialog* FileDialog() const { return fileDialog_; }
  const std::vector<TOpenFilter>& Filters() const { return filters_; }

  // The dialog's events, as the user causes them.
  void FolderChange(const QString& folder);
  void FileTypeChange();
  void SelectionChange(const QString& path);
  void tvFoldersChange();
  void btnPlayClick();
  void btnStopClick();
  void btnNextClick();
  void btnPrevClick();
  void timerSpeechTimer();

 private:
  void FillFolderTree();
  void AddFolderItems(QTreeWidgetItem* parent, const std::vector<TFolderItem>& items);
  void SelectFolderItem(const std::string& folder);
  void SelectFile(const std::string& file);
  void ClearSelection();
  void ShowPreview();
  void ShowPageState();
  void ClearNameBox();
  void FileSelected(const QString& file);
  void StopPlaying();
  bool SpeakingTextFile() const;

  int32_t kind_;
  TOpenDialogPlace place_;
  TOpenDialogExports exports_;
  TSpeech speech_;
  std::vector<TOpenFilter> filters_;
  std::vector<TFolderItem> tree_;
  std::string currentFile_;
  std::string chosen_;
  TSelectedFile selected_;
  TPageResolution resolution_;
  int page_ = 1;
  bool syncingTree_ = false;

  QFileDialog* fileDialog_ = nullptr;
  QTreeWidget* tvFolders = nullptr;
  TPreviewBox* pbPreview = nullptr;
  QPushButton* btnNext = nullptr;
  QPushButton* btnPrev = nullptr;
  QPushButton* btnPlay = nullptr;
  QPushButton* btnStop = nullptr;
  QLabel* sbSize = nullptr;
  QLabel* sbPages = nullptr;
  QLabel* sbQuality = nullptr;
  QTimer* timerSpeech = nullptr;
};

}  // namespace kx
