/*
 * Fills a dialog with a tree of countries, regions and places from area code files and turns the
 * selected node into a country and an area code. A file is parsed into entries, the entries become
 * nodes, and each node carries one packed number that the click handler takes apart again for the
 * accessors. Search hits hold only a position in the tree's walking order, so filling the hit list
 * and following a hit must walk the tree the same way, and rebuilding the tree must empty the
 * list.
 */
#include "client/kxcommon/region_box.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>

#include "client/common/lang_ini.h"
#include "client/common/lang_sections.h"
#include "client/common/text_utils.h"
#include "platform/codepage/codepage.h"

namespace kx {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// A decimal number, 0 when the text is not one.
uint32_t Number(std::string_view text) {
  uint32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be digits and fit 32 bits: "495" gives 495, while "49a", an empty text or
  // an overflowing number gives 0.
  return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

void StripLineEnd(std::string& line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
}

constexpr int kValueRole = Qt::UserRole;

uint32_t ValueOf(const QTreeWidgetItem* item) { return item->data(0, kValueRole).toUInt(); }
bool IsArea(uint32_t value) { return (value & kAreaNodeBit) != 0; }

}  // namespace

int32_t CountryCodeFromFileName(const std::string& fileName) {
  // "7-2.cod" and "7.cod" both give 7, so a country may be spread over several files. With neither
  // separator the whole name is tried.
  std::string name = std::filesystem::path(fileName).filename().string();
  size_t end = name.find('-');
  if (end == std::string::npos) end = name.find('.');
  return static_cast<int32_t>(Number(std::string_view(name).substr(0, end)));
}

// On failure to open, `file` is left untouched. An empty file still succeeds, with no country name
// and no entries.
bool ReadAreaFile(const std::string& path, int32_t countryCode, TAreaFile& file) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  file = TAreaFile {};
  file.code = countryCode;
  std::string line;
  if (!std::getline(in, line)) return true;
  StripLineEnd(line);
  file.country = platform::Cp1251ToUtf8(line);
  while (std::getline(in, line)) {
    StripLineEnd(line);
    const size_t semicolon = line.find(';');
    // A line needs a name before the semicolon; this also ensures that name[0] and name.size() - 1
    // below are valid.
    if (semicolon == std::string::npos || semicolon == 0) continue;
    std::string name = line.substr(0, semicolon);
    std::string code;
    for (char c : line.substr(semicolon + 1))
      if (c != ' ' && c != '\t') code += c;
    if (code.empty()) continue;
    // Upper-case letters of the code page (Latin and Cyrillic) have bit 0x20 clear: a region.
    size_t last = name.size() - 1;
    // A closing bracket says nothing about case, so the letter before it is tested: "AREA (US)" is
    // judged by its "S".
    if (name[last] == ')' && last > 0) --last;
    const bool dollar = name[0] == '$';
    TAreaEntry entry;
    // In Windows-1251 "A" is 0x41 and "a" 0x61, so "MOSCOW" is a region and "Moscow" a place.
    // Digits have the bit set and count as a place. A leading "$" keeps a name ending in a capital
    // a place. The test needs the single-byte text, so it comes before the conversion to UTF-8.
    entry.region = (static_cast<unsigned char>(name[last]) & 0x20) == 0 && !dollar;
    if (dollar) name.erase(0, 1);
    entry.name = platform::Cp1251ToUtf8(name);
    // The mask keeps the number out of the two flag bits. Code "0495" becomes 0x80000000 |
    // 0x40000000 | 495 = 0xC00001EF; the flag is needed because the number alone has lost its
    // zero.
    entry.value = kAreaNodeBit | (code[0] == '0' ? kLeadingZero : 0u) | (Number(code) & 0x3FFFFFFFu);
    file.entries.push_back(std::move(entry));
  }
  return true;
}

TRegionBox::TRegionBox(const std::string& dataPath, int32_t country, const TLangFile& lang, const std::string& uiFont,
                       QWidget* owner)
    : QDialog(owner), areasFolder_(dataPath + "PhoneBooks/Areas/"), startCountry_(country) {
  setObjectName("TRegionBox");
  setFont(QFont(Q(uiFont)));
  setWindowTitle(Q(lang.GetLangString("Коды городов", "cAreaCodes", lsDll)));
  TreeView1 = new QTreeWidget(this);
  TreeView1->setObjectName("TreeView1");
  TreeView1->setHeaderHidden(true);
  TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lbSearch = new QLabel(Q(lang.GetLangString("Строка поиска", "cStrfind", lsCommon)), this);
  lbSearch->setObjectName("lbSearch");
  edSearch = new QLineEdit(this);
  edSearch->setObjectName("edSearch");
  lbxSearch = new QListWidget(this);
  lbxSearch->setObjectName("lbxSearch");
  auto caption = [&](const char* name, const char* def, const char* key, int section) {
    auto* label = new QLabel(Q(lang.GetLangString(def, key, section) + ":"), this);
    label->setObjectName(name);
    return label;
  };
  lbCountry = caption("lbCountry", "Страна", "cCountry", lsCommon);
  lbCity = caption("lbCity", "Город", "cCity", lsCommon);
  lbCode = caption("lbCode", "Код города", "cCityCode", lsCommon);
  auto value = [&](const char* name) {
    auto* label = new QLabel(this);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);  // names from the area code files
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
  };
  lbCountryVal = value("lbCountryVal");
  lbCityVal = value("lbCityVal");
  lbCodeVal = value("lbCodeVal");
  BitBtn1 = new QPushButton("*", this);
  BitBtn1->setObjectName("BitBtn1");
  OKBtn = new QPushButton(Q(lang.GetLangString("OK", "cOK", lsCommon)), this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(Q(lang.GetLangString("Отмена", "cCancel", lsCommon)), this);
  CancelBtn->setObjectName("CancelBtn");

  // Moving by keyboard changes the current item without a click, and clicking the item that is
  // already current changes nothing, so both signals are needed. When both arrive, the second run
  // gives the same result.
  connect(TreeView1, &QTreeWidget::itemClicked, this, [this] { TreeView1Click(); });
  connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this] { TreeView1Click(); });
  connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { accept(); });
  connect(edSearch, &QLineEdit::textChanged, this, [this] { edSearchChange(); });
  connect(lbxSearch, &QListWidget::itemClicked, this, [this] { lbxSearchClick(); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { LoadAreaTree(true); });
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

  auto* right = new QVBoxLayout;
  right->addWidget(lbSearch);
  right->addWidget(edSearch);
  right->addWidget(lbxSearch, 1);
  auto* choice = new QGridLayout;
  choice->addWidget(lbCountry, 0, 0);
  choice->addWidget(lbCountryVal, 0, 1);
  choice->addWidget(lbCity, 1, 0);
  choice->addWidget(lbCityVal, 1, 1);
  choice->addWidget(lbCode, 2, 0);
  choice->addWidget(lbCodeVal, 2, 1);
  right->addLayout(choice);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(BitBtn1);
  buttons->addStretch(1);
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  right->addLayout(buttons);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(TreeView1, 1);
  layout->addLayout(right, 1);
  resize(520, 360);

  // Comes last because it uses the tree and the hit list created above.
  LoadAreaTree(false);
}

// Adds one country with its entries; a file that cannot be opened adds nothing. The order of
// entries decides the shape: places before the first region hang on the country, later ones on the
// region last seen. Items are made without a parent and belong to the tree once addChild has taken
// them.
void TRegionBox::LoadCodFile(const std::string& path, int32_t countryCode, bool expand) {
  TAreaFile file;
  if (!ReadAreaFile(path, countryCode, file)) return;
  auto* root = new QTreeWidgetItem(TreeView1, QStringList(Q(file.country)));
  root->setData(0, kValueRole, static_cast<uint32_t>(countryCode));
  QTreeWidgetItem* region = nullptr;
  for (const TAreaEntry& entry : file.entries) {
    auto* item = new QTreeWidgetItem(QStringList(Q(entry.name)));
    item->setData(0, kValueRole, entry.value);
    if (entry.region) {
      root->addChild(item);
      region = item;
    } else {
      (region ? region : root)->addChild(item);
    }
  }
  if (expand) root->setExpanded(true);
}

// Shows just "<country>.cod" when that file exists and `all` is false, otherwise each usable file
// of the folder. The single-country form does not look at files such as "7-2.cod"; the "*" button
// brings those in.
void TRegionBox::LoadAreaTree(bool all) {
  TreeView1->setUpdatesEnabled(false);
  // Override cursors are stacked, so this must stay paired with the restore at the end; an early
  // return between them would leave the wait cursor on.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  TreeView1->clear();
  // The hits are positions in the tree just emptied and would point at other nodes of the new one.
  lbxSearch->clear();
  namespace fs = std::filesystem;
  const int32_t country = startCountry_;
  const std::string only = areasFolder_ + std::to_string(country) + ".cod";
  std::error_code error;
  if (!all && country != 0 && fs::is_regular_file(only, error)) {
    LoadCodFile(only, country, true);
  } else {
    struct Found {
      std::string name;
      std::string path;
    };
    std::vector<Found> found;
    // The error_code forms do not throw: a folder that cannot be opened leaves the tree empty.
    for (fs::directory_iterator it(areasFolder_, error), end; !error && it != end; it.increment(error)) {
      if (!it->is_regular_file(error) || !SameText(it->path().extension().string(), ".cod")) continue;
      std::ifstream in(it->path(), std::ios::binary);
      std::string first;
      // Only the country name is read here, for sorting; LoadCodFile reads the file again in full.
      // A file with an empty first line is left out.
      if (!in || !std::getline(in, first)) continue;
      StripLineEnd(first);
      if (!first.empty()) found.push_back({platform::Cp1251ToUtf8(first), it->path().string()});
    }
    // Compared as QString because ignoring case in Cyrillic needs characters, not UTF-8 bytes.
    // Files with equal country names keep the order they were found in.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
      return Q(a.name).compare(Q(b.name), Qt::CaseInsensitive) < 0;
    });
    for (const Found& f : found) LoadCodFile(f.path, CountryCodeFromFileName(f.path), found.size() == 1);
  }
  QApplication::restoreOverrideCursor();
  TreeView1->setUpdatesEnabled(true);
}

void TRegionBox::TreeView1Click() {
  QTreeWidgetItem* selected = TreeView1->currentItem();
  if (!selected) return;
  const uint32_t v = ValueOf(selected);
  // Still holds kLeadingZero, so the caller of Area() gets that bit along with the number.
  area_ = v & ~kAreaNodeBit;
  QString code = (v & kLeadingZero) ? "0" : "";
  QTreeWidgetItem* countryNode = selected;
  // A place is at most two steps below its country: from the place to its region, then to the
  // country node, which lacks the area bit.
  if (IsArea(v)) {
    countryNode = selected->parent();
    if (countryNode && IsArea(ValueOf(countryNode))) countryNode = countryNode->parent();
  }
  if (!countryNode) return;
  hasCountry_ = true;
  country_ = static_cast<int32_t>(ValueOf(countryNode));
  code += QString::number(area_ & ~kLeadingZero);
  lbCountryVal->setText(countryNode->text(0));
  // The country node itself is recognised by its text. Until then area_ holds the country code,
  // hence the reset to 0 below. A place named exactly like its country also counts as the country
  // alone.
  if (selected->text(0) != countryNode->text(0)) {
    lbCityVal->setText(selected->text(0));
    lbCodeVal->setText(code);
  } else {
    lbCityVal->clear();
    lbCodeVal->clear();
    area_ = 0;
  }
}

// Each parent comes before its children, and collapsed branches are included.
std::vector<QTreeWidgetItem*> TRegionBox::TreeOrder() const {
  std::vector<QTreeWidgetItem*> order;
  for (QTreeWidgetItemIterator it(TreeView1); *it; ++it) order.push_back(*it);
  return order;
}

void TRegionBox::edSearchChange() {
  lbxSearch->clear();
  const QString text = edSearch->text().toUpper();
  // An empty text is contained in every name and would list the whole tree.
  if (text.isEmpty()) return;
  const std::vector<QTreeWidgetItem*> order = TreeOrder();
  for (size_t i = 0; i < order.size(); ++i) {
    if (!order[i]->text(0).toUpper().contains(text)) continue;
    auto* match = new QListWidgetItem(order[i]->text(0), lbxSearch);
    match->setData(Qt::UserRole, static_cast<int>(i));
  }
}

void TRegionBox::lbxSearchClick() {
  QListWidgetItem* match = lbxSearch->currentItem();
  if (!match) return;
  const std::vector<QTreeWidgetItem*> order = TreeOrder();
  const size_t index = static_cast<size_t>(match->data(Qt::UserRole).toInt());
  if (index >= order.size()) return;
  TreeView1->setCurrentItem(order[index]);
  // Selecting a new item already runs the handler through the signal; this call covers a hit that
  // is the current item already, where no signal comes.
  TreeView1Click();
}

}  // namespace kx
