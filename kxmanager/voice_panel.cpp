#include "kxmanager/voice_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>
#include <functional>
#include <cstddef>

#include "client/common/engine_command.h"
#include "client/common/lang_qt.h"
#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/product_names.h"
#include "client/common/program_launch.h"
#include "shared_records/line_record.h"
#include "kxmanager/manager_libraries.h"
#include "kxmanager/manager_messages.h"
#include "kxmanager/page_viewer.h"
#include "platform/codepage/codepage.h"
#include "platform/msg/msg.h"

namespace kxmanager {

using kx::LangText;
using kx::lsManager;
using kx::lsMovraFax;

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The device diagram: a box per device, the path in use drawn dark red and 2 pixels wide.
class TDiagramBox : public QWidget {
 public:
  TDiagramBox(QWidget* parent, std::function<void(QWidget*)> paint) : QWidget(parent), paint_(std::move(paint)) {}

 protected:
  void paintEvent(QPaintEvent*) override { paint_(this); }

 private:
  std::function<void(QWidget*)> paint_;
};

QToolButton* PlayButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setIcon(parent->style()->standardIcon(icon));
  b->setIconSize(QSize(20, 20));
  b->setAutoRaise(true);
  return b;
}

}  // namespace

QToolButton* TVoicePanel::AddSpeedButton(QAction* action, const char* name) {
  auto* b = new QToolButton(sbStartPlay->parentWidget());
  b->setObjectName(name);
  b->setDefaultAction(action);
  b->setToolButtonStyle(Qt::ToolButtonIconOnly);
  b->setIconSize(QSize(20, 20));
  b->setAutoRaise(true);
  // Before the stretch that ends the row.
  playButtons_->insertWidget(playButtons_->count() - 1, b);
  return b;
}

TVoicePanel::TVoicePanel(QWidget* parent) : QWidget(parent) {
  setObjectName("VoicePanel");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(6, 6, 6, 6);

  // Panel3: the device diagram and choice, the modem's level and format. The diagram is painted
  // behind the device buttons: the wires run from the computer and the modem to each button.
  auto* Panel3 = new TDiagramBox(this, [this](QWidget* box) { PaintDiagram(box); });
  Panel3->setObjectName("Panel3");
  PaintBox = Panel3;
  auto* devices = new QGridLayout(Panel3);
  devices->setContentsMargins(0, 0, 0, 0);
  devices->setHorizontalSpacing(12);
  imgComputer = new QLabel(Panel3);
  imgComputer->setObjectName("imgComputer");
  imgComputer->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
  imgModem = new QLabel(Panel3);
  imgModem->setObjectName("imgModem");
  imgModem->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(32, 32));
  devices->setColumnMinimumWidth(1, 60);
  devices->addWidget(imgComputer, 2, 0, 2, 1, Qt::AlignCenter);
  devices->addWidget(imgModem, 1, 2, 2, 1, Qt::AlignCenter);
  devices->setColumnMinimumWidth(3, 40);
  lbDest = new QLabel(Panel3);
  lbDest->setObjectName("lbDest");
  devices->addWidget(lbDest, 0, 0, 1, 5);
  rbLine = new QRadioButton(Panel3);
  rbLine->setObjectName("rbLine");
  rbPhone = new QRadioButton(Panel3);
  rbPhone->setObjectName("rbPhone");
  rbHeadPhone = new QRadioButton(Panel3);
  rbHeadPhone->setObjectName("rbHeadPhone");
  rbCard = new QRadioButton(Panel3);
  rbCard->setObjectName("rbCard");
  int row = 1;
  for (QRadioButton* b : {rbLine, rbPhone, rbHeadPhone, rbCard}) devices->addWidget(b, row++, 4);
  devices->setColumnStretch(5, 1);
  connect(rbLine, &QRadioButton::clicked, this, [this] { DeviceClick(pdLine); });
  connect(rbPhone, &QRadioButton::clicked, this, [this] { DeviceClick(pdPhone); });
  connect(rbHeadPhone, &QRadioButton::clicked, this, [this] { DeviceClick(pdHeadPhone); });
  connect(rbCard, &QRadioButton::clicked, this, [this] { DeviceClick(pdCard); });

  auto* level = new QVBoxLayout;
  lbLevelP = new QLabel(Panel3);
  lbLevelP->setObjectName("lbLevelP");
  Label8 = new QLabel("max", Panel3);
  Label8->setObjectName("Label8");
  tbLevelP = new QSlider(Qt::Vertical, Panel3);
  tbLevelP->setObjectName("tbLevelP");
  tbLevelP->setRange(0, 100);
  tbLevelP->setSingleStep(10);
  tbLevelP->setPageStep(10);
  tbLevelP->setTickInterval(20);
  tbLevelP->setTickPosition(QSlider::TicksBothSides);
  tbLevelP->setInvertedAppearance(true);
  Label10 = new QLabel("min", Panel3);
  Label10->setObjectName("Label10");
  level->addWidget(lbLevelP);
  level->addWidget(Label8, 0, Qt::AlignHCenter);
  level->addWidget(tbLevelP, 1, Qt::AlignHCenter);
  level->addWidget(Label10, 0, Qt::AlignHCenter);
  devices->addLayout(level, 0, 6, 5, 1);
  lbRQuality = new QLabel(Panel3);
  lbRQuality->setObjectName("lbRQuality");
  QualityCBox = new QComboBox(Panel3);
  QualityCBox->setObjectName("QualityCBox");
  lbRQuality->setBuddy(QualityCBox);
  devices->addWidget(lbRQuality, 5, 0, 1, 7);
  devices->addWidget(QualityCBox, 6, 0, 1, 7);
  column->addWidget(Panel3);
  connect(tbLevelP, &QSlider::valueChanged, this, [this] {
    if (loadingSettings_ || !StartupDone) return;
    SaveVoiceSettings();
    NotifyMainProgram();
  });
  connect(QualityCBox, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (loadingSettings_) return;
    kx::WriteIniIntIfChanged("Voice" + std::to_string(CurrentLine), "RQuality", index);
    if (Player.PostEngineCommand) Player.PostEngineCommand(" /c");
    if (StartupDone) NotifyMainProgram();
  });

  // Panel1: the play commands, the position, the time, the date and the level picture.
  auto* Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  auto* play = new QGridLayout(Panel1);
  play->setContentsMargins(0, 0, 0, 0);
  auto* buttons = new QHBoxLayout;
  sbStartPlay = PlayButton(Panel1, "sbStartPlay", QStyle::SP_MediaPlay);
  sbPause = PlayButton(Panel1, "sbPause", QStyle::SP_MediaPause);
  sbPause->setCheckable(true);
  sbStopPlay = PlayButton(Panel1, "sbStopPlay", QStyle::SP_MediaStop);
  for (QToolButton* b : {sbStartPlay, sbPause, sbStopPlay}) buttons->addWidget(b);
  buttons->addSpacing(12);
  buttons->addStretch(1);
  playButtons_ = buttons;
  play->addLayout(buttons, 0, 0, 1, 2);
  connect(sbStartPlay, &QToolButton::clicked, this, [this] { StartPlayback(); });
  connect(sbPause, &QToolButton::clicked, this, [this] { ActionPauseExecute(); });
  connect(sbStopPlay, &QToolButton::clicked, this, [this] { ActionStopExecute(); });
  PlaySlider = new QSlider(Qt::Horizontal, Panel1);
  PlaySlider->setObjectName("PlaySlider");
  PlaySlider->setMinimumWidth(305);
  PlaySlider->setFocusPolicy(Qt::NoFocus);
  play->addWidget(PlaySlider, 1, 0, 1, 2);
  connect(PlaySlider, &QSlider::sliderPressed, this, [this] { PlaySliderMouseDown(); });
  connect(PlaySlider, &QSlider::sliderReleased, this, [this] { PlaySliderMouseUp(); });
  connect(PlaySlider, &QSlider::valueChanged, this, [this](int position) { PlaySliderChange(position); });
  lbPlayTime = new QLabel(Panel1);
  lbPlayTime->setObjectName("lbPlayTime");
  QFont big = lbPlayTime->font();
  big.setPointSize(big.pointSize() + 6);
  big.setBold(true);
  lbPlayTime->setFont(big);
  play->addWidget(lbPlayTime, 2, 0);
  auto* date = new QHBoxLayout;
  lbDateCap = new QLabel(Panel1);
  lbDateCap->setObjectName("lbDateCap");
  lbDate = new QLabel(Panel1);
  lbDate->setObjectName("lbDate");
  date->addWidget(lbDateCap);
  date->addWidget(lbDate);
  date->addStretch(1);
  play->addLayout(date, 3, 0);
  auto* Panel6 = new QWidget(Panel1);
  Panel6->setObjectName("Panel6");
  auto* spectrum = new QVBoxLayout(Panel6);
  spectrum->setContentsMargins(1, 1, 1, 1);
  pbSpectr = new TDiagramBox(Panel6, [this](QWidget*) { PaintSpectrum(); });
  pbSpectr->setObjectName("pbSpectr");
  pbSpectr->setMinimumSize(256, 48);
  spectrum->addWidget(pbSpectr);
  AutoPlayCBx = new QCheckBox(Panel6);
  AutoPlayCBx->setObjectName("AutoPlayCBx");
  spectrum->addWidget(AutoPlayCBx);
  play->addWidget(Panel6, 2, 1, 2, 1);
  column->addWidget(Panel1);

  tcLines = new QTabBar(this);
  tcLines->setObjectName("tcLines");
  tcLines->hide();
  column->addWidget(tcLines);
  column->addStretch(1);
  connect(tcLines, &QTabBar::currentChanged, this, [this](int index) {
    if (loadingSettings_ || index < 0) return;
    SaveVoiceSettings();
    CurrentLine = tcLines->tabData(index).toInt();
    AttachLineRecord();
    LoadVoiceSettings();
  });

  Player.PostEngineCommand = [this](const std::string& command) {
    const kx::TEngineCommandResult sent = kx::SendEngineCommandForLine(command, CurrentLine);
    if (sent == kx::TEngineCommandResult::EngineStarted) EngineStartedByManager = true;
    return sent == kx::TEngineCommandResult::Sent || sent == kx::TEngineCommandResult::AlreadyWaiting ||
           sent == kx::TEngineCommandResult::EngineStarted;
  };
  ShowError = [](const std::string& text) { kx::ShowErrorMsg(text); };
  SetLanguageTexts();
}

void TVoicePanel::Setup(int32_t currentLine, int32_t lineCount, uint32_t linesMask) {
  Player.PlayingWav = Exports.PlayingWav;
  SetLanguageTexts();
  CurrentLine = currentLine;
  loadingSettings_ = true;
  while (tcLines->count() > 0) tcLines->removeTab(0);
  if (lineCount > 1) {
    for (int n = 1; n <= lineCount; ++n) {
      if (!(linesMask & (1u << (n - 1)))) continue;
      const std::string fallback = kx::GetLangConst("Линия", "cLines", lsMovraFax) + " " + std::to_string(n);
      const int tab = tcLines->addTab(Q(kx::ReadIniString("LineName", std::to_string(n), fallback)));
      tcLines->setTabData(tab, n);
      if (n == CurrentLine) tcLines->setCurrentIndex(tab);
    }
  }
  tcLines->setVisible(lineCount > 1);
  loadingSettings_ = false;
  AttachLineRecord();
  LoadVoiceSettings();
}

void TVoicePanel::SetLanguageTexts() {
  rbLine->setText(LangText("Линия", "cpdPlayDirect0", lsMovraFax));
  rbPhone->setText(LangText("Телефон", "cpdPlayDirect1", lsMovraFax));
  rbHeadPhone->setText(LangText("Наушники", "cpdPlayDirect2", lsMovraFax));
  rbCard->setText(LangText("Звуковое устройство", "cpdPlayDirect3", lsMovraFax));
  lbDest->setText(LangText("Воспроизводить через", "cpdDest", lsMovraFax));
  lbLevelP->setText(LangText("Уровень", "cpdLevel", lsMovraFax));
  lbRQuality->setText(LangText("Формат голосовых данных", "cpdVoiceFormat", lsMovraFax));
  lbDateCap->setText(LangText("Дата", "cDate", kx::lsCommon) + ":");
  AutoPlayCBx->setText(LangText("Автовоспроизведение", "cAutoPlay", lsManager));
  sbStartPlay->setToolTip(LangText("Воспроизвести", "cpdPlay", lsMovraFax));
  sbStartPlay->setStatusTip(LangText("Воспроизвести сообщение", "cStartPlay", lsManager));
  sbPause->setToolTip(LangText("Пауза", "cPause", lsManager));
  sbPause->setStatusTip(LangText("Пауза воспроизведения", "cPauseHint", lsManager));
  sbStopPlay->setToolTip(LangText("Стоп", "cStop", lsManager));
  sbStopPlay->setStatusTip(LangText("Остановить воспроизведение", "cStopPlay", lsManager));
}

int64_t TVoicePanel::NowMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void TVoicePanel::AttachLineRecord() {
  if (mappedLine_ == CurrentLine && lineMapping_.data()) return;
  lineMapping_.Unmap();
  mappedLine_ = 0;
  const bool serviceWide = kx::IsServiceMode(kx::WinVersion, kx::MainIni.get());
  if (lineMapping_.Open(LineRecordName(CurrentLine, serviceWide)) && lineMapping_.size() >= sizeof(LineRecord))
    mappedLine_ = CurrentLine;
  else
    lineMapping_.Unmap();
}

void TVoicePanel::EndStartedEngine() {
  if (!EngineStartedByManager || !Player.PostEngineCommand) return;
  AttachLineRecord();
  const LineRecord* record = CurrentLineRecord();
  if (!record || record->lineState != 0) return;
  if (kx::ReadIniBool("Send", "ScheduleOn", false) || kx::ReadIniInteger("Receive", "AutoReceive", 0) != 0) return;
  Player.PostEngineCommand(" /e");
}

LineRecord* TVoicePanel::CurrentLineRecord() const {
  return mappedLine_ == CurrentLine ? static_cast<LineRecord*>(lineMapping_.data()) : nullptr;
}

void TVoicePanel::FillFormats() {
  std::vector<TVoiceFormatItem> formats;
  const int def = FillVoiceFormats(formats, chipCode_, Exports.GetChipParam);
  QualityCBox->clear();
  for (const TVoiceFormatItem& item : formats) QualityCBox->addItem(Q(item.text), item.formatCode);
  const int chosen = kx::ReadIniInteger("Voice" + std::to_string(CurrentLine), "RQuality", def);
  QualityCBox->setCurrentIndex(chosen >= 0 && chosen <= 255 && chosen < QualityCBox->count() ? chosen : 0);
}

void TVoicePanel::LoadVoiceSettings() {
  loadingSettings_ = true;
  const TVoiceSettings v = ReadVoiceSettings(CurrentLine);
  chipCode_ = v.ChipCode;
  chipFeatures_ = v.ChipFeatures;
  useVoiceFunctions_ = v.UseVoiceFunctions;
  Player.PlayDevice = v.PlayDevice;
  tbLevelP->setValue(tbLevelP->maximum() - v.Level);
  FillFormats();
  if (useVoiceFunctions_ && chipFeatures_ != 0) {
    rbHeadPhone->setEnabled(chipFeatures_ & 2);
    rbPhone->setEnabled(chipFeatures_ & 1);
    rbLine->setEnabled(true);
    if ((chipFeatures_ & 3) != 3) Player.PlayDevice = pdCard;
    for (QWidget* w : {static_cast<QWidget*>(Label8), static_cast<QWidget*>(Label10), static_cast<QWidget*>(lbLevelP),
                       static_cast<QWidget*>(tbLevelP), static_cast<QWidget*>(QualityCBox)})
      w->setEnabled(true);
  } else {
    Player.PlayDevice = pdCard;
    for (QWidget* w : {static_cast<QWidget*>(Label8), static_cast<QWidget*>(Label10), static_cast<QWidget*>(lbLevelP),
                       static_cast<QWidget*>(tbLevelP), static_cast<QWidget*>(QualityCBox),
                       static_cast<QWidget*>(rbHeadPhone), static_cast<QWidget*>(rbPhone), static_cast<QWidget*>(rbLine)})
      w->setEnabled(false);
  }
  CheckDeviceButton();
  UpdateDeviceControls();
  loadingSettings_ = false;
}

// The device button of the player's device checked.
void TVoicePanel::CheckDeviceButton() {
  switch (Player.PlayDevice) {
    case pdLine: rbLine->setChecked(true); break;
    case pdPhone: rbPhone->setChecked(true); break;
    case pdHeadPhone: rbHeadPhone->setChecked(true); break;
    default: rbCard->setChecked(true); break;
  }
}

void TVoicePanel::SaveVoiceSettings() {
  WriteVoiceSettings(CurrentLine, Player.PlayDevice, tbLevelP->maximum() - tbLevelP->value(), QualityCBox->currentIndex());
}

void TVoicePanel::NotifyMainProgram() {
  const std::string title = kx::ReadIniString("History", "Title", std::string(kx::kProductTitle));
  if (const platform::WindowId main = kx::FindAppWindow(kMainProgramWindowClass, title))
    platform::SendMessageTimeout(main, WM_VOICE_DEVICE_CHANGED, 0, 0, 2000);
}

void TVoicePanel::WMVoiceDeviceChanged() {
  if (Player.LinePlaying) return;
  loadingSettings_ = true;
  const TVoiceSettings v = ReadVoiceSettings(CurrentLine);
  Player.PlayDevice = v.PlayDevice;
  CheckDeviceButton();
  FillFormats();
  tbLevelP->setValue(tbLevelP->maximum() - v.Level);
  UpdateDeviceControls();
  loadingSettings_ = false;
}

void TVoicePanel::UpdateDeviceControls() {
  const bool modem = !Player.CardChosen();
  const bool idle = !Player.PlayRequested && !Player.LinePlaying;
  const bool voiceOn = useVoiceFunctions_ && chipFeatures_ != 0;
  for (QWidget* w : {static_cast<QWidget*>(lbLevelP), static_cast<QWidget*>(tbLevelP),
                     static_cast<QWidget*>(QualityCBox), static_cast<QWidget*>(lbRQuality),
                     static_cast<QWidget*>(Label8), static_cast<QWidget*>(Label10)})
    w->setEnabled(voiceOn && modem && idle);
  PlaySlider->setEnabled(!modem && DocumentLoaded);
  PaintBox->update();
}

void TVoicePanel::DeviceClick(int32_t device) {
  Player.PlayDevice = device;
  UpdateDeviceControls();
  sbStartPlay->setEnabled(DocumentLoaded);
  if (device == pdCard || StartupDone) {
    SaveVoiceSettings();
    NotifyMainProgram();
  }
}

void TVoicePanel::DocumentShown(const TKXDocInfo& doc) {
  Player.StopCardPlayback();
  if (Player.LinePlaying && Player.CardChosen()) SetPlayingState(false);
  DocumentLoaded = doc.DocLoaded && !doc.LoadError && !doc.FaxMode;
  file_ = doc.CurrentFile;
  Player.Playlist = doc.Playlist;
  Player.VoiceLength = doc.VoiceLength;
  PlaySlider->setMaximum(std::max(doc.VoiceLength, 1));
  lbDate->setText(DocumentLoaded ? QDateTime::fromSecsSinceEpoch(doc.FileAge).toString("dd.MM.yyyy HH:mm:ss") : QString());
  if (!Player.PlayRequested && !Player.LinePlaying) SetPlayingState(false);
}

void TVoicePanel::StartPlayback() {
  if (!DocumentLoaded || Player.PlayRequested || Player.LinePlaying) return;
  if (Player.CardChosen()) {
    pbSpectr->show();
    Player.StartCardPlayback();
  } else {
    SaveVoiceSettings();
    lbPlayTime->setText(LangText("Подготовка...", "cPrepPlay1", lsMovraFax));
    pbSpectr->show();
    PlaySlider->setMaximum(std::max(Player.VoiceLength, 1));
    AttachLineRecord();
    if (!Player.StartModemPlayback(CurrentLineRecord(), NowMs())) {
      SetPlayingState(false);
      return;
    }
  }
  SetPlayingState(true);
  if (!Player.CardChosen()) lbPlayTime->setText(LangText("Подготовка...", "cPrepPlay1", lsMovraFax));
}

void TVoicePanel::SetPlayingState(bool playing) {
  const bool idle = !playing;
  const bool card = Player.CardChosen();
  if (useVoiceFunctions_ && chipFeatures_ != 0) {
    rbHeadPhone->setEnabled(idle && (chipFeatures_ & 2));
    rbPhone->setEnabled(idle && (chipFeatures_ & 1));
    rbLine->setEnabled(idle);
  }
  rbCard->setEnabled(idle);
  for (QWidget* w : {static_cast<QWidget*>(lbLevelP), static_cast<QWidget*>(tbLevelP),
                     static_cast<QWidget*>(QualityCBox), static_cast<QWidget*>(lbRQuality),
                     static_cast<QWidget*>(Label8), static_cast<QWidget*>(Label10)})
    w->setEnabled(idle && !card && useVoiceFunctions_ && chipFeatures_ != 0);
  sbStartPlay->setEnabled(idle && DocumentLoaded && (card || !Player.PlayRequested));
  sbPause->setEnabled(playing && card);
  sbStopPlay->setEnabled(playing);
  sbPause->setChecked(false);
  if (idle) {
    const QSignalBlocker block(PlaySlider);
    PlaySlider->setValue(0);
    lbPlayTime->setText(Q(IdlePlayTime(Player.VoiceLength)));
  }
  PlaySlider->setEnabled(card && DocumentLoaded);
  PaintBox->update();
}

void TVoicePanel::ActionPauseExecute() {
  Player.CloseAfterPlay = false;
  if (!Player.CardChosen() || !Player.PlayerThread()) return;
  sbStartPlay->setEnabled(sbPause->isChecked());
  if (sbPause->isChecked()) Player.PauseCardPlayback();
  else Player.ResumeCardPlayback();
}

void TVoicePanel::ActionStopExecute() {
  if (!Player.LinePlaying && !Player.PlayRequested) return;
  Player.Stop();
  SetPlayingState(false);
  // Through the modem Play waits for the engine's end (or the time-out of a start never made).
  if (!Player.CardChosen()) sbStartPlay->setEnabled(false);
}

void TVoicePanel::PlaySliderMouseDown() {
  if (!sbPause->isChecked() && Player.PlayerThread()) {
    Player.PausedBySlider = true;
    sbPause->setChecked(true);
    ActionPauseExecute();
  } else {
    Player.PausedBySlider = false;
  }
}

void TVoicePanel::PlaySliderMouseUp() {
  if (sbPause->isChecked() && Player.PausedBySlider) {
    sbPause->setChecked(false);
    ActionPauseExecute();
  }
  Player.PausedBySlider = false;
}

void TVoicePanel::PlaySliderChange(int position) {
  const int maximum = PlaySlider->maximum();
  if (maximum > 0) Player.SeekCardPlayback(static_cast<double>(position) / maximum);
  if (Player.PlayerThread()) {
    const int64_t left = Player.RemainingAtSlider(position, maximum);
    if (left > 0) lbPlayTime->setText(Q(PlayTimeOfMs(left)));
  }
}

bool TVoicePanel::Tick() {
  if (!CurrentLineRecord()) AttachLineRecord();
  int32_t errorCode = 0;
  const TVoiceTickResult result = Player.Tick(CurrentLineRecord(), NowMs(), errorCode);
  if (result == TVoiceTickResult::Error && DocumentLoaded) {
    std::string text;
    if (Exports.DefineErrorMessageEx) {
      uint8_t buffer[256] = {};
      Exports.DefineErrorMessageEx(static_cast<uint32_t>(errorCode), buffer, 255);
      text = platform::Cp1251ToUtf8(reinterpret_cast<const char*>(buffer));
    }
    if (ShowError) ShowError(text + " (" + std::to_string(errorCode) + ")");
  }
  if (result == TVoiceTickResult::Close) return false;
  if (result != TVoiceTickResult::None) SetPlayingState(false);
  if (Player.LinePlaying) {
    const int64_t now = NowMs();
    const int32_t position = Player.SliderPosition(now);
    if (position >= 0) PlaySlider->setValue(std::min(position, PlaySlider->maximum()));
    if (!Player.CardChosen()) {
      const int64_t left = Player.RemainingMs(now);
      if (left > 0) lbPlayTime->setText(Q(PlayTimeOfMs(left)));
    }
    pbSpectr->update();
  }
  if (Player.PlayOnStart) {
    Player.PlayOnStart = false;
    StartPlayback();
  }
  return true;
}

void TVoicePanel::PaintSpectrum() {
  QPainter p(pbSpectr);
  p.fillRect(pbSpectr->rect(), palette().color(QPalette::Base));
  p.setPen(palette().color(QPalette::Mid));
  p.drawRect(pbSpectr->rect().adjusted(0, 0, -1, -1));
  p.setPen(palette().color(QPalette::Text));
  const int h = pbSpectr->height();
  QPolygon line;
  if (TPlayerWavThread* player = Player.PlayerThread()) {
    for (int x = 0; x < 256; ++x) {
      const int16_t sample = std::atomic_ref<int16_t>(player->Params.Levels[255 - x]).load(std::memory_order_relaxed);
      line << QPoint(x * pbSpectr->width() / 256, h / 2 - sample * h / 65536);
    }
  } else if (const LineRecord* record = CurrentLineRecord(); record && Player.LinePlaying) {
    // The engine's signal samples of the line: 80 signed bytes, the samples / 256.
    for (int x = 0; x < 80; ++x)
      line << QPoint(x * pbSpectr->width() / 80, h / 2 - static_cast<int8_t>(record->signalSamples[x]) * h / 256);
  }
  if (!line.isEmpty()) p.drawPolyline(line);
}

void TVoicePanel::PaintDiagram(QWidget* box) {
  QPainter p(box);
  p.setRenderHint(QPainter::Antialiasing);
  const int device = Player.PlayDevice;
  auto wire = [&](QWidget* from, QWidget* to, bool used) {
    p.setPen(QPen(used ? QColor(128, 0, 0) : QColor(128, 128, 128), used ? 2 : 1));
    const QRect a = from->geometry(), b = to->geometry();
    const QPoint start(a.right() + 2, a.center().y()), end(b.left() - 2, b.center().y());
    const int bend = (start.x() + end.x()) / 2;
    p.drawPolyline(QPolygon({start, QPoint(bend, start.y()), QPoint(bend, end.y()), end}));
  };
  wire(imgComputer, imgModem, IsModemDevice(device));
  wire(imgComputer, rbCard, !IsModemDevice(device));
  wire(imgModem, rbLine, device == pdLine);
  wire(imgModem, rbPhone, device == pdPhone);
  wire(imgModem, rbHeadPhone, device == pdHeadPhone);
}

}  // namespace kxmanager
