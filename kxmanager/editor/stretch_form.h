// TStretchForm: the new size of the floating selection in pixels, inches, millimetres (at 204 by
// 196 dots per inch) or percent, the proportions kept on request. What the form computes is
// TStretchModel's, which tests drive without the form.
#pragma once

#include <QDialog>

#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace kxmanager {

enum TStretchUnit : int { suPixels = 0, suInches = 1, suMillimetres = 2, suPercent = 3 };

struct TStretchModel {
  TStretchModel(int width, int height) : startWidth(width), startHeight(height), newWidth(width), newHeight(height) {}
  int startWidth, startHeight;
  int newWidth, newHeight;
  int unit = suPercent;
  bool proportional = true;
  double horizontal = 100, vertical = 100;  // in the unit

  // The values of the new size in the unit.
  void ShowUnit(int newUnit);
  // A value typed across or down: the other follows when the proportions are kept; the new size
  // in pixels follows both.
  void SetHorizontal(double value);
  void SetVertical(double value);
  // The value as the edit shows it.
  std::string Text(double value) const;
  // A typed text as a value; false for one that is not a number.
  static bool Parse(const std::string& text, double& value);

 private:
  void NewSize();
};

class TStretchForm : public QDialog {
 public:
  TStretchForm(int width, int height, QWidget* parent = nullptr);
  TStretchModel Model;

  QLineEdit* HorzEdit;
  QLineEdit* VertEdit;
  QComboBox* MetricCBx;
  QCheckBox* cbProportional;

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  void ShowValues();
  void HorzEditChange();
  void VertEditChange();
  bool unitChosen_ = false;
};

}  // namespace kxmanager
