// The page screen's modes in the main window: fragment mode, where a block drawn on the page is
// what printing and saving take (ActionCut) and may be kept as a stamp (ActionSaveAsStamp); and
// split mode, where a click on the page cuts it in two at that row (ActionSplitPage).
#include <QMenu>

#include "client/common/lang_qt.h"
#include "kxmanager/action_texts.h"
#include "kxmanager/manager_main_form.h"
#include "kxmanager/page_screen.h"

namespace kxmanager {

void TManagerMainForm::CreateFragmentActions() {
  // A screen mode is the checked state of its action.
  auto action = [this](const char* name, QKeySequence key, void (TManagerMainForm::*run)(bool on)) {
    auto* a = new QAction(this);
    a->setObjectName(name);
    a->setCheckable(true);
    a->setShortcut(key);
    addAction(a);
    connect(a, &QAction::triggered, this, [this, a, run] { (this->*run)(a->isChecked()); });
    return a;
  };
  ActionCut = action("ActionCut", QKeySequence(Qt::CTRL | Qt::Key_S), &TManagerMainForm::SetFragmentMode);
  ActionSplitPage = action("ActionSplitPage", QKeySequence(Qt::CTRL | Qt::Key_Q), &TManagerMainForm::SetSplitMode);
  ActionSaveAsStamp = new QAction(this);
  ActionSaveAsStamp->setObjectName("ActionSaveAsStamp");
  ActionSaveAsStamp->setEnabled(false);
  addAction(ActionSaveAsStamp);
  connect(ActionSaveAsStamp, &QAction::triggered, this, [this] { SaveAs(0); });
}

void TManagerMainForm::AddFragmentMenus(QMenu* fileMenu) {
  // After saving and printing, which they serve.
  fileMenu->insertActions(ActionSendByEmail, {ActionCut, ActionSaveAsStamp});
  if (auto* editMenu = findChild<QMenu*>("MMEdit")) editMenu->addAction(ActionSplitPage);
  pbScreen->onSplitRow = [this](int32_t row) { SplitCurrentPage(row); };
  pbFilm->SplitRow = [this] { return pbScreen->SplitLineRow(); };
  pbScreen->onSplitLineMoved = [this] { pbFilm->update(); };
  // The page screen's menu in fragment mode.
  auto* pmSelectStamp = new QMenu(this);
  pmSelectStamp->setObjectName("pmSelectStamp");
  pmSelectStamp->addAction(ActionSaveAs);
  pmSelectStamp->addAction(ActionSaveAsStamp);
  pmSelectStamp->addAction(ActionPrint);
  pbScreen->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(pbScreen, &QWidget::customContextMenuRequested, this, [this, pmSelectStamp](const QPoint& at) {
    (pbScreen->FragmentMode() ? pmSelectStamp : MainPopupMenu)->popup(pbScreen->mapToGlobal(at));
  });
}

void TManagerMainForm::SetFragmentTexts() {
  using kx::lsManager;
  const kx::TActionText actions[] = {
      {ActionCut, "Выделить фрагмент", "cCut", lsManager, "Выделить фрагмент страницы для печати или сохранения", "cCutHint",
       lsManager, false},
      {ActionSaveAsStamp, "Сохранить как печать", "cSaveAsStamp", lsManager, nullptr, nullptr, 0, true},
      {ActionSplitPage, "Разрезать страницу", "cSplitPage", lsManager, "Разрезать текущую страницу на две", "cSplitPageHint",
       lsManager, false},
  };
  kx::ApplyActionTexts(actions);
}

bool TManagerMainForm::FragmentMode() const { return pbScreen->FragmentMode(); }
bool TManagerMainForm::SplitMode() const { return pbScreen->SplitMode(); }

void TManagerMainForm::SetSplitMode(bool on) {
  const TKXDocInfo& d = Viewer.DocInfo;
  // Rows of a view turned by a quarter are no rows of the page.
  if (on && !(d.FaxMode && d.DocLoaded && !d.LoadError && !d.MultiView && !Viewer.PictureMode && !d.IsCoverPage &&
              d.RotationIndex % 2 == 0))
    on = false;
  if (on == pbScreen->SplitMode() && on == ActionSplitPage->isChecked()) return;
  if (on) SetFragmentMode(false);
  ActionSplitPage->setChecked(on);
  pbScreen->SetSplitMode(on);
  ActionCut->setEnabled(!on);
  // The film strip shows the page beside the screen while a cut is chosen.
  FilmPanel->setVisible(on || (d.PageCount >= 2 && d.FaxMode && !d.MultiView));
  if (on && d.Thumbnails.empty() && !ThumbnailsLoading()) StartThumbnailLoad();
}

void TManagerMainForm::SetFragmentMode(bool on) {
  const TKXDocInfo& d = Viewer.DocInfo;
  if (on && !(d.FaxMode && d.DocLoaded && !d.LoadError)) on = false;
  if (on == pbScreen->FragmentMode() && on == ActionCut->isChecked()) return;
  if (on) SetSplitMode(false);
  ActionCut->setChecked(on);
  pbScreen->SetFragmentMode(on);
  ActionSaveAsStamp->setEnabled(on);
  const bool loaded = d.DocLoaded && !d.LoadError;
  ActionSend->setEnabled(loaded && !Viewer.PictureMode && !on);
  ActionSendPage->setEnabled(ActionSend->isEnabled() && d.FaxMode && !d.MultiView);
  ActionSendByEmail->setEnabled(loaded && !on);
  ActionMulti->setEnabled(!on);
}

}  // namespace kxmanager
