// The send wizard's time-table sheet: the delivery options of a scheduled job (graph, earliest and
// latest start, repeated delivery, priorities, answer recording) and the rules between them.
#pragma once

#include <QWidget>

#include <functional>

#include "movrafax/send_wizard/schedule_job_model.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTimeEdit;

namespace movrafax {

class TTimeTableSheet : public QWidget {
 public:
  explicit TTimeTableSheet(QWidget* parent = nullptr);
  void SetLanguageTexts();
  // TimeTableSheetShow: today and now, the phonebook choices only for phonebook recipients.
  void TimeTableSheetShow(bool fromPhonebook);
  TScheduleChoice Choice() const;
  // The graphs of kxttable, the remembered one ([History] LastGraphName) selected.
  void FillDeliveryGraphs();
  // The lines a new job may use: any (-1).
  static int GetJobLines() { return -1; }
  // One check box per line of the lines group, every one ticked.
  void FillLines(int lineCount);
  // The settings dialog on its default-job page (btnSchSetup).
  std::function<void()> OnDefaultJobSettings;

  // Handlers.
  void DatePicker1CloseUp();
  void TimePicker1Change();
  void cbTimeLimitClick();
  void cbRepDeliveryClick();
  void rbDefaultPriorClick();
  void tbStartPriorChange();
  void rbGraphikClick();
  void cbGraphClick();
  void btnTTSEtupClick();
  void cbAllLinesClick();
  void clbLinesClickCheck(QListWidgetItem* item);

  QRadioButton *rbDefault = nullptr, *rbGraphik = nullptr;
  QComboBox* cbGraph = nullptr;
  QCheckBox *cbTimeLimit = nullptr, *cbTimeLimit2 = nullptr;
  QDateEdit *DatePicker1 = nullptr, *DatePicker2 = nullptr;
  QTimeEdit *TimePicker1 = nullptr, *TimePicker2 = nullptr;
  QCheckBox* cbRepDelivery = nullptr;
  QSpinBox *seMaxOkAtt = nullptr, *seHours = nullptr, *seMinutes = nullptr;
  QRadioButton *rbDefaultPrior = nullptr, *rbPrior = nullptr;
  QSlider *tbStartPrior = nullptr, *tbMinPrior = nullptr, *tbStepPrior = nullptr;
  QLabel *lbStartPriorVal = nullptr, *lbMinPriorVal = nullptr, *lbStepPriorVal = nullptr;
  QCheckBox* cbRecAnswer = nullptr;
  QSpinBox* seRecTime2 = nullptr;
  QPushButton *btnTTSEtup = nullptr, *btnSchSetup = nullptr;
  QGroupBox *gbSchedPar = nullptr, *gbLines = nullptr;
  QCheckBox* cbAllLines = nullptr;
  QListWidget* clbLines = nullptr;
  QCheckBox *cbReplace = nullptr, *cbPostponed = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* lbReplace = nullptr;
  QLabel *lbTimes = nullptr, *lbHours = nullptr, *lbMinutes = nullptr, *lbAfter = nullptr, *lbStartPrior = nullptr,
         *lbMinPrior = nullptr, *lbStepPrior = nullptr, *lbRecTime = nullptr;
  QGroupBox *gbInt = nullptr, *gbTimeLimit = nullptr, *gbRepDelivery = nullptr, *gbPrior = nullptr,
                  *gbRecAnswer = nullptr;
  bool adjusting_ = false;
};

}  // namespace movrafax
