// TAbonDlg: the subscriber record dialog every program adds or edits a phone book entry with
// (names, numbers, area and country codes, title, phone type, associated file, sending schedule
// graph, priority, notes), and Tpass_spr, which asks for a protected book's password first.
#pragma once

#include <QDialog>

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "shared_records/book_records.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;
class QSpinBox;

namespace kx {

class TIniFile;
class TLangFile;

// The sending schedule graphs of the outside time-table library; a null export leaves its part off.
struct TGraphExports {
  int32_t (*Set_time_tabl)(int32_t colour, int32_t x, int32_t y, int32_t graph) = nullptr;
  int32_t (*Get_size_spis)() = nullptr;        // the time-table library's count
  int32_t (*Get_size_spis_net)(int32_t) = nullptr;  // the network one's, called with 2
  int32_t (*get_spis_graph)(uint8_t** names) = nullptr;
  // Network client: entries of (i32 id, length-prefixed name of 255 characters).
  int32_t (*get_spis_Clgraph)(uint8_t* entries) = nullptr;
};

// What the dialog works with besides the record.
struct TAbonDlgPlace {
  const TLangFile* lang = nullptr;
  TIniFile* settings = nullptr;  // movrafax.ini: the titles, FormColor
  bool networkClient = false;
  TGraphExports graphs;
  // kxcommon's area code chooser at (x, y): true when confirmed, with the country and area.
  std::function<bool(int32_t x, int32_t y, int32_t& country, int32_t& area)> getAreaCodes;
  // kxopen's open dialog (kind 4) on `file`: true with the chosen name in `file`.
  std::function<bool(std::string& file)> chooseFile;
};

// Modes of the dialog: 0 new, 1 edit (duplicating allowed), 2 edit, 3 new for the network server.
inline constexpr int kAbonNew = 0;
inline constexpr int kAbonEdit = 1;
inline constexpr int kAbonEditOnly = 2;
inline constexpr int kAbonNewNetwork = 3;
// Results: nothing, write at the index, append.
inline constexpr int kAbonCancelled = 0;
inline constexpr int kAbonWriteAt = 1;
inline constexpr int kAbonAppend = 2;
// Modal result of "Дублировать".
inline constexpr int kAbonDuplicate = 4;

class TAbonDlg : public QDialog {
 public:
  TAbonDlg(TAbonDlgPlace place, QWidget* owner = nullptr);

  // Fills the dialog from the record for `mode`.
  void Load(const TAbonRecord& record, int mode);
  // The dialog result of a modal result in the loaded mode (0, 1 or 2).
  int ResultOf(int modalResult) const;
  // Copies the fields back into the record, each cut to its stored length, and keeps a new title
  // in [History] cTitle<n>.
  void Store(TAbonRecord& record);
  // Load, show modally, Store for results 1 and 2; the result.
  int Execute(TAbonRecord& record, int mode);

  void UpdateOkButton();
  void FillGraphBox();
  void btnRegClick();
  void btnOpenFileClick();
  void btnGraphClick();

  // The graph the record names that no longer exists shows as this text.
  std::string DeletedGraphText(int graph) const;

 private:
  void FillTitles();

  TAbonDlgPlace place_;
  int mode_ = kAbonNew;
  int16_t graph_ = 0;
  QLineEdit* Fild_im = nullptr;
  QLineEdit* Fild_oth = nullptr;
  QLineEdit* Fild_fam = nullptr;
  QComboBox* Fild_tit = nullptr;
  QLineEdit* Fild_firm = nullptr;
  QLineEdit* fild_count = nullptr;
  QLineEdit* Fild_reg = nullptr;
  QPushButton* btnReg = nullptr;
  QLineEdit* Fild_fax = nullptr;
  QLineEdit* Fild_tel = nullptr;
  QComboBox* fild_type = nullptr;
  QComboBox* GraphBox = nullptr;
  QPushButton* btnGraph = nullptr;
  QSpinBox* Bus_prior = nullptr;
  QLineEdit* fild_Abfile = nullptr;
  QPushButton* btnOpenFile = nullptr;
  QPlainTextEdit* Fild_dop = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QPushButton* btnV_new = nullptr;
};

// The password dialog. Made with a book name it is the prompt of a protected book; made with
// the book's protection it sets a password on an unprotected book (typed, then confirmed: a
// second wrong confirmation cancels with a warning) or removes the password of a protected one.
class Tpass_spr : public QDialog {
 public:
  Tpass_spr(const std::string& bookName, const TLangFile& lang, QWidget* owner = nullptr);
  Tpass_spr(bool protectedBook, const TLangFile& lang, QWidget* owner = nullptr);
  // The typed password in Windows-1251; `lost` tells that it held characters the code page lacks.
  std::string Password(bool* lost = nullptr) const;
  bool Removing() const;

 private:
  void AddPasswordRows(QVBoxLayout* layout, const TLangFile& lang);
  void OKBtnClick();

  const TLangFile* lang_ = nullptr;
  QRadioButton* Setpass = nullptr;
  QRadioButton* Delpass = nullptr;
  QLineEdit* Ed_pass = nullptr;
  QLabel* Label2 = nullptr;
  QLineEdit* Ed1_pass = nullptr;
  bool firstAttempt_ = true;
  uint8_t mismatches_ = 0;
};
bool AskBookPassword(const std::string& bookName, const std::string& checkString, const TLangFile& lang);

}  // namespace kx
