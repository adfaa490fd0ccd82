/*
 * Builds the About box and decides which program name, description and versions it shows. The
 * constructor asks AboutKindTexts for the texts of the program's kind, and kinds 1, 7 and 8 take
 * their name from AboutProductTitle. Texts pass through the language file, with the Russian
 * wording given as the default. Both links are plain labels, so an event filter supplies their
 * hover colour and their clicks, which open the addresses copied from the product state when the
 * box was made.
 */
#include "client/kxcommon/about_box.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "client/common/lang_ini.h"
#include "client/common/lang_sections.h"
#include "client/kxcommon/version_texts.h"

namespace kx {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// A version that can't be read shows as kNoVersion, so the label still has something after its
// colon.
std::string VersionOf(const std::string& file, std::string_view item) {
  return ReadVersionText(file, item).value_or(kNoVersion);
}

}  // namespace

std::string AboutProductTitle(const TProductState& product) {
  // The server flag is tested first and wins if both flags are set. The network titles carry the
  // whole version.
  if (product.isServer) return "Movra4Net " + product.version + " Server";
  if (product.isClient) return "Movra4Net " + product.version + " Client";
  // Without a version the title stands alone, with no trailing space. Otherwise a title "MovraFax"
  // with version "7.52" gives "MovraFax 7".
  if (product.version.empty()) return product.title;
  return product.title + " " + product.version.substr(0, 1);
}

std::optional<TAboutKindTexts> AboutKindTexts(int32_t kind, const TProductState& product, const TLangFile& lang) {
  struct Text {
    const char* def;
    const char* key;
    int section;
  };
  struct Row {
    Text name;
    Text description;
  };
  // The position in this table is the kind minus 2, so the order of the rows matters: kind 4 takes
  // rows[2], the message manager. A new row needs the range check below widened with it.
  static const Row rows[] = {
      {{"Телефонный справочник", "cApplication2", lsCommon},
       {"Программа работы со справочниками", "cabProgName2", lsMovraFax}},
      {{"Журнал", "cApplication1", lsCommon}, {"Программа просмотра журнала приема и передачи", "cabProgName3", lsMovraFax}},
      {{"Менеджер сообщений", "cApplication3", lsCommon},
       {"Программа просмотра и прослушивания сообщений", "cabProgName4", lsMovraFax}},
      {{"Редактор сценариев", "cApplication5", lsCommon},
       {"Программа создания сценариев дистанционного управления", "cabProgName5", lsMovraFax}},
      {{"Расписание", "cApplication4", lsCommon}, {"Программа работы с расписанием", "cabProgName6", lsMovraFax}},
  };
  if (kind >= 2 && kind <= 6) {
    const Row& r = rows[kind - 2];
    return TAboutKindTexts {lang.GetLangString(r.name.def, r.name.key, r.name.section),
                            lang.GetLangString(r.description.def, r.description.key, r.description.section)};
  }
  // These three kinds share one description, and their name depends on the product state instead
  // of a language key.
  if (kind == 1 || kind == 7 || kind == 8) {
    return TAboutKindTexts {AboutProductTitle(product),
                            lang.GetLangString("Программа приема и передачи голосовых и факсимильных сообщений",
                                               "cabProgName", lsMovraFax)};
  }
  return std::nullopt;
}

TAboutBox::TAboutBox(int32_t kind, const TProductState& product, const TLangFile& lang, const std::string& uiFont,
                     const std::string& programFolder, const std::string& callerFile, QWidget* owner)
    : QDialog(owner), url_(product.url), mailTo_(product.mailTo) {
  setObjectName("TAboutBox");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFont(QFont(Q(uiFont)));
  setWindowTitle(Q(lang.GetLangString("О программе", "cAbout", lsCommon)));

  // The picture of the box, with the calling program's icon drawn on it.
  Image3 = new QLabel(this);
  Image3->setObjectName("Image3");
  QPixmap picture(Q(programFolder + "about.png"));
  // A picture that is missing or can't be read is replaced by a plain 120 x 200 one. This comes
  // before the icon is drawn, since a painter can't work on a null pixmap.
  if (picture.isNull()) {
    picture = QPixmap(120, 200);
    picture.fill(QColor(0x1f, 0x4e, 0x8c));
  }
  const QIcon icon = QApplication::windowIcon();
  // The painter ends with this block, so the drawing is finished before the label takes the
  // picture.
  if (!icon.isNull()) {
    QPainter painter(&picture);
    painter.drawPixmap(10, 12, icon.pixmap(48, 48));
  }
  Image3->setPixmap(picture);
  Image3->setToolTip(Q(lang.GetLangString("Об авторах", "cAbout2", lsMovraFax)));

  // This name and the description below are the design texts; they stay when AboutKindTexts has
  // nothing for the kind.
  ProgramName = new QLabel("MovraFax", this);
  ProgramName->setObjectName("ProgramName");
  QFont bold(Q(uiFont));
  bold.setBold(true);
  bold.setPointSize(bold.pointSize() + 4);
  ProgramName->setFont(bold);
  lbProgName = new QLabel("Программа приема и передачи голосовых и факсимильных сообщений", this);
  lbProgName->setObjectName("lbProgName");
  lbProgName->setWordWrap(true);
  if (std::optional<TAboutKindTexts> texts = AboutKindTexts(kind, product, lang)) {
    ProgramName->setText(Q(texts->name));
    lbProgName->setText(Q(texts->description));
  }
  lbVersion = new QLabel(this);
  lbVersion->setObjectName("lbVersion");
  // The product version is read from movrafax in the program folder and the file version from the
  // calling program, so the two lines can differ.
  lbVersion->setText(Q(lang.GetLangString("Версия продукта", "cVersion", lsMovraFax) + ": " +
                       VersionOf(programFolder + "movrafax", "ProductVersion")));
  lbFVersion = new QLabel(this);
  lbFVersion->setObjectName("lbFVersion");
  lbFVersion->setText(Q(lang.GetLangString("Версия файла", "cFVersion", lsMovraFax) + ": " +
                        VersionOf(callerFile, "FileVersion")));
  lbCopyright = new QLabel("© Movra. Распространяется на условиях лицензии продукта.", this);
  lbCopyright->setObjectName("lbCopyright");
  lbCopyright->setWordWrap(true);
  lbURL = new QLabel(Q(url_), this);
  lbURL->setObjectName("lbURL");
  lbMail = new QLabel(Q(mailTo_), this);
  lbMail->setObjectName("lbMail");
  // Both labels exist before a filter goes on either, because eventFilter compares against both
  // pointers and the header gives them no initial value.
  for (QLabel* link : {lbURL, lbMail}) {
    // Plain text keeps any markup in an address from being interpreted; it is shown as written.
    link->setTextFormat(Qt::PlainText);  // addresses from the settings
    link->setCursor(Qt::PointingHandCursor);
    link->setAttribute(Qt::WA_Hover);
    link->installEventFilter(this);
  }
  OKBtn = new QPushButton(Q(lang.GetLangString("OK", "cOK", lsCommon)), this);
  OKBtn->setObjectName("OKBtn");
  // As the default button, OK also answers the Enter key.
  OKBtn->setDefault(true);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

  auto* texts = new QVBoxLayout;
  texts->addWidget(ProgramName);
  texts->addWidget(lbProgName);
  texts->addSpacing(8);
  texts->addWidget(lbVersion);
  texts->addWidget(lbFVersion);
  texts->addSpacing(8);
  texts->addWidget(lbCopyright);
  texts->addWidget(lbURL);
  texts->addWidget(lbMail);
  texts->addStretch(1);
  auto* ok = new QHBoxLayout;
  ok->addStretch(1);
  ok->addWidget(OKBtn);
  texts->addLayout(ok);
  // Given the dialog as its parent, this layout becomes the dialog's own, and the nested ones are
  // handed to it.
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(Image3, 0, Qt::AlignTop);
  layout->addLayout(texts, 1);
  resize(420, 230);
}

// With no address in the product state the click does nothing.
void TAboutBox::lbURLClick() {
  if (!url_.empty()) QDesktopServices::openUrl(QUrl(Q(url_)));
}

void TAboutBox::lbMailClick() {
  // The address is stored bare, for the label, and gets its mailto: prefix here.
  if (!mailTo_.empty()) QDesktopServices::openUrl(QUrl(Q("mailto:" + mailTo_)));
}

// Enter and Leave are passed on after the colour change, so the label still handles them. The
// button release is consumed by returning true, and the button isn't checked, so any mouse button
// opens the link.
bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
  auto* link = qobject_cast<QLabel*>(watched);
  if (link && (link == lbURL || link == lbMail)) {
    switch (event->type()) {
      case QEvent::Enter: link->setStyleSheet("color: blue;"); break;
      case QEvent::Leave: link->setStyleSheet(""); break;
      case QEvent::MouseButtonRelease:
        if (link == lbURL) lbURLClick();
        else lbMailClick();
        return true;
      default: break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace kx
