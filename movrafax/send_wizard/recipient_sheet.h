// The send wizard's recipient sheet (AddrSheet) and the recipient part of the send window: the
// country, area and number with the dialled number they make, company and addressee with the
// recent recipients, the calling card, the country list, the phone book keys; and the sender.
#pragma once

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;

namespace movrafax {

// The recipient fields of a mode.
struct TRecipientControls {
  QGroupBox* group = nullptr;
  QLineEdit* country = nullptr;
  QToolButton* selCountry = nullptr;
  QLineEdit* area = nullptr;
  QToolButton* selArea = nullptr;
  QComboBox* number = nullptr;
  QToolButton* phoneBook = nullptr;
  QToolButton* savePNumber = nullptr;
  QComboBox* company = nullptr;
  QComboBox* title = nullptr;
  QCheckBox* useCard = nullptr;
  QComboBox* card = nullptr;
  QLabel* dialNumberCap = nullptr;
  QLineEdit* dialNumber = nullptr;
  QFrame* codesPanel = nullptr;
  QListWidget* codes = nullptr;
};

// The recipient group's grid, with the captions of its fields.
void LayOutRecipient(TRecipientControls& c);

}  // namespace movrafax
