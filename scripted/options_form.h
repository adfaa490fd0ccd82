// TOptionsForm: the editor's options. The general page switches the options of section ScriptEd
// at once; the colouring page edits the seven text classes and shows them on a sample coloured as
// the editor colours a script. OK and Apply re-colour the script when a class changed; Cancel
// takes the classes back to what they were at show (the options stay as switched).
#pragma once

#include <QDialog>
#include <QWidget>

#include <functional>

#include "scripted/text_classes.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace scripted {

class TMyRichEdit;

// The 4 x 4 colour grid: a left click picks the text colour, a right click the background.
class TColorGrid : public QWidget {
 public:
  explicit TColorGrid(QWidget* owner = nullptr);
  int ForegroundIndex() const { return fore_; }
  int BackgroundIndex() const { return back_; }
  // Set without a change notice.
  void SetIndexes(int fore, int back);
  // The cell under a point of the grid, -1 outside.
  int CellAt(QPoint point) const;
  std::function<void()> OnChange;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  int fore_ = 0;
  int back_ = 15;
};

class TOptionsForm : public QDialog {
 public:
  explicit TOptionsForm(QWidget* owner = nullptr);

  QTabWidget* PageControl;
  QWidget* TabSheet2;  // general, index 0
  QWidget* TabSheet1;  // colouring, index 1
  QCheckBox* JustOneCBx;
  QGroupBox* GroupBox1;
  QCheckBox* SaveSizeCBx;
  QCheckBox* AutoSaveFileCBx;
  QGroupBox* GroupBox2;
  QCheckBox* SyntaxHLCBx;
  QCheckBox* AddCommentCBx;
  QCheckBox* AddPlayCbx;
  QLabel* Label4;
  QListWidget* ListBox;
  QCheckBox* BoldChBx;
  QCheckBox* ItalicChBx;
  QCheckBox* UnderLineChBx;
  QCheckBox* StrikeOutChBx;
  TColorGrid* ColorGrid;
  QLabel* Label1;
  QComboBox* FontsNameCmb;
  QLabel* Label2;
  QComboBox* FontSizeCmb;
  QLabel* Label3;
  TMyRichEdit* Sample;
  QPushButton* OkBtn;
  QPushButton* CancelBtn;
  QPushButton* ApplyBtn;

  // The editor's re-colouring of its whole text (its saved flag kept), run by OK and Apply after
  // a change of the classes.
  std::function<void()> OnRecolour;
  bool RecolourFlag() const { return recolour_; }

  void OkBtnClick();
  void CancelBtnClick();
  void ListBoxClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildGeneralPage();
  void BuildColouringPage();
  void SetCaptions();
  TextClassFormat& Selected();
  void StyleChanged(uint32_t bit, bool on);
  void ColourSample();
  void FontSizeChanged();

  TTextClasses restorePoint_{};
  bool recolour_ = false;
};

}  // namespace scripted
