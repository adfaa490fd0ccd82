// TFild_impDlg: the import wizard. Page one fixes the file, its code page (DOS or Windows), the
// delimiter and the quote character; page two maps each record field to a column of the file's
// first record (or to the empty entry) and gives the codes for records without them. The choice
// is stored when the wizard closes with "Готово"; Cancel changes nothing.
#pragma once

#include <QDialog>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "phonedesk/text_exchange.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace phonedesk {

// What the wizard settles.
struct TImportChoice {
  std::string file;  // UTF-8 path
  bool dos = false;
  std::string delimiterSetting = ";", quoteSetting = "\"";
  TFieldMapping mapping {};
  TImportDefaults defaults;  // the empty entry's text is set by the wizard
};

// The names a file's line of field names may use, in mapping order (Windows-1251): the captions
// of the language in use and the built-in ones.
std::vector<TFieldCaptions> FieldNameCaptions();

class TFild_impDlg : public QDialog {
 public:
  // `choice` gives the file, the format guessed from it, the stored mapping text and the user's
  // own codes.
  TFild_impDlg(const TImportChoice& choice, const std::string& storedMapping, bool english, QWidget* owner);
  // True when the wizard closed with "Готово" on its second page; `choice` has the result.
  bool Execute(TImportChoice& choice);
  // Another file for the wizard (btnOpen); tests answer in place of the user.
  std::function<bool(std::string& file)> ChooseFile;

  void OkBtnClick();
  void btnRetryClick();
  void EmptyClick();
  void set_filds();
  int Page() const { return page_; }

 private:
  TImportChoice Choice() const;
  std::string ReadFirstRecordText() const;

  int page_ = 1;
  int emptyEntry_ = 0;
  std::string storedMapping_;
  TImportChoice choice_;
  std::string home_country_, home_area_;
  QWidget* Panel3 = nullptr;  // page one
  QWidget* Panel1 = nullptr;  // page two
  QGroupBox* GroupBox1 = nullptr;
  QLineEdit* file_text = nullptr;
  QPushButton* btnOpen = nullptr;
  QGroupBox* f_form = nullptr;
  QRadioButton* formDos = nullptr;
  QRadioButton* formWindows = nullptr;
  QComboBox* f_rasd = nullptr;
  QLineEdit* f_quot = nullptr;
  QLabel* Label1 = nullptr;
  // fild_tit, fild_fam, fild_im, fild_oth, fild_firm, fild_stat, fild_reg, fild_fax, fild_tel,
  // fild_dop: in the order of the mapping's fields.
  std::array<QComboBox*, kImportFields> fields_ {};
  QCheckBox* Empty = nullptr;
  QLineEdit* f_all_stat = nullptr;
  QLineEdit* f_all_reg = nullptr;
  QPushButton* btnRetry = nullptr;
  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
};

}  // namespace phonedesk
