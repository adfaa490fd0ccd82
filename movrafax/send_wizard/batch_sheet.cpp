/*
 * Lets the user put together a batch, order it, name it and have it written. The entries are held
 * twice, as full paths or tones in entries_ and as shown text in the list box, and row n of one
 * must stay entry n of the other. After a change the handlers end in UpdateBatchButtons, which
 * derives the batch's kind from the entries, shows the controls that suit it, proposes a name and
 * tells the owner through OnChanged. WriteBatchFile comes last and returns the path of the
 * finished file, or an empty string when there is none.
 */
#include "movrafax/send_wizard/batch_sheet.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "client/common/abonent_names.h"
#include "client/common/file_kinds.h"
#include "client/common/lang_qt.h"
#include "client/common/message_dialogs.h"
#include "client/common/message_files.h"
#include "client/common/paths.h"
#include "client/common/wave_threads.h"
#include "movrafax/send_wizard/batch_model.h"
#include "movrafax/state_records.h"

namespace movrafax {

using kx::lsMovraFax;

namespace {

constexpr int kOpenAny = 0, kOpenFax = 2, kOpenVoice = 5;

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// The widgets get their texts later from SetLanguageTexts. The chooser is the owner's file dialog;
// it may be empty, and adding a file then does nothing.
TBatchSheet::TBatchSheet(TChooser chooser, QWidget* parent) : QWidget(parent), chooser_(std::move(chooser)) {
  setObjectName("BatchSheet");
  auto button = [this](const char* name, QStyle::StandardPixmap icon) {
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setIcon(style()->standardIcon(icon));
    return b;
  };
  lbBatch = new QLabel(this);
  lbBatch->setObjectName("lbBatch");
  lbxBatch = new QListWidget(this);
  lbxBatch->setObjectName("lbxBatch");
  bbAddBatch = button("bbAddBatch", QStyle::SP_FileDialogNewFolder);
  bbRemoveBatch = button("bbRemoveBatch", QStyle::SP_TrashIcon);
  bbUp = button("bbUp", QStyle::SP_ArrowUp);
  bbDown = button("bbDown", QStyle::SP_ArrowDown);
  bbPlay = button("bbPlay", QStyle::SP_MediaPlay);
  bbStop = button("bbStop", QStyle::SP_MediaStop);
  lbTone = new QLabel(this);
  lbTone->setObjectName("lbTone");
  edTone = new QLineEdit(this);
  edTone->setObjectName("edTone");
  // Letters A to D are tone keys too, and commas are accepted between the digits. The field owns
  // its validator.
  edTone->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9*#A-Da-d,]*"), edTone));
  bbAddTone = button("bbAddTone", QStyle::SP_DialogApplyButton);
  lbBatchName = new QLabel(this);
  lbBatchName->setObjectName("lbBatchName");
  edBatchName = new QLineEdit(this);
  edBatchName->setObjectName("edBatchName");
  // The refused characters, typed or pasted.
  edBatchName->setValidator(new QRegularExpressionValidator(QRegularExpression("[^\"'*,/;<>?\\\\|]*"), edBatchName));
  auto* tools = new QVBoxLayout;
  for (QToolButton* b : {bbAddBatch, bbRemoveBatch, bbUp, bbDown, bbPlay, bbStop}) tools->addWidget(b);
  tools->addStretch(1);
  Panel4 = new QFrame(this);
  Panel4->setObjectName("Panel4");
  // The frame is left empty here; only its place and least width are set.
  Panel4->setMinimumWidth(190);
  Image1 = new QLabel(this);
  Image1->setObjectName("Image1");
  Image1->setPixmap(style()->standardIcon(QStyle::SP_FileIcon).pixmap(16, 16));
  Image2 = new QLabel(this);
  Image2->setObjectName("Image2");
  Image2->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(16, 16));
  cb4to1 = new QCheckBox("4 -> 1", this);
  cb4to1->setObjectName("cb4to1");
  auto* grid = new QGridLayout(this);
  grid->addWidget(lbBatch, 0, 0, 1, 2);
  grid->addWidget(lbxBatch, 1, 0);
  grid->addLayout(tools, 1, 1);
  auto* previewColumn = new QVBoxLayout;
  previewColumn->addWidget(Panel4, 1);
  auto* pictures = new QHBoxLayout;
  pictures->addWidget(Image1);
  pictures->addWidget(Image2);
  pictures->addStretch(1);
  pictures->addWidget(cb4to1);
  previewColumn->addLayout(pictures);
  // The preview column spans all four grid rows on the right, while the tone and name rows below
  // take only the two left columns.
  grid->addLayout(previewColumn, 0, 2, 4, 1);
  grid->setColumnStretch(0, 3);
  grid->setColumnStretch(2, 2);
  auto* toneRow = new QHBoxLayout;
  toneRow->addWidget(lbTone);
  toneRow->addWidget(edTone, 1);
  toneRow->addWidget(bbAddTone);
  grid->addLayout(toneRow, 2, 0, 1, 2);
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(lbBatchName);
  nameRow->addWidget(edBatchName, 1);
  grid->addLayout(nameRow, 3, 0, 1, 2);
  connect(bbAddBatch, &QToolButton::clicked, this, &TBatchSheet::bbAddBatchClick);
  connect(bbRemoveBatch, &QToolButton::clicked, this, &TBatchSheet::bbRemoveBatchClick);
  connect(bbUp, &QToolButton::clicked, this, &TBatchSheet::bbUpClick);
  connect(bbDown, &QToolButton::clicked, this, &TBatchSheet::bbDownClick);
  connect(bbAddTone, &QToolButton::clicked, this, &TBatchSheet::bbAddToneClick);
  connect(bbPlay, &QToolButton::clicked, this, &TBatchSheet::bbPlayClick);
  connect(bbStop, &QToolButton::clicked, this, [] { kx::StopWave(); });
  connect(edTone, &QLineEdit::textChanged, this, [this] { bbAddTone->setEnabled(!edTone->text().isEmpty()); });
  // The slot ignores the row it is sent and reads the list's current one, so selecting from code
  // refreshes the buttons just as a click does.
  connect(lbxBatch, &QListWidget::currentRowChanged, this, &TBatchSheet::UpdateBatchButtons);
  // The field starts empty and has not sent textChanged yet, so the starting state is set by hand.
  bbAddTone->setEnabled(false);
}

void TBatchSheet::SetLanguageTexts() {
  lbBatch->setText(kx::LangText("Состав пакета", "lbBatch", lsMovraFax));
  lbTone->setText(kx::LangText("Тональный набор", "lbTone", lsMovraFax));
  lbBatchName->setText(kx::LangText("Имя пакета", "lbBatchName", lsMovraFax));
  bbAddBatch->setToolTip(kx::LangText("Добавить", "cAdd", kx::lsCommon));
  bbRemoveBatch->setToolTip(kx::LangText("Удалить", "cDelete", kx::lsCommon));
}

// Empty when nothing is selected and also for a tone, so a result that is not empty is an entry
// meant as a file.
std::string TBatchSheet::SelectedFile() const {
  const int row = lbxBatch->currentRow();
  if (row < 0 || row >= static_cast<int>(entries_.size())) return {};
  const std::string& entry = entries_[static_cast<size_t>(row)];
  return entry.starts_with(kToneEntry) ? std::string() : entry;
}

// Falls back to the data folder when the line has no send folder. The trailing separator matters,
// as the result is compared with the folder part of file paths.
std::string TBatchSheet::SendPath() const {
  return kx::IncludeTrailingBackslash(CurrentLineBlock.SendPath.empty() ? kx::DataPath : CurrentLineBlock.SendPath);
}

bool TBatchSheet::IsVoice() const { return IsVoiceBatch(entries_); }

// The two lists are extended together here. `shown` may be shorter than `entry`, so anything that
// needs the path must read entries_, not the list box.
void TBatchSheet::Append(const std::string& entry, const std::string& shown) {
  entries_.push_back(entry);
  lbxBatch->addItem(Q(shown));
}

// Starts over with the file chosen before, or with an empty batch if that file does not exist. A
// playlist is taken apart into its entries, so it can be edited further instead of being nested.
void TBatchSheet::Open(const std::string& chosenFile) {
  entries_.clear();
  lbxBatch->clear();
  if (kx::FileExists(chosenFile)) {
    if (kx::HasExtension(chosenFile, ".mix")) {
      std::vector<std::string> shown, lines;
      kx::LoadDTMFList(chosenFile, shown, lines);
      for (const std::string& line : shown) Append(line, line);
    } else {
      // A file from the send folder is shown by its name alone, others with the full path.
      Append(chosenFile, kx::ExtractFilePath(chosenFile) == SendPath() ? kx::ExtractFileName(chosenFile) : chosenFile);
    }
    lbxBatch->setCurrentRow(0);
  }
  // Cleared last, so that the update below proposes a name that fits the new entries.
  edBatchName->clear();
  UpdateBatchButtons();
}

// Safe to run repeatedly, as everything is worked out afresh from the entries and the current row.
// The row is -1 when nothing is selected, which the tests for zero and above catch before an entry
// is read.
void TBatchSheet::UpdateBatchButtons() {
  const int row = lbxBatch->currentRow(), count = static_cast<int>(entries_.size());
  bbRemoveBatch->setEnabled(row >= 0);
  bbUp->setEnabled(row > 0);
  // With three entries the last row is 2, and 2 < 2 is false, so it cannot move down.
  bbDown->setEnabled(row >= 0 && row < count - 1);
  const bool voice = IsVoice();
  bbPlay->setVisible(voice);
  bbStop->setVisible(voice);
  // The sound card plays files; a tone is no file.
  bbPlay->setEnabled(row >= 0 && !entries_[static_cast<size_t>(row)].starts_with(kToneEntry));
  // Tone controls also show for an empty batch, because a tone may be its first entry and makes it
  // a voice batch.
  for (QWidget* w : std::initializer_list<QWidget*>{edTone, lbTone, bbAddTone}) w->setVisible(voice || count == 0);
  // A fax batch shows its pages.
  const bool fax = count > 0 && !voice;
  for (QWidget* w : std::initializer_list<QWidget*>{Panel4, Image1, Image2, cb4to1}) w->setVisible(fax);
  // A name already in the field is left alone, so typing survives later changes to the list. An
  // emptied batch drops it, and the next first entry gets a default name for its own kind. Only
  // the stem is shown; the extension comes back when the file is written.
  if (count == 0)
    edBatchName->clear();
  else if (edBatchName->text().isEmpty())
    edBatchName->setText(Q(kx::ExtractFileNameNoExt(MakeBatchFileName(SendPath(), voice))));
  if (OnChanged) OnChanged();
}

void TBatchSheet::bbAddBatchClick() {
  std::string start = SendPath();
  int kind = kOpenAny;
  // The last entry sets where the dialog opens, and its kind narrows what is offered; an empty
  // batch leaves both kinds open.
  if (!entries_.empty()) {
    start = entries_.back();
    kind = kx::IsFaxDocumentFile(start) ? kOpenFax : kOpenVoice;
  }
  const std::string file = chooser_ ? chooser_(start, kind) : std::string();
  if (!file.empty() && kx::FileExists(file)) {
    uint16_t pages = 0;
    if (kx::HasExtension(file, ".mix")) {
      std::vector<std::string> shown, lines;
      kx::LoadDTMFList(file, shown, lines);
      // The playlist's entries join this batch one by one, each as its own row.
      for (const std::string& line : shown) Append(line, line);
    } else if (kx::IsWaveFile(file) || kx::GetFaxPageCountEx(file, pages)) {
      Append(file, kx::ExtractFilePath(file) == SendPath() ? kx::ExtractFileName(file) : file);
    } else {
      kx::ShowErrorMsg(kx::GetLangConst("Неверный формат файла", "ErDLL19", lsMovraFax));
    }
    lbxBatch->setCurrentRow(lbxBatch->count() - 1);
  }
  UpdateBatchButtons();
}

void TBatchSheet::bbRemoveBatchClick() {
  const int row = lbxBatch->currentRow();
  if (row < 0) return;
  entries_.erase(entries_.begin() + row);
  // takeItem gives up the list's ownership of the item, so it has to be deleted here.
  delete lbxBatch->takeItem(row);
  // The selection moves to the entry that took the freed place, or to the new last one: removing
  // row 2 of three gives min(2, 1) = 1, and removing the only entry gives -1, no selection.
  lbxBatch->setCurrentRow(std::min(row, lbxBatch->count() - 1));
  UpdateBatchButtons();
}

// Both rows must exist. `b` is where the moved entry ends up, and the selection follows it there,
// so repeated clicks carry one entry along. The items stay in place and only their texts change
// over.
void TBatchSheet::Swap(int a, int b) {
  std::swap(entries_[static_cast<size_t>(a)], entries_[static_cast<size_t>(b)]);
  const QString text = lbxBatch->item(a)->text();
  lbxBatch->item(a)->setText(lbxBatch->item(b)->text());
  lbxBatch->item(b)->setText(text);
  lbxBatch->setCurrentRow(b);
  // The kind may have changed with the first entry: the name follows it.
  if (a == 0 || b == 0) edBatchName->clear();
  // Needed even though the row change above has already run it: the name may have been cleared
  // since, and this call fills it again.
  UpdateBatchButtons();
}

void TBatchSheet::bbUpClick() {
  if (const int row = lbxBatch->currentRow(); row > 0) Swap(row, row - 1);
}

void TBatchSheet::bbDownClick() {
  if (const int row = lbxBatch->currentRow(); row >= 0 && row + 1 < lbxBatch->count()) Swap(row, row + 1);
}

// The entry is stored and shown alike: "12#" gives "DTMF: 12#", and the prefix is what later marks
// it as a tone.
void TBatchSheet::bbAddToneClick() {
  if (edTone->text().isEmpty()) return;
  const std::string entry = std::string(kToneEntry) + edTone->text().toStdString();
  Append(entry, entry);
  lbxBatch->setCurrentRow(lbxBatch->count() - 1);
  edTone->clear();
  UpdateBatchButtons();
}

// Repeats the condition under which the button is enabled, so a tone is never passed on as a file
// name.
void TBatchSheet::bbPlayClick() {
  const int row = lbxBatch->currentRow();
  if (row >= 0 && !entries_[static_cast<size_t>(row)].starts_with(kToneEntry))
    kx::PlayWavFile(entries_[static_cast<size_t>(row)], 0);
}

// An empty result covers a refused name, a declined replacement and a failed write. The first and
// last show a message; declining is silent, as the user has just answered the question.
std::string TBatchSheet::WriteBatchFile() {
  const bool voice = IsVoice();
  const std::string target = BatchTargetName(SendPath(), edBatchName->text().toStdString(), voice);
  if (target.empty()) {
    kx::ShowErrorMsg(kx::GetLangConst("Неверное имя файла", "cBadFileName", lsMovraFax));
    return {};
  }
  // The question comes before any writing, because a successful write replaces an existing file
  // without asking.
  if (kx::FileExists(target) &&
      kx::AskYesNo(kx::GetLangConst("Файл с таким именем существует", "cExistFile", lsMovraFax) + ". " +
                   kx::GetLangConst("Заменить файл?", "cRenameExistFile", lsMovraFax)) != kx::mrYes)
    return {};
  std::string error;
  // The namespace has to be spelled out: inside this class the plain name finds the member
  // function, which takes no arguments.
  if (!movrafax::WriteBatchFile(target, entries_, voice, cb4to1->isChecked(), &error)) {
    kx::ShowErrorMsg(kx::GetLangConst("Ошибка записи", "ErWrite", lsMovraFax) + " " + error);
    return {};
  }
  return target;
}

}  // namespace movrafax
