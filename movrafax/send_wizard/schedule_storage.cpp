/*
 * Checks a job's time window and hands its records to the core library, telling the user when the
 * window is impossible or the write fails. StoreScheduleJob collects the sheets' values into one
 * choice and one template address. For a phone book it spreads that template over the recipients,
 * and PutScheduleJob then stores all the records in a single call.
 */
#include "movrafax/send_wizard/schedule_storage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QSpinBox>

#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/text_utils.h"
#include "movrafax/library_binding.h"
#include "movrafax/send_wizard/send_dialog.h"
#include "movrafax/send_wizard/sheet_widgets.h"
#include "movrafax/send_wizard/time_table_sheet.h"
#include "movrafax/state_records.h"

namespace movrafax {

using kx::lsMovraFax;

bool ScheduleWindowOpens(const TScheduleChoice& choice) {
  if (!WindowNeverOpens(choice)) return true;
  const QString format = QLocale().dateTimeFormat(QLocale::ShortFormat);
  kx::ShowErrorMsg(kx::ReplacePercentS(
      Lang("Задание не может начаться: время \"Не позже\" (%s) не позже времени \"Не ранее\" (%s).",
           "csdSchedWindow", lsMovraFax),
      {S(QLocale().toString(choice.latest, format)), S(QLocale().toString(choice.earliest, format))}));
  return false;
}

bool PutScheduleJob(const TScheduleChoice& choice, const std::vector<TScheduleAddress>& addresses) {
  // Returns without a message, so a caller that can end up with no recipients reports that itself.
  // The front() calls below also rely on at least one element.
  if (addresses.empty()) return false;
  std::vector<ScheduleJob> jobs(addresses.size());
  std::vector<ScheduleJobDetail> details(addresses.size());
  // The two arrays run in parallel: details[k] belongs to jobs[k], and the library gets one count
  // for both.
  for (size_t k = 0; k < addresses.size(); ++k) MakeScheduleJob(choice, addresses[k], jobs[k], details[k]);
  MainWorkBlock.PendingScheduleJob = jobs.front();
  MainWorkBlock.PendingScheduleJobDetail = details.front();
  // Finished jobs are purged by the age the settings keep (-1: all are kept).
  const int32_t purgeDays = kx::ReadIniInteger("History", "SchedPurgeCycle", -1);
  // When the library does not provide this function, the result is -1 and takes the same error
  // path as a failed write.
  const int32_t stored = Core.PutInSheduleEx ? Core.PutInSheduleEx(jobs.data(), details.data(),
                                                                    static_cast<int32_t>(jobs.size()), purgeDays)
                                             : -1;
  if (stored != 0) {
    kx::ShowErrorMsg(Lang("Ошибка записи", "ErWrite", lsMovraFax) + " " + SCHEDULE_JOB_FILE + " (" +
                     std::to_string(stored) + ")");
    return false;
  }
  return true;
}

bool TSendDialog::StoreScheduleJob() {
  TScheduleChoice choice = timeTable_->Choice();
  TakeDefaultJobLimits(choice);
  // Checked before any recipients are read, so an impossible window leaves the sheet open for
  // correction.
  if (!ScheduleWindowOpens(choice)) return false;
  ComposeDialNumber(false);
  TScheduleAddress address;
  address.document = FileToSend;
  address.description = S(doc_->description->text());
  address.dialNumber = DialNumber;
  address.company = ComboText(rec_->company);
  address.addressee = ComboText(rec_->title);
  address.firstPage = rbAll->isChecked() ? 1 : sedFirstPage->value();
  // A last page of 0 together with a first page of 1 stands for the whole document.
  address.lastPage = rbAll->isChecked() ? 0 : sedLastPage->value();
  address.headerOff = !cbHeader2->isChecked();
  address.headerAbove3 = cbHeaders->currentIndex() > 3;
  address.rotate = cbRotate->isChecked();
  // An empty RecipientBook means the single recipient typed into the dialog.
  if (RecipientBook.empty()) return PutScheduleJob(choice, {address});
  // Every recipient of the book (or of the phonebook's selection) gets the document.
  std::string error;
  std::vector<TScheduleAddress> addresses =
      BookRecipients(RecipientBook, !source_.cbAllBook->isChecked(), source_.rbPhone->isChecked(),
                     source_.rbPhone->isChecked() ? source_.cbUseAltFax->isChecked() : source_.cbUseAltPhone->isChecked(),
                     &error);
  // An empty error text tells a readable book without usable numbers from one that could not be
  // opened.
  if (addresses.empty()) {
    kx::ShowErrorMsg(error.empty() ? kx::ReplacePercentS(Lang("В справочнике %s нет получателей с номером", "csdNoBookRecipients",
                                                              lsMovraFax),
                                                         {RecipientBook})
                                   : error);
    return false;
  }
  // The whole template is assigned over each recipient, so the values that come from the book are
  // taken out first and put back afterwards. Without that, every job would carry the number and
  // names typed into the dialog.
  for (TScheduleAddress& recipient : addresses) {
    std::string number = std::move(recipient.dialNumber);
    std::string company = std::move(recipient.company), addressee = std::move(recipient.addressee);
    const int graph = recipient.bookGraph, priority = recipient.bookPriority;
    recipient = address;
    recipient.dialNumber = std::move(number);
    recipient.company = std::move(company);
    recipient.addressee = std::move(addressee);
    recipient.bookGraph = graph;
    recipient.bookPriority = priority;
  }
  return PutScheduleJob(choice, addresses);
}

}  // namespace movrafax
