// The modem pages: "Взаимодействие с модемом" (shMdm0), the way to the modem (the telephony line
// or a port and its device), the speed it is set up at and its speaker; "Дополнительные" (shMdm0b),
// the additional initialisation; "Ведение протокола" (shMdm0a), the protocol file; "Свойства"
// (shMdm1), the voice command system, the fax class, the flow control and what the modem cannot
// do; "Автономный режим" (shMdm3) of the modem with its own clock. The modem is identified here:
// the modem step is stored at once, the engine asked, and its answer waited for by the timer.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "movrafax/settings/modem_detection.h"
#include "movrafax/settings/modem_fax_settings.h"
#include "movrafax/settings/pages/page_group.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTabWidget;
class QTimer;

namespace movrafax {

// What the modem pages need of the rest of the dialog.
struct TModemPageLinks {
  std::function<bool()> dialogLoading;
  // The fax class chosen offers the V.34 rates or not: the rate lists follow.
  std::function<void(bool withV34)> ratesOffered;
  // A chip chosen presets whether the voice mode is left while a fax is sent.
  std::function<void(bool on)> voiceOffForFax;
  // Another chip is in use: the answering pages and every page's rules follow.
  std::function<void()> chipChanged;
  // The properties page is shown, to identify the modem there.
  std::function<void()> showProperties;
  // Another port or device is the line's modem: what was learnt of the one before is forgotten.
  std::function<void()> modemChanged;
};

class TModemPages : public TPageGroup {
 public:
  // `loaded`: the dialog's values as loaded; a detection takes the modem step it stored into them.
  TModemPages(QStackedWidget* stack, TModemFaxSettings& loaded, TModemPageLinks links);

  void DefNames();
  // The items of the flow control list in the program's language, the choice kept.
  void DefLists();
  // Before a load: no detection running, no key pending, the sub-page of the properties shown last.
  void Prepare();
  void Load(const TModemFaxSettings& values);
  void Store(TModemFaxSettings& values) const;
  // The keys a chip choice reset and the chip's flags.
  void SaveKeys(TSettingsBatch& batch) const;
  void Saved();
  // The sub-page shown, and the flags of the chip loaded when the choice was not confirmed.
  void WriteCloseKeys(TSettingsBatch& batch, bool accepted) const;
  void UpdateRules(bool voiceOn);
  // The interaction page asks for the ports, the protocol page for the file's size.
  void PageShown(const QWidget* page);

  bool VoiceOn() const;
  bool VoiceSwitchedOff() const;
  bool NoVoiceModem() const;
  bool ThroughTapi() const;
  QCheckBox* DisableVoiceBox() const { return cbDisableVoice; }
  QRadioButton* TapiButton() const { return rbTAPI; }
  // The sub-pages of "Свойства", which name themselves in a caption put on the clipboard.
  QTabWidget* PropertySheets() const { return PageControl3; }
  // One modem device on the machine: it is chosen on its port.
  bool ChooseOnlyDevice();

  const TModemDetection& Detection() const { return detection_; }
  void SetDetectionTimeout(int ms) { detectionTimeoutMs_ = ms; }
  // A detection still waited for ends unanswered.
  void CancelDetection();

  void rbTAPIClick();
  void rbAsTapiClick();
  void cbModemChipClick();
  // Presets the voice mode's leaving during a fax from the chip, and the flow control of a modem
  // without voice.
  void SetSoftDetect();
  void cbModemChipChange();
  void cbModClassClick();
  void bbAutoDefClick(bool queryOnly);
  void Timer1Timer();
  void UpdateLogInfo();
  // "Открыть папку данных": the folder of the protocol files in the desktop's file manager.
  void bbOpenFolderClick();
  // The protocol's details and the modem query only while the protocol is kept.
  void cbProtocolClick();
  // "Отправить по e-mail": the protocol file to the support address in the desktop's mail
  // composer, with a letter to fill in.
  void bbEmailProtClick();
  void Fill_CBCOM();
  void FillModemDevices();
  void ShowModemDescription();
  // Another port or device chosen: offers to identify its voice commands.
  void ModemChanged(const std::string& handlerName);

 private:
  void FillFaxClassList(int32_t faxClass, bool warn);
  void UpdateRateLists();
  void ShowModemLimitations();
  void SaveModemNow();
  void EnableDetectionControls(bool enabled);
  void HandleDetectionAnswer();
  bool Loading() const { return links_.dialogLoading && links_.dialogLoading(); }

  TModemFaxSettings& loaded_;
  TModemPageLinks links_;
  int LoadedChipItem = -1;
  bool loadedDisableVoice_ = false;
  bool chipChosen_ = false;  // by the user or a detection
  // "Do not use the voice functions" ticked by the user when Detect was pressed: kept whatever is found.
  bool voiceOffChosen_ = false;
  int32_t EnableFaxClassMask = 15;
  bool ComListFilled = false;
  // Immediate values of the page rules (a chip chosen resets the detected classes), stored with
  // the next save rather than at once.
  std::vector<std::pair<std::pair<std::string, std::string>, std::string>> pendingKeys_;
  TModemDetection detection_;
  int detectionTimeoutMs_ = kDetectionTimeoutMs;
  QTimer* Timer1 = nullptr;

  QWidget* interactionPage_ = nullptr;
  QRadioButton* rbTAPI = nullptr;
  QRadioButton* rbCOM = nullptr;
  QComboBox* cbeModem = nullptr;
  QComboBox* cbCOM = nullptr;
  QComboBox* cbCOMDevice = nullptr;
  QLabel* lbModemDescr = nullptr;
  QRadioButton* rbAsTapi = nullptr;
  QRadioButton* rbManualRate = nullptr;
  QComboBox* cbResetRate = nullptr;
  QCheckBox* cbFixRate = nullptr;
  QSlider* tbMdmVolume = nullptr;
  QCheckBox* cbOffAfterConnect = nullptr;
  QLineEdit* edDopStrInit = nullptr;
  QCheckBox* cbReinit = nullptr;
  QCheckBox* cbProtocol = nullptr;
  QCheckBox* cbPR_ADD = nullptr;
  QCheckBox* cbPR_PORT = nullptr;
  QCheckBox* cbPR_ECM = nullptr;
  QCheckBox* cbPR_DLE = nullptr;
  QCheckBox* cbPR_TAPI = nullptr;
  QPushButton* bbDelLog = nullptr;
  QPushButton* bbDetectModem = nullptr;
  QPushButton* bbOpenFolder = nullptr;
  QPushButton* bbEmailProt = nullptr;
  QGroupBox* gbProtocolDetail = nullptr;
  // No detection is running.
  bool detectionAllowed_ = true;
  QLabel* lbFileSize = nullptr;
  QTabWidget* PageControl3 = nullptr;
  QLabel* lbVoiceClass = nullptr;
  QLabel* lbDetected = nullptr;  // what the last detection found
  QComboBox* cbModemChip = nullptr;
  QCheckBox* cbDisableVoice = nullptr;
  QPushButton* bbAutoDef = nullptr;
  QComboBox* cbModClass = nullptr;
  QComboBox* cbFlowControl = nullptr;
  QLineEdit* edManSend = nullptr;
  QLabel* lbDistRingSupport = nullptr;
  QLabel* lbDistRingAdvice = nullptr;
  QLabel* lbCallerIdSupport = nullptr;
  QLabel* lbCallerIdAdvice = nullptr;
  QRadioButton* rbKeltoMan = nullptr;
  QRadioButton* rbKeltoAuto = nullptr;
  QSpinBox* seKeltoPro = nullptr;
  QGroupBox* rgKeltoLight = nullptr;
  std::vector<QRadioButton*> keltoLight_;
};

}  // namespace movrafax
