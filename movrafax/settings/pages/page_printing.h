// "Печать — Общие" (shPrint): printing of received faxes: when, on which printer, and how a page
// larger than the paper is fitted.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "movrafax/settings/pages/settings_page.h"

class QCheckBox;
class QComboBox;
class QRadioButton;
class QSpinBox;

namespace movrafax {

struct TPrinting {
  bool ManRecPrint = false;
  bool QuickPrint = true;
  int32_t AutoPrint = 0;  // 0 shrink, 1 cut, 2 split into pages
  bool AutoPrintW = true;
  bool Proportional = true;
  bool UseInManager = false;
  int32_t AutoPrintScale = 100;
  bool PrintFileName = false;
  bool PrintFileDate = false;
  std::string PrintTo;
  std::string PrintToPort;
};

class TPagePrinting : public TSettingsPage {
  Q_OBJECT

 public:
  explicit TPagePrinting(QWidget* parent);
  void DefNames() override;
  void LoadPage() override;
  bool SavePage(TSettingsBatch& batch) override;
  void PageSaved() override;
  TPrinting ControlValues() const;

 private:
  TPrinting loaded_;
  int32_t storedAutoPrint_ = 0;
  std::vector<std::string> ports_;
  QCheckBox* cbManRecPrint = nullptr;
  QCheckBox* cbDelayPrint = nullptr;
  QComboBox* cbPrinter = nullptr;
  std::vector<QRadioButton*> autoPrint_;
  QRadioButton* rbAutoPrintW0 = nullptr;
  QRadioButton* rbAutoPrintW1 = nullptr;
  QCheckBox* cbProportional = nullptr;
  QCheckBox* cbUseInManager = nullptr;
  QSpinBox* sePrintScale = nullptr;
  QCheckBox* cbPrintFileName = nullptr;
  QCheckBox* cbPrintFileDate = nullptr;
};

}  // namespace movrafax
