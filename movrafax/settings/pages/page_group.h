// A group of the settings dialog's own pages (the modem, fax and dialling pages and the default
// job page): plain pages at the end of the dialog's stack whose values are fields of
// TModemFaxSettings. The dialog reads and stores those values in one cycle; the group builds its
// pages, names its controls, puts its fields in and takes them out, and holds its handlers.
#pragma once

#include <QObject>
#include <QString>

#include <initializer_list>
#include <span>
#include <vector>

#include "movrafax/settings/modem_fax_settings.h"
#include "movrafax/settings/param_texts.h"

class QComboBox;
class QGroupBox;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QVBoxLayout;
class QWidget;

namespace movrafax {

class TPageGroup : public QObject {
 public:
  explicit TPageGroup(QStackedWidget* stack) : stack_(stack) {}

 protected:
  // A page `name` at the end of the dialog's stack.
  QWidget* AddPage(const char* name);

  template <typename T>
  static T* Add(QWidget* parent, QVBoxLayout* layout, const char* name) {
    auto* control = new T(parent);
    control->setObjectName(name);
    Place(layout, control);
    return control;
  }
  // A spin or combo box with its caption label "lb_<name>" before it.
  static QSpinBox* AddSpin(QVBoxLayout* layout, const char* name, int min, int max, int step = 1);
  static QComboBox* AddCombo(QVBoxLayout* layout, const char* name);
  // A sub-page `name` at the end of `tabs` under the tab text `tab`; its column of controls.
  static QVBoxLayout* AddSheet(QTabWidget* tabs, const char* name, const QString& tab = QString());
  // A group box `name` of `count` radio buttons "<name>_<i>".
  static QGroupBox* RadioGroup(QWidget* parent, QVBoxLayout* layout, const char* name,
                               std::vector<QRadioButton*>& items, int count);
  // The ticked button's index, 0 with none ticked.
  static int CheckedIndex(const std::vector<QRadioButton*>& items);
  // The list's items in the program's language, the choice kept.
  static void RenameItems(QComboBox* box, std::initializer_list<QString> items);
  // The list's items as texts with their codes as data.
  static void FillCodes(QComboBox* box, const std::vector<TCodeItem>& items);

  // Captions by object name to the controls of the dialog's pages.
  void ApplyTexts(std::span<const TControlText> texts) const;

  QStackedWidget* stack_;

 private:
  static void Place(QVBoxLayout* layout, QWidget* control);
};

}  // namespace movrafax
