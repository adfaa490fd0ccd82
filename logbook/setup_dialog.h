// TSetupDialog: the settings of a journal. This form holds the journal's name (edJournalName);
// the journal's filter, columns and colours keep what the settings hold.
#pragma once

#include <QDialog>

#include <string>

class QLineEdit;
class QPushButton;

namespace logbook {

class TSetupDialog : public QDialog {
 public:
  TSetupDialog(QWidget* parent, const std::string& journalName, bool createMode);
  std::string JournalName() const;

 private:
  QLineEdit* edJournalName = nullptr;
  QPushButton* bbOk = nullptr;
  QPushButton* bbCancel = nullptr;
};

}  // namespace logbook
