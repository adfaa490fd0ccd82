// TparDlg: the phone book's settings. Page "Вид" holds the active list's columns (shown or not,
// in their order), its font and its background colour; page "Общие" the text export's delimiter,
// quote and options and the program's own; page "Параметры сортировки" the name parts (their
// order and which are shown) and the sort by last or first names. OK and "Применить" store the
// settings; what they do to the lists is the main window's.
#pragma once

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

#include "phonedesk/list_settings.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace phonedesk {

class TparDlg : public QDialog {
 public:
  // `captions`: the list columns' captions by identity; `winVersion` picks the reset font.
  TparDlg(const std::vector<std::string>& captions, uint16_t winVersion, QWidget* owner);

  // The working copies: the list's view and the settings, loaded before Execute and stored by OK
  // and "Применить".
  TListView View;
  TPhonedeskSettings Settings;
  // What "Применить" does once the settings are stored.
  std::function<void()> OnApply;

  // Shows the working copies and runs the dialog; true on OK.
  bool Execute();

  void btnUpClick();
  void btnDownClick();
  void btnResfildClick();
  void btnChenClick();
  void btnResClick();
  void btnChen1Click();
  void btnRes1Click();
  void btnOrd_upClick();
  void btnOrd_downClick();
  void btnPrClick();

 private:
  void CreateViewPage();
  void CreateCommonPage();
  void CreateSortPage();
  void SetTexts();
  void FillColumns();
  void ShowFont();
  void ShowColor();
  void UpdateMoveButtons();
  void MoveColumn(int step);
  void MoveNamePart(int step);
  // The controls into the working copies, and the keys into the settings file.
  void Store();

  std::vector<std::string> captions_;
  uint16_t winVersion_ = 3;
  QTabWidget* PageControl1 = nullptr;
  QWidget *TabSheet1 = nullptr, *TabSheet2 = nullptr, *TabSheet3 = nullptr;
  QGroupBox* gr_fild = nullptr;
  QListWidget* Fild_box = nullptr;
  QPushButton *btnUp = nullptr, *btnDown = nullptr, *btnResfild = nullptr;
  QGroupBox* fontbox = nullptr;
  QLabel *RxLabel1 = nullptr, *RxLabel2 = nullptr, *f_name = nullptr, *f_size = nullptr;
  QPushButton *btnChen = nullptr, *btnRes = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QLabel* Psp1 = nullptr;
  QPushButton *btnChen1 = nullptr, *btnRes1 = nullptr;
  QGroupBox* GroupBox2 = nullptr;
  QLabel *Lrasd = nullptr, *Lquot = nullptr;
  QComboBox* f_rasd = nullptr;
  QLineEdit* f_quot = nullptr;
  QCheckBox *f_firstline = nullptr, *f_redakt = nullptr, *TwoPhone = nullptr, *ClosePhone = nullptr;
  QCheckBox *delim = nullptr, *sort_reg = nullptr;
  QGroupBox* Ord_fild = nullptr;
  QListWidget* OrdBox = nullptr;
  QPushButton *btnOrd_up = nullptr, *btnOrd_down = nullptr;
  QGroupBox* F_sortfi = nullptr;
  QRadioButton* F_sortfiItems[2] = {};
  QPushButton *btnOk = nullptr, *btnCancel = nullptr, *btnPr = nullptr;
};

}  // namespace phonedesk
