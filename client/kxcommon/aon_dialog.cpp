/*
 * Shows the window for a telephone call, with the number, the phone book record and a photo, and
 * lets the user hang up or add the number to a book or list. ShowAonDialog closes the window of an
 * earlier call, makes a new one and hands it to ShowCall, which fills in the texts, applies the
 * view, places the window and starts Timer1. From then on the timer's ticks drive the hang-up
 * button, the count-down, the slide into view and the closing. The settings carry the view, the
 * position and the minimised state from one window to the next.
 */
#include "client/kxcommon/aon_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEnterEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "client/common/abonent_names.h"
#include "client/common/file_kinds.h"
#include "client/common/ini_file.h"
#include "client/common/lang_ini.h"
#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "client/common/short_string.h"
#include "client/common/text_utils.h"
#include "client/common/tips_box.h"
#include "client/common/window_helpers.h"
#include "client/kxabon/book_files.h"
#include "platform/codepage/codepage.h"
#include "platform/msg/message_ids.h"
#include "platform/msg/msg.h"
#include "platform/paths/data_folders.h"

namespace kx {

namespace {

// The slide and the opacity move one step per tick, so changing this changes their speed as well.
// Levels run from 0 to 255: going from 55 to 200 in steps of 20 takes 8 ticks, about 0.44 seconds,
// with the last step cut short at 200.
constexpr int kTickMs = 55;
constexpr int kPopupStartLevel = 55;
constexpr int kPopupFullLevel = 200;
constexpr int kLevelStep = 20;
// That is 23:59:59, or 86399 seconds, the longest count-down ShowCall accepts.
constexpr int kMostSeconds = 23 * 3600 + 59 * 60 + 59;

QString Q(const std::string& text) { return QString::fromStdString(text); }
// Record fields are length-prefixed and in code page 1251, while the labels need Unicode, so
// record text is converted on its way to the window.
QString FromRecord(const uint8_t* field, size_t size) { return Q(platform::Cp1251ToUtf8(ShortStringText(field, size))); }
std::string Text(const TLangFile& lang, std::string_view def, std::string_view key, std::string_view header) {
  return lang.GetLangStringBySection(def, key, header);
}
// The settings keep a colour with red in the lowest byte. The default form colour 3951412 comes
// apart as red 52, green 75 and blue 60.
QColor ColorOf(uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// The folder name is joined on directly, so dataPath has to end with a separator.
std::string ImageFolder(const std::string& dataPath) { return dataPath + std::string(platform::kImageFolderName) + "/"; }
std::string BooksFolderOf(const std::string& dataPath) {
  return dataPath + std::string(platform::kPhoneBooksFolderName) + "/";
}

// The silhouette that stands in for a subscriber without a photo.
QPixmap BuiltInPicture(const QSize& size) {
  // The head and shoulders scale with the size. At 128 x 170 the head is a circle about 51 wide,
  // and the body starts at about y = 83 and runs past the lower edge, where it is cut off.
  QPixmap picture(size);
  picture.fill(QColor(220, 220, 220));
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(150, 150, 150));
  const int w = size.width(), h = size.height();
  painter.drawEllipse(QRectF(w * 0.3, h * 0.15, w * 0.4, w * 0.4));
  painter.drawRoundedRect(QRectF(w * 0.15, h * 0.15 + w * 0.45, w * 0.7, h), w * 0.2, w * 0.2);
  return picture;
}

// The store of the one window of the process.
QPointer<TKXAonDialog>& TheDialog() {
  // The window deletes itself on closing, and a QPointer turns null when that happens, so this
  // store doesn't keep a dangling pointer.
  static QPointer<TKXAonDialog> dialog;
  return dialog;
}

}  // namespace

// The close box (an X) and the size box (a window symbol) at the top right.
class TPaintBox : public QWidget {
 public:
  // One class draws both boxes and closeBox picks the drawing. What a click or a hover does is
  // left to the two callbacks.
  TPaintBox(const char* name, bool closeBox, QWidget* owner) : QWidget(owner), closeBox_(closeBox) {
    setObjectName(name);
    setFixedSize(10, 10);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
  }
  std::function<void()> onClick;
  std::function<void(bool over)> onHover;
  QColor color = Qt::black;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const int w = width(), h = height();
    if (closeBox_) {
      painter.setPen(QPen(color, 2));
      painter.drawLine(1, 1, w - 1, h - 1);
      painter.drawLine(1, h - 1, w - 1, 1);
    } else {
      painter.setPen(QPen(color, 1));
      // The outline of a small window; the line added under its top edge thickens it into a title
      // bar.
      painter.drawPolyline(QPolygon({{1, 1}, {w - 1, 1}, {w - 1, h - 1}, {1, h - 1}, {1, 2}}));
      painter.drawLine(1, 2, w - 1, 2);
    }
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // An empty std::function throws when called, so the callback is tested first.
    if (event->button() == Qt::LeftButton && onClick) onClick();
  }
  void enterEvent(QEnterEvent*) override {
    if (onHover) onHover(true);
  }
  void leaveEvent(QEvent*) override {
    if (onHover) onHover(false);
  }

 private:
  bool closeBox_;
};

// ---- Small rules ----

std::string JoinWithComma(std::string_view a, std::string_view b) {
  // An empty part takes its comma with it: "Petrov" and "" give "Petrov", while "Petrov" and
  // "Movra" give "Petrov, Movra".
  if (a.empty()) return std::string(b);
  if (b.empty()) return std::string(a);
  return std::string(a) + ", " + std::string(b);
}

int ServiceListIndex(std::string_view bookPath, const std::string& dataPath) {
  // The result is 0 to 2 for the service lists, 3 for another book and 255 for no book at all.
  // ShowCall takes anything up to 2 as a service list.
  if (bookPath.empty()) return 255;
  const std::string folder = ServiceBooksFolder(dataPath);
  // The order fixes the numbers: ShowCall relies on 1 being the black list and 2 the white list
  // when it picks a picture.
  const char* lists[] = {kOneTouchList, kBlackList, kWhiteList};
  for (int i = 0; i < 3; ++i)
    if (SameText(bookPath, folder + lists[i])) return i;
  return 3;
}

bool IsPictureFile(std::string_view name) { return HasExtension(name, ".bmp") || HasExtension(name, ".jpg"); }

std::string RingTypeText(int ringType, int line, const TLangFile& lang, const TIniFile& settings) {
  static const char* kDefaults[] = {"Тип 1 (A)", "Тип 2 (B)", "Тип 3 (C)", "Тип 4 (D)"};
  static const char* kKeys[] = {"cpdRingMode1_1", "cpdRingMode1_2", "cpdRingMode1_3", "cpdRingMode1_4"};
  // An unknown ring type gives an empty text, at which ShowCall hides the ring type and its
  // caption.
  if (ringType < 1 || ringType > 4) return {};
  std::string text = Text(lang, kDefaults[ringType - 1], kKeys[ringType - 1], "[movrafax]");
  const std::string alias =
      settings.ReadString("Receive" + std::to_string(line), "RTypeAlias" + std::to_string(ringType), "");
  if (!alias.empty()) text += " (" + alias + ")";
  return text;
}

std::string FindBookPhoto(const std::string& bookPath, const std::string& dataPath) {
  const std::string folder = ImageFolder(dataPath);
  const std::string book = ExtractFileNameNoExt(bookPath);
  std::vector<std::string> candidates;
  // The first file that exists wins: for clients.bkx that is clients.jpg, then clients.bmp, then
  // the two defaults. Without a book name the first two are left out, as they would come down to a
  // bare extension.
  if (!book.empty()) candidates = {folder + book + ".jpg", folder + book + ".bmp"};
  candidates.push_back(folder + "default.jpg");
  candidates.push_back(folder + "default.bmp");
  for (const std::string& file : candidates)
    if (FileExists(file)) return file;
  return {};
}

// ---- The window ----

TKXAonDialog::TKXAonDialog(TAonPlace place) : QWidget(nullptr), place_(std::move(place)) {
  setObjectName("TKXAonDialog");
  // The window has no parent to delete it, so it must delete itself once closed.
  setAttribute(Qt::WA_DeleteOnClose);
  setFont(QFont(Q(GetUIFontName(place_.winVersion))));
  const auto label = [this](const char* name) {
    auto* l = new QLabel(this);
    l->setObjectName(name);
    // Names and notes come from phone books, so anything that looks like markup in them is shown
    // as written.
    l->setTextFormat(Qt::PlainText);
    return l;
  };
  Panel1 = new QFrame(this);
  Panel1->setObjectName("Panel1");
  Image1 = new QLabel(Panel1);
  Image1->setObjectName("Image1");
  Image1->setScaledContents(true);
  auto* photoLayout = new QVBoxLayout(Panel1);
  photoLayout->setContentsMargins(1, 1, 1, 1);
  photoLayout->addWidget(Image1);
  lbCall = label("lbCall");
  lbAonPhone = label("lbAonPhone");
  lbName = label("lbName");
  lbName->setWordWrap(true);
  lbCompany = label("lbCompany");
  lbCompany->setWordWrap(true);
  lbTel = label("lbTel");
  lbFax = label("lbFax");
  lbPhoneBook = label("lbPhoneBook");
  lbDRLineCap = label("lbDRLineCap");
  lbFoundedPhone = label("lbFoundedPhone");
  lbFoundedFax = label("lbFoundedFax");
  lbFoundedPBook = label("lbFoundedPBook");
  lbDRLine = label("lbDRLine");
  lbTime = label("lbTime");
  lbTime->setCursor(Qt::PointingHandCursor);
  // A label has no click signal, so eventFilter catches the click that prolongs the count-down.
  lbTime->installEventFilter(this);

  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName("ToolBar1");
  ToolBar1->setIconSize(QSize(16, 16));
  const auto tool = [this](const char* name, QStyle::StandardPixmap icon) {
    auto* b = new QToolButton(ToolBar1);
    b->setObjectName(name);
    b->setIcon(style()->standardIcon(icon));
    ToolBar1->addWidget(b);
    return b;
  };
  tbHangUp = tool("tbHangUp", QStyle::SP_DialogCancelButton);
  tbAddAonPB = tool("tbAddAonPB", QStyle::SP_FileDialogNewFolder);
  pmPhoneBooks = new QMenu(this);
  pmPhoneBooks->setObjectName("pmPhoneBooks");
  tbAddAonPB->setMenu(pmPhoneBooks);
  tbAddAonPB->setPopupMode(QToolButton::InstantPopup);
  ToolButton3 = tool("ToolButton3", QStyle::SP_DialogApplyButton);
  ToolButton4 = tool("ToolButton4", QStyle::SP_BrowserStop);
  PaintBoxClose = new TPaintBox("PaintBoxClose", true, this);
  PaintBoxSize = new TPaintBox("PaintBoxSize", false, this);
  PaintBoxClose->onClick = [this] { PaintBoxCloseClick(); };
  PaintBoxSize->onClick = [this] { PaintBoxSizeClick(); };
  // The box under the mouse turns white; the other keeps the text colour.
  const auto hover = [this](TPaintBox* box) {
    return [this, box](bool over) {
      // Looked up at the moment of the hover, because ApplyColorStyle can change the text colour
      // after this function is made.
      const QColor text = palette().color(QPalette::WindowText);
      PaintBoxClose->color = text;
      PaintBoxSize->color = text;
      if (over) box->color = Qt::white;
      PaintBoxClose->update();
      PaintBoxSize->update();
    };
  };
  PaintBoxClose->onHover = hover(PaintBoxClose);
  PaintBoxSize->onHover = hover(PaintBoxSize);

  auto* values = new QGridLayout;
  values->addWidget(lbTel, 0, 0);
  values->addWidget(lbFoundedPhone, 0, 1);
  values->addWidget(lbFax, 1, 0);
  values->addWidget(lbFoundedFax, 1, 1);
  values->addWidget(lbPhoneBook, 2, 0);
  values->addWidget(lbFoundedPBook, 2, 1);
  values->addWidget(lbDRLineCap, 3, 0);
  values->addWidget(lbDRLine, 3, 1);
  values->setColumnStretch(1, 1);
  auto* boxes = new QHBoxLayout;
  boxes->addWidget(lbTime);
  boxes->addStretch(1);
  boxes->addWidget(PaintBoxSize);
  boxes->addWidget(PaintBoxClose);
  auto* right = new QVBoxLayout;
  right->addLayout(boxes);
  right->addWidget(lbCall);
  right->addWidget(lbAonPhone);
  right->addWidget(lbName);
  right->addWidget(lbCompany);
  right->addLayout(values);
  right->addStretch(1);
  auto* top = new QHBoxLayout;
  top->addWidget(Panel1, 0, Qt::AlignTop);
  top->addLayout(right, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 4, 6, 4);
  layout->addLayout(top, 1);
  layout->addWidget(ToolBar1);

  Timer1 = new QTimer(this);
  Timer1->setInterval(kTickMs);
  connect(Timer1, &QTimer::timeout, this, &TKXAonDialog::Timer1Timer);
  connect(tbHangUp, &QToolButton::clicked, this, &TKXAonDialog::tbHangUpClick);
  connect(ToolButton3, &QToolButton::clicked, this, [this] { ListButtonClick(2); });
  connect(ToolButton4, &QToolButton::clicked, this, [this] { ListButtonClick(1); });
  // An open book menu holds the count-down; it goes on only when a book is chosen.
  connect(pmPhoneBooks, &QMenu::aboutToShow, Timer1, &QTimer::stop);

}

void TKXAonDialog::CreateMessageWindow(const std::string& caption) {
  // The window's address for the other programs: a new call closes it, and it saves its place.
  const QPointer<TKXAonDialog> self(this);
  // The window procedure holds a QPointer, so a message that arrives when the dialog is gone does
  // nothing. WM_CLOSE closes the dialog alone; the message window is destroyed later, by the
  // dialog's destructor.
  messageWindow_ = platform::CreateWindow(
      "TKXAonDialog", caption, [self](uint32_t window, uint32_t message, uint64_t w, int64_t l) -> int64_t {
        if (message == platform::WM_CLOSE) {
          if (self) self->close();
          return 0;
        }
        if (message == WM_SAVE_POSITION) {
          if (self) self->SavePosition();
          return 0;
        }
        return platform::DefWindowProc(window, message, w, l);
      });
}

TKXAonDialog::~TKXAonDialog() {
  if (messageWindow_) platform::DestroyWindow(messageWindow_);
}

// A clock given in place_ takes the place of the system clock, for the closing time and for the
// ticks alike.
QDateTime TKXAonDialog::Now() const { return place_.now ? place_.now() : QDateTime::currentDateTime(); }

QRect TKXAonDialog::WorkArea() const {
  QScreen* screen = QGuiApplication::primaryScreen();
  // The fixed size serves when there is no primary screen to ask.
  return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

void TKXAonDialog::ShowCall(const TAonCall& call) {
  // A copy of its own, since the photo path, phone and fax in the record are changed later.
  call_ = call;
  // A short string holds 255 bytes at most, so a longer path is cut here.
  call_.bookPath = call.bookPath.substr(0, 255);
  TIniFile& settings = *place_.settings;
  const TLangFile& lang = *place_.lang;
  styleFlags_ = settings.ReadInteger("History", "AonDlgFormStyle", 1);
  showStyle_ = settings.ReadInteger("History", "AonDlgShowStyle", 1);
  formColor_ = static_cast<uint32_t>(settings.ReadInteger("History", "FormColor", 3951412));

  // The record's own photo comes first, then the book's or the default one. The path found stays
  // in the record, so it also goes along when AddCallerToBook passes that record on.
  if (call_.record.FilePath[0] == 0)
    SetShortString(call_.record.FilePath, platform::Utf8ToCp1251(FindBookPhoto(call_.bookPath, place_.dataPath)));

  // Texts first: the views lay out what they hold.
  const std::string language = ChosenLanguage(settings);
  const bool russian = SameText(language, "Russian") || SameText(language, "Ukrainian");
  // Must be set before ApplyColorStyle, because both views compose the name in this order.
  nameOrder_ = russian ? "tfio" : "tiof";
  // What is shown here matters beyond the display: AddCallerToBook reads the number back from this
  // label.
  lbAonPhone->setText(Q(call_.number.find('[') != std::string::npos ? ExtractBracketed(call_.number) : call_.number));
  lbFoundedPhone->setText(FromRecord(call_.record.Phone, sizeof call_.record.Phone));
  lbFoundedFax->setText(FromRecord(call_.record.Fax, sizeof call_.record.Fax));
  const std::string ringText = RingTypeText(call_.ringType, call_.line, lang, settings);
  lbDRLine->setText(Q(ringText));
  lbDRLineCap->setVisible(!ringText.empty());
  lbDRLine->setVisible(!ringText.empty());
  const int list = ServiceListIndex(call_.bookPath, place_.dataPath);
  lbFoundedPBook->setText(Q(list <= 2 ? GetServiceListName(list) : ExtractFileName(call_.bookPath)));
  const std::string company = platform::Cp1251ToUtf8(ShortStringText(call_.record.Company));
  const std::string notes = platform::Cp1251ToUtf8(FieldText(call_.record.Notes));
  lbCompany->setText(Q(JoinWithComma(company, notes)));

  // Still empty here means that neither the record nor the image folder had a photo, not even a
  // default one, so the list's own picture is tried.
  if (call_.record.FilePath[0] == 0) {
    if (list == 1) SetShortString(call_.record.FilePath, platform::Utf8ToCp1251(ImageFolder(place_.dataPath) + "blacklst.bmp"));
    if (list == 2) SetShortString(call_.record.FilePath, platform::Utf8ToCp1251(ImageFolder(place_.dataPath) + "whitelst.bmp"));
  }
  // Put in first, because LoadPhoto leaves the label alone when the file is missing or isn't a
  // picture.
  Image1->setPixmap(BuiltInPicture(QSize(128, 170)));
  LoadPhoto(platform::Cp1251ToUtf8(ShortStringText(call_.record.FilePath)));

  const std::string caption = call_.direction == 0 ? Text(lang, "Вам звонит...", "cAONDlg", "[dll]")
                                                   : Text(lang, "Исходящий звонок...", "cAONDlg2", "[dll]");
  setWindowTitle(Q(caption));
  lbCall->setText(Q(caption));
  // A second call shown in the same dialog keeps its message window and gets a new caption.
  if (messageWindow_) platform::SetWindowText(messageWindow_, caption);
  else CreateMessageWindow(caption);

  // What FormShow sets.
  tbHangUp->setToolTip(Q(Text(lang, "Повесить трубку", "cHookOff", "[dll]")));
  tbAddAonPB->setToolTip(Q(Text(lang, "В справочник...", "cAddAonPB", "[dll]")));
  ToolButton3->setToolTip(Q(Text(lang, "В белый список", "cAddWL", "[dll]")));
  ToolButton4->setToolTip(Q(Text(lang, "В черный список", "cAddBL", "[dll]")));
  lbTel->setText(Q(Text(lang, "Телефон", "cPhone", "[common]") + ":"));
  lbFax->setText(Q(Text(lang, "Факс", "cFax", "[common]") + ":"));
  lbPhoneBook->setText(Q(Text(lang, "Справочник", "cPbooks", "[movrafax]") + ":"));
  lbDRLineCap->setText(Q(Text(lang, "Тип звонка", "capDRType", "[logbook]") + ":"));

  // The view settles the window's size and the placing works from that size, so the two can't be
  // swapped.
  ApplyColorStyle(styleFlags_);
  FillBookMenu();
  PlaceWindow();

  // Zero or a negative setting makes the closing time now, so the window starts to go away almost
  // at once.
  const int seconds = std::clamp(settings.ReadInteger("History", "ShowAonInt", 60), 0, kMostSeconds);
  closeTime_ = Now().addSecs(seconds);
  lbTime->setText({});
  // Showing the window may take the keyboard away from what the user was typing in, so the focused
  // widget is remembered here and its window activated again afterwards.
  QWidget* focused = QApplication::focusWidget();
  // closeEvent saves this flag, so if the last window was minimised when it closed, the next call
  // also starts minimised. The number then goes into the title, where it can be read without
  // opening the window.
  if (settings.ReadBool("History", "HideAonWindow", false)) {
    setWindowTitle(Q(">> " + lbAonPhone->text().toStdString()));
    showMinimized();
    QApplication::alert(this);
  } else {
    show();
  }
  if (focused) focused->activateWindow();
  Timer1->start();
}

// Bit 1 of the flags means the coloured look and bit 2 the compact view. The default 1 is coloured
// and full, 3 is coloured and compact, and 0 is full in the system colours.
void TKXAonDialog::ApplyColorStyle(int flags) {
  styleFlags_ = flags;
  const bool coloured = flags & 1;
  const QColor back = coloured ? ColorOf(formColor_) : palette().color(QPalette::Button);
  // Lightening the form colour twice gives a text colour of the same tone that stands out from the
  // background.
  const QColor text = coloured ? ColorOf(LightenColor(LightenColor(formColor_))) : palette().color(QPalette::WindowText);
  const QColor number = coloured ? QColor(Qt::white) : palette().color(QPalette::Dark);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, back);
  colours.setColor(QPalette::WindowText, text);
  setAutoFillBackground(true);
  setPalette(colours);
  QPalette numberColours = lbAonPhone->palette();
  numberColours.setColor(QPalette::WindowText, number);
  lbAonPhone->setPalette(numberColours);
  lbTime->setEnabled(coloured);
  // The captions are greyed out only when the look is plain and no book was found for the caller.
  lbTel->setEnabled(!call_.bookPath.empty() || coloured);
  lbFax->setEnabled(lbTel->isEnabled());
  lbPhoneBook->setEnabled(lbTel->isEnabled());
  PaintBoxClose->color = text;
  PaintBoxSize->color = text;
  if (flags & 2) ShowCompactView();
  else ShowFullView();
}

void TKXAonDialog::ShowFullView() {
  // The flag follows the view shown, so closeEvent saves the last one used: 3 becomes 1 here, and
  // the colour bit is kept.
  styleFlags_ &= ~2;
  ToolBar1->show();
  Panel1->setFixedSize(128, 170);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  lbCall->hide();
  QFont big = font();
  big.setPointSize(24);
  big.setBold(true);
  lbAonPhone->setFont(big);
  lbAonPhone->setAlignment(Qt::AlignCenter);
  QFont name = font();
  name.setPointSize(12);
  name.setBold(true);
  lbName->setFont(name);
  lbName->setAlignment(Qt::AlignCenter);
  lbName->setText(Q(ComposeAbonentName(nameOrder_, call_.record)));
  for (QWidget* w : std::initializer_list<QWidget*>{lbCompany, lbTel, lbFax, lbPhoneBook, lbFoundedPhone, lbFoundedFax,
                                                    lbFoundedPBook})
    w->show();
  // With the width fixed, adjustSize fits the height alone to the texts.
  setFixedWidth(461);
  adjustSize();
}

void TKXAonDialog::ShowCompactView() {
  styleFlags_ |= 2;
  ToolBar1->hide();
  Panel1->setFixedSize(34, 45);
  Panel1->setFrameStyle(QFrame::NoFrame);
  lbCall->show();
  QFont bold = font();
  bold.setBold(true);
  lbCall->setFont(bold);
  lbAonPhone->setFont(bold);
  lbAonPhone->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  lbName->setFont(bold);
  lbName->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  const std::string name = ComposeAbonentName(nameOrder_, call_.record);
  // The company label is hidden in this view, so the company joins the name on one line.
  lbName->setText(Q(JoinWithComma(name, platform::Cp1251ToUtf8(ShortStringText(call_.record.Company)))));
  for (QWidget* w : std::initializer_list<QWidget*>{lbCompany, lbTel, lbFax, lbPhoneBook, lbFoundedPhone, lbFoundedFax,
                                                    lbFoundedPBook, lbDRLineCap, lbDRLine})
    w->hide();
  // Lifts the fixed width set by the full view; otherwise the compact window would stay 461 wide.
  setMinimumWidth(0);
  setMaximumWidth(QWIDGETSIZE_MAX);
  adjustSize();
}

void TKXAonDialog::PlaceWindow() {
  const QRect area = WorkArea();
  if (showStyle_ == 1) {
    // Changing the window flags hides a widget, so this has to come before ShowCall shows the
    // window.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    adjustSize();
    level_ = kPopupStartLevel;
    ApplyLevel();
    // right() and bottom() name the last pixel inside the area, hence the + 1. With an area 1920
    // wide from 0 and a window 461 wide, x is 1459. The top edge lies just below the area, and the
    // timer slides the window up from there.
    move(area.right() + 1 - width(), area.bottom() + 1);
    sliding_ = true;
    PaintBoxClose->show();
  } else {
    setWindowFlags(Qt::Window);
    adjustSize();
    const std::string line = std::to_string(call_.line);
    // The position is remembered for each line separately, so windows for different lines keep
    // their own places. The first time, the lower right corner is used.
    int left = place_.settings->ReadInteger("History", "AonPanelLeft" + line, area.right() + 1 - width());
    int top = place_.settings->ReadInteger("History", "AonPanelTop" + line, area.bottom() + 1 - height());
    // Pulls a position saved for a larger screen or a smaller window back inside the right and
    // lower edges. A saved left of 1800 becomes 1459 with the sizes above.
    left = std::min(left, area.right() + 1 - width());
    top = std::min(top, area.bottom() + 1 - height());
    move(left, top);
    level_ = 255;
    sliding_ = false;
    // The window's own frame closes it; the size box takes the close box's place.
    PaintBoxClose->hide();
  }
}

// Maps the level to Qt's range of 0.0 to 1.0: the starting level 55 is about 0.22 and the full
// popup level 200 about 0.78.
void TKXAonDialog::ApplyLevel() { setWindowOpacity(level_ / 255.0); }

void TKXAonDialog::FillBookMenu() {
  pmPhoneBooks->clear();
  for (const std::string& name : BookNames()) {
    QAction* item = pmPhoneBooks->addAction(Q(name));
    // The name is captured by copy, because the loop's variable is gone by the time a book is
    // chosen.
    connect(item, &QAction::triggered, this, [this, name] {
      AddCallerToBook(BooksFolderOf(place_.dataPath) + name + ".bkx");
    });
  }
  tbAddAonPB->setEnabled(!pmPhoneBooks->isEmpty());
}

std::vector<std::string> TKXAonDialog::BookNames() const {
  QDir folder(Q(BooksFolderOf(place_.dataPath)));
  QStringList names;
  // completeBaseName cuts the last extension alone, so "my.team.bkx" gives "my.team".
  for (const QString& file : folder.entryList({"*.bkx", "*.BKX"}, QDir::Files)) names << QFileInfo(file).completeBaseName();
  names.sort(Qt::CaseInsensitive);
  // Two files that differ only in the case of their extension give the same name, which is listed
  // once.
  names.removeDuplicates();
  std::vector<std::string> books;
  for (const QString& name : names) books.push_back(name.toStdString());
  return books;
}

void TKXAonDialog::LoadPhoto(const std::string& file) {
  if (file.empty() || !FileExists(file) || !IsPictureFile(file)) return;
  QPixmap photo;
  // A file that exists but can't be decoded empties the picture; the early return above keeps the
  // one already there.
  if (photo.load(Q(file))) Image1->setPixmap(photo);
  else Image1->clear();
}

void TKXAonDialog::Timer1Timer() {
  if (place_.lineState) {
    const int32_t mode = place_.lineState(call_.line);
    // A negative mode leaves the button as it is. Otherwise hanging up is offered in these four
    // modes and in no other.
    if (mode >= 0) tbHangUp->setEnabled(mode == 2 || mode == 3 || mode == 6 || mode == 7);
  }
  const qint64 remaining = Now().secsTo(closeTime_);
  if (Now() <= closeTime_) {
    // Minutes and seconds, the seconds padded to two digits: 75 seconds left reads "1:15" and 65
    // reads "1:05".
    const QString text = QString("%1:%2").arg(remaining / 60).arg(remaining % 60, 2, 10, QChar('0'));
    // There are about 18 ticks a second, so the label is touched only when its text changes.
    if (lbTime->text() != text) lbTime->setText(text);
  } else if (showStyle_ == 1 && place_.winVersion >= 3) {
    sliding_ = false;
    // The popup fades before it closes. From level 200 it takes ten ticks, a little over half a
    // second, to reach 0, and max keeps the level from going below that.
    level_ = std::max(0, level_ - kLevelStep);
    ApplyLevel();
    if (level_ == 0) {
      Timer1->stop();
      close();
    }
    return;
  } else {
    // Without the fade, the window closes on the first tick after its time is up.
    Timer1->stop();
    close();
    return;
  }
  if (sliding_) {
    const QRect area = WorkArea();
    // Worked out afresh on each tick, so the slide follows a change in the window's height or in
    // the work area.
    const int target = area.bottom() + 1 - height();
    if (y() > target) {
      // An eighth of the height per tick: a window 240 high rises 30 pixels at a time and is up in
      // 8 ticks. max stops it from overshooting the target.
      move(x(), std::max(target, y() - height() / 8));
    } else {
      move(x(), target);
      // The opacity starts to grow once the window is in place. Where winVersion is below 3 this
      // is skipped, and the slide ends on arrival.
      if (level_ < kPopupFullLevel && place_.winVersion >= 3) {
        level_ = std::min(kPopupFullLevel, level_ + kLevelStep);
        ApplyLevel();
      }
      if (level_ >= kPopupFullLevel || place_.winVersion < 3) sliding_ = false;
    }
  }
}

void TKXAonDialog::tbHangUpClick() {
  if (place_.sendEngineCommand) place_.sendEngineCommand(call_.line, " /b");
}

void TKXAonDialog::AddCallerToBook(const std::string& bookPath, int32_t* result) {
  // The record dialog can stay open for long. A tick in that time could close this window while
  // the call below still works with its record.
  Timer1->stop();
  // The number shown replaces both the phone and the fax in the record, converted to the code page
  // the record uses.
  const std::string number = platform::Utf8ToCp1251(lbAonPhone->text().toStdString());
  SetShortString(call_.record.Phone, number);
  SetShortString(call_.record.Fax, number);
  const bool onTop = windowFlags() & Qt::WindowStaysOnTopHint;
  // The record dialog comes over the window, not under it.
  if (onTop && isVisible()) {
    // Changing a window flag hides the window, so show has to follow, here and when the flag is
    // put back below.
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    show();
  }
  const QPoint centre = frameGeometry().center();
  // Without the callback the answer is 0, which ListButtonClick takes as nothing added.
  const int32_t answer = place_.setAbonent ? place_.setAbonent(centre.x(), centre.y(), call_.record, bookPath) : 0;
  if (onTop && isVisible()) {
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    show();
  }
  if (result) *result = answer;
  Timer1->start();
}

// Tag 1 means the black list and any other tag the white list. The filter mode is then 1 or 2 and
// the tip number 2 or 3, so the two numbers mustn't be mixed up.
void TKXAonDialog::ListButtonClick(int tag) {
  const bool black = tag == 1;
  const std::string book = ServiceBooksFolder(place_.dataPath) + (black ? kBlackList : kWhiteList);
  const TLangFile& lang = *place_.lang;
  const std::string question =
      black ? Text(lang, "В настоящий момент фильтрация по черному списку выключена. Включить?", "mesTip2", "[movrafax]")
            : Text(lang, "В настоящий момент фильтрация по белому списку выключена. Включить?", "mesTip3", "[movrafax]");
  const int filterMode = black ? 1 : 2;
  const int tip = black ? 2 : 3;
  int32_t added = 0;
  AddCallerToBook(book, &added);
  TIniFile& settings = *place_.settings;
  // The question is asked only if a record was added, the filter isn't already in this list's
  // mode, and the user hasn't hidden this tip.
  if (added == 0 || settings.ReadInteger("Voice", "FilterMode", 0) == filterMode ||
      settings.ReadBool("Tips", "HideTips" + std::to_string(tip), false))
    return;
  // AddCallerToBook has started the timer again, so it is stopped once more while the question is
  // open.
  Timer1->stop();
  TTipsBox box;
  const QPoint centre = frameGeometry().center();
  box.SetupKxCommon(tip, question, lang);
  CentreFormAt(&box, centre.x(), centre.y());
  // The question's Yes switches the filtering on (its No and Cancel leave it).
  if (ShowTipsBox(box, tip, settings, question, lang) == TTipsBox::mrYes)
    settings.WriteInteger("Voice", "FilterMode", filterMode);
  Timer1->start();
}

// Counts from the closing time and not from now, so clicks add up: with 0:10 left, two clicks make
// it 1:10.
void TKXAonDialog::lbTimeClick() { closeTime_ = closeTime_.addSecs(30); }

void TKXAonDialog::PaintBoxCloseClick() {
  Timer1->stop();
  close();
}

void TKXAonDialog::PaintBoxSizeClick() {
  // isHidden tells whether the tool bar itself was hidden, which the compact view does and the
  // full view undoes, so it shows which view is on.
  if (ToolBar1->isHidden()) ShowFullView();
  else ShowCompactView();
  // The popup's size has just changed, so it is moved back into the corner; an ordinary window
  // stays where the user put it.
  if (showStyle_ == 1) {
    const QRect area = WorkArea();
    move(area.right() + 1 - width(), area.bottom() + 1 - height());
  }
}

void TKXAonDialog::SavePosition() {
  // A popup's place is computed anew for each call and a minimised window has no useful one, so
  // neither overwrites the saved position.
  if (isMinimized() || showStyle_ != 0) return;
  const std::string line = std::to_string(call_.line);
  place_.settings->WriteInteger("History", "AonPanelLeft" + line, x());
  place_.settings->WriteInteger("History", "AonPanelTop" + line, y());
}

void TKXAonDialog::closeEvent(QCloseEvent* event) {
  // A window already closing can be told to close again, by a message for instance; the settings
  // are written the first time only.
  if (!closing_) {
    closing_ = true;
    Timer1->stop();
    // Read by the next ShowCall, which then starts minimised or not in the same way.
    place_.settings->WriteBool("History", "HideAonWindow", isMinimized());
    place_.settings->WriteInteger("History", "AonDlgFormStyle", styleFlags_);
    SavePosition();
  }
  QWidget::closeEvent(event);
}

bool TKXAonDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lbTime && event->type() == QEvent::MouseButtonRelease) {
    lbTimeClick();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

TKXAonDialog* CurrentAonDialog() { return TheDialog().data(); }

uint32_t ShowAonDialog(const TAonPlace& place, const TAonCall& call) {
  // Widgets can't be made without a QApplication, so the caller gets 0 in place of a window.
  if (!QApplication::instance()) return 0;
  // A new call closes the window shown, in this program and in the others.
  if (TKXAonDialog* shown = TheDialog().data()) {
    // close runs closeEvent before it returns, so the old window's settings are written before the
    // new one reads them. The deletion itself comes later, which is why the store is cleared by
    // hand.
    shown->close();
    TheDialog() = nullptr;
  }
  // This search has to come before ShowCall makes the new message window, or the new window would
  // be told to close as well.
  for (platform::WindowId other : platform::FindWindows("TKXAonDialog"))
    platform::PostMessage(other, platform::WM_CLOSE, 0, 0);
  auto* dialog = new TKXAonDialog(place);
  TheDialog() = dialog;
  dialog->ShowCall(call);
  // The message window exists by now, as ShowCall makes it; other programs can use this number to
  // reach the dialog.
  return dialog->MessageWindow();
}

}  // namespace kx
