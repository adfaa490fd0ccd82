/*
 * Builds the schedule sheet and turns its controls into a TScheduleChoice. The constructor makes
 * and wires the controls; SetLanguageTexts, FillDeliveryGraphs and FillLines then supply captions,
 * graphs and lines, and TimeTableSheetShow sets fresh dates and fits the options to the source of
 * the recipients. In between, the handlers keep dependent controls enabled and dates, times and
 * priorities within the shared rules. Choice reads everything back from the controls, which hold
 * the only copy of the user's settings.
 */
#include "movrafax/send_wizard/time_table_sheet.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "client/common/lang_qt.h"
#include "client/common/main_ini.h"
#include "movrafax/header_lists.h"

namespace movrafax {

using kx::lsMovraFax;

namespace {

// Works for any widget class that can be built from a parent alone. The parent owns the result, so
// nothing here is deleted by hand.
template <class W>
W* Make(const char* name, QWidget* parent) {
  auto* widget = new W(parent);
  widget->setObjectName(name);
  return widget;
}

// The bars are upside down: the top is the highest priority.
QSlider* PriorityBar(const char* name, QWidget* parent) {
  auto* bar = Make<QSlider>(name, parent);
  bar->setOrientation(Qt::Vertical);
  // A vertical QSlider has its maximum at the top, so the value read from the bar is the priority
  // itself and needs no turning round.
  bar->setRange(0, kPriorityMax);
  bar->setPageStep(4);
  bar->setTickInterval(2);
  bar->setTickPosition(QSlider::TicksRight);
  return bar;
}

}  // namespace

// The controls are made without captions, which SetLanguageTexts supplies. All signals are
// connected before the starting values are set, so those values already pass through the handlers.
TTimeTableSheet::TTimeTableSheet(QWidget* parent) : QWidget(parent) {
  setObjectName("TimeTableSheet");
  gbInt = Make<QGroupBox>("gbInt", this);
  rbDefault = Make<QRadioButton>("rbDefault", gbInt);
  rbGraphik = Make<QRadioButton>("rbGraphik", gbInt);
  cbGraph = Make<QComboBox>("cbGraph", gbInt);
  btnTTSEtup = Make<QPushButton>("btnTTSEtup", gbInt);
  auto* intLayout = new QGridLayout(gbInt);
  intLayout->addWidget(rbDefault, 0, 0);
  intLayout->addWidget(rbGraphik, 1, 0);
  intLayout->addWidget(cbGraph, 1, 1);
  intLayout->addWidget(btnTTSEtup, 1, 2);
  intLayout->setColumnStretch(1, 1);

  gbTimeLimit = Make<QGroupBox>("gbTimeLimit", this);
  cbTimeLimit = Make<QCheckBox>("cbTimeLimit", gbTimeLimit);
  cbTimeLimit2 = Make<QCheckBox>("cbTimeLimit2", gbTimeLimit);
  DatePicker1 = Make<QDateEdit>("DatePicker1", gbTimeLimit);
  DatePicker2 = Make<QDateEdit>("DatePicker2", gbTimeLimit);
  TimePicker1 = Make<QTimeEdit>("TimePicker1", gbTimeLimit);
  TimePicker2 = Make<QTimeEdit>("TimePicker2", gbTimeLimit);
  for (QDateEdit* date : {DatePicker1, DatePicker2}) {
    date->setCalendarPopup(true);
    date->setDisplayFormat(QLocale().dateFormat(QLocale::LongFormat));
  }
  auto* limitLayout = new QGridLayout(gbTimeLimit);
  limitLayout->addWidget(cbTimeLimit, 0, 0);
  limitLayout->addWidget(DatePicker1, 0, 1);
  limitLayout->addWidget(TimePicker1, 0, 2);
  limitLayout->addWidget(cbTimeLimit2, 1, 0);
  limitLayout->addWidget(DatePicker2, 1, 1);
  limitLayout->addWidget(TimePicker2, 1, 2);

  gbRepDelivery = Make<QGroupBox>("gbRepDelivery", this);
  cbRepDelivery = Make<QCheckBox>("cbRepDelivery", gbRepDelivery);
  seMaxOkAtt = Make<QSpinBox>("seMaxOkAtt", gbRepDelivery);
  seMaxOkAtt->setRange(1, 999);
  lbTimes = Make<QLabel>("lbTimes", gbRepDelivery);
  lbAfter = Make<QLabel>("lbAfter", gbRepDelivery);
  seHours = Make<QSpinBox>("seHours", gbRepDelivery);
  // With the minutes kept to 0 to 59, the longest wait between deliveries is 99 hours 59 minutes
  // and the shortest is none.
  seHours->setRange(0, 99);
  lbHours = Make<QLabel>("lbHours", gbRepDelivery);
  seMinutes = Make<QSpinBox>("seMinutes", gbRepDelivery);
  seMinutes->setRange(0, 59);
  lbMinutes = Make<QLabel>("lbMinutes", gbRepDelivery);
  auto* repLayout = new QGridLayout(gbRepDelivery);
  repLayout->addWidget(cbRepDelivery, 0, 0);
  repLayout->addWidget(seMaxOkAtt, 0, 1);
  repLayout->addWidget(lbTimes, 0, 2);
  repLayout->addWidget(lbAfter, 1, 0);
  repLayout->addWidget(seHours, 1, 1);
  repLayout->addWidget(lbHours, 1, 2);
  repLayout->addWidget(seMinutes, 1, 3);
  repLayout->addWidget(lbMinutes, 1, 4);

  gbPrior = Make<QGroupBox>("gbPrior", this);
  rbDefaultPrior = Make<QRadioButton>("rbDefaultPrior", gbPrior);
  rbPrior = Make<QRadioButton>("rbPrior", gbPrior);
  tbStartPrior = PriorityBar("tbStartPrior", gbPrior);
  tbMinPrior = PriorityBar("tbMinPrior", gbPrior);
  tbStepPrior = PriorityBar("tbStepPrior", gbPrior);
  lbStartPrior = Make<QLabel>("lbStartPrior", gbPrior);
  lbMinPrior = Make<QLabel>("lbMinPrior", gbPrior);
  lbStepPrior = Make<QLabel>("lbStepPrior", gbPrior);
  lbStartPriorVal = Make<QLabel>("lbStartPriorVal", gbPrior);
  lbMinPriorVal = Make<QLabel>("lbMinPriorVal", gbPrior);
  lbStepPriorVal = Make<QLabel>("lbStepPriorVal", gbPrior);
  auto* priorLayout = new QGridLayout(gbPrior);
  priorLayout->addWidget(rbDefaultPrior, 0, 0, 1, 3);
  priorLayout->addWidget(rbPrior, 1, 0, 1, 3);
  int column = 0;
  // Each bar has a column of its own, with its name in row 2, the bar in row 3 and its value in
  // row 4. The radio buttons above span all three columns.
  for (auto [label, bar, value] : {std::tuple{lbStartPrior, tbStartPrior, lbStartPriorVal},
                                   std::tuple{lbMinPrior, tbMinPrior, lbMinPriorVal},
                                   std::tuple{lbStepPrior, tbStepPrior, lbStepPriorVal}}) {
    label->setWordWrap(true);
    priorLayout->addWidget(label, 2, column);
    priorLayout->addWidget(bar, 3, column, Qt::AlignHCenter);
    priorLayout->addWidget(value, 4, column, Qt::AlignHCenter);
    ++column;
  }

  gbRecAnswer = Make<QGroupBox>("gbRecAnswer", this);
  cbRecAnswer = Make<QCheckBox>("cbRecAnswer", gbRecAnswer);
  lbRecTime = Make<QLabel>("lbRecTime", gbRecAnswer);
  seRecTime2 = Make<QSpinBox>("seRecTime2", gbRecAnswer);
  seRecTime2->setRange(0, 9999);
  // The arrows move by five seconds, but a typed value may be any whole number in the range.
  seRecTime2->setSingleStep(5);
  auto* answerLayout = new QGridLayout(gbRecAnswer);
  answerLayout->addWidget(cbRecAnswer, 0, 0, 1, 2);
  answerLayout->addWidget(lbRecTime, 1, 0);
  answerLayout->addWidget(seRecTime2, 1, 1);

  gbSchedPar = Make<QGroupBox>("gbSchedPar", this);
  btnSchSetup = Make<QPushButton>("btnSchSetup", gbSchedPar);
  auto* parLayout = new QHBoxLayout(gbSchedPar);
  parLayout->addWidget(btnSchSetup);
  parLayout->addStretch(1);

  gbLines = Make<QGroupBox>("gbLines", this);
  cbAllLines = Make<QCheckBox>("cbAllLines", gbLines);
  clbLines = Make<QListWidget>("clbLines", gbLines);
  clbLines->setMaximumHeight(72);
  auto* linesLayout = new QVBoxLayout(gbLines);
  linesLayout->addWidget(cbAllLines);
  linesLayout->addWidget(clbLines);
  // The long caption wraps beside its box instead of widening the wizard; it ticks the box too.
  cbReplace = Make<QCheckBox>("cbReplace", this);
  lbReplace = Make<QLabel>("lbReplace", this);
  lbReplace->setWordWrap(true);
  lbReplace->setBuddy(cbReplace);
  // A buddy only takes the focus through the label's mnemonic. The click on the caption has to be
  // caught by eventFilter.
  lbReplace->installEventFilter(this);
  cbPostponed = Make<QCheckBox>("cbPostponed", this);
  cbPostponed->hide();
  auto* replaceRow = new QHBoxLayout;
  replaceRow->addWidget(cbReplace, 0, Qt::AlignTop);
  replaceRow->addWidget(lbReplace, 1);

  auto* left = new QVBoxLayout;
  left->addWidget(gbInt);
  left->addWidget(gbTimeLimit);
  left->addWidget(gbRepDelivery);
  left->addWidget(gbRecAnswer);
  left->addLayout(replaceRow);
  left->addStretch(1);
  auto* right = new QVBoxLayout;
  right->addWidget(gbPrior, 1);
  right->addWidget(gbSchedPar);
  right->addWidget(gbLines);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left, 3);
  layout->addLayout(right, 2);

  // Two separate groups, so that choosing a graph leaves the choice of priority alone.
  auto* graphs = new QButtonGroup(this);
  graphs->addButton(rbDefault);
  graphs->addButton(rbGraphik);
  auto* priorities = new QButtonGroup(this);
  priorities->addButton(rbDefaultPrior);
  priorities->addButton(rbPrior);
  // One button of the exclusive pair is enough: it toggles whichever of the two is pressed, and
  // also when code calls setChecked, as TimeTableSheetShow does.
  connect(rbGraphik, &QRadioButton::toggled, this, &TTimeTableSheet::rbGraphikClick);
  // activated comes from the user alone. Code that sets the index has to call cbGraphClick or
  // rbGraphikClick itself to refresh the setup button.
  connect(cbGraph, qOverload<int>(&QComboBox::activated), this, &TTimeTableSheet::cbGraphClick);
  connect(btnTTSEtup, &QPushButton::clicked, this, &TTimeTableSheet::btnTTSEtupClick);
  connect(btnSchSetup, &QPushButton::clicked, this, [this] {
    if (OnDefaultJobSettings) OnDefaultJobSettings();
  });
  // clicked, unlike toggled, is not sent by setChecked, so FillLines can tick the box without
  // running this handler.
  connect(cbAllLines, &QCheckBox::clicked, this, &TTimeTableSheet::cbAllLinesClick);
  connect(clbLines, &QListWidget::itemChanged, this, &TTimeTableSheet::clbLinesClickCheck);
  connect(cbTimeLimit, &QCheckBox::toggled, this, &TTimeTableSheet::cbTimeLimitClick);
  connect(cbTimeLimit2, &QCheckBox::toggled, this, &TTimeTableSheet::cbTimeLimitClick);
  // editingFinished waits until the user is done, so a half typed date is not corrected. The
  // handlers' own setDate and setTime do not send it, so they cannot call themselves.
  connect(DatePicker1, &QDateEdit::editingFinished, this, &TTimeTableSheet::DatePicker1CloseUp);
  connect(DatePicker2, &QDateEdit::editingFinished, this, &TTimeTableSheet::DatePicker1CloseUp);
  connect(TimePicker1, &QTimeEdit::editingFinished, this, &TTimeTableSheet::TimePicker1Change);
  connect(TimePicker2, &QTimeEdit::editingFinished, this, &TTimeTableSheet::TimePicker1Change);
  connect(cbRepDelivery, &QCheckBox::toggled, this, &TTimeTableSheet::cbRepDeliveryClick);
  connect(rbPrior, &QRadioButton::toggled, this, &TTimeTableSheet::rbDefaultPriorClick);
  for (QSlider* bar : {tbStartPrior, tbMinPrior, tbStepPrior})
    connect(bar, &QSlider::valueChanged, this, &TTimeTableSheet::tbStartPriorChange);
  connect(cbRecAnswer, &QCheckBox::toggled, seRecTime2, &QWidget::setEnabled);
  rbGraphik->setChecked(true);
  rbGraphikClick();
  rbPrior->setChecked(true);
  // The start is set first, because every change of a bar runs PriorityBounds on the minimum and
  // the step against the current start.
  tbStartPrior->setValue(8);
  tbMinPrior->setValue(0);
  tbStepPrior->setValue(1);
  // The two check boxes start unticked and have sent no signal yet, so their handlers are called
  // by hand to disable the controls that depend on them.
  cbTimeLimitClick();
  cbRepDeliveryClick();
  rbDefaultPriorClick();
  tbStartPriorChange();
}

void TTimeTableSheet::SetLanguageTexts() {
  gbInt->setTitle(kx::LangText("График доставки сообщения", "csdGbInt", lsMovraFax));
  rbDefault->setText(kx::LangText("Как указано в справочнике", "csdAsInBook", lsMovraFax));
  rbGraphik->setText(kx::LangText("Другой", "csdOther", lsMovraFax));
  gbTimeLimit->setTitle(kx::LangText("Сроки доставки сообщения", "csdGbTimeLimit", lsMovraFax));
  cbTimeLimit->setText(kx::LangText("Не ранее", "csdTimeLimit", lsMovraFax));
  cbTimeLimit2->setText(kx::LangText("Не позже", "csdTimeLimit2", lsMovraFax));
  gbRepDelivery->setTitle(kx::LangText("Повторная доставка", "csdGbRepDelivery", lsMovraFax));
  cbRepDelivery->setText(kx::LangText("Повторить доставку", "csdRepDelivery", lsMovraFax));
  lbTimes->setText(kx::LangText("раз", "csdTimes", lsMovraFax));
  lbAfter->setText(kx::LangText("не ранее чем через", "csdNotBefore", lsMovraFax));
  lbHours->setText(kx::LangText("часов", "csdHours", lsMovraFax));
  lbMinutes->setText(kx::LangText("минут", "csdMinutes", lsMovraFax));
  gbPrior->setTitle(kx::LangText("Приоритет", "csdPrior", lsMovraFax));
  // These two captions are copied from the graph's radio buttons, so they must come after the
  // lines that set those.
  rbDefaultPrior->setText(rbDefault->text());
  rbPrior->setText(rbGraphik->text());
  lbStartPrior->setText(kx::LangText("Начальный", "csdStartPrior", lsMovraFax));
  lbMinPrior->setText(kx::LangText("Минимальный", "csdMinPrior", lsMovraFax));
  lbStepPrior->setText(kx::LangText("Шаг снижения приоритета", "csdStepPrior", lsMovraFax));
  gbRecAnswer->setTitle(kx::LangText("Запись ответа", "csdGbRecAnswer", lsMovraFax));
  cbRecAnswer->setText(kx::LangText("Записывать ответ", "cpdRecAnswer", lsMovraFax));
  lbRecTime->setText(kx::LangText("Время записи ответа, с", "csdRecTime", lsMovraFax));
  const QString setup = kx::LangText("Настроить", "cSetupC", kx::lsCommon);
  btnTTSEtup->setText(setup);
  btnSchSetup->setText(setup);
  gbSchedPar->setTitle(kx::LangText("Параметры по умолчанию", "csdGbSchedPar", lsMovraFax));
  gbLines->setTitle(kx::LangText("Использовать линии", "csdGbLines", lsMovraFax));
  cbAllLines->setText(kx::LangText("любую", "csdAnyLine", lsMovraFax));
  lbReplace->setText(kx::LangText("Использовать ассоциированный файл из справочника вместо вступительной реплики",
                                   "csdReplace", lsMovraFax));
}

// Makes a click on lbReplace act like one on its box. While the box is disabled the event passes
// on untouched, so the caption cannot change a setting that is not on offer.
bool TTimeTableSheet::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lbReplace && event->type() == QEvent::MouseButtonRelease && cbReplace->isEnabled()) {
    cbReplace->toggle();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// Refills the graph list and selects the remembered name. A name no longer in the list falls back
// to entry 0, and an empty list to -1. With an empty remembered name the selection stays as
// WT_FillGraph left it.
void TTimeTableSheet::FillDeliveryGraphs() {
  WT_FillGraph(cbGraph);
  const QString remembered = QString::fromStdString(kx::ReadIniString(
      "History", "LastGraphName", kx::GetLangConst("Круглосуточный", "csdAllways", lsMovraFax)));
  if (!remembered.isEmpty()) {
    const int index = cbGraph->findText(remembered);
    cbGraph->setCurrentIndex(index >= 0 ? index : cbGraph->count() > 0 ? 0 : -1);
  }
  // setCurrentIndex does not send activated, so the combo and the setup button are brought up to
  // date here.
  rbGraphikClick();
}

void TTimeTableSheet::rbGraphikClick() {
  // Without graphs there is nothing to choose or to edit.
  cbGraph->setEnabled(rbGraphik->isChecked() && cbGraph->count() > 0);
  cbGraphClick();
}

// The first graph cannot be edited, and an empty list has index -1, so the button works from the
// second entry on.
void TTimeTableSheet::cbGraphClick() { btnTTSEtup->setEnabled(cbGraph->currentIndex() > 0); }

void TTimeTableSheet::btnTTSEtupClick() {
  // Kept before the editor runs, since the refill below empties the combo and selects by the
  // remembered name instead.
  const int index = cbGraph->currentIndex();
  // The entry's data, not its row, tells the editor which graph to open; -1 stands for no
  // selection. When the editor answers false the list is left as it is.
  if (!WT_EditTimeTable(window(), index >= 0 ? cbGraph->currentData().toInt() : -1)) return;
  FillDeliveryGraphs();
  // If the list became shorter, the old row may be gone: row 3 of a list that now has 3 entries
  // fails the test, and the selection made by the refill stays.
  if (index < cbGraph->count()) cbGraph->setCurrentIndex(index);
  cbGraphClick();
}

void TTimeTableSheet::FillLines(int lineCount) {
  // Ticking an item sends itemChanged, which would run clbLinesClickCheck for every line while the
  // list is still being filled.
  const QSignalBlocker blocker(clbLines);
  clbLines->clear();
  const QString line = kx::LangText("Линия", "csdLine", lsMovraFax);
  for (int n = 1; n <= lineCount; ++n) {
    auto* item = new QListWidgetItem(line + " " + QString::number(n), clbLines);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
  }
  cbAllLines->setChecked(true);
  // Set by hand, because setChecked above does not reach cbAllLinesClick, which otherwise couples
  // the list to the box.
  clbLines->setEnabled(false);
}

// All lines are ticked whichever way the box goes. When it is cleared the user therefore starts
// from the full set and takes lines out.
void TTimeTableSheet::cbAllLinesClick() {
  const QSignalBlocker blocker(clbLines);
  clbLines->setEnabled(!cbAllLines->isChecked());
  for (int k = 0; k < clbLines->count(); ++k) clbLines->item(k)->setCheckState(Qt::Checked);
}

void TTimeTableSheet::clbLinesClickCheck(QListWidgetItem*) {
  for (int k = 0; k < clbLines->count(); ++k)
    if (clbLines->item(k)->checkState() == Qt::Checked) return;
  // At least one line stays ticked.
  if (clbLines->count() > 0) {
    // With three lines and only the third ticked, clearing the third ticks the first. The blocker
    // keeps that tick from calling this handler again.
    const QSignalBlocker blocker(clbLines);
    clbLines->item(0)->setCheckState(Qt::Checked);
  }
}

// Prepares the sheet for showing. The dates and times start afresh, so limits entered earlier are
// replaced: shown at 14:20, the sheet offers 14:20 today to 14:20 tomorrow. The clock is read
// once, so both ends come from the same moment.
void TTimeTableSheet::TimeTableSheetShow(bool fromPhonebook) {
  const QDateTime now = QDateTime::currentDateTime();
  DatePicker1->setDate(now.date());
  TimePicker1->setTime(now.time());
  DatePicker2->setDate(now.date().addDays(1));
  TimePicker2->setTime(now.time());
  // The two options that follow the phone book need recipients taken from it. Without them a
  // checked one gives way to its partner, whose toggled signal refreshes the dependent controls.
  // Coming back with phone book recipients only enables the options again and does not select
  // them.
  for (auto [inBook, other] : {std::pair{rbDefault, rbGraphik}, std::pair{rbDefaultPrior, rbPrior}}) {
    inBook->setEnabled(fromPhonebook);
    if (!fromPhonebook && inBook->isChecked()) other->setChecked(true);
  }
  // Disabling the box does not clear its tick, which is why Choice tests isEnabled as well.
  cbReplace->setEnabled(fromPhonebook);
  lbReplace->setEnabled(fromPhonebook);
  // The constructor only connects this field to its box, so the first state has to be set here.
  seRecTime2->setEnabled(cbRecAnswer->isChecked());
  cbPostponed->hide();
}

// The earliest date is corrected against today first, because the rule for the latest date then
// reads the corrected value from DatePicker1.
void TTimeTableSheet::DatePicker1CloseUp() {
  DatePicker1->setDate(EarliestDateRule(DatePicker1->date(), QDate::currentDate()));
  DatePicker2->setDate(LatestDateRule(DatePicker1->date(), DatePicker2->date()));
}

// Only the latest time is adjusted. The rule is given both dates too, since whether two times
// conflict depends on the days they fall on.
void TTimeTableSheet::TimePicker1Change() {
  TimePicker2->setTime(LatestTimeRule(DatePicker1->date(), TimePicker1->time(), DatePicker2->date(), TimePicker2->time()));
}

// Serves both check boxes and sets both rows each time, so it need not know which one changed.
void TTimeTableSheet::cbTimeLimitClick() {
  DatePicker1->setEnabled(cbTimeLimit->isChecked());
  TimePicker1->setEnabled(cbTimeLimit->isChecked());
  DatePicker2->setEnabled(cbTimeLimit2->isChecked());
  TimePicker2->setEnabled(cbTimeLimit2->isChecked());
}

void TTimeTableSheet::cbRepDeliveryClick() {
  for (QWidget* widget : std::initializer_list<QWidget*>{seMaxOkAtt, lbTimes, lbAfter, seHours, lbHours, seMinutes,
                                                        lbMinutes})
    widget->setEnabled(cbRepDelivery->isChecked());
}

void TTimeTableSheet::rbDefaultPriorClick() {
  // All three bars belong to the job's own priority: the minimum and the step are the user's to set
  // as much as the start.
  for (QWidget* widget : std::initializer_list<QWidget*>{lbStartPrior, tbStartPrior, lbStartPriorVal, lbMinPrior,
                                                        tbMinPrior, lbMinPriorVal, lbStepPrior, tbStepPrior,
                                                        lbStepPriorVal})
    widget->setEnabled(rbPrior->isChecked());
}

// Runs for all three bars. PriorityBounds fits the minimum and the step to the start, working on
// local copies, and only the finished values go back to the bars and labels.
void TTimeTableSheet::tbStartPriorChange() {
  // The setValue calls below send valueChanged and would enter this handler again with one bar
  // written and the other still old; the flag turns those calls away.
  if (adjusting_) return;
  adjusting_ = true;
  int minimum = tbMinPrior->value(), step = tbStepPrior->value();
  PriorityBounds(tbStartPrior->value(), minimum, step);
  tbMinPrior->setValue(minimum);
  tbStepPrior->setValue(step);
  lbStartPriorVal->setNum(tbStartPrior->value());
  lbMinPriorVal->setNum(minimum);
  lbStepPriorVal->setNum(step);
  adjusting_ = false;
}

// Copies every control, including those switched off: the dates are filled even when earliestOn
// and latestOn are false, and the priorities even when bookPriority is true. A reader must look at
// the flags first.
TScheduleChoice TTimeTableSheet::Choice() const {
  TScheduleChoice choice;
  choice.earliestOn = cbTimeLimit->isChecked();
  choice.latestOn = cbTimeLimit2->isChecked();
  choice.earliest = QDateTime(DatePicker1->date(), TimePicker1->time());
  choice.latest = QDateTime(DatePicker2->date(), TimePicker2->time());
  choice.repeat = cbRepDelivery->isChecked();
  choice.repeats = seMaxOkAtt->value();
  choice.hours = seHours->value();
  choice.minutes = seMinutes->value();
  choice.startPriority = tbStartPrior->value();
  choice.minPriority = tbMinPrior->value();
  choice.priorityStep = tbStepPrior->value();
  choice.recordAnswer = cbRecAnswer->isChecked();
  choice.answerSeconds = seRecTime2->value();
  // An empty combo gives an invalid QVariant, which converts to 0, and a negative value is raised
  // to 0. The result is thus kBookTimeTable or a number not below 0.
  choice.timeTable = rbDefault->isChecked() ? kBookTimeTable : std::max(0, cbGraph->currentData().toInt());
  choice.bookPriority = rbDefaultPrior->isEnabled() && rbDefaultPrior->isChecked();
  // A tick left from an earlier showing with phone book recipients does not count while the box is
  // disabled.
  choice.replaceGreeting = cbReplace->isEnabled() && cbReplace->isChecked();
  choice.lines = GetJobLines();
  return choice;
}

}  // namespace movrafax
