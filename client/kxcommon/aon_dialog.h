// TKXAonDialog: the Caller ID window. When a call comes in (or goes out) it shows the caller's
// number, the subscriber the phone books hold for it, the subscriber's photo, the book that
// matched and the distinctive ring type, with buttons to hang up, to add the caller to a phone
// book or to the black or white list. It closes itself after [History] ShowAonInt seconds; as a
// pop-up it slides up at the corner of the screen, fading in and out.
#pragma once

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <stdint.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shared_records/book_records.h"

class QFrame;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;

namespace kx {

class TIniFile;
class TLangFile;

// ---- The window's small rules ----

// b when a is empty; a + ", " + b when both are not; a when b is empty.
std::string JoinWithComma(std::string_view a, std::string_view b);
// 0, 1, 2 for the one-touch, black and white list of the data folder; 255 for no book; 3 otherwise.
int ServiceListIndex(std::string_view bookPath, const std::string& dataPath);
// A .bmp or .jpg file (any case).
bool IsPictureFile(std::string_view name);
// "Тип 2 (B)" and the user's alias for the type on the line in parentheses; empty outside 1..4.
std::string RingTypeText(int ringType, int line, const TLangFile& lang, const TIniFile& settings);
// The photo of a subscriber without a file of its own: Image/<book>.jpg, .bmp, then default.jpg,
// default.bmp of the data folder; empty when none exists.
std::string FindBookPhoto(const std::string& bookPath, const std::string& dataPath);

// What the window works with besides the call.
struct TAonPlace {
  const TLangFile* lang = nullptr;
  TIniFile* settings = nullptr;  // movrafax.ini
  std::string dataPath;          // with its trailing delimiter
  uint16_t winVersion = 6;
  // The line's state in its shared record (2, 3, 6, 7: a call to hang up); -1 without a record.
  std::function<int32_t(int line)> lineState;
  // Sends the engine command of the line (" /b").
  std::function<void(int line, const std::string& command)> sendEngineCommand;
  // kxabon's record dialog on `record` for a new entry of the book at (x, y): its result.
  std::function<int32_t(int x, int y, TAbonRecord& record, const std::string& book)> setAbonent;
  // The time now; the window's clock (tests drive it).
  std::function<QDateTime()> now;
};

// The call the window shows.
struct TAonCall {
  std::string number;    // as the engine shows it; a part in [ ] is the number
  std::string bookPath;  // the book that holds the record; empty when none
  TAbonRecord record {};
  int line = 1;
  int direction = 0;  // 0 incoming
  int ringType = 0;   // 1..4 distinctive ring A..D
};

class TPaintBox;

class TKXAonDialog : public QWidget {
 public:
  static constexpr uint32_t WM_SAVE_POSITION = 0x0400 + 34;

  explicit TKXAonDialog(TAonPlace place);
  ~TKXAonDialog() override;

  // Fills and shows the window for the call.
  void ShowCall(const TAonCall& call);

  void Timer1Timer();
  void tbHangUpClick();
  void AddCallerToBook(const std::string& bookPath, int32_t* result = nullptr);
  void ListButtonClick(int tag);  // 1 black list, 2 white list
  void lbTimeClick();
  void PaintBoxCloseClick();
  void PaintBoxSizeClick();
  void SavePosition();

  // What tests look at.
  const TAbonRecord& Record() const { return call_.record; }
  QDateTime CloseTime() const { return closeTime_; }
  int Level() const { return level_; }
  bool Sliding() const { return sliding_; }
  bool CompactView() const { return styleFlags_ & 2; }
  int ShowStyle() const { return showStyle_; }
  std::vector<std::string> BookNames() const;
  uint32_t MessageWindow() const { return messageWindow_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateMessageWindow(const std::string& caption);
  void ApplyColorStyle(int flags);
  void ShowFullView();
  void ShowCompactView();
  void PlaceWindow();
  void FillBookMenu();
  void LoadPhoto(const std::string& file);
  void ApplyLevel();
  QRect WorkArea() const;
  QDateTime Now() const;

  TAonPlace place_;
  TAonCall call_;
  int styleFlags_ = 1;
  int showStyle_ = 1;
  uint32_t formColor_ = 3951412;
  int level_ = 255;
  bool sliding_ = false;
  bool closing_ = false;
  QDateTime closeTime_;
  std::string nameOrder_ = "tfio";
  uint32_t messageWindow_ = 0;

  QFrame* Panel1 = nullptr;
  QLabel* Image1 = nullptr;
  QLabel* lbCall = nullptr;
  QLabel* lbAonPhone = nullptr;
  QLabel* lbName = nullptr;
  QLabel* lbCompany = nullptr;
  QLabel* lbTel = nullptr;
  QLabel* lbFax = nullptr;
  QLabel* lbPhoneBook = nullptr;
  QLabel* lbDRLineCap = nullptr;
  QLabel* lbFoundedPhone = nullptr;
  QLabel* lbFoundedFax = nullptr;
  QLabel* lbFoundedPBook = nullptr;
  QLabel* lbDRLine = nullptr;
  QLabel* lbTime = nullptr;
  QToolBar* ToolBar1 = nullptr;
  QToolButton* tbHangUp = nullptr;
  QToolButton* tbAddAonPB = nullptr;
  QToolButton* ToolButton3 = nullptr;
  QToolButton* ToolButton4 = nullptr;
  QMenu* pmPhoneBooks = nullptr;
  TPaintBox* PaintBoxClose = nullptr;
  TPaintBox* PaintBoxSize = nullptr;
  QTimer* Timer1 = nullptr;
};

// The one window of the process: a new call closes the one shown, here and in the other programs.
// Returns the window's message-layer id (0 when no window can be shown: no application).
uint32_t ShowAonDialog(const TAonPlace& place, const TAonCall& call);
TKXAonDialog* CurrentAonDialog();

}  // namespace kx
