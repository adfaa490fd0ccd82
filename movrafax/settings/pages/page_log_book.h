// "Автоматическая очистка" (shPurge): one log book of a limited number of records, used as a ring,
// or a log book whose old records move to archives. A lowered limit or another kind rewrites the
// log book at the save; a rewrite that fails is shown and the old limit stays stored, so that the
// next save tries again.
#pragma once

#include <stdint.h>

#include "movrafax/settings/pages/settings_page.h"

class QCheckBox;
class QRadioButton;
class QSpinBox;

namespace movrafax {

struct TLogBookLimits {
  int32_t Records = 10000;
  bool Archive = false;
  int32_t PurgeCycle = 7;
  int32_t KeepDays = 7;
  bool ArcRecFiles = false;

  bool operator==(const TLogBookLimits&) const = default;
};

TLogBookLimits LoadLogBookLimits();

class TPageLogBook : public TSettingsPage {
  Q_OBJECT

 public:
  explicit TPageLogBook(QWidget* parent);
  void DefNames() override;
  void LoadPage() override;
  bool SavePage(TSettingsBatch& batch) override;
  void PageSaved() override;
  TLogBookLimits ControlValues() const;

  void rbSingleLogBookClick();
  void AskTruncateLogBook();

 private:
  TLogBookLimits loaded_;
  // The limit and kind the log book was last made to agree with.
  int32_t LogBookLimitAtLoad = 10000;
  bool LogBookArchiveAtLoad = false;
  bool truncated_ = false;
  QRadioButton* rbSingleLogBook = nullptr;
  QRadioButton* rbCreateAcrLogBooks = nullptr;
  QSpinBox* sedRecords = nullptr;
  QSpinBox* sedArcCreateCycle = nullptr;
  QSpinBox* sedLBSize = nullptr;
  QCheckBox* cbAcrRecFiles = nullptr;
};

}  // namespace movrafax
