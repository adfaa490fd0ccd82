// "Служебные папки" (shFol0): the folder of received messages and of documents to send, and the
// hand-over of received messages to the mail client (copied or moved, which of its profiles).
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>

#include "movrafax/settings/pages/settings_page.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace movrafax {

struct TServiceFolders {
  std::string RecPath;
  std::string SendPath;
  bool ToOutlook = false;
  bool NoManualRecToOutLook = true;
  int32_t ToOutLookOption = 0;  // 0 copy, any other value move
  std::string EMailProfileName;
};

TServiceFolders LoadServiceFolders();

class TPageServiceFolders : public TSettingsPage {
  Q_OBJECT

 public:
  explicit TPageServiceFolders(QWidget* parent);
  void DefNames() override;
  void LoadPage() override;
  bool SavePage(TSettingsBatch& batch) override;
  void PageSaved() override;
  void showEvent(QShowEvent* event) override;

  // The mail client's profiles into the profile box, once per opening.
  void FillCongigOutlook();
  void cbUseOutlookInClick();
  // The folder picker for the received (tag 0) or outgoing (tag 1) folder.
  void btnRecPathClick(int tag);

 private:
  // The folder of an edit as stored: empty stands for `standIn` of the data folder. Empty when
  // the folder does not exist (the user was told).
  static std::string CheckedFolder(const QLineEdit* edit, std::string_view standIn);

  TServiceFolders loaded_;
  // The folders as the checks at the save found them, for PageSaved.
  std::string savedRecPath_, savedSendPath_;
  bool MailProfilesFilled = false;
  QLineEdit* edRecPath = nullptr;
  QLineEdit* edSendPath = nullptr;
  QCheckBox* cbUseOutlookIn = nullptr;
  QCheckBox* cbNoManualRecToOutLook = nullptr;
  QRadioButton* rbCopyToOutlook = nullptr;
  QRadioButton* rbMoveToOutlook = nullptr;
  QComboBox* cbConfigOutlook = nullptr;
};

}  // namespace movrafax
