/*
 * Builds the picture of a fax machine in the main window from a skin folder and keeps it in step
 * with the state of the line. LoadSkin creates the widgets as children of the form and files them
 * by section name, so a section that the skin lacks is looked up as null and passed over. After
 * that TLineDisplay holds the state and Apply copies it into the widgets. Resizing and the paper
 * timer go through LayoutAll and PlacePaper, which place everything relative to the machine's
 * corner. A skin change deletes the controls and makes new ones, so pointers to them must not be
 * kept across ReloadSkin.
 */
#include "movrafax/main_face.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QLayout>
#include <QShortcut>
#include <QStatusBar>

#include <algorithm>
#include <tuple>

#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "movrafax/engine_events.h"
#include "movrafax/front_panel.h"
#include "movrafax/line_display.h"
#include "movrafax/line_helpers.h"
#include "movrafax/main_help.h"
#include "movrafax/program_settings.h"
#include "movrafax/settings_store.h"
#include "movrafax/state_records.h"
#include "platform/telephony/telephony.h"

namespace movrafax {

using kx::lsMovraFax;

namespace {

// The application tree's panel takes the left of the window while it is shown.
int TreePartWidth(const QWidget* form) {
  // isVisibleTo asks whether the panel would show together with the form, so the answer also holds
  // before the form itself is on the screen.
  const QWidget* tree = form->findChild<QWidget*>("PanelControl", Qt::FindDirectChildrenOnly);
  return tree && tree->isVisibleTo(form) ? tree->width() : 0;
}

// The floor for the window's height: LoadSkin sets it as the form's minimum and PlaceWindow raises
// a smaller saved height to it.
constexpr int kMinimumHeight = 478;
// Besides being the size used when none is saved, these two are the least size MainWindowPlacement
// reckons with when it works out how far the window may move.
constexpr int kDefaultWidth = 741;
constexpr int kDefaultHeight = 520;
constexpr int kLine2MinimumWidth = 240;

QColor ToColor(const TRgb& c) { return QColor(c.r, c.g, c.b); }
QString Q(const std::string& text) { return QString::fromStdString(text); }

// COLORREF as the settings keep it: red in the low byte.
int32_t ColorRef(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }
// The reverse of ColorRef. The value 0x0080FF gives red 255, green 128 and blue 0; the masks drop
// whatever stands in the top byte.
QColor FromColorRef(int32_t v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }

// Sets both text roles on a copy of the widget's own palette, so its other colours stay as they
// were.
void SetTextColor(QWidget* widget, const QColor& color) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, color);
  palette.setColor(QPalette::Text, color);
  widget->setPalette(palette);
}

}  // namespace

TAnimatedImage::TAnimatedImage(QWidget* parent) : TSkinned<QWidget>(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
}

// paintEvent divides by the number of frames, hence at least one. The current frame is pulled into
// the new range: frame 3 of an old strip becomes frame 1 when the new picture has two.
void TAnimatedImage::SetGlyph(const QPixmap& picture, int glyphs, bool vertical) {
  picture_ = picture;
  glyphs_ = std::max(1, glyphs);
  vertical_ = vertical;
  glyph_ = std::clamp(glyph_, 0, glyphs_ - 1);
  update();
}

// Asking for the frame already shown causes no repaint, so Apply can call this for its keys at
// every change of state.
void TAnimatedImage::SetGlyphNum(int glyph) {
  // A picture without that frame keeps the one it shows.
  if (glyph < 0 || glyph >= glyphs_ || glyph == glyph_) return;
  glyph_ = glyph;
  update();
}

// Cuts the current frame out of a strip of equal frames. A horizontal strip 120 pixels wide with 4
// frames has frames of 30, and frame 2 starts at x = 60. The source rectangle is in the picture's
// pixels while the target is in logical units, so with a ratio of 2 that frame is drawn 15 wide.
void TAnimatedImage::paintEvent(QPaintEvent*) {
  if (picture_.isNull()) return;
  QPainter p(this);
  const qreal ratio = picture_.devicePixelRatio();
  const int frameWidth = vertical_ ? picture_.width() : picture_.width() / glyphs_;
  const int frameHeight = vertical_ ? picture_.height() / glyphs_ : picture_.height();
  const QRect source(vertical_ ? 0 : glyph_ * frameWidth, vertical_ ? glyph_ * frameHeight : 0, frameWidth,
                     frameHeight);
  p.drawPixmap(QRectF(0, 0, frameWidth / ratio, frameHeight / ratio), picture_, source);
}

// The click counts on the press of the left button, not on its release.
void TAnimatedImage::mousePressEvent(QMouseEvent* event) {
  if (OnClick && event->button() == Qt::LeftButton) OnClick(this);
}

// Works out the window's place from the saved values and the usable screen area, without touching
// a widget. On a 1920 by 1080 area with the default size 741 by 520, a first run is centred at
// 589, 280. A saved left of 1500 is pulled back to 1179, the last place where the whole width
// still fits.
TWindowPlacement MainWindowPlacement(bool firstRun, const std::string& state, std::optional<int> savedLeft,
                                     std::optional<int> savedTop, int savedWidth, int savedHeight,
                                     const TScreenArea& area) {
  TWindowPlacement placement;
  // Only the user's own choice maximises: a size saved under another scale of the screen is fitted.
  placement.maximised = state == "wsMaximized";
  // The inner max keeps the upper bound at 1 or more, because std::clamp needs its bounds in order
  // even for an empty area.
  placement.width = std::clamp(savedWidth, 1, std::max(area.width, 1));
  placement.height = std::clamp(savedHeight, 1, std::max(area.height, 1));
  // A window narrower than the default is treated as if it had the default width, so it keeps that
  // much room to its right. When the area is smaller than the window the free room is 0, and the
  // window starts at the area's corner.
  const int freeWidth = std::max(area.width - std::max(kDefaultWidth, placement.width), 0);
  const int freeHeight = std::max(area.height - std::max(kDefaultHeight, placement.height), 0);
  // Saved coordinates are those of the whole desktop. On a second screen that starts at 1920, a
  // saved left of 2000 is clamped as 80 and then put back to 2000.
  placement.left = area.left + (firstRun || !savedLeft ? freeWidth / 2 : std::clamp(*savedLeft - area.left, 0, freeWidth));
  placement.top = area.top + (firstRun || !savedTop ? freeHeight / 2 : std::clamp(*savedTop - area.top, 0, freeHeight));
  return placement;
}

// The room between menu and status bar. It takes size hints and isHidden instead of real heights
// and visibility, so it can be used before the form has been laid out or shown. A form 520 high
// with a menu of 22 and a status bar of 20 leaves 478.
QRect MachineArea(const QWidget* form) {
  const QLayout* layout = form->layout();
  const int top = layout && layout->menuBar() ? layout->menuBar()->sizeHint().height() : 0;
  const auto* status = form->findChild<const QStatusBar*>("StatusBar", Qt::FindDirectChildrenOnly);
  const int bottom = status && !status->isHidden() ? status->sizeHint().height() : 0;
  return QRect(0, top, form->width(), std::max(form->height() - top - bottom, 0));
}

// The filter on the form is how the face learns of a resize; the controls themselves come later,
// with LoadSkin.
TMainFace::TMainFace(QWidget* form, TLineDisplay& display) : QObject(form), form_(form), display_(display) {
  form_->installEventFilter(this);
  auto* help = new QShortcut(QKeySequence::HelpContents, form_);
  connect(help, &QShortcut::activated, this, [] { ApplicationHelp(0, 0); });
  // Drives the error paper sliding out of the machine. Apply starts it, and it stops itself once
  // StepPaper reports that there is nothing left to move.
  timError_ = new QTimer(form_);
  timError_->setObjectName("timError");
  timError_->setInterval(5);
  // The paper is placed after the last step too, so it ends at its final height, and the error
  // text appears in the same tick in which the state allows it.
  connect(timError_, &QTimer::timeout, this, [this] {
    if (!display_.StepPaper()) timError_->stop();
    PlacePaper();
    if (lbError_) lbError_->setVisible(display_.State().ErrorLabelVisible);
  });
}

// The widgets are left to the form, which is their parent.
TMainFace::~TMainFace() { form_->removeEventFilter(this); }

QPixmap TMainFace::LoadPicture(const std::string& file) const {
  if (file.empty()) return {};
  // The picture drawn for twice the pixels, on a screen that has them.
  const QFileInfo info(Q(file));
  const QString doubled = info.path() + "/" + info.completeBaseName() + "@2x." + info.suffix();
  // Any scale above 1, such as 1.5, takes the doubled picture. One that is missing or cannot be
  // read falls through to the plain file below.
  if (form_->devicePixelRatioF() > 1.0 && QFileInfo::exists(doubled)) {
    QPixmap picture(doubled);
    if (!picture.isNull()) {
      // With this ratio a picture of 848 pixels counts as 424 wide in the layout, the same as its
      // plain version.
      picture.setDevicePixelRatio(2.0);
      return picture;
    }
  }
  return QPixmap(Q(file));
}

// Returns null when the file is not named or cannot be read, so callers must test the result. The
// image is entered twice: in pictures_ to be found by section, and in skinned_ to be moved by
// LayoutAll and deleted by ReleaseSkinControls.
TAnimatedImage* TMainFace::MakePicture(const std::string& section, const TSkinPicture& picture) {
  const QPixmap pixmap = LoadPicture(picture.file);
  if (pixmap.isNull()) return nullptr;
  auto* image = new TAnimatedImage(form_);
  image->setObjectName(Q(section));
  image->SetGlyph(pixmap, picture.glyphs);
  // An offset from the machine's top left corner, not a place in the form; LayoutAll adds the
  // corner.
  image->DefLeft = picture.left;
  image->DefTop = picture.top;
  image->resize(picture.width, picture.height);
  pictures_[section] = image;
  skinned_.push_back(image);
  return image;
}

// The colour passed in applies where the skin gives the label none of its own. Like a picture, the
// label is entered in both the lookup map and the list for layout and deletion.
TMyLabel* TMainFace::MakeLabel(const std::string& section, const TSkinLabel& skinLabel, const QColor& color) {
  auto* label = new TMyLabel(form_);
  label->setObjectName(Q(section));
  label->DefLeft = skinLabel.left;
  label->DefTop = skinLabel.top;
  label->resize(skinLabel.width, skinLabel.height);
  QFont font(Q(skin_.fontName));
  font.setPointSize(skin_.fontSize);
  font.setBold(skinLabel.bold);
  label->setFont(font);
  SetTextColor(label, skinLabel.fontColor ? ToColor(*skinLabel.fontColor) : color);
  label->setAttribute(Qt::WA_TranslucentBackground);
  label->setVisible(skinLabel.Visible());
  labels_[section] = label;
  skinned_.push_back(label);
  return label;
}

// Fills skin_ by hand with what ReadSkin would have delivered, so the rest of LoadSkin runs the
// same way with or without a skin.
void TMainFace::MakePlainFace() {
  // The display without pictures, in the standard style.
  skin_.fontName = QApplication::font().family().toStdString();
  // Qt reports a point size of -1 for a font that was set in pixels; 9 stands in for it.
  skin_.fontSize = QApplication::font().pointSize() > 0 ? QApplication::font().pointSize() : 9;
  const int left = 12, width = 400;
  const std::vector<std::pair<std::string, int>> rows = {
      {"Label_Line1", 12}, {"Label_Line2", 32}, {"Label_Line3", 52}, {"Label_Online", 72}, {"Label_Speed", 92},
      {"Label_Pages", 112}, {"Label_NewMes", 150}, {"Label_AllMes", 170}};
  for (const auto& [section, top] : rows) skin_.labels[section] = TSkinLabel{left, top, width, 18, {}, false};
  skin_.editPhone = {width, left, 210, 22, skin_.fontSize, true};
  skin_.paper = {};
}

// Takes the face down to the state before LoadSkin. The widgets are deleted at once, not at the
// next turn of the event loop, so this must not run inside an event handler of one of them.
void TMainFace::ReleaseSkinControls() {
  // The timer belongs to the form and outlives the controls, so it has to be stopped before the
  // paper goes.
  timError_->stop();
  for (QWidget* widget : skinned_) delete widget;
  skinned_.clear();
  pictures_.clear();
  labels_.clear();
  for (QWidget** widget : {reinterpret_cast<QWidget**>(&imFax2_), reinterpret_cast<QWidget**>(&imgPaper_),
                           reinterpret_cast<QWidget**>(&lbError_), reinterpret_cast<QWidget**>(&lbMessage_)}) {
    // These four are not in skinned_ and need their own deletion. Setting them to null matters as
    // much: LoadSkin, LayoutAll and PlacePaper test the pointers to see whether a face exists.
    delete *widget;
    *widget = nullptr;
  }
  delete pmCards_;
  pmCards_ = nullptr;
  // These three pointed at widgets in skinned_ and are already deleted; they are only cleared
  // here.
  handSet_ = nullptr;
  edPhoneNumber_ = nullptr;
  oscPanel_ = nullptr;
  // Makes the next ShowAnswerIndicators draw the captions again, since the new machine picture has
  // none.
  captionsDrawn_ = false;
}

void TMainFace::ReloadSkin() {
  ReleaseSkinControls();
  // The new skin brings its own colour.
  LoadSkin(true);
  // LoadSkin stores a colour itself only when the settings had none. Here an older one usually
  // stands there, and without this line it would come back at the next start.
  Guarded("ReloadSkin", [] { SaveInt("History", "FormColor", Settings.FormColor); });
  display_.RequestFullRefresh();
}

// Reads the skin and makes the controls, then fills them, lays them out and applies the state. The
// order counts: a widget made later lies above its earlier siblings, the fillers need the controls
// to exist, and LayoutAll needs the paper's height. With `recolour` the skin's background wins
// over the stored form colour.
void TMainFace::LoadSkin(bool recolour) {
  if (imFax2_) ReleaseSkinControls();
  const std::string skinPath = kx::ReadIniString("History", "SkinPath", kx::DataPath + "Skins/Default/");
  const std::string folder = FindSkinFolder(skinPath, kx::DataPath, kx::ProgramPath);
  skin_ = ReadSkin(folder);
  // ApplySettings compares the stored path with this folder to see whether the user has chosen
  // another skin.
  MainWorkBlock.SkinFolder = folder;
  if (!skin_.found) {
    kx::ShowErrorMsg(kx::GetLangConst("Не найден путь к skin-файлам", "mesNoSkin", lsMovraFax));
    MakePlainFace();
  }

  // The form's colour: the one stored, else the skin's.
  int32_t formColor = kx::ReadIniInteger("History", "FormColor", -1);
  // -1 means that no colour is stored. It is then taken from the skin and written, while a mere
  // recolour changes the value in memory and leaves the writing to ReloadSkin.
  if (formColor == -1 || recolour) {
    if (formColor == -1)
      Guarded("LoadSkin", [&] { SaveInt("History", "FormColor", ColorRef(ToColor(skin_.background))); });
    formColor = ColorRef(ToColor(skin_.background));
  }
  Settings.FormColor = formColor;
  ApplyFormColor(formColor);

  displayColor_ = ToColor(skin_.displayColor);
  displayFont_ = skin_.displayFont ? ToColor(*skin_.displayFont) : form_->palette().color(QPalette::WindowText);
  // The plain face leaves the stored display colours alone, so a skin folder that is missing for
  // once does not overwrite them.
  if (skin_.found) {
    kx::WriteIniIntIfChanged("History", "DisplayColor", ColorRef(displayColor_));
    if (skin_.displayFont) kx::WriteIniIntIfChanged("History", "DisplayPen", ColorRef(displayFont_));
  }

  // The machine, and the handset to its left.
  imFax2_ = new QLabel(form_);
  imFax2_->setObjectName("imFax2");
  // Kept without captions as the base for DrawMachineCaptions, which paints on a copy.
  machinePicture_ = LoadPicture(skin_.faxFile);
  if (machinePicture_.isNull()) {
    imFax2_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    imFax2_->setAutoFillBackground(true);
    imFax2_->setPalette(QApplication::palette());
    imFax2_->resize(424, 250);
  } else {
    imFax2_->resize(machinePicture_.deviceIndependentSize().toSize());
  }
  imFax2_->lower();
  if (skin_.found && !skin_.handset.file.empty()) {
    handSet_ = MakePicture("HandSet", skin_.handset);
    if (handSet_) {
      // A handset 90 wide gets the offset -90 and so touches the machine's left edge, whatever
      // place the skin names.
      handSet_->DefLeft = -handSet_->width();
      handSet_->setCursor(Qt::PointingHandCursor);
    }
  }

  // The answer-mode labels (their captions are drawn on the machine).
  // A label's tag is its place in the list, whichever of the others the skin has.
  const std::vector<std::string>& answerLabels = SkinAnswerLabelSections();
  for (size_t i = 0; i < answerLabels.size(); ++i) {
    const auto found = skin_.labels.find(answerLabels[i]);
    if (found == skin_.labels.end()) continue;
    TMyLabel* label = MakeLabel(answerLabels[i], found->second, displayFont_);
    label->setProperty("Tag", 100 + static_cast<int>(i));
    label->setCursor(Qt::PointingHandCursor);
  }

  // The error paper with its label, and the prompt.
  imgPaper_ = new QLabel(form_);
  imgPaper_->setObjectName("imgPaper");
  imgPaper_->setScaledContents(false);
  // While the label is lower than the picture, aligning to the bottom shows the paper's lower end
  // first, so it seems to slide out from under the machine.
  imgPaper_->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  const QPixmap paper = LoadPicture(skin_.paper.file);
  if (!paper.isNull()) {
    imgPaper_->setPixmap(paper);
    // The display steps the paper up to this height, so it must be told for the picture and for
    // the plain sheet alike.
    display_.SetPaperFullHeight(paper.deviceIndependentSize().toSize().height());
    imgPaper_->resize(paper.deviceIndependentSize().toSize());
  } else {
    imgPaper_->setAutoFillBackground(true);
    imgPaper_->setFrameStyle(QFrame::Box);
    imgPaper_->resize(300, 110);
    display_.SetPaperFullHeight(110);
  }
  imgPaper_->hide();
  lbError_ = new QLabel(form_);
  lbError_->setObjectName("lbError");
  lbError_->setWordWrap(true);
  lbError_->setAlignment(Qt::AlignCenter);
  SetTextColor(lbError_, QColor(160, 20, 20));
  lbError_->hide();
  for (QWidget* paperPart : {static_cast<QWidget*>(imgPaper_), static_cast<QWidget*>(lbError_)})
    paperPart->setCursor(Qt::PointingHandCursor);
  // Neither label handles the mouse itself; eventFilter takes a press on them to dismiss the
  // error.
  imgPaper_->installEventFilter(this);
  lbError_->installEventFilter(this);
  lbMessage_ = new QLabel(form_);
  lbMessage_->setObjectName("lbMessage");
  lbMessage_->setAlignment(Qt::AlignCenter);
  SetTextColor(lbMessage_, Qt::white);
  QFont messageFont = lbMessage_->font();
  messageFont.setBold(true);
  lbMessage_->setFont(messageFont);
  lbMessage_->hide();

  // Indicators, keys, lamps and the card.
  for (const std::string& section : SkinIndicatorSections())
    if (const auto found = skin_.pictures.find(section); found != skin_.pictures.end())
      if (TAnimatedImage* image = MakePicture(section, found->second)) image->hide();
  int keyTag = 0;
  for (const std::string& section : SkinKeySections()) {
    // Counted before the test for a missing section, so a key that the skin leaves out does not
    // shift the tags of those after it. Apply relies on this when it uses tags as places in the
    // same list.
    const int thisTag = keyTag++;
    const auto found = skin_.pictures.find(section);
    if (found == skin_.pictures.end()) continue;
    TAnimatedImage* key = MakePicture(section, found->second);
    if (!key) continue;
    key->setProperty("Tag", thisTag);
    key->setCursor(Qt::PointingHandCursor);
    const std::string hint = KeyHint(thisTag);
    key->setToolTip(Q(hint.substr(0, hint.find('|'))));
    // A hint without a bar serves as both the tool tip and the status text.
    key->setStatusTip(Q(hint.find('|') == std::string::npos ? hint : hint.substr(hint.find('|') + 1)));
  }
  int lampTag = 0;
  for (const std::string& section : SkinLampSections()) {
    const int thisTag = lampTag++;
    const auto found = skin_.pictures.find(section);
    if (found == skin_.pictures.end()) continue;
    if (TAnimatedImage* lamp = MakePicture(section, found->second)) {
      lamp->setProperty("Tag", thisTag);
      if (thisTag >= 2) lamp->setCursor(Qt::PointingHandCursor);
    }
  }
  // The volume bars: the section's segment repeated Quantity times (ten at most).
  for (auto [bar, name] : {std::pair{&skin_.volumeP, "LedVolP"}, std::pair{&skin_.volumeM, "LedVolM"}}) {
    if (bar->picture.file.empty()) continue;
    for (int j = 0; j < BarSegments(*bar); ++j) {
      TSkinPicture segment = bar->picture;
      // With a left of 300 and a step of 8 the third segment, j = 2, stands at 316. A bar may run
      // sideways, upright or slanting, depending on which of the two steps is not zero.
      segment.left += j * bar->step;
      segment.top += j * bar->stepY;
      if (TAnimatedImage* image = MakePicture(std::string(name) + std::to_string(j), segment)) {
        image->setProperty("Tag", j);
        image->setCursor(Qt::PointingHandCursor);
        image->setToolTip(Q(KeyHint(name == std::string("LedVolP") ? 40 : 42)));
      }
    }
  }
  if (const auto card = skin_.pictures.find("Card"); card != skin_.pictures.end()) {
    if (TAnimatedImage* image = MakePicture("Card", card->second)) {
      image->setCursor(Qt::PointingHandCursor);
      // The form is the menu's parent, not the picture, so deleting the picture does not remove it
      // and ReleaseSkinControls has to.
      pmCards_ = new QMenu(form_);
      pmCards_->setObjectName("pmCards");
      image->OnClick = [this](TAnimatedImage* picture) {
        // Filled anew at each click, so the tick stands at the card selected now.
        FillCardMenu();
        pmCards_->popup(picture->mapToGlobal(QPoint(0, picture->height())));
      };
    }
  }
  // The sections count from 1 and the tags from 0: "Ed_SD1" has tag 0.
  for (int i = 1; i <= 8; ++i) {
    const std::string section = "Ed_SD" + std::to_string(i);
    if (const auto found = skin_.labels.find(section); found != skin_.labels.end()) {
      TMyLabel* label = MakeLabel(section, found->second, displayFont_);
      label->setProperty("Tag", i - 1);
      label->setCursor(Qt::PointingHandCursor);
      label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
  }

  // The number field and the display labels.
  edPhoneNumber_ = new TMyEdit(form_);
  edPhoneNumber_->setObjectName("edPhoneNumber");
  edPhoneNumber_->setFrame(false);
  // The same limit as the cut in the textEdited handler below, so typing cannot produce a number
  // that is stored shorter than it is shown.
  edPhoneNumber_->setMaxLength(static_cast<int>(kShortTextChars));
  edPhoneNumber_->DefLeft = skin_.editPhone.left;
  edPhoneNumber_->DefTop = skin_.editPhone.top;
  edPhoneNumber_->resize(std::max(skin_.editPhone.width, 1), skin_.editPhone.height + 2);
  QFont numberFont(Q(skin_.fontName));
  numberFont.setPointSize(skin_.editPhone.fontSize);
  numberFont.setBold(skin_.editPhone.bold);
  edPhoneNumber_->setFont(numberFont);
  // A width of 0 in the skin means no visible number field. The widget is still made, one pixel
  // wide, so the code that uses it needs no special case.
  edPhoneNumber_->setVisible(skin_.editPhone.width > 0);
  // Replaces the editor's standard context menu with the list of numbers dialled before.
  edPhoneNumber_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(edPhoneNumber_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(form_);
    menu.setObjectName("pmPhone");
    FillPhoneMenu(&menu);
    menu.exec(edPhoneNumber_->mapToGlobal(at));
  });
  // textEdited fires for the user's typing but not for setText, so ShowDialNumber can fill the
  // field without writing the number back.
  connect(edPhoneNumber_, &QLineEdit::textEdited, this, [](const QString& text) {
    CurrentLineBlock.LastPhoneNumber = CutText(text.toStdString(), kShortTextChars);
  });
  // This field is not made by MakeLabel or MakePicture, so it has to be entered by hand to be
  // moved and deleted with the others.
  skinned_.push_back(edPhoneNumber_);
  for (const std::string& section : SkinDisplayLabelSections()) {
    const auto found = skin_.labels.find(section);
    if (found == skin_.labels.end()) continue;
    TSkinLabel label = found->second;
    if (section == "Label_Line2") label.width = std::max(label.width, kLine2MinimumWidth);
    MakeLabel(section, label, displayFont_);
  }
  if (QLabel* line2 = Label("Label_Line2")) line2->installEventFilter(this);

  oscPanel_ = new TMyPanel2(form_);
  oscPanel_->setObjectName("OscPanel");
  oscPanel_->DefLeft = skin_.oscPanel.left;
  oscPanel_->DefTop = skin_.oscPanel.top;
  oscPanel_->resize(skin_.oscPanel.width, skin_.oscPanel.height);
  oscPanel_->setAutoFillBackground(true);
  oscPanel_->hide();
  skinned_.push_back(oscPanel_);

  // Needs the number field and the panel, which have just been made.
  SetDisplayColours();
  for (auto& [section, label] : labels_)
    if (section.rfind("Label_Intro", 0) == 0 || section == "Label_Fax" || section == "Label_RecVoice" ||
        section == "Label_CID")
      label->raise();
  ShowVolumeLevels();
  ShowOneTouch();
  LoadPhoneHistory();
  LoadCallingCards();
  if (TAnimatedImage* card = Picture("Card")) card->SetGlyphNum(CardGlyph(0));
  ShowAnswerIndicators(true);
  ShowDialNumber();
  // With a machine of 424, a handset of 90 and no tree panel the window cannot become narrower
  // than 530.
  form_->setMinimumSize(TreePartWidth(form_) + imFax2_->width() + 16 + (handSet_ ? handSet_->width() : 0), kMinimumHeight);
  LayoutAll();
  // Called after every build of the face: the controls are new objects, and whatever was attached
  // to the former ones went with them.
  if (OnControlsMade) OnControlsMade();
  Apply();
}

// Shows a colour without storing it, which lets the settings dialog try colours through
// FormColorShown while it is open.
void TMainFace::ApplyFormColor(int32_t color) {
  form_->setAutoFillBackground(true);
  QPalette palette = form_->palette();
  palette.setColor(QPalette::Window, FromColorRef(color));
  form_->setPalette(palette);
  // The other programs of the suite take the same colour.
  PostToSiblingWindows(WM_SET_BACKGROUND_COLOR, static_cast<uint32_t>(color));
  form_->update();
}

void TMainFace::SetDisplayColours() {
  if (oscPanel_) {
    QPalette palette = oscPanel_->palette();
    palette.setColor(QPalette::Window, displayColor_);
    oscPanel_->setPalette(palette);
  }
  if (edPhoneNumber_) {
    QPalette palette = edPhoneNumber_->palette();
    // Without a skin the field keeps the background of the standard style.
    palette.setColor(QPalette::Base, skin_.found ? ToColor(skin_.displayOff) : palette.color(QPalette::Base));
    palette.setColor(QPalette::Text, displayFont_);
    edPhoneNumber_->setPalette(palette);
  }
}

// Paints the four answer captions into the machine's picture, in grey where the answer part is not
// available. It starts from the bare picture each time; drawing over the last result would lay new
// text on old. A plain face has no picture and so no captions.
void TMainFace::DrawMachineCaptions() {
  if (machinePicture_.isNull()) return;
  QPixmap picture = machinePicture_;
  QPainter p(&picture);
  QFont font(Q(skin_.fontName));
  font.setPointSize(skin_.fontSize);
  p.setFont(font);
  const std::array<std::string, 4> captions = {kx::GetLangConst("Реплика", "clbIntro", lsMovraFax),
                                               kx::GetLangConst("Факс", "cFax", kx::lsCommon),
                                               kx::GetLangConst("Запись", "cpdRecord", lsMovraFax),
                                               kx::GetLangConst("АОН", "cAON", kx::lsCommon)};
  for (int kind = 0; kind < 4; ++kind) {
    // The captions above must stand in the order of the first four answer sections, which is also
    // the order of the kinds AnswerKeyAvailable takes.
    const auto found = skin_.labels.find(SkinAnswerLabelSections()[static_cast<size_t>(kind)]);
    if (found == skin_.labels.end()) continue;
    const TSkinLabel& label = found->second;
    const bool available = AnswerKeyAvailable(kind) && label.Visible();
    p.setPen(available ? (label.fontColor ? ToColor(*label.fontColor) : QColor(20, 24, 30)) : QColor(128, 128, 128));
    p.drawText(QRect(label.left, label.top, std::max(label.width, 1), label.height), Qt::AlignLeft | Qt::AlignVCenter,
               Q(captions[static_cast<size_t>(kind)]));
  }
  // The painter has to let go of the picture before it is handed to the label.
  p.end();
  imFax2_->setPixmap(picture);
}

// The lamps are set at every call, but the captions are redrawn only when an answer part became
// available or unavailable, or when `force` asks for it. A change of language needs `force`,
// because it alters the texts without altering availability.
void TMainFace::ShowAnswerIndicators(bool force) {
  const std::array<bool, 4> on = AnswerIndicators();
  const char* lamps[] = {"Led_Intro", "Led_Fax", "Led_RecVoice", "Led_CID"};
  for (size_t i = 0; i < 4; ++i)
    if (TAnimatedImage* lamp = Picture(lamps[i])) lamp->SetGlyphNum(on[i] ? 1 : 0);
  if (TAnimatedImage* lamp = Picture("Led_Auto")) lamp->SetGlyphNum(CurrentLineBlock.AutoReceive ? 1 : 0);
  std::array<bool, 4> available{};
  for (int kind = 0; kind < 4; ++kind) available[static_cast<size_t>(kind)] = AnswerKeyAvailable(kind);
  if (force || !captionsDrawn_ || available != shownIndicators_) {
    shownIndicators_ = available;
    captionsDrawn_ = true;
    DrawMachineCaptions();
  }
}

QRect TMainFace::MachineRect() const { return imFax2_ ? imFax2_->geometry() : QRect(); }

// Centres machine and handset as one block in the room beside the tree panel, then moves every
// skinned control by its offset.
void TMainFace::LayoutAll() {
  if (!imFax2_) return;
  const int handsetWidth = handSet_ ? handSet_->width() : 0;
  const int treeWidth = TreePartWidth(form_);
  // In a form 1000 wide with a tree of 200, a machine of 424 and a handset of 90 this is 200 + 188
  // + 45 = 433. The handset then starts at 343, leaving 143 free on either side of the pair.
  machineLeft_ = treeWidth + (form_->width() - treeWidth - imFax2_->width()) / 2 + handsetWidth / 2;
  // The page view is off: the machine in the middle of the window's room for it.
  const QRect area = MachineArea(form_);
  // Half the paper's height is kept free below the machine. An area of 478 with a machine of 250
  // and a paper of 110 puts it 86 below the area's top; where the room is too small it stays at
  // the top.
  machineTop_ = area.top() + std::max((area.height() - imFax2_->height() - display_.PaperFullHeight() / 2) / 2, 0);
  imFax2_->move(machineLeft_, machineTop_);
  for (QWidget* widget : skinned_) {
    // Each control class carries its own offsets, so a new kind of skinned control needs a branch
    // here; without one it lands on the machine's corner.
    int defLeft = 0, defTop = 0;
    if (auto* image = dynamic_cast<TAnimatedImage*>(widget)) defLeft = image->DefLeft, defTop = image->DefTop;
    else if (auto* label = dynamic_cast<TMyLabel*>(widget)) defLeft = label->DefLeft, defTop = label->DefTop;
    else if (auto* edit = dynamic_cast<TMyEdit*>(widget)) defLeft = edit->DefLeft, defTop = edit->DefTop;
    else if (auto* panel = dynamic_cast<TMyPanel2*>(widget)) defLeft = panel->DefLeft, defTop = panel->DefTop;
    widget->move(machineLeft_ + defLeft, machineTop_ + defTop);
  }
  imFax2_->lower();
  // Must follow the lowering of the machine: PlacePaper lowers the paper in turn, and the last one
  // lowered lies at the bottom.
  PlacePaper();
}

void TMainFace::PlacePaper() {
  if (!imgPaper_ || !imFax2_) return;
  const TFaceState& state = display_.State();
  const int paperLeft = machineLeft_ + (skin_.found ? skin_.paper.left : 140);
  // The top 6 pixels lie behind the machine, so no gap shows where the paper comes out.
  const int paperTop = machineTop_ + imFax2_->height() - 6;
  const int fullHeight = display_.PaperFullHeight();
  const int width = imgPaper_->pixmap().isNull() ? 300 : imgPaper_->pixmap().deviceIndependentSize().toSize().width();
  // The paper's top stays fixed and its height alone grows with the state.
  imgPaper_->setGeometry(paperLeft, paperTop, width, std::max(state.PaperHeight, 0));
  imgPaper_->setVisible(state.PaperHeight > 0);
  imgPaper_->lower();
  // The text gets the full height of the sheet from the start, so it does not wrap or move while
  // the paper slides.
  lbError_->setGeometry(paperLeft + 16, paperTop, std::max(width - 32, 1), fullHeight);
  lbMessage_->setGeometry(paperLeft - 30, paperTop + 4, imFax2_->width(), 20);
  lbError_->raise();
}

// Accepts null, since a skin need not have every label, and leaves an unchanged text alone to
// spare a repaint.
void TMainFace::SetText(QLabel* label, const std::string& text) {
  if (label && label->text() != Q(text)) label->setText(Q(text));
}

// Null when the skin has no such picture or its file could not be loaded. The same holds for Label
// below, and callers test for it.
TAnimatedImage* TMainFace::Picture(const std::string& section) const {
  const auto found = pictures_.find(section);
  return found == pictures_.end() ? nullptr : found->second;
}

QLabel* TMainFace::Label(const std::string& section) const {
  const auto found = labels_.find(section);
  return found == labels_.end() ? nullptr : found->second;
}

// Copies the whole display state into the controls. It can be repeated at will, because it sets
// values and does not toggle them. A change of the state becomes visible only through a call of
// this.
void TMainFace::Apply() {
  const TFaceState& s = display_.State();
  SetText(Label("Label_Line1"), s.Line1);
  SetText(Label("Label_Line2"), s.Line2);
  SetText(Label("Label_Line3"), s.Line3);
  SetText(Label("Label_Online"), s.Online);
  SetText(Label("Label_Speed"), s.Speed);
  SetText(Label("Label_Pages"), s.Pages);
  SetText(Label("Label_Lines"), s.Lines);
  SetText(Label("Label_ECMBlocks"), s.ECMBlocks);
  SetText(Label("Label_NewMes"), s.NewMes);
  SetText(Label("Label_AllMes"), s.AllMes);
  SetText(Label("Label_CurMes"), s.CurMes);
  // The tag remembers which cursor is set, so cursor and tool tip change only when the state
  // flips. eventFilter reads the same tag to decide whether a click on the label counts.
  if (QLabel* line2 = Label("Label_Line2"); line2 && line2->property("Tag").toInt() != (s.Line2HandCursor ? 1 : 0)) {
    // While it counts the rings of a call, the label leads to the settings of the answer.
    line2->setProperty("Tag", s.Line2HandCursor ? 1 : 0);
    line2->setCursor(s.Line2HandCursor ? Qt::PointingHandCursor : Qt::ArrowCursor);
    line2->setToolTip(s.Line2HandCursor ? Q(kx::GetLangConst("Настроить", "cSetupC", kx::lsCommon)) : QString());
  }
  const std::pair<const char*, bool> indicators[] = {
      {"Img_Speed", s.ImgSpeed}, {"Img_Timer", s.ImgTimer}, {"Img_ECM", s.ImgECM},     {"Img_Fine", s.ImgFine},
      {"Img_Poll", s.ImgPoll},   {"Img_Pages", s.ImgPages}, {"Img_Lines", s.ImgLines}, {"Img_Ring", s.ImgRing}};
  for (const auto& [section, visible] : indicators)
    if (TAnimatedImage* image = Picture(section)) image->setVisible(visible);
  if (TAnimatedImage* start = Picture("Btn_Start")) {
    // A disabled key shows its disabled frame whatever frame the state names for it.
    start->SetGlyphNum(s.StartEnabled ? s.StartGlyph : kKeyDisabled);
    start->setToolTip(Q(s.StartHint.substr(0, s.StartHint.find('|'))));
    start->setStatusTip(Q(s.StartHint.substr(s.StartHint.find('|') == std::string::npos ? 0 : s.StartHint.find('|') + 1)));
  }
  if (TAnimatedImage* stop = Picture("Btn_Stop")) {
    stop->SetGlyphNum(s.StopEnabled ? s.StopGlyph : kKeyDisabled);
    stop->setStatusTip(Q(s.StopHint.substr(s.StopHint.find('|') == std::string::npos ? 0 : s.StopHint.find('|') + 1)));
  }
  // The keypad: digits and letters (tags 0-13), and dial, separator, W, delete, comma, clear, star,
  // pound, flash and tone (18-27).
  const std::vector<std::string>& keys = SkinKeySections();
  // Tags 14 to 17 are left out here because they do not follow the keypad's state. The section
  // list must hold at least 28 entries in the order of these tags.
  for (size_t tag = 0; tag <= 27; ++tag) {
    if (tag >= 14 && tag <= 17) continue;
    if (TAnimatedImage* key = Picture(keys[tag])) key->SetGlyphNum(s.KeypadEnabled ? kKeyNormal : kKeyDisabled);
  }
  if (handSet_) handSet_->SetGlyphNum(s.HandsetUp ? 1 : 0);
  if (oscPanel_) oscPanel_->setVisible(s.OscPanelVisible);
  if (edPhoneNumber_) {
    QPalette palette = edPhoneNumber_->palette();
    palette.setColor(QPalette::Text, s.KeypadEnabled ? displayFont_ : QColor(128, 128, 128));
    edPhoneNumber_->setPalette(palette);
  }
  SetText(lbMessage_, s.Message);
  lbMessage_->setVisible(s.MessageVisible && !s.Message.empty());
  SetText(lbError_, s.ErrorText);
  // The text waits until the state releases it and vanishes together with the paper.
  lbError_->setVisible(s.ErrorLabelVisible && s.PaperHeight > 0);
  // Paper that is out while its text is still held back is on its way, so the timer has to run.
  // The check for a running timer keeps frequent calls from restarting its interval.
  if (s.PaperHeight > 0 && !s.ErrorLabelVisible && !timError_->isActive()) timError_->start();
  if (s.PaperHeight <= 0) timError_->stop();
  PlacePaper();
}

// Puts the current line's number into the field and, as its tool tip, the form in which it will be
// dialled. The result depends on the line, the number and the calling card, so it has to be called
// again when one of them changes.
void TMainFace::ShowDialNumber() {
  if (!edPhoneNumber_) return;
  const std::string& number = CurrentLineBlock.LastPhoneNumber;
  edPhoneNumber_->setText(Q(number));
  if (number.empty()) {
    edPhoneNumber_->setToolTip({});
    return;
  }
  platform::TranslatedNumber translated;
  std::string dialable = number;
  // A result other than 0 leaves the number as entered in the tool tip.
  if (platform::TranslateNumber(platform::LoadTelephonySettings(), number, 0, SelectedCard,
                                SelectedCard ? platform::kTranslateCardOverride : 0, &translated) == 0)
    dialable = translated.displayable;
  edPhoneNumber_->setToolTip(Q(kx::GetLangConst("Набираемый номер", "csdDialNumberCap", lsMovraFax) + ": " + dialable));
}

void TMainFace::FillPhoneMenu(QMenu* menu) {
  menu->clear();
  for (const std::string& number : PhoneHistory) {
    QString caption = Q(number);
    // Qt takes a single ampersand in a menu caption as the mark of a shortcut key, so "A&B" must
    // be given as "A&&B". PhoneFromMenuCaption receives this doubled form.
    caption.replace("&", "&&");
    menu->addAction(caption, this, [this, caption] {
      CurrentLineBlock.LastPhoneNumber = PhoneFromMenuCaption(caption.toStdString());
      ShowDialNumber();
    });
  }
}

void TMainFace::FillCardMenu() {
  // Clearing deletes the actions the menu owns, along with their connections, so none of the old
  // entries can still fire.
  pmCards_->clear();
  for (const TCallingCard& card : CallingCards) {
    QAction* item = pmCards_->addAction(Q(card.name));
    item->setCheckable(true);
    item->setChecked(card.id == SelectedCard);
    // The handler runs long after the loop, so it keeps the number itself and not the reference to
    // the card.
    const uint32_t id = card.id;
    connect(item, &QAction::triggered, this, [this, id, item] {
      SelectedCard = id;
      kx::WriteIniIntIfChanged("User", "CardID", static_cast<int32_t>(id));
      if (TAnimatedImage* image = Picture("Card")) {
        // Removes the shortcut marks that the item's text may contain, as a tool tip would show
        // them.
        image->setToolTip(item->text().remove('&'));
        image->SetGlyphNum(CardGlyph(0));
      }
      // The number as dialled depends on the card, so its tool tip is worked out again.
      ShowDialNumber();
    });
  }
}

// Reads the levels from the current line's "Voice" section, so a change of line or of a stored
// level needs another call.
void TMainFace::ShowVolumeLevels() {
  const std::string voice = "Voice" + std::to_string(CurrentLine);
  for (auto [bar, name, key, def] : {std::tuple{&skin_.volumeP, "LedVolP", "SpVolumeH", 75},
                                     std::tuple{&skin_.volumeM, "LedVolM", "SpVolumeM", 50}}) {
    const int lit = BarLevelOfVolume(*bar, kx::ReadIniInteger(voice, key, def));
    // With a level of 3 the segments 0, 1 and 2 show their lit frame and the rest the dark one.
    for (int j = 0; j < BarSegments(*bar); ++j)
      if (TAnimatedImage* segment = Picture(name + std::to_string(j))) segment->SetGlyphNum(j < lit ? 1 : 0);
  }
}

void TMainFace::ShowOneTouch() {
  const std::array<TOneTouchSlot, 8> touchSlots = WT_LoadOneTouch();
  for (size_t i = 0; i < touchSlots.size(); ++i)
    if (QLabel* label = Label("Ed_SD" + std::to_string(i + 1))) {
      // Slot 0 belongs to the label "Ed_SD1"; slots without a label in the skin are passed over.
      SetText(label, touchSlots[i].text);
      label->setToolTip(Q(touchSlots[i].hint));
    }
}

void TMainFace::PlaceWindow(bool firstRun) {
  const QScreen* screen = form_->screen() ? form_->screen() : QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  // Left empty when the key is absent, which centres the window. A stored 0 is a real place at the
  // screen's edge and must not be taken for that.
  std::optional<int> left, top;
  if (kx::MainIni && kx::MainIni->ValueExists("History", "MainWindowLeft"))
    left = kx::ReadIniInteger("History", "MainWindowLeft", 0);
  if (kx::MainIni && kx::MainIni->ValueExists("History", "MainWindowTop"))
    top = kx::ReadIniInteger("History", "MainWindowTop", 0);
  const TWindowPlacement placement = MainWindowPlacement(
      firstRun, kx::ReadIniString("History", "MainWindowState", "wsNormal"), left, top,
      kx::ReadIniInteger("History", "MainWindowWidth", kDefaultWidth),
      kx::ReadIniInteger("History", "MainWindowHeight", kDefaultHeight),
      TScreenArea{area.left(), area.top(), area.width(), area.height()});
  // The saved place is the frame's, as move() takes it; the size is the inside's, as resize() does.
  form_->resize(std::max(placement.width, form_->minimumWidth()), std::max(placement.height, kMinimumHeight));
  form_->move(placement.left, placement.top);
  // Set after size and place, so that leaving the maximised state returns the window to the saved
  // ones.
  if (placement.maximised) form_->setWindowState(Qt::WindowMaximized);
}

void TMainFace::SaveOnClose() {
  Guarded("FormClose", [this] {
    SavePhoneHistory();
    const bool maximised = form_->isMaximized() || form_->isMinimized();
    SaveString("History", "MainWindowState", maximised ? "wsMaximized" : "wsNormal");
    // A maximised window keeps the place it comes back to; the frame's position, the inside's size.
    const QRect normal = maximised ? form_->normalGeometry() : form_->geometry();
    // normalGeometry describes the inside, but the saved place is the frame's, so the distance
    // between the two is taken off. With an inside at 108, 131 and borders of 8 and 31 the saved
    // place is 100, 100.
    const QPoint frame = maximised ? normal.topLeft() - (form_->geometry().topLeft() - form_->pos()) : form_->pos();
    // Without a valid normal geometry the place and size saved earlier stay in the settings.
    if (normal.isValid()) {
      SaveInt("History", "MainWindowLeft", frame.x());
      SaveInt("History", "MainWindowTop", frame.y());
      SaveInt("History", "MainWindowWidth", normal.width());
      SaveInt("History", "MainWindowHeight", normal.height());
    }
  });
}

bool TMainFace::eventFilter(QObject* watched, QEvent* event) {
  // Not consumed: the event goes on to the form, which handles its resize as usual.
  if (watched == form_ && event->type() == QEvent::Resize) LayoutAll();
  // The label answers a click only while Apply has set its tag to 1; at other times the press
  // passes through.
  if (watched == Label("Label_Line2") && event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && watched->property("Tag").toInt() == 1) {
    if (OnRingSettingsClick) OnRingSettingsClick();
    return true;
  }
  if ((watched == imgPaper_ || watched == lbError_) && event->type() == QEvent::MouseButtonPress &&
      imgPaper_->isVisible()) {
    // This clears the error in the display's state only; Apply then takes the paper and its text
    // off the window.
    display_.ClearErrorDisplay();
    Apply();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace movrafax
