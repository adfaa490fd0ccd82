// "Автоматический" of the reception branch (shRec1): after how many rings the line answers (with
// a second count outside the ring graph), toll saver, the modem's re-initialisation while no call
// comes, and the lengths of the messages recorded.
#pragma once

#include "movrafax/settings/pages/line_page.h"

namespace movrafax {

class TAutoReceivePage : public TLinePage {
 public:
  TAutoReceivePage(const TPageContext& context, QWidget* parent);

  void LoadPage() override;
  bool SavePage(TSettingsBatch& batch) override;
  void PageSaved() override;
  void DefNames() override;
  void UpdateRules() override;

  // Handlers named as the controls' events.
  void edRingsChange();
  void cbTollSaverClick();

 protected:
  std::span<const TControlText> Texts() const override;

 private:
  struct TValues {
    std::string RingsText;  // as the file holds it
    int32_t Rings = 2;      // as stored, toll saver included
    int32_t AltRings = 99;
    int32_t RingGraph = 0;
    int32_t TollSaver = 0;
    int32_t WaitRingResetTime = 60;
    int32_t RecTime = 30;
    int32_t MinRecTime = 4;
    bool SyncReplOff = false;
    int32_t WithoutAonPause = 2;
    bool DirectToScript = false;
    bool Tone = true;  // [Voice] ToneBeforeRecord
    int32_t AnswerMode = 0, VoiceSend = 0;
  };
  TValues Current() const;
  void UpdateTollSaverCaption();

  TValues loaded_;
  QSpinBox* edRings = nullptr;
  QSpinBox* edRingsAlt = nullptr;
  QCheckBox* cbTollSaver = nullptr;
  QLabel* lbTollSaver = nullptr;
  QSpinBox* seWaitRingResetTime = nullptr;
  QSpinBox* seRecTime = nullptr;
  QSpinBox* seMinRecTime = nullptr;
  QCheckBox* cbDirectToScript = nullptr;
  QCheckBox* cbTone = nullptr;
  QCheckBox* cbSyncReplOff = nullptr;
  QSpinBox* seWithoutAonPause = nullptr;
  QCheckBox* cbOpenAutoRecFile = nullptr;
};

}  // namespace movrafax
