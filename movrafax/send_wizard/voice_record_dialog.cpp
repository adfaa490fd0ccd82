/*
 * Records and plays voice messages in a modal dialog, either through the sound card's wave threads
 * or through the modem, for which text commands go to the line's engine. Directions, levels and
 * formats live in the shared line block and the file at hand in the main work block; the controls
 * show and change them. A start button sets the state flags and starts the timer, whose handler
 * follows the wave threads or the line record, updates the figures, notices the end and stops
 * itself when nothing runs. ExecuteDialog prepares, runs and finishes, in that order.
 */
#include "movrafax/send_wizard/voice_record_dialog.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <chrono>
#include <vector>

#include "client/common/date_time.h"
#include "client/common/engine_command.h"
#include "client/common/file_delete.h"
#include "client/common/lang_qt.h"
#include "client/common/library_calls.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/program_launch.h"
#include "client/common/record_file.h"
#include "client/common/short_string.h"
#include "client/common/text_utils.h"
#include "client/common/track_bar2.h"
#include "client/common/wave_threads.h"
#include "client/common/product_names.h"
#include "shared_records/line_record.h"
#include "movrafax/engine_events.h"
#include "movrafax/library_binding.h"
#include "movrafax/line_settings.h"
#include "movrafax/modem_list.h"
#include "movrafax/program_settings.h"
#include "movrafax/send_wizard/voice_pictures.h"
#include "movrafax/send_wizard/voice_playlist.h"
#include "movrafax/send_wizard/voice_record_model.h"
#include "movrafax/settings_store.h"
#include "movrafax/state_records.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/data_folders.h"

namespace movrafax {

using kx::lsCommon;
using kx::lsLogBook;
using kx::lsMovraFax;

namespace {

// The timer's step in milliseconds, about 18 ticks a second. The figures, the waveform, the start
// timeout and the end of the work are all checked at this pace.
constexpr int kTickMs = 55;
constexpr int kLevelMax = 100;
constexpr int kLineCommandOffset = 486;  // the chip profile's command text for the line direction
constexpr int kChoicePictureSize = 22;
constexpr int kRolePictureSize = 16;

// A steady clock, so that setting the system time during a recording neither stretches nor cuts
// its elapsed time or the wait for the engine.
double SteadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Null when the current line has no per-line data, so each user tests the result before reading
// from it.
LineRecord* Record() {
  TPerLineGuiRecord* gui = PerLineGui(CurrentLine);
  return gui ? gui->LineView : nullptr;
}

std::string ServicePath() { return platform::SubfolderPath(kx::DataPath, platform::kServiceFolderName); }

// Settings the dialog writes: a failed write is not the user's business here.
template <class F>
void Quietly(F write) {
  // Other exceptions pass through. A write that fails also skips the writes after it in the same
  // block.
  try {
    write();
  } catch (const TSettingsWriteError&) {
  }
}

// The lowest byte is red and the third one blue: the default 0x808000 gives red 0, green 128, blue
// 128.
QColor DelphiColor(int32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

void SetHintText(QWidget* widget, const std::string& hint) {
  // The text before the bar becomes the tool tip, the rest the status tip. Without a bar the whole
  // text serves as both, since substr with npos takes everything.
  const size_t bar = hint.find('|');
  widget->setToolTip(QString::fromStdString(hint.substr(0, bar)));
  widget->setStatusTip(QString::fromStdString(bar == std::string::npos ? hint : hint.substr(bar + 1)));
}

void FillFormats(QComboBox* list, int32_t selected) {
  std::vector<TVoiceFormatItem> formats;
  WT_FillVoiceFormats(formats, CurrentLineBlock.ModemChip);
  list->clear();
  for (const TVoiceFormatItem& item : formats) list->addItem(QString::fromStdString(item.text), item.formatCode);
  // The selection is a place in the list, not a format code; the code is kept as the item's data.
  // A stored place beyond this modem's list is ignored, and the combo box then stays on its first
  // item.
  if (selected >= 0 && selected < list->count()) list->setCurrentIndex(selected);
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// Builds the controls and a stopped timer. Texts and values come later, from PrepareDialog, at
// each showing.
TPlayRecDlg::TPlayRecDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("PlayRecDlg");
  setFont(QFont(Q(kx::GetUIFontName())));
  BuildControls();
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(kTickMs);
  connect(Timer1, &QTimer::timeout, this, &TPlayRecDlg::Timer1Timer);
}

TPlayRecDlg::~TPlayRecDlg() = default;

// Runs once, from the constructor. The signals are connected at the end, so no handler runs while
// some of the controls do not exist yet.
void TPlayRecDlg::BuildControls() {
  auto radio = [this](const char* name, QWidget* parent) {
    auto* button = new QRadioButton(parent);
    button->setObjectName(name);
    return button;
  };
  auto label = [](const char* name, QWidget* parent) {
    auto* text = new QLabel(parent);
    text->setObjectName(name);
    return text;
  };
  auto levelBar = [](const char* name, QWidget* parent) {
    auto* bar = new QSlider(Qt::Vertical, parent);
    bar->setObjectName(name);
    bar->setRange(0, kLevelMax);
    bar->setSingleStep(10);
    bar->setPageStep(25);
    return bar;
  };
  auto diagram = [this](const char* name, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(name);
    box->setMinimumSize(150, 110);
    // The diagram is a plain widget; the dialog's event filter catches its paint events and draws
    // it through PaintDiagram.
    box->installEventFilter(this);
    return box;
  };
  auto speed = [this](const char* name, QStyle::StandardPixmap icon) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setIcon(style()->standardIcon(icon));
    button->setAutoRaise(true);
    return button;
  };

  // One side of the dialog: its caption, the four sources or devices, the diagram, the level and
  // the modem's format list.
  struct TSide {
    // These point to the dialog's own member pointers, so one builder can create and store the
    // controls of either side.
    QLabel** caption;
    QLabel** choiceLabel;
    QRadioButton** choices[4];
    QLabel** levelLabel;
    QSlider** level;
    QWidget** diagram;
    QLabel** formatLabel;
    QComboBox** formats;
    // Read by position: caption, choice label, four choices from 2 on, level label 6, level bar 7,
    // diagram 8, format label 9. The combo box takes the last name with "cb" for "lb".
    const char* names[10];
    TVoicePicture pictures[4];
  };
  const auto side = [&](const char* panelName, const TSide& s) {
    auto* panel = new QGroupBox(this);
    panel->setObjectName(panelName);
    *s.caption = label(s.names[0], panel);
    *s.choiceLabel = label(s.names[1], panel);
    auto* choices = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
      // The picture's object name is made from the button's: "rbLineW" gives "imgLineW".
      QRadioButton* choice = *s.choices[i] = radio(s.names[2 + i], panel);
      // The picture selects as its button does and follows its state.
      auto* picture = label(("img" + std::string(s.names[2 + i]).substr(2)).c_str(), panel);
      picture->setPixmap(VoicePicture(s.pictures[i], kChoicePictureSize));
      picture->installEventFilter(this);
      // The button is watched for changes of its enabled state, which the filter passes on to the
      // picture found in this map.
      choice->installEventFilter(this);
      choicePictures_[choice] = picture;
      choices->addWidget(picture, i, 0);
      choices->addWidget(choice, i, 1);
    }
    *s.levelLabel = label(s.names[6], panel);
    *s.level = levelBar(s.names[7], panel);
    *s.diagram = diagram(s.names[8], panel);
    *s.formatLabel = label(s.names[9], panel);
    *s.formats = new QComboBox(panel);
    (*s.formats)->setObjectName(QString(s.names[9]).replace("lb", "cb"));
    auto* grid = new QGridLayout(panel);
    grid->addWidget(*s.caption, 0, 0, 1, 3);
    grid->addWidget(*s.choiceLabel, 1, 0);
    grid->addWidget(*s.levelLabel, 1, 2);
    grid->addLayout(choices, 2, 0);
    grid->addWidget(*s.diagram, 2, 1);
    grid->addWidget(*s.level, 2, 2);
    grid->addWidget(*s.formatLabel, 3, 0, 1, 3);
    grid->addWidget(*s.formats, 4, 0, 1, 3);
    // The grid is handed back as well, because both sides still get something in row 5.
    return std::pair{panel, grid};
  };
  auto [Panel1, recLayout] =
      side("Panel1", {&PanelRec, &lbSource, {&rbLineW, &rbPhoneW, &rbHeadPhoneW, &rbCardW}, &lbLevelW, &tbLevelW,
                      &PaintBoxW, &lbWQuality, &cbWQuality,
                      {"PanelRec", "lbSource", "rbLineW", "rbPhoneW", "rbHeadPhoneW", "rbCardW", "lbLevelW", "tbLevelW",
                       "PaintBoxW", "lbWQuality"},
                      {TVoicePicture::Line, TVoicePicture::Handset, TVoicePicture::Microphone, TVoicePicture::SoundCard}});
  auto [Panel3, playLayout] =
      side("Panel3", {&PanelPlay, &lbDest, {&rbLineP, &rbPhoneP, &rbHeadPhoneP, &rbCardP}, &lbLevelP, &tbLevelP,
                      &PaintBoxP, &lbRQuality, &cbRQuality,
                      {"PanelPlay", "lbDest", "rbLineP", "rbPhoneP", "rbHeadPhoneP", "rbCardP", "lbLevelP", "tbLevelP",
                       "PaintBoxP", "lbRQuality"},
                      {TVoicePicture::Line, TVoicePicture::Handset, TVoicePicture::Headphones, TVoicePicture::SoundCard}});
  // The sound card's sample rate takes the format list's place on the recording side.
  rgRecFr = new QWidget(Panel1);
  rgRecFr->setObjectName("rgRecFr");
  lbRecFr = label("lbRecFr", rgRecFr);
  rbRecFr8000 = radio("rbRecFr8000", rgRecFr);
  rbRecFr11025 = radio("rbRecFr11025", rgRecFr);
  rbRecFr8000->setText("8000 Hz");
  rbRecFr11025->setText("11025 Hz");
  auto* frLayout = new QHBoxLayout(rgRecFr);
  frLayout->setContentsMargins(0, 0, 0, 0);
  frLayout->addWidget(lbRecFr);
  frLayout->addWidget(rbRecFr8000);
  frLayout->addWidget(rbRecFr11025);
  // Row 5 lies below the format label and list in rows 3 and 4. Either those or this row are
  // shown, depending on whether the sound card is the source.
  recLayout->addWidget(rgRecFr, 5, 0, 1, 3);
  playLayout->setRowStretch(5, 1);

  // File and progress.
  auto* Panel2 = new QGroupBox(this);
  Panel2->setObjectName("Panel2");
  Panel7 = new QWidget(Panel2);
  Panel7->setObjectName("Panel7");
  // Needed for the display colour: PrepareDialog sets it as the palette's window colour, and a
  // child widget does not paint that by itself.
  Panel7->setAutoFillBackground(true);
  Panel7->setFixedHeight(64);
  pbSpectr = new QLabel(Panel7);
  pbSpectr->setObjectName("pbSpectr");
  auto* spectrLayout = new QVBoxLayout(Panel7);
  spectrLayout->setContentsMargins(2, 2, 2, 2);
  spectrLayout->addWidget(pbSpectr);
  lbPlayFName = label("lbPlayFName", Panel2);
  edFileName = new QLineEdit(Panel2);
  edFileName->setObjectName("edFileName");
  edFileName->setMaxLength(static_cast<int>(kPathChars));
  sbOpen = speed("sbOpen", QStyle::SP_DialogOpenButton);
  sbStartPlay = speed("sbStartPlay", QStyle::SP_MediaPlay);
  sbStopPlay = speed("sbStopPlay", QStyle::SP_MediaStop);
  sbStartRec = speed("sbStartRec", QStyle::SP_DialogYesButton);
  sbErase = speed("sbErase", QStyle::SP_TrashIcon);
  lbMaxRecTime = label("lbMaxRecTime", Panel2);
  seMaxRecTime = new QSpinBox(Panel2);
  seMaxRecTime->setObjectName("seMaxRecTime");
  seMaxRecTime->setRange(0, 9999);
  seMaxRecTime->setSingleStep(5);
  lbMaxRecTime1 = label("lbMaxRecTime1", Panel2);
  Gauge2 = new QProgressBar(Panel2);
  Gauge2->setObjectName("Gauge2");
  Gauge2->setTextVisible(false);
  lbRTime = label("lbRTime", Panel2);
  lbRecTime = label("lbRecTime", Panel2);
  lbFileSize = label("lbFileSize", Panel2);
  lbFSize = label("lbFSize", Panel2);
  positionBar_ = new kx::TTrackBar2(Panel2);
  positionBar_->setObjectName("PositionBar");
  positionBar_->setOrientation(Qt::Horizontal);
  positionBar_->SetTickStyle(kx::TTickStyle::tsNone);
  positionBar_->SetTickMarks(kx::TTickMark::tmBoth);
  positionBar_->SetShowSelRange(false);
  positionBar_->setFocusPolicy(Qt::NoFocus);
  positionBar_->setFixedHeight(25);
  lbPTime = label("lbPTime", Panel2);
  lbPlayTime = label("lbPlayTime", Panel2);
  lbDateCap = label("lbDateCap", Panel2);
  lbDate = label("lbDate", Panel2);
  lbUseAs = label("lbUseAs", Panel2);
  cbUseAs = new QComboBox(Panel2);
  cbUseAs->setObjectName("cbUseAs");
  cbUseAs->setIconSize(QSize(kRolePictureSize, kRolePictureSize));
  lbError = label("lbError", Panel2);
  lbError->setStyleSheet("color: #b00000");
  lbError->hide();
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(lbPlayFName);
  fileRow->addWidget(edFileName, 1);
  for (QToolButton* button : {sbOpen, sbStartPlay, sbStopPlay, sbStartRec, sbErase}) fileRow->addWidget(button);
  // The recording's limit, progress, time and size on the left; the playback's role, position,
  // remaining time and date on the right, so each "Длительность:" stands with its own side.
  auto* recSide = new QGridLayout;
  recSide->addWidget(lbMaxRecTime, 0, 0);
  recSide->addWidget(seMaxRecTime, 0, 1);
  recSide->addWidget(lbMaxRecTime1, 0, 2);
  recSide->addWidget(Gauge2, 1, 0, 1, 3);
  auto* recFigures = new QHBoxLayout;
  recFigures->addWidget(lbRTime);
  recFigures->addWidget(lbRecTime);
  recFigures->addStretch(1);
  recFigures->addWidget(lbFileSize);
  recFigures->addWidget(lbFSize);
  recSide->addLayout(recFigures, 2, 0, 1, 3);
  recSide->setColumnStretch(2, 1);
  // The position bar lies under the role list with its left edge and width.
  auto* Panel6 = new QWidget(Panel2);
  Panel6->setObjectName("Panel6");
  auto* playSide = new QGridLayout(Panel6);
  playSide->setContentsMargins(0, 0, 0, 0);
  playSide->addWidget(lbUseAs, 0, 0);
  playSide->addWidget(cbUseAs, 0, 1);
  playSide->addWidget(positionBar_, 1, 1);
  auto* playFigures = new QHBoxLayout;
  playFigures->addWidget(lbPTime);
  playFigures->addWidget(lbPlayTime);
  playFigures->addStretch(1);
  playFigures->addWidget(lbDateCap);
  playFigures->addWidget(lbDate);
  playSide->addLayout(playFigures, 2, 1);
  playSide->setColumnStretch(1, 1);
  auto* sidesRow = new QHBoxLayout;
  sidesRow->addLayout(recSide, 1);
  sidesRow->addSpacing(12);
  sidesRow->addWidget(Panel6, 1);
  auto* fileLayout = new QVBoxLayout(Panel2);
  fileLayout->addWidget(Panel7);
  fileLayout->addLayout(fileRow);
  fileLayout->addLayout(sidesRow);
  fileLayout->addWidget(lbError);

  OKBtn = new QPushButton(this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(this);
  CancelBtn->setObjectName("CancelBtn");
  SendBtn = new QPushButton(this);
  SendBtn->setObjectName("SendBtn");
  ApplyBtn = new QPushButton(this);
  ApplyBtn->setObjectName("ApplyBtn");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (QPushButton* button : {OKBtn, CancelBtn, SendBtn, ApplyBtn}) buttons->addWidget(button);

  auto* sides = new QHBoxLayout;
  sides->addWidget(Panel1);
  sides->addWidget(Panel3);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(sides);
  layout->addWidget(Panel2);
  layout->addLayout(buttons);
  resize(578, 430);

  // The button ids are the direction codes themselves, so idClicked hands the handler the very
  // value to store. It is sent for clicks and not for setChecked, so checking a button while the
  // dialog is filled saves nothing.
  auto sourceGroup = new QButtonGroup(this);
  sourceGroup->addButton(rbLineW, kVoiceDirectLine);
  sourceGroup->addButton(rbPhoneW, kVoiceDirectHandset);
  sourceGroup->addButton(rbHeadPhoneW, kVoiceRecMicrophone);
  sourceGroup->addButton(rbCardW, kVoiceDirectCard);
  auto deviceGroup = new QButtonGroup(this);
  deviceGroup->addButton(rbLineP, kVoiceDirectLine);
  deviceGroup->addButton(rbPhoneP, kVoiceDirectHandset);
  deviceGroup->addButton(rbHeadPhoneP, kVoicePlayHeadphones);
  deviceGroup->addButton(rbCardP, kVoiceDirectCard);
  connect(sourceGroup, &QButtonGroup::idClicked, this, &TPlayRecDlg::rbSourceClick);
  connect(deviceGroup, &QButtonGroup::idClicked, this, &TPlayRecDlg::rbDeviceClick);
  connect(sbStartRec, &QToolButton::clicked, this, &TPlayRecDlg::bbStartRecClick);
  connect(sbStartPlay, &QToolButton::clicked, this, &TPlayRecDlg::bbStartPlayClick);
  connect(sbStopPlay, &QToolButton::clicked, this, [this] { bbStopPlayClick(true); });
  connect(sbErase, &QToolButton::clicked, this, &TPlayRecDlg::bbEraseClick);
  connect(sbOpen, &QToolButton::clicked, this, &TPlayRecDlg::bbOpenClick);
  connect(ApplyBtn, &QPushButton::clicked, this, &TPlayRecDlg::ApplyBtnClick);
  connect(OKBtn, &QPushButton::clicked, this, &TPlayRecDlg::OKBtnClick);
  connect(SendBtn, &QPushButton::clicked, this, &TPlayRecDlg::SendBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, [this] { done(kPlayRecCancel); });
  // The combo boxes use activated, which comes from the user's choice and not from
  // setCurrentIndex, so filling the lists does not run these handlers.
  connect(cbUseAs, &QComboBox::activated, this, &TPlayRecDlg::cbUseAsClick);
  connect(edFileName, &QLineEdit::textChanged, this, &TPlayRecDlg::edFileNameChange);
  connect(tbLevelP, &QSlider::valueChanged, this, &TPlayRecDlg::tbLevelPChange);
  connect(cbWQuality, &QComboBox::activated, this, [this] { cbQualityClick(0); });
  connect(cbRQuality, &QComboBox::activated, this, [this] { cbQualityClick(1); });
  // A limit box left empty gets back the value it had when the focus came in, as noted by the
  // event filter.
  connect(seMaxRecTime, &QSpinBox::editingFinished, this, [this] {
    if (seMaxRecTime->text().isEmpty()) seMaxRecTime->setValue(rememberedLimit_);
  });
  seMaxRecTime->installEventFilter(this);
  // While the handle is held, the timer leaves the bar of a sound card playback alone, or it would
  // pull the handle back at each tick.
  connect(positionBar_, &QSlider::sliderPressed, this, [this] { dragging_ = true; });
  connect(positionBar_, &QSlider::sliderReleased, this, [this] {
    dragging_ = false;
    // The handle's place is a share of the bar: 25 of 100 in a wave of 60000 ms jumps to 15000 ms.
    // The product is taken in 64 bits, since a long wave could pass 32. A maximum of 0 would
    // divide by zero, and without a wave playing on the card there is nothing to jump in.
    if (kx::IsPlaying && positionBar_->Max() > 0)
      kx::JumpWave(static_cast<int32_t>(int64_t{kx::WaveLengthMs()} * positionBar_->Position() / positionBar_->Max()));
  });
}

void TPlayRecDlg::SetLanguageTexts() {
  setWindowTitle(kx::LangText("Запись и воспроизведение голосовых сообщений", "capPlayRecDlg", lsMovraFax));
  OKBtn->setText(kx::LangText("OK", "cOK", lsCommon));
  CancelBtn->setText(kx::LangText("Отмена", "cCancel", lsCommon));
  ApplyBtn->setText(kx::LangText("Применить", "cApply", lsCommon));
  SendBtn->setText(kx::LangText("Отправить", "cSendCap", lsMovraFax));
  PanelRec->setText(kx::LangText("Запись", "cpdRecording", lsMovraFax));
  PanelPlay->setText(kx::LangText("Воспроизведение", "cpdPlayback", lsMovraFax));
  const QString line = kx::LangText("Линия", "cpdPlayDirect0", lsMovraFax);
  const QString handset = kx::LangText("Телефон", "cpdPlayDirect1", lsMovraFax);
  const QString card = kx::LangText("Звуковое устройство", "cpdPlayDirect3", lsMovraFax);
  rbLineW->setText(line);
  rbLineP->setText(line);
  rbPhoneW->setText(handset);
  rbPhoneP->setText(handset);
  rbHeadPhoneW->setText(kx::LangText("Микрофон", "cpdRecDirect2", lsMovraFax));
  rbHeadPhoneP->setText(kx::LangText("Наушники", "cpdPlayDirect2", lsMovraFax));
  rbCardW->setText(card);
  rbCardP->setText(card);
  const QString level = kx::LangText("Уровень", "cpdLevel", lsMovraFax);
  lbLevelW->setText(level);
  lbLevelP->setText(level);
  lbSource->setText(kx::LangText("Источник", "cpdSource", lsMovraFax));
  lbDest->setText(kx::LangText("Устройство", "cpdDest", lsMovraFax));
  lbPlayFName->setText(kx::LangText("Имя файла", "cFileName", lsCommon));
  const QString time = kx::LangText("Длительность", "capTime", lsLogBook) + ":";
  lbRTime->setText(time);
  lbPTime->setText(time);
  lbDateCap->setText(kx::LangText("Дата", "cDate", lsCommon) + ":");
  sbOpen->setToolTip(kx::LangText("Открыть", "cOpen", lsCommon));
  sbErase->setToolTip(kx::LangText("Удалить", "cDelete", lsCommon));
  lbMaxRecTime->setText(kx::LangText("Записывать не более", "cpdMaxRecTime", lsMovraFax));
  lbMaxRecTime1->setText(kx::LangText("с", "cSec", lsCommon));
  lbFileSize->setText(kx::LangText("Размер файла:", "cpdFileSize", lsMovraFax));
  const std::string sourceHint =
      kx::GetLangConst("Выбор источника звукового сигнала для записи", "cSelectWHint", lsMovraFax);
  const std::string deviceHint =
      kx::GetLangConst("Выбор устройства воспроизведения звукового сообщения", "cSelectPHint", lsMovraFax);
  for (QRadioButton* button : {rbLineW, rbPhoneW, rbHeadPhoneW, rbCardW}) button->setToolTip(Q(sourceHint));
  for (QRadioButton* button : {rbLineP, rbPhoneP, rbHeadPhoneP, rbCardP}) button->setToolTip(Q(deviceHint));
  lbUseAs->setText(kx::LangText("Использовать как:", "cUseAs", lsMovraFax));
  const QString format = kx::LangText("Формат голосовых данных модема", "cpdVoiceFormat", lsMovraFax);
  lbWQuality->setText(format);
  lbRQuality->setText(format);
  lbRecFr->setText(kx::LangText("Частота дискретизации", "cRecFr", lsMovraFax));
  SetHintText(sbStartRec, kx::GetLangConst("Запись|Начать запись голосового сообщения", "cStartRecHint", lsMovraFax));
  SetHintText(sbStartPlay, kx::GetLangConst("Воспроизведение|Начать воспроизведение голосового сообщения",
                                            "cStartPlayHint", lsMovraFax));
  SetHintText(sbStopPlay,
              kx::GetLangConst("Стоп|Прервать воспроизведение голосового сообщения", "cStopPlayHint", lsMovraFax));
  // This method runs at each showing; without the clearing the roles would be listed once more
  // every time.
  cbUseAs->clear();
  // Each role with the picture of where it is heard: answering, before a fax, before a voice
  // message, anywhere else.
  const auto role = [this](TVoicePicture picture, const QString& text) {
    cbUseAs->addItem(QIcon(VoicePicture(picture, kRolePictureSize)), text);
  };
  // The order here is the role number: cbUseAsClick passes the list index straight to
  // ApplyVoiceRole. A role added or moved here has to be added or moved there too.
  role(TVoicePicture::Handset, kx::LangText("Вступительная реплика автоответчика", "cpdRepl1", lsMovraFax));
  role(TVoicePicture::Handset, kx::LangText("Заключительная реплика автоответчика", "cpdRepl2", lsMovraFax));
  role(TVoicePicture::Modem, kx::LangText("Реплика перед передачей факса", "cpdIntroFaxRepl", lsMovraFax));
  role(TVoicePicture::Line, kx::LangText("Реплика перед передачей телефонограммы", "cpdIntroWavRepl", lsMovraFax));
  role(TVoicePicture::File, kx::LangText("Другая реплика", "cpdServWav", lsMovraFax));
  // Adding to an empty combo box selects its first item; the selection is taken off so that no
  // role appears to be chosen.
  cbUseAs->setCurrentIndex(-1);
}

void TPlayRecDlg::PrepareDialog() {
  // Held until the end, so that setting the playback level below does not run tbLevelPChange's
  // save and its command to the engine.
  filling_ = true;
  SetLanguageTexts();
  seMaxRecTime->setValue(LoadInt("History", "MaxRecTime", 30));
  rememberedLimit_ = seMaxRecTime->value();
  (LoadBool("History", "RecFr8000", false) ? rbRecFr8000 : rbRecFr11025)->setChecked(true);
  // Has to stay ahead of the recording level below: it runs WT_LoadVoiceLevels, and the levels are
  // read from the line block after that.
  ReloadPlaybackSettings();
  tbLevelW->setValue(CurrentLineBlock.WLevel);
  EnableSources();
  // The sound card stands in for a code not listed here, and below for a stored source whose
  // button is disabled. EnableSources leaves the card's button enabled whatever the modem, so this
  // choice can be used.
  QRadioButton* source = rbCardW;
  switch (CurrentLineBlock.VoiceRecDirect) {
    case kVoiceDirectLine: source = rbLineW; break;
    case kVoiceDirectHandset: source = rbPhoneW; break;
    case kVoiceRecMicrophone: source = rbHeadPhoneW; break;
    default: break;
  }
  (source->isEnabled() ? source : rbCardW)->setChecked(true);
  // The dialog can be shown again after it was closed in the middle of work, so no flag of the
  // last showing may survive.
  recording_ = awaitingName_ = playing_ = playStartReset_ = dragging_ = false;
  cardRecording_ = cardPlaying_ = modemRequestPending_ = false;
  SetCurrentFile(LoadString("History", "LastWavFile", ""));
  const QColor display = DelphiColor(LoadInt("History", "DisplayColor", 0x808000));
  QPalette palette = Panel7->palette();
  palette.setColor(QPalette::Window, display);
  Panel7->setPalette(palette);
  // The progress bar takes the same colour as the display above it.
  Gauge2->setStyleSheet(QString("QProgressBar::chunk { background: %1; }").arg(display.name()));
  FillFormats(cbWQuality, CurrentLineBlock.WQuality);
  const bool card = rbCardW->isChecked();
  lbWQuality->setVisible(!card);
  cbWQuality->setVisible(!card);
  rgRecFr->setVisible(card);
  SetRecordingState(false);
  sbStopPlay->setEnabled(false);
  filling_ = false;
}

int TPlayRecDlg::ExecuteDialog() {
  PrepareDialog();
  int result = exec();
  // Escape, for one, ends exec with the standard rejected result; whatever is neither OK nor send
  // is treated as cancel.
  if (result != kPlayRecOk && result != kPlayRecSend) result = kPlayRecCancel;
  FinishDialog(result);
  return result;
}

// Winds up whatever still runs, in an order that matters. The wave threads are stopped before
// FinishCardRecording, which does nothing while a recording goes on, and the file name is saved
// last, since finishing a recording may have changed it.
void TPlayRecDlg::FinishDialog(int result) {
  Timer1->stop();
  if (result != kPlayRecCancel) {
    CurrentLineBlock.WLevel = static_cast<int16_t>(tbLevelW->value());
    CurrentLineBlock.RLevel = static_cast<int16_t>(tbLevelP->value());
  }
  // A sound card recording sends nothing to the engine, so there is nothing to break off for it.
  if ((recording_ || modemRequestPending_) && !cardRecording_) BreakModem();
  if (kx::IsPlaying || kx::IsRecording) kx::StopWaveThreads(5000);
  FinishCardRecording();
  WT_ClosePlaylist();
  recording_ = playing_ = false;
  Quietly([&] {
    SaveString("History", "LastWavFile", MainWorkBlock.VoiceFileName);
    SaveBool("History", "RecFr8000", rbRecFr8000->isChecked());
  });
}

void TPlayRecDlg::closeEvent(QCloseEvent* event) {
  done(kPlayRecCancel);
  event->accept();
}

// One filter serves the two diagrams, the source and device buttons, their pictures and the limit
// box. Events it does not use up go on to QDialog.
bool TPlayRecDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Paint && (watched == PaintBoxW || watched == PaintBoxP)) {
    PaintDiagram(static_cast<QWidget*>(watched), watched == PaintBoxW);
    return true;
  }
  if (auto* choice = qobject_cast<QRadioButton*>(watched); choice && event->type() == QEvent::EnabledChange) {
    // The button's own event is not used up, so it still redraws itself. The map gives null for a
    // button without a picture.
    if (QLabel* picture = choicePictures_.value(choice)) picture->setEnabled(choice->isEnabled());
  }
  if (event->type() == QEvent::MouseButtonRelease) {
    for (auto it = choicePictures_.cbegin(); it != choicePictures_.cend(); ++it) {
      QRadioButton* choice = it.key();
      if (it.value() != watched || !choice->isEnabled()) continue;
      // imgLineWClick / imgLinePClick: as a click on the button.
      if (choice->focusPolicy() != Qt::NoFocus) choice->setFocus();
      // A click and not setChecked: only a click sends idClicked, through which the choice is
      // stored and saved.
      choice->click();
      return true;
    }
  }
  if (watched == seMaxRecTime && event->type() == QEvent::FocusIn) rememberedLimit_ = seMaxRecTime->value();
  return QDialog::eventFilter(watched, event);
}

// Computer, modem and sound card, and the modem's line, handset and microphone or headphones;
// the connection in use is drawn wide and blue.
void TPlayRecDlg::PaintDiagram(QWidget* box, bool recording) {
  QPainter painter(box);
  painter.setRenderHint(QPainter::Antialiasing);
  const int w = box->width(), h = box->height();
  // The diagram follows the line block and not the buttons, so the click handlers store the new
  // direction before they ask for a repaint.
  const int selected = recording ? CurrentLineBlock.VoiceRecDirect : CurrentLineBlock.VoicePlayDirect;
  // The last code that goes through the modem differs by side: 3 when recording, 2 when playing.
  // Anything above is drawn as the sound card's route.
  const bool viaModem = recording ? selected <= 3 : selected <= 2;
  // A box of 150 by 110 gives the smaller of 30 and 36, so 30. The bounds keep the pictures
  // readable in a small box and stop them growing past 34 in a large one.
  const int unit = std::clamp(std::min(w / 5, h / 3), 16, 34);
  const QRect computer(2, h / 2 - unit / 2, unit, unit), modem(w / 2 - unit / 2, 2, unit, unit),
      soundCard(w / 2 - unit / 2, h - unit - 2, unit, unit);
  const QColor active(28, 71, 136);
  auto connect = [&](QPoint from, QPoint to, bool inUse) {
    painter.setPen(QPen(inUse ? active : QColor(Qt::gray), inUse ? 2 : 1));
    painter.drawLine(from, to);
  };
  connect(computer.center(), modem.center(), viaModem);
  connect(computer.center(), soundCard.center(), !viaModem);
  const int ends[3] = {kVoiceDirectLine, kVoiceDirectHandset, recording ? kVoiceRecMicrophone : kVoicePlayHeadphones};
  const TVoicePicture endPictures[3] = {TVoicePicture::Line, TVoicePicture::Handset,
                                        recording ? TVoicePicture::Microphone : TVoicePicture::Headphones};
  const int endSize = std::clamp(h / 3 - 2, 12, 26);
  for (int i = 0; i < 3; ++i) {
    // The three ends stand at the right edge, one to each third of the height: at 110 high their
    // tops are at 1, 37 and 73.
    const QRect end(w - endSize - 2, 1 + i * (h / 3), endSize, endSize);
    const bool inUse = viaModem && selected == ends[i];
    connect(modem.center(), end.center(), inUse);
    DrawVoicePicture(painter, end, endPictures[i], inUse);
  }
  // Drawn after the lines, which run to the centres of these pictures and would otherwise cross
  // them. The computer is part of either route, so it has the active colour in both.
  DrawVoicePicture(painter, computer, TVoicePicture::Computer, true);
  DrawVoicePicture(painter, modem, TVoicePicture::Modem, viaModem);
  DrawVoicePicture(painter, soundCard, TVoicePicture::SoundCard, !viaModem);
}

void TPlayRecDlg::ReloadPlaybackSettings() {
  WT_LoadVoiceLevels();
  // PrepareDialog calls this with the flag already set, so the earlier value is put back at the
  // end and not simply false.
  const bool wasFilling = filling_;
  filling_ = true;
  tbLevelP->setValue(CurrentLineBlock.RLevel);
  EnableSources();
  // A stored handset or headphones that this modem lacks falls back to the line, a code not listed
  // here to the sound card. The test reads the buttons' enabled state, so EnableSources has to run
  // first.
  QRadioButton* device = rbCardP;
  switch (CurrentLineBlock.VoicePlayDirect) {
    case kVoiceDirectLine: device = rbLineP; break;
    case kVoiceDirectHandset: device = rbPhoneP->isEnabled() ? rbPhoneP : rbLineP; break;
    case kVoicePlayHeadphones: device = rbHeadPhoneP->isEnabled() ? rbHeadPhoneP : rbLineP; break;
    default: break;
  }
  device->setChecked(true);
  FillFormats(cbRQuality, CurrentLineBlock.RQuality);
  // Level and format belong to the modem's playback, so they are greyed out for the sound card.
  const bool card = rbCardP->isChecked();
  for (QWidget* widget : {static_cast<QWidget*>(tbLevelP), static_cast<QWidget*>(lbLevelP),
                          static_cast<QWidget*>(cbRQuality), static_cast<QWidget*>(lbRQuality)})
    widget->setEnabled(!card);
  PaintBoxP->update();
  filling_ = wasFilling;
}

// Sets which sources and devices can be chosen, from the chip profile and the modem's features. It
// also undoes DisableSources, so each path that ends a recording or a playback comes through here.
void TPlayRecDlg::EnableSources() {
  // The text is read up to its first zero byte, so the profile buffer needs one at or after the
  // offset. An empty text means that the chip has no command for the line.
  const std::string lineCommand(reinterpret_cast<const char*>(MainWorkBlock.ChipProfileBuffer.data()) +
                                kLineCommandOffset);
  // Any voice modem whose chip has the line's direction records from and plays to the line: the
  // exchange caller ID bit (32) that once stood for it is set by no modem of the shipped list.
  const bool line = !lineCommand.empty() && ModemListLoaded && !WT_IsDataOnlyModem();
  const bool handset = WT_ModemHasFeature(kModemHandset);
  rbLineW->setEnabled(line);
  rbLineP->setEnabled(line);
  rbPhoneW->setEnabled(handset);
  rbPhoneP->setEnabled(handset);
  rbHeadPhoneW->setEnabled(WT_ModemHasFeature(kModemMicrophone));
  rbHeadPhoneP->setEnabled(WT_ModemHasFeature(kModemHeadphones));
  // The card needs no modem. It is also the fallback when a dialog opens with a source that cannot
  // be used.
  rbCardW->setEnabled(true);
  rbCardP->setEnabled(true);
}

// Reads modemRequestPending_ to choose between taking back and stopping, so callers clear the flag
// after this call and not before.
void TPlayRecDlg::BreakModem() {
  // A request the engine has not taken yet is taken back whole: the engine would run it whatever
  // stop came with it.
  if (modemRequestPending_ && WithdrawLineCommand(modemCommand_, CurrentLine)) return;
  // Reached when no request is waiting or when it could not be withdrawn.
  SendLineCommand(" /b", CurrentLine);
}

// Called after a start, so that the route cannot change under running work. The pictures turn grey
// with their buttons through the event filter.
void TPlayRecDlg::DisableSources() {
  for (QRadioButton* button : {rbLineW, rbPhoneW, rbHeadPhoneW, rbCardW, rbLineP, rbPhoneP, rbHeadPhoneP, rbCardP})
    button->setEnabled(false);
}

void TPlayRecDlg::TellManager() {
  // The caption is put together from the product title and a translated name, so it follows the
  // language in use.
  const std::string caption = std::string(kx::kProductTitle) + ": " +
                              kx::GetLangConst("Менеджер сообщений", "cApplication3", lsCommon);
  kx::PostToAppWindows("TManagerMainForm", caption, WM_VOICE_DEVICE_CHANGED, 0, 0);
}

// Takes the levels from the bars and the directions from the line block, where the click handlers
// have put them. The formats are not written here; cbQualityClick saves them when they change.
void TPlayRecDlg::SaveVoiceSettings() {
  CurrentLineBlock.WLevel = static_cast<int16_t>(tbLevelW->value());
  CurrentLineBlock.RLevel = static_cast<int16_t>(tbLevelP->value());
  const std::string voice = WT_VoiceSection();
  Quietly([&] {
    SaveInt(voice, "WLevel", CurrentLineBlock.WLevel);
    SaveInt(voice, "RLevel", CurrentLineBlock.RLevel);
    SaveInt(voice, "VoiceRecDirect", CurrentLineBlock.VoiceRecDirect);
    SaveInt(voice, "VoicePlayDirect", CurrentLineBlock.VoicePlayDirect);
  });
  TellManager();
}

void TPlayRecDlg::rbSourceClick(int tag) {
  // Stored before the repaint and the save below, which both read it from the line block.
  CurrentLineBlock.VoiceRecDirect = static_cast<uint8_t>(tag);
  const bool card = tag == kVoiceDirectCard;
  tbLevelW->setEnabled(!card);
  lbLevelW->setEnabled(!card);
  // For the sound card the modem's format list makes room for the sample rate; for the other
  // sources it comes back.
  lbWQuality->setVisible(!card);
  cbWQuality->setVisible(!card);
  rgRecFr->setVisible(card);
  PaintBoxW->update();
  SaveVoiceSettings();
}

void TPlayRecDlg::rbDeviceClick(int tag) {
  CurrentLineBlock.VoicePlayDirect = static_cast<uint8_t>(tag);
  const bool card = tag == kVoiceDirectCard;
  // Unlike on the recording side, the format list stays visible and is just disabled, as there is
  // no sample rate to put in its place.
  for (QWidget* widget : {static_cast<QWidget*>(tbLevelP), static_cast<QWidget*>(lbLevelP),
                          static_cast<QWidget*>(cbRQuality), static_cast<QWidget*>(lbRQuality)})
    widget->setEnabled(!card);
  PaintBoxP->update();
  SaveVoiceSettings();
}

void TPlayRecDlg::tbLevelPChange() {
  // A value set by the program while the dialog is filled is not the user's choice and must not be
  // saved or sent.
  if (filling_) return;
  // Each move of this bar is stored, saved and passed on at once. The recording bar has no such
  // handler; its level is picked up by SaveVoiceSettings or at the end of the dialog.
  CurrentLineBlock.RLevel = static_cast<int16_t>(tbLevelP->value());
  Quietly([] { SaveInt(WT_VoiceSection(), "RLevel", CurrentLineBlock.RLevel); });
  SendLineCommand(" /c", CurrentLine);
  TellManager();
}

// Tag 1 is the playback format, any other the recording format. What is stored is the place in the
// list, as FillFormats expects it back, and the message manager is told of the playback format
// alone.
void TPlayRecDlg::cbQualityClick(int tag) {
  QComboBox* list = tag == 1 ? cbRQuality : cbWQuality;
  const int index = list->currentIndex();
  if (index < 0) return;
  if (tag == 1) {
    CurrentLineBlock.RQuality = static_cast<int16_t>(index);
    Quietly([] { SaveInt(WT_VoiceSection(), "RQuality", CurrentLineBlock.RQuality); });
    TellManager();
  } else {
    CurrentLineBlock.WQuality = static_cast<int16_t>(index);
    Quietly([] { SaveInt(WT_VoiceSection(), "WQuality", CurrentLineBlock.WQuality); });
  }
  SendLineCommand(" /c", CurrentLine);
}

// A clock given from outside replaces the steady one. It has to count in seconds, since the
// timeout and the elapsed times are reckoned from it.
double TPlayRecDlg::Now() const { return Clock ? Clock() : SteadySeconds(); }

const std::string& TPlayRecDlg::CurrentFile() const { return MainWorkBlock.VoiceFileName; }

void TPlayRecDlg::ShowFileName() {
  // Without the blocker, showing the name would run edFileNameChange as if the user had typed it.
  const QSignalBlocker quiet(edFileName);
  edFileName->setText(Q(VoiceShownName(CurrentFile())));
  SendBtn->setEnabled(kx::FileExists(CurrentFile()));
}

// Makes a file the current one and brings the name, buttons and date into line with it. An empty
// name is allowed and stands for no file. Other code here changes the shared name through this
// method, so that the controls do not fall behind.
void TPlayRecDlg::SetCurrentFile(const std::string& file) {
  MainWorkBlock.VoiceFileName = CutText(file, kPathChars);
  ShowFileName();
  // The box now shows the current file's own name, so there is no rename to apply.
  ApplyBtn->setEnabled(false);
  edFileName->setEnabled(true);
  const bool exists = kx::FileExists(CurrentFile());
  sbStartPlay->setEnabled(exists);
  sbErase->setEnabled(exists);
  cbUseAs->setEnabled(exists);
  lbDate->setText(Q(kx::GetFileDateText(CurrentFile(), false)));
}

std::string TPlayRecDlg::NewNameFromEdit() const {
  return EditedVoiceFileName(CurrentFile(), edFileName->text().toStdString());
}

// Judges the name being typed, not the current file: Apply offers a rename once the name differs
// by more than letter case, and Send needs a file that already exists under the typed name.
void TPlayRecDlg::edFileNameChange() {
  const std::string name = NewNameFromEdit();
  if (name.empty()) {
    ApplyBtn->setEnabled(false);
    SendBtn->setEnabled(false);
  } else {
    ApplyBtn->setEnabled(!kx::SameText(name, CurrentFile()));
    SendBtn->setEnabled(kx::FileExists(name) && !recording_);
  }
  // Erasing and giving a role follow the same condition as sending, so its result is read back
  // from the button.
  sbErase->setEnabled(SendBtn->isEnabled());
  cbUseAs->setEnabled(SendBtn->isEnabled());
}

void TPlayRecDlg::ApplyBtnClick() {
  const std::string name = NewNameFromEdit();
  if (name.empty() || name == CurrentFile()) return;
  if (kx::AskYesNo(kx::GetLangConst("Переименовать файл?", "cRenameQ", lsCommon)) != kx::mrYes) return;
  bool exists = false;
  // The rename does not overwrite. The flag tells a taken name from other failures and picks the
  // message; in both cases the current file keeps its old name.
  if (!kx::RenameNoReplace(CurrentFile(), name, &exists)) {
    kx::ShowErrorMsg(exists ? kx::GetLangConst("Файл с таким именем существует", "cExistFile", lsMovraFax)
                            : kx::GetLangConst("Ошибка записи", "ErWrite", lsMovraFax) + ": " + name);
    return;
  }
  SetCurrentFile(name);
}

void TPlayRecDlg::OKBtnClick() {
  SaveVoiceSettings();
  Quietly([this] { SaveInt("History", "MaxRecTime", seMaxRecTime->value()); });
  // A rename still waiting is offered first. The dialog closes with OK even when the user declines
  // it or it fails, and the file then keeps its old name.
  if (ApplyBtn->isEnabled()) ApplyBtnClick();
  done(kPlayRecOk);
}

void TPlayRecDlg::SendBtnClick() {
  // Voice settings are not saved here as they are for OK; FinishDialog still takes the levels into
  // the line block, because the result is not cancel.
  if (ApplyBtn->isEnabled()) ApplyBtnClick();
  done(kPlayRecSend);
}

void TPlayRecDlg::bbOpenClick() {
  // The same string carries the starting folder in and the chosen file out. If the current file's
  // folder is gone, the choice starts without one.
  std::string file = kx::FolderExists(kx::ExtractFilePath(CurrentFile())) ? kx::ExtractFilePath(CurrentFile()) : "";
  if (kx::CallExecuteOpenDlg(0, file, kPathChars, 5) != 0 && !file.empty()) SetCurrentFile(file);
}

void TPlayRecDlg::bbEraseClick() {
  // The file to be erased may be the one playing, so the sound is stopped before the delete.
  if (cardPlaying_ && kx::IsPlaying) kx::StopWave();
  if (CurrentFile().empty() || !kx::DeleteFileEx(CurrentFile(), true, false, kx::MainIni.get())) return;
  {
    const QSignalBlocker quiet(edFileName);
    edFileName->clear();
  }
  SetCurrentFile("");
}

// Gives the current file a role: it is renamed to its target in the service folder, made current
// there, and then entered for the role. The list works as a menu, so on each way out its selection
// is cleared.
void TPlayRecDlg::cbUseAsClick(int index) {
  const QString roleText = cbUseAs->itemText(index);
  const auto clearSelection = [this] {
    const QSignalBlocker quiet(cbUseAs);
    cbUseAs->setCurrentIndex(-1);
  };
  const std::string target = VoiceRoleTarget(ServicePath(), edFileName->text().toStdString());
  // With no role, no usable target name or no file there is nothing to assign, and the user is not
  // asked.
  if (index < 0 || target.empty() || !kx::FileExists(CurrentFile())) return clearSelection();
  if (kx::AskYesNo(kx::ReplacePercentS(kx::GetLangConst("Использовать файл %s как: %s?", "cUseRepl", lsMovraFax),
                                       {target, roleText.toStdString()})) != kx::mrYes)
    return clearSelection();
  // A file already at its target skips the move and just gets the role.
  if (target != CurrentFile()) {
    if (kx::FileExists(target)) {
      if (kx::AskYesNo(kx::GetLangConst("Файл с таким именем существует", "cExistFile", lsMovraFax) + ". " +
                       kx::GetLangConst("Заменить файл?", "cRenameExistFile", lsMovraFax)) != kx::mrYes)
        return clearSelection();
      // The file replaced goes where the user can take it back.
      if (!kx::DeleteToRecycleBin(target, false)) return clearSelection();
    }
    // The service folder may not exist yet, and the rename needs it.
    platform::MakeMissingFolders(ServicePath());
    if (!kx::RenameNoReplace(CurrentFile(), target)) {
      kx::ShowErrorMsg(kx::GetLangConst("Ошибка записи", "ErWrite", lsMovraFax) + ": " + target);
      return clearSelection();
    }
    SetCurrentFile(target);
  }
  // Settings are written and the engine told only if the role was accepted.
  if (ApplyVoiceRole(index, target)) {
    WT_WriteParam();
    SendLineCommand(" /c", CurrentLine);
  }
  clearSelection();
}

void TPlayRecDlg::SetRecordingState(bool on) {
  recording_ = on;
  sbStartRec->setEnabled(!on);
  sbStartPlay->setEnabled(!on && kx::FileExists(CurrentFile()));
  edFileName->setEnabled(!on);
  sbStopPlay->setEnabled(on);
  if (on) {
    // The name is not known yet; the timer clears this flag once it has one.
    awaitingName_ = true;
    // A limit of 0 would give the bar an empty range, which QProgressBar shows as a busy
    // indicator, so the maximum is at least 1.
    Gauge2->setMaximum(std::max(1, seMaxRecTime->value()));
    Gauge2->setValue(0);
  }
}

void TPlayRecDlg::SetPlayingState(bool on) {
  sbStartPlay->setEnabled(!on && kx::FileExists(CurrentFile()));
  sbStartRec->setEnabled(!on);
  edFileName->setEnabled(!on);
  sbStopPlay->setEnabled(on);
  if (on) {
    // Makes the timer take the start time at its first tick of real playback. With the modem that
    // may come well after the button was pressed.
    playStartReset_ = true;
  } else {
    // Ending clears these flags, so a caller that needs to know what was running has to copy them
    // first, as bbStopPlayClick does.
    playing_ = false;
    cardPlaying_ = false;
    modemRequestPending_ = false;
  }
}

bool TPlayRecDlg::StopEnabled() const { return sbStopPlay->isEnabled(); }

void TPlayRecDlg::bbStartRecClick() {
  lbError->hide();
  SaveVoiceSettings();
  LineRecord* record = Record();
  // Emptied before the request, because the timer takes the first name it finds here as the sign
  // that the modem recording has begun. An old name would be taken for the new one.
  if (record) record->documentName[0] = 0;
  edFileName->clear();
  lbRecTime->clear();
  lbFSize->clear();
  SetRecordingState(true);
  startTime_ = Now();
  if (rbCardW->isChecked()) {
    // The line's own send folder is used if it has one, the data folder otherwise.
    const std::string sendPath = kx::IncludeTrailingBackslash(CurrentLineBlock.SendPath.empty()
                                                                  ? kx::DataPath
                                                                  : CurrentLineBlock.SendPath);
    cardRecordTarget_ = MakeRecordFileName(sendPath, ServicePath(),
                                           kx::GetLangConst("Запись", "cRFileName", lsMovraFax));
    // Written under a name of its own, the file takes its place only whole.
    cardRecordTemp_ = kx::ExtractFilePath(cardRecordTarget_) + ".recording-" + kx::ExtractFileName(cardRecordTarget_);
    cardRecording_ = true;
    Timer1->start();
    kx::RecordWavFile(cardRecordTemp_, CurrentLineBlock.WavFormat, seMaxRecTime->value(),
                      rbRecFr8000->isChecked() ? 8000 : 11025);
  } else {
    if (record) record->levelPanel = 0;
    if (TPerLineGuiRecord* gui = PerLineGui(CurrentLine)) gui->RecordStart = kx::Now();
    // From here until the engine begins, BreakModem can take the request back and the timer gives
    // up after kVoiceStartTimeoutSeconds.
    modemRequestPending_ = true;
    requestTime_ = Now();
    Timer1->start();
    // The exact text is kept, since withdrawing the request later needs it again.
    modemCommand_ = " /v";
    SendLineCommand(modemCommand_, CurrentLine);
  }
  DisableSources();
}

// Moves a finished sound card recording from its working name to its real one. It returns while
// the thread still records, so a half-written file is not moved, and it may be called again: the
// names are cleared on the first pass and the next call finds nothing to do.
void TPlayRecDlg::FinishCardRecording() {
  if (cardRecordTemp_.empty() || kx::IsRecording) return;
  const std::string temp = cardRecordTemp_, target = cardRecordTarget_;
  cardRecordTemp_.clear();
  cardRecordTarget_.clear();
  // No working file means that nothing was recorded, and the current file stays as it is.
  if (!kx::FileExists(temp)) return;
  // Another program may have taken the name meanwhile: the next free number is used then.
  std::string name = target;
  bool exists = false;
  while (!kx::RenameNoReplace(temp, name, &exists)) {
    // Only a taken name is worth another try. After any other failure the recording stays under
    // its working name.
    if (!exists) {
      kx::ShowErrorMsg(kx::GetLangConst("Ошибка записи", "ErWrite", lsMovraFax) + ": " + name);
      return;
    }
    name = MakeRecordFileName(kx::ExtractFilePath(target), ServicePath(),
                              kx::GetLangConst("Запись", "cRFileName", lsMovraFax));
  }
  // If the dialog was closed in the middle of a recording, the file gets its name but does not
  // become the current one.
  if (isVisible() || !recording_) SetCurrentFile(name);
}

void TPlayRecDlg::StopRecording() {
  // Has to come first: the timer finishes a sound card file once recording_ is off.
  SetRecordingState(false);
  // For the sound card this just asks the thread to stop. cardRecording_ stays set, and the timer
  // moves the file once the thread has ended.
  if (cardRecording_ && kx::IsRecording)
    kx::StopWave();
  else if (!cardRecording_)
    BreakModem();
  modemRequestPending_ = false;
  Gauge2->setValue(0);
  SendBtn->setEnabled(kx::FileExists(CurrentFile()));
  EnableSources();
  // Brings apply, send, erase and the role list back in line with the name in the box.
  edFileNameChange();
}

void TPlayRecDlg::bbStartPlayClick() {
  lbError->hide();
  // What is played is the current file, so a typed name that was not applied is dropped from the
  // box.
  ShowFileName();
  const std::string file = CurrentFile();
  if (file.empty() || !kx::FileExists(file)) return;
  // A list left open would go on with its next file as soon as this one ended.
  WT_ClosePlaylist();
  SaveVoiceSettings();
  if (IsPlaylistName(file))
    duration_ = WT_PlaylistTime(file);
  else if (Core.VoiceFileTime)
    duration_ = Core.VoiceFileTime(file.c_str());
  if (rbCardP->isChecked()) {
    // WT_PlayVoice sets the time when it opens a list or plays a file; the zero keeps the last
    // file's time from being taken for this one's.
    VoiceTotalTime = 0;
    // For the sound card the bar runs from 0 to 100 per cent, while for the modem it counts tenths
    // of a second up to the file's length.
    positionBar_->SetParams(0, 0, 100);
    WT_PlayVoice(file, 0);
    playing_ = cardPlaying_ = true;
    duration_ = VoiceTotalTime;
    Timer1->start();
  } else if (duration_ < 0) {
    // A negative length ends the attempt before anything is sent, and the buttons stay as they
    // were.
    positionBar_->SetParams(0, 0, 1);
    return;
  } else {
    if (LineRecord* record = Record()) record->levelPanel = 0;
    positionBar_->SetParams(0, 0, std::max(1, duration_));
    // playing_ is not set yet: ModemPlayStarted does that when the engine begins, and until then
    // the request can be withdrawn or run out of time.
    modemRequestPending_ = true;
    requestTime_ = Now();
    Timer1->start();
    modemCommand_ = " /s:" + kx::CommandArgument(file);
    SendLineCommand(modemCommand_, CurrentLine);
  }
  SetPlayingState(true);
  DisableSources();
}

// Ends a recording or a playback. With byUser false a playback has ended by itself or been broken
// off already, so no stop is sent for it.
void TPlayRecDlg::bbStopPlayClick(bool byUser) {
  if (recording_) {
    StopRecording();
    return;
  }
  // Keeps a later tick from starting the list's next file. The list itself is emptied by
  // WT_ClosePlaylist at the next start or when the dialog ends.
  PlaylistActive = false;
  positionBar_->SetPosition(0);
  // Copied now, because SetPlayingState(false) clears both flags.
  const bool card = cardPlaying_, requested = modemRequestPending_;
  SetPlayingState(false);
  if (byUser) {
    if (card) {
      kx::StopWave();
    } else {
      const LineRecord* record = Record();
      if (requested) {
        modemRequestPending_ = true;  // the request is still ours to take back
        BreakModem();
        modemRequestPending_ = false;
      } else if (record && record->lineState != 0) {
        SendLineCommand(" /b", CurrentLine);
      }
    }
  }
  EnableSources();
}

// An enabled stop button stands for work in progress. For a modem playback no stop goes to the
// engine from here, as the line's mode is already over.
void TPlayRecDlg::LineModeEnded() {
  // Sound-card work does not depend on the line.
  if (StopEnabled() && !cardPlaying_ && !cardRecording_) bbStopPlayClick(false);
}

void TPlayRecDlg::ShowPreparing() { ShowPlayTime(kx::GetLangConst("Подготовка...", "cPrepPlay1", lsMovraFax)); }

// The engine has begun: the request can no longer be withdrawn and the timeout no longer applies.
// Setting playing_ lets the timer start to count.
void TPlayRecDlg::ModemPlayStarted() {
  modemRequestPending_ = false;
  playing_ = true;
  Timer1->start();
}

void TPlayRecDlg::ModemRecordStarted(const std::string& file) {
  modemRequestPending_ = false;
  {
    // The name is just shown. It becomes the current file when the timer finds it in the line
    // record, and the blocker keeps it from being treated as typed.
    const QSignalBlocker quiet(edFileName);
    edFileName->setText(Q(VoiceShownName(file)));
  }
  Timer1->start();
}

void TPlayRecDlg::ShowLineError(const std::string& text) {
  lbError->setText(Q(text));
  lbError->show();
}

void TPlayRecDlg::ShowPlayTime(const std::string& text) {
  // The timer calls this at every tick, so the label is touched only when its text changes.
  if (!kx::SameText(lbPlayTime->text().toStdString(), text)) lbPlayTime->setText(Q(text));
}

void TPlayRecDlg::DrawWaveform(const int16_t* samples, int count) {
  const QSize size = pbSpectr->size();
  if (size.isEmpty()) return;
  // The image is kept between ticks and made anew when the box changes its size.
  if (waveform_.size() != size) waveform_ = QImage(size, QImage::Format_RGB32);
  waveform_.fill(Panel7->palette().color(QPalette::Window));
  QPainter painter(&waveform_);
  painter.setPen(palette().color(QPalette::BrightText));
  // The zero level. In a box 60 high it is 30, the scale below is 32768 / 30 = 1092, and a sample
  // of 16384 stands 15 above it. The two guards keep both divisors at 1 or more in a very low box.
  const int middle = size.height() / 2;
  // The newest sample on the left; full scale fills the box.
  const int scale = std::max(1, 32768 / std::max(1, middle));
  QPoint previous;
  for (int i = 0; i < count; ++i) {
    // Spreads the samples over the width, so 256 of them in a box 512 wide stand 2 apart, and
    // reads the array from its end.
    const QPoint point(i * size.width() / count, middle - samples[count - 1 - i] / scale);
    if (i) painter.drawLine(previous, point);
    previous = point;
  }
  painter.end();
  pbSpectr->setPixmap(QPixmap::fromImage(waveform_));
}

// The engine leaves the line's latest samples in the line record, as signed bytes (/256).
void TPlayRecDlg::DrawLineSignal(const LineRecord* record) {
  if (!record) return;
  // Widened to the 16-bit range that DrawWaveform works with: the byte 0xC0 is -64 and becomes
  // -16384.
  std::array<int16_t, sizeof record->signalSamples> samples{};
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>(static_cast<int8_t>(record->signalSamples[i]) * 256);
  pbSpectr->show();
  DrawWaveform(samples.data(), static_cast<int>(samples.size()));
}

// Works in a fixed order: a request that ran out of time, playback, recording, the finished sound
// card file, and last its own stop. A recording that ends in this tick with its thread already
// idle is therefore moved to its name in the same tick.
void TPlayRecDlg::Timer1Timer() {
  const double now = Now();
  LineRecord* record = Record();
  if (modemRequestPending_ && now - requestTime_ > kVoiceStartTimeoutSeconds) {
    // The engine never began: the buttons are the user's again, and a late start is broken off.
    BreakModem();
    modemRequestPending_ = false;
    if (recording_) {
      // StopRecording is not used here, as it would send a second break to the modem.
      SetRecordingState(false);
      EnableSources();
      edFileNameChange();
    } else {
      // False, because the break has already been sent above.
      bbStopPlayClick(false);
    }
  }
  if (playing_ && cardPlaying_) {
    const int32_t length = kx::WaveLengthMs(), position = kx::WavePositionMs();
    ShowPlayTime(VoiceTimeText(std::max(0, length - position) / 1000));
    // The bar and the waveform are left alone while the user drags the handle or a stop or restart
    // is under way.
    if (!dragging_ && (kx::WavParams.Flags & (kWavStopRequest | kWavRestart)) == 0) {
      // Per cent of the length, reckoned in 64 bits. The added 1 prevents a division by zero for
      // an empty wave: 5000 of 10000 ms gives 49.
      positionBar_->SetPosition(static_cast<int32_t>(int64_t{position} * 100 / (int64_t{length} + 1)));
      pbSpectr->show();
      DrawWaveform(kx::WavParams.Levels, 256);
    }
    if (!kx::IsPlaying) {
      // An idle thread may just stand between two files of a list. The tick starts the next one or
      // the closing sound, and playback ends when nothing was started and no list is open. For a
      // single file the tick does nothing.
      WT_PlaylistTick();
      if (!kx::IsPlaying && !PlaylistActive) bbStopPlayClick(false);
    }
  } else if (playing_) {
    if (playStartReset_) {
      startTime_ = now;
      playStartReset_ = false;
    }
    DrawLineSignal(record);
    const double elapsed = now - startTime_;
    // duration_ is in tenths and the elapsed time in seconds: a file of 125 tenths after 2.5 s
    // shows 12 - 2.5, cut to 9 seconds.
    ShowPlayTime(VoiceTimeText(static_cast<int64_t>(duration_ / 10 - elapsed)));
    // The bar counts tenths here, so 2.5 s puts it at 25.
    positionBar_->SetPosition(static_cast<int32_t>(elapsed * 10));
  }
  if (recording_) {
    if (!cardRecording_ && awaitingName_ && record && record->documentName[0]) {
      // The engine has named the file, which shows that the modem recording has begun. The name is
      // in Windows-1251 and is converted before it becomes the current file.
      SetCurrentFile(platform::Cp1251ToUtf8(kx::FieldText(record->documentName)));
      awaitingName_ = false;
      modemRequestPending_ = false;
      // SetCurrentFile turns sending on if the file exists, but it is still being written.
      SendBtn->setEnabled(false);
    }
    if (cardRecording_ && awaitingName_) {
      // Shows the name the file will have. It is still written under its working name, so the
      // current file does not change yet.
      awaitingName_ = false;
      const QSignalBlocker quiet(edFileName);
      edFileName->setText(Q(VoiceShownName(cardRecordTarget_)));
    }
    // Until the modem names its file the start keeps moving along, so the wait for the connection
    // does not count against the limit.
    if (awaitingName_) startTime_ = now;
    const int64_t elapsed = static_cast<int64_t>(now - startTime_);
    const QString elapsedText = Q(VoiceTimeText(elapsed));
    if (lbRecTime->text() != elapsedText) lbRecTime->setText(elapsedText);
    int64_t bytes = 0;
    if (cardRecording_ && kx::IsRecording)
      bytes = kx::WavParams.FileBytes;
    else if (record)
      bytes = record->voiceValue;
    const QString size = Q(VoiceSizeText(bytes));
    if (lbFSize->text() != size) lbFSize->setText(size);
    // QProgressBar ignores a value beyond its range, so the time is cut to the maximum.
    Gauge2->setValue(static_cast<int>(std::min<int64_t>(elapsed, Gauge2->maximum())));
    if (cardRecording_ && kx::IsRecording) {
      pbSpectr->show();
      DrawWaveform(kx::WavParams.Levels, 256);
    } else if (!cardRecording_) {
      DrawLineSignal(record);
    }
    // A recording ends when its limit is reached, in whole seconds, or when the sound card's
    // thread has stopped by itself.
    if (seMaxRecTime->value() <= elapsed || (cardRecording_ && !kx::IsRecording)) StopRecording();
  }
  if (cardRecording_ && !recording_ && !kx::IsRecording) {
    // Reached once both the stop and the thread's end have been seen; clearing the flag keeps it
    // to a single pass.
    cardRecording_ = false;
    FinishCardRecording();
  }
  // cardRecording_ belongs in this test: after a stop the timer has to run on until the thread has
  // ended and the file has its name.
  if (!recording_ && !playing_ && !modemRequestPending_ && !cardRecording_) Timer1->stop();
}

}  // namespace movrafax
