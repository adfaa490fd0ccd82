// "Передача — Общие" (shTr0): the send window the program opens, how long the line waits for the
// answer, and what happens around a send (closing the program, keeping the last send's data,
// batches of printed documents, asking before temporary files are deleted).
#pragma once

#include <stdint.h>

#include "movrafax/settings/pages/settings_page.h"

class QCheckBox;
class QRadioButton;
class QSpinBox;

namespace movrafax {

// [Send<n>] Options bit: set = temporary files are deleted without asking.
inline constexpr int32_t kSendNoDeleteQuestion = 0x01;

struct TSendGeneral {
  bool AutoShutDown = true;
  bool AppendNewFile = true;
  bool SaveAddr = true;
  bool UseWizard = true;
  int32_t WaitAnswer = 50;
  bool AskBeforeDelete = false;  // Options bit 0x01 clear

  bool operator==(const TSendGeneral&) const = default;
};

TSendGeneral LoadSendGeneral();
void SaveSendGeneral(const TSendGeneral& loaded, const TSendGeneral& current, TSettingsBatch& batch);
// Puts the temporary-files bit into the line's Options value the batch already holds (the fax
// pages store its other bits), or stores the value with the bit.
void StoreDeleteQuestionBit(bool ask, TSettingsBatch& batch);

class TPageSendGeneral : public TSettingsPage {
  Q_OBJECT

 public:
  explicit TPageSendGeneral(QWidget* parent);
  void DefNames() override;
  void LoadPage() override;
  bool SavePage(TSettingsBatch& batch) override;
  void PageSaved() override;
  TSendGeneral ControlValues() const;

 private:
  TSendGeneral loaded_;
  QRadioButton* rbWizard = nullptr;
  QRadioButton* rbSendWindow = nullptr;
  QSpinBox* sedWaitAnswer = nullptr;
  QCheckBox* cbDelAfterSend = nullptr;
  QCheckBox* cbAutoShutDown = nullptr;
  QCheckBox* cbSaveAddr = nullptr;
  QCheckBox* cbAppendFiles = nullptr;
  QCheckBox* cbBreakReplOut = nullptr;
  int32_t loadedVoiceSend_ = 0;
};

}  // namespace movrafax
