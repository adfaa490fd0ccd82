// TSendDialog: the send wizard. In wizard mode the sheets come one after another (document,
// action, recipient) with Next and Back and a side panel that tells the step; in send-window mode
// one sheet carries document, recipient and the action buttons. Execute prepares the controls
// from the main program's state and movrafax.ini, shows the form modally and copies the user's
// choices back; the caller acts on the modal result.
#pragma once

#include <stdint.h>

#include <QDialog>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "movrafax/send_handover.h"
#include "movrafax/send_wizard/action_sheet.h"
#include "movrafax/send_wizard/cover_page_mapping.h"
#include "movrafax/send_wizard/document_sheet.h"
#include "movrafax/send_wizard/recipient_sheet.h"
#include "movrafax/send_wizard/recipient_source_sheet.h"
#include "movrafax/send_wizard/send_window_sheet.h"
#include "movrafax/send_wizard/send_wizard_model.h"
#include "platform/gdi/gdi_types.h"
#include "platform/watch/file_watch.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QSocketNotifier;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QToolButton;

struct TCoverFieldValues;

namespace movrafax {

class TSendDialog : public QDialog {
 public:
  explicit TSendDialog(QWidget* parent = nullptr);
  ~TSendDialog() override;

  // Runs the wizard; true when the choices were stored (the result is not 2, 3 or 5).
  bool Execute(bool wizardMode);
  // The steps of Execute around the modal show, for the caller and for tests.
  void PrepareToShow(bool wizardMode);
  bool StoreAfterClose(int result);

  // The page choice of the send hand-over while the form exists.
  TSendPageChoice PageChoice() const;
  // The main program hands a new document to the open wizard.
  void SetChosenFile(const std::string& path);
  // A document printed or handed over while the wizard is open: with [Send] AppendNewFile it is
  // joined to those handed over before (the previous join removed), otherwise it replaces them;
  // the result is the chosen file and the wizard comes to the front.
  void TakeHandedOverDocument(const std::string& path);
  // The recipient the phone book (true) or a program with a document handed over: the number
  // fields, addressee and company from the hand-over keys just read, the dial number recomputed.
  void TakeHandedOverRecipient(bool fromPhoneBook);
  // The phonebook's step after recipients were chosen: the time-table sheet.
  void SetTabVisible(int index);
  // The time-table sheet from any sheet, the wizard in front (also the phonebook's step back).
  void ShowTimeTableStep();
  // Result 9: the document handed to the mail composer as an attachment (a stamped copy, as PDF
  // when asked); false when the composer cannot be reached or nothing could be attached.
  bool PrepareEmailFile();
  // The attachment PrepareEmailFile hands over; a failed conversion fills `error` and the stamped
  // copy is attached.
  std::string PrepareEmailAttachment(bool convertToPdf, std::string* error);
  // The batch sheet, starting with the chosen file.
  void bbBatch2Click();
  int ActiveSheet() const;

  // The open-message dialog; tests put a chooser in its place: (start file, kind) -> chosen file
  // or empty.
  using TOpenDialog = std::function<std::string(const std::string& start, int kind)>;
  static TOpenDialog OpenDocumentDialog;
  // Asks the phonebook program for recipients of a scheduled job (code 8): its open window is told,
  // otherwise it is started. Tests put a recorder in its place.
  static std::function<void(int code)> CallPhonebook;
  // The settings dialog on its default-job page; the main program binds it.
  static inline std::function<void(QWidget* wizard)> OpenDefaultJobSettings;
  // The main window's id: the message manager that views a document is given it, and the send
  // window's Dial and Stop-dial keys are posted to it.
  uint32_t MainWindowId = 0;

  // One tick of the document watch (Timer2); public so that tests drive it.
  void Timer2Timer();
  // After the send window's Dial, while the line is off hook (`offHook`), the key that sends on
  // the connected line blinks: "Передать без набора номера", or Next ("Готово") on the address
  // sheet with that action chosen; its caption comes back once the line is no longer off hook.
  void BlinkManualSendPrompt(bool offHook);

 protected:
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The frame (send_dialog.cpp): the sheets, the flow between them, the two modes.
  void CreateSheets();
  QWidget* CreateScanSheet();
  void btnScanClick();
  QWidget* CreateTimeTableSheet();
  QWidget* CreateBatchSheet();
  void DefNames();
  void BindModeControls();
  void SyncModeControls();
  bool IsSendWindowMode() const;
  void NextBtnClick();
  void BackBtnClick();
  void rbWizardClick();
  void rbSendWindowClick();

  // The document sheet and the send window's document part (document_sheet.cpp).
  TDocumentControls CreateDocumentControls(QWidget* parent, const QString& suffix, const QString& previewName);
  void ConnectDocumentControls(TDocumentControls& controls);
  QWidget* CreateMessSheet();
  void DefDocumentNames();
  void cbHeader2Click();
  void cbHeadersClick();
  // The chosen header slot into ShortHeader and [User] ShortHeader, HeaderLanguage and HeaderOff.
  void StoreHeaderChoice();
  // The page controls that show the current file: the batch sheet's while it is open.
  const TDocumentControls& PageControls() const;
  void FillRecentFileCombo();
  void AddNewFile(const std::string& path);
  void CreateFaxWithBlankLogoGign();
  std::string GetCurrentFile() const;
  void EvaluateTransmissionTime(bool resetRange);
  void DrawPage();
  void FreePreviewBitmaps();
  void UpdatePageNavigation();
  void bbNextPageClick();
  void bbPrevPageClick();
  void btnOpenFileClick();
  void cbSendFileNameClick(int index);
  void BtnViewFileClick(int tag);
  void rbAllClick();
  void sedFirstPageChange();
  void sedLastPageChange();
  int SaveFileAs();
  void ResetRotate();
  void WriteFileNameFlag(const std::string& text);
  void WatchDocument();

  // The action sheet (action_sheet.cpp).
  QWidget* CreateActionSheet();
  void DefActionNames();
  void ActionSheetShow();
  TWizardAction CurrentAction() const;
  void PressAction(TWizardAction action);
  void sbAutoTransClick();

  // The recipient sheet, the send window's recipient part and the sender (recipient_sheet.cpp).
  TRecipientControls CreateRecipientControls(QWidget* parent, const QString& suffix);
  void ConnectRecipientControls(TRecipientControls& controls);
  QWidget* CreateAddrSheet();
  void DefRecipientNames();
  void AddrSheetShow();
  void UpdateAddressControls();
  bool IsNumberFieldEmpty() const;
  bool CanLeaveAddress();
  std::string ComposeDialNumber(bool updateButtons);
  void UpdateDialNumber();
  bool HasDialNumber();
  void SetPhoneFields(const std::string& text);
  void UpdateSavePNumber();
  void FillRecipientCombos();
  void ShowRecentRecipients();
  void SelectRecentRecipient(int i);
  void cbPhoneChange(QObject* sender);
  void cbPhoneClick(int index);
  void FillCountryLists();
  bool CountryUsesAreaCode(const QString& code) const;
  void bbSelCountryClick();
  void lbxCodesClick();
  void bbSelArea2Click();
  bool NumberFieldKey(QObject* watched, int key, Qt::KeyboardModifiers modifiers);
  void PhoneBookBtnClick();
  void bbSavePNumberClick(QToolButton* button);
  void SaveRecipientToBook(const QString& book);
  bool ParkText(QObject* watched);

  // The recipient source sheet of a scheduled job (recipient_source_sheet.cpp).
  QWidget* CreateSelAbonSheet();
  void DefRecipientSourceNames();
  std::string GetSelectedBookPath();
  bool CheckBookPassword();
  void cbPBooksClick();

  // The send window (send_window_sheet.cpp).
  QWidget* CreateExpressSheet();
  void DefSendWindowNames();
  void UpdateSendButtons(bool hasNumber);
  void bbAutoTransClick(int tag);
  void bbDialClick(int tag);
  void Timer1Timer();
  bool manualDialPrompt_ = false;
  QPushButton* promptBlinking_ = nullptr;
  QString promptCaption_;

  // The hidden design area and the cover page's fields (cover_page_sheet.cpp).
  void CreateDesignArea();
  void DefDesignNames();
  // The design elements from the line's files and [Send] LogoMode and SignMode, and back into the
  // line block and the settings when the wizard's choices are stored.
  void LoadDesignElements();
  void StoreDesignElements();
  void FillCoverFields(TCoverFieldValues& values);
  TCoverFieldTexts CoverTexts() const;

  // The side panel (step_panel.cpp).
  QWidget* CreateSidePanel();
  void DefStepPanelNames();
  void UpdateStepPanel(int sheet);
  void ShowStepImages(int step, int stepCount, int state);
  void ShowStepTexts(int sheet, int step, int state);

  // The end of the run (wizard_finish.cpp).
  void Finish(int result);

  // Result 4: the job into the schedule; false (the user told why) when it was refused or not
  // stored (schedule_storage.cpp).
  bool StoreScheduleJob();

  // Widgets by the design's names.
  QStackedWidget* PageControl1 = nullptr;
  QTabWidget* PageControl2 = nullptr;
  QWidget* sheets_[8] = {};
  // The side panel.
  QFrame* PanelWiz = nullptr;
  QLabel* lbStep = nullptr;
  std::array<QLabel*, 5> stepImages_{};
  QLabel* lbAction = nullptr;
  QLabel* lbDescrAction = nullptr;
  QLabel* imgTips = nullptr;
  QLabel* lbTips = nullptr;
  QLabel* lbDescrTips = nullptr;
  QToolButton* BtnViewFile3 = nullptr;
  // The frame's keys.
  QRadioButton* rbWizard = nullptr;
  QRadioButton* rbSendWindow = nullptr;
  QPushButton* BackBtn = nullptr;
  QPushButton* NextBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

  TDocumentControls docWizard_, docExpress_, docBatch_;
  TRecipientControls recWizard_, recExpress_;
  const TDocumentControls* doc_ = &docWizard_;
  const TRecipientControls* rec_ = &recWizard_;

  // The document sheet's own: the fax header, the rotation, the page range.
  QCheckBox* cbHeader2 = nullptr;
  QComboBox* cbHeaders = nullptr;
  QLabel* pbHeader = nullptr;
  std::vector<std::string> HeaderFiles;
  HBITMAP headerBitmap_ = 0;
  QCheckBox* cbRotate = nullptr;
  QRadioButton* rbAll = nullptr;
  QRadioButton* rbSelected = nullptr;
  QSpinBox* sedFirstPage = nullptr;
  QSpinBox* sedLastPage = nullptr;
  QLabel* lbFromPage = nullptr;
  QLabel* lbToPage = nullptr;
  // The design area's cover page list and its other design elements: the logo, signature and
  // blank form of the line, on the first or every page.
  QComboBox* cbCoverPage = nullptr;
  QComboBox* cmbLogo = nullptr;
  QComboBox* cmbSignature = nullptr;
  QComboBox* cmbBlank = nullptr;
  QToolButton* btnOpenLogo = nullptr;
  QToolButton* btnOpenBlank = nullptr;
  QGroupBox* rgLogoMode = nullptr;
  QGroupBox* rgSignMode = nullptr;
  // The recipient sheet's own: the sender.
  QGroupBox* gbSender = nullptr;
  QLabel* lbToAbonent = nullptr;
  QLabel* lbCompany = nullptr;
  QLabel* lbFrom = nullptr;
  QLabel* lbPhoneS = nullptr;
  QLineEdit* edOwnCompany = nullptr;
  QLineEdit* edOwnPhone = nullptr;

  TActionControls action_;
  TSendWindowButtons window_;
  TRecipientSourceControls source_;
  // The phone books the recipient can be saved into.
  QMenu* pmPhoneBooks = nullptr;

  // The sheets of their own classes, and the time-table controls the frame reads and writes.
  QCheckBox* cbTimeLimit = nullptr;
  QCheckBox* cbTimeLimit2 = nullptr;
  class TTimeTableSheet* timeTable_ = nullptr;
  class TBatchSheet* batch_ = nullptr;
  class TScanSheet* scan_ = nullptr;
  QToolButton* btnScan = nullptr;
  QToolButton* btnScan2 = nullptr;
  QToolButton* bbBatch = nullptr;
  QRadioButton* rbDefault = nullptr;
  QRadioButton* rbGraphik = nullptr;
  QComboBox* cbGraph = nullptr;
  QCheckBox* cbRecAnswer = nullptr;
  QSpinBox* seRecTime2 = nullptr;
  QRadioButton* rbDefaultPrior = nullptr;

  QTimer* Timer1 = nullptr;
  QTimer* Timer2 = nullptr;
  QSocketNotifier* watchNotifier_ = nullptr;
  platform::FileWatch watch_;

  // State of the run.
  int32_t PreviewPage = 0;
  int StepIndex = 0;
  std::string DialNumber;
  bool PastActionStep = false;
  uint8_t PageCount = 0;
  TCoverPageBlock cover_;
  TRecentFiles RecentFiles;
  TRecentRecipients recipients_;
  std::array<HBITMAP, 3> previewBitmaps_{};
  int32_t renderTime_ = 0;
  bool WizardMode = true;
  bool BatchMode = false;
  bool Initialising = false;
  bool ActionClicked = false;
  int viewKind_ = 0;
  std::string ChosenFile;
  std::string FileToSend;
  // The documents handed over while the wizard is open, their last join, and whether they are
  // joined ([Send] AppendNewFile when the wizard opened).
  std::vector<std::string> handedOver_;
  std::string joinedHandover_;
  bool appendHandedOver_ = true;
  // The book whose recipients a scheduled job goes to; empty for the one typed recipient.
  std::string RecipientBook;
  int64_t FileAge = 0;
  bool rotate_ = false;
  int spinOldValue_ = 0;
  uint32_t codesClosedTick_ = 0;
};

// The e-mail copies in Temp/ older than a day are removed (at the wizard's start).
void RemoveOldMailCopies();

}  // namespace movrafax
