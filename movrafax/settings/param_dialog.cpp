#include "movrafax/settings/param_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QPalette>
#include <QMouseEvent>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QSpinBox>
#include <QTabWidget>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <fstream>

#include "client/common/lang_qt.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "shared_records/line_record.h"
#include "movrafax/language_switch.h"
#include "movrafax/line_settings.h"
#include "movrafax/modem_list.h"
#include "movrafax/settings/pages/settings_page.h"
#include "movrafax/settings/pages/call_log_rules.h"
#include "movrafax/settings/pages/dialing_pages.h"
#include "movrafax/settings/pages/fax_pages.h"
#include "movrafax/settings/pages/job_limits_page.h"
#include "movrafax/settings/pages/line_pages.h"
#include "movrafax/settings/pages/modem_pages.h"
#include "movrafax/settings/pages/page_program_view.h"
#include "movrafax/settings/pages/ring_mode_page.h"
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

std::string Lang(std::string_view text, std::string_view key, int section) {
  return kx::GetLangConst(text, key, section);
}
QString QLang(std::string_view text, std::string_view key, int section) {
  return kx::LangText(text, key, section);
}

}  // namespace

TParamDialog::TParamDialog(TSettingsHost& host, QWidget* parent) : QDialog(parent), host_(host) {
  setObjectName("ParamDialog");
  BuildFrame();
  BuildPages();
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
  // Long captions are scrolled to, never cut short.
  TreeView1->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  TreeView1->header()->setStretchLastSection(false);
  TreeView1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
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
  // A page wider or taller than the room scrolls inside it: the dialog keeps its size whatever
  // page and language are shown.
  auto* pageArea = new QScrollArea(this);
  pageArea->setObjectName("PageArea");
  pageArea->setWidgetResizable(true);
  pageArea->setFrameShape(QFrame::NoFrame);
  PageControl1 = new QStackedWidget(pageArea);
  PageControl1->setObjectName("PageControl1");
  pageArea->setWidget(PageControl1);
  pageSide->addWidget(pageArea, 1);
  // The area scrolls by the page shown, not by the widest page of the dialog.
  connect(PageControl1, &QStackedWidget::currentChanged, this, [this](int shown) {
    for (int i = 0; i < PageControl1->count(); ++i)
      PageControl1->widget(i)->setSizePolicy(i == shown ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                                             i == shown ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    PageControl1->updateGeometry();
  });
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

void TParamDialog::BuildPages() {
  modem_ = std::make_unique<TModemPages>(
      PageControl1, loaded_,
      TModemPageLinks{.dialogLoading = [this] { return loading_; },
                      .ratesOffered = [this](bool withV34) { fax_->UpdateRateLists(withV34); },
                      .voiceOffForFax = [this](bool on) { fax_->SetVoiceOffForFax(on); },
                      .chipChanged = [this] { ChipChanged(); },
                      .showProperties = [this] { SelectNode(4); },
                      .modemChanged =
                          [this] {
                            for (TSettingsPage* page : settingsPages_)
                              if (auto* ring = dynamic_cast<TRingModePage*>(page)) ring->ResetDrOnOff();
                          }});
  fax_ = std::make_unique<TFaxPages>(PageControl1, loaded_);
  fax_->voiceOffChanged = [this] { UpdatePageRules(); };
  dialing_ = std::make_unique<TDialingPages>(PageControl1);
  jobLimits_ = std::make_unique<TJobLimitsPage>(PageControl1);
  for (int i = 0; i < PageControl1->count(); ++i) pages_[PageControl1->widget(i)->objectName().toStdString()] = PageControl1->widget(i);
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
  pageContext_.voiceOn = [this] { return modem_->VoiceOn(); };
  pageContext_.voiceSwitchedOff = [this] { return modem_->VoiceSwitchedOff(); };
  pageContext_.noVoiceModem = [this] { return modem_->NoVoiceModem(); };
  pageContext_.throughTapi = [this] { return modem_->ThroughTapi(); };
  pageContext_.answersFirstRing = [this] {
    auto* rings = findChild<QSpinBox*>("edRings");
    auto* distinguish = findChild<QCheckBox*>("cbRingMode");
    return (rings && rings->value() == 1) || (distinguish && distinguish->isChecked());
  };
  pageContext_.dialogLoading = [this] { return loading_; };
  pageContext_.rulesChanged = [this] {
    if (!loading_) UpdatePageRules();
  };
  TLinePages line = CreateLinePages(pageContext_, snoopMode_, PageControl1);
  settingsPages_.insert(settingsPages_.end(), line.pages.begin(), line.pages.end());
  TVoiceDetectPage* voiceDetect = line.voiceDetect;
  QCheckBox* disableVoice = modem_->DisableVoiceBox();
  connect(disableVoice, &QCheckBox::toggled, this, [this] { UpdatePageRules(); });
  // The user's click, not the loader's tick: the recognition boxes follow.
  connect(disableVoice, &QCheckBox::clicked, this, [this, voiceDetect, disableVoice] {
    voiceDetect->VoiceSwitched();
    // The tone before the message comes back with the voice functions, as the program's recognition does.
    if (auto* tone = findChild<QCheckBox*>("cbTone")) {
      const bool on = !disableVoice->isChecked() && !WT_IsDataOnlyModem();
      tone->setEnabled(on);
      tone->setChecked(on);
    }
    modem_->SetSoftDetect();
  });
  connect(modem_->TapiButton(), &QRadioButton::toggled, this, [this] { UpdatePageRules(); });
  for (const char* name : {"edRings", "cbRingMode"})
    if (QObject* control = findChild<QObject*>(name)) {
      if (auto* spin = qobject_cast<QSpinBox*>(control)) connect(spin, &QSpinBox::valueChanged, this, [this] { UpdatePageRules(); });
      if (auto* box = qobject_cast<QCheckBox*>(control)) connect(box, &QCheckBox::toggled, this, [this] { UpdatePageRules(); });
    }
}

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
  fax_->UpdateRules(voice);
  modem_->UpdateRules(voice);
  dialing_->UpdateRules(voice, chip160);
  UpdateCallLogPages(this, voice);
}

void TParamDialog::ChipChanged() {
  for (TSettingsPage* page : settingsPages_)
    if (auto* linePage = dynamic_cast<TLinePage*>(page)) linePage->ChipChanged();
  UpdatePageRules();
}

// ---- Texts ----

void TParamDialog::DefNames() {
  try {
    setWindowTitle(DialogMode == 1 ? QLang("Параметры рассылки", "cParamDialog1", lsMovraFax)
                                   : QLang("Настройка параметров", "cParamDialog", lsCommon));
    ApplyControlTexts(this, ControlTexts());
    modem_->DefNames();
    fax_->DefNames();
    dialing_->DefNames();
    jobLimits_->DefNames();
    if (DialogMode == 1) return;
    modem_->DefLists();
    fax_->DefLists();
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
  const std::string startPage = host_.SettingsStartPage();
  for (size_t i = 0; i < nodes_.size() && !startPage.empty(); ++i)
    if (nodes_[i].page == startPage && NodePages[i]) LastSettingsNode = static_cast<int>(i);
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
        modem_->PageShown(page);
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
  modem_->Prepare();
  fax_->Prepare();
  SetAllParam();
  ConfirmedModemChip = CurrentLineBlock.ModemChip;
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
  jobLimits_->Load(loaded_);
  if (DialogMode == 1) return;
  modem_->Load(loaded_);
  fax_->Load(loaded_);
  dialing_->Load(loaded_);
  modem_->ShowModemDescription();
}

TModemFaxSettings TParamDialog::ControlValues() const {
  TModemFaxSettings v = loaded_;
  jobLimits_->Store(v);
  if (DialogMode == 1) return v;
  modem_->Store(v);
  fax_->Store(v);
  dialing_->Store(v);
  return v;
}

// ---- The handlers of the modem and fax pages ----

void TParamDialog::cbModemChipClick() { modem_->cbModemChipClick(); }
void TParamDialog::cbModemChipChange() { modem_->cbModemChipChange(); }
void TParamDialog::cbModClassClick() { modem_->cbModClassClick(); }
void TParamDialog::cbMaxRateClick(QComboBox* maximum, QComboBox* minimum) { TFaxPages::cbMaxRateClick(maximum, minimum); }
void TParamDialog::cbMinRateClick(QComboBox* maximum, QComboBox* minimum) { TFaxPages::cbMinRateClick(maximum, minimum); }
void TParamDialog::bbAutoDefClick(bool queryOnly) { modem_->bbAutoDefClick(queryOnly); }
void TParamDialog::Timer1Timer() { modem_->Timer1Timer(); }
void TParamDialog::ModemChanged(const std::string& handlerName) { modem_->ModemChanged(handlerName); }
const TModemDetection& TParamDialog::Detection() const { return modem_->Detection(); }
void TParamDialog::SetDetectionTimeout(int ms) { modem_->SetDetectionTimeout(ms); }

// ---- Saving ----

bool TParamDialog::SaveAllParam() {
  try {
    const TModemFaxSettings current = ControlValues();
    TSettingsBatch batch;
    SaveModemFaxSettings(loaded_, current, batch, DialogMode == 1);
    if (DialogMode != 1) {
      modem_->SaveKeys(batch);
      for (TSettingsPage* page : settingsPages_)
        if (!page->SavePage(batch)) {
          ShowOnlyPage(page);
          return false;
        }
      // After the pages: the voice sending word they store keeps the fax page's bit.
      fax_->SaveKeys(batch);
    }
    int error = 0;
    if (!batch.Commit(SettingsFileName(), &error)) {
      LogAndShowError(std::string("Error in \"SaveAllParam\": ") + std::strerror(error));
      return false;
    }
    modem_->Saved();
    loaded_ = current;
    CopyToLineModel(current);
    if (DialogMode != 1) {
      for (TSettingsPage* page : settingsPages_) page->PageSaved();
      fax_->Saved();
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

void TParamDialog::LogAndShowError(const std::string& text) { movrafax::LogAndShowError(text); }

void TParamDialog::WriteCloseKeys() {
  try {
    TSettingsBatch batch;
    if (DialogMode != 1) {
      modem_->WriteCloseKeys(batch, result() == QDialog::Accepted);
      fax_->WriteCloseKeys(batch);
    }
    for (TSettingsPage* page : settingsPages_) page->WriteCloseKeys(batch);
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
    if (!firstRun_)
      for (TSettingsPage* page : settingsPages_) page->PageCancelled();
    if (CurrentLineBlock.ModemChip != ConfirmedModemChip) CurrentLineBlock.ModemChip = static_cast<int16_t>(ConfirmedModemChip);
    if (ModemListLoaded) ModemFeatureFlags = WT_GetModemFlags(CurrentLineBlock.ModemChip);
  }
  modem_->CancelDetection();
  // On the first run every way out stores the settings: the suite cannot work without them.
  if (firstRun_ && result != QDialog::Accepted) {
    done(QDialog::Accepted);
    return;
  }
  setResult(result);
  WriteCloseKeys();
  QDialog::done(result);
}

void TParamDialog::KeepOnScreen() {
  if (!screen()) return;
  const QRect room = screen()->availableGeometry();
  const QSize frame = frameGeometry().size() - geometry().size();
  const QSize most = room.size() - frame;
  if (width() > most.width() || height() > most.height()) resize(size().boundedTo(most));
  QRect placed = frameGeometry();
  if (placed.right() > room.right()) placed.moveRight(room.right());
  if (placed.bottom() > room.bottom()) placed.moveBottom(room.bottom());
  if (placed.left() < room.left()) placed.moveLeft(room.left());
  if (placed.top() < room.top()) placed.moveTop(room.top());
  if (placed.topLeft() != frameGeometry().topLeft()) move(placed.topLeft());
}

bool TParamDialog::Execute(int mode, bool firstRun) {
  Prepare(mode, firstRun);
  return exec() == QDialog::Accepted || firstRun_;
}

void TParamDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  KeepOnScreen();
  if (firstRun_ && !activated_) {
    activated_ = true;
    QTimer::singleShot(0, this, &TParamDialog::FormActivate);
  }
}

void TParamDialog::FormActivate() {
  try {
    // One modem on the machine: it is chosen and identified at once.
    if (modem_->ChooseOnlyDevice()) {
      SelectNode(4);
      modem_->ShowModemDescription();
      modem_->bbAutoDefClick(false);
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
  QTabWidget* sheets = modem_->PropertySheets();
  for (QWidget* w = qobject_cast<QWidget*>(control); w; w = w->parentWidget())
    if (w->parentWidget() && w->parentWidget()->parentWidget() == sheets) {
      page += QString::fromUtf8(kCaptionJoint) + sheets->tabText(sheets->indexOf(w));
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

bool ShowSettingsDialog(TSettingsHost& host, QWidget* parent, bool firstRun) {
  TParamDialog dialog(host, parent);
  const bool ok = dialog.Execute(0, firstRun);
  if (ok) host.ApplySettings();
  return ok;
}

}  // namespace movrafax
