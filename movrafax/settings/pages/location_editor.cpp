/*
 * Edits copies of the stored dialling locations in a dialog with a list on the left and one set of
 * fields on the right. The fields belong to the location at index shown_, or to none when it is
 * -1. TakeFields moves them into locations_ and ShowLocation fills them from it, so each step that
 * changes the row, the list or the current location must settle shown_ and the fields first. The
 * stored settings change only when OK reaches Store through done.
 */
#include "movrafax/settings/pages/location_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <cstring>

#include "client/common/lang_qt.h"
#include "client/common/lang_sections.h"
#include "client/common/message_dialogs.h"
#include "movrafax/settings/pages/settings_page.h"

namespace movrafax {

namespace {

using kx::lsCommon;
using kx::lsMovraFax;

const TControlText kTexts[] = {
    {"btnLocNew", "Создать", "cLocNew", lsMovraFax},
    {"btnLocDelete", "Удалить", "cDelete", lsCommon},
    {"btnLocCurrent", "Сделать текущим", "cLocMakeCurrent", lsMovraFax},
    {"lbLocName", "Название", "cLocName", lsMovraFax},
    {"lbLocCountry", "Страна", "cLocCountry", lsMovraFax},
    {"lbLocCity", "Код города", "cCityCode", lsCommon},
    {"lbLocLocal", "Выход на городскую линию", "cLocLocalAccess", lsMovraFax},
    {"lbLocLong", "Выход на междугороднюю линию", "cLocLongAccess", lsMovraFax},
    {"cbLocPulse", "Импульсный набор номера", "cLocPulse", lsMovraFax},
    {"OKBtn", "OK", "cOK", lsCommon},
    {"CancelBtn", "Отмена", "cCancel", lsCommon},
};

QString Q(const std::string& text) { return QString::fromStdString(text); }
// Trimming here means a name made of spaces reaches LocationFault as empty and is refused.
std::string S(const QLineEdit* edit) { return edit->text().trimmed().toStdString(); }

// strchr also finds the terminating zero of the allowed set, so a zero byte in the text is refused
// before the search. Empty text passes, which makes the area code and both access codes optional.
bool OnlyOf(const std::string& text, const char* allowed) {
  return std::all_of(text.begin(), text.end(), [allowed](char c) { return c && std::strchr(allowed, c); });
}

}  // namespace

// Reports the first fault only, in the order name, area code, access codes. The text is ready to
// show to the user.
std::string LocationFault(const platform::DialingLocation& location) {
  if (location.name.empty()) return kx::GetLangConst("Не задано название места набора", "cLocNoName", lsMovraFax);
  if (!OnlyOf(location.cityCode, "0123456789"))
    return kx::GetLangConst("Код города может содержать только цифры", "cLocBadCity", lsMovraFax);
  constexpr const char* kDialChars = "0123456789*#,Ww";
  if (!OnlyOf(location.localAccessCode, kDialChars) || !OnlyOf(location.longDistanceAccessCode, kDialChars))
    return kx::GetLangConst("Код выхода может содержать только цифры и символы * # , W", "cLocBadAccess", lsMovraFax);
  return {};
}

TLocationEditor::TLocationEditor(QWidget* parent) : QDialog(parent) {
  setObjectName("LocationEditor");
  settings_ = platform::LoadTelephonySettings();
  // The list and the current id are worked on as copies. settings_ stays as loaded and goes on
  // serving as the country table.
  locations_ = settings_.locations;
  current_ = settings_.currentLocation;

  auto* outer = new QVBoxLayout(this);
  auto* body = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  lbLocations = new QListWidget(this);
  lbLocations->setObjectName("lbLocations");
  left->addWidget(lbLocations, 1);
  auto* listButtons = new QHBoxLayout;
  const std::pair<QPushButton**, const char*> buttons[] = {
      {&btnLocNew, "btnLocNew"}, {&btnLocDelete, "btnLocDelete"}, {&btnLocCurrent, "btnLocCurrent"}};
  // The table holds the addresses of the member pointers, so this loop fills the members
  // themselves. Auto-default is switched off so that Enter in a field does not press one of these
  // buttons.
  for (const auto& [button, name] : buttons) {
    *button = new QPushButton(this);
    (*button)->setObjectName(name);
    (*button)->setAutoDefault(false);
    listButtons->addWidget(*button);
  }
  left->addLayout(listButtons);
  body->addLayout(left, 1);

  auto* form = new QFormLayout;
  form->setObjectName("gbLocation");
  const auto edit = [this](const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setMaxLength(40);
    return e;
  };
  edLocName = edit("edLocName");
  cbLocCountry = new QComboBox(this);
  cbLocCountry->setObjectName("cbLocCountry");
  // The country id is stored as the item's data. ShowLocation finds the item by it and TakeFields
  // reads it back, so the order of the countries does not matter.
  for (const platform::Country& country : settings_.countries)
    cbLocCountry->addItem(Q(country.name) + " (" + QString::number(country.countryCode) + ")", country.id);
  edLocCity = edit("edLocCity");
  edLocLocal = edit("edLocLocal");
  edLocLong = edit("edLocLong");
  cbLocPulse = new QCheckBox(this);
  cbLocPulse->setObjectName("cbLocPulse");
  const std::pair<const char*, QWidget*> rows[] = {{"lbLocName", edLocName}, {"lbLocCountry", cbLocCountry},
                                                    {"lbLocCity", edLocCity}, {"lbLocLocal", edLocLocal},
                                                    {"lbLocLong", edLocLong}};
  for (const auto& [label, field] : rows) {
    auto* caption = new QLabel(this);
    caption->setObjectName(label);
    caption->setBuddy(field);
    form->addRow(caption, field);
  }
  form->addRow(cbLocPulse);
  body->addLayout(form, 2);
  outer->addLayout(body, 1);
  auto* okCancel = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  okCancel->button(QDialogButtonBox::Ok)->setObjectName("OKBtn");
  okCancel->button(QDialogButtonBox::Cancel)->setObjectName("CancelBtn");
  outer->addWidget(okCancel);

  connect(okCancel, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(okCancel, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The order matters: TakeFields still writes to the row being left, because shown_ moves to the
  // new row only in ShowLocation. Swapped, the edits of the old location would be lost.
  connect(lbLocations, &QListWidget::currentRowChanged, this, [this](int row) {
    TakeFields();
    ShowLocation(row);
  });
  // textEdited comes only from the user's typing, not from setText, so filling the fields in
  // ShowLocation does not touch the list.
  connect(edLocName, &QLineEdit::textEdited, this, [this] {
    if (shown_ >= 0) lbLocations->item(shown_)->setText(edLocName->text());
  });
  connect(btnLocNew, &QPushButton::clicked, this, &TLocationEditor::btnNewClick);
  connect(btnLocDelete, &QPushButton::clicked, this, &TLocationEditor::btnDeleteClick);
  connect(btnLocCurrent, &QPushButton::clicked, this, &TLocationEditor::btnCurrentClick);
  DefNames();
  ShowList();
  const auto found = std::find_if(locations_.begin(), locations_.end(), [this](const auto& l) { return l.id == current_; });
  // Starts on the current location, on the first row when the current id is not in the list, and
  // on no row when the list is empty.
  lbLocations->setCurrentRow(locations_.empty() ? -1 : static_cast<int>(found == locations_.end() ? 0 : found - locations_.begin()));
  // An empty list never changes its row from -1, so no signal comes. This call then blanks and
  // disables the fields.
  ShowLocation(lbLocations->currentRow());
}

void TLocationEditor::DefNames() {
  setWindowTitle(kx::LangText("Места набора", "cLocTitle", lsMovraFax));
  ApplyControlTexts(this, kTexts);
}

// Rebuilds the rows from locations_, the current location in bold, and keeps the selected row
// where it can. It does not refresh the fields, so callers that move to another location do that
// themselves.
void TLocationEditor::ShowList() {
  // Clearing and refilling changes the current row. Unblocked, the row handler would run
  // TakeFields and ShowLocation halfway through the rebuild.
  QSignalBlocker block(lbLocations);
  const int row = lbLocations->currentRow();
  lbLocations->clear();
  for (const platform::DialingLocation& l : locations_) {
    auto* item = new QListWidgetItem(Q(l.name), lbLocations);
    QFont font = item->font();
    font.setBold(l.id == current_);
    item->setFont(font);
  }
  // The row is held within the new count: with row 2 of three deleted, two rows remain and row 1
  // is chosen. An emptied list gives -1.
  lbLocations->setCurrentRow(std::min(row, lbLocations->count() - 1));
}

void TLocationEditor::ShowLocation(int row) {
  // A row outside the list becomes -1, which disables the fields and the Delete and Current
  // buttons, and fills the fields from a default location.
  shown_ = row >= 0 && row < static_cast<int>(locations_.size()) ? row : -1;
  for (QWidget* w : std::initializer_list<QWidget*>{edLocName, cbLocCountry, edLocCity, edLocLocal, edLocLong, cbLocPulse,
                                                    btnLocDelete, btnLocCurrent})
    w->setEnabled(shown_ >= 0);
  const platform::DialingLocation l = shown_ >= 0 ? locations_[static_cast<size_t>(shown_)] : platform::DialingLocation{};
  edLocName->setText(Q(l.name));
  // A country id missing from the table gives index -1, so the box shows no choice. TakeFields
  // then leaves the location's country as it was.
  cbLocCountry->setCurrentIndex(cbLocCountry->findData(l.countryId));
  edLocCity->setText(Q(l.cityCode));
  edLocLocal->setText(Q(l.localAccessCode));
  edLocLong->setText(Q(l.longDistanceAccessCode));
  cbLocPulse->setChecked(l.options & platform::kLocationPulseDial);
}

// Does nothing when no location is shown, so callers may call it without checking. It does not
// validate: faults wait for Store.
void TLocationEditor::TakeFields() {
  if (shown_ < 0 || shown_ >= static_cast<int>(locations_.size())) return;
  platform::DialingLocation& l = locations_[static_cast<size_t>(shown_)];
  l.name = S(edLocName);
  if (cbLocCountry->currentIndex() >= 0) {
    l.countryId = cbLocCountry->currentData().toUInt();
    const auto country = std::find_if(settings_.countries.begin(), settings_.countries.end(),
                                      [&](const platform::Country& c) { return c.id == l.countryId; });
    // The dialling code follows the chosen country id, so the two stay in step. The user never
    // enters it separately.
    if (country != settings_.countries.end()) l.countryCode = country->countryCode;
  }
  l.cityCode = S(edLocCity);
  l.localAccessCode = S(edLocLocal);
  l.longDistanceAccessCode = S(edLocLong);
  // Only the pulse bit is replaced. The other option bits of the location are kept as loaded.
  l.options = (l.options & ~platform::kLocationPulseDial) | (cbLocPulse->isChecked() ? platform::kLocationPulseDial : 0);
}

void TLocationEditor::btnNewClick() {
  // The open fields are saved first, because shown_ is reset below and ShowList draws the names
  // from locations_.
  TakeFields();
  platform::DialingLocation l;
  // The new id is one above the highest in the list, so it cannot match an existing one. Ids 2 and
  // 7 give 8, and the gaps are not filled.
  for (const platform::DialingLocation& other : locations_) l.id = std::max(l.id, other.id);
  ++l.id;
  // A new place starts in the country of the current one.
  const auto current = std::find_if(locations_.begin(), locations_.end(), [this](const auto& o) { return o.id == current_; });
  if (current != locations_.end()) {
    l.countryId = current->countryId;
    l.countryCode = current->countryCode;
  } else if (!settings_.countries.empty()) {
    l.countryId = settings_.countries.front().id;
    l.countryCode = settings_.countries.front().countryCode;
  }
  l.name = kx::GetLangConst("Новое место набора", "cLocNewName", lsMovraFax);
  // The first location of an empty list becomes the current one at once.
  if (locations_.empty()) current_ = l.id;
  locations_.push_back(l);
  // With nothing shown, the row change below writes no fields back. It only shows the new
  // location, ready for its name to be typed over.
  shown_ = -1;
  ShowList();
  lbLocations->setCurrentRow(static_cast<int>(locations_.size()) - 1);
  edLocName->setFocus();
  edLocName->selectAll();
}

void TLocationEditor::btnDeleteClick() {
  if (shown_ < 0) return;
  // The id is copied before the erase, since it is still needed to tell whether the current
  // location went.
  const uint32_t id = locations_[static_cast<size_t>(shown_)].id;
  locations_.erase(locations_.begin() + shown_);
  // The current place goes to the first one left.
  if (id == current_) current_ = locations_.empty() ? 0 : locations_.front().id;
  // After the erase this index would name the following location, or none. Resetting it keeps the
  // deleted location's fields from being written into that one.
  shown_ = -1;
  ShowList();
  // ShowList blocks the row signal, so the fields must be refreshed by hand.
  ShowLocation(lbLocations->currentRow());
}

void TLocationEditor::btnCurrentClick() {
  if (shown_ < 0) return;
  // The list is redrawn from locations_, so a name just typed has to be stored there first or the
  // row would fall back to the old one.
  TakeFields();
  current_ = locations_[static_cast<size_t>(shown_)].id;
  ShowList();
}

bool TLocationEditor::Store() {
  TakeFields();
  for (size_t i = 0; i < locations_.size(); ++i) {
    const std::string fault = LocationFault(locations_[i]);
    if (fault.empty()) continue;
    // Choosing the row runs the row handler, which shows the faulty location behind the message.
    lbLocations->setCurrentRow(static_cast<int>(i));
    kx::ShowErrorMsg(fault);
    return false;
  }
  // A result other than 0 is treated as a system error number and shown as text with the file's
  // name.
  if (const int error = platform::SaveDialingLocations(locations_, current_); error != 0) {
    kx::ShowErrorMsg(kx::GetLangConst("Не удалось сохранить места набора", "cLocNotSaved", lsMovraFax) + ": " +
                     platform::UserTelephonySettingsFile() + " (" + std::strerror(error) + ")");
    return false;
  }
  return true;
}

// Both accept and reject end here. Returning without calling the base keeps the dialog open after
// a failed Store, while Cancel skips Store and drops the edited copies.
void TLocationEditor::done(int result) {
  if (result == QDialog::Accepted && !Store()) return;
  QDialog::done(result);
}

}  // namespace movrafax
