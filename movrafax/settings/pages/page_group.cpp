/*
 * Builds the plain pages, tab sheets and controls that derived groups put into the dialog's stack.
 * Widgets created here get their object names at once, because ApplyTexts later matches captions
 * to them by name. Qt parents own them, so callers keep plain pointers and delete nothing.
 */
#include "movrafax/settings/pages/page_group.h"

#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include "movrafax/settings/pages/settings_page.h"

namespace movrafax {

QWidget* TPageGroup::AddPage(const char* name) {
  auto* page = new QWidget(stack_);
  page->setObjectName(name);
  stack_->addWidget(page);
  return page;
}

// Add is a template in a header that only forward-declares QVBoxLayout, so this call has to stand
// where the class is complete.
void TPageGroup::Place(QVBoxLayout* layout, QWidget* control) { layout->addWidget(control); }

QSpinBox* TPageGroup::AddSpin(QVBoxLayout* layout, const char* name, int min, int max, int step) {
  return AddSpinRow(layout, layout->parentWidget(), name, min, max, step);
}

QComboBox* TPageGroup::AddCombo(QVBoxLayout* layout, const char* name) {
  return AddComboRow(layout, layout->parentWidget(), name);
}

QVBoxLayout* TPageGroup::AddSheet(QTabWidget* tabs, const char* name, const QString& tab) {
  auto* sheet = new QWidget(tabs);
  sheet->setObjectName(name);
  auto* layout = new QVBoxLayout(sheet);
  tabs->addTab(sheet, tab);
  return layout;
}

// Buttons are appended to items, which is not cleared: pass it empty, or CheckedIndex no longer
// matches the number in the button's name.
QGroupBox* TPageGroup::RadioGroup(QWidget* parent, QVBoxLayout* layout, const char* name,
                                  std::vector<QRadioButton*>& items, int count) {
  auto* group = new QGroupBox(parent);
  group->setObjectName(name);
  auto* inner = new QVBoxLayout(group);
  for (int i = 0; i < count; ++i) {
    auto* radio = new QRadioButton(group);
    radio->setObjectName(QString("%1_%2").arg(name).arg(i));
    inner->addWidget(radio);
    items.push_back(radio);
  }
  layout->addWidget(group);
  return group;
}

int TPageGroup::CheckedIndex(const std::vector<QRadioButton*>& items) {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i]->isChecked()) return static_cast<int>(i);
  return 0;
}

void TPageGroup::RenameItems(QComboBox* box, std::initializer_list<QString> items) {
  const int chosen = box->currentIndex();
  // Clearing resets the current index and drops the items' data, so the index is read beforehand;
  // a list that carries codes needs FillCodes instead.
  box->clear();
  for (const QString& item : items) box->addItem(item);
  box->setCurrentIndex(chosen);
}

void TPageGroup::FillCodes(QComboBox* box, const std::vector<TCodeItem>& items) {
  box->clear();
  for (const TCodeItem& item : items) box->addItem(QString::fromStdString(item.text), item.code);
}

void TPageGroup::ApplyTexts(std::span<const TControlText> texts) const { ApplyControlTexts(stack_, texts); }

}  // namespace movrafax
