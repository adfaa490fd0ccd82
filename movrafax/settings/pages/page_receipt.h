// "Квитанция сеанса передачи" (shPrintTT): the layout of the receipt printed after a send — the
// fields of its two columns, in order, each printed or listed but off, and its caption lines; and
// whether a reduced copy of the fax's first page goes with it. The common library's PrintCard
// reads the layout from [TransTicket].
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

#include "movrafax/settings/pages/settings_page.h"

class QCheckBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace movrafax {

// A column's field list: at most 15 signed codes, ended by its end, a 0 or a non-number.
std::vector<int32_t> ParseTicketFields(std::string_view list);
// The list caption of a field code ("" for an unknown code), every ":" removed.
std::string TicketFieldCaption(int32_t code);

struct TReceiptLayout {
  std::string fieldsLeft;
  std::string fieldsRight;
  std::vector<std::string> captions;
  bool printFaxImage = true;
};

class TPageReceipt : public TSettingsPage {
  Q_OBJECT

 public:
  explicit TPageReceipt(QWidget* parent);
  void DefNames() override;
  void LoadPage() override;
  bool SavePage(TSettingsBatch& batch) override;
  void PageSaved() override;
  TReceiptLayout ControlValues() const;

 private:
  void ReadTicketParam();
  void FillList(QListWidget* list, const std::string& fields);
  void MoveBetween(QListWidget* from, QListWidget* to);
  void MoveWithin(int step);
  void UpdateButtons();
  void btnResetTTClick();
  void WriteTicketParam();
  void btnTestPtintTTClick();

  TReceiptLayout loaded_;
  int32_t loadedCapLines_ = 2;
  QListWidget* clbPrintFields = nullptr;
  QListWidget* clbPrintFieldsR = nullptr;
  QPlainTextEdit* MemoTTCap = nullptr;
  QToolButton* sbTTUp = nullptr;
  QToolButton* sbTTDown = nullptr;
  QToolButton* sbTTRight = nullptr;
  QToolButton* sbTTLeft = nullptr;
  QCheckBox* cbPrinfFaxImage = nullptr;
  QPushButton* btnTestPtintTT = nullptr;
};

}  // namespace movrafax
