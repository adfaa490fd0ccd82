/*
 * Moves a group of general program options between check boxes and the ini, with the window choice
 * taken from the shared Settings object instead. LoadPage fills loaded_ and then the controls,
 * ControlValues builds the same structure back from them, and SavePage hands both values of each
 * option to the batch. PageSaved makes the control values the new loaded state. The exit questions
 * also depend on a check box outside this page, which LoadPage looks up and follows.
 */
#include "movrafax/settings/pages/page_misc.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

#include "client/common/lang_qt.h"
#include "client/common/lang_sections.h"
#include "client/common/main_ini.h"
#include "movrafax/program_settings.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

// cbCloseAll has no row here because its text contains a %s that DefNames has to replace.
const TControlText kTexts[] = {
    {"cbUseRecycleBin", "Удалять сообщения в корзину", "cpdUseRecycleBin", lsMovraFax},
    {"cbActivateMainWindow", "Открывать окно Главного приложения в начале приема факса", "cpdActivateMW", lsMovraFax},
    {"cbActivateDrvWindow", "Открывать окно драйвера модема в начале приема факса", "cpdActivateDRV", lsMovraFax},
    {"cbUseTips", "Показывать советы при запуске программы", "cpdUseTips", lsMovraFax},
    {"gbConfirm", "Подтверждать выход из программы", "cpdConfirmExit", lsMovraFax},
    {"cbConfirm1", "при включенном режиме автоматического ответа", "cpdConfirmExit1", lsMovraFax},
    {"cbConfirm2", "при включенной рассылке по расписанию", "cpdConfirmExit2", lsMovraFax},
};

}  // namespace

TPageMisc::TPageMisc(QWidget* parent) : TSettingsPage("shMisc1", parent) {
  auto* outer = new QVBoxLayout(this);
  cbUseRecycleBin = Add<QCheckBox>(outer, "cbUseRecycleBin");
  cbCloseAll = Add<QCheckBox>(outer, "cbCloseAll");
  cbActivateMainWindow = Add<QCheckBox>(outer, "cbActivateMainWindow");
  cbActivateDrvWindow = Add<QCheckBox>(outer, "cbActivateDrvWindow");
  cbUseTips = Add<QCheckBox>(outer, "cbUseTips");
  gbConfirm = Add<QGroupBox>(outer, "gbConfirm");
  auto* confirm = new QVBoxLayout(gbConfirm);
  cbConfirm1 = Add<QCheckBox>(confirm, "cbConfirm1");
  cbConfirm2 = Add<QCheckBox>(confirm, "cbConfirm2");
  outer->addStretch(1);
  // Ticking one window unticks the other.
  connect(cbActivateMainWindow, &QCheckBox::toggled, this, [this](bool on) {
    // Only ticking acts on the other box, so both may be off. Unticking the other one runs its
    // handler with on == false, which does nothing, and the exchange ends there.
    if (on) cbActivateDrvWindow->setChecked(false);
  });
  connect(cbActivateDrvWindow, &QCheckBox::toggled, this, [this](bool on) {
    if (on) cbActivateMainWindow->setChecked(false);
  });
}

void TPageMisc::DefNames() {
  ApplyTexts(kTexts);
  cbCloseAll->setText(kx::LangText("Закрывать все программы %s при выходе из Главного приложения", "cpdCloseAll", lsMovraFax)
                          .replace("%s", "Movra Fax && Voice"));
}

void TPageMisc::LoadPage() {
  loaded_.UseRecycleBin = kx::ReadIniBool("History", "UseRecycleBin", true);
  loaded_.CloseAllAppl = kx::ReadIniBool("History", "CloseAllAppl", false);
  loaded_.ShowTips1 = kx::ReadIniBool("History", "ShowTips1", true);
  loaded_.ActivateMainWindow = Settings.ActivateMainWindow;
  loaded_.HideTips2 = kx::ReadIniBool("Tips", "HideTips2", false);
  loaded_.HideTips3 = kx::ReadIniBool("Tips", "HideTips3", false);
  cbUseRecycleBin->setChecked(loaded_.UseRecycleBin);
  cbCloseAll->setChecked(loaded_.CloseAllAppl);
  cbUseTips->setChecked(loaded_.ShowTips1);
  // Both bits set by hand show the main window's box only.
  cbActivateDrvWindow->setChecked(loaded_.ActivateMainWindow & kActivateDrvWindow);
  // The order matters. For a stored 3 the line above ticks the driver's box, then this one ticks
  // the main window's, whose handler clears the driver's again; ControlValues then gives 1.
  cbActivateMainWindow->setChecked(loaded_.ActivateMainWindow & kActivateMainWindow);
  // The ini stores "hide the question" while the box says "ask", so the value is inverted here and
  // again in ControlValues.
  cbConfirm1->setChecked(!loaded_.HideTips2);
  cbConfirm2->setChecked(!loaded_.HideTips3);
  // The box belongs to another page and is searched for through the common parent. A search
  // without result is repeated at the next load; once the box is found, the pointer keeps the
  // signal from being connected twice.
  if (!stayInMemory_ && parentWidget()) {
    stayInMemory_ = parentWidget()->findChild<QCheckBox*>("cbStayDrvInMemory");
    if (stayInMemory_) connect(stayInMemory_, &QCheckBox::toggled, this, [this] { UpdateConfirmGroup(); });
  }
  // The signal reports changes only, so the present state has to be applied once by hand.
  UpdateConfirmGroup();
}

TMiscSettings TPageMisc::ControlValues() const {
  TMiscSettings v = loaded_;
  v.UseRecycleBin = cbUseRecycleBin->isChecked();
  v.CloseAllAppl = cbCloseAll->isChecked();
  v.ShowTips1 = cbUseTips->isChecked();
  // The two boxes become one word: main window 1, driver window 2, neither 0.
  v.ActivateMainWindow = (cbActivateMainWindow->isChecked() ? kActivateMainWindow : 0) |
                         (cbActivateDrvWindow->isChecked() ? kActivateDrvWindow : 0);
  v.HideTips2 = !cbConfirm1->isChecked();
  v.HideTips3 = !cbConfirm2->isChecked();
  return v;
}

bool TPageMisc::SavePage(TSettingsBatch& batch) {
  const TMiscSettings v = ControlValues();
  batch.Bool("History", "UseRecycleBin", loaded_.UseRecycleBin, v.UseRecycleBin);
  batch.Bool("History", "CloseAllAppl", loaded_.CloseAllAppl, v.CloseAllAppl);
  batch.Bool("History", "ShowTips1", loaded_.ShowTips1, v.ShowTips1);
  batch.Int("History", "ActivateMainWindow", loaded_.ActivateMainWindow, v.ActivateMainWindow);
  batch.Bool("Tips", "HideTips2", loaded_.HideTips2, v.HideTips2);
  batch.Bool("Tips", "HideTips3", loaded_.HideTips3, v.HideTips3);
  return true;
}

void TPageMisc::PageSaved() {
  // From here on the saved values are the old ones that the next SavePage compares with.
  loaded_ = ControlValues();
  // The main program writes it from its model.
  Settings.ActivateMainWindow = loaded_.ActivateMainWindow;
}

// If the other box was not found, the group stays enabled. Disabling it leaves the ticks as they
// are, so ControlValues still returns them.
void TPageMisc::UpdateConfirmGroup() { gbConfirm->setEnabled(!stayInMemory_ || !stayInMemory_->isChecked()); }

}  // namespace movrafax
