// TRotateFlipFrom: the choice of turning or mirroring the floating selection. Mode() gives the
// selection's transform: 0, 1, 2 for 90°, 180°, 270°, 3 top to bottom, 4 left to right.
#pragma once

#include <QDialog>

class QRadioButton;

namespace kxmanager {

class TRotateFlipFrom : public QDialog {
 public:
  explicit TRotateFlipFrom(QWidget* parent = nullptr);
  int Mode() const;

  QRadioButton* rbHorizontal;
  QRadioButton* rbVertical;
  QRadioButton* rbAngle;
  QRadioButton* rb90;
  QRadioButton* rb180;
  QRadioButton* rb270;

 private:
  void rbClick();
};

}  // namespace kxmanager
