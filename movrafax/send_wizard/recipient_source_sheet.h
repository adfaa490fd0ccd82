// The send wizard's recipient source sheet (SelAbonSheet) of a scheduled job: one recipient, or
// records chosen from a phone book (or all of it) by their fax or phone number, with the
// alternative numbers and a calling card.
#pragma once

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;

namespace movrafax {

struct TRecipientSourceControls {
  QRadioButton* rbSingle = nullptr;
  QRadioButton* rbSelect = nullptr;
  QComboBox* cbPBooks = nullptr;
  // Shown for a book closed by a password.
  QLabel* imgPassword = nullptr;
  QCheckBox* cbAllBook = nullptr;
  QRadioButton* rbFax = nullptr;
  QRadioButton* rbPhone = nullptr;
  QCheckBox* cbUseAltPhone = nullptr;
  QCheckBox* cbUseAltFax = nullptr;
  QCheckBox* cbUsePCard3 = nullptr;
  QComboBox* cbPCard3 = nullptr;
};

}  // namespace movrafax
