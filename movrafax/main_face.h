// The face of the main window: the skinned fax machine with its display labels, indicator
// pictures, keys, lamps, number field, error paper and prompt, made from the skin at start-up,
// kept in place when the window changes size, and repainted from the line display's state.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "movrafax/skin.h"

class QMenu;

namespace movrafax {

class TLineDisplay;

// A control with its place in the skin: the offset from the machine picture's top-left corner.
template <class Base>
class TSkinned : public Base {
 public:
  using Base::Base;
  int DefLeft = 0;
  int DefTop = 0;
};
using TMyLabel = TSkinned<QLabel>;
using TMyEdit = TSkinned<QLineEdit>;
using TMyPanel2 = TSkinned<QFrame>;

// A picture of several frames (glyphs) side by side, or stacked, showing one at a time.
class TAnimatedImage : public TSkinned<QWidget> {
 public:
  explicit TAnimatedImage(QWidget* parent);
  void SetGlyph(const QPixmap& picture, int glyphs, bool vertical = false);
  int NumGlyphs() const { return glyphs_; }
  const QPixmap& Pixmap() const { return picture_; }
  int GlyphNum() const { return glyph_; }
  void SetGlyphNum(int glyph);
  std::function<void(TAnimatedImage*)> OnClick;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QPixmap picture_;
  int glyphs_ = 1;
  int glyph_ = 0;
  bool vertical_ = false;
};

// Where the window opens from the saved values: the position of its frame on the screen (as saved
// at close), its size, and whether the user left it maximised. `area` is the screen's free area.
struct TWindowPlacement {
  int left = 0, top = 0, width = 741, height = 520;
  bool maximised = false;
};
struct TScreenArea {
  int left = 0, top = 0, width = 1024, height = 768;
};
// The window's room for the machine and the tree panel: below its menu and tool bar, above its
// status bar.
QRect MachineArea(const QWidget* form);

TWindowPlacement MainWindowPlacement(bool firstRun, const std::string& state, std::optional<int> savedLeft,
                                     std::optional<int> savedTop, int savedWidth, int savedHeight,
                                     const TScreenArea& area);

class TMainFace : public QObject {
 public:
  TMainFace(QWidget* form, TLineDisplay& display);
  ~TMainFace() override;

  // Makes the controls from the skin of [History] SkinPath (or the one shipped); without any
  // skin, one error box and a plain display in the standard style.
  void LoadSkin(bool recolour = false);
  // After the skin folder changed: the controls made again from the new skin, in its colour.
  void ReloadSkin();
  const TSkin& Skin() const { return skin_; }
  // Puts every skinned control at the machine's place plus its offset.
  void LayoutAll();
  // The display labels, pictures, keys and paper from the line display's state.
  void Apply();
  // The number to dial in the number field, with its translated form in the hint.
  void ShowDialNumber();
  // The answer-mode lamps and the captions on the machine.
  void ShowAnswerIndicators(bool force = false);
  // The window and the sibling programs' windows take the form colour (COLORREF).
  void ApplyFormColor(int32_t color);
  // The volume bars from the line's speaker and microphone levels.
  void ShowVolumeLevels();
  // The speed-dial labels from the one-touch book.
  void ShowOneTouch();
  // Sizes and places the window as it was left ([History] MainWindow...).
  void PlaceWindow(bool firstRun);
  // The number field's history and the window's place go to the settings at close.
  void SaveOnClose();

  QWidget* Machine() const { return imFax2_; }
  QRect MachineRect() const;
  TAnimatedImage* Picture(const std::string& section) const;
  QLabel* Label(const std::string& section) const;
  QLineEdit* NumberField() const { return edPhoneNumber_; }
  QLabel* ErrorPaper() const { return imgPaper_; }
  // Called each time the controls have been made from a skin (the keys hook their mouse here).
  std::function<void()> OnControlsMade;
  // A click on the line-state label while it shows the rings of a call (lbPhaseClick).
  std::function<void()> OnRingSettingsClick;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPixmap LoadPicture(const std::string& file) const;
  TAnimatedImage* MakePicture(const std::string& section, const TSkinPicture& picture);
  TMyLabel* MakeLabel(const std::string& section, const TSkinLabel& label, const QColor& color);
  void MakePlainFace();
  void ReleaseSkinControls();
  void DrawMachineCaptions();
  void PlacePaper();
  void FillPhoneMenu(QMenu* menu);
  void FillCardMenu();
  void SetText(QLabel* label, const std::string& text);
  void SetDisplayColours();

  QWidget* form_;
  TLineDisplay& display_;
  TSkin skin_;
  QPixmap machinePicture_;
  QLabel* imFax2_ = nullptr;
  TAnimatedImage* handSet_ = nullptr;
  QLabel* imgPaper_ = nullptr;
  QLabel* lbError_ = nullptr;
  QLabel* lbMessage_ = nullptr;
  TMyEdit* edPhoneNumber_ = nullptr;
  TMyPanel2* oscPanel_ = nullptr;
  QMenu* pmCards_ = nullptr;
  QTimer* timError_ = nullptr;
  std::map<std::string, TAnimatedImage*> pictures_;
  std::map<std::string, TMyLabel*> labels_;
  std::vector<QWidget*> skinned_;
  QColor displayColor_, displayFont_;
  int machineLeft_ = 0, machineTop_ = 0;
  std::array<bool, 4> shownIndicators_{};
  bool captionsDrawn_ = false;
};

}  // namespace movrafax
