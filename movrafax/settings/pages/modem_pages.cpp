/*
 * Builds the modem's settings pages and moves values between their controls and a
 * TModemFaxSettings. Load fills the controls and Store reads them back; SaveKeys adds keys kept
 * outside that structure, and Saved makes the state shown the new baseline. Handlers queue such
 * keys in pendingKeys_ and tell other pages through links_. For detection, bbAutoDefClick saves
 * the port settings and starts detection_, Timer1 polls it, and HandleDetectionAnswer brings the
 * result into the controls. CurrentLineBlock and EnableFaxClassMask are shared state that several
 * handlers change before anything is saved.
 */
#include "movrafax/settings/pages/modem_pages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cstring>
#include <filesystem>

#include "client/common/lang_qt.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/program_launch.h"
#include "shared_records/line_record.h"
#include "movrafax/library_binding.h"
#include "movrafax/line_settings.h"
#include "movrafax/main_texts.h"
#include "movrafax/modem_list.h"
#include "movrafax/settings/pages/line_page.h"
#include "movrafax/settings/pages/settings_page.h"
#include "movrafax/settings_store.h"
#include "movrafax/state_records.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

std::string Lang(std::string_view text, std::string_view key, int section) {
  return kx::GetLangConst(text, key, section);
}

// Each entry pairs an object name with its Russian text, its language key and the section of that
// key. The names must match those given in the constructor, with "lb_" before a combo's or spin
// box's name for its label and "_0" onwards for the buttons of a group. cbProtocol has no entry,
// as UpdateLogInfo sets its text together with the file name.
const TControlText kTexts[] = {
    {"rbTAPI", "через TAPI", "cpdTAPI", lsMovraFax},
    {"rbCOM", "через порт", "cpdCOM", lsMovraFax},
    {"gbResetRate", "Инициализировать модем на скорости", "cpdRate", lsMovraFax},
    {"rbAsTapi", "устанавливаемой TAPI", "cpdAsTapi", lsMovraFax},
    {"rbManualRate", "установленной вручную", "cpdResetRate", lsMovraFax},
    {"cbFixRate", "Фиксировать скорость", "cpdFixRate", lsMovraFax},
    {"cbOffAfterConnect", "Выключать звук после yстановки факсимильной связи", "cpdOffAfterConnect", lsMovraFax},
    {"lbInitStr", "Дополнительная строка инициализации", "cpdInitStr", lsMovraFax},
    {"cbReinit", "Сбрасывать модем при переходе из голосового режима в режим факса или данных", "cpdReInit", lsMovraFax},
    {"gbProtocolDetail", "Подробности", "cpdDetail", lsMovraFax},
    {"cbPR_ADD", "Прочая информация", "cpdPR_ADD", lsMovraFax},
    {"cbPR_PORT", "Работа с портом", "cpdPR_PORT", lsMovraFax},
    {"cbPR_ECM", "Коррекция ошибок (ECM)", "cpdPR_ECM", lsMovraFax},
    {"cbPR_DLE", "DLE-коды модема", "cpdPR_DLE", lsMovraFax},
    {"cbPR_TAPI", "Информация TAPI", "cpdPR_TAPI", lsMovraFax},
    {"bbDelLog", "Удалить", "cDelete", lsCommon},
    {"bbDetectModem", "Опросить модем", "cpdDetectModem", lsMovraFax},
    {"bbOpenFolder", "Открыть папку данных", "cOpenFolder", lsMovraFax},
    {"bbEmailProt", "Отправить по e-mail", "cpdEmailLog", lsMovraFax},
    {"lbVoiceClass", "Система голосовых команд", "cpdCommands", lsMovraFax},
    {"bbAutoDef", "Определить", "cpdDefine", lsMovraFax},
    {"cbDisableVoice", "Не использовать голосовые фyнкции модема", "cpdDisableVoice", lsMovraFax},
    {"lbManSend", "Команда передачи факса при установленном соединении", "csdManSend", lsMovraFax},
    {"rbKeltoMan", "Ручной режим", "cpdKeltoProMan", lsMovraFax},
    {"rbKeltoAuto", "Автономный режим, ответ на звонок", "cpdKeltoProAuto", lsMovraFax},
    {"lb_cbCOMDevice", "Устройство порта", "cpdComDevice", lsMovraFax},
    {"lb_cbModClass", "Класс факса", "cpdModemDetect", lsMovraFax},
    {"lb_cbFlowControl", "Управление потоком", "cpdFlowControl", lsMovraFax},
    {"lb_seKeltoPro", "Номер звонка", "cpdNRings", lsMovraFax},
    {"lbMdmVolume", "Громкость динамика модема", "cpdMdmVol", lsMovraFax},
    {"TabSheet4", "Голос", "cPageVoice", lsMovraFax},
    {"TabSheet5", "Факс", "cFax", lsCommon},
    {"TabSheet6", "Различение звонков", "cpdRingMode", lsMovraFax},
    {"rgKeltoLight", "Подсветка дисплея", "cpdKeltoProLight", lsMovraFax},
    {"rgKeltoLight_0", "всегда выключена", "cpdKeltoProLight0", lsMovraFax},
    {"rgKeltoLight_1", "всегда включена", "cpdKeltoProLight1", lsMovraFax},
    {"rgKeltoLight_2", "включается на 15 с после опpеделения номеpа", "cpdKeltoProLight2", lsMovraFax},
    {"TabSheet7", "Caller ID", "cpdCID", lsMovraFax},
};

// The number of the modem list's column at the chip's item, or `fallback`.
int32_t ListedNumber(const std::vector<std::string>& column, int item, int32_t fallback) {
  if (item < 0 || item >= static_cast<int>(column.size())) return fallback;
  try {
    // stoi throws on text without a leading number and on one too large for int; both end in the
    // fallback. Text after the digits is ignored, so "12 x" gives 12.
    return std::stoi(column[item]);
  } catch (...) {
    return fallback;
  }
}

// An entry without a readable number counts as code 0 here and as flags 119 below.
int32_t ChipCode(int item) { return ListedNumber(ModemChipCodes, item, 0); }
int32_t ChipFlagsOf(int item) { return ListedNumber(ModemFlags, item, 119); }

// Rebuilds the code list from a filled box, so that FaxClassIndex can search what the box really
// offers.
std::vector<TCodeItem> ItemsOf(const QComboBox* box) {
  std::vector<TCodeItem> items;
  for (int i = 0; i < box->count(); ++i) items.push_back({box->itemText(i).toStdString(), box->itemData(i).toInt()});
  return items;
}

}  // namespace

TModemPages::TModemPages(QStackedWidget* stack, TModemFaxSettings& loaded, TModemPageLinks links)
    : TPageGroup(stack), loaded_(loaded), links_(std::move(links)) {
  {
    QWidget* page = AddPage("shMdm0");
    interactionPage_ = page;
    auto* l = new QVBoxLayout(page);
    rbTAPI = Add<QRadioButton>(page, l, "rbTAPI");
    cbeModem = Add<QComboBox>(page, l, "cbeModem");
    rbCOM = Add<QRadioButton>(page, l, "rbCOM");
    cbCOM = Add<QComboBox>(page, l, "cbCOM");
    cbCOMDevice = AddCombo(l, "cbCOMDevice");
    cbCOMDevice->setEditable(true);
    // The field takes a device that is not in the list; NoInsert keeps typed text from becoming a
    // list entry.
    cbCOMDevice->setInsertPolicy(QComboBox::NoInsert);
    lbModemDescr = Add<QLabel>(page, l, "lbModemDescr");
    auto* rate = Add<QGroupBox>(page, l, "gbResetRate");
    auto* rl = new QVBoxLayout(rate);
    rbAsTapi = Add<QRadioButton>(rate, rl, "rbAsTapi");
    rbManualRate = Add<QRadioButton>(rate, rl, "rbManualRate");
    cbResetRate = Add<QComboBox>(rate, rl, "cbResetRate");
    // ResetSpeed holds the position in this list, not the speed: 2400 is 0 and 115200 is 4.
    // Reordering the list or inserting an entry would change the meaning of stored settings.
    for (const char* speed : {"2400", "19200", "38400", "57600", "115200"}) cbResetRate->addItem(speed);
    cbFixRate = Add<QCheckBox>(page, l, "cbFixRate");
    auto* volumeRow = new QHBoxLayout;
    auto* volumeLabel = new QLabel(page);
    volumeLabel->setObjectName("lbMdmVolume");
    tbMdmVolume = new QSlider(Qt::Vertical, page);
    tbMdmVolume->setObjectName("tbMdmVolume");
    tbMdmVolume->setRange(0, 3);
    tbMdmVolume->setTickPosition(QSlider::TicksRight);
    tbMdmVolume->setFixedHeight(60);
    volumeRow->addWidget(volumeLabel);
    volumeRow->addWidget(tbMdmVolume);
    volumeRow->addStretch(1);
    l->addLayout(volumeRow);
    cbOffAfterConnect = Add<QCheckBox>(page, l, "cbOffAfterConnect");
    l->addStretch(1);
    // toggled also fires when code changes a button, so these rules follow every change of state.
    // The combo boxes below use activated, which fires on a user's choice alone; filling them in
    // Load therefore asks no question.
    connect(rbTAPI, &QRadioButton::toggled, this, [this] { rbTAPIClick(); });
    connect(rbAsTapi, &QRadioButton::toggled, this, [this] { rbAsTapiClick(); });
    connect(cbCOM, &QComboBox::activated, this, [this] { ModemChanged("cbModemClick"); });
    connect(cbCOMDevice, &QComboBox::activated, this, [this] { ModemChanged("cbModemClick"); });
    connect(cbeModem, &QComboBox::activated, this, [this] { ModemChanged("cbeModemClick"); });
    connect(cbCOMDevice, &QComboBox::currentTextChanged, this, [this] { ShowModemDescription(); });
  }
  {
    QWidget* page = AddPage("shMdm0b");
    auto* l = new QVBoxLayout(page);
    Add<QLabel>(page, l, "lbInitStr");
    edDopStrInit = Add<QLineEdit>(page, l, "edDopStrInit");
    edDopStrInit->setMaxLength(79);
    cbReinit = Add<QCheckBox>(page, l, "cbReinit");
    l->addStretch(1);
  }
  {
    QWidget* page = AddPage("shMdm0a");
    auto* l = new QVBoxLayout(page);
    cbProtocol = Add<QCheckBox>(page, l, "cbProtocol");
    gbProtocolDetail = Add<QGroupBox>(page, l, "gbProtocolDetail");
    QGroupBox* detail = gbProtocolDetail;
    auto* dl = new QVBoxLayout(detail);
    cbPR_ADD = Add<QCheckBox>(detail, dl, "cbPR_ADD");
    cbPR_PORT = Add<QCheckBox>(detail, dl, "cbPR_PORT");
    cbPR_ECM = Add<QCheckBox>(detail, dl, "cbPR_ECM");
    cbPR_DLE = Add<QCheckBox>(detail, dl, "cbPR_DLE");
    cbPR_TAPI = Add<QCheckBox>(detail, dl, "cbPR_TAPI");
    lbFileSize = Add<QLabel>(page, l, "lbFileSize");
    bbDelLog = Add<QPushButton>(page, l, "bbDelLog");
    bbDetectModem = Add<QPushButton>(page, l, "bbDetectModem");
    bbOpenFolder = Add<QPushButton>(page, l, "bbOpenFolder");
    bbEmailProt = Add<QPushButton>(page, l, "bbEmailProt");
    connect(bbEmailProt, &QPushButton::clicked, this, [this] { bbEmailProtClick(); });
    l->addStretch(1);
    connect(bbOpenFolder, &QPushButton::clicked, this, [this] { bbOpenFolderClick(); });
    connect(cbProtocol, &QCheckBox::toggled, this, [this] { cbProtocolClick(); });
    // Removal takes an error code, so a missing or locked file does not throw. UpdateLogInfo then
    // looks at the disk again, and the buttons show whether the file is really gone.
    connect(bbDelLog, &QPushButton::clicked, this, [this] {
      std::error_code error;
      std::filesystem::remove(ProtocolFilePath(CurrentLineBlock.ComPort), error);
      UpdateLogInfo();
    });
    connect(bbDetectModem, &QPushButton::clicked, this, [this] { bbAutoDefClick(true); });
  }
  {
    QWidget* page = AddPage("shMdm1");
    auto* l = new QVBoxLayout(page);
    PageControl3 = Add<QTabWidget>(page, l, "PageControl3");
    QVBoxLayout* vl = AddSheet(PageControl3, "TabSheet4");
    QWidget* voice = vl->parentWidget();
    lbVoiceClass = Add<QLabel>(voice, vl, "lbVoiceClass");
    cbModemChip = Add<QComboBox>(voice, vl, "cbModemChip");
    bbAutoDef = Add<QPushButton>(voice, vl, "bbAutoDef");
    lbDetected = Add<QLabel>(voice, vl, "lbDetected");
    lbDetected->setWordWrap(true);
    cbDisableVoice = Add<QCheckBox>(voice, vl, "cbDisableVoice");
    vl->addStretch(1);
    QVBoxLayout* fl = AddSheet(PageControl3, "TabSheet5");
    QWidget* fax = fl->parentWidget();
    cbModClass = AddCombo(fl, "cbModClass");
    cbFlowControl = AddCombo(fl, "cbFlowControl");
    Add<QLabel>(fax, fl, "lbManSend");
    edManSend = Add<QLineEdit>(fax, fl, "edManSend");
    edManSend->setMaxLength(31);
    fl->addStretch(1);
    QVBoxLayout* ringLayout = AddSheet(PageControl3, "TabSheet6");
    QWidget* ring = ringLayout->parentWidget();
    lbDistRingSupport = Add<QLabel>(ring, ringLayout, "lbDistRingLimitations");
    lbDistRingAdvice = Add<QLabel>(ring, ringLayout, "lbDistRingSolve");
    lbDistRingAdvice->setWordWrap(true);
    ringLayout->addStretch(1);
    QVBoxLayout* cidLayout = AddSheet(PageControl3, "TabSheet7", "Caller ID");
    QWidget* cid = cidLayout->parentWidget();
    lbCallerIdSupport = Add<QLabel>(cid, cidLayout, "lbCallerIdLimitations");
    lbCallerIdAdvice = Add<QLabel>(cid, cidLayout, "lbCallerIdSolve");
    lbCallerIdAdvice->setWordWrap(true);
    cidLayout->addStretch(1);
    l->addStretch(1);
    // The order matters: the first handler queues the reset of the fax classes, the second takes
    // the chip over into the line's settings. Detection calls the second one alone, so the classes
    // the engine has just found are not reset.
    connect(cbModemChip, &QComboBox::activated, this, [this] {
      cbModemChipClick();
      cbModemChipChange();
    });
    connect(bbAutoDef, &QPushButton::clicked, this, [this] { bbAutoDefClick(false); });
    connect(cbModClass, &QComboBox::activated, this, [this] { cbModClassClick(); });
  }
  {
    QWidget* page = AddPage("shMdm3");
    auto* l = new QVBoxLayout(page);
    rbKeltoMan = Add<QRadioButton>(page, l, "rbKeltoMan");
    rbKeltoAuto = Add<QRadioButton>(page, l, "rbKeltoAuto");
    seKeltoPro = AddSpin(l, "seKeltoPro", 1, 99);
    rgKeltoLight = RadioGroup(page, l, "rgKeltoLight", keltoLight_, 3);
    l->addStretch(1);
    connect(rbKeltoAuto, &QRadioButton::toggled, seKeltoPro, &QWidget::setEnabled);
  }
  // The timer runs as long as the pages exist and is owned by this object. Between detections
  // Timer1Timer finds the state Idle and returns at once.
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(kDetectionTickMs);
  connect(Timer1, &QTimer::timeout, this, &TModemPages::Timer1Timer);
  Timer1->start();
}

void TModemPages::DefNames() { ApplyTexts(kTexts); }

// The order of the items is the stored value of FaxFlowControl: 0 chosen by the program, 1
// XON/XOFF, 2 RTS/CTS.
void TModemPages::DefLists() {
  RenameItems(cbFlowControl, {kx::LangText("Определяется программой", "cpdAutoDef", lsMovraFax),
                              kx::LangText("Программное (XON/XOFF)", "cpdFlowControl1", lsMovraFax),
                              kx::LangText("Аппаратное (RTS/CTS)", "cpdFlowControl2", lsMovraFax)});
}

// Drops what an earlier use of the pages left: the ports are probed again, a detection is
// forgotten and queued keys are not written. The remembered tab is held within the tabs that
// exist: with four tabs a stored 9 opens the last one, 3.
void TModemPages::Prepare() {
  ComListFilled = false;
  detection_.Cancel();
  pendingKeys_.clear();
  PageControl3->setCurrentIndex(std::clamp(kx::ReadIniInteger("History", "ModemPrTab", 0), 0, PageControl3->count() - 1));
}

// Fills every control from v, but the device list comes from loaded_ and the protocol file from
// CurrentLineBlock, so both must already describe the same line. The order within matters too:
// rate and voice controls depend on the choices made above them.
void TModemPages::Load(const TModemFaxSettings& v) {
  // Modem interaction.
  cbeModem->clear();
  if (!v.ModemName.empty()) cbeModem->addItem(QString::fromStdString(v.ModemName));
  cbCOM->clear();
  // Just the stored port is listed at first; Fill_CBCOM probes for the others once the page is
  // shown with a port in use.
  if (v.ComPort > 0) cbCOM->addItem(QString("COM %1").arg(v.ComPort));
  cbCOM->setCurrentIndex(v.ComPort > 0 ? 0 : -1);
  FillModemDevices();
  (v.ComPort == 0 ? rbTAPI : rbCOM)->setChecked(true);
  // Called directly, because toggled does not fire when the button already had this state; the
  // enabling of the controls would then be left from before.
  rbTAPIClick();
  (v.ResetSpeedAsTAPI && v.ComPort == 0 ? rbAsTapi : rbManualRate)->setChecked(true);
  rbAsTapiClick();
  cbResetRate->setCurrentIndex(v.ResetSpeed);
  cbFixRate->setChecked(v.FixRate);
  TLinePage::SetLevel(tbMdmVolume, v.SpeakerVolume);
  cbOffAfterConnect->setChecked(v.SpeakerOffAfterConnect);
  edDopStrInit->setText(QString::fromStdString(v.InitString));
  cbReinit->setChecked(v.AfterVoiceReInit);
  cbProtocol->setChecked(v.Protocol != 0);
  cbProtocolClick();
  // Each bit switches one kind of detail: 0x13 is 0x01, 0x02 and 0x10, so other information, port
  // work and TAPI are ticked. Store puts the same bits together again.
  cbPR_ADD->setChecked(v.FullProtocol & 0x01);
  cbPR_PORT->setChecked(v.FullProtocol & 0x02);
  cbPR_ECM->setChecked(v.FullProtocol & 0x04);
  cbPR_DLE->setChecked(v.FullProtocol & 0x08);
  cbPR_TAPI->setChecked(v.FullProtocol & 0x10);
  UpdateLogInfo();

  // Properties: fax class, flow control, chip.
  FillFaxClassList(v.FaxClass, false);
  cbFlowControl->setCurrentIndex(v.FaxFlowControl);
  edManSend->setText(QString::fromStdString(v.HandSend));
  cbModemChip->clear();
  // -1 means that no chip list was loaded; WriteCloseKeys then leaves the chip flags alone.
  LoadedChipItem = -1;
  chipChosen_ = false;
  if (ModemListLoaded) {
    for (const std::string& name : ModemNames) cbModemChip->addItem(QString::fromStdString(name));
    int item = 0;
    for (size_t i = 0; i < ModemChipCodes.size(); ++i)
      if (ChipCode(static_cast<int>(i)) == v.ModemChip) {
        item = static_cast<int>(i);
        break;
      }
    cbModemChip->setCurrentIndex(item);
    LoadedChipItem = item;
  }
  // Entry 0 is the modem without voice functions, so the box is ticked for it whatever the
  // settings say. It can be changed just where the list is loaded, another chip is shown and the
  // modem is not a data-only one.
  cbDisableVoice->setChecked(!v.UseKXFunctions || (ModemListLoaded && cbModemChip->currentIndex() == 0));
  cbDisableVoice->setEnabled(ModemListLoaded && cbModemChip->currentIndex() > 0 && !WT_IsDataOnlyModem());
  // The baseline includes a tick forced by the chip. Store compares with it, so opening and saving
  // the page does not turn a forced tick into a stored setting.
  loadedDisableVoice_ = cbDisableVoice->isChecked();
  // Zero rings mean manual mode, one or more the ring to answer on. The spin box starts at 1, so
  // manual mode shows 1, disabled, and Store writes 0 for it.
  rbKeltoAuto->setChecked(v.IndepAonRings >= 1);
  rbKeltoMan->setChecked(v.IndepAonRings < 1);
  seKeltoPro->setValue(std::max(1, v.IndepAonRings));
  seKeltoPro->setEnabled(v.IndepAonRings >= 1);
  // LcdLight is used directly as an index into the three buttons, so it must be 0 to 2 here.
  keltoLight_[v.LcdLight]->setChecked(true);
}

// Changes just the fields its controls stand for; callers start from a copy of the loaded settings
// so that the rest survives. Through TAPI the port becomes 0, which is how a TAPI line is
// recognised, and ComDevice keeps its old value.
void TModemPages::Store(TModemFaxSettings& v) const {
  if (rbTAPI->isChecked()) {
    v.ComPort = 0;
    if (cbeModem->currentIndex() >= 0) v.ModemName = cbeModem->currentText().toStdString();
  } else {
    const QString port = cbCOM->currentText();
    // "COM 3" gives 3, the digits after the four leading characters. With any other text the port
    // already in v stays.
    if (port.size() > 4 && port.startsWith("COM ")) v.ComPort = port.mid(4).toInt();
    v.ComDevice = cbCOMDevice->currentText().trimmed().toStdString();
    // A device with no port number chosen takes the line's own number.
    if (v.ComPort == 0) v.ComPort = std::max(1, static_cast<int>(CurrentLine));
  }
  v.ResetSpeedAsTAPI = rbAsTapi->isChecked();
  v.SpeakerVolume = TLinePage::Level(tbMdmVolume);
  v.SpeakerOffAfterConnect = cbOffAfterConnect->isChecked();
  v.ResetSpeed = std::max(0, cbResetRate->currentIndex());
  v.FixRate = cbFixRate->isChecked();
  v.AfterVoiceReInit = cbReinit->isChecked();
  v.InitString = edDopStrInit->text().toStdString();
  v.Protocol = cbProtocol->isChecked() ? 1 : 0;
  v.FullProtocol = (cbPR_ADD->isChecked() ? 0x01 : 0) | (cbPR_PORT->isChecked() ? 0x02 : 0) |
                   (cbPR_ECM->isChecked() ? 0x04 : 0) | (cbPR_DLE->isChecked() ? 0x08 : 0) |
                   (cbPR_TAPI->isChecked() ? 0x10 : 0);
  // The first entry and an empty choice are both stored as -1; the other entries carry their class
  // code as item data.
  const int32_t classCode = cbModClass->currentIndex() > 0 ? cbModClass->itemData(cbModClass->currentIndex()).toInt() : -1;
  v.FaxClass = classCode;
  v.FaxFlowControl = std::max(0, cbFlowControl->currentIndex());
  v.HandSend = edManSend->text().toStdString();
  // A chip not identified yet shows as the first entry; only a choice made here stores a code.
  const int chipItem = cbModemChip->currentIndex();
  // If the stored code is 40 and the list lacks it, entry 0 is shown and equals LoadedChipItem.
  // Unless entry 0 itself has code 40, no part of the condition holds and 40 stays stored. Picking
  // entry 0 by hand sets chipChosen_ and stores its code.
  if (ModemListLoaded && chipItem >= 0 &&
      (chipChosen_ || chipItem != LoadedChipItem || ChipCode(chipItem) == loaded_.ModemChip))
    v.ModemChip = ChipCode(chipItem);
  // Written only when the box differs from its baseline, so the stored switch survives a tick that
  // the chip forced during Load.
  if (cbDisableVoice->isChecked() != loadedDisableVoice_) v.UseKXFunctions = !cbDisableVoice->isChecked();
  v.IndepAonRings = rbKeltoMan->isChecked() ? 0 : seKeltoPro->value();
  v.LcdLight = CheckedIndex(keltoLight_);
}

// The queue is not emptied here but in Saved, so the same keys can go into a new batch if this one
// is not committed. The chip's flags go along each time a chip is shown, as they belong to the
// chip and not to the user.
void TModemPages::SaveKeys(TSettingsBatch& batch) const {
  for (const auto& key : pendingKeys_) batch.Always(key.first.first, key.first.second, key.second);
  if (ModemListLoaded && cbModemChip->currentIndex() >= 0)
    batch.Always(WT_VoiceSection(), "ModemChipF", std::to_string(ChipFlagsOf(cbModemChip->currentIndex())));
}

// To be called once the batch is on disk: the queue is dropped, and the current box and chip
// become what later changes are measured against.
void TModemPages::Saved() {
  pendingKeys_.clear();
  loadedDisableVoice_ = cbDisableVoice->isChecked();
  LoadedChipItem = cbModemChip->currentIndex();
}

void TModemPages::WriteCloseKeys(TSettingsBatch& batch, bool accepted) const {
  batch.Always("History", "ModemPrTab", std::to_string(PageControl3->currentIndex()));
  // Closing without accepting writes the flags of the chip last loaded or saved, not those of a
  // chip merely tried on the page.
  if (LoadedChipItem != -1 && !accepted)
    batch.Always(WT_VoiceSection(), "ModemChipF", std::to_string(ChipFlagsOf(LoadedChipItem)));
}

void TModemPages::UpdateRules(bool voiceOn) { lbVoiceClass->setEnabled(voiceOn); }

void TModemPages::PageShown(const QWidget* page) {
  if (page == interactionPage_) {
    // Ports are probed when this page comes up, and just for a line that uses one or has one
    // chosen; a TAPI line is spared the probe.
    if (CurrentLineBlock.ComPort != 0 || rbCOM->isChecked()) Fill_CBCOM();
  } else if (page->objectName() == "shMdm0a") {
    UpdateLogInfo();
  }
}

// Without the modem list the box alone says whether the voice functions are used.
bool TModemPages::VoiceOn() const {
  // With the list loaded, a disabled box means entry 0 or a data-only modem, so voice is off there
  // even if the box is not ticked.
  return !cbDisableVoice->isChecked() && (cbDisableVoice->isEnabled() || !ModemListLoaded);
}
bool TModemPages::VoiceSwitchedOff() const { return cbDisableVoice->isChecked(); }
bool TModemPages::NoVoiceModem() const { return ModemListLoaded && cbModemChip->currentIndex() == 0; }
bool TModemPages::ThroughTapi() const { return rbTAPI->isChecked(); }

// Acts when exactly one device is listed; with none or several it returns false and changes
// nothing. Checking rbCOM runs rbTAPIClick, and the port list is then filled so that Store finds a
// port to read.
bool TModemPages::ChooseOnlyDevice() {
  if (cbCOMDevice->count() != 1) return false;
  rbCOM->setChecked(true);
  cbCOMDevice->setCurrentIndex(0);
  Fill_CBCOM();
  return true;
}

// ---- Page rules ----

void TModemPages::FillFaxClassList(int32_t faxClass, bool warn) {
  // The mask of classes is read from the settings file each time, 15 when the key is missing, and
  // kept in EnableFaxClassMask for the rate lists. An error is shown here so that it does not
  // leave a Qt handler.
  try {
    EnableFaxClassMask = kx::ReadIniInteger(WT_MovraDrvSection(), "EnableFaxClass", 15);
    const std::vector<TCodeItem> items = FaxClassItems(EnableFaxClassMask);
    FillCodes(cbModClass, items);
    if (!EnableFaxClassMask && warn) kx::ShowInfoMsg(Lang("Модем не поддерживает режим факса", "ErDrv6NoFax", lsMovraFax));
    cbModClass->setCurrentIndex(FaxClassIndex(items, faxClass));
    // setCurrentIndex does not fire activated, so the handler that passes the offered rates on
    // must be called by hand.
    cbModClassClick();
    ShowModemLimitations();
  } catch (const std::exception& error) {
    ShowPageError("FillFaxClassList", error.what());
  }
}

// Fax classes 2 and 2.0 leave the session to the modem; nothing but the rates depends on the class here.
void TModemPages::cbModClassClick() { UpdateRateLists(); }

// Other pages learn through the link whether V.34 rates may be offered. An empty class list counts
// as code 0.
void TModemPages::UpdateRateLists() {
  const int32_t classCode = cbModClass->currentIndex() >= 0 ? cbModClass->itemData(cbModClass->currentIndex()).toInt() : 0;
  if (links_.ratesOffered) links_.ratesOffered(OffersV34(EnableFaxClassMask, classCode));
}

// Shows what the driver settings say about telling rings apart and about Caller ID. The value is a
// digit with an optional hint after a comma: "2,vdr" gives digit 2 and hint "vdr", so the advice
// names the AT+VDR command. A missing value counts as 1, not supported.
void TModemPages::ShowModemLimitations() {
  struct TLimit {
    QLabel* support;
    QLabel* advice;
    bool callerId;
  };
  const std::string initLabel = Lang("Дополнительная строка инициализации", "cpdInitStr", lsMovraFax);
  const std::string initPage = Lang("Дополнительные", "cPageTr1c", lsMovraFax);
  for (const TLimit& limit : {TLimit{lbDistRingSupport, lbDistRingAdvice, false}, TLimit{lbCallerIdSupport, lbCallerIdAdvice, true}}) {
    const std::string value = kx::ReadIniString(WT_MovraDrvSection(),
                                                limit.callerId ? "CallerIdLimitations" : "DistinctiveRingLimitations", "");
    const char digit = value.empty() ? '1' : value[0];
    const size_t comma = value.find(',');
    const std::string hint = comma == std::string::npos ? std::string() : value.substr(comma + 1);
    std::string support, advice;
    // Each pass replaces the first "%s" still left, so the label goes into the first place and the
    // tab name into the second. A translation with fewer places loses the rest without harm.
    auto format = [&](std::string text) {
      for (const std::string& arg : {initLabel, initPage}) {
        const size_t at = text.find("%s");
        if (at != std::string::npos) text.replace(at, 2, arg);
      }
      return text;
    };
    switch (digit) {
      case '0': support = Lang("Поддерживается модемом", "cpdSupport", lsMovraFax); break;
      case '1': support = Lang("Не поддерживается модемом", "cpdNotSupport", lsMovraFax); break;
      case '2':
      case '3':
        // Digit 3 has texts for distinctive ring alone; for Caller ID both texts stay empty.
        if (limit.callerId && digit == '3') break;
        support = Lang("Возможно поддерживается модемом. Требуются дополнительные настройки", "cpdPrSupport", lsMovraFax);
        if (!limit.callerId)
          advice = hint.find("vdr") != std::string::npos
                       ? format(Lang("Добавьте команду AT+VDR=1 или AT+VDR=1,10 в параметр \"%s\" на вкладке \"%s\"", "cpdSolve1", lsMovraFax))
                       : format(Lang("Добавьте команду, включающую режим различения звонков в соответствии с инструкцией к модему, в параметр \"%s\" на вкладке \"%s\"", "cpdSolve2", lsMovraFax));
        else
          advice = format(Lang("Добавьте команду, включающую режим Caller ID, в соответствии с инструкцией к модему, в параметр \"%s\" на вкладке \"%s\"", "cpdSolve3", lsMovraFax));
        break;
      // Digit 4 belongs to Caller ID, and the presence of a hint decides: "4" alone advises a
      // command in the Windows modem properties, while "4," with any text after it says that the
      // driver lacks support and gives no advice.
      case '4':
        if (!limit.callerId) break;
        support = hint.empty() ? Lang("Возможно поддерживается модемом. Требуются дополнительные настройки", "cpdPrSupport", lsMovraFax)
                               : Lang("Не поддерживается драйвером модема", "cpdPrSupport1", lsMovraFax);
        advice = hint.empty() ? Lang("Добавьте команду, включающую режим Caller ID, в соответствии с инструкцией к модему, в строку инициализации модема в свойствах модема в панели управления Windows", "cpdSolve4", lsMovraFax) : "";
        break;
      default: break;
    }
    limit.support->setText(QString::fromStdString(support));
    limit.advice->setText(QString::fromStdString(advice));
    limit.advice->setVisible(!advice.empty());
  }
}

void TModemPages::ShowModemDescription() {
  if (rbTAPI->isChecked()) {
    lbModemDescr->setText(cbeModem->currentText());
  } else {
    const QString device = cbCOMDevice->currentText().trimmed();
    lbModemDescr->setText(device.isEmpty() ? cbCOM->currentText() : cbCOM->currentText() + " — " + device);
  }
}

// Runs on each switch between TAPI and port, and directly from Load. While loading it leaves the
// rate choice alone, as Load sets that from the settings afterwards; at other times a port gets
// the manual rate and TAPI its own.
void TModemPages::rbTAPIClick() {
  const bool tapi = rbTAPI->isChecked();
  // On a hidden page the probe is left to PageShown.
  if (!tapi && stack_->currentWidget() == interactionPage_) Fill_CBCOM();
  cbeModem->setEnabled(tapi);
  cbCOM->setEnabled(!tapi);
  cbCOMDevice->setEnabled(!tapi);
  if (!Loading()) {
    if (!tapi) rbManualRate->setChecked(true);
    else rbAsTapi->setChecked(true);
    ShowModemDescription();
  }
  rbAsTapi->setEnabled(tapi);
  // The engine sets the speaker of a modem on a port itself (ATL, ATM), so both stay choosable.
}

void TModemPages::rbAsTapiClick() { cbResetRate->setEnabled(rbManualRate->isChecked()); }

// Probes the ports once until Prepare clears ComListFilled; later calls just select the stored
// port again. The wait cursor is up while the engine probes.
void TModemPages::Fill_CBCOM() {
  try {
    if (!ComListFilled) {
      const QString chosen = cbCOM->currentText();
      cbCOM->clear();
      QApplication::setOverrideCursor(Qt::WaitCursor);
      const uint32_t mask = Core.TestComs ? Core.TestComs() : 0;
      QApplication::restoreOverrideCursor();
      // Bit k-1 stands for COM k: mask 5, bits 0 and 2, lists COM 1 and COM 3. Without the engine
      // function the mask is 0 and the list is filled from the steps below.
      for (int k = 1; k <= 32; ++k)
        if (mask & (1u << (k - 1))) cbCOM->addItem(QString("COM %1").arg(k));
      // The line's own port stays choosable when its device is away just now.
      if (!chosen.isEmpty() && cbCOM->findText(chosen) < 0) cbCOM->insertItem(0, chosen);
      // An empty list gets the line's own number, at least 1, so there is something to choose even
      // when no port was found.
      if (cbCOM->findText(QString("COM %1").arg(std::max(1, static_cast<int>(CurrentLine)))) < 0 && cbCOM->count() == 0)
        cbCOM->addItem(QString("COM %1").arg(std::max(1, static_cast<int>(CurrentLine))));
      ComListFilled = true;
      cbCOM->setCurrentIndex(chosen.isEmpty() ? 0 : cbCOM->findText(chosen));
    }
    if (loaded_.ComPort != 0) {
      const int item = cbCOM->findText(QString("COM %1").arg(loaded_.ComPort));
      if (item >= 0) cbCOM->setCurrentIndex(item);
    }
  } catch (const std::exception& error) {
    ShowPageError("Fill_CBCOM", error.what());
  }
}

// The text must be taken before clear(), which also empties the edit field. It is put back only
// when no device is stored; otherwise the stored device is shown.
void TModemPages::FillModemDevices() {
  const QString typed = cbCOMDevice->currentText();
  cbCOMDevice->clear();
  for (const std::string& device : ListModemDevices(loaded_.ComDevice))
    cbCOMDevice->addItem(QString::fromStdString(device));
  cbCOMDevice->setCurrentText(loaded_.ComDevice.empty() && !typed.isEmpty() ? typed
                                                                            : QString::fromStdString(loaded_.ComDevice));
}

void TModemPages::bbEmailProtClick() {
  // A protocol this large is mostly old sessions: a fresh one shows the fault better.
  constexpr uintmax_t kLargestSent = 51200;
  const std::string path = ProtocolFilePath(CurrentLineBlock.ComPort);
  std::error_code error;
  // If the file has gone since the button was enabled, the size call reports an error and nothing
  // happens.
  const uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return;
  if (size > kLargestSent) {
    kx::ShowWarningMsg(Lang("Размер файла протокола слишком большой. Удалите старый файл и сформируйте новый протокол.",
                            "mesBigLog", lsMovraFax));
    return;
  }
  WT_ShowTip(104, 0, 0, bbEmailProt->window());
  const std::string body =
      "<" + Lang("Цитата из прошлой переписки", "cMailText1", lsMovraFax) + ">\n\n<" +
      Lang("Здесь приведите подробное описание проблемы. Оно должно включать не только описание Ваших действий шаг за "
           "шагом, но и то, что Вы рассчитывали этими действиями получить и что произошло на самом деле.",
           "cMailText2", lsMovraFax) +
      ">\n\n\n\n";
  // The address is cut to 255 characters before it goes to the engine.
  const std::string address = kx::ReadIniString("History", "MailTo", "support@movrafax.example").substr(0, 255);
  // A missing engine function and a negative result lead to the same message, that the mail window
  // could not be opened.
  if (!Core.SendMailOutlookDialog ||
      Core.SendMailOutlookDialog(0, address.c_str(), nullptr, nullptr, body.c_str(), path.c_str()) < 0)
    kx::ShowErrorMsg(Lang("Не удалось открыть окно почтового клиента", "mesNoMailClient", lsMovraFax));
}

void TModemPages::cbProtocolClick() {
  const bool on = cbProtocol->isChecked();
  gbProtocolDetail->setEnabled(on);
  // Asking the modem needs its protocol, so the button follows the tick; detectionAllowed_ keeps
  // it disabled while a detection is running. EnableDetectionControls applies the same two
  // conditions from the other side.
  bbDetectModem->setEnabled(on && detectionAllowed_);
}

void TModemPages::bbOpenFolderClick() {
  const std::string folder = kx::DataPath + "Logs/";
  std::error_code made;
  // The folder is made first, so that there is one to open even before the first protocol was
  // written. A failure here is not shown; the message comes from starting the file manager.
  std::filesystem::create_directories(folder, made);
  std::string error;
  if (kx::ExecuteProgram("xdg-open", {folder}, true, &error) != 0) kx::ShowErrorMsg(error);
}

// Buttons, caption and size all follow the protocol file of the port in CurrentLineBlock, so this
// has to run again after the file is deleted and when the page is shown.
void TModemPages::UpdateLogInfo() {
  const std::string path = ProtocolFilePath(CurrentLineBlock.ComPort);
  std::error_code error;
  const bool exists = std::filesystem::is_regular_file(path, error);
  bbDelLog->setEnabled(exists);
  bbEmailProt->setEnabled(exists);
  cbProtocol->setText(QString::fromStdString(Lang("Вести файл протокола", "cpdProtocol", lsMovraFax) + " " +
                                             ProtocolFileName(CurrentLineBlock.ComPort)));
  // Whole kilobytes, rounded down: 2500 bytes show as 2 kb and 900 bytes as 0 kb.
  lbFileSize->setText(exists ? QString("%1 kb").arg(std::filesystem::file_size(path, error) / 1024) : QString());
}

void TModemPages::cbModemChipClick() {
  // The classes the engine detected belonged to the chip before; they are reset with the save.
  pendingKeys_.push_back({{WT_MovraDrvSection(), "EnableFaxClass"}, "15"});
  // Taken before the list is filled anew. When the first entry or none is selected, the class of
  // the current line is looked for instead.
  const int32_t keep = cbModClass->currentIndex() > 0 ? cbModClass->itemData(cbModClass->currentIndex()).toInt()
                                                      : CurrentLineBlock.FaxClass;
  // The mask is set to the same 15 that is queued for the file, so the page already offers what
  // will hold after the save.
  EnableFaxClassMask = 15;
  FillCodes(cbModClass, FaxClassItems(15));
  cbModClass->setCurrentIndex(FaxClassIndex(ItemsOf(cbModClass), keep));
  UpdateRateLists();
  SetSoftDetect();
}

void TModemPages::SetSoftDetect() {
  if (!ModemListLoaded || cbModemChip->currentIndex() < 0) return;
  // Chips 16 and 17 must leave the voice mode while a fax is sent; the others need not.
  const int32_t chip = ChipCode(cbModemChip->currentIndex());
  if (links_.voiceOffForFax) links_.voiceOffForFax(chip == 16 || chip == 17);
  // A modem without voice functions gets XON/XOFF where the program was to choose.
  if (cbModemChip->currentIndex() == 0 && cbFlowControl->currentIndex() == 0) cbFlowControl->setCurrentIndex(1);
}

// Takes over the chip now shown, after a user's choice and after a detection alike.
// CurrentLineBlock and ModemFeatureFlags change at once, before any save, as the enabling of the
// voice box and the pages behind chipChanged work from the new chip.
void TModemPages::cbModemChipChange() {
  try {
    if (ModemListLoaded && cbModemChip->currentIndex() >= 0) {
      // From here on Store writes the chip's code even if the same entry was picked again.
      chipChosen_ = true;
      CurrentLineBlock.ModemChip = static_cast<int16_t>(ChipCode(cbModemChip->currentIndex()));
      ModemFeatureFlags = WT_GetModemFlags(CurrentLineBlock.ModemChip);
    }
    const bool noVoice = ModemListLoaded && cbModemChip->currentIndex() == 0;
    // Sets the box by the chip alone, which drops a tick the user made; HandleDetectionAnswer
    // restores that one afterwards.
    cbDisableVoice->setChecked(noVoice);
    cbDisableVoice->setEnabled(ModemListLoaded && !noVoice && !WT_IsDataOnlyModem());
    // The direct line settings go back to 0 with another chip. A running detection counts as a
    // change even if it found the same chip, which is why Timer1Timer calls Cancel after the
    // answer is handled and not before.
    if (cbModemChip->currentIndex() != LoadedChipItem || detection_.pending()) {
      for (const char* key : {"LineDirectOut", "LineDirectIn", "LineDirectRec"})
        pendingKeys_.push_back({{WT_VoiceSection(), key}, "0"});
    }
    if (links_.chipChanged) links_.chipChanged();
  } catch (const std::exception& error) {
    ShowPageError("cbModemChipChange", error.what());
  }
}

// Called when the user picks a port, device or TAPI modem. The handler name serves the error
// message alone.
void TModemPages::ModemChanged(const std::string& handlerName) {
  try {
    if (Loading()) return;
    // A new TAPI modem starts with the fixed rate ticked and the initialisation speed taken from
    // TAPI.
    if (rbTAPI->isChecked()) {
      cbFixRate->setChecked(true);
      rbAsTapi->setChecked(true);
    }
    std::string question = Lang("Для определения системы голосовых команд выбранного модема нажмите кнопку \"%s\" на вкладке \"%s\", либо выберите из списка вручную. Хотите сделать это сейчас?", "cpdFirstStart2", lsMovraFax);
    // The button caption fills the first "%s" and the tab name the second, so the question names
    // both as they appear on screen.
    for (const QString& arg : {bbAutoDef->text(), kx::LangText("Свойства", "cPageModem1a", lsMovraFax)})
      if (const size_t at = question.find("%s"); at != std::string::npos) question.replace(at, 2, arg.toStdString());
    if (kx::AskYesNo(question) == kx::mrYes && links_.showProperties) links_.showProperties();
    ShowModemDescription();
    if (links_.modemChanged) links_.modemChanged();
    // The ring cadence the modem reported belonged to the modem before.
    // (bytes 868..875 of the record, inside its call values).
    if (CurrentLineRecord) std::memset(&CurrentLineRecord->callValues[4], 0, 2 * sizeof(int32_t));
  } catch (const std::exception& error) {
    ShowPageError(handlerName, error.what());
  }
}

// ---- Detection ----

void TModemPages::SaveModemNow() {
  // The engine must find the port and speed shown before it identifies the modem.
  TModemFaxSettings now = loaded_;
  // Store works on a copy of loaded_, so fields without a control on these pages keep their
  // values.
  Store(now);
  TSettingsBatch batch;
  SaveModemStep(loaded_, now, batch);
  int error = 0;
  // After a failed write loaded_ and CurrentLineBlock stay as they were and still match the file.
  if (!batch.Commit(SettingsFileName(), &error)) {
    kx::ShowErrorMsg(std::string("Error in SaveModem: ") + std::strerror(error));
    return;
  }
  // loaded_ takes the new values after the commit, so a later save compares against what is really
  // on disk. The port in CurrentLineBlock follows, and with it the name of the protocol file.
  TakeModemStep(now, loaded_);
  CurrentLineBlock.ComPort = static_cast<uint8_t>(now.ComPort);
}

// The chip list is locked together with the buttons, so the user cannot pick a chip that the
// answer would then overwrite. The flag is kept so that cbProtocolClick does not enable the query
// button in between.
void TModemPages::EnableDetectionControls(bool enabled) {
  detectionAllowed_ = enabled;
  bbAutoDef->setEnabled(enabled);
  bbDetectModem->setEnabled(enabled && cbProtocol->isChecked());
  cbModemChip->setEnabled(enabled);
}

void TModemPages::CancelDetection() {
  // Qt stacks override cursors, so each restore must match one set in bbAutoDefClick. Without this
  // test, a call with no detection running could take away a cursor set elsewhere.
  if (!detection_.pending()) return;
  detection_.Cancel();
  QApplication::restoreOverrideCursor();
}

// With queryOnly the modem is asked so that its replies land in the protocol, which is therefore
// switched on first; the answer changes no control. Otherwise the chip and fax classes found are
// taken over by HandleDetectionAnswer.
void TModemPages::bbAutoDefClick(bool queryOnly) {
  if (queryOnly) {
    TSettingsBatch batch;
    batch.Always(WT_ModemSection(), "Protocol", "1");
    // The box is ticked only after the key is written, so the page does not claim a protocol that
    // the file does not switch on.
    if (batch.Commit(SettingsFileName(), nullptr)) {
      // The page shows the protocol the query turned on.
      loaded_.Protocol = 1;
      cbProtocol->setChecked(true);
    }
  }
  SaveModemNow();
  // The engine writes the classes it finds; a reset asked for by a chip choice is void now.
  std::erase_if(pendingKeys_, [](const auto& key) { return key.first.second == "EnableFaxClass"; });
  // A tick counts as the user's own only while the box can be changed; a disabled box was ticked
  // because of the chip. The value must be taken now, as the answer will set the box anew.
  voiceOffChosen_ = cbDisableVoice->isChecked() && cbDisableVoice->isEnabled();
  lbDetected->clear();
  detection_.Start(queryOnly, detectionTimeoutMs_);
  // The matching restore is in Timer1Timer when an answer or a timeout comes, or in
  // CancelDetection.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  EnableDetectionControls(false);
}

void TModemPages::Timer1Timer() {
  const TModemDetection::TState state = detection_.Tick();
  if (state == TModemDetection::TState::Idle || state == TModemDetection::TState::Waiting) return;
  // Cursor and controls are released before any message is shown, so a dialog does not come up
  // under the wait cursor.
  QApplication::restoreOverrideCursor();
  EnableDetectionControls(true);
  // Message boxes run an event loop of their own, in which another tick could handle the same
  // answer twice. The timer starts again after the detection has been dropped.
  Timer1->stop();
  try {
    if (state == TModemDetection::TState::TimedOut) {
      detection_.Cancel();
      std::string text = Lang("Модем не ответил за %s с. Убедитесь, что он включен и не занят другими программами",
                              "cpdDetectTimeout", lsMovraFax);
      // The message shows seconds: a limit of 30000 ms is written as 30.
      if (const size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, std::to_string(detection_.timeoutMs() / 1000));
      kx::ShowInfoMsg(text);
    } else {
      HandleDetectionAnswer();
    }
  } catch (const std::exception& error) {
    ShowPageError("Timer1Timer", error.what());
  }
  detection_.Cancel();
  Timer1->start();
}

void TModemPages::HandleDetectionAnswer() {
  if (detection_.queryOnly()) return;
  // The answer is read as a signed 16-bit number: 65530 becomes -6. A positive value is a chip
  // code; zero and below are error numbers with the sign turned.
  const int32_t c = static_cast<int16_t>(detection_.answer());
  CurrentLineBlock.FaxClass = static_cast<int16_t>(detection_.faxClass());
  // The fax classes are taken over before the chip is judged, so they are updated even when the
  // chip was not identified. A mask of 0 brings up the message that the modem has no fax mode.
  FillFaxClassList(detection_.faxClass(), true);
  if (c <= 0) {
    // Code -6 ends the detection without a message. For other codes without a known text the bare
    // number is shown: -12 appears as 12.
    if (c != -6) {
      std::string text = WT_ErrorText(-c);
      if (text.empty()) text = Lang("код", "ErCode", lsMovraFax) + " " + std::to_string(-c);
      kx::ShowInfoMsg(text);
    }
    // Code -71 is handled as a modem without voice functions, not just as an error: entry 0 is
    // selected and taken over like a choice.
    if (c == -71 && ModemListLoaded) {
      cbModemChip->setCurrentIndex(0);
      cbModemChipChange();
    }
    if (c == -71) lbDetected->setText(QString::fromStdString(Lang("Найден модем без голосовых функций", "cpdFoundNoVoice", lsMovraFax)));
    return;
  }
  bool found = false;
  if (ModemListLoaded) {
    for (int i = 0; i < static_cast<int>(ModemChipCodes.size()); ++i)
      if (ChipCode(i) == c) {
        cbModemChip->setCurrentIndex(i);
        found = true;
        break;
      }
    // A chip the list does not know is shown as entry 0, so the steps below treat it as a modem
    // without voice functions.
    if (!found) cbModemChip->setCurrentIndex(0);
  }
  const bool noVoice = ModemListLoaded && cbModemChip->currentIndex() == 0;
  if (noVoice) {
    // A mobile telephone answers as a modem without voice functions and dials numbers as given.
    std::string advice = Lang("Если Вы используете в качестве модема мобильный телефон, то, возможно, Вам потребуется "
                              "установить флажок у параметра \"%s\" на вкладке \"%s\"",
                              "cpdMobWarning", lsMovraFax);
    for (const std::string& arg : {Lang("Не преобразовывать номер по правилам набора", "cpdNotUseLocation", lsMovraFax),
                                   Lang("Набор номера", "cPageTr1", lsMovraFax)})
      if (const size_t at = advice.find("%s"); at != std::string::npos) advice.replace(at, 2, arg);
    kx::ShowInfoMsg(Lang("Модем не поддерживает голосовые функции", "ErNoVoice", lsMovraFax) + ". " + advice);
  }
  cbFlowControl->setCurrentIndex(FlowControlAfterDetection(EnableFaxClassMask, found));
  // setCurrentIndex above does not fire activated, so the change is taken over by a direct call.
  cbModemChipChange();
  // The chip's own tick follows the chip; a tick the user set stays.
  if (voiceOffChosen_ && cbDisableVoice->isEnabled() && !cbDisableVoice->isChecked()) cbDisableVoice->click();
  std::string said = noVoice ? Lang("Найден модем без голосовых функций", "cpdFoundNoVoice", lsMovraFax)
                             : Lang("Найден голосовой модем: %s", "cpdFoundVoice", lsMovraFax);
  // Only the voice text has a place for the chip's name; the other text passes through unchanged.
  if (const size_t at = said.find("%s"); at != std::string::npos)
    said.replace(at, 2, cbModemChip->currentText().toStdString());
  if (!noVoice && cbDisableVoice->isChecked())
    said += ". " + Lang("Голосовые функции не используются, как выбрано", "cpdVoiceStaysOff", lsMovraFax);
  lbDetected->setText(QString::fromStdString(said));
  if (TPerLineGuiRecord* gui = PerLineGui(CurrentLine)) {
    // Reads back the option word for this line's record. A missing key gives 0, while text that is
    // no number gives 3341. stoll is used because an unsigned 32-bit value, up to 4294967295, does
    // not fit an int.
    const std::string option = kx::ReadIniString(WT_ModemFeaturesSection(), "USROption", "0");
    try {
      gui->USROption = static_cast<uint32_t>(std::stoll(option));
    } catch (...) {
      gui->USROption = 3341;
    }
  }
}

}  // namespace movrafax
