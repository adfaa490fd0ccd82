/*
 * Lets the user edit a set of search criteria and ends with a result code that tells Find from
 * Select. The constructor builds the controls and loads them from the given criteria, and
 * Criteria() reads them back in the same shape. The tag, 0 to kSearchFieldCount - 1, ties it
 * together: it picks the object name, the label, the grid row and the slot in TSearchCriteria.
 * Beside the Qt dialog a message window is held in window_ from construction to destruction, so
 * that a close message sent there cancels the dialog.
 */
#include "logbook/search_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "client/common/lang_qt.h"
#include "platform/msg/msg.h"

namespace logbook {

using kx::lsCommon;
using kx::lsLogBook;
using kx::lsMovraFax;

using kx::LangText;

namespace {

// Indexed by tag, as is kSwitchNames below, so the order has to agree with the sf constants that
// LabelText switches on; a swapped pair would put a name on the wrong control.
constexpr const char* kEditNames[kSearchFieldCount] = {"edPhone", "edTo",     "edFor", "edFileName", "edDescription",
                                                       "edDate",  "edResult", "edCSI", "edComments", "edFrom"};
constexpr const char* kSwitchNames[kSearchFieldCount] = {"cbPhone", "cbTo",     "cbFor", "cbFileName", "cbDescription",
                                                         "cbDate",  "cbResult", "cbCSI", "cbComments", "cbFrom"};

QString LabelText(int tag) {
  switch (tag) {
    case sfPhone: return LangText("Номер телефона", "cPhoneNumber", lsCommon);
    case sfTo: return LangText("Куда/Откуда", "cToFrom", lsLogBook);
    case sfFor: return LangText("Кому/От кого", "cAttnFrom", lsLogBook);
    case sfFileName: return LangText("Имя файла", "cFileName", lsCommon);
    case sfDescription: return LangText("Описание файла", "cFileDescr", lsCommon);
    case sfDate: return LangText("Дата сеанса", "capcbDate", lsLogBook);
    case sfResult: return LangText("Результат", "capcbResult", lsLogBook);
    case sfCSI: return LangText("Идентификатор факса", "cpdFaxID", lsMovraFax);
    case sfComments: return LangText("Примечание", "cComment", lsCommon);
    case sfFrom: return LangText("Отправитель", "csdSender", lsMovraFax);
    default: return {};
  }
}

}  // namespace

TSearDlg::TSearDlg(QWidget* parent, const TSearchCriteria& criteria) : QDialog(parent) {
  setObjectName(kSearchDialogClass);
  setWindowTitle(LangText("Поиск", "capSearDlg", lsLogBook));
  auto* layout = new QHBoxLayout(this);
  auto* page = new QGroupBox(LangText("Параметры", "cParam", lsCommon), this);
  page->setObjectName("TabSheet1");
  auto* grid = new QGridLayout(page);
  for (int tag = 0; tag < kSearchFieldCount; ++tag) {
    // The layout takes the loop's tag as the row, so criteria appear in tag order.
    labels_[tag] = new QLabel(LabelText(tag) + ":", page);
    edits_[tag] = new QLineEdit(page);
    edits_[tag]->setObjectName(kEditNames[tag]);
    edits_[tag]->setProperty("Tag", tag);
    switches_[tag] = new QCheckBox(page);
    switches_[tag]->setObjectName(kSwitchNames[tag]);
    switches_[tag]->setProperty("Tag", tag);
    grid->addWidget(labels_[tag], tag, 0);
    grid->addWidget(edits_[tag], tag, 1);
    grid->addWidget(switches_[tag], tag, 2);
    // A criterion with text is on, one without is off.
    QCheckBox* box = switches_[tag];
    // This runs on setText as well as on typing, which is why the constructor sets the switches
    // after the texts. Clearing an edit unticks its box, but a user may still tick or untick the
    // box by hand afterwards.
    connect(edits_[tag], &QLineEdit::textChanged, box, [box](const QString& text) { box->setChecked(!text.isEmpty()); });
  }
  cgbOptions = new QGroupBox(LangText("Дополнительно", "cgbOptions", lsLogBook), page);
  cgbOptions->setObjectName("cgbOptions");
  auto* options = new QGridLayout(cgbOptions);
  cbCase = new QCheckBox(LangText("Учитывать регистр", "ccbCase", lsLogBook), cgbOptions);
  cbCase->setObjectName("cbCase");
  cbWhole = new QCheckBox(LangText("Только слово целиком", "ccbWhole", lsLogBook), cgbOptions);
  cbWhole->setObjectName("cbWhole");
  rbInclude = new QRadioButton(LangText("Включить", "crbInclude", lsLogBook), cgbOptions);
  rbInclude->setObjectName("rbInclude");
  rbNotInclude = new QRadioButton(LangText("Исключить", "crbNotInclude", lsLogBook), cgbOptions);
  rbNotInclude->setObjectName("rbNotInclude");
  options->addWidget(cbCase, 0, 0);
  options->addWidget(rbInclude, 0, 1);
  options->addWidget(cbWhole, 1, 0);
  options->addWidget(rbNotInclude, 1, 1);
  // The row after the last criterion, across the label, edit and switch columns.
  grid->addWidget(cgbOptions, kSearchFieldCount, 0, 1, 3);
  layout->addWidget(page, 1);

  auto* buttons = new QVBoxLayout();
  OKBtn = new QPushButton(LangText("Найти", "cSearch", lsCommon), this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setDefault(true);
  bbSelect = new QPushButton(LangText("Выделить", "capSelectBtn", lsLogBook), this);
  bbSelect->setObjectName("bbSelect");
  CancelBtn = new QPushButton(LangText("Отмена", "cCancel", lsCommon), this);
  CancelBtn->setObjectName("CancelBtn");
  for (QPushButton* button : {OKBtn, bbSelect, CancelBtn}) buttons->addWidget(button);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  // Find's 1 equals QDialog::Accepted, while Select's 6 is neither Accepted nor Rejected, so
  // Select emits finished(6) without accepted() or rejected().
  connect(OKBtn, &QPushButton::clicked, this, [this] { done(kSearchFind); });
  connect(bbSelect, &QPushButton::clicked, this, [this] { done(kSearchSelect); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  setFixedSize(476, 415);

  // The texts switch their criteria on; then only those the stored mask keeps stay on.
  for (int tag = 0; tag < kSearchFieldCount; ++tag) edits_[tag]->setText(QString::fromStdString(criteria.texts[tag]));
  // For example, a stored "Smith" with its switch off is ticked by setText and unticked here; in
  // the other order it would end up on.
  for (int tag = 0; tag < kSearchFieldCount; ++tag) switches_[tag]->setChecked(criteria.on[tag]);
  cbCase->setChecked(criteria.options.matchCase);
  cbWhole->setChecked(criteria.options.whole);
  // Both radio buttons are set, since unticking one does not tick the other.
  rbInclude->setChecked(criteria.options.include);
  rbNotInclude->setChecked(!criteria.options.include);

  // A close message rejects the dialog and counts as handled; the rest gets the default treatment.
  // The handler captures this, so the window must not outlive the object.
  window_ = platform::CreateWindow(kSearchDialogClass, windowTitle().toStdString(),
                                   [this](platform::WindowId window, uint32_t message, uint64_t wParam, int64_t lParam) {
                                     if (message == platform::WM_CLOSE) {
                                       reject();
                                       return int64_t{0};
                                     }
                                     return platform::DefWindowProc(window, message, wParam, lParam);
                                   });
}

TSearDlg::~TSearDlg() {
  // Closing or rejecting the dialog leaves the message window in place; it goes here, while the
  // controls the handler may reach still exist.
  if (window_) platform::DestroyWindow(window_);
}

void TSearDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Set at each showing, so a dialog shown again starts in the first field and not where the focus
  // was left.
  edits_[sfPhone]->setFocus();
}

// Texts are returned whether or not their switches are on, so a criterion that is switched off
// keeps its text when the result is passed to a new dialog. The exclude button needs no field of
// its own, being the opposite of include.
TSearchCriteria TSearDlg::Criteria() const {
  TSearchCriteria criteria;
  for (int tag = 0; tag < kSearchFieldCount; ++tag) {
    criteria.texts[tag] = edits_[tag]->text().toStdString();
    criteria.on[tag] = switches_[tag]->isChecked();
  }
  criteria.options.matchCase = cbCase->isChecked();
  criteria.options.whole = cbWhole->isChecked();
  criteria.options.include = rbInclude->isChecked();
  return criteria;
}

}  // namespace logbook
