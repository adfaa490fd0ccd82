// TDrOnOffDlg: the cadence of the last ring the line reported (its DRON/DROF values) with the
// ring type it fits, and the minimum and maximum cadence of each of the four ring types with the
// shortest pause between rings, as the engine reads them from [MovraDrv].
#pragma once

#include <QDialog>

#include <vector>

#include "movrafax/settings/pages/ring_cadence.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;

namespace movrafax {

class TDrOnOffDlg : public QDialog {
 public:
  explicit TDrOnOffDlg(QWidget* parent = nullptr);

  // Loads the tables and the last ring; Execute also shows the dialog and saves on OK.
  void Prepare();
  bool Execute();

  void Timer1Timer();
  void SetDronParBtnClick();
  void DefaultBtnClick();
  // False (shown) when the file could not be written.
  bool ApplyBtnClick();

  // The cadence the line reported last; tests give it where no line runs.
  void SetLastCadence(const TCadence& ring);
  const TCadenceTable& MinTable() const { return min_; }
  const TCadenceTable& MaxTable() const { return max_; }

 private:
  void FormCreate();
  void ShowTables();
  void ReadTables();
  void RecognizeLastRing();
  bool Save();
  static QString TypeName(int type);

  TCadenceTable min_{}, max_{};
  TCadence last_{};
  std::string loadedMin_, loadedMax_;
  int32_t loadedPause_ = kDefaultRingPause;
  std::vector<std::pair<int, QLineEdit*>> edits_;  // tag, edit
  std::vector<QWidget*> diagrams_;
  QGroupBox* GroupBox5 = nullptr;
  QWidget* PaintBox9 = nullptr;
  QLabel* lbRingType = nullptr;
  QLabel* lbDefRingType = nullptr;
  QComboBox* cbRingType = nullptr;
  QPushButton* SetDronParBtn = nullptr;
  QSpinBox* seMinRingPause = nullptr;
  QTimer* Timer1 = nullptr;
};

}  // namespace movrafax
