// TParamDialog: the settings dialog of the main program. A tree of pages on the left, the page of
// the chosen node on the right under its caption, OK, Cancel and Apply below. The modem, line and
// fax pages edit TModemFaxSettings; the pages of the other settings show their frame with the
// controls disabled. One save is one locked batch followed by the host's apply path; a failed save
// is shown and never applied.
#pragma once

#include <QDialog>

#include <map>
#include <string>
#include <vector>

#include "movrafax/settings/modem_detection.h"
#include "movrafax/settings/modem_fax_settings.h"
#include "movrafax/settings/pages/line_page.h"
#include "movrafax/settings/pages/snoop_mode.h"
#include "movrafax/settings/settings_tree.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class QWidget;

namespace movrafax {

class TSettingsHost;
class TSettingsPage;

// The last node that showed a page, kept while the program runs.
extern int LastSettingsNode;

class TParamDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TParamDialog(TSettingsHost& host, QWidget* parent = nullptr);
  ~TParamDialog() override;

  // Prepares the dialog for mode 0 (full) or 1 (the default job page alone) without showing it.
  // `firstRun`: the program's first start; Cancel is off and the result counts as OK.
  void Prepare(int mode, bool firstRun = false);
  // Prepare, show modally, store on OK. True when the user confirmed and the save succeeded.
  bool Execute(int mode);

  void SetAllParam();
  // Every value of the pages in one batch; false (reported) when the file could not be written.
  bool SaveAllParam();
  void LogAndShowError(const std::string& text);

  // Handlers named as the controls' events.
  void ApplyBtnClick();
  // Alt+L: English from Russian and Russian from English, applied at once.
  void ChangeERLanguage();
  void TreeView1Change();
  void BitBtn1Click();
  void BitBtn2Click();
  void bbAutoDefClick(bool queryOnly);
  void Timer1Timer();
  void rbTAPIClick();
  void rbAsTapiClick();
  void cbModemChipClick();
  // Presets the voice mode's leaving during a fax from the chip, and the flow control of a modem
  // without voice.
  void SetSoftDetect();
  void cbModemChipChange();
  void cbModClassClick();
  void cbMaxRateClick(QComboBox* maximum, QComboBox* minimum);
  void cbMinRateClick(QComboBox* maximum, QComboBox* minimum);
  void cbRecECMClick();
  void seMaxNPagesChange();
  void cbAutoDialClick();
  void edWaitDialtoneChange();
  void UpdateLogInfo();
  void Fill_CBCOM();
  void FillModemDevices();
  // Another port or device chosen: offers to identify its voice commands.
  void ModemChanged(const std::string& handlerName);
  // The first activation in the first-run state.
  void FormActivate();
  // Right click on a caption: "параметр "<caption>" на вкладке "<page>"" on the clipboard.
  bool lbActionMouseDown(QObject* control);

  // The tree as built, and the page of a node.
  const std::vector<TSettingsNode>& Nodes() const { return nodes_; }
  QWidget* Page(const std::string& name) const;
  QWidget* ActivePage() const;
  QString PageCaption() const;
  void SelectNode(int index);
  const TModemDetection& Detection() const { return detection_; }
  void SetDetectionTimeout(int ms) { detectionTimeoutMs_ = ms; }
  // The values the controls hold now.
  TModemFaxSettings ControlValues() const;
  const TModemFaxSettings& LoadedValues() const { return loaded_; }

 protected:
  void done(int result) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildFrame();
  void BuildPages();
  void BuildModemPages();
  void BuildFaxPages();
  void BuildSendPages();
  QWidget* AddPage(const std::string& name);
  void FillSetupTree();
  void ShowOnlyPage(QWidget* page);
  void DefNames();
  void LoadControls();
  void FillFaxClassList(int32_t faxClass, bool warn);
  void UpdateRateLists();
  void ShowModemLimitations();
  void ShowModemDescription();
  void SaveModemNow();
  void WriteCloseKeys();
  void SaveRestoreTreeState(bool save);
  void EnableDetectionControls(bool enabled);
  void HandleDetectionAnswer();

  // Controls with their text, for DefNames.
  template <typename T>
  T* Add(QWidget* page, QVBoxLayout* layout, const char* name);
  QSpinBox* AddSpin(QVBoxLayout* layout, const char* name, int min, int max, int step = 1);
  QComboBox* AddCombo(QVBoxLayout* layout, const char* name);

  TSettingsHost& host_;
  // The pages of how the line answers, each a class of its own.
  TPageContext pageContext_;
  TSnoopMode snoopMode_;
  void BuildLinePages();
  void UpdatePageRules();
  int32_t VoiceOffForFaxBit() const;
  int DialogMode = 0;
  bool firstRun_ = false;
  TModemFaxSettings loaded_;
  std::vector<TSettingsNode> nodes_;
  std::vector<QWidget*> NodePages;
  std::map<std::string, QWidget*> pages_;
  // The pages that load, store and name their own values: the other settings' pages, then how the
  // line answers.
  std::vector<TSettingsPage*> settingsPages_;
  int32_t ConfirmedModemChip = -1;
  int LoadedChipItem = -1;
  bool loadedDisableVoice_ = false;
  int32_t loadedVoiceSend_ = 0;
  bool chipChosen_ = false;  // by the user or a detection
  // "Do not use the voice functions" ticked by the user when Detect was pressed: kept whatever is found.
  bool voiceOffChosen_ = false;
  bool activated_ = false;
  int detectionTimeoutMs_ = kDetectionTimeoutMs;
  int32_t EnableFaxClassMask = 15;
  bool ComListFilled = false;
  bool loading_ = false;
  // Immediate values of the page rules (a chip chosen resets the detected classes), stored with
  // the next save rather than at once.
  std::vector<std::pair<std::pair<std::string, std::string>, std::string>> pendingKeys_;
  TModemDetection detection_;

  QTreeWidget* TreeView1 = nullptr;
  QWidget* treePanel_ = nullptr;
  QStackedWidget* PageControl1 = nullptr;
  QLabel* lbPageCaption = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QPushButton* ApplyBtn = nullptr;
  QPushButton* BitBtn1 = nullptr;
  QPushButton* BitBtn2 = nullptr;
  QTimer* Timer1 = nullptr;

  // Modem pages.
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
  QLabel* lbFileSize = nullptr;
  QTabWidget* PageControl3 = nullptr;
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
  // Fax pages.
  QSpinBox* seMaxNPages = nullptr;
  QCheckBox* cbRotate = nullptr;
  QCheckBox* cbAllowColorFax = nullptr;
  QCheckBox* cbSoftDetectOff = nullptr;
  QLabel* lbVoiceClass = nullptr;
  QLabel* lbDetected = nullptr;  // what the last detection found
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
  QRadioButton* rbTiff = nullptr;
  QRadioButton* rbPDF = nullptr;
  QComboBox* cbCompressionIn = nullptr;
  QSpinBox* seJpegQuality = nullptr;
  QSlider* tbJpegQuality = nullptr;
  // Sending pages.
  QCheckBox* cbAutoDial = nullptr;
  QSpinBox* sedRep = nullptr;
  QSpinBox* sedInterval = nullptr;
  QCheckBox* cbWaitDialTone = nullptr;
  QCheckBox* cbBusyOff = nullptr;
  QCheckBox* cbDataModeDialing = nullptr;
  QCheckBox* cb2CommandDialing = nullptr;
  QSpinBox* seMaxCommandLen = nullptr;
  QLineEdit* edWaitDialtone = nullptr;
  QSpinBox* seNRep = nullptr;
  QSpinBox* seIntRep = nullptr;
  QSpinBox* seNEr15 = nullptr;
  QSpinBox* seNEr16 = nullptr;
  QSpinBox* seNEr18 = nullptr;
  QSpinBox* seNEr20 = nullptr;
  QSpinBox* seNEr66 = nullptr;
  QSpinBox* seNEr76 = nullptr;
  QSpinBox* seNErXX = nullptr;
  QSpinBox* sePause = nullptr;
};

// The text shortened to the form "<head>/.../<file name>" when it is wider than `width` pixels in
// `metrics` (with room for two more letters).
QString FitText(const QString& text, int width, const class QFontMetrics& metrics);
// An edit shows the text fitted to its width; the whole text becomes its hint when shortened.
void ShowPathInEdit(QLineEdit* edit, const QString& text);

// Opens the dialog in mode 0 for the host and applies on OK.
bool ShowSettingsDialog(TSettingsHost& host, QWidget* parent);

}  // namespace movrafax
