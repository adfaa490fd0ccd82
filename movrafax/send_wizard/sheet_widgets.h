// The small pieces every sheet of the send wizard builds with: named controls, texts between Qt
// and the language unit, and the files the sheets look at.
#pragma once

#include <QString>

#include <string>
#include <string_view>

#include "client/common/lang_unit.h"

class QComboBox;
class QLabel;
class QToolButton;
class QWidget;

namespace movrafax {

inline QString Q(const std::string& text) { return QString::fromStdString(text); }
inline std::string S(const QString& text) { return text.toStdString(); }

std::string Lang(std::string_view def, std::string_view key, int section = kx::lsMovraFax);
bool FileExists(const std::string& path);

QToolButton* ToolButton(QWidget* parent, const char* name, const QString& text);
QLabel* Label(QWidget* parent, const QString& name, const QString& text = QString());
// An editable combo whose typing adds no entry.
QComboBox* EditCombo(QWidget* parent, const QString& name);
// The combo's text without trailing blanks; empty without a combo.
std::string ComboText(const QComboBox* box);

}  // namespace movrafax
