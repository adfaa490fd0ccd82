// The main window's print command: the print dialog (one QPrinter a run, the default printer
// never changed), the page fit asked once a job, the pages printed by page_printing while the
// waiting window is shown; in fragment mode the block drawn on every page printed.
#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QSpinBox>

#include "client/common/cover_page_block.h"
#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "kxmanager/manager_main_form.h"
#include "kxmanager/page_printing.h"
#include "kxmanager/page_screen.h"
#include "kxmanager/set_size_dialog.h"
#include "kxmanager/wait_print_form.h"

namespace kxmanager {

void TManagerMainForm::ActionPrintExecute() {
  const TKXDocInfo& d = Viewer.DocInfo;
  if (!d.FaxMode || !d.DocLoaded || d.LoadError) return;
  const bool fragment = FragmentMode();
  QPrinter printer(QPrinter::HighResolution);
  printer.setFromTo(d.CurrentPage, d.CurrentPage);
  printer.setPrintRange(fragment ? QPrinter::Selection : QPrinter::PageRange);
  if (ChoosePrinter) {
    if (!ChoosePrinter(printer)) return;
  } else {
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName("PrintDialog");
    // The dialog opens with its range folded away: its title says what the job prints.
    dialog.setWindowTitle(
        QString::fromStdString(kx::GetLangConst("Печать", "cPrint", kx::lsManager) + " - " + Viewer.PageLabelText()));
    dialog.setMinMax(1, std::max(d.PageCount, 1));
    // The selection is the block drawn in fragment mode.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, fragment);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted) return;
  }
  TPrintJob job;
  job.File = d.CurrentFile;
  job.FileName = d.CurrentFileName;
  job.PageCount = d.PageCount;
  if (printer.printRange() == QPrinter::AllPages) {
    job.First = 1;
    job.Last = d.PageCount;
  } else if (printer.printRange() == QPrinter::Selection) {
    job.First = job.Last = d.CurrentPage;
  } else {
    job.First = std::max(printer.fromPage(), 1);
    job.Last = std::max(std::min(printer.toPage(), d.PageCount), job.First);
  }
  if (fragment) {
    // Every page printed gives the block drawn.
    const auto& block = pbScreen->Fragment();
    if (!block || !UsableFragment(*block)) {
      kx::ShowErrorMsg(kx::GetLangConst("Выделенный блок слишком мал", "cSmallBlock", kx::lsManager));
      return;
    }
    job.Fragment = block;
    job.RotationIndex = d.RotationIndex;
  }
  job.Copies = printer.copyCount();
  job.Collate = printer.collateCopies();
  job.Scale = sedPrintScale->value();
  kx::TCoverFieldsFromBlock cover;
  UseSettingsForJob(job, cover);
  if (kx::ReadIniBool("Print", "UseInManager", false)) {
    job.AskFit = SettingsFit();
  } else {
    job.AskFit = [this, scale = job.Scale](bool tall, bool wide, TPageFit& fit) {
      // The waiting window makes way for the question.
      QApplication::restoreOverrideCursor();
      WaitPrint->hide();
      TSetSizeDlg dialog(this, tall, wide);
      const bool chosen = dialog.exec() == QDialog::Accepted;
      if (chosen) fit = dialog.Fit();
      WaitPrint->ShowScale(scale);
      QApplication::setOverrideCursor(Qt::WaitCursor);
      return chosen;
    };
  }
  if (!WaitPrint) WaitPrint = new TWaitPrint(this);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  WaitPrint->ShowScale(job.Scale);
  PrintDocument(printer, job);
  WaitPrint->hide();
  QApplication::restoreOverrideCursor();
}

}  // namespace kxmanager
