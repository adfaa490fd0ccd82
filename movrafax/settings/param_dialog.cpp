#include "movrafax/settings/param_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QPalette>
#include <QMouseEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "client/common/lang_qt.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "shared_records/line_record.h"
#include "movrafax/language_switch.h"
#include "movrafax/library_binding.h"
#include "movrafax/line_settings.h"
#include "movrafax/modem_list.h"
#include "movrafax/settings/pages/settings_page.h"
#include "movrafax/settings/pages/adaptive_answer_page.h"
#include "movrafax/settings/pages/aon_display_page.h"
#include "movrafax/settings/pages/aon_general_page.h"
#include "movrafax/settings/pages/aon_request_page.h"
#include "movrafax/settings/pages/call_log_rules.h"
#include "movrafax/settings/pages/cid_fields_page.h"
#include "movrafax/settings/pages/line_devices_page.h"
#include "movrafax/settings/pages/service_files_page.h"
#include "movrafax/settings/pages/voice_detect_page.h"
#include "movrafax/settings/pages/aon_signal_page.h"
#include "movrafax/settings/pages/list_filter_page.h"
#include "movrafax/settings/pages/auto_receive_page.h"
#include "movrafax/settings/pages/dial_rules_page.h"
#include "movrafax/settings/pages/manual_receive_page.h"
#include "movrafax/settings/pages/memory_modem_page.h"
#include "movrafax/settings/pages/page_program_view.h"
#include "movrafax/settings/pages/ring_mode_page.h"
#include "movrafax/settings/pages/snoop_modem_page.h"
#include "movrafax/settings/pages/snoop_page.h"
#include "movrafax/settings/pages/snoop_signals_page.h"
#include "movrafax/settings/pages/subst_page.h"
#include "movrafax/settings/pages/tts_page.h"
#include "movrafax/settings/pages/tts_phrases_page.h"
#include "movrafax/settings/pages/snoop_display_page.h"
#include "movrafax/settings/pages/voice_general_page.h"
#include "movrafax/settings/pages/voice_record_page.h"
#include "movrafax/settings/pages/voice_signals_page.h"
#include "movrafax/settings/param_texts.h"
#include "movrafax/settings/settings_host.h"
#include "movrafax/settings_store.h"
#include "movrafax/state_records.h"

namespace movrafax {

int LastSettingsNode = -1;

void TLineSettingsHost::ApplySettings() {
  if (LanguageSwitched) {
    LanguageSwitched = false;
    ReopenLanguageFile();
  }
  SendLineCommand(" /c", CurrentLine);
}

namespace {

using enum kx::LanguageSection;

constexpr int kIndexRole = Qt::UserRole;
// Bit of the line's voice sending word: the voice mode is left while a fax is sent.
constexpr int32_t kVoiceOffForFax = 0x0080;

std::string Lang(std::string_view text, std::string_view key, int section) {
  return kx::GetLangConst(text, key, section);
}
QString QLang(std::string_view text, std::string_view key, int section) {
  return kx::LangText(text, key, section);
}

int32_t ChipCode(int item) {
  if (item < 0 || item >= static_cast<int>(ModemChipCodes.size())) return 0;
  try {
    return std::stoi(ModemChipCodes[item]);
  } catch (...) {
    return 0;
  }
}

int32_t ChipFlagsOf(int item) {
  if (item < 0 || item >= static_cast<int>(ModemFlags.size())) return 119;
  try {
    return std::stoi(ModemFlags[item]);
  } catch (...) {
    return 119;
  }
}

// Inverted vertical bars show their maximum at the top.
void SetInvertedTrackPos(QSlider* bar, int value) { bar->setValue(bar->maximum() + bar->minimum() - value); }
int GetInvertedTrackPos(const QSlider* bar) { return bar->maximum() + bar->minimum() - bar->value(); }

void SelectByCode(QComboBox* box, int32_t code) {
  for (int i = 0; i < box->count(); ++i)
    if (box->itemData(i).toInt() == code) {
      box->setCurrentIndex(i);
      return;
    }
}

void FillCodes(QComboBox* box, const std::vector<TCodeItem>& items) {
  box->clear();
  for (const TCodeItem& item : items) box->addItem(QString::fromStdString(item.text), item.code);
}

std::vector<TCodeItem> ItemsOf(const QComboBox* box) {
  std::vector<TCodeItem> items;
  for (int i = 0; i < box->count(); ++i) items.push_back({box->itemText(i).toStdString(), box->itemData(i).toInt()});
  return items;
}

// The chosen item's code, or `old` with nothing chosen.
int32_t StoreComboObject(const QComboBox* box, int32_t old) {
  return box->currentIndex() >= 0 ? box->itemData(box->currentIndex()).toInt() : old;
}

QGroupBox* RadioGroup(QWidget* parent, QVBoxLayout* layout, const char* name, std::vector<QRadioButton*>& items,
                      int count) {
  auto* group = new QGroupBox(parent);
  group->setObjectName(name);
  auto* inner = new QVBoxLayout(group);
  for (int i = 0; i < count; ++i) {
    auto* radio = new QRadioButton(group);
    radio->setObjectName(QString("%1_%2").arg(name).arg(i));
    inner->addWidget(radio);
    items.push_back(radio);
  }
  layout->addWidget(group);
  return group;
}

int CheckedIndex(const std::vector<QRadioButton*>& items) {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i]->isChecked()) return static_cast<int>(i);
  return 0;
}

}  // namespace

TParamDialog::TParamDialog(TSettingsHost& host, QWidget* parent) : QDialog(parent), host_(host) {
  setObjectName("ParamDialog");
  BuildFrame();
  BuildPages();
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(kDetectionTickMs);
  connect(Timer1, &QTimer::timeout, this, &TParamDialog::Timer1Timer);
  Timer1->start();
  auto* altH = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_H), this);
  connect(altH, &QShortcut::activated, this, [this] {
    if (QWidget* page = Page("shHeader2")) {
      PageControl1->setCurrentWidget(page);
      ShowOnlyPage(page);
    }
  });
  auto* altL = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_L), this);
  connect(altL, &QShortcut::activated, this, &TParamDialog::ChangeERLanguage);
}

TParamDialog::~TParamDialog() = default;

void TParamDialog::ChangeERLanguage() {
  try {
    auto* view = qobject_cast<TPageProgramView*>(Page("shMisc0"));
    if (view && view->ChooseOtherLanguage()) ApplyBtnClick();
  } catch (const std::exception& error) {
    LogAndShowError(std::string("Error in \"ChangeERLanguage\": ") + error.what());
  }
}

void TParamDialog::BuildFrame() {
  auto* outer = new QVBoxLayout(this);
  auto* body = new QHBoxLayout;
  outer->addLayout(body, 1);

  treePanel_ = new QWidget(this);
  treePanel_->setObjectName("PanelTree");
  auto* treeLayout = new QVBoxLayout(treePanel_);
  treeLayout->setContentsMargins(0, 0, 0, 0);
  TreeView1 = new QTreeWidget(treePanel_);
  TreeView1->setObjectName("TreeView1");
  TreeView1->setHeaderHidden(true);
  TreeView1->setMinimumWidth(260);
  treeLayout->addWidget(TreeView1, 1);
  auto* treeButtons = new QHBoxLayout;
  BitBtn1 = new QPushButton("+", treePanel_);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn2 = new QPushButton("−", treePanel_);
  BitBtn2->setObjectName("BitBtn2");
  treeButtons->addWidget(BitBtn1);
  treeButtons->addWidget(BitBtn2);
  treeButtons->addStretch(1);
  treeLayout->addLayout(treeButtons);
  body->addWidget(treePanel_);

  auto* pageSide = new QVBoxLayout;
  lbPageCaption = new QLabel(this);
  lbPageCaption->setObjectName("lbPageCaption");
  QFont bold = lbPageCaption->font();
  bold.setBold(true);
  lbPageCaption->setFont(bold);
  pageSide->addWidget(lbPageCaption);
  PageControl1 = new QStackedWidget(this);
  PageControl1->setObjectName("PageControl1");
  pageSide->addWidget(PageControl1, 1);
  body->addLayout(pageSide, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  OKBtn = new QPushButton(this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(this);
  CancelBtn->setObjectName("CancelBtn");
  ApplyBtn = new QPushButton(this);
  ApplyBtn->setObjectName("ApplyBtn");
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  buttons->addWidget(ApplyBtn);
  outer->addLayout(buttons);

  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(ApplyBtn, &QPushButton::clicked, this, &TParamDialog::ApplyBtnClick);
  connect(BitBtn1, &QPushButton::clicked, this, &TParamDialog::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &TParamDialog::BitBtn2Click);
  connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this] { TreeView1Change(); });
  connect(TreeView1, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem* item) { item->setData(0, Qt::UserRole + 1, 1); });
  connect(TreeView1, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* item) { item->setData(0, Qt::UserRole + 1, 0); });
  resize(900, 600);
}

QWidget* TParamDialog::AddPage(const std::string& name) {
  auto* page = new QWidget(PageControl1);
  page->setObjectName(QString::fromStdString(name));
  PageControl1->addWidget(page);
  pages_[name] = page;
  return page;
}

QWidget* TParamDialog::Page(const std::string& name) const {
  auto found = pages_.find(name);
  return found == pages_.end() ? nullptr : found->second;
}

QWidget* TParamDialog::ActivePage() const { return PageControl1->currentWidget(); }
QString TParamDialog::PageCaption() const { return lbPageCaption->text(); }

template <typename T>
T* TParamDialog::Add(QWidget* page, QVBoxLayout* layout, const char* name) {
  auto* control = new T(page);
  control->setObjectName(name);
  layout->addWidget(control);
  return control;
}

QSpinBox* TParamDialog::AddSpin(QVBoxLayout* layout, const char* name, int min, int max, int step) {
  return AddSpinRow(layout, layout->parentWidget(), name, min, max, step);
}

QComboBox* TParamDialog::AddCombo(QVBoxLayout* layout, const char* name) {
  return AddComboRow(layout, layout->parentWidget(), name);
}

void TParamDialog::BuildPages() {
  BuildModemPages();
  BuildFaxPages();
  BuildSendPages();
  settingsPages_ = CreateSettingsPages(PageControl1);
  BuildLinePages();
  for (TSettingsPage* page : settingsPages_) {
    PageControl1->addWidget(page);
    pages_[page->objectName().toStdString()] = page;
  }
  for (QWidget* control : PageControl1->findChildren<QWidget*>())
    if (qobject_cast<QLabel*>(control) || qobject_cast<QAbstractButton*>(control) || qobject_cast<QGroupBox*>(control))
      control->installEventFilter(this);
  // The pages of the other settings: their frame, nothing to change yet.
  for (const std::string& name : SettingsPageNames()) {
    if (Page(name)) continue;
    QWidget* page = AddPage(name);
    auto* layout = new QVBoxLayout(page);
    auto* frame = new QGroupBox(page);
    frame->setObjectName(QString::fromStdString("gb_" + name));
    frame->setEnabled(false);
    new QVBoxLayout(frame);
    layout->addWidget(frame, 1);
  }
}

void TParamDialog::BuildLinePages() {
  // Without the modem list the box alone says whether the voice functions are used.
  pageContext_.voiceOn = [this] { return !cbDisableVoice->isChecked() && (cbDisableVoice->isEnabled() || !ModemListLoaded); };
  pageContext_.voiceSwitchedOff = [this] { return cbDisableVoice->isChecked(); };
  pageContext_.noVoiceModem = [this] { return ModemListLoaded && cbModemChip->currentIndex() == 0; };
  pageContext_.throughTapi = [this] { return rbTAPI->isChecked(); };
  pageContext_.answersFirstRing = [this] {
    auto* rings = findChild<QSpinBox*>("edRings");
    auto* distinguish = findChild<QCheckBox*>("cbRingMode");
    return (rings && rings->value() == 1) || (distinguish && distinguish->isChecked());
  };
  pageContext_.dialogLoading = [this] { return loading_; };
  pageContext_.rulesChanged = [this] {
    if (!loading_) UpdatePageRules();
  };
  settingsPages_.push_back(new TManualReceivePage(pageContext_, PageControl1));
  settingsPages_.push_back(new TAutoReceivePage(pageContext_, PageControl1));
  settingsPages_.push_back(new TAdaptiveAnswerPage(pageContext_, PageControl1));
  settingsPages_.push_back(new TRingModePage(pageContext_, PageControl1));
  settingsPages_.push_back(new TSubstPage(pageContext_, PageControl1));
  settingsPages_.push_back(new TMemoryModemPage(pageContext_, PageControl1));
  auto* listFilter = new TListFilterPage(pageContext_, PageControl1);
  settingsPages_.push_back(listFilter);
  settingsPages_.push_back(new TAonSignalPage(pageContext_, PageControl1));
  settingsPages_.push_back(new TVoiceSignalsPage(pageContext_, PageControl1));
  settingsPages_.push_back(new TVoiceGeneralPage(pageContext_, PageControl1));
  auto* voiceDetect = new TVoiceDetectPage(pageContext_, PageControl1);
  settingsPages_.push_back(voiceDetect);
  settingsPages_.push_back(new TVoiceRecordPage(pageContext_, PageControl1));
  settingsPages_.push_back(new TLineDevicesPage(pageContext_, PageControl1));
  // The kind and format page before the display page: its check of the groupings at save comes
  // first.
  auto* aonDisplay = new TAonDisplayPage(pageContext_, PageControl1);
  auto* aonGeneral = new TAonGeneralPage(pageContext_, *aonDisplay, PageControl1);
  auto* aonRequest = new TAonRequestPage(pageContext_, *aonGeneral, PageControl1);
  aonGeneral->requestBit = [aonRequest](int32_t loadedBit) { return aonRequest->RequestBit(loadedBit); };
  aonDisplay->resetGroups = [aonGeneral] { aonGeneral->SetDefaultDigitGroups(); };
  aonDisplay->filterMode = [listFilter] { return listFilter->FilterMode(); };
  pageContext_.callerIdKind = [aonGeneral] { return aonGeneral->CallerIdKind(); };
  settingsPages_.push_back(aonGeneral);
  settingsPages_.push_back(aonDisplay);
  settingsPages_.push_back(aonRequest);
  settingsPages_.push_back(new TCidFieldsPage(pageContext_, PageControl1));
  // After the recognition page: it adds its bits to the answer-mode words that page stores.
  settingsPages_.push_back(new TServiceFilesPage(pageContext_, PageControl1));
  settingsPages_.push_back(new TSnoopDisplayPage(pageContext_, PageControl1));
  settingsPages_.push_back(new TTTSPage(pageContext_, PageControl1));
  settingsPages_.push_back(new TTTSPhrasesPage(pageContext_, PageControl1));
  auto* snoopModem = new TSnoopModemPage(pageContext_, snoopMode_, PageControl1);
  auto* snoopSignals = new TSnoopSignalsPage(pageContext_, [snoopModem] { return snoopModem->HiddenConnection(); }, PageControl1);
  snoopModem->onHookChanged = [snoopSignals] { snoopSignals->cbSNOOP_OnHookClick(); };
  settingsPages_.push_back(snoopModem);
  settingsPages_.push_back(snoopSignals);
  settingsPages_.push_back(new TDialRulesPage(pageContext_, snoopMode_, PageControl1));
  // Last: it stores the mode word the other registration pages add their bits to.
  settingsPages_.push_back(new TSnoopPage(pageContext_, snoopMode_, PageControl1));
  connect(cbDisableVoice, &QCheckBox::toggled, this, [this] { UpdatePageRules(); });
  // The user's click, not the loader's tick: the recognition boxes follow.
  connect(cbDisableVoice, &QCheckBox::clicked, this, [this, voiceDetect] {
    voiceDetect->VoiceSwitched();
    // The tone before the message comes back with the voice functions, as the program's recognition does.
    if (auto* tone = findChild<QCheckBox*>("cbTone")) {
      const bool on = !cbDisableVoice->isChecked() && !WT_IsDataOnlyModem();
      tone->setEnabled(on);
      tone->setChecked(on);
    }
    SetSoftDetect();
  });
  connect(rbTAPI, &QRadioButton::toggled, this, [this] { UpdatePageRules(); });
  for (const char* name : {"edRings", "cbRingMode"})
    if (QObject* control = findChild<QObject*>(name)) {
      if (auto* spin = qobject_cast<QSpinBox*>(control)) connect(spin, &QSpinBox::valueChanged, this, [this] { UpdatePageRules(); });
      if (auto* box = qobject_cast<QCheckBox*>(control)) connect(box, &QCheckBox::toggled, this, [this] { UpdatePageRules(); });
    }
}

int32_t TParamDialog::VoiceOffForFaxBit() const { return cbSoftDetectOff->isChecked() ? kVoiceOffForFax : 0; }

// UpdateVoiceControls: the dialog's own controls, then every page's rules.
void TParamDialog::UpdatePageRules() {
  for (TSettingsPage* page : settingsPages_) page->UpdateRules();
  // Chip 160 cannot dial in data mode first nor lift the line by a command of its own.
  const bool chip160 = CurrentLineBlock.ModemChip == 160;
  const bool voice = pageContext_.voiceOn();
  // The length and file fields look as fields to fill only while the voice functions serve them.
  for (const char* name : {"seRecTime", "seMinRecTime", "edRepl1", "edRepl2", "edIntroFaxRepl", "edIntroWavRepl", "edScript"})
    if (auto* field = findChild<QWidget*>(name)) {
      QPalette colours = field->palette();
      colours.setColor(QPalette::Base, palette().color(voice ? QPalette::Base : QPalette::Button));
      field->setPalette(colours);
    }
  cbSoftDetectOff->setEnabled(voice && !WT_IsDataOnlyModem());
  lbVoiceClass->setEnabled(voice);
  cbDataModeDialing->setEnabled(voice && !chip160);
  if (!cbDataModeDialing->isEnabled()) cbDataModeDialing->setChecked(false);
  cb2CommandDialing->setEnabled(!chip160);
  if (!cb2CommandDialing->isEnabled()) cb2CommandDialing->setChecked(false);
  UpdateCallLogPages(this, voice);
}

void TParamDialog::BuildModemPages() {
  {
    QWidget* page = AddPage("shMdm0");
    auto* l = new QVBoxLayout(page);
    rbTAPI = Add<QRadioButton>(page, l, "rbTAPI");
    cbeModem = Add<QComboBox>(page, l, "cbeModem");
    rbCOM = Add<QRadioButton>(page, l, "rbCOM");
    cbCOM = Add<QComboBox>(page, l, "cbCOM");
    cbCOMDevice = AddCombo(l, "cbCOMDevice");
    cbCOMDevice->setEditable(true);
    cbCOMDevice->setInsertPolicy(QComboBox::NoInsert);
    lbModemDescr = Add<QLabel>(page, l, "lbModemDescr");
    auto* rate = Add<QGroupBox>(page, l, "gbResetRate");
    auto* rl = new QVBoxLayout(rate);
    rbAsTapi = Add<QRadioButton>(rate, rl, "rbAsTapi");
    rbManualRate = Add<QRadioButton>(rate, rl, "rbManualRate");
    cbResetRate = Add<QComboBox>(rate, rl, "cbResetRate");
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
    auto* detail = Add<QGroupBox>(page, l, "gbProtocolDetail");
    auto* dl = new QVBoxLayout(detail);
    cbPR_ADD = Add<QCheckBox>(detail, dl, "cbPR_ADD");
    cbPR_PORT = Add<QCheckBox>(detail, dl, "cbPR_PORT");
    cbPR_ECM = Add<QCheckBox>(detail, dl, "cbPR_ECM");
    cbPR_DLE = Add<QCheckBox>(detail, dl, "cbPR_DLE");
    cbPR_TAPI = Add<QCheckBox>(detail, dl, "cbPR_TAPI");
    lbFileSize = Add<QLabel>(page, l, "lbFileSize");
    bbDelLog = Add<QPushButton>(page, l, "bbDelLog");
    bbDetectModem = Add<QPushButton>(page, l, "bbDetectModem");
    l->addStretch(1);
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
    auto* voice = new QWidget(PageControl3);
    voice->setObjectName("TabSheet4");
    auto* vl = new QVBoxLayout(voice);
    lbVoiceClass = Add<QLabel>(voice, vl, "lbVoiceClass");
    cbModemChip = Add<QComboBox>(voice, vl, "cbModemChip");
    bbAutoDef = Add<QPushButton>(voice, vl, "bbAutoDef");
    lbDetected = Add<QLabel>(voice, vl, "lbDetected");
    lbDetected->setWordWrap(true);
    cbDisableVoice = Add<QCheckBox>(voice, vl, "cbDisableVoice");
    vl->addStretch(1);
    PageControl3->addTab(voice, "");
    auto* fax = new QWidget(PageControl3);
    fax->setObjectName("TabSheet5");
    auto* fl = new QVBoxLayout(fax);
    cbModClass = AddCombo(fl, "cbModClass");
    cbFlowControl = AddCombo(fl, "cbFlowControl");
    Add<QLabel>(fax, fl, "lbManSend");
    edManSend = Add<QLineEdit>(fax, fl, "edManSend");
    edManSend->setMaxLength(31);
    fl->addStretch(1);
    PageControl3->addTab(fax, "");
    auto* ring = new QWidget(PageControl3);
    ring->setObjectName("TabSheet6");
    auto* ringLayout = new QVBoxLayout(ring);
    lbDistRingSupport = Add<QLabel>(ring, ringLayout, "lbDistRingLimitations");
    lbDistRingAdvice = Add<QLabel>(ring, ringLayout, "lbDistRingSolve");
    lbDistRingAdvice->setWordWrap(true);
    ringLayout->addStretch(1);
    PageControl3->addTab(ring, "");
    auto* cid = new QWidget(PageControl3);
    cid->setObjectName("TabSheet7");
    auto* cidLayout = new QVBoxLayout(cid);
    lbCallerIdSupport = Add<QLabel>(cid, cidLayout, "lbCallerIdLimitations");
    lbCallerIdAdvice = Add<QLabel>(cid, cidLayout, "lbCallerIdSolve");
    lbCallerIdAdvice->setWordWrap(true);
    cidLayout->addStretch(1);
    PageControl3->addTab(cid, "Caller ID");
    l->addStretch(1);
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
}

void TParamDialog::BuildFaxPages() {
  {
    QWidget* page = AddPage("shFax0");
    auto* l = new QVBoxLayout(page);
    sedConnect = AddSpin(l, "sedConnect", 0, 240);
    seMaxNPages = AddSpin(l, "seMaxNPages", 0, 5);
    cbRotate = Add<QCheckBox>(page, l, "cbRotate");
    cbAllowColorFax = Add<QCheckBox>(page, l, "cbAllowColorFax");
    cbSoftDetectOff = Add<QCheckBox>(page, l, "cbSoftDetectOff");
    l->addStretch(1);
    // The greeting before a fax is offered only while the voice mode stays on for the fax.
    connect(cbSoftDetectOff, &QCheckBox::toggled, this, [this] { UpdatePageRules(); });
    connect(seMaxNPages, &QSpinBox::valueChanged, this, [this] { seMaxNPagesChange(); });
  }
  {
    QWidget* page = AddPage("shFax0a");
    auto* l = new QVBoxLayout(page);
    seTest = AddSpin(l, "seTest", 10, 100);
    seRTNQuality = AddSpin(l, "seRTNQuality",
                           0, 100, 5);
    seLossCarier = AddSpin(l, "seLossCarier", 0, 5000, 100);
    rgFTT = RadioGroup(page, l, "rgFTT", ftt_, 2);
    rgRTP = RadioGroup(page, l, "rgRTP", rtp_, 2);
    rtp_[0]->setText("RTP");
    rtp_[1]->setText("MCF");
    cbDirection = AddCombo(l, "cbDirection");
    l->addStretch(1);
  }
  {
    QWidget* page = AddPage("shFax1");
    auto* l = new QVBoxLayout(page);
    auto* rec = Add<QGroupBox>(page, l, "gbRateRec");
    auto* rl = new QVBoxLayout(rec);
    cbMaxRecRate = AddCombo(rl, "cbMaxRecRate");
    cbMinRecRate = AddCombo(rl, "cbMinRecRate");
    auto* send = Add<QGroupBox>(page, l, "gbRateSend");
    auto* sl = new QVBoxLayout(send);
    cbMaxSendRate = AddCombo(sl, "cbMaxSendRate");
    cbMinSendRate = AddCombo(sl, "cbMinSendRate");
    gbEnableV34 = Add<QGroupBox>(page, l, "gbEnableV34");
    auto* vl = new QVBoxLayout(gbEnableV34);
    cbEnableV34Rec = Add<QCheckBox>(gbEnableV34, vl, "cbEnableV34Rec");
    cbEnableV34Send = Add<QCheckBox>(gbEnableV34, vl, "cbEnableV34Send");
    l->addStretch(1);
    connect(cbMaxRecRate, &QComboBox::activated, this, [this] { cbMaxRateClick(cbMaxRecRate, cbMinRecRate); });
    connect(cbMinRecRate, &QComboBox::activated, this, [this] { cbMinRateClick(cbMaxRecRate, cbMinRecRate); });
    connect(cbMaxSendRate, &QComboBox::activated, this, [this] { cbMaxRateClick(cbMaxSendRate, cbMinSendRate); });
    connect(cbMinSendRate, &QComboBox::activated, this, [this] { cbMinRateClick(cbMaxSendRate, cbMinSendRate); });
  }
  {
    QWidget* page = AddPage("shFax2");
    auto* l = new QVBoxLayout(page);
    cbRecECM = Add<QCheckBox>(page, l, "cbRecECM");
    gbRecECM = Add<QGroupBox>(page, l, "gbRecECM");
    auto* rl = new QVBoxLayout(gbRecECM);
    seECMMaxRepR = AddSpin(rl, "seECMMaxRepR", 1, 100);
    seECMContR = AddSpin(rl, "seECMContR", 0, 255);
    cbSendECM = Add<QCheckBox>(page, l, "cbSendECM");
    gbTrECM = Add<QGroupBox>(page, l, "gbTrECM");
    auto* tl = new QVBoxLayout(gbTrECM);
    // The engine retransmits at most 20 times.
    seECMMaxRep = AddSpin(tl, "seECMMaxRep", 4, 20, 4);
    seECMCont = AddSpin(tl, "seECMCont", 0, 255);
    rgBlockSize = RadioGroup(page, l, "rgBlockSize", blockSize_, 2);
    l->addStretch(1);
    connect(cbRecECM, &QCheckBox::toggled, this, [this] { cbRecECMClick(); });
    connect(cbSendECM, &QCheckBox::toggled, this, [this] { cbRecECMClick(); });
  }
  {
    QWidget* page = AddPage("shFax4");
    auto* l = new QVBoxLayout(page);
    PageControl4 = Add<QTabWidget>(page, l, "PageControl4");
    auto* first = new QWidget(PageControl4);
    first->setObjectName("TabSheet8");
    PageControl4->addTab(first, "");
    auto* bw = new QWidget(PageControl4);
    bw->setObjectName("TabSheet9");
    auto* bl = new QVBoxLayout(bw);
    Add<QLabel>(bw, bl, "lbInFaxFormat");
    rbTiff = Add<QRadioButton>(bw, bl, "rbTiff");
    rbTiff->setText("TIFF");
    rbPDF = Add<QRadioButton>(bw, bl, "rbPDF");
    rbPDF->setText("PDF");
    auto* correction = Add<QGroupBox>(bw, bl, "gbCorInpFax");
    auto* cl = new QVBoxLayout(correction);
    rbFileAndScreenCorrection = Add<QRadioButton>(correction, cl, "rbFileAndScreenCorrection");
    rbScreenOnlyCorrection = Add<QRadioButton>(correction, cl, "rbScreenOnlyCorrection");
    bl->addStretch(1);
    PageControl4->addTab(bw, "");
    auto* color = new QWidget(PageControl4);
    color->setObjectName("TabSheet10");
    auto* cl2 = new QVBoxLayout(color);
    cbCompressionIn = AddCombo(cl2, "cbCompressionIn");
    cbCompressionIn->addItem("JPEG (YCbCr)", 6);
    cbCompressionIn->addItem("JPEG (CIElab)", 0);
    cbCompressionIn->addItem("LZW", 2);
    seJpegQuality = AddSpin(cl2, "seJpegQuality", 1, 100);
    tbJpegQuality = new QSlider(Qt::Horizontal, color);
    tbJpegQuality->setObjectName("tbJpegQuality");
    tbJpegQuality->setRange(1, 100);
    cl2->addWidget(tbJpegQuality);
    cl2->addStretch(1);
    PageControl4->addTab(color, "");
    // The first sub-page carries no tab of its own.
    PageControl4->setTabVisible(0, false);
    l->addStretch(1);
    connect(seJpegQuality, &QSpinBox::valueChanged, tbJpegQuality, &QSlider::setValue);
    connect(tbJpegQuality, &QSlider::valueChanged, seJpegQuality, &QSpinBox::setValue);
  }
}

void TParamDialog::BuildSendPages() {
  {
    QWidget* page = AddPage("shTr1b");
    auto* l = new QVBoxLayout(page);
    cbAutoDial = Add<QCheckBox>(page, l, "cbAutoDial");
    sedRep = AddSpin(l, "sedRep", 0, 999);
    sedInterval = AddSpin(l, "sedInterval", 0, 999);
    l->addStretch(1);
    connect(cbAutoDial, &QCheckBox::toggled, this, [this] { cbAutoDialClick(); });
  }
  {
    QWidget* page = AddPage("shTr1c");
    auto* l = new QVBoxLayout(page);
    cbWaitDialTone = Add<QCheckBox>(page, l, "cbWaitDialTone");
    cbBusyOff = Add<QCheckBox>(page, l, "cbBusyOff");
    cbDataModeDialing = Add<QCheckBox>(page, l, "cbDataModeDialing");
    cb2CommandDialing = Add<QCheckBox>(page, l, "cb2CommandDialing");
    seMaxCommandLen = AddSpin(l, "seMaxCommandLen", 1, 1000);
    Add<QLabel>(page, l, "lbWaitDialtone");
    edWaitDialtone = Add<QLineEdit>(page, l, "edWaitDialtone");
    edWaitDialtone->setMaxLength(31);
    l->addStretch(1);
    connect(edWaitDialtone, &QLineEdit::textChanged, this, [this] { edWaitDialtoneChange(); });
  }
  {
    QWidget* page = AddPage("shSch0");
    auto* l = new QVBoxLayout(page);
    Add<QLabel>(page, l, "lbRassCaption");
    seNRep = AddSpin(l, "seNRep", 0, 200);
    seIntRep = AddSpin(l, "seIntRep", 0, 3600, 10);
    Add<QLabel>(page, l, "lbErCaption");
    seNEr15 = AddSpin(l, "seNEr15", 0, 200);
    seNEr16 = AddSpin(l, "seNEr16", 0, 200);
    seNEr18 = AddSpin(l, "seNEr18", 0, 200);
    seNEr20 = AddSpin(l, "seNEr20", 0, 200);
    seNEr76 = AddSpin(l, "seNEr76", 0, 200);
    seNEr66 = AddSpin(l, "seNEr66", 0, 200);
    seNErXX = AddSpin(l, "seNErXX", 0, 200);
    sePause = AddSpin(l, "sePause", 0, 999, 5);
    l->addStretch(1);
  }
}

// ---- Texts ----

void TParamDialog::DefNames() {
  try {
    setWindowTitle(DialogMode == 1 ? QLang("Параметры рассылки", "cParamDialog1", lsMovraFax)
                                   : QLang("Настройка параметров", "cParamDialog", lsCommon));
    ApplyControlTexts(this, ControlTexts());
    // The error-code labels of the job limits: "<text> (код <code>)".
    const std::string code = Lang("код", "ErCode", lsMovraFax);
    const struct {
      QSpinBox* spin;
      const char* text;
      const char* key;
      int section;
      const char* number;
    } errors[] = {
        {seNEr15, "Абонент не отвечает", "ErDrv15", lsMovraFax, "15"},
        {seNEr16, "Номер абонента занят", "ErDrv16", lsMovraFax, "16"},
        {seNEr18, "Ошибка установки связи", "ErDrv18", lsMovraFax, "18"},
        {seNEr20, "Ошибка разъединения", "ErDrv20", lsMovraFax, "20"},
        {seNEr76, "Абонент ответил, но прием факса не начал", "ErDrv76", lsMovraFax, "76"},
        {seNEr66, "Абонент ответил, но разорвал связь во время воспроизведения реплики, либо не записал ответ", "ErDrv66_67", lsMovraFax, "66, 67"},
    };
    for (const auto& e : errors)
      if (auto* label = findChild<QLabel*>(QString("lb_") + e.spin->objectName()))
        label->setText(QString::fromStdString(Lang(e.text, e.key, e.section) + " (" + code + " " + e.number + ")"));
    if (DialogMode == 1) return;
    const int flow = cbFlowControl->currentIndex();
    cbFlowControl->clear();
    cbFlowControl->addItem(QLang("Определяется программой", "cpdAutoDef", lsMovraFax));
    cbFlowControl->addItem(QLang("Программное (XON/XOFF)", "cpdFlowControl1", lsMovraFax));
    cbFlowControl->addItem(QLang("Аппаратное (RTS/CTS)", "cpdFlowControl2", lsMovraFax));
    cbFlowControl->setCurrentIndex(flow);
    const int direction = cbDirection->currentIndex();
    cbDirection->clear();
    cbDirection->addItem(QLang("Обычный", "cpdDirection0", lsMovraFax));
    cbDirection->addItem(QLang("Как у модемов Multitech", "cpdDirection1", lsMovraFax));
    cbDirection->setCurrentIndex(direction);
    for (TSettingsPage* page : settingsPages_) page->DefNames();
    FillSetupTree();
  } catch (const std::exception& error) {
    LogAndShowError(std::string("Error in \"DefNames\": ") + error.what());
  }
}

// ---- Tree ----

void TParamDialog::FillSetupTree() {
  const bool standAlone = WT_IsKeltoClockModem() || WT_LineHasUSRMemory();
  nodes_ = BuildSettingsTree(standAlone, WT_IsKeltoClockModem());
  TreeView1->blockSignals(true);
  TreeView1->clear();
  NodePages.assign(nodes_.size(), nullptr);
  std::vector<QTreeWidgetItem*> parents;
  for (size_t i = 0; i < nodes_.size(); ++i) {
    const TSettingsNode& node = nodes_[i];
    parents.resize(node.level - 1);
    auto* item = parents.empty() ? new QTreeWidgetItem(TreeView1) : new QTreeWidgetItem(parents.back());
    item->setText(0, QString::fromStdString(node.text));
    item->setData(0, kIndexRole, static_cast<int>(i));
    parents.push_back(item);
    if (!node.page.empty()) {
      NodePages[i] = Page(node.page);
      if (NodePages[i]) NodePages[i]->setProperty("caption", QString::fromStdString(node.caption));
    }
  }
  SaveRestoreTreeState(false);
  TreeView1->blockSignals(false);
  if (LastSettingsNode >= 0 && LastSettingsNode < static_cast<int>(nodes_.size()) && NodePages[LastSettingsNode])
    SelectNode(LastSettingsNode);
  else
    ShowOnlyPage(nullptr);
}

void TParamDialog::SelectNode(int index) {
  QTreeWidgetItemIterator it(TreeView1);
  for (; *it; ++it)
    if ((*it)->data(0, kIndexRole).toInt() == index) {
      TreeView1->setCurrentItem(*it);
      TreeView1Change();
      return;
    }
}

void TParamDialog::TreeView1Change() {
  try {
    QTreeWidgetItem* item = TreeView1->currentItem();
    if (item) {
      const int index = item->data(0, kIndexRole).toInt();
      if (index >= 0 && index < static_cast<int>(NodePages.size()) && NodePages[index]) {
        LastSettingsNode = index;
        QWidget* page = NodePages[index];
        PageControl1->setCurrentWidget(page);
        if (page->objectName() == "shMdm0") {
          if (CurrentLineBlock.ComPort != 0 || rbCOM->isChecked()) Fill_CBCOM();
        } else if (page->objectName() == "shMdm0a") {
          UpdateLogInfo();
        }
      }
    }
    // A group node leaves the last page shown.
    if (LastSettingsNode >= 0 && LastSettingsNode < static_cast<int>(NodePages.size()))
      ShowOnlyPage(NodePages[LastSettingsNode]);
  } catch (const std::exception& error) {
    LogAndShowError(std::string("Error in \"TreeView1Change\": ") + error.what());
  }
}

void TParamDialog::ShowOnlyPage(QWidget* page) {
  if (page) PageControl1->setCurrentWidget(page);
  PageControl1->setVisible(page != nullptr);
  lbPageCaption->setText(page ? page->property("caption").toString() : QString());
}

void TParamDialog::BitBtn1Click() { TreeView1->expandAll(); }
void TParamDialog::BitBtn2Click() { TreeView1->collapseAll(); }

void TParamDialog::SaveRestoreTreeState(bool save) {
  int k = 0;
  TSettingsBatch batch;
  QTreeWidgetItemIterator it(TreeView1);
  for (; *it; ++it) {
    if ((*it)->childCount() == 0) continue;
    const std::string key = "Expand" + std::to_string(k);
    if (save) batch.Always("ParamTree", key, (*it)->isExpanded() ? "1" : "0");
    else (*it)->setExpanded(kx::ReadIniBool("ParamTree", key, k == 0));
    ++k;
  }
  if (save && !batch.Commit(SettingsFileName(), nullptr)) {
    // The tree's look is not worth an error box.
  }
}

// ---- Loading ----

void TParamDialog::Prepare(int mode, bool firstRun) {
  DialogMode = mode;
  firstRun_ = firstRun && mode == 0;
  activated_ = false;
  CancelBtn->setEnabled(!firstRun_);
  ComListFilled = false;
  detection_.Cancel();
  pendingKeys_.clear();
  SetAllParam();
  ConfirmedModemChip = CurrentLineBlock.ModemChip;
  PageControl3->setCurrentIndex(std::clamp(kx::ReadIniInteger("History", "ModemPrTab", 0), 0, PageControl3->count() - 1));
  int format = kx::ReadIniInteger("History", "FaxFrmTab", 1);
  PageControl4->setCurrentIndex(format == 1 || format == 2 ? format : 1);
  treePanel_->setVisible(mode != 1);
  ApplyBtn->setVisible(mode != 1);
  if (mode == 1) {
    QWidget* page = Page("shSch0");
    page->setProperty("caption", QLang("Для заданий по умолчанию", "cPageSch0", lsMovraFax));
    ShowOnlyPage(page);
    resize(520, height());
  }
}

void TParamDialog::SetAllParam() {
  loading_ = true;
  try {
    DefNames();
    loaded_ = DialogMode == 1 ? TModemFaxSettings{} : LoadModemFaxSettings();
    if (DialogMode == 1) LoadJobLimits(loaded_);
    LoadControls();
    if (DialogMode != 1) {
      for (TSettingsPage* page : settingsPages_) page->LoadPage();
      // The pages' rules hang together: once more with every value in.
      loading_ = false;
      UpdatePageRules();
    }
  } catch (const std::exception& error) {
    LogAndShowError(std::string("Error in \"SetAllParam\": ") + error.what());
  }
  loading_ = false;
}

void TParamDialog::LoadControls() {
  const TModemFaxSettings& v = loaded_;
  seNRep->setValue(v.Repeat);
  seIntRep->setValue(v.Interval);
  seNEr15->setValue(v.NEr15);
  seNEr16->setValue(v.NEr16);
  seNEr18->setValue(v.NEr18);
  seNEr20->setValue(v.NEr20);
  seNEr66->setValue(v.NEr66);
  seNEr76->setValue(v.NEr76);
  seNErXX->setValue(v.NErXX);
  sePause->setValue(v.Pause);
  if (DialogMode == 1) return;

  // Modem interaction.
  cbeModem->clear();
  if (!v.ModemName.empty()) cbeModem->addItem(QString::fromStdString(v.ModemName));
  cbCOM->clear();
  if (v.ComPort > 0) cbCOM->addItem(QString("COM %1").arg(v.ComPort));
  cbCOM->setCurrentIndex(v.ComPort > 0 ? 0 : -1);
  FillModemDevices();
  (v.ComPort == 0 ? rbTAPI : rbCOM)->setChecked(true);
  rbTAPIClick();
  (v.ResetSpeedAsTAPI && v.ComPort == 0 ? rbAsTapi : rbManualRate)->setChecked(true);
  rbAsTapiClick();
  cbResetRate->setCurrentIndex(v.ResetSpeed);
  cbFixRate->setChecked(v.FixRate);
  SetInvertedTrackPos(tbMdmVolume, v.SpeakerVolume);
  cbOffAfterConnect->setChecked(v.SpeakerOffAfterConnect);
  edDopStrInit->setText(QString::fromStdString(v.InitString));
  cbReinit->setChecked(v.AfterVoiceReInit);
  cbProtocol->setChecked(v.Protocol != 0);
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
  cbDisableVoice->setChecked(!v.UseKXFunctions || (ModemListLoaded && cbModemChip->currentIndex() == 0));
  cbDisableVoice->setEnabled(ModemListLoaded && cbModemChip->currentIndex() > 0 && !WT_IsDataOnlyModem());
  loadedDisableVoice_ = cbDisableVoice->isChecked();
  rbKeltoAuto->setChecked(v.IndepAonRings >= 1);
  rbKeltoMan->setChecked(v.IndepAonRings < 1);
  seKeltoPro->setValue(std::max(1, v.IndepAonRings));
  seKeltoPro->setEnabled(v.IndepAonRings >= 1);
  keltoLight_[v.LcdLight]->setChecked(true);

  // Fax pages.
  sedConnect->setValue(v.WaitConnect);
  seMaxNPages->setValue(v.MaxPagesRep);
  cbRotate->setChecked(v.RTNRotatePage);
  seMaxNPagesChange();
  cbAllowColorFax->setChecked(v.G3ExEnableIn != 0);
  loadedVoiceSend_ = kx::ReadIniInteger(WT_VoiceSection(), "VoiceSend", 0x5804);
  cbSoftDetectOff->setChecked((loadedVoiceSend_ & kVoiceOffForFax) || WT_IsDataOnlyModem());
  seTest->setValue(v.TestQuality);
  seRTNQuality->setValue(v.RTNQuality);
  seLossCarier->setValue(v.FaxCarrierLossTimeout * 100);
  ftt_[v.FTTOn]->setChecked(true);
  rtp_[v.MCFOn]->setChecked(true);
  cbDirection->setCurrentIndex(v.Direction);
  cbRecECM->setChecked(v.SendOptions & 0x02);
  cbSendECM->setChecked(v.SendOptions & 0x04);
  seECMMaxRep->setValue(v.ECMMaxRepOut);
  seECMMaxRepR->setValue(v.ECMMaxRepInp);
  seECMCont->setValue(v.ECMMaxErrFrameOut);
  seECMContR->setValue(v.ECMMaxErrFrameInp);
  blockSize_[v.ECM64]->setChecked(true);
  cbRecECMClick();
  (v.CorrectionInpFaxPage ? rbFileAndScreenCorrection : rbScreenOnlyCorrection)->setChecked(true);
  (v.Convert2PDF ? rbPDF : rbTiff)->setChecked(true);
  cbCompressionIn->setCurrentIndex(-1);
  SelectByCode(cbCompressionIn, v.ColorTiffRecompression);
  seJpegQuality->setValue(v.JPEGqualityOut);

  // Dialling and redial.
  cbAutoDial->setChecked(v.AutoDial);
  sedRep->setValue(v.RepeatDial);
  sedInterval->setValue(v.DialInterval);
  cbAutoDialClick();
  cbWaitDialTone->setChecked(v.DialTone);
  cbBusyOff->setChecked(v.BusyOff);
  cbDataModeDialing->setChecked(v.DataModeDialing);
  cb2CommandDialing->setChecked(v.AfterOnlineDialing & 1);
  seMaxCommandLen->setValue(v.MaxPhoneLen);
  edWaitDialtone->setText(QString::fromStdString(v.WaitDialtoneChars));
  ShowModemDescription();
}

TModemFaxSettings TParamDialog::ControlValues() const {
  TModemFaxSettings v = loaded_;
  v.Repeat = seNRep->value();
  v.Interval = seIntRep->value();
  v.NEr15 = seNEr15->value();
  v.NEr16 = seNEr16->value();
  v.NEr18 = seNEr18->value();
  v.NEr20 = seNEr20->value();
  v.NEr66 = seNEr66->value();
  v.NEr76 = seNEr76->value();
  v.NErXX = seNErXX->value();
  v.Pause = sePause->value();
  if (DialogMode == 1) return v;

  if (rbTAPI->isChecked()) {
    v.ComPort = 0;
    if (cbeModem->currentIndex() >= 0) v.ModemName = cbeModem->currentText().toStdString();
  } else {
    const QString port = cbCOM->currentText();
    if (port.size() > 4 && port.startsWith("COM ")) v.ComPort = port.mid(4).toInt();
    v.ComDevice = cbCOMDevice->currentText().trimmed().toStdString();
    // A device with no port number chosen takes the line's own number.
    if (v.ComPort == 0) v.ComPort = std::max(1, static_cast<int>(CurrentLine));
  }
  v.ResetSpeedAsTAPI = rbAsTapi->isChecked();
  v.SpeakerVolume = GetInvertedTrackPos(tbMdmVolume);
  v.SpeakerOffAfterConnect = cbOffAfterConnect->isChecked();
  v.ResetSpeed = std::max(0, cbResetRate->currentIndex());
  v.FixRate = cbFixRate->isChecked();
  v.AfterVoiceReInit = cbReinit->isChecked();
  v.InitString = edDopStrInit->text().toStdString();
  v.Protocol = cbProtocol->isChecked() ? 1 : 0;
  v.FullProtocol = (cbPR_ADD->isChecked() ? 0x01 : 0) | (cbPR_PORT->isChecked() ? 0x02 : 0) |
                   (cbPR_ECM->isChecked() ? 0x04 : 0) | (cbPR_DLE->isChecked() ? 0x08 : 0) |
                   (cbPR_TAPI->isChecked() ? 0x10 : 0);
  const int32_t classCode = cbModClass->currentIndex() > 0 ? cbModClass->itemData(cbModClass->currentIndex()).toInt() : -1;
  v.FaxClass = classCode;
  v.FaxFlowControl = std::max(0, cbFlowControl->currentIndex());
  v.HandSend = edManSend->text().toStdString();
  // A chip not identified yet shows as the first entry; only a choice made here stores a code.
  const int chipItem = cbModemChip->currentIndex();
  if (ModemListLoaded && chipItem >= 0 &&
      (chipChosen_ || chipItem != LoadedChipItem || ChipCode(chipItem) == loaded_.ModemChip))
    v.ModemChip = ChipCode(chipItem);
  if (cbDisableVoice->isChecked() != loadedDisableVoice_) v.UseKXFunctions = !cbDisableVoice->isChecked();
  v.IndepAonRings = rbKeltoMan->isChecked() ? 0 : seKeltoPro->value();
  v.LcdLight = CheckedIndex(keltoLight_);

  v.WaitConnect = sedConnect->value();
  v.MaxPagesRep = seMaxNPages->value();
  v.RTNRotatePage = cbRotate->isChecked();
  if (cbAllowColorFax->isVisible() || !cbAllowColorFax->isHidden()) v.G3ExEnableIn = cbAllowColorFax->isChecked() ? 768 : 0;
  v.TestQuality = seTest->value();
  v.RTNQuality = seRTNQuality->value();
  v.FaxCarrierLossTimeout = seLossCarier->value() / 100;
  v.FTTOn = CheckedIndex(ftt_);
  v.MCFOn = CheckedIndex(rtp_);
  v.Direction = std::max(0, cbDirection->currentIndex());
  v.MaxRecRate = StoreComboObject(cbMaxRecRate, v.MaxRecRate);
  v.MinRecRate = StoreComboObject(cbMinRecRate, v.MinRecRate);
  v.MaxSendRate = StoreComboObject(cbMaxSendRate, v.MaxSendRate);
  v.MinSendRate = StoreComboObject(cbMinSendRate, v.MinSendRate);
  v.V34FaxEnabled = gbEnableV34->isEnabled()
                        ? (cbEnableV34Rec->isChecked() ? 1 : 0) | (cbEnableV34Send->isChecked() ? 2 : 0)
                        : 0;
  v.SendOptions = (v.SendOptions & ~0x06) | (cbRecECM->isChecked() ? 0x02 : 0) | (cbSendECM->isChecked() ? 0x04 : 0);
  v.ECMMaxRepOut = seECMMaxRep->value();
  v.ECMMaxRepInp = seECMMaxRepR->value();
  v.ECMMaxErrFrameOut = seECMCont->value();
  v.ECMMaxErrFrameInp = seECMContR->value();
  v.ECM64 = CheckedIndex(blockSize_);
  v.CorrectionInpFaxPage = rbFileAndScreenCorrection->isChecked();
  v.Convert2PDF = rbPDF->isChecked();
  v.ColorTiffRecompression = StoreComboObject(cbCompressionIn, v.ColorTiffRecompression);
  v.JPEGqualityOut = seJpegQuality->value();

  v.AutoDial = cbAutoDial->isChecked();
  v.RepeatDial = sedRep->value();
  v.DialInterval = sedInterval->value();
  v.DialTone = cbWaitDialTone->isChecked();
  v.BusyOff = cbBusyOff->isChecked();
  v.DataModeDialing = cbDataModeDialing->isChecked();
  v.AfterOnlineDialing = cb2CommandDialing->isChecked() ? 1 : 0;
  v.MaxPhoneLen = seMaxCommandLen->value();
  v.WaitDialtoneChars = edWaitDialtone->text().toStdString();
  return v;
}

// ---- Page rules ----

void TParamDialog::FillFaxClassList(int32_t faxClass, bool warn) {
  try {
    EnableFaxClassMask = kx::ReadIniInteger(WT_MovraDrvSection(), "EnableFaxClass", 15);
    const std::vector<TCodeItem> items = FaxClassItems(EnableFaxClassMask);
    FillCodes(cbModClass, items);
    if (!EnableFaxClassMask && warn) kx::ShowInfoMsg(Lang("Модем не поддерживает режим факса", "ErDrv6NoFax", lsMovraFax));
    cbModClass->setCurrentIndex(FaxClassIndex(items, faxClass));
    cbModClassClick();
    ShowModemLimitations();
  } catch (const std::exception& error) {
    LogAndShowError(std::string("Error in \"FillFaxClassList\": ") + error.what());
  }
}

void TParamDialog::cbModClassClick() {
  const int32_t code = cbModClass->currentIndex() >= 0 ? cbModClass->itemData(cbModClass->currentIndex()).toInt() : 0;
  // Fax classes 2 and 2.0 leave the session to the modem; nothing else depends on it here.
  (void)code;
  UpdateRateLists();
}

void TParamDialog::UpdateRateLists() {
  const int32_t classCode = cbModClass->currentIndex() >= 0 ? cbModClass->itemData(cbModClass->currentIndex()).toInt() : 0;
  const bool withV34 = OffersV34(EnableFaxClassMask, classCode);
  const TModemFaxSettings now = cbMaxRecRate->count() ? ControlValues() : loaded_;
  const struct {
    QComboBox* box;
    bool maximum;
    int32_t code;
  } lists[] = {{cbMaxRecRate, true, now.MaxRecRate},
               {cbMaxSendRate, true, now.MaxSendRate},
               {cbMinRecRate, false, now.MinRecRate},
               {cbMinSendRate, false, now.MinSendRate}};
  for (const auto& list : lists) {
    const std::vector<TCodeItem> items = RateItems(list.maximum, withV34);
    FillCodes(list.box, items);
    list.box->setCurrentIndex(SelectRate(items, list.code, list.maximum));
  }
  gbEnableV34->setEnabled(withV34);
  cbEnableV34Rec->setChecked(withV34 && (loaded_.V34FaxEnabled & 1));
  cbEnableV34Send->setChecked(withV34 && (loaded_.V34FaxEnabled & 2));
}

void TParamDialog::cbMaxRateClick(QComboBox* maximum, QComboBox* minimum) {
  const int index = MinimumAfterMaximumChange(maximum->currentIndex(), minimum->currentIndex());
  if (index >= 0) minimum->setCurrentIndex(index);
}

void TParamDialog::cbMinRateClick(QComboBox* maximum, QComboBox* minimum) {
  const int index = MaximumAfterMinimumChange(maximum->currentIndex(), minimum->currentIndex());
  if (index >= 0) maximum->setCurrentIndex(index);
}

void TParamDialog::cbRecECMClick() {
  gbRecECM->setEnabled(cbRecECM->isChecked());
  gbTrECM->setEnabled(cbSendECM->isChecked());
  rgBlockSize->setEnabled(cbSendECM->isChecked() && cbSendECM->isEnabled());
}

void TParamDialog::seMaxNPagesChange() { cbRotate->setEnabled(seMaxNPages->value() > 0); }

void TParamDialog::cbAutoDialClick() {
  const bool on = cbAutoDial->isChecked();
  for (QSpinBox* spin : {sedRep, sedInterval}) {
    spin->setEnabled(on);
    if (auto* label = findChild<QLabel*>(QString("lb_") + spin->objectName())) label->setEnabled(on);
  }
}

void TParamDialog::edWaitDialtoneChange() {
  const std::string text = edWaitDialtone->text().toStdString();
  const std::string kept = FilterDialtoneChars(text);
  if (kept != text) edWaitDialtone->setText(QString::fromStdString(kept));
}

void TParamDialog::ShowModemLimitations() {
  struct TLimit {
    const std::string& value;
    QLabel* support;
    QLabel* advice;
    bool callerId;
  };
  const std::string initLabel = Lang("Дополнительная строка инициализации", "cpdInitStr", lsMovraFax);
  const std::string initPage = Lang("Дополнительные", "cPageTr1c", lsMovraFax);
  for (const TLimit& limit : {TLimit{loaded_.DistinctiveRingLimitations, lbDistRingSupport, lbDistRingAdvice, false},
                              TLimit{loaded_.CallerIdLimitations, lbCallerIdSupport, lbCallerIdAdvice, true}}) {
    const std::string value = kx::ReadIniString(WT_MovraDrvSection(),
                                                limit.callerId ? "CallerIdLimitations" : "DistinctiveRingLimitations", "");
    const char digit = value.empty() ? '1' : value[0];
    const size_t comma = value.find(',');
    const std::string hint = comma == std::string::npos ? std::string() : value.substr(comma + 1);
    std::string support, advice;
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
        if (limit.callerId && digit == '3') break;
        support = Lang("Возможно поддерживается модемом. Требуются дополнительные настройки", "cpdPrSupport", lsMovraFax);
        if (!limit.callerId)
          advice = hint.find("vdr") != std::string::npos
                       ? format(Lang("Добавьте команду AT+VDR=1 или AT+VDR=1,10 в параметр \"%s\" на вкладке \"%s\"", "cpdSolve1", lsMovraFax))
                       : format(Lang("Добавьте команду, включающую режим различения звонков в соответствии с инструкцией к модему, в параметр \"%s\" на вкладке \"%s\"", "cpdSolve2", lsMovraFax));
        else
          advice = format(Lang("Добавьте команду, включающую режим Caller ID, в соответствии с инструкцией к модему, в параметр \"%s\" на вкладке \"%s\"", "cpdSolve3", lsMovraFax));
        break;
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

void TParamDialog::ShowModemDescription() {
  if (rbTAPI->isChecked()) {
    lbModemDescr->setText(cbeModem->currentText());
  } else {
    const QString device = cbCOMDevice->currentText().trimmed();
    lbModemDescr->setText(device.isEmpty() ? cbCOM->currentText() : cbCOM->currentText() + " — " + device);
  }
}

void TParamDialog::rbTAPIClick() {
  const bool tapi = rbTAPI->isChecked();
  if (!tapi && PageControl1->currentWidget() == Page("shMdm0")) Fill_CBCOM();
  cbeModem->setEnabled(tapi);
  cbCOM->setEnabled(!tapi);
  cbCOMDevice->setEnabled(!tapi);
  if (!loading_) {
    if (!tapi) rbManualRate->setChecked(true);
    else rbAsTapi->setChecked(true);
    ShowModemDescription();
  }
  rbAsTapi->setEnabled(tapi);
  // The engine sets the speaker of a modem on a port itself (ATL, ATM), so both stay choosable.
}

void TParamDialog::rbAsTapiClick() { cbResetRate->setEnabled(rbManualRate->isChecked()); }

void TParamDialog::Fill_CBCOM() {
  try {
    if (!ComListFilled) {
      const QString chosen = cbCOM->currentText();
      cbCOM->clear();
      QApplication::setOverrideCursor(Qt::WaitCursor);
      const uint32_t mask = Core.TestComs ? Core.TestComs() : 0;
      QApplication::restoreOverrideCursor();
      for (int k = 1; k <= 32; ++k)
        if (mask & (1u << (k - 1))) cbCOM->addItem(QString("COM %1").arg(k));
      // The line's own port stays choosable when its device is away just now.
      if (!chosen.isEmpty() && cbCOM->findText(chosen) < 0) cbCOM->insertItem(0, chosen);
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
    LogAndShowError(std::string("Error in \"Fill_CBCOM\": ") + error.what());
  }
}

void TParamDialog::FillModemDevices() {
  const QString typed = cbCOMDevice->currentText();
  cbCOMDevice->clear();
  for (const std::string& device : ListModemDevices(loaded_.ComDevice))
    cbCOMDevice->addItem(QString::fromStdString(device));
  cbCOMDevice->setCurrentText(loaded_.ComDevice.empty() && !typed.isEmpty() ? typed
                                                                            : QString::fromStdString(loaded_.ComDevice));
}

void TParamDialog::UpdateLogInfo() {
  const std::string path = ProtocolFilePath(CurrentLineBlock.ComPort);
  std::error_code error;
  const bool exists = std::filesystem::is_regular_file(path, error);
  bbDelLog->setEnabled(exists);
  cbProtocol->setText(QString::fromStdString(Lang("Вести файл протокола", "cpdProtocol", lsMovraFax) + " " +
                                             ProtocolFileName(CurrentLineBlock.ComPort)));
  lbFileSize->setText(exists ? QString("%1 kb").arg(std::filesystem::file_size(path, error) / 1024) : QString());
}

void TParamDialog::cbModemChipClick() {
  // The classes the engine detected belonged to the chip before; they are reset with the save.
  pendingKeys_.push_back({{WT_MovraDrvSection(), "EnableFaxClass"}, "15"});
  const int32_t keep = cbModClass->currentIndex() > 0 ? cbModClass->itemData(cbModClass->currentIndex()).toInt()
                                                      : CurrentLineBlock.FaxClass;
  EnableFaxClassMask = 15;
  FillCodes(cbModClass, FaxClassItems(15));
  cbModClass->setCurrentIndex(FaxClassIndex(ItemsOf(cbModClass), keep));
  UpdateRateLists();
  SetSoftDetect();
}

void TParamDialog::SetSoftDetect() {
  if (!ModemListLoaded || cbModemChip->currentIndex() < 0) return;
  // Chips 16 and 17 must leave the voice mode while a fax is sent; the others need not.
  const int32_t chip = ChipCode(cbModemChip->currentIndex());
  cbSoftDetectOff->setChecked(chip == 16 || chip == 17);
  // A modem without voice functions gets XON/XOFF where the program was to choose.
  if (cbModemChip->currentIndex() == 0 && cbFlowControl->currentIndex() == 0) cbFlowControl->setCurrentIndex(1);
}

void TParamDialog::cbModemChipChange() {
  try {
    if (ModemListLoaded && cbModemChip->currentIndex() >= 0) {
      chipChosen_ = true;
      CurrentLineBlock.ModemChip = static_cast<int16_t>(ChipCode(cbModemChip->currentIndex()));
      ModemFeatureFlags = WT_GetModemFlags(CurrentLineBlock.ModemChip);
    }
    const bool noVoice = ModemListLoaded && cbModemChip->currentIndex() == 0;
    cbDisableVoice->setChecked(noVoice);
    cbDisableVoice->setEnabled(ModemListLoaded && !noVoice && !WT_IsDataOnlyModem());
    if (cbModemChip->currentIndex() != LoadedChipItem || detection_.pending()) {
      for (const char* key : {"LineDirectOut", "LineDirectIn", "LineDirectRec"})
        pendingKeys_.push_back({{WT_VoiceSection(), key}, "0"});
    }
    for (TSettingsPage* page : settingsPages_)
      if (auto* linePage = dynamic_cast<TLinePage*>(page)) linePage->ChipChanged();
    UpdatePageRules();
  } catch (const std::exception& error) {
    LogAndShowError(std::string("Error in \"cbModemChipChange\": ") + error.what());
  }
}

// ---- Detection ----

void TParamDialog::SaveModemNow() {
  // The engine must find the port and speed shown before it identifies the modem.
  const TModemFaxSettings now = ControlValues();
  TSettingsBatch batch;
  SaveModemStep(loaded_, now, batch);
  int error = 0;
  if (!batch.Commit(SettingsFileName(), &error)) {
    kx::ShowErrorMsg(std::string("Error in SaveModem: ") + std::strerror(error));
    return;
  }
  TakeModemStep(now, loaded_);
  CurrentLineBlock.ComPort = static_cast<uint8_t>(now.ComPort);
}

void TParamDialog::EnableDetectionControls(bool enabled) {
  bbAutoDef->setEnabled(enabled);
  bbDetectModem->setEnabled(enabled);
  cbModemChip->setEnabled(enabled);
}

void TParamDialog::bbAutoDefClick(bool queryOnly) {
  if (queryOnly) {
    TSettingsBatch batch;
    batch.Always(WT_ModemSection(), "Protocol", "1");
    batch.Commit(SettingsFileName(), nullptr);
  }
  SaveModemNow();
  // The engine writes the classes it finds; a reset asked for by a chip choice is void now.
  std::erase_if(pendingKeys_, [](const auto& key) { return key.first.second == "EnableFaxClass"; });
  voiceOffChosen_ = cbDisableVoice->isChecked() && cbDisableVoice->isEnabled();
  lbDetected->clear();
  detection_.Start(queryOnly, detectionTimeoutMs_);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  EnableDetectionControls(false);
}

void TParamDialog::Timer1Timer() {
  const TModemDetection::TState state = detection_.Tick();
  if (state == TModemDetection::TState::Idle || state == TModemDetection::TState::Waiting) return;
  QApplication::restoreOverrideCursor();
  EnableDetectionControls(true);
  Timer1->stop();
  try {
    if (state == TModemDetection::TState::TimedOut) {
      detection_.Cancel();
      std::string text = Lang("Модем не ответил за %s с. Убедитесь, что он включен и не занят другими программами",
                              "cpdDetectTimeout", lsMovraFax);
      if (const size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, std::to_string(detection_.timeoutMs() / 1000));
      kx::ShowInfoMsg(text);
    } else {
      HandleDetectionAnswer();
    }
  } catch (const std::exception& error) {
    LogAndShowError(std::string("Error in \"Timer1Timer\": ") + error.what());
  }
  detection_.Cancel();
  Timer1->start();
}

void TParamDialog::HandleDetectionAnswer() {
  if (detection_.queryOnly()) return;
  const int32_t c = static_cast<int16_t>(detection_.answer());
  CurrentLineBlock.FaxClass = static_cast<int16_t>(detection_.faxClass());
  FillFaxClassList(detection_.faxClass(), true);
  if (c <= 0) {
    if (c != -6) {
      std::string text = WT_ErrorText(-c);
      if (text.empty()) text = Lang("код", "ErCode", lsMovraFax) + " " + std::to_string(-c);
      kx::ShowInfoMsg(text);
    }
    if (c == -71 && ModemListLoaded) {
      cbModemChip->setCurrentIndex(0);
      cbModemChipChange();
    }
    if (c == -71) lbDetected->setText(QLang("Найден модем без голосовых функций", "cpdFoundNoVoice", lsMovraFax));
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
    if (!found) cbModemChip->setCurrentIndex(0);
  }
  const bool noVoice = ModemListLoaded && cbModemChip->currentIndex() == 0;
  if (noVoice) kx::ShowInfoMsg(Lang("Модем не поддерживает голосовые функции", "ErNoVoice", lsMovraFax));
  cbFlowControl->setCurrentIndex(FlowControlAfterDetection(EnableFaxClassMask, found));
  cbModemChipChange();
  // The chip's own tick follows the chip; a tick the user set stays.
  if (voiceOffChosen_ && cbDisableVoice->isEnabled() && !cbDisableVoice->isChecked()) cbDisableVoice->click();
  std::string said = noVoice ? Lang("Найден модем без голосовых функций", "cpdFoundNoVoice", lsMovraFax)
                             : Lang("Найден голосовой модем: %s", "cpdFoundVoice", lsMovraFax);
  if (const size_t at = said.find("%s"); at != std::string::npos)
    said.replace(at, 2, cbModemChip->currentText().toStdString());
  if (!noVoice && cbDisableVoice->isChecked())
    said += ". " + Lang("Голосовые функции не используются, как выбрано", "cpdVoiceStaysOff", lsMovraFax);
  lbDetected->setText(QString::fromStdString(said));
  if (TPerLineGuiRecord* gui = PerLineGui(CurrentLine)) {
    const std::string option = kx::ReadIniString(WT_ModemFeaturesSection(), "USROption", "0");
    try {
      gui->USROption = static_cast<uint32_t>(std::stoll(option));
    } catch (...) {
      gui->USROption = 3341;
    }
  }
}

// ---- Saving ----

bool TParamDialog::SaveAllParam() {
  try {
    const TModemFaxSettings current = ControlValues();
    TSettingsBatch batch;
    SaveModemFaxSettings(loaded_, current, batch, DialogMode == 1);
    if (DialogMode != 1) {
      for (const auto& key : pendingKeys_) batch.Always(key.first.first, key.first.second, key.second);
      if (ModemListLoaded && cbModemChip->currentIndex() >= 0)
        batch.Always(WT_VoiceSection(), "ModemChipF", std::to_string(ChipFlagsOf(cbModemChip->currentIndex())));
      for (TSettingsPage* page : settingsPages_)
        if (!page->SavePage(batch)) {
          ShowOnlyPage(page);
          return false;
        }
      batch.Bits(WT_VoiceSection(), "VoiceSend", loadedVoiceSend_, kVoiceOffForFax, VoiceOffForFaxBit());
    }
    int error = 0;
    if (!batch.Commit(SettingsFileName(), &error)) {
      LogAndShowError(std::string("Error in \"SaveAllParam\": ") + std::strerror(error));
      return false;
    }
    pendingKeys_.clear();
    loaded_ = current;
    loadedDisableVoice_ = cbDisableVoice->isChecked();
    LoadedChipItem = cbModemChip->currentIndex();
    CopyToLineModel(current);
    if (DialogMode != 1) {
      for (TSettingsPage* page : settingsPages_) page->PageSaved();
      loadedVoiceSend_ = (loadedVoiceSend_ & ~kVoiceOffForFax) | VoiceOffForFaxBit();
      CurrentLineBlock.VoiceSend = static_cast<uint16_t>((CurrentLineBlock.VoiceSend & ~kVoiceOffForFax) | VoiceOffForFaxBit());
    }
    if (ModemListLoaded) ModemFeatureFlags = WT_GetModemFlags(current.ModemChip);
    return true;
  } catch (const std::exception& error) {
    LogAndShowError(std::string("Error in \"SaveAllParam\": ") + error.what());
    return false;
  }
}

void TParamDialog::ApplyBtnClick() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool saved = SaveAllParam();
  if (saved) {
    SaveRestoreTreeState(true);
    ConfirmedModemChip = CurrentLineBlock.ModemChip;
  }
  QApplication::restoreOverrideCursor();
  if (!saved) return;
  // The texts and values of the dialog follow a new language once the host has opened it.
  const bool relabel = LanguageSwitched;
  host_.ApplySettings();
  if (relabel) SetAllParam();
}

void TParamDialog::LogAndShowError(const std::string& text) {
  {
    std::ofstream log(kx::DataPath + "error.log", std::ios::app | std::ios::binary);
    if (log) log << text << "\r\n";
  }
  kx::ShowErrorMsg(text);
}

void TParamDialog::WriteCloseKeys() {
  try {
    TSettingsBatch batch;
    if (DialogMode != 1) {
      batch.Always("History", "ModemPrTab", std::to_string(PageControl3->currentIndex()));
      batch.Always("History", "FaxFrmTab", std::to_string(PageControl4->currentIndex()));
      if (LoadedChipItem != -1 && result() != QDialog::Accepted)
        batch.Always(WT_VoiceSection(), "ModemChipF", std::to_string(ChipFlagsOf(LoadedChipItem)));
    }
    int error = 0;
    if (!batch.Commit(SettingsFileName(), &error)) throw std::runtime_error(std::strerror(error));
    if (DialogMode != 1) SaveRestoreTreeState(true);
  } catch (const std::exception& error) {
    kx::ShowErrorMsg(std::string("Error in ParamDialog.Execute: ") + error.what());
  }
}

void TParamDialog::done(int result) {
  if (result == QDialog::Accepted) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool saved = SaveAllParam();
    QApplication::restoreOverrideCursor();
    // A failed save keeps the dialog open: nothing the user set is lost or half applied.
    if (!saved) return;
  } else {
    if (CurrentLineBlock.ModemChip != ConfirmedModemChip) CurrentLineBlock.ModemChip = static_cast<int16_t>(ConfirmedModemChip);
    if (ModemListLoaded) ModemFeatureFlags = WT_GetModemFlags(CurrentLineBlock.ModemChip);
  }
  if (detection_.pending()) {
    detection_.Cancel();
    QApplication::restoreOverrideCursor();
  }
  // On the first run every way out stores the settings: the suite cannot work without them.
  if (firstRun_ && result != QDialog::Accepted) {
    done(QDialog::Accepted);
    return;
  }
  setResult(result);
  WriteCloseKeys();
  QDialog::done(result);
}

bool TParamDialog::Execute(int mode) {
  Prepare(mode);
  return exec() == QDialog::Accepted;
}

void TParamDialog::ModemChanged(const std::string& handlerName) {
  try {
    if (loading_) return;
    if (rbTAPI->isChecked()) {
      cbFixRate->setChecked(true);
      rbAsTapi->setChecked(true);
    }
    std::string question = Lang("Для определения системы голосовых команд выбранного модема нажмите кнопку \"%s\" на вкладке \"%s\", либо выберите из списка вручную. Хотите сделать это сейчас?", "cpdFirstStart2", lsMovraFax);
    for (const QString& arg : {bbAutoDef->text(), QLang("Свойства", "cPageModem1a", lsMovraFax)})
      if (const size_t at = question.find("%s"); at != std::string::npos) question.replace(at, 2, arg.toStdString());
    if (kx::AskYesNo(question) == kx::mrYes) SelectNode(4);
    ShowModemDescription();
    // The ring cadence the modem reported belonged to the modem before.
    // (bytes 868..875 of the record, inside its call values).
    if (CurrentLineRecord) std::memset(&CurrentLineRecord->callValues[4], 0, 2 * sizeof(int32_t));
  } catch (const std::exception& error) {
    LogAndShowError("Error in \"" + handlerName + "\": " + error.what());
  }
}

void TParamDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (firstRun_ && !activated_) {
    activated_ = true;
    QTimer::singleShot(0, this, &TParamDialog::FormActivate);
  }
}

void TParamDialog::FormActivate() {
  try {
    // One modem on the machine: it is chosen and identified at once.
    if (cbCOMDevice->count() == 1) {
      rbCOM->setChecked(true);
      cbCOMDevice->setCurrentIndex(0);
      Fill_CBCOM();
      SelectNode(4);
      ShowModemDescription();
      bbAutoDefClick(false);
    } else {
      SelectNode(1);
      kx::ShowInfoMsg(Lang("Выберите из списка модем, убедитесь, что он включен и не занят другими программами",
                           "cpdFirstStart", lsMovraFax));
    }
  } catch (const std::exception& error) {
    LogAndShowError(std::string("Error in \"FormActivate\": ") + error.what());
  }
}

bool TParamDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
    return lbActionMouseDown(watched);
  return QDialog::eventFilter(watched, event);
}

bool TParamDialog::lbActionMouseDown(QObject* control) {
  QString caption;
  std::string pattern;
  if (auto* label = qobject_cast<QLabel*>(control)) {
    caption = label->text();
    pattern = Lang("параметр \"%s\" на вкладке \"%s\"", "cpdServInfo1", lsMovraFax);
  } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
    caption = check->text();
    pattern = Lang("параметр \"%s\" на вкладке \"%s\"", "cpdServInfo1", lsMovraFax);
  } else if (auto* button = qobject_cast<QPushButton*>(control)) {
    caption = button->text();
    pattern = Lang("кнопка \"%s\" на вкладке \"%s\"", "cpdServInfo2", lsMovraFax);
  } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
    caption = group->title();
    pattern = Lang("группа \"%s\" на вкладке \"%s\"", "cpdServInfo3", lsMovraFax);
  } else if (auto* radio = qobject_cast<QRadioButton*>(control)) {
    caption = radio->text();
    pattern = Lang("параметр \"%s\" на вкладке \"%s\"", "cpdServInfo1", lsMovraFax);
  } else {
    return false;
  }
  QString page = PageCaption();
  // The sheets of the modem properties name their sub-page too.
  for (QWidget* w = qobject_cast<QWidget*>(control); w; w = w->parentWidget())
    if (w->parentWidget() && w->parentWidget()->parentWidget() == PageControl3) {
      page += QString::fromUtf8(kCaptionJoint) + PageControl3->tabText(PageControl3->indexOf(w));
      break;
    }
  for (const QString& arg : {caption, page})
    if (const size_t at = pattern.find("%s"); at != std::string::npos) pattern.replace(at, 2, arg.toStdString());
  QApplication::clipboard()->setText(QString::fromStdString(pattern));
  return true;
}

QString FitText(const QString& text, int width, const QFontMetrics& metrics) {
  const int measured = metrics.horizontalAdvance(text + "WW");
  if (measured <= width) return text;
  const size_t keep = static_cast<size_t>(static_cast<int64_t>(width) * text.size() / measured);
  return QString::fromStdString(kx::ShortenPath(text.toStdString(), keep));
}

void ShowPathInEdit(QLineEdit* edit, const QString& text) {
  const QString shown = FitText(text, edit->width(), edit->fontMetrics());
  edit->setText(shown);
  edit->setToolTip(shown != text ? text : QString());
}

bool ShowSettingsDialog(TSettingsHost& host, QWidget* parent) {
  TParamDialog dialog(host, parent);
  const bool ok = dialog.Execute(0);
  if (ok) host.ApplySettings();
  return ok;
}

}  // namespace movrafax
