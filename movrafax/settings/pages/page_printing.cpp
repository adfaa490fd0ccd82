/*
 * Carries the options for printing received faxes between the ini and the controls. LoadPage reads
 * them into loaded_, brings out-of-range numbers into range and fills the controls together with a
 * fresh printer list. ControlValues starts from loaded_ and overwrites what the controls can
 * express, so a printer that is not in the list keeps its stored name. SavePage passes old and new
 * values to the batch, and PageSaved makes the new ones the base for the next save.
 */
#include "movrafax/settings/pages/page_printing.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "client/common/lang_sections.h"
#include "client/common/main_ini.h"
#include "client/common/printers.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

const TControlText kTexts[] = {
    {"cbManRecPrint", "Печатать факсы при ручном приеме", "cpdManRecPrint", lsMovraFax},
    {"cbDelayPrint", "Отложить печать до завершения приема", "cpdDelayPrint", lsMovraFax},
    {"lb_cbPrinter", "Принтер", "cpdPrName", lsMovraFax},
    {"gbHeight", "Если страница длиннее листа", "cpdHeight", lsMovraFax},
    {"rbAutoPrint0", "сжимать", "crbAutoSize", lsMovraFax},
    {"rbAutoPrint1", "обрезать", "crbTruncPage", lsMovraFax},
    {"rbAutoPrint2", "разбивать на страницы", "crbMultiPage", lsMovraFax},
    {"gbWidth", "Если страница шире листа", "cpdWidth", lsMovraFax},
    {"rbAutoPrintW0", "сжимать", "crbAutoSize", lsMovraFax},
    {"rbAutoPrintW1", "обрезать", "crbTruncPage", lsMovraFax},
    {"cbProportional", "Сохранять пропорции", "cpdProportional", lsMovraFax},
    {"cbUseInManager", "Применять и при печати из Менеджера сообщений", "cpdUseInManager", lsMovraFax},
    {"lb_sePrintScale", "Масштаб, %", "cCPrintScale", lsManager},
    {"cbPrintFileName", "Впечатывать имя файла", "cpdPrintFName", lsMovraFax},
    {"cbPrintFileDate", "Впечатывать дату файла", "cpdPrintFDate", lsMovraFax},
};

}  // namespace

TPagePrinting::TPagePrinting(QWidget* parent) : TSettingsPage("shPrint", parent) {
  auto* outer = new QVBoxLayout(this);
  cbManRecPrint = Add<QCheckBox>(outer, "cbManRecPrint");
  cbDelayPrint = Add<QCheckBox>(outer, "cbDelayPrint");
  cbPrinter = AddCombo(outer, "cbPrinter");
  // Builds one box of radio buttons and appends them to out in the order given. The buttons share
  // the box as parent, so Qt keeps them exclusive within it and the two groups do not disturb each
  // other.
  auto group = [this, outer](const char* name, std::vector<const char*> items, std::vector<QRadioButton*>& out) {
    auto* box = new QGroupBox(this);
    box->setObjectName(name);
    auto* l = new QHBoxLayout(box);
    for (const char* item : items) {
      auto* radio = new QRadioButton(box);
      radio->setObjectName(item);
      l->addWidget(radio);
      out.push_back(radio);
    }
    l->addStretch(1);
    outer->addWidget(box);
  };
  // The position in autoPrint_ is the stored AutoPrint value, so the order of these names must not
  // change.
  group("gbHeight", {"rbAutoPrint0", "rbAutoPrint1", "rbAutoPrint2"}, autoPrint_);
  std::vector<QRadioButton*> width;
  group("gbWidth", {"rbAutoPrintW0", "rbAutoPrintW1"}, width);
  rbAutoPrintW0 = width[0];
  rbAutoPrintW1 = width[1];
  cbProportional = Add<QCheckBox>(outer, "cbProportional");
  cbUseInManager = Add<QCheckBox>(outer, "cbUseInManager");
  // The same limits as the clamp in LoadPage.
  sePrintScale = AddSpin(outer, "sePrintScale", 10, 100, 5);
  cbPrintFileName = Add<QCheckBox>(outer, "cbPrintFileName");
  cbPrintFileDate = Add<QCheckBox>(outer, "cbPrintFileDate");
  outer->addStretch(1);
}

void TPagePrinting::DefNames() { ApplyTexts(kTexts); }

void TPagePrinting::LoadPage() {
  TPrinting& v = loaded_;
  v.ManRecPrint = kx::ReadIniBool("Print", "ManRecPrint", false);
  v.QuickPrint = kx::ReadIniBool("Print", "QuickPrint", true);
  // The raw value is kept beside the normalised one. A stored 7 is shown as 2, and SavePage passes
  // 7 as old and 2 as new, so the difference is not lost.
  storedAutoPrint_ = kx::ReadIniInteger("Print", "AutoPrint", 0);
  v.AutoPrint = storedAutoPrint_ == 0 || storedAutoPrint_ == 1 ? storedAutoPrint_ : 2;
  v.AutoPrintW = kx::ReadIniBool("Print", "AutoPrintW", true);
  v.Proportional = kx::ReadIniBool("Print", "Proportional", true);
  v.UseInManager = kx::ReadIniBool("Print", "UseInManager", false);
  // An entry of 250 becomes 100 and one of 5 becomes 10, so the spin box can show the value as it
  // is.
  v.AutoPrintScale = std::clamp(kx::ReadIniInteger("Print", "AutoPrintScale", 100), 10, 100);
  v.PrintFileName = kx::ReadIniBool("Print", "PrintFileName", false);
  v.PrintFileDate = kx::ReadIniBool("Print", "PrintFileDate", false);
  v.PrintTo = kx::ReadIniString("Print", "PrintTo", "");
  v.PrintToPort = kx::ReadIniString("Print", "PrintToPort", "");
  cbManRecPrint->setChecked(v.ManRecPrint);
  // The box says "delay" while the ini says "quick", hence the inversion here and in
  // ControlValues.
  cbDelayPrint->setChecked(!v.QuickPrint);
  // AutoPrint is 0, 1 or 2 after the step above, which keeps the index within the three buttons.
  autoPrint_[v.AutoPrint]->setChecked(true);
  (v.AutoPrintW ? rbAutoPrintW1 : rbAutoPrintW0)->setChecked(true);
  cbProportional->setChecked(v.Proportional);
  cbUseInManager->setChecked(v.UseInManager);
  sePrintScale->setValue(v.AutoPrintScale);
  cbPrintFileName->setChecked(v.PrintFileName);
  cbPrintFileDate->setChecked(v.PrintFileDate);
  std::vector<std::string> names;
  kx::ListPrinters(names);
  // The list is filled anew at each load. ControlValues uses the combo box index to find the port,
  // so ports_ has to run in the same order as the names.
  ports_.clear();
  kx::ListPrinterPorts(ports_);
  cbPrinter->clear();
  for (const std::string& name : names) cbPrinter->addItem(QString::fromStdString(name));
  // A stored printer that is no longer listed gives -1 and leaves the box without a selection,
  // instead of showing the first printer as if it had been chosen.
  cbPrinter->setCurrentIndex(cbPrinter->findText(QString::fromStdString(v.PrintTo)));
}

TPrinting TPagePrinting::ControlValues() const {
  // The copy supplies the printer and port when the box has no selection.
  TPrinting v = loaded_;
  v.ManRecPrint = cbManRecPrint->isChecked();
  v.QuickPrint = !cbDelayPrint->isChecked();
  // The position of the ticked button is the value: the third button gives 2.
  for (size_t i = 0; i < autoPrint_.size(); ++i)
    if (autoPrint_[i]->isChecked()) v.AutoPrint = static_cast<int32_t>(i);
  v.AutoPrintW = rbAutoPrintW1->isChecked();
  v.Proportional = cbProportional->isChecked();
  v.UseInManager = cbUseInManager->isChecked();
  v.AutoPrintScale = sePrintScale->value();
  v.PrintFileName = cbPrintFileName->isChecked();
  v.PrintFileDate = cbPrintFileDate->isChecked();
  // The printer only when the list offered one; a port beside it when the list knows it.
  const int chosen = cbPrinter->currentIndex();
  if (chosen >= 0 && !cbPrinter->currentText().isEmpty()) {
    v.PrintTo = cbPrinter->currentText().toStdString();
    if (chosen < static_cast<int>(ports_.size())) v.PrintToPort = ports_[static_cast<size_t>(chosen)];
  }
  return v;
}

bool TPagePrinting::SavePage(TSettingsBatch& batch) {
  const TPrinting v = ControlValues();
  batch.Bool("Print", "ManRecPrint", loaded_.ManRecPrint, v.ManRecPrint);
  // Written with a fixed value whatever the controls show, as there is no control for it on this
  // page.
  batch.Always("Print", "AutoRecPrint", "0");
  batch.Bool("Print", "QuickPrint", loaded_.QuickPrint, v.QuickPrint);
  // Compared with the raw stored value, not with loaded_.AutoPrint, which may have been
  // normalised.
  batch.Int("Print", "AutoPrint", storedAutoPrint_, v.AutoPrint);
  batch.Bool("Print", "AutoPrintW", loaded_.AutoPrintW, v.AutoPrintW);
  batch.Bool("Print", "Proportional", loaded_.Proportional, v.Proportional);
  batch.Bool("Print", "UseInManager", loaded_.UseInManager, v.UseInManager);
  batch.Int("Print", "AutoPrintScale", loaded_.AutoPrintScale, v.AutoPrintScale);
  batch.Bool("Print", "PrintFileName", loaded_.PrintFileName, v.PrintFileName);
  batch.Bool("Print", "PrintFileDate", loaded_.PrintFileDate, v.PrintFileDate);
  // The printer and port names reach the batch only when they differ from the loaded ones.
  if (v.PrintTo != loaded_.PrintTo) batch.Text("Print", "PrintTo", loaded_.PrintTo, v.PrintTo);
  if (v.PrintToPort != loaded_.PrintToPort) batch.Text("Print", "PrintToPort", loaded_.PrintToPort, v.PrintToPort);
  // The receipt after a send is not printed here: the box is off at every load.
  batch.Always("Print", "PrintCard", "0");
  return true;
}

void TPagePrinting::PageSaved() {
  loaded_ = ControlValues();
  // The ini now has a normalised value, so the raw copy follows it; otherwise the next save would
  // still compare with the old entry.
  storedAutoPrint_ = loaded_.AutoPrint;
}

}  // namespace movrafax
