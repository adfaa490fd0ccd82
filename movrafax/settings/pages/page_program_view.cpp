/*
 * Shows and edits how the program looks, working on three stores: the controls, the values
 * remembered at load, and the live Settings. LoadPage fills the controls and remembers what it
 * read; SavePage queues the difference between the two in the batch; PageSaved then copies the
 * stored values into Settings and makes them the new baseline. The background colour takes another
 * path: a pick reaches Settings.FormColor at once, and PageCancelled puts the loaded colour back.
 * LoadPage has to run before the others, because they compare against what it remembered.
 */
#include "movrafax/settings/pages/page_program_view.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "client/common/lang_sections.h"
#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "client/common/text_utils.h"
#include "movrafax/language_switch.h"
#include "movrafax/line_helpers.h"
#include "movrafax/program_settings.h"
#include "movrafax/state_records.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

// Names in the first column such as gbBkColor and bbReset match object names set in the
// constructor, so a rename has to be made in both places.
const TControlText kTexts[] = {
    {"cbHint", "Включать подсказки", "cpdHintPause", lsMovraFax},
    {"lb_seHintPauseTime", "Задержка появления подсказки, мс", "cpdHintPause1", lsMovraFax},
    {"cbSortUserFolders", "Сортировать папки пользователя по имени", "cpdSortUserFol", lsMovraFax},
    {"cbUseGradient", "Градиентный фон главного окна", "cpdUseGrad", lsMovraFax},
    {"lbLang", "Язык интерфейса", "cpdLanguage", lsMovraFax},
    {"gbBkColor", "Цвет фона", "cBkColor", lsCommon},
    {"bbColorEdit", "Изменить", "cbbEdit", lsCommon},
    {"bbReset", "Сброс", "cReset", lsCommon},
    {"lb_cbSkinPath", "Скин", "cpdSkinPath", lsMovraFax},
};

// Windows colour values (0x00BBGGRR), as the suite's programs exchange them.
int32_t ColorRef(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }
// The exact reverse of ColorRef for 24-bit colours: red 255, green 128, blue 0 packs to
// 0x000080FF, and the low byte 0xFF comes back as red. Bits above the third byte are ignored.
QColor FromColorRef(int32_t v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }

// A click on the colour box opens the colour dialog as "Изменить" does.
class TClickFilter : public QObject {
 public:
  TClickFilter(QObject* parent, std::function<void()> click) : QObject(parent), click_(std::move(click)) {}
  // Any mouse button's release counts as a click. Returning false lets the frame go on to handle
  // the event itself.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease) click_();
    return false;
  }

 private:
  std::function<void()> click_;
};

// Removes all slashes at the end, so "a/b//" becomes "a/b" and a path of slashes alone becomes
// empty. GetSkinsList needs this to compare the remainder of the path with a bare folder name.
std::string WithoutTrailingSlash(std::string path) {
  while (!path.empty() && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace


TPageProgramView::TPageProgramView(QWidget* parent) : TSettingsPage("shMisc0", parent) {
  auto* outer = new QVBoxLayout(this);
  cbHint = Add<QCheckBox>(outer, "cbHint");
  // The spin box holds 0 to 30000, so kHintsOff can't be shown in it; the check box carries the
  // "off" state instead.
  seHintPauseTime = AddSpin(outer, "seHintPauseTime", 0, 30000, 100);
  cbSortUserFolders = Add<QCheckBox>(outer, "cbSortUserFolders");
  cbUseGradient = Add<QCheckBox>(outer, "cbUseGradient");
  auto* language = new QHBoxLayout;
  lbLang = new QLabel(this);
  lbLang->setObjectName("lbLang");
  cbLang = new QComboBox(this);
  cbLang->setObjectName("cbLang");
  lbLang->setBuddy(cbLang);
  language->addWidget(lbLang);
  language->addWidget(cbLang);
  language->addStretch(1);
  outer->addLayout(language);
  auto* colour = new QGroupBox(this);
  colour->setObjectName("gbBkColor");
  auto* colourRow = new QHBoxLayout(colour);
  PaintBox3 = new QFrame(colour);
  PaintBox3->setObjectName("PaintBox3");
  PaintBox3->setFrameShape(QFrame::Box);
  PaintBox3->setFixedSize(64, 32);
  // Without the auto-filled background the frame would not paint the Window colour that
  // PaintColorBox puts in its palette.
  PaintBox3->setAutoFillBackground(true);
  PaintBox3->setCursor(Qt::PointingHandCursor);
  // The frame is the filter's parent and deletes it, so the filter needs no pointer kept here.
  PaintBox3->installEventFilter(new TClickFilter(PaintBox3, [this] { bbColorEditClick(); }));
  bbColorEdit = new QPushButton(colour);
  bbColorEdit->setObjectName("bbColorEdit");
  bbReset = new QPushButton(colour);
  bbReset->setObjectName("bbReset");
  colourRow->addWidget(PaintBox3);
  colourRow->addWidget(bbColorEdit);
  colourRow->addWidget(bbReset);
  colourRow->addStretch(1);
  outer->addWidget(colour);
  cbSkinPath = AddCombo(outer, "cbSkinPath");
  outer->addStretch(1);
  connect(bbColorEdit, &QPushButton::clicked, this, &TPageProgramView::bbColorEditClick);
  connect(bbReset, &QPushButton::clicked, this, &TPageProgramView::bbResetClick);
}

// The one route by which this page changes the colour: the dialog, the reset and the cancel all
// come through here, so the model, the sample box and the FormColorShown listener stay in step.
// The listener may be unset.
void TPageProgramView::SetFormColor(int32_t color) {
  Settings.FormColor = color;
  PaintColorBox();
  if (FormColorShown) FormColorShown(color);
}

// Reads the colour from Settings, not from an argument, so Settings.FormColor must be assigned
// before the call.
void TPageProgramView::PaintColorBox() {
  QPalette palette = PaintBox3->palette();
  palette.setColor(QPalette::Window, FromColorRef(Settings.FormColor));
  PaintBox3->setPalette(palette);
  PaintBox3->update();
}

void TPageProgramView::bbColorEditClick() {
  QColorDialog dialog(FromColorRef(Settings.FormColor), this);
  dialog.setObjectName("ColorDialog1");
  // Leaving the dialog without accepting keeps the present colour, and no listener is called.
  if (dialog.exec() != QDialog::Accepted) return;
  SetFormColor(ColorRef(dialog.selectedColor()));
}

void TPageProgramView::bbResetClick() {
  const TRgb skin = WT_GetSkinColor();
  SetFormColor(ColorRef(QColor(skin.r, skin.g, skin.b)));
}

void TPageProgramView::GetSkinsList() {
  try {
    cbSkinPath->clear();
    std::vector<std::string> names;
    std::error_code error;
    // With an error code passed in, a Skins folder that can't be opened gives an empty range, not
    // an exception, and the box is left empty. A failure while stepping through the entries can
    // still throw, which is why the whole body sits in a try block.
    for (const auto& entry : std::filesystem::directory_iterator(kx::DataPath + "Skins", error))
      if (entry.is_directory(error)) names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted to give the box a stable
    // one.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) cbSkinPath->addItem(QString::fromStdString(name));
    const std::string current = WithoutTrailingSlash(MainWorkBlock.SkinFolder);
    const std::string skins = kx::DataPath + "Skins/";
    // The skin in use is selected when its path lies below Skins/: with "<data>Skins/Blue/" the
    // slash is dropped, the prefix is cut off and "Blue" is looked up. The strict size test
    // rejects the Skins folder itself. A skin kept elsewhere, or one not in the list, leaves
    // nothing selected, and ChosenSkinFolder then returns an empty string.
    if (current.size() > skins.size() && kx::SameText(current.substr(0, skins.size()), skins))
      cbSkinPath->setCurrentIndex(cbSkinPath->findText(QString::fromStdString(current.substr(skins.size())), Qt::MatchFixedString));
    else
      cbSkinPath->setCurrentIndex(-1);
  } catch (const std::exception& error) {
    ShowPageError("GetSkinsList", error.what());
  }
}

// The colour is the one setting here that is live before a save, so it is the one to undo. The
// comparison avoids a needless repaint and notification.
void TPageProgramView::PageCancelled() {
  if (Settings.FormColor != loadedColor_) SetFormColor(loadedColor_);
}

std::string TPageProgramView::ChosenSkinFolder() const {
  if (cbSkinPath->currentIndex() < 0) return "";
  return kx::DataPath + "Skins/" + cbSkinPath->currentText().toStdString() + "/";
}

void TPageProgramView::DefNames() { ApplyTexts(kTexts); }

void TPageProgramView::LoadPage() {
  loaded_.HintPauseTime = Settings.HintPauseTime;
  loaded_.OldHintPauseTime = kx::ReadIniInteger("History", "OldHintPauseTime", 600);
  loaded_.SortUserFolders = Settings.SortUserFolders;
  loaded_.UseGradient = Settings.UseGradient;
  // The stored pause doubles as the on/off switch. When hints are off the spin box shows
  // OldHintPauseTime, so the user's last delay isn't lost behind kHintsOff.
  const bool on = loaded_.HintPauseTime != kHintsOff;
  cbHint->setChecked(on);
  seHintPauseTime->setValue(on ? loaded_.HintPauseTime : loaded_.OldHintPauseTime);
  cbSortUserFolders->setChecked(loaded_.SortUserFolders);
  cbUseGradient->setChecked(loaded_.UseGradient);
  // Hiding the box here is also the flag that ChooseOtherLanguage and LanguageChosen test with
  // isHidden().
  const bool offered = LanguageFilesAtStart();
  lbLang->setVisible(offered);
  cbLang->setVisible(offered);
  if (offered) FillLangBox();
  loadedColor_ = Settings.FormColor;
  PaintColorBox();
  GetSkinsList();
  // Must follow GetSkinsList, since the folder is derived from the box's current entry.
  loadedSkinFolder_ = ChosenSkinFolder();
}

void TPageProgramView::FillLangBox() {
  try {
    cbLang->clear();
    for (const std::string& name : LanguageChoices(kx::DataPath)) cbLang->addItem(QString::fromStdString(name));
    const int index = cbLang->findText(QString::fromStdString(kx::LanguageName), Qt::MatchFixedString);
    // findText gives -1 when the language in use isn't listed; the first entry is taken then.
    cbLang->setCurrentIndex(std::max(index, 0));
  } catch (const std::exception& error) {
    ShowPageError("FillLangBox", error.what());
  }
}

bool TPageProgramView::ChooseOtherLanguage() {
  // isHidden() reports the explicit hiding done in LoadPage. isVisible() would also be false
  // whenever the page itself isn't on screen.
  if (cbLang->isHidden()) return false;
  const QString target = kx::SameText(cbLang->currentText().toStdString(), "Russian") ? "english" : "Russian";
  const int index = cbLang->findText(target, Qt::MatchFixedString);
  if (index < 0) return false;
  cbLang->setCurrentIndex(index);
  return true;
}

// Compares with the global language name, so the answer turns false as soon as PageSaved has
// assigned that name.
bool TPageProgramView::LanguageChosen() const {
  return !cbLang->isHidden() && cbLang->currentIndex() >= 0 &&
         !kx::SameText(cbLang->currentText().toStdString(), kx::LanguageName);
}

TProgramView TPageProgramView::ControlValues() const {
  // Starts from the loaded values so that OldHintPauseTime survives while hints are on. Unticking
  // the box with 900 in the spin box gives OldHintPauseTime 900 and HintPauseTime kHintsOff; the
  // next load shows 900 again, unticked.
  TProgramView v = loaded_;
  if (cbHint->isChecked()) {
    v.HintPauseTime = seHintPauseTime->value();
  } else {
    v.OldHintPauseTime = seHintPauseTime->value();
    v.HintPauseTime = kHintsOff;
  }
  v.SortUserFolders = cbSortUserFolders->isChecked();
  v.UseGradient = cbUseGradient->isChecked();
  return v;
}

bool TPageProgramView::SavePage(TSettingsBatch& batch) {
  const TProgramView v = ControlValues();
  batch.Int("History", "OldHintPauseTime", loaded_.OldHintPauseTime, v.OldHintPauseTime);
  batch.Int("History", "HintPauseTime", loaded_.HintPauseTime, v.HintPauseTime);
  batch.Bool("History", "SortUserFolders", loaded_.SortUserFolders, v.SortUserFolders);
  batch.Bool("History", "UseGradient", loaded_.UseGradient, v.UseGradient);
  if (LanguageChosen()) batch.Text("User", "Language", kx::LanguageName, cbLang->currentText().toStdString());
  // Another skin with its file: the main window loads it after the save.
  const std::string skin = ChosenSkinFolder();
  std::error_code error;
  // A skin is queued when one is selected, it differs from the one loaded, and its kxskin.ini
  // exists. A failed file check counts as "not there", so the stored path is left alone.
  if (!skin.empty() && skin != loadedSkinFolder_ && std::filesystem::is_regular_file(skin + "kxskin.ini", error))
    batch.Always("History", "SkinPath", skin);
  return true;
}

void TPageProgramView::PageSaved() {
  // From here on a further save compares with these values, and a cancel returns to the colour
  // remembered below.
  loaded_ = ControlValues();
  // The main program writes these from its model.
  Settings.HintPauseTime = loaded_.HintPauseTime;
  Settings.SortUserFolders = loaded_.SortUserFolders;
  Settings.UseGradient = loaded_.UseGradient;
  loadedSkinFolder_ = ChosenSkinFolder();
  loadedColor_ = Settings.FormColor;
  if (LanguageChosen()) {
    kx::LanguageName = cbLang->currentText().toStdString();
    // Raised just when the language really changed; the test above must come before the
    // assignment, which makes both names equal.
    LanguageSwitched = true;
  }
}

}  // namespace movrafax
