// TSaveAsDlg: the save dialog of the export, a file chooser with the page panel beside it (all
// pages, the current page, a range; one file a page). Its choice and the [View] keys it keeps are
// those of the export (page_export.h).
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

#include "kxmanager/page_export.h"

class QCheckBox;
class QFileDialog;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace kxmanager {

class TSaveAsDlg : public QDialog {
 public:
  // `mode` 0: a stamp (BMP, in `startFolder`); 1: the full list of types; 2: the short list
  // (pictures). In fragment mode only the current page is saved.
  TSaveAsDlg(QWidget* parent, int mode, const std::string& fileName, int32_t pageCount, int32_t currentPage,
             bool fragment = false, const std::string& startFolder = "");

  // The types the list offers, in its order.
  const std::vector<int32_t>& Types() const { return types_; }
  void SelectType(int32_t type);
  int32_t SelectedType() const;
  // Confirms with the file name (as the user's OK does); the choice is then Choice.
  void Confirm(const std::string& file);
  TSaveAsChoice Choice;
  // For the options: the page kinds seen (bit 0 black-and-white, bit 1 colour) and whether the
  // document is in fine resolution.
  int32_t DepthFlags = 1;
  bool FineDocument = false;
  // The options of the chosen type (TIFF and PDF compression, JPEG quality), kept in [View].
  void OptionsClick();

  QFileDialog* FileDialog = nullptr;
  QRadioButton* rbAll = nullptr;
  QRadioButton* rbCurrent = nullptr;
  QRadioButton* rbSelected = nullptr;
  QSpinBox* seFrom = nullptr;
  QSpinBox* seTo = nullptr;
  QCheckBox* cbExtractPage = nullptr;
  QPushButton* btnOptions = nullptr;

 private:
  void UpdatePagePanel();
  int mode_;
  bool fragment_;
  int32_t pageCount_;
  int32_t currentPage_;
  std::vector<int32_t> types_;
};

}  // namespace kxmanager
