// The OK and Cancel buttons of the editor's dialogs (OkBtn, CancelBtn), with their texts.
#pragma once

class QBoxLayout;
class QDialog;

namespace kxmanager {

void AddOkCancelButtons(QDialog* dialog, QBoxLayout* layout, const char* okName = "OkBtn");

}  // namespace kxmanager
