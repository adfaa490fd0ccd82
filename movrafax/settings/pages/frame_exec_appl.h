// TFrameExecAppl: the program a message rule runs and its parameters, kept apart (the rule file
// holds the program quoted, then the parameters); the engine starts it by an argument vector,
// never through a shell.
#pragma once

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace movrafax {

class TFrameExecAppl : public QWidget {
  Q_OBJECT

 public:
  explicit TFrameExecAppl(QWidget* parent);
  void DefNames();
  void BitBtn1Click();

  QLineEdit* edExecAppl = nullptr;
  QLineEdit* edExecPar = nullptr;
  QCheckBox* cbExecNoMessage = nullptr;
  QPushButton* BitBtn1 = nullptr;
};

}  // namespace movrafax
