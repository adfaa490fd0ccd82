// The commands of the two modes of the manager's window: edit mode shows the editor's menu and
// commands, hides those of the viewer and disables those that would act on the document behind
// the editor; leaving gives every one of them back the state it had on entering.
#pragma once

class QWidget;

namespace kxmanager {

// `window` holds the menus (QMenu by object name) and actions (QAction by object name); names
// that are not there are passed over. Called with false once the window is made, it hides the
// editor's commands.
void SetEditMenus(QWidget& window, bool edit);

}  // namespace kxmanager
