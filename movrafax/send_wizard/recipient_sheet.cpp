/*
 * Builds and runs the recipient fields of the send dialog, which exist twice: recWizard_ for the
 * wizard's address sheet and recExpress_ for the send window. Shared handlers reach the set in use
 * through rec_. Edits to the country, area or number arrive in cbPhoneChange, which adjusts the
 * area field and calls UpdateDialNumber; that goes through ComposeDialNumber to fill DialNumber
 * and CardId and to show the translated number. Recent recipients, the country list, the area code
 * dialog and a handed-over recipient write into the same fields, so their values take the same
 * path. A set must be created, laid out and stored in its member before its signals are connected.
 */
#include "movrafax/send_wizard/recipient_sheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstring>

#include "client/common/abonent_names.h"
#include "client/common/lang_qt.h"
#include "client/common/library_calls.h"
#include "client/common/paths.h"
#include "client/common/program_launch.h"
#include "client/common/short_string.h"
#include "client/common/text_utils.h"
#include "movrafax/engine_events.h"
#include "movrafax/library_binding.h"
#include "movrafax/line_settings.h"
#include "movrafax/phone_numbers.h"
#include "movrafax/program_settings.h"
#include "movrafax/send_wizard/cover_page_sheet.h"
#include "movrafax/send_wizard/send_dialog.h"
#include "movrafax/send_wizard/sheet_widgets.h"
#include "movrafax/state_records.h"
#include "platform/codepage/codepage.h"
#include "platform/telephony/telephony.h"

namespace movrafax {

using kx::LangText;
using kx::lsCommon;
using kx::lsMovraFax;

// An empty suffix makes the wizard's set, "2" the send window's. The object names matter beyond
// styling: LayOutRecipient reads the suffix back from the group's name, and DefRecipientNames
// finds the captions by theirs. A few buttons have irregular names, hence the explicit choices.
TRecipientControls TSendDialog::CreateRecipientControls(QWidget* parent, const QString& suffix) {
  TRecipientControls c;
  const bool wizard = suffix.isEmpty();
  c.group = new QGroupBox(parent);
  c.group->setObjectName("gbRecipient" + suffix);
  c.country = new QLineEdit(c.group);
  c.country->setObjectName("edCountry" + suffix);
  c.country->setMaxLength(5);
  c.selCountry = ToolButton(c.group, nullptr, "v");
  c.selCountry->setObjectName(wizard ? "bbSelCountry" : "bbSelCountry2");
  c.area = new QLineEdit(c.group);
  c.area->setObjectName("edArea" + suffix);
  c.area->setMaxLength(10);
  c.selArea = ToolButton(c.group, nullptr, "...");
  c.selArea->setObjectName(wizard ? "bbSelRegion" : "bbSelArea2");
  c.number = EditCombo(c.group, "cbPhone" + suffix);
  c.phoneBook = ToolButton(c.group, nullptr, "");
  c.phoneBook->setObjectName(wizard ? "bbGetPNumber" : "PhoneBookBtn2");
  c.savePNumber = ToolButton(c.group, nullptr, "+");
  c.savePNumber->setObjectName("bbSavePNumber" + suffix);
  c.company = EditCombo(c.group, "cbToCompany" + suffix);
  c.title = EditCombo(c.group, "cbTitle" + suffix);
  c.useCard = new QCheckBox(c.group);
  c.useCard->setObjectName("cbUsePCard" + suffix);
  c.card = new QComboBox(c.group);
  c.card->setObjectName("cbPCard" + suffix);
  c.dialNumberCap = Label(c.group, wizard ? "lbDialNumberCap" : "lbDialNumberCap2");
  c.dialNumber = new QLineEdit(c.group);
  c.dialNumber->setObjectName("edDialNumber" + suffix);
  c.dialNumber->setReadOnly(true);
  // The country list is a popup window owned by the dialog, not a child of the group box, so the
  // group does not clip it and it is placed in screen coordinates.
  c.codesPanel = new QFrame(this, Qt::Popup);
  c.codesPanel->setObjectName("plCodes" + suffix);
  c.codesPanel->setFrameStyle(QFrame::Box);
  auto* codesLayout = new QVBoxLayout(c.codesPanel);
  codesLayout->setContentsMargins(1, 1, 1, 1);
  c.codes = new QListWidget(c.codesPanel);
  c.codes->setObjectName("lbxCodes" + suffix);
  codesLayout->addWidget(c.codes);
  c.codesPanel->resize(300, 220);
  c.codesPanel->hide();
  return c;
}

// The lambdas keep a reference to c, so it must be the long-lived member and never a local copy
// returned by CreateRecipientControls.
void TSendDialog::ConnectRecipientControls(TRecipientControls& c) {
  for (QLineEdit* edit : {c.country, c.area}) {
    connect(edit, &QLineEdit::textChanged, this, [this, edit] { cbPhoneChange(edit); });
    edit->installEventFilter(this);
  }
  // textChanged and editTextChanged also fire when code sets the text, so filling the fields from
  // a recent entry or the phone book recomputes the number just as typing does.
  connect(c.number, &QComboBox::editTextChanged, this, [this, &c] { cbPhoneChange(c.number); });
  c.number->installEventFilter(this);
  if (c.number->lineEdit()) c.number->lineEdit()->installEventFilter(this);
  // One handler serves the three boxes because ShowRecentRecipients gives them one item per
  // recipient in the same order: index 2 means the same recipient in each.
  for (QComboBox* box : {c.number, c.company, c.title})
    connect(box, qOverload<int>(&QComboBox::activated), this, &TSendDialog::cbPhoneClick);
  connect(c.card, qOverload<int>(&QComboBox::activated), this, &TSendDialog::UpdateDialNumber);
  // clicked comes from the user only, so the setChecked calls in FillCountryLists do not set off a
  // recomputation.
  connect(c.useCard, &QCheckBox::clicked, this, [this, &c] {
    c.card->setEnabled(c.useCard->isChecked() && !NoNumberTranslation);
    UpdateDialNumber();
  });
  connect(c.selCountry, &QToolButton::clicked, this, &TSendDialog::bbSelCountryClick);
  connect(c.selArea, &QToolButton::clicked, this, &TSendDialog::bbSelArea2Click);
  connect(c.phoneBook, &QToolButton::clicked, this, &TSendDialog::PhoneBookBtnClick);
  connect(c.savePNumber, &QToolButton::clicked, this, [this, &c] { bbSavePNumberClick(c.savePNumber); });
  for (QComboBox* box : {c.company, c.title})
    if (box->lineEdit()) box->lineEdit()->installEventFilter(this);
  connect(c.codes, &QListWidget::itemClicked, this, &TSendDialog::lbxCodesClick);
  // Enter or a double click takes the country and closes the list; a single click only takes the
  // country. lbxCodesClick must come first: the new country code passes through cbPhoneChange,
  // which decides whether the area field is enabled and can have the focus.
  connect(c.codes, &QListWidget::itemActivated, this, [this, &c] {
    lbxCodesClick();
    c.codesPanel->hide();
    // Only the low 32 bits of the millisecond clock are kept, so the value wraps about every 49.7
    // days.
    codesClosedTick_ = static_cast<uint32_t>(QDateTime::currentMSecsSinceEpoch());
    if (c.area->isEnabled()) c.area->setFocus();
  });
}

// Puts the country, area and number side by side under their captions, and the remaining fields in
// rows with the caption on the left. The captions are made here and not stored in c; other code
// has to look them up by object name.
void LayOutRecipient(TRecipientControls& c) {
  auto* grid = new QGridLayout(c.group);
  auto* countryRow = new QHBoxLayout;
  countryRow->addWidget(c.country);
  countryRow->addWidget(c.selCountry);
  auto* areaRow = new QHBoxLayout;
  areaRow->addWidget(c.area);
  areaRow->addWidget(c.selArea);
  auto* numberRow = new QHBoxLayout;
  numberRow->addWidget(c.number, 1);
  numberRow->addWidget(c.phoneBook);
  numberRow->addWidget(c.savePNumber);
  // "gbRecipient2" gives "2" and "gbRecipient" gives an empty suffix, so the captions get the same
  // ending as the fields of their set.
  const QString suffix = c.group->objectName().endsWith('2') ? "2" : "";
  grid->addWidget(Label(c.group, "lbCountry" + suffix), 0, 0);
  grid->addLayout(countryRow, 1, 0);
  grid->addWidget(Label(c.group, "lbArea" + suffix), 0, 1);
  grid->addLayout(areaRow, 1, 1);
  grid->addWidget(Label(c.group, "lbPhone" + suffix), 0, 2);
  grid->addLayout(numberRow, 1, 2);
  grid->addWidget(Label(c.group, "lbCompany" + suffix), 2, 0);
  grid->addWidget(c.company, 2, 1, 1, 2);
  grid->addWidget(Label(c.group, "lbToAbonent" + suffix), 3, 0);
  grid->addWidget(c.title, 3, 1, 1, 2);
  grid->addWidget(c.useCard, 4, 0);
  grid->addWidget(c.card, 4, 1, 1, 2);
  grid->addWidget(c.dialNumberCap, 5, 0);
  grid->addWidget(c.dialNumber, 5, 1, 1, 2);
  grid->setColumnStretch(2, 1);
}

// Returns a sheet without a parent; the caller has to place it in a window or page container that
// takes it over.
QWidget* TSendDialog::CreateAddrSheet() {
  auto* sheet = new QWidget;
  sheet->setObjectName("AddrSheet");
  recWizard_ = CreateRecipientControls(sheet, "");
  LayOutRecipient(recWizard_);
  // These captions exist only after LayOutRecipient has run, so the lookup cannot move above it.
  lbCompany = recWizard_.group->findChild<QLabel*>("lbCompany");
  lbToAbonent = recWizard_.group->findChild<QLabel*>("lbToAbonent");
  gbSender = new QGroupBox(sheet);
  gbSender->setObjectName("gbSender");
  auto* sender = new QGridLayout(gbSender);
  lbFrom = Label(gbSender, "lbFrom");
  lbPhoneS = Label(gbSender, "lbPhoneS");
  edOwnCompany = new QLineEdit(gbSender);
  edOwnCompany->setObjectName("edOwnCompany");
  edOwnCompany->setMaxLength(127);
  edOwnPhone = new QLineEdit(gbSender);
  edOwnPhone->setObjectName("edOwnPhone");
  edOwnPhone->setMaxLength(127);
  sender->addWidget(lbFrom, 0, 0);
  sender->addWidget(edOwnCompany, 0, 1);
  sender->addWidget(lbPhoneS, 1, 0);
  sender->addWidget(edOwnPhone, 1, 1);
  auto* column = new QVBoxLayout(sheet);
  column->addWidget(recWizard_.group);
  column->addWidget(gbSender);
  column->addStretch(1);
  ConnectRecipientControls(recWizard_);
  return sheet;
}

bool TSendDialog::IsNumberFieldEmpty() const { return ComboText(rec_->number).empty(); }

// Besides answering, this refreshes the step panel when the address sheet is showing, so a call
// has a visible effect. A filled number field is the only condition; whether the number can be
// dialled is not tested here.
bool TSendDialog::CanLeaveAddress() {
  const bool can = !IsNumberFieldEmpty();
  if (ActiveSheet() == wsAddrSheet) UpdateStepPanel(wsAddrSheet);
  return can;
}

// Polling turns off the addressee and sender names but leaves the phone fields alone, since these
// are governed by UpdateAddressControls.
void TSendDialog::AddrSheetShow() {
  const bool enabled = CurrentAction() != waPolling;
  for (QWidget* w : std::initializer_list<QWidget*>{rec_->company, lbCompany, lbToAbonent, rec_->title, lbFrom,
                                                    edOwnCompany, lbPhoneS, edOwnPhone})
    if (w) w->setEnabled(enabled);
}

// Fits the wizard's phone fields to the chosen action; the send window's set is left untouched.
void TSendDialog::UpdateAddressControls() {
  if (IsSendWindowMode()) return;
  const TWizardAction action = CurrentAction();
  const bool noDial = action == waManualTrans || action == waEMail;
  for (QWidget* w : std::initializer_list<QWidget*>{recWizard_.useCard, recWizard_.card, recWizard_.dialNumberCap,
                                                    recWizard_.dialNumber})
    w->setVisible(!noDial);
  // Manual transmission and e-mail dial nothing, yet the number stays editable if the header box
  // is ticked or the file has cover fields. For example, e-mail with the header off and a file
  // without cover fields gives phone = false, and the three phone fields are emptied and disabled.
  const bool phone = !(noDial && !cbHeader2->isChecked() && !HasCoverFields(FileToSend));
  // The number is disabled before the fields are cleared because cbPhoneChange, run by the
  // clearing, looks at this state: with the number disabled it keeps the area disabled and puts no
  // blank into it.
  recWizard_.number->setEnabled(phone);
  if (!phone) {
    recWizard_.number->setEditText("");
    recWizard_.area->clear();
    recWizard_.country->clear();
  }
  for (QWidget* w : std::initializer_list<QWidget*>{recWizard_.country, recWizard_.selCountry, recWizard_.selArea,
                                                    recWizard_.phoneBook, recWizard_.dialNumberCap,
                                                    recWizard_.dialNumber})
    w->setEnabled(phone);
  // The area field needs both conditions: phone entry is allowed and the entered country has area
  // codes.
  recWizard_.area->setEnabled(phone && CountryUsesAreaCode(recWizard_.country->text()));
  recWizard_.useCard->setEnabled(phone && !NoNumberTranslation);
  recWizard_.card->setEnabled(recWizard_.useCard->isEnabled() && recWizard_.useCard->isChecked());
  UpdateSavePNumber();
}

// Composes the number from the fields, stores it in DialNumber with the card in CardId, and
// returns the translated form for display. With updateButtons it first sets the buttons of the
// current mode; if the number is missing it then returns an empty text early, and DialNumber and
// CardId keep their former values.
std::string TSendDialog::ComposeDialNumber(bool updateButtons) {
  if (updateButtons) {
    if (IsSendWindowMode()) {
      if (IsNumberFieldEmpty()) {
        window_.bbAutoTrans->setEnabled(false);
        window_.bbSched->setEnabled(false);
        return "";
      }
      window_.bbAutoTrans->setEnabled(FileExists(FileToSend));
      window_.bbSched->setEnabled(window_.bbAutoTrans->isEnabled());
    } else if (ActiveSheet() != wsMessSheet && ActiveSheet() != wsScanSheet) {
      // The document and scan sheets are left out above, as their Next button does not depend on
      // the recipient.
      NextBtn->setEnabled(CanLeaveAddress());
      if (!NextBtn->isEnabled()) return "";
    }
  }
  // Leading blanks of the area are cut because cbPhoneChange stores a single blank there for
  // countries without area codes; the blank must not get into the number.
  DialNumber = CutText(WT_FormatPhone(S(rec_->country->text()), kx::TrimLeftSpaces(S(rec_->area->text())),
                                      ComboText(rec_->number)),
                       kPathChars);
  const QVariant card = rec_->card->currentData();
  // CardId is 0 when no card is selected or the card box is not ticked; otherwise it is the
  // permanent id that FillCountryLists attached to the item.
  CardId = rec_->card->currentIndex() >= 0 && rec_->useCard->isChecked() ? card.toUInt() : 0;
  return WT_TranslateNumber(DialNumber, false);
}

// In the wizard ComposeDialNumber sets the Next button itself; in the send window it is told not
// to touch buttons, and UpdateSendButtons gets the stricter answer of HasDialNumber instead.
void TSendDialog::UpdateDialNumber() {
  rec_->dialNumber->setText(Q(ComposeDialNumber(!IsSendWindowMode())));
  if (IsSendWindowMode()) UpdateSendButtons(HasDialNumber());
  UpdateSavePNumber();
}

// Both the translated number and the typed one must pass. Testing the typed part alone as well
// keeps the country and area digits from making up for a number field that holds nothing dialable.
bool TSendDialog::HasDialNumber() {
  const std::string country = S(rec_->country->text());
  const std::string area = kx::TrimLeftSpaces(S(rec_->area->text()));
  const std::string number = ComboText(rec_->number);
  if (number.empty()) return false;
  return IsDialNumber(WT_TranslateNumber(WT_FormatPhone(country, area, number), false)) && IsDialNumber(number);
}

// Takes a recipient left in the shared state blocks. The phone book hands over country, area and
// number separately; the other source hands over one phone text, which is split here, and perhaps
// a file.
void TSendDialog::TakeHandedOverRecipient(bool fromPhoneBook) {
  if (fromPhoneBook) {
    rec_->country->setText(Q(MainWorkBlock.LastCountry));
    rec_->area->setText(Q(MainWorkBlock.LastRegion));
    rec_->number->setEditText(Q(MainWorkBlock.LastNumberCopy));
    // The request is marked as served, so the same hand-over is not taken for a new one.
    EventRequests.AddressFromPhonebook = false;
    if (Settings.DefaultTimeTable >= 0 && Settings.DefaultTimeTable < cbGraph->count())
      cbGraph->setCurrentIndex(Settings.DefaultTimeTable);
  } else {
    SetPhoneFields(CurrentLineBlock.LastPhoneNumber);
    if (!CurrentLineBlock.LastFileName.empty()) SetChosenFile(CurrentLineBlock.LastFileName);
  }
  rec_->title->setEditText(Q(CurrentLineBlock.Title));
  rec_->company->setEditText(Q(MainWorkBlock.LastCompany));
  UpdateDialNumber();
  raise();
  activateWindow();
}

// The country is set before the area on purpose: its change signal may put a blank into the area
// field or clear it, which would overwrite an area set earlier.
void TSendDialog::SetPhoneFields(const std::string& text) {
  std::string country, area, number;
  kx::SplitPhoneNumber(text, country, area, number);
  rec_->country->setText(Q(country));
  rec_->area->setText(Q(area));
  rec_->number->setEditText(Q(number));
}

// Saving needs an enabled, filled number field and at least one phone book in both the list and
// the menu. The state is judged on the set in use but applied to both buttons.
void TSendDialog::UpdateSavePNumber() {
  const bool can = rec_->number->isEnabled() && !IsNumberFieldEmpty() && source_.cbPBooks->count() > 0 && pmPhoneBooks &&
                   !pmPhoneBooks->actions().isEmpty();
  recWizard_.savePNumber->setEnabled(can);
  recExpress_.savePNumber->setEnabled(can);
}

void TSendDialog::FillRecipientCombos() {
  recipients_.Load(Settings.RecentNumbers);
  ShowRecentRecipients();
}

// Rebuilds the three lists without losing what the user has typed: clear() also empties the edit
// text, so the texts are saved first and put back last.
void TSendDialog::ShowRecentRecipients() {
  QComboBox* boxes[] = {rec_->number, rec_->company, rec_->title};
  std::string texts[3];
  for (size_t k = 0; k < 3; ++k) texts[k] = S(boxes[k]->currentText());
  for (QComboBox* box : boxes) box->clear();
  for (const TRecipient& r : recipients_.entries()) {
    rec_->number->addItem(Q(r.number));
    rec_->company->addItem(Q(r.company));
    rec_->title->addItem(Q(r.addressee));
  }
  for (size_t k = 0; k < 3; ++k) {
    // Adding the first item to an empty combo box selects it. Deselecting also empties the edit
    // text, so it has to precede setEditText.
    boxes[k]->setCurrentIndex(-1);
    boxes[k]->setEditText(Q(texts[k]));
  }
}

// After Select the chosen entry is read from the front of the list, not from index i, and its
// three parts are copied into the fields together. The list is then stored in
// Settings.RecentNumbers, from which FillRecipientCombos loads it.
void TSendDialog::SelectRecentRecipient(int i) {
  recipients_.Select(static_cast<size_t>(i));
  ShowRecentRecipients();
  if (!recipients_.entries().empty()) {
    const TRecipient& top = recipients_.entries().front();
    rec_->company->setEditText(Q(top.company));
    rec_->title->setEditText(Q(top.addressee));
    SetPhoneFields(top.number);
  }
  Settings.RecentNumbers = recipients_.Store();
}

void TSendDialog::cbPhoneClick(int index) {
  if (index < 0) return;
  SelectRecentRecipient(index);
  UpdateDialNumber();
  // UpdateDialNumber composes without button updates in the send window; this second pass makes
  // ComposeDialNumber set bbAutoTrans and bbSched there too.
  rec_->dialNumber->setText(Q(ComposeDialNumber(true)));
}

void TSendDialog::cbPhoneChange(QObject* sender) {
  if (sender == rec_->country) {
    const bool withArea = rec_->number->isEnabled() && CountryUsesAreaCode(rec_->country->text());
    rec_->area->setEnabled(withArea);
    // A single blank marks the area as not applicable, and the next line removes it once a country
    // with area codes is entered. Both changes call this method again with the area as sender,
    // which skips this branch, so there is no endless loop.
    if (!withArea && rec_->number->isEnabled()) rec_->area->setText(" ");
    if (withArea && rec_->area->text() == " ") rec_->area->clear();
  }
  UpdateDialNumber();
  if (IsSendWindowMode()) UpdateStepPanel(wsExpressSheet);
  if (ActiveSheet() == wsAddrSheet) UpdateStepPanel(wsAddrSheet);
}

// Refills the country and card lists of both sets from the telephony record. Without a record the
// lists stay empty and the check boxes keep their state.
void TSendDialog::FillCountryLists() {
  for (TRecipientControls* r : {&recWizard_, &recExpress_}) {
    r->codes->clear();
    r->card->clear();
  }
  source_.cbPCard3->clear();
  if (!TapiCapsRecord) return;
  const TapiCardEntry* cards = TapiCapsCards(TapiCapsRecord);
  for (uint32_t k = 0; k < TapiCapsRecord->cardCount; ++k) {
    // The name field holds at most 40 bytes and may fill them without a terminator, so its length
    // is bounded by strnlen before the conversion from code page 1251.
    const QString name = Q(platform::Cp1251ToUtf8(std::string(cards[k].name, strnlen(cards[k].name, 40))));
    for (QComboBox* box : {recWizard_.card, recExpress_.card, source_.cbPCard3}) {
      box->addItem(name, cards[k].permanentCardId);
      if (cards[k].permanentCardId == CardId) box->setCurrentIndex(box->count() - 1);
    }
  }
  const TapiCountryEntry* countries = TapiCapsCountries(TapiCapsRecord);
  for (uint32_t k = 0; k < TapiCapsRecord->countryCount; ++k) {
    const TapiCountryEntry& c = countries[k];
    // An empty rule counts as having area codes. For example, "8FG" contains F and gives true,
    // while "8G" gives false; the result is stored with the list item for CountryUsesAreaCode.
    const std::string rule(c.longDistanceRule, strnlen(c.longDistanceRule, 40));
    // A country whose long-distance rule has no area code (F) has no area codes.
    const bool hasAreas = rule.empty() || rule.find('F') != std::string::npos;
    // The form "Name (7)" is relied on elsewhere: CountryUsesAreaCode and bbSelCountryClick search
    // for the code in brackets, and lbxCodesClick cuts it out. A change of format has to be made
    // in all of them.
    const QString text = Q(platform::Cp1251ToUtf8(std::string(c.name, strnlen(c.name, 40)))) + " (" +
                         QString::number(c.countryCode) + ")";
    for (TRecipientControls* r : {&recWizard_, &recExpress_}) {
      auto* item = new QListWidgetItem(text, r->codes);
      item->setData(Qt::UserRole, hasAreas);
    }
  }
  const int location = WT_CurrentLocationIndex();
  // The count is tested first so that the location array is not read when it is empty. A preferred
  // card id other than 0 ticks the card boxes.
  const bool useCard = TapiCapsRecord->locationCount > 0 &&
                       TapiCapsLocations(TapiCapsRecord)[location].preferredCardId != 0;
  for (TRecipientControls* r : {&recWizard_, &recExpress_}) {
    r->codes->sortItems();
    r->useCard->setChecked(useCard);
    r->useCard->setEnabled(!NoNumberTranslation);
    r->card->setEnabled(useCard && !NoNumberTranslation);
  }
  source_.cbUsePCard3->setChecked(useCard);
}

// Blank and unknown codes give true, so the area field stays usable while a code is being typed.
// The wizard's list serves both sets, as FillCountryLists fills the two alike.
bool TSendDialog::CountryUsesAreaCode(const QString& code) const {
  const QString trimmed = code.trimmed();
  if (trimmed.isEmpty()) return true;
  for (int k = 0; k < recWizard_.codes->count(); ++k) {
    const QListWidgetItem* item = recWizard_.codes->item(k);
    // The brackets make the match exact: "7" finds "(7)" but not "(77)". When countries share a
    // code, the first in the sorted list decides.
    if (item->text().contains("(" + trimmed + ")")) return item->data(Qt::UserRole).toBool();
  }
  return true;
}

// Acts as a toggle. Before showing, it selects the first country with the entered code; if there
// is none, the list keeps its current row.
void TSendDialog::bbSelCountryClick() {
  const TRecipientControls& r = *rec_;
  if (r.codesPanel->isVisible()) {
    r.codesPanel->hide();
    return;
  }
  const QString code = r.country->text().trimmed();
  for (int k = 0; k < r.codes->count(); ++k)
    if (!code.isEmpty() && r.codes->item(k)->text().contains("(" + code + ")")) {
      r.codes->setCurrentRow(k);
      break;
    }
  r.codesPanel->move(r.country->mapToGlobal(QPoint(0, r.country->height() + 2)));
  r.codesPanel->show();
  r.codes->setFocus();
}

void TSendDialog::lbxCodesClick() {
  const QListWidgetItem* item = rec_->codes->currentItem();
  if (!item || !TapiCapsRecord) return;
  const QString text = item->text();
  const int open = text.lastIndexOf('(');
  // For "Russia (7)" the size is 10 and the bracket is at 7, so one character from position 8 is
  // taken: "7". Searching from the end allows for brackets within the country name.
  if (open >= 0) rec_->country->setText(text.mid(open + 1, text.size() - open - 2));
}

// The current codes go in by address and the results come back in the same variables; an empty or
// non-numeric field goes in as 0. Does nothing when the library has no such function.
void TSendDialog::bbSelArea2Click() {
  if (!Client.GetAreaCodes) return;
  int32_t country = rec_->country->text().trimmed().toInt();
  int32_t area = rec_->area->text().trimmed().toInt();
  const QPoint centre = mapToGlobal(rect().center());
  if (Client.GetAreaCodes(centre.x(), centre.y(), &country, &area) != 0 && country != 0)
    rec_->country->setText(QString::number(country));
  if (area != 0) {
    // A number cannot hold a leading zero, so bit 30 carries it: (1 << 30) + 95 becomes "095", and
    // plain 95 becomes "95".
    constexpr int32_t kLeadingZero = 1 << 30;
    rec_->area->setText(QString(area & kLeadingZero ? "0" : "") + QString::number(area & ~kLeadingZero));
  }
}

// Lets the country, area and number behave like one field for Enter and the arrow keys. True means
// that the focus has moved and the key is used up; false leaves the key to the field itself.
bool TSendDialog::NumberFieldKey(QObject* watched, int key, Qt::KeyboardModifiers modifiers) {
  const TRecipientControls& r = *rec_;
  QLineEdit* numberEdit = r.number->lineEdit();
  auto focus = [](QWidget* target, bool atEnd) {
    // Refusing a disabled or hidden target lets the callers chain with ||: Enter in the country
    // field goes to the area, or straight to the number when the country has no area codes.
    if (!target || !target->isEnabled() || !target->isVisible()) return false;
    target->setFocus();
    QLineEdit* edit = qobject_cast<QLineEdit*>(target);
    if (auto* box = qobject_cast<QComboBox*>(target)) edit = box->lineEdit();
    if (edit) {
      edit->deselect();
      edit->setCursorPosition(atEnd ? edit->text().size() : 0);
    }
    return true;
  };
  auto* edit = qobject_cast<QLineEdit*>(watched);
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    if (watched == r.country) return focus(r.area, true) || focus(r.number, true);
    if (watched == r.area) return focus(r.number, true);
    return false;
  }
  // Left at the very start enters the previous field at its end, and Right at the very end enters
  // the next field at its start, so the cursor moves on as in one continuous text.
  if (key == Qt::Key_Left && edit && edit->cursorPosition() == 0) {
    if (watched == r.area) return focus(r.country, true);
    if (watched == numberEdit) return focus(r.area, true) || focus(r.country, true);
    return false;
  }
  if (key == Qt::Key_Right && edit && edit->cursorPosition() == edit->text().size()) {
    if (watched == r.country) return focus(r.area, false) || focus(r.number, false);
    if (watched == r.area) return focus(r.number, false);
    return false;
  }
  if (watched != r.country && watched != r.area) return false;
  // The country and area fields take digits, blanks and "-" only: any other key finds the field
  // read-only, so that it inserts nothing but selecting and copying still work.
  edit->setReadOnly(false);
  // Editing and navigation keys return here while the field is still writable; below this point
  // Backspace and Delete would find it read-only.
  if (key == Qt::Key_Backspace || key == Qt::Key_Delete || key == Qt::Key_Left || key == Qt::Key_Right ||
      key == Qt::Key_Home || key == Qt::Key_End || key == Qt::Key_Tab || key == Qt::Key_Backtab)
    return false;
  // Ctrl+V counts as not plain and so pastes nothing. The keypad modifier is not in the mask, so
  // digits from the numeric keypad are accepted.
  const bool plain = (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
  const bool allowed = plain && ((key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Space || key == Qt::Key_Minus);
  edit->setReadOnly(!allowed);
  return false;
}

void TSendDialog::PhoneBookBtnClick() { kx::ExecuteProgram(kx::ProgramPath + "phonedesk", {}, true, nullptr); }

// A double click on a company or addressee box with text parks the text and empties the box; on
// an empty box it puts the parked text back.
bool TSendDialog::ParkText(QObject* watched) {
  QComboBox* box = nullptr;
  std::string* parked = nullptr;
  if (rec_->company->lineEdit() == watched) {
    box = rec_->company;
    parked = &MainWorkBlock.SavedCompanyText;
  } else if (rec_->title->lineEdit() == watched) {
    box = rec_->title;
    parked = &MainWorkBlock.SavedTitleText;
  }
  // Any other watched object is reported as not handled.
  if (!box) return false;
  // Only a non-empty text is parked, so a double click on an empty box cannot wipe what was parked
  // before. Company and addressee have separate stores.
  if (!ComboText(box).empty()) {
    *parked = ComboText(box);
    box->setEditText("");
  } else {
    box->setEditText(Q(*parked));
  }
  return true;
}

// With a single phone book the recipient is saved at once; with several, the menu of books opens
// below the button.
void TSendDialog::bbSavePNumberClick(QToolButton* button) {
  if (!pmPhoneBooks || pmPhoneBooks->actions().isEmpty()) return;
  if (pmPhoneBooks->actions().size() == 1) {
    SaveRecipientToBook(pmPhoneBooks->actions().front()->text());
    return;
  }
  pmPhoneBooks->popup(button->mapToGlobal(QPoint(11, button->height())));
}

// Fills a zeroed record from the fields and passes it to SetAbonent with the path of the book's
// file. Texts are converted to code page 1251 and written as short strings limited by the size of
// each field. The typed number goes into both Fax and Phone.
void TSendDialog::SaveRecipientToBook(const QString& book) {
  TAbonRecord record{};
  auto put = [](uint8_t* field, size_t size, const std::string& text) {
    kx::SetShortString(field, size, platform::Utf8ToCp1251(text));
  };
  put(record.Company, sizeof record.Company, ComboText(rec_->company));
  put(record.FirstName, sizeof record.FirstName, ComboText(rec_->title));
  put(record.Fax, sizeof record.Fax, ComboText(rec_->number));
  put(record.Phone, sizeof record.Phone, ComboText(rec_->number));
  put(record.AreaCode, sizeof record.AreaCode, kx::TrimLeftSpaces(S(rec_->area->text())));
  put(record.CountryCode, sizeof record.CountryCode, S(rec_->country->text()));
  QString name = book;
  // Menu texts may contain "&" as a shortcut mark, which is not part of the file name: "&Clients"
  // leads to "PhoneBooks/Clients.bkx".
  name.remove('&');
  const QPoint centre = mapToGlobal(rect().center());
  kx::SetAbonent(centre.x(), centre.y(), &record, 2, kx::DataPath + "PhoneBooks/" + S(name) + ".bkx", -1);
}

// Sets the captions in the current language for both sets. The labels are looked up by name and
// used without a null test, so both sets must have been laid out, and the sender group created,
// before this runs.
void TSendDialog::DefRecipientNames() {
  const QString country = LangText("Код страны", "cCountryCode", lsCommon);
  const QString city = LangText("Код города", "cCityCode", lsCommon);
  const QString number = LangText("Номер", "cpdNumber", lsMovraFax);
  const QString to = LangText("Куда", "cTo", lsCommon);
  const QString attn = LangText("Кому", "cAttn", lsCommon);
  for (TRecipientControls* r : {&recWizard_, &recExpress_}) {
    const QString suffix = r == &recWizard_ ? "" : "2";
    r->group->setTitle(LangText("Получатель", "csdRecipient", lsMovraFax));
    r->group->findChild<QLabel*>("lbCountry" + suffix)->setText(country);
    r->group->findChild<QLabel*>("lbArea" + suffix)->setText(city);
    r->group->findChild<QLabel*>("lbPhone" + suffix)->setText(number);
    r->group->findChild<QLabel*>("lbCompany" + suffix)->setText(to);
    r->group->findChild<QLabel*>("lbToAbonent" + suffix)->setText(attn);
    r->useCard->setText(LangText("Использовать карту", "csdUsePCard", lsMovraFax));
    r->dialNumberCap->setText(LangText("Набираемый номер", "csdDialNumberCap", lsMovraFax));
    r->phoneBook->setText(LangText("Справочник", "csdFromPBook", lsMovraFax));
    r->phoneBook->setToolTip(LangText("Выбрать из справочника", "csdSelect", lsMovraFax));
    r->savePNumber->setToolTip(LangText("Сохранить в справочнике", "csdSavePNumber", lsMovraFax));
  }
  gbSender->setTitle(LangText("Отправитель", "csdSender", lsMovraFax));
  lbFrom->setText(LangText("От кого", "csdFrom", lsMovraFax));
  lbPhoneS->setText(LangText("Идентификатор факса", "cpdFaxID", lsMovraFax));
}

}  // namespace movrafax
