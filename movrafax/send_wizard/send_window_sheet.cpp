/*
 * Builds the send window's sheet and runs its keys. The send and save keys end the modal run with
 * a result code, through Finish or done, while Dial and Stop only post a message to the main
 * window and leave the form open. After Dial, Timer1 polls the line record to choose which of the
 * two dial keys shows, and manualDialPrompt_ lets BlinkManualSendPrompt work. CreateExpressSheet
 * has to run before the captions are set or the keys are enabled, since it puts the buttons into
 * window_.
 */
#include "movrafax/send_wizard/send_window_sheet.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "client/common/lang_qt.h"
#include "client/common/message_dialogs.h"
#include "client/common/text_utils.h"
#include "shared_records/line_record.h"
#include "movrafax/engine_events.h"
#include "movrafax/line_settings.h"
#include "movrafax/phone_numbers.h"
#include "movrafax/send_wizard/send_dialog.h"
#include "movrafax/send_wizard/wizard_finish.h"
#include "movrafax/send_wizard/sheet_widgets.h"
#include "movrafax/state_records.h"
#include "platform/msg/msg.h"

namespace movrafax {

using kx::LangText;
using kx::lsCommon;
using kx::lsMovraFax;

namespace {

// The ModemChip value for which UpdateSendButtons keeps the key for sending without dialling
// disabled.
constexpr int16_t kChipWithoutManualSend = 160;

}  // namespace

// Takes ready controls from the two Create...Controls calls, lays them out, and connects them only
// at the end, when every button exists. The suffix "2" goes into both calls for this sheet's set
// of controls.
QWidget* TSendDialog::CreateExpressSheet() {
  auto* sheet = new QWidget;
  sheet->setObjectName("ExpressSheet");
  docExpress_ = CreateDocumentControls(sheet, "2", "pbPageE");
  TDocumentControls& d = docExpress_;
  auto* grid = new QGridLayout(sheet);
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(d.fileBox, 1);
  fileRow->addWidget(d.openButton);
  btnScan2 = ToolButton(sheet, "btnScan2", "");
  connect(btnScan2, &QToolButton::clicked, this, &TSendDialog::btnScanClick);
  fileRow->addWidget(btnScan2);
  fileRow->addWidget(d.viewButton);
  grid->addWidget(d.fileLabel, 0, 0);
  grid->addLayout(fileRow, 0, 1);
  grid->addWidget(d.descriptionLabel, 1, 0);
  grid->addWidget(d.description, 1, 1);
  grid->addWidget(d.resultFileLabel, 2, 0);
  grid->addWidget(d.resultFile, 2, 1);
  grid->addLayout(PreviewColumn(d), 0, 2, 5, 1);
  recExpress_ = CreateRecipientControls(sheet, "2");
  LayOutRecipient(recExpress_);
  grid->addWidget(recExpress_.group, 3, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  struct TButton {
    QPushButton** button;
    const char* name;
  };
  // Each entry pairs the address of a window_ field with its object name, so the loop can create
  // the button and store it in one place. The order here is the order on screen.
  for (const TButton& b : {TButton{&window_.bbAutoTrans, "bbAutoTrans"}, TButton{&window_.bbManualTrans, "bbManualTrans"},
                           TButton{&window_.bbSched, "bbSched"}, TButton{&window_.bbSaveAs, "bbSaveAs"}, TButton{&window_.bbDial, "bbDial"},
                           TButton{&window_.bbStopDial, "bbStopDial"}}) {
    *b.button = new QPushButton(sheet);
    (*b.button)->setObjectName(b.name);
    buttons->addWidget(*b.button);
  }
  // Dial and Stop share one place in the row: bbDialClick and Timer1Timer show one and hide the
  // other.
  window_.bbStopDial->hide();
  connect(window_.bbAutoTrans, &QPushButton::clicked, this, [this] { bbAutoTransClick(0); });
  connect(window_.bbManualTrans, &QPushButton::clicked, this, [this] { bbAutoTransClick(1); });
  connect(window_.bbSaveAs, &QPushButton::clicked, this, [this] {
    // Result 2 of SaveFileAs keeps the window open; any other result closes it as saved.
    if (SaveFileAs() != 2) done(swrSavedAs);
  });
  connect(window_.bbDial, &QPushButton::clicked, this, [this] { bbDialClick(0); });
  connect(window_.bbStopDial, &QPushButton::clicked, this, [this] { bbDialClick(1); });
  grid->addLayout(buttons, 5, 0, 1, 3);
  grid->setColumnStretch(1, 1);
  // The empty row 4 takes the spare height, which keeps the button row at the bottom.
  grid->setRowStretch(4, 1);
  ConnectDocumentControls(d);
  ConnectRecipientControls(recExpress_);
  return sheet;
}

// Works as a chain from the file: without an existing FileToSend all four keys are off. Sending
// without dialling needs no number but a suitable modem chip; automatic sending and the schedule
// need a number as well. The order matters, since each line reads the state set by an earlier one.
void TSendDialog::UpdateSendButtons(bool hasNumber) {
  window_.bbSaveAs->setEnabled(FileExists(FileToSend));
  window_.bbManualTrans->setEnabled(window_.bbSaveAs->isEnabled() && CurrentLineBlock.ModemChip != kChipWithoutManualSend);
  window_.bbAutoTrans->setEnabled(window_.bbSaveAs->isEnabled() && hasNumber);
  window_.bbSched->setEnabled(window_.bbAutoTrans->isEnabled());
}

// Tag 0 sends with dialling, tag 1 on the connected line. Only tag 1 is checked here against a
// session still running on the line; when one is found, the user is told and the window stays
// open.
void TSendDialog::bbAutoTransClick(int tag) {
  if (!CanSendVoiceMessage(FileToSend, tag == 0)) return;
  if (tag == 0) return Finish(swrAutoSend);
  if (WT_LineBusyWithSession()) {
    kx::ShowErrorMsg(Lang("Не завершен предыдущий сеанс", "cInProgress", lsMovraFax));
    return;
  }
  Finish(swrManualSend);
}

// Tag 0 dials and tag 1 stops, and the tag travels in the message to the main window. A dial
// during a running session is refused before anything changes. Stop leaves the buttons alone:
// Timer1Timer swaps them back once the line state is 0.
void TSendDialog::bbDialClick(int tag) {
  if (tag == 0) {
    if (WT_LineBusyWithSession()) {
      kx::ShowErrorMsg(Lang("Не завершен предыдущий сеанс", "cInProgress", lsMovraFax));
      return;
    }
    window_.bbDial->hide();
    window_.bbStopDial->show();
    Timer1->start();
    manualDialPrompt_ = true;
  }
  // The number is stored in the line block and split into the line's LineList1 before the message
  // is posted, so both are up to date by the time the main window handles it.
  DialNumber = CutText(WT_FormatPhone(S(rec_->country->text()), kx::TrimLeftSpaces(S(rec_->area->text())),
                                      ComboText(rec_->number)),
                       kPathChars);
  CurrentLineBlock.LastPhoneNumber = CutText(DialNumber, kShortTextChars);
  TPerLineGuiRecord& line = *PerLineGui(CurrentLine);
  WT_SplitNumbers(DialNumber, false, line.LineList1, nullptr);
  platform::PostMessage(MainWindowId, WM_WIZARD_DIAL_KEY, static_cast<uint64_t>(tag), 0);
}

// Restarts the timer after the update, so polling goes on with a full interval between two looks
// at the line. A missing LineView counts as an idle line and brings Dial back.
void TSendDialog::Timer1Timer() {
  Timer1->stop();
  const LineRecord* view = PerLineGui(CurrentLine)->LineView;
  const bool busy = view && view->lineState != 0;
  window_.bbStopDial->setVisible(busy);
  window_.bbDial->setVisible(!busy);
  Timer1->start();
}

// Each call is one half of a blink: a key with text is emptied, an empty one gets its caption. At
// most one key blinks at a time, remembered with its caption in promptBlinking_ and
// promptCaption_.
void TSendDialog::BlinkManualSendPrompt(bool offHook) {
  if (!manualDialPrompt_) return;
  QPushButton* key = nullptr;
  QString caption;
  if (offHook && ActiveSheet() == wsExpressSheet) {
    key = window_.bbManualTrans;
    caption = LangText("Передать без набора номера", "csdManTr", lsMovraFax);
  } else if (offHook && ActiveSheet() == wsAddrSheet && action_.sbManualTrans && action_.sbManualTrans->isChecked()) {
    key = NextBtn;
    caption = LangText("Готово", "cReady", lsCommon);
  }
  // When the key or its caption changes, or no key qualifies any more, the old key first gets its
  // text back. Otherwise it could stay blank if the change came in the empty half of the blink.
  if (promptBlinking_ && (promptBlinking_ != key || promptCaption_ != caption)) {
    promptBlinking_->setText(promptCaption_);
    promptBlinking_ = nullptr;
  }
  if (!key) return;
  promptBlinking_ = key;
  promptCaption_ = caption;
  key->setText(key->text().isEmpty() ? caption : QString());
}

void TSendDialog::DefSendWindowNames() {
  window_.bbAutoTrans->setText(LangText("Передать", "csdAutoTr", lsMovraFax));
  window_.bbManualTrans->setText(LangText("Передать без набора номера", "csdManTr", lsMovraFax));
  window_.bbSched->setText(LangText("В расписание", "csdToSched", lsMovraFax));
  window_.bbSaveAs->setText(LangText("Сохранить как...", "cSaveAs", lsCommon));
  // One text carries both parts: the caption before the bar and the tooltip after it. Without a
  // bar the whole text serves as both.
  const std::string dialHint = Lang("Набрать номер|Набрать номер без последующей передачи сообщения", "cDigitDialHint", lsMovraFax);
  window_.bbDial->setText(Q(dialHint.substr(0, dialHint.find('|'))));
  window_.bbDial->setToolTip(Q(dialHint.substr(dialHint.find('|') == std::string::npos ? 0 : dialHint.find('|') + 1)));
  // The built-in text has an empty caption part, so substr(1) drops the leading bar and leaves the
  // hint.
  window_.bbStopDial->setText(Q(kx::DequoteString(Lang("|Прервать набор номера", "cStopBtnHint3", lsMovraFax).substr(1), '"')));
}

}  // namespace movrafax
