/*
 * Makes the wizard's named controls, each owned by the parent it is given, and wraps the language
 * unit, the file system and the combo text in short calls for the sheets.
 */
#include "movrafax/send_wizard/sheet_widgets.h"

#include <QComboBox>
#include <QLabel>
#include <QToolButton>

#include <filesystem>

#include "client/common/text_utils.h"

namespace movrafax {

std::string Lang(std::string_view def, std::string_view key, int section) {
  return kx::GetLangConst(def, key, section);
}

// An empty path, a folder or a path that cannot be examined answers false; the error code overload
// keeps a failed look-up from throwing.
bool FileExists(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(path, error);
}

QToolButton* ToolButton(QWidget* parent, const char* name, const QString& text) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setText(text);
  return button;
}

QLabel* Label(QWidget* parent, const QString& name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  return label;
}

QComboBox* EditCombo(QWidget* parent, const QString& name) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  return box;
}

std::string ComboText(const QComboBox* box) { return box ? kx::TrimRightSpaces(S(box->currentText())) : ""; }

}  // namespace movrafax
