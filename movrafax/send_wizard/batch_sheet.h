// The send wizard's batch sheet: the list of a batch's documents, wave files and tones, its order
// and name; the written batch becomes the wizard's document.
#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;

namespace movrafax {

class TBatchSheet : public QWidget {
 public:
  // (start file, open dialog kind) -> the chosen file or empty.
  using TChooser = std::function<std::string(const std::string& start, int kind)>;
  explicit TBatchSheet(TChooser chooser, QWidget* parent = nullptr);
  void SetLanguageTexts();
  // bbBatch2Click: the list starts with the chosen file (a playlist's entries).
  void Open(const std::string& chosenFile);
  // The batch written under the typed name; empty when nothing was written (the user was told).
  std::string WriteBatchFile();
  // Next is possible with entries.
  bool HasEntries() const { return !entries_.empty(); }
  bool IsVoice() const;
  const std::vector<std::string>& Entries() const { return entries_; }
  // The path of the selected entry; empty for a tone or without a selection.
  std::string SelectedFile() const;
  std::function<void()> OnChanged;

  void bbAddBatchClick();
  void bbRemoveBatchClick();
  void bbUpClick();
  void bbDownClick();
  void bbAddToneClick();
  void bbPlayClick();
  void UpdateBatchButtons();

  QListWidget* lbxBatch = nullptr;
  QToolButton *bbAddBatch = nullptr, *bbRemoveBatch = nullptr, *bbUp = nullptr, *bbDown = nullptr,
              *bbAddTone = nullptr, *bbPlay = nullptr, *bbStop = nullptr;
  QLineEdit *edTone = nullptr, *edBatchName = nullptr;
  // The page preview of a fax batch: the wizard puts its preview and page keys into Panel4.
  QFrame* Panel4 = nullptr;
  QLabel *Image1 = nullptr, *Image2 = nullptr;
  // Four pages reduced onto one when the batch is joined.
  QCheckBox* cb4to1 = nullptr;

 private:
  void Append(const std::string& entry, const std::string& shown);
  void Swap(int a, int b);
  std::string SendPath() const;

  TChooser chooser_;
  std::vector<std::string> entries_;
  QLabel *lbBatch = nullptr, *lbTone = nullptr, *lbBatchName = nullptr;
};

}  // namespace movrafax
