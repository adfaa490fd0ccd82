/*
 * Edits a line's sound switch, a bit mask of the events that sound, and one sound file per event.
 * The event number ties them together, not the row: list and box items carry it as data, and the
 * mask bit and array index are the number less one. LoadPage keeps the raw stored keys apart from
 * the files really in use. Edits go to files_, SavePage passes them beside the raw keys, and
 * PageSaved copies the stored state into the running program's settings.
 */
#include "movrafax/settings/pages/page_sounds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "client/common/lang_qt.h"
#include "client/common/lang_sections.h"
#include "client/common/main_ini.h"
#include "movrafax/file_choice.h"
#include "movrafax/line_settings.h"
#include "movrafax/program_settings.h"
#include "movrafax/settings/param_dialog.h"
#include "movrafax/state_records.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

constexpr int kSoundFileKind = 5;
// The item's event number.
constexpr int kEventRole = Qt::UserRole;

const TControlText kTexts[] = {
    {"cbAllowBeep", "Звуковое сопровождение событий", "cpdAllowBeep", lsMovraFax},
    {"lbSound", "Событие", "cSoundName", lsMovraFax},
    {"lbSoundFile", "Звуковой файл", "cSoundFile", lsMovraFax},
};

std::string SoundKey(int event) { return "Sound" + std::to_string(event); }

// The text of an event in the list and the event box.
QString EventText(int event) {
  switch (event) {
    case 1: return kx::LangText("Запуск программы", "cSound1", lsMovraFax);
    case 2: return kx::LangText("Завершение программы", "cSound2", lsMovraFax);
    case 3: return kx::LangText("Ошибка", "cSound3", lsMovraFax);
    case 4: return kx::LangText("Начало каждого часа", "cSound4", lsMovraFax);
    case 5: return kx::LangText("Нажатие кнопки", "cSound5", lsMovraFax);
    case 6: return kx::LangText("Предупреждение", "cSound6", lsMovraFax);
    // Events 7 and 8 share one text with a %s slot for the button's caption, so a translation has
    // to keep the %s.
    case 7: return kx::LangText("Кнопка \"%s\"", "cSound7", lsMovraFax).replace("%s", kx::LangText("OK", "cOk", lsCommon));
    case 8: return kx::LangText("Кнопка \"%s\"", "cSound7", lsMovraFax).replace("%s", kx::LangText("Отмена", "cCancel", lsCommon));
    case 9: return kx::LangText("Инициализация модема", "cSound9", lsMovraFax);
    case 10: return kx::LangText("Набор номера", "cSound10", lsMovraFax);
    case 11: return kx::LangText("Ожидание ответа факса", "cSound11", lsMovraFax);
    case 12: return kx::LangText("Обнаружен ответ факса", "cSound12", lsMovraFax);
    case 13: return kx::LangText("Определение скорости обмена", "cSound13", lsMovraFax);
    case 14: return kx::LangText("Начало передачи страницы", "cSound14", lsMovraFax);
    case 15: return kx::LangText("Завершение передачи страницы", "cSound15", lsMovraFax);
    case 16: return kx::LangText("Разъединение", "cSound16", lsMovraFax);
    case 17: return kx::LangText("Ответ модема", "cSound17", lsMovraFax);
    case 18: return kx::LangText("Начало приема страницы", "cSound18", lsMovraFax);
    case 19: return kx::LangText("Запрос следующей страницы", "cSound19", lsMovraFax);
    case 20:
      return kx::LangText("Закрытие окна \"%s\"", "cSound20", lsMovraFax).replace("%s", kx::LangText("О программе", "cAbout", lsCommon));
    case 21: return kx::LangText("Успешное завершение сеанса", "cSound21", lsMovraFax);
    case 22: return kx::LangText("Появление мигающей кнопки \"Stop\"", "cSound22", lsMovraFax);
    case 23: return kx::LangText("Передано/принято 50 строк документа", "cSound23", lsMovraFax);
    // Key and event number differ here: 24 uses cSound25 and 25 uses cPageAON2, so the keys cannot
    // be built from the number.
    case 24: return kx::LangText("Входящие звонки", "cSound25", lsMovraFax);
    case 25: return kx::LangText("Имитация сигнала вызова", "cPageAON2", lsMovraFax);
    case 26: return kx::LangText("Обнаружен голосовой ответ", "cSound26", lsMovraFax);
  }
  return {};
}

}  // namespace

TPageSounds::TPageSounds(QWidget* parent) : TSettingsPage("shSnd0", parent) {
  auto* outer = new QVBoxLayout(this);
  cbAllowBeep = Add<QCheckBox>(outer, "cbAllowBeep");
  CheckListBox1 = Add<QListWidget>(outer, "CheckListBox1");
  // The items stay without text until DefNames, which finds each event by the number stored here.
  for (int event : kSoundEventOrder) {
    auto* item = new QListWidgetItem(CheckListBox1);
    item->setData(kEventRole, event);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  Add<QLabel>(outer, "lbSound");
  cbSound = Add<QComboBox>(outer, "cbSound");
  // Filled in the same order as the list, because DefNames uses one row index for both.
  for (int event : kSoundEventOrder) cbSound->addItem(QString(), event);
  Add<QLabel>(outer, "lbSoundFile");
  auto* row = new QHBoxLayout;
  edSound = new QLineEdit(this);
  edSound->setObjectName("edSound");
  // Read-only, so a new file gets in only through the file choice of btnSoundClick.
  edSound->setReadOnly(true);
  edSound->setEnabled(false);
  btnSound = new QToolButton(this);
  btnSound->setObjectName("btnSound");
  btnSound->setText("...");
  row->addWidget(edSound, 1);
  row->addWidget(btnSound);
  outer->addLayout(row);
  outer->setStretch(1, 1);

  connect(cbAllowBeep, &QCheckBox::toggled, this, [this] { UpdateListEnabled(); });
  // activated fires for the user's choice and not for changes made in code, so LoadPage calls
  // cbSoundClick itself.
  connect(cbSound, &QComboBox::activated, this, [this] { cbSoundClick(); });
  connect(btnSound, &QToolButton::clicked, this, [this] { btnSoundClick(); });
  connect(CheckListBox1, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { CheckListBox1DblClick(CheckListBox1->row(item)); });
}

void TPageSounds::DefNames() {
  ApplyTexts(kTexts);
  for (int i = 0; i < CheckListBox1->count(); ++i) {
    const int event = CheckListBox1->item(i)->data(kEventRole).toInt();
    CheckListBox1->item(i)->setText(EventText(event));
    cbSound->setItemText(i, EventText(event));
  }
}

void TPageSounds::LoadPage() {
  loaded_.BeepAfterSend = kx::ReadIniBool(WT_SendSection(), "BeepAfterSend", true);
  loaded_.SoundMask = Settings.EventSoundMask;
  for (int event = 1; event <= kx::kEventSoundCount; ++event) {
    // With an empty key storedFiles_ holds an empty text while loaded_.Files holds the fallback,
    // so the next save passes the two as old and new value though the user changed nothing.
    storedFiles_[event - 1] = kx::ReadIniString("Sounds", SoundKey(event), "");
    // An empty key or a file no longer there falls back to the event's own sound.
    loaded_.Files[event - 1] = kx::GetEventSoundFile(event);
  }
  files_ = loaded_.Files;
  cbAllowBeep->setChecked(loaded_.BeepAfterSend);
  for (int i = 0; i < CheckListBox1->count(); ++i) {
    const int event = CheckListBox1->item(i)->data(kEventRole).toInt();
    // Bit event - 1 belongs to the event: number 20 stands in row 8 of the list, counted from 0,
    // but is read from bit 19.
    CheckListBox1->item(i)->setCheckState((loaded_.SoundMask >> (event - 1)) & 1 ? Qt::Checked : Qt::Unchecked);
  }
  UpdateListEnabled();
  // The box has its first item current from the start, so the first load already shows a file;
  // later loads refresh the field for the event chosen.
  if (cbSound->currentIndex() >= 0) cbSoundClick();
}

// The mask is built anew from the list, so bits above 25 in the loaded value are dropped. With
// events 1 and 20 checked it is 0x1 | 0x80000 = 0x80001. Items of a disabled list count too, so
// switching the sound off keeps the choice of events.
TSounds TPageSounds::ControlValues() const {
  TSounds v;
  v.BeepAfterSend = cbAllowBeep->isChecked();
  v.SoundMask = 0;
  for (int i = 0; i < CheckListBox1->count(); ++i)
    if (CheckListBox1->item(i)->checkState() == Qt::Checked)
      v.SoundMask |= int32_t{1} << (CheckListBox1->item(i)->data(kEventRole).toInt() - 1);
  v.Files = files_;
  return v;
}

bool TPageSounds::SavePage(TSettingsBatch& batch) {
  const TSounds v = ControlValues();
  batch.Bool(WT_SendSection(), "BeepAfterSend", loaded_.BeepAfterSend, v.BeepAfterSend);
  batch.Int("History", "SoundMask", loaded_.SoundMask, v.SoundMask);
  for (int event = 1; event <= kx::kEventSoundCount; ++event)
    batch.Text("Sounds", SoundKey(event), storedFiles_[event - 1], v.Files[event - 1]);
  return true;
}

void TPageSounds::PageSaved() {
  // The stored state becomes the new baseline, raw keys included, so another save starts from what
  // the file now holds.
  loaded_ = ControlValues();
  storedFiles_ = loaded_.Files;
  // The main program writes the mask from its model.
  Settings.EventSoundMask = loaded_.SoundMask;
  // kx keeps its own mask and its own line block beside those of movrafax, so both pairs are set
  // here to keep them equal.
  kx::EventSoundMask = static_cast<uint32_t>(loaded_.SoundMask);
  CurrentLineBlock.BeepAfterSend = loaded_.BeepAfterSend;
  kx::CurrentLineBlock.eventSounds = loaded_.BeepAfterSend;
}

// Only the list follows the switch; the event box and the file choice stay usable with the sound
// off.
void TPageSounds::UpdateListEnabled() { CheckListBox1->setEnabled(cbAllowBeep->isChecked()); }

void TPageSounds::cbSoundClick() {
  const int index = cbSound->currentIndex();
  if (index < 0) return;
  const int event = cbSound->itemData(index).toInt();
  ShowPathInEdit(edSound, QString::fromStdString(files_[event - 1]));
  edSound->setEnabled(true);
}

void TPageSounds::btnSoundClick() {
  const int index = cbSound->currentIndex();
  if (index < 0) return;
  const int event = cbSound->itemData(index).toInt();
  // Works on a copy, so a cancelled choice leaves files_ as it was. The new file is stored at the
  // next SavePage.
  std::string file = files_[event - 1];
  if (!WT_SelectFile(kSoundFileKind, file, static_cast<uint32_t>(window()->winId()))) return;
  files_[event - 1] = file;
  cbSoundClick();
}

// Plays from files_, so a file just chosen can be heard before it is saved. Rows outside the list
// are ignored.
void TPageSounds::CheckListBox1DblClick(int row) {
  if (row < 0 || row >= CheckListBox1->count()) return;
  kx::PlaySoundFile(files_[CheckListBox1->item(row)->data(kEventRole).toInt() - 1]);
}

}  // namespace movrafax
