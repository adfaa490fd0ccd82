/*
 * Shows and edits the limits by which ring types are told apart, draws them as diagrams and
 * compares them with the cadence of the last ring. Prepare loads the stored values and has to run
 * before the dialog is shown; a timer then watches the line record for a new ring. The edit fields
 * and min_/max_ are two copies: ReadTables brings the fields into the tables, ShowTables goes the
 * other way, and recognition and diagrams look only at the tables. Nothing reaches the settings
 * file before Save, which OK and Apply both call.
 */
#include "movrafax/settings/pages/ring_cadence_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <cstring>
#include <functional>

#include "client/common/lang_sections.h"
#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "shared_records/line_record.h"
#include "movrafax/main_texts.h"
#include "movrafax/settings/pages/line_page.h"
#include "movrafax/settings/settings_batch.h"
#include "movrafax/state_records.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

// A cadence drawn as raised bursts over a baseline, 10 pixels to the 100 ms.
class TCadenceDiagram : public QWidget {
 public:
  // The values are fetched through the callback at each paint, so a diagram follows its table once
  // update() is called; a null pointer leaves it blank.
  TCadenceDiagram(std::function<const uint8_t*()> values, QWidget* parent) : QWidget(parent), values_(std::move(values)) {
    setMinimumSize(260, 28);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const uint8_t* v = values_();
    if (!v) return;
    QPainter p(this);
    p.setPen(QPen(Qt::gray, 1));
    const int y = height() - 1;
    const int font = p.fontMetrics().height();
    p.drawLine(0, y, 10, y);
    int x = 10;
    if (v[0] == 0) {
      p.drawLine(x, y, width(), y);
      return;
    }
    // Values go in pairs of burst and pause. 4,2,4 gives a burst from x 10 to 50, a pause to 70, a
    // burst to 110 and then, as the next pause is 0, the baseline to the right edge.
    for (int i = 0; i < 8 && v[i] != 0; i += 2) {
      const int burst = v[i];
      p.drawText(x + 2, y - font + p.fontMetrics().ascent(), QString::number(burst));
      p.drawLine(x, y, x, 0);
      p.drawLine(x, 0, x + burst * 10, 0);
      p.drawLine(x + burst * 10, 0, x + burst * 10, y);
      x += burst * 10;
      const int pause = i + 1 < 8 ? v[i + 1] : 0;
      if (pause > 0) {
        p.drawText(x + 2, y - font - 1 + p.fontMetrics().ascent(), QString::number(pause));
        p.drawLine(x, y, x + pause * 10, y);
        x += pause * 10;
      } else {
        p.drawLine(x, y, width(), y);
        break;
      }
    }
  }

 private:
  std::function<const uint8_t*()> values_;
};

QString L(const char* text, const char* key, int section) { return PageText(text, key, section); }

}  // namespace

TDrOnOffDlg::TDrOnOffDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("DrOnOffDlg");
  auto* outer = new QVBoxLayout(this);
  GroupBox5 = new QGroupBox(this);
  GroupBox5->setObjectName("GroupBox5");
  auto* last = new QVBoxLayout(GroupBox5);
  // Without a line record and with no ring yet the box stays blank; with a record but no ring the
  // diagram draws a flat baseline.
  PaintBox9 = new TCadenceDiagram([this]() -> const uint8_t* { return CurrentLineRecord || last_[0] ? last_.data() : nullptr; },
                                  GroupBox5);
  PaintBox9->setObjectName("PaintBox9");
  last->addWidget(PaintBox9);
  lbRingType = new QLabel(GroupBox5);
  lbRingType->setObjectName("lbRingType");
  last->addWidget(lbRingType);
  auto* choice = new QHBoxLayout;
  lbDefRingType = new QLabel(GroupBox5);
  lbDefRingType->setObjectName("lbDefRingType");
  cbRingType = new QComboBox(GroupBox5);
  cbRingType->setObjectName("cbRingType");
  SetDronParBtn = new QPushButton(GroupBox5);
  SetDronParBtn->setObjectName("SetDronParBtn");
  choice->addWidget(lbDefRingType);
  choice->addWidget(cbRingType);
  choice->addWidget(SetDronParBtn);
  choice->addStretch(1);
  last->addLayout(choice);
  outer->addWidget(GroupBox5);

  for (int t = 1; t <= 4; ++t) {
    auto* group = new QGroupBox(this);
    group->setObjectName(QString("GroupBox%1").arg(t));
    auto* grid = new QGridLayout(group);
    for (int side = 0; side < 2; ++side) {
      TCadenceTable* table = side ? &max_ : &min_;
      auto* diagram = new TCadenceDiagram([table, t] { return (*table)[t - 1].data(); }, group);
      diagram->setObjectName(QString("PaintBox%1").arg(side ? 10 + t : t));
      grid->addWidget(diagram, side, 0);
      diagrams_.push_back(diagram);
      for (int k = 0; k < CadenceValues(t); ++k) {
        // The tag codes side, type and value: minimum fields get 10 to 44, maximum fields 50 to
        // 84, so 50 parts the two. The third maximum of type 3 is 30 + 2 + 40 = 72; ShowTables and
        // ReadTables take off the 40 and read 32 as row 2, column 2.
        const int tag = 10 * t + k + (side ? 40 : 0);
        auto* edit = new QLineEdit(group);
        edit->setObjectName(QString("ed%1").arg(tag));
        // A field can still be left empty under this validator, which is one reason why ReadTables
        // tests the text again.
        edit->setValidator(new QIntValidator(0, 255, edit));
        edit->setMaximumWidth(40);
        grid->addWidget(edit, side, k + 1);
        edits_.push_back({tag, edit});
      }
    }
    outer->addWidget(group);
  }
  auto* pause = new QHBoxLayout;
  auto* pauseLabel = new QLabel(this);
  pauseLabel->setObjectName("lbMinRingPause");
  seMinRingPause = new QSpinBox(this);
  seMinRingPause->setObjectName("seMinRingPause");
  // Milliseconds here, units of 100 ms in the settings: the default 13 shows as 1300.
  seMinRingPause->setRange(0, 10000);
  seMinRingPause->setSingleStep(100);
  auto* pauseUnit = new QLabel(this);
  pauseUnit->setObjectName("lbMinRingPause2");
  pause->addWidget(pauseLabel);
  pause->addWidget(seMinRingPause);
  pause->addWidget(pauseUnit);
  pause->addStretch(1);
  outer->addLayout(pause);
  auto* buttons = new QHBoxLayout;
  auto* defaults = new QPushButton(this);
  defaults->setObjectName("DefaultBtn");
  buttons->addWidget(defaults);
  buttons->addStretch(1);
  auto* ok = new QPushButton(this);
  ok->setObjectName("OKBtn");
  ok->setDefault(true);
  auto* cancel = new QPushButton(this);
  cancel->setObjectName("CancelBtn");
  auto* apply = new QPushButton(this);
  apply->setObjectName("ApplyBtn");
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addWidget(apply);
  outer->addLayout(buttons);
  // A failed save keeps the dialog open, so the entries are not lost.
  connect(ok, &QPushButton::clicked, this, [this] {
    if (Save()) accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(apply, &QPushButton::clicked, this, [this] { ApplyBtnClick(); });
  connect(defaults, &QPushButton::clicked, this, [this] { DefaultBtnClick(); });
  connect(SetDronParBtn, &QPushButton::clicked, this, [this] { SetDronParBtnClick(); });
  Timer1 = new QTimer(this);
  Timer1->setInterval(55);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  // FormCreate finds controls by object name, so it runs after all of them are created and named.
  FormCreate();
}

QString TDrOnOffDlg::TypeName(int type) {
  // The captions of the type boxes of the ring distinction page.
  if (type < 1 || type > 4) return {};
  return QString::fromStdString(WT_RingTypeName(type));
}

void TDrOnOffDlg::FormCreate() {
  setWindowTitle(L("Настройка параметров звонка (DRON/DROF)", "cdrSetup", lsMovraFax));
  GroupBox5->setTitle(L("Последний звонок", "cdrLastRing", lsMovraFax));
  for (int t = 1; t <= 4; ++t) findChild<QGroupBox*>(QString("GroupBox%1").arg(t))->setTitle(TypeName(t));
  SetDronParBtn->setText(L("Сохранить", "cSave", lsCommon));
  findChild<QLabel*>("lbMinRingPause")->setText(L("Минимальная пауза между звонками", "cdrMinPause", lsMovraFax));
  findChild<QLabel*>("lbMinRingPause2")->setText(L("мс", "cMs", lsCommon));
  findChild<QPushButton*>("DefaultBtn")->setText(L("Восстановить настройки по умолчанию", "cSetDef", lsMovraFax));
  findChild<QPushButton*>("OKBtn")->setText(L("OK", "cOK", lsCommon));
  findChild<QPushButton*>("CancelBtn")->setText(L("Отмена", "cCancel", lsCommon));
  findChild<QPushButton*>("ApplyBtn")->setText(L("Применить", "cApply", lsCommon));
  lbRingType->clear();
  lbDefRingType->clear();
  // The choice of a type stays hidden until RecognizeLastRing meets a ring that fits none.
  SetDronParBtn->hide();
  cbRingType->hide();
}

// The texts are kept as read, since Save passes them as the old values. Recognition comes after
// the tables and last_ are filled, because it compares the two.
void TDrOnOffDlg::Prepare() {
  loadedMin_ = kx::ReadIniString("MovraDrv", "MinDronDrof", kDefaultMinDronDrof);
  loadedMax_ = kx::ReadIniString("MovraDrv", "MaxDronDrof", kDefaultMaxDronDrof);
  loadedPause_ = kx::ReadIniInteger("MovraDrv", "DRRingsPause", kDefaultRingPause);
  min_ = ParseCadenceTable(loadedMin_);
  max_ = ParseCadenceTable(loadedMax_);
  ShowTables();
  seMinRingPause->setValue(loadedPause_ * 100);
  if (CurrentLineRecord) std::memcpy(last_.data(), RingCadenceBytes(CurrentLineRecord), last_.size());
  RecognizeLastRing();
  Timer1->start();
}

// True only for OK with a successful save; Cancel gives false even if Apply has stored values
// before.
bool TDrOnOffDlg::Execute() {
  Prepare();
  return exec() == QDialog::Accepted;
}

// Text typed but not yet read is overwritten here, so a caller that wants to keep it runs
// ReadTables first.
void TDrOnOffDlg::ShowTables() {
  for (auto [tag, edit] : edits_) {
    const TCadenceTable& table = tag < 50 ? min_ : max_;
    const int v = tag < 50 ? tag : tag - 40;
    edit->setText(QString::number(table[v / 10 - 1][v % 10]));
  }
  for (QWidget* diagram : diagrams_) diagram->update();
}

void TDrOnOffDlg::ReadTables() {
  for (auto [tag, edit] : edits_) {
    TCadenceTable& table = tag < 50 ? min_ : max_;
    const int v = tag < 50 ? tag : tag - 40;
    bool ok = false;
    const int value = edit->text().toInt(&ok);
    // Text that is no number leaves the value as it was.
    if (ok && value >= 0 && value <= 255) table[v / 10 - 1][v % 10] = static_cast<uint8_t>(value);
  }
}

void TDrOnOffDlg::SetLastCadence(const TCadence& ring) {
  last_ = ring;
  PaintBox9->update();
  RecognizeLastRing();
}

void TDrOnOffDlg::Timer1Timer() {
  if (!CurrentLineRecord) return;
  TCadence now{};
  std::memcpy(now.data(), RingCadenceBytes(CurrentLineRecord), now.size());
  // Only a changed cadence counts, so a second ring with the same 8 values changes nothing, and
  // the user's pick in cbRingType is not reset at every tick.
  if (now != last_) SetLastCadence(now);
}

void TDrOnOffDlg::RecognizeLastRing() {
  const TRingRecognition r = RecognizeRing(last_, min_, max_);
  cbRingType->clear();
  lbDefRingType->clear();
  const bool choose = r.kind == TRingRecognition::kNoMatch;
  switch (r.kind) {
    case TRingRecognition::kNone: lbRingType->clear(); break;
    case TRingRecognition::kWrongType: lbRingType->setText(L("Неверный тип звонка", "cdrRingType3", lsMovraFax)); break;
    case TRingRecognition::kMatch:
      lbRingType->setText(L("Диаграмма входящего звонка соответствует звонку \"%s\"", "cdrRingType1", lsMovraFax)
                              .replace("%s", TypeName(r.type)));
      break;
    case TRingRecognition::kNoMatch:
      lbRingType->setText(L("Диаграмма входящего звонка не соответствует ни одному из типов звонков", "cdrRingType2", lsMovraFax));
      lbDefRingType->setText(L("Распознавать этот звонок как звонок", "cdrDefRingType", lsMovraFax));
      // The type goes along as item data for SetDronParBtnClick: with types 3 and 4 offered, row 0
      // means type 3.
      for (int type : r.candidates) cbRingType->addItem(TypeName(type), type);
      cbRingType->setCurrentIndex(0);
      break;
  }
  cbRingType->setVisible(choose);
  SetDronParBtn->setVisible(choose);
}

// ReadTables runs first, otherwise ShowTables would overwrite typed limits. After the widening the
// ring fits the chosen type, so recognition reports a match and hides the choice. The new limits
// are in memory only until Save.
void TDrOnOffDlg::SetDronParBtnClick() {
  if (cbRingType->currentIndex() < 0) return;
  ReadTables();
  WidenToRing(cbRingType->currentData().toInt(), last_, min_, max_);
  ShowTables();
  RecognizeLastRing();
}

// Changes the tables and fields alone; the stored limits stay until OK or Apply, and Cancel drops
// the defaults.
void TDrOnOffDlg::DefaultBtnClick() {
  min_ = ParseCadenceTable(kDefaultMinDronDrof);
  max_ = ParseCadenceTable(kDefaultMaxDronDrof);
  ShowTables();
  seMinRingPause->setValue(kDefaultRingPause * 100);
  RecognizeLastRing();
}

bool TDrOnOffDlg::Save() {
  ReadTables();
  TSettingsBatch batch;
  // The engine reads the pause under the name DRRingsPause.
  batch.Text("MovraDrv", "MinDronDrof", loadedMin_, CadenceTableText(min_));
  batch.Text("MovraDrv", "MaxDronDrof", loadedMax_, CadenceTableText(max_));
  // Whole division: 1350 typed in the field is stored as 13.
  batch.Int("MovraDrv", "DRRingsPause", loadedPause_, seMinRingPause->value() / 100);
  int error = 0;
  // On failure the loaded values keep the old state, so another try passes the right old values to
  // its batch.
  if (!batch.Commit(SettingsFileName(), &error)) {
    kx::ShowErrorMsg(std::string("Error in \"TDrOnOffDlg\": ") + std::strerror(error));
    return false;
  }
  // The baseline becomes the text just written, which has no blanks after the commas even where
  // the loaded text had them.
  loadedMin_ = CadenceTableText(min_);
  loadedMax_ = CadenceTableText(max_);
  loadedPause_ = seMinRingPause->value() / 100;
  return true;
}

// Save reads the fields before it writes, so diagrams and recognition are brought up to date even
// when the write fails.
bool TDrOnOffDlg::ApplyBtnClick() {
  const bool saved = Save();
  for (QWidget* diagram : diagrams_) diagram->update();
  RecognizeLastRing();
  return saved;
}

}  // namespace movrafax
