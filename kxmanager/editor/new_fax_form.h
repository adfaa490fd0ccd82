// TNewFaxForm: the page of a new document (or the options of the edited one): its height in
// dots, inches or millimetres (always at 196 lines an inch), black and white or colour, and the
// document's description. The height's texts and readings are plain functions the tests call.
#pragma once

#include <QDialog>

#include <string>

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace kxmanager {

inline constexpr int kNewPageHeight = 2338;

// The height as the edit shows it in the unit (0 dots, 1 inches, 2 millimetres).
std::string PageHeightText(int lines, int unit);
// The height a typed text gives; a text that is no number gives the default page.
int PageHeightOfText(const std::string& text, int unit);

class TNewFaxForm : public QDialog {
 public:
  explicit TNewFaxForm(QWidget* parent = nullptr, int height = kNewPageHeight);
  int NewPageHeight;
  bool OptionsChanged = false;
  bool Colour() const;
  std::string Description() const;

  QLineEdit* DocNameEdit;
  QLineEdit* HeightEdit;
  QComboBox* MetricCBx;
  QRadioButton* MonohromeRB;
  QRadioButton* ColorRB;

 protected:
  void done(int result) override;

 private:
  void ShowHeight();
  int lastUnit_ = 2;
};

}  // namespace kxmanager
