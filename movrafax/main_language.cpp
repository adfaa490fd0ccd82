// The main window after a change of language: the language file opened again, the window's own
// texts set anew and the other programs of the suite told.
#include "movrafax/application_tree.h"
#include "movrafax/engine_events.h"
#include "movrafax/language_switch.h"
#include "movrafax/line_helpers.h"
#include "movrafax/main_face.h"
#include "movrafax/main_window.h"
#include "movrafax/menu_accelerators.h"

namespace movrafax {

void TKXForm1::ReloadLanguage(bool broadcast) {
  ReopenLanguageFile();
  RetextAll(this);
  if (tree_) tree_->BuildApplicationTree();
  SetMenuAccelerators(menuBar_, kFrontPanelAltLetters);
  display_.ShowLanguageTexts();
  // The counters' captions are made with their counts.
  WT_CountNewMessages();
  display_.ShowMessageCounters();
  display_.RequestFullRefresh();
  if (face_) face_->ShowAnswerIndicators(true);
  RefreshFace();
  if (broadcast) PostToSiblingWindows(WM_LANGUAGE_CHANGED, 0);
}

}  // namespace movrafax
