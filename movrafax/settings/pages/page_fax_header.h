// "Оформление" (shHeader2): the header line of sent pages: on or off, which of the eight
// templates (four per header language), attached above the page or laid over it, and the company
// name and fax identifier it shows; and whether the send wizard hides its sheet of the other
// design elements. The engine reads these keys when it draws the band of each
// page it sends.
#pragma once

#include <stdint.h>

#include <array>
#include <string>

#include "movrafax/settings/pages/settings_page.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace movrafax {

// Bits of the header mode word ([User] ShortHeader).
inline constexpr int32_t kHeaderSlotMask = 0x03, kHeaderOverlay = 0x04, kHeaderTransparent = 0x08,
                         kHeaderAlways = 0x10;
inline constexpr int kHeaderSlots = 8;

struct TFaxHeader {
  bool HeaderOff = false;
  bool HeaderLanguage = false;
  int32_t ShortHeader = kHeaderAlways;
  std::array<std::string, kHeaderSlots> files;
  bool FirstLine = true;
  bool FullPage = true;
  std::string Company;  // at most 79 characters on the page
  std::string Phone;    // at most 20
  bool HideOtherDesEl = false;

  bool operator==(const TFaxHeader&) const = default;
};

// The [User] key of slot 0..7.
const char* HeaderSlotKey(int slot);
// The slot the mode word and the language give.
int HeaderSlot(const TFaxHeader& header);
// The mode word and language of a chosen slot and placement.
void ChooseHeaderSlot(TFaxHeader& header, int slot, bool overlay, bool transparent);

TFaxHeader LoadFaxHeader();
void SaveFaxHeader(const TFaxHeader& loaded, const TFaxHeader& current, TSettingsBatch& batch);

class TPageFaxHeader : public TSettingsPage {
  Q_OBJECT

 public:
  explicit TPageFaxHeader(QWidget* parent);

  void DefNames() override;
  void LoadPage() override;
  bool SavePage(TSettingsBatch& batch) override;
  void PageSaved() override;
  TFaxHeader ControlValues() const;

  void UpdateHeaderControls();
  void rbAttach1Click();
  void cbHeadersClick();
  void btnEditHeaderClick();
  // Another template for the chosen slot, from the open-message dialog in the Headers folder.
  void btnOpenHeader2Click();
  // A click on the preview shows the template in the message manager.
  void pbHeader2Click();
  // The preview of the chosen template; false when no preview could be drawn.
  bool DrawPreview();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OpenHeaderInManager(const char* option);

  TFaxHeader loaded_;
  QCheckBox* cbHeader2 = nullptr;
  QRadioButton* rbAttach1 = nullptr;
  QRadioButton* rbOverlay1 = nullptr;
  QCheckBox* cbTransparentBg1 = nullptr;
  QComboBox* cbHeaders = nullptr;
  QPushButton* btnEditHeader = nullptr;
  QPushButton* btnOpenHeader2 = nullptr;
  QLabel* pbHeader2 = nullptr;
  QCheckBox* cbAdventure2 = nullptr;
  QCheckBox* cbFullPage2 = nullptr;
  QCheckBox* cbHideOtherDesEl = nullptr;
  QLineEdit* edCompany2 = nullptr;
  QLineEdit* edPhone2 = nullptr;
};

}  // namespace movrafax
