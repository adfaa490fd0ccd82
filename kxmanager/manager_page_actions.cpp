// The viewer's page and document operations: delete, reorder, turn and join pages, cut the
// document in two, append another one. Every rewrite goes through the one page writer, which
// keeps the original until the new document is whole.
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "client/common/document_description.h"
#include "client/common/file_kinds.h"
#include "client/common/lang_unit.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/text_utils.h"
#include "kxmanager/manager_libraries.h"
#include "kxmanager/manager_main_form.h"
#include "kxmanager/page_writer.h"
#include "kxmanager/pages_form.h"

namespace kxmanager {

using kx::GetLangConst;
using kx::lsManager;

namespace {

// Changes the open document on disk and then shows the result. Most page commands check that the
// document may be changed, describe the new document as a list of page sources, and hand it to
// RewriteDocument, which writes the file over itself and reopens it. Cutting a document in two
// calls the page writer twice on its own, and appending or changing the description use their own
// writers. Page numbers start at 1, while the lists are indexed from 0. The chooser callbacks,
// when set, stand in for the dialogs.
bool Confirmed(const std::string& text) { return kx::AskYesNo(text) == kx::mrYes; }

}  // namespace

// Returns true only if the new file was written; either way the document is shown again, on
// showPage after success and on the current page after a failure. With keepTime the file watch is
// paused during the write, and the flag is passed on to the writer.
bool TManagerMainForm::RewriteDocument(const std::vector<TPageSource>& pages, int32_t showPage, bool keepTime) {
  const TKXDocInfo& d = Viewer.DocInfo;
  // A copy, because d refers to the viewer's live state, which showing a document may replace
  // while the name is still in use.
  const std::string file = d.CurrentFile;
  if (keepTime) NotificationThread.WatchPaused = true;
  StopThumbnailLoad();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const TWriteResult result = WritePages(file, pages, file, d.Description, keepTime);
  // Each override cursor must be matched by one restore. Doing it here, before the result is
  // looked at, covers both outcomes and keeps the wait cursor off the error box.
  QApplication::restoreOverrideCursor();
  if (keepTime) NotificationThread.WatchPaused = false;
  if (!result.ok) {
    kx::ShowErrorMsg(result.error);
    ShowDocument(file, d.CurrentPage);
    return false;
  }
  ShowDocument(file, showPage);
  return true;
}

// The common gate of the page commands: a document in fax mode, loaded without error and not in
// picture mode. Limits on page count or cover pages are left to each command.
bool TManagerMainForm::PageOperationsAllowed() const {
  const TKXDocInfo& d = Viewer.DocInfo;
  return d.FaxMode && d.DocLoaded && !d.LoadError && !Viewer.PictureMode;
}

void TManagerMainForm::ActionDelPageExecute() {
  const TKXDocInfo& d = Viewer.DocInfo;
  if (!PageOperationsAllowed() || d.PageCount < 2) return;
  if (!Confirmed(GetLangConst("Удалить текущую страницу", "cDelPageHint", lsManager) + "?")) return;
  const int32_t page = d.CurrentPage, count = d.PageCount;
  // The page that moves up into the gap is shown, or the new last page if the last was deleted. Of
  // 3 pages, deleting 2 shows 2 (the former 3), and deleting 3 shows 2.
  RewriteDocument(WithoutPage(count, page), page == count ? page - 1 : page, false);
}

void TManagerMainForm::ActionMovePagesExecute() {
  const TKXDocInfo& d = Viewer.DocInfo;
  if (!PageOperationsAllowed() || d.PageCount < 2) return;
  // The library function is optional; without it the document is treated as having no cover.
  const bool cover = Exports.GetOldCPIFDCount && Exports.GetOldCPIFDCount(d.CurrentFile.c_str(), 1) > 0;
  std::vector<int32_t> order;
  if (ChoosePageOrder) {
    if (!ChoosePageOrder(cover, order)) return;
  } else {
    TPagesForm form(this, d.PageCount, d.CurrentPage, cover, d.CurrentFile);
    if (form.exec() != QDialog::Accepted) return;
    order = form.Order();
  }
  // Opens on page 1, because the old page number may now belong to a different page.
  RewriteDocument(ReorderedPages(order, cover), 1, false);
}

void TManagerMainForm::ActionRotateAllPagesExecute() {
  if (!PageOperationsAllowed() || Viewer.DocInfo.IsCoverPage) return;
  std::vector<TPageSource> pages = AllPages(Viewer.DocInfo.PageCount);
  for (TPageSource& p : pages) p.halfTurn = true;
  // The half turn is now in the file, so the view's own turn is reset, otherwise the page would be
  // shown turned once more. After a failed write the view keeps its turn.
  if (RewriteDocument(pages, Viewer.DocInfo.CurrentPage, true)) SetRotationIndex(0);
}

void TManagerMainForm::ActionRotatePageExecute() {
  const TKXDocInfo& d = Viewer.DocInfo;
  if (!PageOperationsAllowed() || d.IsCoverPage || d.MultiView) return;
  std::vector<TPageSource> pages = AllPages(d.PageCount);
  // Page 3 is element 2 of the list; the other pages are passed through unchanged.
  pages[static_cast<size_t>(d.CurrentPage - 1)].halfTurn = true;
  if (RewriteDocument(pages, d.CurrentPage, false)) SetRotationIndex(0);
}

void TManagerMainForm::tbSaveRotateClick() {
  const TKXDocInfo& d = Viewer.DocInfo;
  // The button's state is tested here too, so a direct call obeys it. Unlike
  // ActionRotatePageExecute, this one keeps the file time and has no test of its own for cover
  // pages or the multi view.
  if (!tbSaveRotate->isEnabled() || !PageOperationsAllowed()) return;
  std::vector<TPageSource> pages = AllPages(d.PageCount);
  pages[static_cast<size_t>(d.CurrentPage - 1)].halfTurn = true;
  if (RewriteDocument(pages, d.CurrentPage, true)) SetRotationIndex(0);
}

bool TManagerMainForm::SplitCurrentPage(int32_t row) {
  const TKXDocInfo& d = Viewer.DocInfo;
  if (!PageOperationsAllowed() || d.IsCoverPage) return false;
  if (!SplitRowAllowed(row, d.PageHeight)) {
    kx::ShowErrorMsg(GetLangConst("Выделенный блок слишком мал", "cSmallBlock", lsManager));
    return false;
  }
  if (!Confirmed(GetLangConst("Разрезать страницу на две?", "msgSplitPage", lsManager))) return false;
  std::vector<TPageSource> pages = AllPages(d.PageCount);
  pages[static_cast<size_t>(d.CurrentPage - 1)].splitRow = row;
  // Shows the second half: cutting page 2 gives pages 2 and 3, and page 3 is opened.
  return RewriteDocument(pages, d.CurrentPage + 1, false);
}

void TManagerMainForm::ActionMergePageExecute() {
  const TKXDocInfo& d = Viewer.DocInfo;
  if (!PageOperationsAllowed() || d.PageCount < 2 || d.CurrentPage >= d.PageCount) return;
  if (!Confirmed(GetLangConst("Объединить текущую страницу со следующей?", "msgMergePage", lsManager))) return;
  std::vector<TPageSource> pages;
  // The next page is dropped as an entry of its own and the current one is marked to take it in.
  // With 4 pages and page 2 current, the list is 1, 2 joined with its successor, 4. The -1 means
  // no split row.
  for (int32_t page = 1; page <= d.PageCount; ++page) {
    if (page == d.CurrentPage + 1) continue;
    pages.push_back({page, false, -1, page == d.CurrentPage});
  }
  RewriteDocument(pages, d.CurrentPage, false);
}

void TManagerMainForm::ActionSplitDocExecute() {
  const TKXDocInfo& d = Viewer.DocInfo;
  // The current page starts the second document, so it must be at least 2, or nothing would be
  // left for the first.
  if (!PageOperationsAllowed() || d.PageCount < 2 || d.CurrentPage < 2) return;
  const std::string ext(kx::ExtractFileExt(d.CurrentFile));
  std::string chosen;
  if (ChooseSplitTarget) {
    if (!ChooseSplitTarget(chosen)) return;
  } else {
    const QString start = QString::fromStdString(d.CurrentFile.substr(0, d.CurrentFile.size() - ext.size()));
    chosen = QFileDialog::getSaveFileName(this, QString(), start, "*" + QString::fromStdString(ext), nullptr,
                                          QFileDialog::DontUseNativeDialog)
                 .toStdString();
    if (chosen.empty()) return;
  }
  // The extension is compared without regard to case and added if it differs: for a .tif source,
  // part.TIF stays and part.v2 becomes part.v2.tif.
  if (!kx::SameText(std::string(kx::ExtractFileExt(chosen)), ext)) chosen += ext;
  std::error_code error;
  // Compares resolved paths, so another spelling of the same file is caught. Writing the tail over
  // the source would lose the first pages before they are read.
  if (std::filesystem::weakly_canonical(chosen, error) == std::filesystem::weakly_canonical(d.CurrentFile, error)) {
    kx::ShowErrorMsg(GetLangConst("Имя файла совпадает с исходным", "cCopyItself", lsManager));
    return;
  }
  const std::string file = d.CurrentFile;
  const int32_t current = d.CurrentPage, count = d.PageCount;
  std::vector<TPageSource> tail, head;
  for (int32_t page = current; page <= count; ++page) tail.push_back({page});
  for (int32_t page = 1; page < current; ++page) head.push_back({page});
  StopThumbnailLoad();
  // The tail goes to the new file first, and only when that succeeded is the source cut down. With
  // 5 pages and page 3 current, the new file gets 3 to 5 and the source keeps 1 and 2.
  TWriteResult result = WritePages(file, tail, chosen, d.Description, false);
  if (result.ok) result = WritePages(file, head, file, d.Description, false);
  if (!result.ok) {
    kx::ShowErrorMsg(result.error);
    return;
  }
  ShowDocument(chosen, 1);
}

void TManagerMainForm::ActionMergeDocExecute() {
  const TKXDocInfo& d = Viewer.DocInfo;
  if (!PageOperationsAllowed() || d.IsCoverPage) return;
  std::string chosen;
  if (ChooseAppended) {
    if (!ChooseAppended(chosen)) return;
  } else {
    if (!Exports.ExecuteOpenDlg) return;
    char buffer[261] = {};
    // The buffer is in and out: it carries the document's folder as the starting place and returns
    // the chosen path. Copying at most 260 of its 261 zeroed bytes leaves a closing zero.
    std::strncpy(buffer, kx::ExtractFilePath(d.CurrentFile).c_str(), 260);
    if (!Exports.ExecuteOpenDlg(WindowId(), buffer, 260, 2)) return;
    chosen = buffer;
  }
  const std::string file = d.CurrentFile;
  const int32_t page = d.CurrentPage;
  StopThumbnailLoad();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const TWriteResult result = AppendDocument(file, chosen, d.Description);
  QApplication::restoreOverrideCursor();
  if (!result.ok) kx::ShowErrorMsg(result.error);
  // Runs after success and failure alike; appended pages come at the end, so the current page
  // number still fits.
  ShowDocument(file, page);
}

void TManagerMainForm::ApplyDesBtnClick() {
  TKXDocInfo& d = Viewer.DocInfo;
  if (!d.FaxMode || !d.DocLoaded || !kx::FileExists(d.CurrentFile) || !Exports.SetDescription) return;
  const kx::TDescriptionCalls calls = kx::DescriptionCallsOf(Exports);
  const std::string text = EditDescription->text().toStdString();
  NotificationThread.WatchPaused = true;
  std::string error;
  const kx::TDescriptionWrite written = kx::WriteDocumentDescription(
      d.CurrentFile, text, kx::IncludeTrailingBackslash(kx::ResolvePathNoCase(kx::DataPath, "temp")), calls, &error);
  NotificationThread.WatchPaused = false;
  if (written != kx::TDescriptionWrite::kWritten) {
    kx::ShowErrorMsg(GetLangConst("Ошибка записи файла", "ErWrite", kx::lsMovraFax) + (error.empty() ? "" : ": " + error));
    return;
  }
  // The stored description changes and the button is disabled only after a successful write. On
  // failure the button stays enabled and the typed text remains for another try.
  d.Description = text;
  ApplyDesBtn->setEnabled(false);
}

}  // namespace kxmanager
