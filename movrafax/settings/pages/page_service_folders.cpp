/*
 * Fills the folder and mail settings page from the line block in memory and the settings file,
 * checks the entries and hands them to a settings batch. loaded_ is the baseline: LoadPage fills
 * it, SavePage passes its values beside the new ones, and PageSaved brings it and the line block
 * up to date once the batch is stored. Folders that passed the check travel between those two in
 * savedRecPath_ and savedSendPath_. The mail profile list is fetched separately, when the page is
 * shown.
 */
#include "movrafax/settings/pages/page_service_folders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <vector>

#include "client/common/lang_sections.h"
#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "client/common/window_helpers.h"
#include "movrafax/library_binding.h"
#include "movrafax/line_settings.h"
#include "movrafax/state_records.h"
#include "platform/paths/data_folders.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

constexpr int kMailProfiles = 64, kMailProfileChars = 256;

// The first column repeats the object names the constructor gives its controls; a control renamed
// there needs the same change here.
const TControlText kTexts[] = {
    {"lbRecPath", "Папка для принятых сообщений", "cpdRecDir", lsMovraFax},
    {"lbSendPath", "Папка для передаваемых документов", "cpdSendDir", lsMovraFax},
    {"gbOutlook", "Почтовый клиент", "cpdMailClient", lsMovraFax},
    {"cbUseOutlookIn", "Помещать принятые сообщения в папку \"Входящие\" почтового клиента", "cpdToOutlook", lsMovraFax},
    {"cbNoManualRecToOutLook", "кроме принятых в ручном режиме", "cpdNoManToOutlook", lsMovraFax},
    {"rbCopyToOutlook", "копировать", "cpdCopyToOutlook", lsMovraFax},
    {"rbMoveToOutlook", "перемещать", "cpdMoveToOutlook", lsMovraFax},
    {"lbConfigOutlook", "Профиль", "cpdConfig", lsMovraFax},
};

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// The two folders come from the line block in memory and the mail values from the settings file,
// so PageSaved has to write the folders back to the block, or the next load would show its old
// ones.
TServiceFolders LoadServiceFolders() {
  TServiceFolders v;
  v.RecPath = CurrentLineBlock.RecPath;
  v.SendPath = CurrentLineBlock.SendPath;
  const std::string receive = WT_ReceiveSection();
  v.ToOutlook = kx::ReadIniBool(receive, "ToOutLook", false);
  v.NoManualRecToOutLook = kx::ReadIniBool(receive, "NoManualRecToOutLook", true);
  v.ToOutLookOption = kx::ReadIniInteger(receive, "ToOutLookOption", 0);
  v.EMailProfileName = kx::ReadIniString("EMail", "EmailProfileName", "");
  return v;
}

TPageServiceFolders::TPageServiceFolders(QWidget* parent) : TSettingsPage("shFol0", parent) {
  auto* outer = new QVBoxLayout(this);
  const auto folderRow = [&](const char* label, const char* edit, const char* button, int tag) {
    Add<QLabel>(outer, label);
    auto* row = new QHBoxLayout;
    auto* field = new QLineEdit(this);
    field->setObjectName(edit);
    field->setMaxLength(kPathChars);
    auto* browse = new QToolButton(this);
    browse->setObjectName(button);
    browse->setText("...");
    row->addWidget(field, 1);
    row->addWidget(browse);
    outer->addLayout(row);
    // tag is taken by value because the click comes long after the constructor's locals are gone.
    connect(browse, &QToolButton::clicked, this, [this, tag] { btnRecPathClick(tag); });
    return field;
  };
  edRecPath = folderRow("lbRecPath", "edRecPath", "btnRecPath", 0);
  edSendPath = folderRow("lbSendPath", "edSendPath", "btnSendPath", 1);

  auto* mail = new QGroupBox(this);
  mail->setObjectName("gbOutlook");
  auto* inner = new QVBoxLayout(mail);
  cbUseOutlookIn = new QCheckBox(mail);
  cbUseOutlookIn->setObjectName("cbUseOutlookIn");
  cbNoManualRecToOutLook = new QCheckBox(mail);
  cbNoManualRecToOutLook->setObjectName("cbNoManualRecToOutLook");
  auto* how = new QHBoxLayout;
  rbCopyToOutlook = new QRadioButton(mail);
  rbCopyToOutlook->setObjectName("rbCopyToOutlook");
  rbMoveToOutlook = new QRadioButton(mail);
  rbMoveToOutlook->setObjectName("rbMoveToOutlook");
  how->addWidget(rbCopyToOutlook);
  how->addWidget(rbMoveToOutlook);
  how->addStretch(1);
  auto* profile = new QHBoxLayout;
  auto* lbConfigOutlook = new QLabel(mail);
  lbConfigOutlook->setObjectName("lbConfigOutlook");
  cbConfigOutlook = new QComboBox(mail);
  cbConfigOutlook->setObjectName("cbConfigOutlook");
  // Editable, so the stored profile name can be shown before the list is fetched and when no list
  // can be had.
  cbConfigOutlook->setEditable(true);
  lbConfigOutlook->setBuddy(cbConfigOutlook);
  profile->addWidget(lbConfigOutlook);
  profile->addWidget(cbConfigOutlook, 1);
  inner->addWidget(cbUseOutlookIn);
  inner->addWidget(cbNoManualRecToOutLook);
  inner->addLayout(how);
  inner->addLayout(profile);
  outer->addWidget(mail);
  outer->addStretch(1);

  connect(cbUseOutlookIn, &QCheckBox::toggled, this, &TPageServiceFolders::cbUseOutlookInClick);
}

void TPageServiceFolders::DefNames() { ApplyTexts(kTexts); }

void TPageServiceFolders::LoadPage() {
  loaded_ = LoadServiceFolders();
  const TServiceFolders& v = loaded_;
  edRecPath->setText(Q(v.RecPath));
  edSendPath->setText(Q(v.SendPath));
  cbUseOutlookIn->setChecked(v.ToOutlook);
  cbNoManualRecToOutLook->setChecked(v.NoManualRecToOutLook);
  (v.ToOutLookOption != 0 ? rbMoveToOutlook : rbCopyToOutlook)->setChecked(true);
  // Clearing the flag makes the next showEvent fetch the profiles again; until then the box holds
  // just the stored name.
  MailProfilesFilled = false;
  cbConfigOutlook->clear();
  cbConfigOutlook->setEditText(Q(v.EMailProfileName));
  // Needed besides the toggled signal, which fires only when the check mark changes: a stored
  // false on a box still unchecked would leave the three dependent controls enabled.
  cbUseOutlookInClick();
}

void TPageServiceFolders::showEvent(QShowEvent* event) {
  TSettingsPage::showEvent(event);
  if (!MailProfilesFilled) FillCongigOutlook();
}

void TPageServiceFolders::FillCongigOutlook() {
  try {
    // Without the library call the flag stays false, so the next show tries again, and the name in
    // the box is left alone.
    if (!Core.GetMapiProfiles) return;
    std::vector<char> names(size_t{kMailProfiles} * kMailProfileChars, '\0');
    // A negative count becomes 0 and one above 64 becomes 64, so the loop stays inside the buffer.
    const int count = std::clamp(Core.GetMapiProfiles(kMailProfiles, names.data()), 0, kMailProfiles);
    // The first item added to an empty box becomes current and replaces the edit text, so the name
    // is kept here and put back after the loop.
    const QString chosen = cbConfigOutlook->currentText();
    cbConfigOutlook->clear();
    for (int i = 0; i < count; ++i) {
      const char* name = names.data() + size_t(i) * kMailProfileChars;
      // strnlen stops at 256, so a name that fills its slot with no closing zero does not run into
      // the next one.
      cbConfigOutlook->addItem(QString::fromUtf8(name, static_cast<int>(strnlen(name, kMailProfileChars))));
    }
    cbConfigOutlook->setEditText(chosen);
    MailProfilesFilled = true;
  } catch (const std::exception& error) {
    ShowPageError("FillCongigOutlook", error.what());
  }
}

void TPageServiceFolders::cbUseOutlookInClick() {
  const bool on = cbUseOutlookIn->isChecked();
  // The profile box is not in this list: it stays editable with the hand-over off, and SavePage
  // stores its name either way.
  for (QWidget* w : std::initializer_list<QWidget*>{cbNoManualRecToOutLook, rbCopyToOutlook, rbMoveToOutlook}) w->setEnabled(on);
}

void TPageServiceFolders::btnRecPathClick(int tag) {
  QLineEdit* edit = tag == 0 ? edRecPath : edSendPath;
  std::string folder;
  if (kx::BrowseForFolder(this, edit->text().toStdString(), folder)) edit->setText(Q(folder));
}

std::string TPageServiceFolders::CheckedFolder(const QLineEdit* edit, std::string_view standIn) {
  std::string folder = edit->text().trimmed().toStdString();
  if (folder.empty()) folder = platform::SubfolderPath(kx::DataPath, standIn);
  if (!WT_CheckDir(folder, 1)) return {};
  return folder.substr(0, kPathChars);
}

bool TPageServiceFolders::SavePage(TSettingsBatch& batch) {
  // A folder that does not exist is said and stays as stored; the other values go on.
  savedRecPath_ = CheckedFolder(edRecPath, platform::kInFolderName);
  savedSendPath_ = CheckedFolder(edSendPath, platform::kOutFolderName);
  if (!savedRecPath_.empty()) batch.Text(WT_ReceiveSection(), "RecPath", loaded_.RecPath, savedRecPath_);
  if (!savedSendPath_.empty()) batch.Text("Send", "SendPath", loaded_.SendPath, savedSendPath_);
  const std::string receive = WT_ReceiveSection();
  batch.Bool(receive, "ToOutLook", loaded_.ToOutlook, cbUseOutlookIn->isChecked());
  batch.Bool(receive, "NoManualRecToOutLook", loaded_.NoManualRecToOutLook, cbNoManualRecToOutLook->isChecked());
  // Stored 2 with move still chosen: option is 1, the stored side also reduces to 1, and 2 is
  // passed on. Switching to copy passes 0, and going from 0 to move passes 1.
  const int32_t option = rbMoveToOutlook->isChecked() ? 1 : 0;
  // A move stored as another nonzero value stays as it is.
  batch.Int(receive, "ToOutLookOption", loaded_.ToOutLookOption,
            option == (loaded_.ToOutLookOption != 0 ? 1 : 0) ? loaded_.ToOutLookOption : option);
  batch.Text("EMail", "EmailProfileName", loaded_.EMailProfileName, cbConfigOutlook->currentText().trimmed().toStdString());
  return true;
}

// The edits are refilled from loaded_, so a rejected folder gives way to the stored one and an
// emptied field shows the default folder now in use.
void TPageServiceFolders::PageSaved() {
  if (!savedRecPath_.empty()) CurrentLineBlock.RecPath = loaded_.RecPath = savedRecPath_;
  if (!savedSendPath_.empty()) CurrentLineBlock.SendPath = loaded_.SendPath = savedSendPath_;
  edRecPath->setText(Q(loaded_.RecPath));
  edSendPath->setText(Q(loaded_.SendPath));
  loaded_.ToOutlook = cbUseOutlookIn->isChecked();
  loaded_.NoManualRecToOutLook = cbNoManualRecToOutLook->isChecked();
  // Same rule as in SavePage: a stored 2 stays 2 while move is chosen, so the baseline keeps
  // matching the file.
  if (rbMoveToOutlook->isChecked() != (loaded_.ToOutLookOption != 0)) loaded_.ToOutLookOption = rbMoveToOutlook->isChecked() ? 1 : 0;
  loaded_.EMailProfileName = cbConfigOutlook->currentText().trimmed().toStdString();
}

}  // namespace movrafax
