/*
 * Stores the wizard's choices once its form has closed, and decides whether a voice file may go
 * out on the current line. StoreAfterClose works by the closing result: a stored result saves the
 * document, recipient, design and history choices, while a few view settings are saved whatever
 * the result. Values go partly into the line and work blocks in memory and partly straight into
 * the ini file. Each group of values has its own error handling, so one failing group does not
 * keep the next from being stored.
 */
#include "movrafax/send_wizard/wizard_finish.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include <cctype>

#include "client/common/lang_qt.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/text_utils.h"
#include "movrafax/library_binding.h"
#include "movrafax/phone_numbers.h"
#include "movrafax/program_settings.h"
#include "movrafax/send_wizard/scan_sheet.h"
#include "movrafax/send_wizard/send_dialog.h"
#include "movrafax/send_wizard/sheet_widgets.h"
#include "movrafax/state_records.h"

namespace movrafax {

using kx::lsMovraFax;

namespace {

constexpr uint16_t kVoiceSendSoftwareSignals = 0x800;

}  // namespace

bool TSendDialog::StoreAfterClose(int result) {
  // The timer stops before the preview bitmaps and the cover are released, so that no later tick
  // runs after they are gone.
  Timer1->stop();
  FreePreviewBitmaps();
  cover_.Close();
  const bool stored = IsStoredResult(result);
  const std::string line = std::to_string(CurrentLine);
  try {
    if (stored) {
      // The number in each error text tells which group failed. A group is left at the first
      // exception, so its remaining values keep their earlier state.
      try {
        CurrentLineBlock.LastFileName = CutText(FileToSend, kPathChars);
        CurrentLineBlock.Title = CutText(ComboText(rec_->title), kPathChars);
        MainWorkBlock.LastCompany = ComboText(rec_->company);
        const std::string description = S(doc_->description->text());
        if (description != MainWorkBlock.DocumentDescription) {
          MainWorkBlock.DocumentDescription = description;
          // Core.SetDescription is a pointer that can be null, so it is tested before the call.
          // The file must exist too, while the work block takes the new description in either
          // case.
          if (Core.SetDescription && FileExists(FileToSend)) Core.SetDescription(FileToSend.c_str(), description.c_str());
        }
        if (result == swrSchedule || result == swrAutoSend || result == swrPolling) {
          // ComposeDialNumber has to run first, as DialNumber is read right after it.
          ComposeDialNumber(false);
          CurrentLineBlock.LastPhoneNumber = CutText(DialNumber, kShortTextChars);
        }
        // Polling keeps its number as the line's last one but adds nothing to the recent
        // recipients.
        if (result == swrSchedule || result == swrAutoSend) {
          recipients_.Add({WT_FormatPhone(S(rec_->country->text()), kx::TrimLeftSpaces(S(rec_->area->text())),
                                          ComboText(rec_->number)),
                           ComboText(rec_->company), ComboText(rec_->title)});
          Settings.RecentNumbers = recipients_.Store();
        }
      } catch (const std::exception& e) {
        kx::ShowErrorMsg(std::string("Error in SendDlg (11): ") + e.what());
      }
      try {
        StoreDesignElements();
        CurrentLineBlock.Company = CutText(S(edOwnCompany->text()), kShortTextChars);
        CurrentLineBlock.Phone = CutText(S(edOwnPhone->text()), kShortTextChars);
        const bool all = rbAll->isChecked();
        // "All pages" is stored as first 1 and last 0, so a last page of 0 means no end page. A
        // range of 3 to 5 is stored as 3 and 5.
        CurrentLineBlock.FirstPage = static_cast<uint8_t>(all ? 1 : sedFirstPage->value());
        CurrentLineBlock.LastPage = static_cast<uint8_t>(all ? 0 : sedLastPage->value());
        StoreHeaderChoice();
      } catch (const std::exception& e) {
        kx::ShowErrorMsg(std::string("Error in SendDlg (12): ") + e.what());
      }
      try {
        Settings.RecordAnswer = cbRecAnswer->isChecked();
        kx::WriteIniIntIfChanged("History", "LastTimeSchedMode", rbGraphik->isChecked() ? 1 : 0);
        kx::WriteIniBoolIfChanged("History", "UseTimeLimit", cbTimeLimit->isChecked());
        kx::WriteIniBoolIfChanged("History", "UseTimeLimit2", cbTimeLimit2->isChecked());
        // The two alternative-number choices are written only when the job was scheduled; after
        // another result the earlier ones stay in the ini file.
        if (result == swrSchedule) {
          kx::WriteIniBoolIfChanged("History", "UseAltPhone", source_.cbUseAltPhone->isChecked());
          kx::WriteIniBoolIfChanged("History", "UseAltFax", source_.cbUseAltFax->isChecked());
        }
        kx::WriteIniIntIfChanged("Send", "RecTime", seRecTime2->value());
        kx::WriteIniIntIfChanged("History", "LastSelAbonMode", source_.rbSingle->isChecked() ? 0 : 1);
        kx::WriteIniBoolIfChanged("History", "LastSelAllBook", source_.cbAllBook->isChecked());
        kx::WriteIniStringIfChanged("History", "LastGraphName", S(cbGraph->currentText()));
        RecentFiles.Save("OldFile", docWizard_.fileBox->currentIndex() < 0 ? 0 : doc_->fileBox->currentIndex());
      } catch (const std::exception& e) {
        kx::ShowErrorMsg(std::string("Error in SendDlg (14): ") + e.what());
      }
      try {
        // Without ActionClicked the mode remembered from an earlier run stays.
        if (ActionClicked) kx::WriteIniIntIfChanged("Send", "LastSendMode", LastSendModeOf(CurrentAction()));
        // A disabled priority button says nothing about the user's wish, so the setting is then
        // left alone.
        if (rbDefaultPrior->isEnabled()) Settings.LastPriorSchedMode = rbDefaultPrior->isChecked();
      } catch (const std::exception& e) {
        kx::ShowErrorMsg(std::string("Error in SendDlg (15): ") + e.what());
      }
    }
    try {
      scan_->ClearScannedPages();
      kx::WriteIniIntIfChanged("MovraDrv" + line, "RotateFaxPage", rotate_ ? 1 : 0);
      kx::WriteIniIntIfChanged("History", "DesignTab", PageControl2->currentIndex());
      kx::WriteIniBoolIfChanged("History", "Email2PDF", action_.cbConvertEmail2PDF->isChecked());
    } catch (const std::exception& e) {
      kx::ShowErrorMsg(std::string("Error in SendDlg (17): ") + e.what());
    }
  } catch (const std::exception& e) {
    // The steps above catch their own exceptions, so this handler serves only one thrown while
    // such an error is being reported.
    kx::ShowErrorMsg(std::string("Error in SendDlg: ") + e.what());
  }
  // Depends on the closing result alone: an error reported above does not turn it into false.
  return stored;
}

void TSendDialog::Finish(int result) { done(result); }

bool CanSendVoiceMessage(const std::string& file, bool withDialling) {
  const std::string upper = [&file] {
    std::string f = file;
    // The cast to unsigned char is needed because std::toupper is undefined for negative values,
    // which the bytes of a Cyrillic UTF-8 name can be.
    for (char& c : f) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return f;
  }();
  // Another file type, or an empty name, passes here without a look at the line's voice settings.
  if (!upper.ends_with(".WAV") && !upper.ends_with(".MIX") && !upper.ends_with(".TXT")) return true;
  // Tested before the signal bit, so a line that lacks both gets the message about voice
  // functions.
  if (!CurrentLineBlock.UseVoiceFunctions) {
    kx::ShowErrorMsg(Lang("Ваш модем не подерживает голосовых функций, отправка голосового сообщения невозможна", "mesWavNotAllow", lsMovraFax));
    return false;
  }
  // With VoiceSend at 0, a .wav file passes when withDialling is false and is refused when it is
  // true.
  if (withDialling && !(CurrentLineBlock.VoiceSend & kVoiceSendSoftwareSignals)) {
    kx::ShowErrorMsg(Lang("Программное распознавание сигналов в линии выключено, передача голосового сообщения невозможна", "ErDrv39", lsMovraFax));
    return false;
  }
  return true;
}

}  // namespace movrafax
