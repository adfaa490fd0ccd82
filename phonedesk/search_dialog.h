// TsearDlg: the phone book's search. Three pages: records by a text in one field (in the shown
// book or in all books), duplicates of fax or telephone numbers, and the replacement of number
// parts in four modes. It opens on the page last used with the criteria of the last search; what
// the buttons allow is SearchButtonStates'.
#pragma once

#include <QDialog>

#include <array>

#include "phonedesk/book_search.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace phonedesk {

class TsearDlg : public QDialog {
 public:
  // Execute's results.
  static constexpr int kCancelled = 0;
  static constexpr int kFind = 1;
  static constexpr int kSelect = 2;

  TsearDlg(const TSearchState& state, bool pickMode, QWidget* owner);
  // Shows the dialog modally; kCancelled, kFind or kSelect.
  int Execute();
  // The criteria as the controls hold them (texts in Windows-1251, numbers reduced to digits).
  TSearchState State() const;

  void Box_Enab();
  void FpathClick();
  void modelChange();
  void pagecontrolChange(int page);
  void RbnumClick();

 private:
  void CreateFindPage();
  void CreateDuplicatesPage();
  void CreateReplacePage();
  void SetTexts();
  void Load(const TSearchState& state);
  void ShowPage(int page);
  void UpdateButtons();

  bool pickMode_ = false;
  TSearchState loaded_;
  QTabWidget* pagecontrol = nullptr;
  QWidget *TabSheet1 = nullptr, *TabSheet2 = nullptr, *TabSheet3 = nullptr;
  QLineEdit* model = nullptr;
  QGroupBox* Fpath = nullptr;
  std::array<QRadioButton*, 2> FpathItems {};
  QGroupBox* ffild = nullptr;
  std::array<QRadioButton*, kSearchFieldCount> ffildItems {};
  QGroupBox* GroupBox1 = nullptr;
  QCheckBox* freg = nullptr;
  QCheckBox* fword = nullptr;
  QGroupBox* fDupl = nullptr;
  std::array<QRadioButton*, 2> fDuplItems {};
  std::array<QRadioButton*, kReplaceModeCount> modes_ {};  // Rbnum, RbReg, RbCountry, pbUnit_telreg
  QLineEdit *fsnum = nullptr, *fznum = nullptr, *fsReg1 = nullptr, *fscoun1 = nullptr;
  QLineEdit *fsReg2 = nullptr, *fzreg2 = nullptr, *fscoun2 = nullptr;
  QLineEdit *fscoun3 = nullptr, *fzcoun3 = nullptr;
  QLineEdit* fscoun4 = nullptr;
  std::array<QLabel*, 10> labels_ {};
  QPushButton* OKBtn = nullptr;
  QPushButton* btnVid = nullptr;
  QPushButton* CancelBtn = nullptr;
};

}  // namespace phonedesk
