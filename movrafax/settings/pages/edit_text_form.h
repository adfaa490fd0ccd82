// TEditTextForm: the body text of the letter a message rule sends, at most 1023 characters, one
// rule line per text line.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QPlainTextEdit;
class QPushButton;

namespace movrafax {

class TEditTextForm : public QDialog {
  Q_OBJECT

 public:
  explicit TEditTextForm(QWidget* parent = nullptr);

  void SetLines(const std::vector<std::string>& lines);
  // One empty line when the text is empty.
  std::vector<std::string> Lines() const;

 private:
  QPlainTextEdit* MemoText = nullptr;
  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
};

inline constexpr int kRuleBodyChars = 1023;

}  // namespace movrafax
