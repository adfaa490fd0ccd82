/*
 * Edits the limits of the log book and brings the book itself into line with them when the page is
 * saved. LoadPage remembers the stored values, the controls hold the edited ones, and SavePage
 * rewrites the book first, then passes old and new values to the batch. PageSaved must follow
 * SavePage, because it relies on the truncated_ flag set there. The question about surplus records
 * only adjusts the limit in the control; it deletes nothing.
 */
#include "movrafax/settings/pages/page_log_book.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "client/common/lang_qt.h"
#include "client/common/lang_sections.h"
#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "movrafax/settings/pages/log_book_truncation.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

// The lb_ names belong to the caption labels that AddSpin creates with the spin boxes.
const TControlText kTexts[] = {
    {"rbSingleLogBook", "Не перемещать записи в архивы", "cpdSingleLB", lsMovraFax},
    {"rbCreateAcrLogBooks", "Перемещать записи в архивы", "cpdCreateArcLB", lsMovraFax},
    {"lb_sedRecords", "Максимальное количество записей", "cpdLBSize", lsMovraFax},
    {"lb_sedArcCreateCycle", "Периодичность создания архива, дней", "cpdArcLBCycle", lsMovraFax},
    {"lb_sedLBSize", "Хранить записи, дней", "cDays", lsMovraFax},
    {"cbAcrRecFiles", "Перемещать принятые файлы", "cpdAcrRecFiles", lsMovraFax},
};

}  // namespace

// The defaults repeat the member initialisers of TLogBookLimits; change both together.
TLogBookLimits LoadLogBookLimits() {
  TLogBookLimits v;
  v.Records = kx::ReadIniInteger("Report", "Records", 10000);
  v.Archive = kx::ReadIniBool("Report", "Archive", false);
  v.PurgeCycle = kx::ReadIniInteger("Report", "PurgeCycle", 7);
  v.KeepDays = kx::ReadIniInteger("Report", "KeepDays", 7);
  v.ArcRecFiles = kx::ReadIniBool("Report", "ArcRecFiles", false);
  return v;
}

TPageLogBook::TPageLogBook(QWidget* parent) : TSettingsPage("shPurge", parent) {
  auto* outer = new QVBoxLayout(this);
  rbSingleLogBook = Add<QRadioButton>(outer, "rbSingleLogBook");
  sedRecords = AddSpin(outer, "sedRecords", 10, 1000000, 100);
  rbCreateAcrLogBooks = Add<QRadioButton>(outer, "rbCreateAcrLogBooks");
  sedArcCreateCycle = AddSpin(outer, "sedArcCreateCycle", 1, 9999);
  sedLBSize = AddSpin(outer, "sedLBSize", 1, 9999);
  cbAcrRecFiles = Add<QCheckBox>(outer, "cbAcrRecFiles");
  outer->addStretch(1);
  // One connection is enough: the two radio buttons exclude each other, so choosing either one
  // toggles this one.
  connect(rbSingleLogBook, &QRadioButton::toggled, this, &TPageLogBook::rbSingleLogBookClick);
  // editingFinished comes when the user ends the entry, not at each digit, and setValue does not
  // emit it, so loading the page asks nothing.
  connect(sedRecords, &QSpinBox::editingFinished, this, &TPageLogBook::AskTruncateLogBook);
}

void TPageLogBook::DefNames() { ApplyTexts(kTexts); }

void TPageLogBook::LoadPage() {
  loaded_ = LoadLogBookLimits();
  LogBookLimitAtLoad = loaded_.Records;
  LogBookArchiveAtLoad = loaded_.Archive;
  (loaded_.Archive ? rbCreateAcrLogBooks : rbSingleLogBook)->setChecked(true);
  // The spin box clamps to its range: a stored 5 shows as 10, and the next save then sees a
  // changed limit.
  sedRecords->setValue(loaded_.Records);
  sedArcCreateCycle->setValue(loaded_.PurgeCycle);
  sedLBSize->setValue(loaded_.KeepDays);
  cbAcrRecFiles->setChecked(loaded_.ArcRecFiles);
  // Called directly because setChecked emits toggled only on a change; a reload with the same kind
  // would otherwise not refresh the enabled state.
  rbSingleLogBookClick();
}

TLogBookLimits TPageLogBook::ControlValues() const {
  TLogBookLimits v;
  v.Records = sedRecords->value();
  v.Archive = rbCreateAcrLogBooks->isChecked();
  v.PurgeCycle = sedArcCreateCycle->value();
  v.KeepDays = sedLBSize->value();
  v.ArcRecFiles = cbAcrRecFiles->isChecked();
  return v;
}

bool TPageLogBook::SavePage(TSettingsBatch& batch) {
  TLogBookLimits current = ControlValues();
  truncated_ = false;
  // The rewrite comes before the batch is filled, since its outcome decides which limit and kind
  // are stored.
  if (current.Records != LogBookLimitAtLoad || current.Archive != LogBookArchiveAtLoad) {
    // Only a lowered limit passes a count: 10000 to 500 gives 500, while 10000 to 20000, or a
    // change of kind alone, gives -1.
    const int32_t keep = current.Records < LogBookLimitAtLoad ? current.Records : -1;
    std::string error;
    if (TruncateLogBook(kx::DataPath, keep, &error) == TTruncateResult::Failed) {
      // The book still holds the old records: the old limit stays, and the next save tries again.
      ShowPageError("TruncateLogBook", error);
      // Only the local copy goes back; the controls keep the user's choice, so the next save finds
      // the difference again. The other fields are still stored.
      current.Records = LogBookLimitAtLoad;
      current.Archive = LogBookArchiveAtLoad;
    } else {
      truncated_ = true;
    }
  }
  batch.Int("Report", "Records", loaded_.Records, current.Records);
  batch.Bool("Report", "Archive", loaded_.Archive, current.Archive);
  batch.Int("Report", "PurgeCycle", loaded_.PurgeCycle, current.PurgeCycle);
  batch.Int("Report", "KeepDays", loaded_.KeepDays, current.KeepDays);
  batch.Bool("Report", "ArcRecFiles", loaded_.ArcRecFiles, current.ArcRecFiles);
  // The schedule purge group is hidden: its box loads unchecked and stores "off".
  batch.Always("History", "SchedPurgeCycle", "-1");
  return true;
}

void TPageLogBook::PageSaved() {
  if (!truncated_) return;
  loaded_ = ControlValues();
  // Later changes are measured against the limit and kind the book has just been rewritten to.
  LogBookLimitAtLoad = loaded_.Records;
  LogBookArchiveAtLoad = loaded_.Archive;
}

// The record limit applies to the single book, the cycle, the days and the file option to
// archiving; each label is greyed with its spin box.
void TPageLogBook::rbSingleLogBookClick() {
  const bool single = rbSingleLogBook->isChecked();
  sedRecords->setEnabled(single);
  for (QWidget* w : std::initializer_list<QWidget*>{sedArcCreateCycle, sedLBSize, cbAcrRecFiles}) w->setEnabled(!single);
  for (const char* name : {"lb_sedRecords"})
    if (auto* l = findChild<QLabel*>(name)) l->setEnabled(single);
  for (const char* name : {"lb_sedArcCreateCycle", "lb_sedLBSize"})
    if (auto* l = findChild<QLabel*>(name)) l->setEnabled(!single);
}

void TPageLogBook::AskTruncateLogBook() {
  const int64_t records = LogBookRecordCount(kx::DataPath);
  // A negative count gives nothing to compare, so no question is asked. A limit equal to the count
  // passes too: with 12000 records, 12000 is silent and 11999 asks.
  if (records < 0 || sedRecords->value() >= records) return;
  const std::string question = kx::GetLangConst(
      "Установленный максимальный размер журнала меньше, чем его фактический размер. Удалить лишние записи?",
      "msgTruncLog", lsLogBook);
  // Any answer but yes restores the limit the book last agreed with; after yes the records stay
  // until SavePage.
  if (kx::AskYesNo(question) != kx::mrYes) sedRecords->setValue(LogBookLimitAtLoad);
}

}  // namespace movrafax
