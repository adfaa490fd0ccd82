// The dialling locations of the telephony stand-in, edited where the system would open its own
// dialling-properties dialog: each location's name, country, area code, the codes that reach an
// outside and a long-distance line, pulse or tone dialling, and which location is the current one.
#pragma once

#include <QDialog>

#include <stdint.h>

#include <string>
#include <vector>

#include "platform/telephony/telephony.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace movrafax {

// What is wrong with a location, empty when nothing: a name is needed, the codes are dial
// characters (the area code digits only).
std::string LocationFault(const platform::DialingLocation& location);

class TLocationEditor : public QDialog {
  Q_OBJECT

 public:
  explicit TLocationEditor(QWidget* parent = nullptr);

  const std::vector<platform::DialingLocation>& Locations() const { return locations_; }
  uint32_t CurrentLocation() const { return current_; }
  // OK: every location checked (the first fault is shown and chosen) and stored; false keeps the
  // dialog open.
  bool Store();

  void done(int result) override;

 private:
  void DefNames();
  void ShowList();
  void ShowLocation(int row);
  // The fields into the location of `row`.
  void TakeFields();
  void btnNewClick();
  void btnDeleteClick();
  void btnCurrentClick();

  platform::TelephonySettings settings_;
  std::vector<platform::DialingLocation> locations_;
  uint32_t current_ = 0;
  int shown_ = -1;
  QListWidget* lbLocations = nullptr;
  QLineEdit* edLocName = nullptr;
  QComboBox* cbLocCountry = nullptr;
  QLineEdit* edLocCity = nullptr;
  QLineEdit* edLocLocal = nullptr;
  QLineEdit* edLocLong = nullptr;
  QCheckBox* cbLocPulse = nullptr;
  QPushButton* btnLocNew = nullptr;
  QPushButton* btnLocDelete = nullptr;
  QPushButton* btnLocCurrent = nullptr;
};

}  // namespace movrafax
