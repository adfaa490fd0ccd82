// The fax pages: "Общие" (shFax0), the wait for a fax connection, the page repeats and colour
// reception, and whether the voice mode is left while a fax is sent; "Дополнительные" (shFax0a),
// the quality limits, the answers to a poor test signal and to the last page, the bit order;
// "Ограничение скорости" (shFax1), the rates and V.34; "Коppекция ошибок (ECM)" (shFax2); and
// "Формат" (shFax4), the file format and correction of received pages and the colour compression.
#pragma once

#include <functional>
#include <vector>

#include "movrafax/settings/modem_fax_settings.h"
#include "movrafax/settings/pages/page_group.h"

class QCheckBox;
class QLabel;
class QSlider;
class QTabWidget;

namespace movrafax {

class TFaxPages : public TPageGroup {
 public:
  // `loaded`: the dialog's values as loaded, which the rate lists fall back to.
  TFaxPages(QStackedWidget* stack, const TModemFaxSettings& loaded);

  void DefNames();
  // The items of the lists in the program's language, the choice kept.
  void DefLists();
  // The sub-page of the format page shown last.
  void Prepare();
  void Load(const TModemFaxSettings& values);
  void Store(TModemFaxSettings& values) const;
  // The line's voice sending word keeps its other bits.
  void SaveKeys(TSettingsBatch& batch) const;
  void Saved();
  void WriteCloseKeys(TSettingsBatch& batch) const;
  // The voice mode is left for a fax only where the voice functions are used.
  void UpdateRules(bool voiceOn);
  // The rate lists refilled for a fax class with or without the V.34 rates, the choices kept
  // where they still fit.
  void UpdateRateLists(bool withV34);
  void SetVoiceOffForFax(bool on);
  // The bit of the voice sending word the page shows: the voice mode is left while a fax is sent.
  int32_t VoiceOffForFaxBit() const;

  // "Отключать голосовой режим при передаче факса" changed.
  std::function<void()> voiceOffChanged;

  void seMaxNPagesChange();
  // The colour compression only for TIFF files, and the description of the compression chosen.
  void rbTiffClick();
  void cbCompressionInChange();
  void cbRecECMClick();
  // A maximum below the minimum takes the minimum along, and the other way round.
  static void cbMaxRateClick(QComboBox* maximum, QComboBox* minimum);
  static void cbMinRateClick(QComboBox* maximum, QComboBox* minimum);

 private:
  const TModemFaxSettings& loaded_;
  int32_t loadedVoiceSend_ = 0;

  QSpinBox* seMaxNPages = nullptr;
  QCheckBox* cbRotate = nullptr;
  QCheckBox* cbAllowColorFax = nullptr;
  QCheckBox* cbSoftDetectOff = nullptr;
  QSpinBox* sedConnect = nullptr;
  QSpinBox* seTest = nullptr;
  QSpinBox* seRTNQuality = nullptr;
  QSpinBox* seLossCarier = nullptr;
  QGroupBox* rgFTT = nullptr;
  std::vector<QRadioButton*> ftt_;
  QGroupBox* rgRTP = nullptr;
  std::vector<QRadioButton*> rtp_;
  QComboBox* cbDirection = nullptr;
  QComboBox* cbMaxRecRate = nullptr;
  QComboBox* cbMinRecRate = nullptr;
  QComboBox* cbMaxSendRate = nullptr;
  QComboBox* cbMinSendRate = nullptr;
  QGroupBox* gbEnableV34 = nullptr;
  QCheckBox* cbEnableV34Rec = nullptr;
  QCheckBox* cbEnableV34Send = nullptr;
  QCheckBox* cbRecECM = nullptr;
  QCheckBox* cbSendECM = nullptr;
  QGroupBox* gbRecECM = nullptr;
  QGroupBox* gbTrECM = nullptr;
  QSpinBox* seECMMaxRep = nullptr;
  QSpinBox* seECMMaxRepR = nullptr;
  QSpinBox* seECMCont = nullptr;
  QSpinBox* seECMContR = nullptr;
  QGroupBox* rgBlockSize = nullptr;
  std::vector<QRadioButton*> blockSize_;
  QTabWidget* PageControl4 = nullptr;
  QRadioButton* rbFileAndScreenCorrection = nullptr;
  QRadioButton* rbScreenOnlyCorrection = nullptr;
  QComboBox* cbAutoCorrection = nullptr;
  QRadioButton* rbTiff = nullptr;
  QRadioButton* rbPDF = nullptr;
  QGroupBox* gbCompr = nullptr;
  QComboBox* cbCompressionIn = nullptr;
  QLabel* lbCompressionIn = nullptr;
  QSpinBox* seJpegQuality = nullptr;
  QSlider* tbJpegQuality = nullptr;
};

}  // namespace movrafax
