// The main window's save-as command outside the editor: the save dialog's choice written by the
// export (page_export), its failures told to the user.
#include <QApplication>

#include <filesystem>

#include "client/common/cover_page_block.h"
#include "client/common/file_kinds.h"
#include "client/common/lang_unit.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/text_utils.h"
#include "kxmanager/manager_main_form.h"
#include "kxmanager/page_export.h"
#include "kxmanager/page_screen.h"
#include "kxmanager/save_as_dialog.h"

namespace kxmanager {

using kx::GetLangConst;

// Takes a save choice, from the ChooseSaveAs hook when one is set and otherwise from the dialog,
// checks it against the open document and hands it to ExportDocument with a description of the
// source. A negative mode leaves the choice of mode to SaveAs. The checks on the block and the
// target name come first, because the export reads the document's file while it writes the target.
void TManagerMainForm::ActionSaveAsExecute() { SaveAs(-1); }

void TManagerMainForm::SaveAs(int mode) {
  const TKXDocInfo& d = Viewer.DocInfo;
  if (!d.FaxMode || !d.DocLoaded || d.LoadError) return;
  const bool fragment = FragmentMode();
  // -1 becomes 2 for a drawn block or a picture and 1 for another document; a mode of 0 or more is
  // kept.
  if (mode < 0) mode = fragment || Viewer.PictureMode ? 2 : 1;
  const std::string stamps = kx::IncludeTrailingBackslash(kx::ResolvePathNoCase(kx::DataPath, "Stamps"));
  TSaveAsChoice choice;
  if (ChooseSaveAs) {
    if (!ChooseSaveAs(choice)) return;
  } else {
    const std::string name(kx::ExtractFileName(d.CurrentFile));
    TSaveAsDlg dialog(this, mode, name.substr(0, name.size() - kx::ExtractFileExt(name).size()), d.PageCount,
                      d.CurrentPage, fragment, stamps);
    dialog.DepthFlags = d.DepthFlags;
    dialog.FineDocument = d.FineResolution;
    if (dialog.exec() != QDialog::Accepted) return;
    choice = dialog.Choice;
  }
  // Mode 0 overrides the type that the hook or the dialog returned.
  if (mode == 0) choice.Type = etBMP;
  if (fragment) {
    // The block drawn is saved from the current page only.
    choice.FirstPage = choice.LastPage = d.CurrentPage;
    const auto& block = pbScreen->Fragment();
    if (!block || !UsableFragment(*block)) {
      kx::ShowErrorMsg(GetLangConst("Выделенный блок слишком мал", "cSmallBlock", kx::lsManager));
      return;
    }
  }
  std::error_code error;
  // Compared as text and then as resolved paths, so that "in/../fax.tif" or a link to the document
  // also counts as the document itself.
  const bool itself = kx::SameText(choice.FileName, d.CurrentFile) ||
                      std::filesystem::weakly_canonical(choice.FileName, error) ==
                          std::filesystem::weakly_canonical(d.CurrentFile, error);
  if (itself) {
    kx::ShowErrorMsg(GetLangConst("Имя файла совпадает с исходным", "cCopyItself", kx::lsManager));
    return;
  }
  kx::TCoverFieldsFromBlock cover;
  TExportSource source;
  source.File = d.CurrentFile;
  source.Description = d.Description;
  source.FineResolution = d.FineResolution;
  // Stays null when no cover fields can be read from the file.
  source.Values = cover.Read(d.CurrentFile) ? cover.Values(1) : nullptr;
  source.TempFolder = kx::IncludeTrailingBackslash(kx::ResolvePathNoCase(kx::DataPath, "temp"));
  if (fragment) {
    source.Fragment = pbScreen->Fragment();
    source.RotationIndex = d.RotationIndex;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const TExportResult result = ExportDocument(source, choice, [](const std::string& target) {
    return kx::AskYesNo(GetLangConst("Файл с таким именем существует. Заместить?", "mesFileExists", kx::lsManager) +
                        "\n" + target) == kx::mrYes;
  });
  QApplication::restoreOverrideCursor();
  for (int32_t page : result.failedPages)
    kx::ShowErrorMsg(GetLangConst("Ошибка загрузки стр.:", "cErrorLoadPage", kx::lsManager) + " " + std::to_string(page));
  if (!result.error.empty()) kx::ShowErrorMsg(result.error);
  if (!result.failedPages.empty())
    kx::ShowErrorMsg(GetLangConst("Некоторые страницы содержат ошибки и они не были сохранены", "cSaveAsError",
                                  kx::lsManager));
  // Reached after a failed export too. The early returns above keep the block, so the user can try
  // again with it.
  SetFragmentMode(false);
}

}  // namespace kxmanager
