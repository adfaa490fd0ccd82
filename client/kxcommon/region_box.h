// TRegionBox: the area code chooser. A tree of countries, regions and places read from the area
// code files PhoneBooks/Areas/<country>[-k].cod of the data folder, a search, and the chosen
// country, place and code.
#pragma once

#include <QDialog>

#include <stdint.h>

#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kx {

class TLangFile;

// Node values: a region or place carries its code with this bit, and kLeadingZero when the code
// is dialled with a leading 0; a country node carries the country code alone.
inline constexpr uint32_t kAreaNodeBit = 0x80000000u;
inline constexpr uint32_t kLeadingZero = 0x40000000u;

// The country code a file name gives: its part before the first "-" (else before the first "."),
// 0 when that is not a number.
int32_t CountryCodeFromFileName(const std::string& fileName);

struct TAreaEntry {
  std::string name;  // UTF-8, without a leading "$"
  uint32_t value = 0;
  bool region = false;  // a child of the country; a place is a child of the last region
};
struct TAreaFile {
  std::string country;  // line 1, UTF-8
  int32_t code = 0;
  std::vector<TAreaEntry> entries;
};
// Reads an area code file (Windows-1251 lines); false when it cannot be opened.
bool ReadAreaFile(const std::string& path, int32_t countryCode, TAreaFile& file);

class TRegionBox : public QDialog {
 public:
  // `country` is the country to show first (0: [User] Country of `settingsCountry`).
  TRegionBox(const std::string& dataPath, int32_t country, const TLangFile& lang, const std::string& uiFont,
             QWidget* owner = nullptr);

  void LoadAreaTree(bool all);
  void TreeView1Click();
  void edSearchChange();
  void lbxSearchClick();

  // The choice: the country when one was determined, the area (bit 31 clear) when one was chosen.
  bool HasCountry() const { return hasCountry_; }
  int32_t Country() const { return country_; }
  bool HasArea() const { return area_ != 0; }
  int32_t Area() const { return static_cast<int32_t>(area_); }

  QTreeWidget* TreeView1;
  QLabel* lbSearch;
  QLineEdit* edSearch;
  QListWidget* lbxSearch;
  QLabel* lbCountry;
  QLabel* lbCity;
  QLabel* lbCode;
  QLabel* lbCountryVal;
  QLabel* lbCityVal;
  QLabel* lbCodeVal;
  QPushButton* BitBtn1;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

 private:
  void LoadCodFile(const std::string& path, int32_t countryCode, bool expand);
  std::vector<QTreeWidgetItem*> TreeOrder() const;
  std::string areasFolder_;
  int32_t startCountry_ = 0;
  bool hasCountry_ = false;
  int32_t country_ = 0;
  uint32_t area_ = 0;
};

}  // namespace kx
