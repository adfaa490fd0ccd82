#include "kxmanager/edit_menus.h"

#include <QAction>
#include <QMenu>
#include <QVariant>
#include <QWidget>

namespace kxmanager {

namespace {

// Shown in edit mode only.
constexpr const char* kEditOnly[] = {"MMImage",         "ActionUndo",      "ActionRedo",
                                     "ActionSaveFax",   "ActionImagePast", "ActionImageCopy",
                                     "ActionImageCut",  "ActionEndEdit",   "ActionFaxOptions"};
// Hidden in edit mode.
constexpr const char* kViewOnly[] = {
    "MMView",          "ActionSendPage",   "ActionNewUser",      "ActionCopy",           "ActionMove",
    "ActionEdit",      "ActionCut",        "ActionErase",        "ActionSplitPage",      "ActionMergePage",
    "ActionSend",      "ActionSendByEmail", "ActionNext",        "ActionPrev",           "ActionPrint",
    "ActionDelPage",   "ActionMovePages",  "ActionMergeDoc",     "ActionSaveAsStamp",    "ActionSwitchToEdit",
    "ActionShowProperties", "ActionRotateAllPages", "ActionRotatePage", "ActionSplitDoc"};
// Disabled in edit mode.
constexpr const char* kDisabledInEdit[] = {
    "ActionMovePages", "ActionSwitchToEdit", "ActionSend",     "ActionSendPage", "ActionSendByEmail", "ActionPrint",
    "ActionNext",      "ActionPrev",         "ActionDelPage",  "ActionSplitPage", "ActionMergePage",   "ActionMergeDoc",
    "ActionRotatePage", "ActionCut",         "ActionEdit",     "ActionShowFiler", "ActionMulti"};

// The action of a menu (by its name) or the action itself.
QAction* Command(QWidget& window, const char* name) {
  if (name[0] == 'M' && name[1] == 'M') {
    auto* menu = window.findChild<QMenu*>(name);
    return menu ? menu->menuAction() : nullptr;
  }
  return window.findChild<QAction*>(name);
}

// On entering the state the view mode had is kept on the action; leaving puts it back.
void Follow(QAction* a, const char* key, bool edit, bool editValue, bool (QAction::*get)() const,
            void (QAction::*set)(bool)) {
  if (!a) return;
  if (edit) {
    // Entering again (a new document from edit mode) keeps the state of the view mode.
    if (!a->property(key).isValid()) a->setProperty(key, (a->*get)());
    (a->*set)(editValue);
  } else {
    // Nothing kept: the window never was in edit mode, and the state stays as it is.
    const QVariant kept = a->property(key);
    if (!kept.isValid()) return;
    (a->*set)(kept.toBool());
    a->setProperty(key, QVariant());
  }
}

}  // namespace

void SetEditMenus(QWidget& window, bool edit) {
  // A hidden action counts as disabled too: the enabled states are kept before anything is
  // hidden and given back after everything is shown again.
  const auto enabled = [&] {
    for (const char* name : kDisabledInEdit)
      Follow(Command(window, name), "kxViewEnabled", edit, false, &QAction::isEnabled, &QAction::setEnabled);
  };
  if (edit) enabled();
  for (const char* name : kEditOnly)
    if (QAction* a = Command(window, name)) a->setVisible(edit);
  for (const char* name : kViewOnly)
    Follow(Command(window, name), "kxViewVisible", edit, false, &QAction::isVisible, &QAction::setVisible);
  if (!edit) enabled();
}

}  // namespace kxmanager
