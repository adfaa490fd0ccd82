// TMyRichEdit: the script text control, a plain-text editor on Qt's text document whose positions
// count every line break as one character, as the editor's walks, searches and marks count them.
// Formats of the text classes are applied to ranges with only their mask's attributes; undo and
// redo are the document's. The lines list, the position queries and the word breaks are the
// control's own calls, so the colouring and the tree upkeep work through them alone.
#pragma once

#include <QPlainTextEdit>
#include <QTextCharFormat>
#include <QTextCursor>

#include <functional>
#include <string>

#include "scripted/text_classes.h"

namespace scripted {

// The character format a class sets: only the attributes of its mask.
QTextCharFormat CharFormatOf(const TextClassFormat& format);

class TMyRichEdit : public QPlainTextEdit {
 public:
  explicit TMyRichEdit(QWidget* owner = nullptr);

  // --- Whole text
  // The text as the control's positions count it: a line break is one '\n'.
  QString PlainText() const;
  // The length in positions (EM_GETTEXTLENGTHEX).
  int TextLength() const;
  // The text as a whole (CR LF between lines), UTF-8.
  std::string Text() const;

  // --- Lines list (UTF-8 texts)
  // Lines, less one when the last is empty.
  int LinesCount() const;
  // At most 4096 characters of line i, without its break; empty for no such line.
  std::string GetLine(int i) const;
  void PutLine(int i, const std::string& text);
  // s and a break at the start of line i when it exists; else a break and s at the end of line
  // i - 1 when that exists and is not empty; else nothing.
  void InsertLine(int i, const std::string& text);
  void AddLine(const std::string& text) { InsertLine(LinesCount(), text); }
  void DeleteLine(int i);
  // Empties the control and clears its modified flag.
  void ClearLines();
  // Replaces the text with the lines of `text` (ended by CR, LF or CR LF), each followed by a
  // break.
  void SetLinesText(const std::string& text);
  // The file's Windows-1251 bytes as the text, every CR, LF or CR LF one break; false (the text
  // unchanged) when it cannot be read.
  bool LoadFromFile(const std::string& path);

  // --- Positions
  int LineFromChar(int position) const;
  // The position of line's first character (-1: the caret's line); -1 when there is no such line.
  int LineIndex(int line) const;
  // Lines, an empty last line included (EM_GETLINECOUNT).
  int LineCount() const;
  int FirstVisibleLine() const;
  void LineScroll(int lines);
  void SetSel(int start, int end);
  void GetSel(int& start, int& end) const;
  int SelStart() const { return textCursor().selectionStart(); }
  void SetSelStart(int position) { SetSel(position, position); }
  QString SelText() const;

  // Flags of FindText.
  static constexpr int kFindForward = 1, kFindWholeWord = 2, kFindMatchCase = 4;
  // The first match at or after `start` that ends by `end` (-1: the text's end); -1 when none.
  int FindText(int flags, int start, int end, const QString& text) const;
  static constexpr int kWordMoveRight = 5, kWordLeftBreak = 6;
  int FindWordBreak(int kind, int position) const;

  // --- Formats. Applied inside a formatting step: one undo step of its own, or joined to the
  // edit it follows, so that undoing an edit takes its colouring with it.
  void BeginFormatting(bool joinEdit);
  void EndFormatting();
  void ApplyFormat(int start, int end, const TextClassFormat& format);
  // The character format at `position` (the one the character there carries).
  QTextCharFormat FormatAt(int position) const;

  void SetRedraw(bool on);
  bool Modified() const;
  void SetModified(bool modified);

  // --- Events of the owner. A change is a change of the text (formats applied here are not).
  std::function<void()> OnChange;
  std::function<void()> OnSelectionChange;
  // True when the owner took the key (the control does nothing more with it).
  std::function<bool(QKeyEvent*)> OnKeyDown;
  std::function<void(QKeyEvent*)> OnKeyUp;
  // While detached the events are not delivered.
  void SetEventsAttached(bool attached) { eventsAttached_ = attached; }
  bool EventsAttached() const { return eventsAttached_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  void ReplaceRange(int start, int end, const QString& text);

  QTextCursor formatCursor_;
  int formatting_ = 0;
  bool eventsAttached_ = true;
};

}  // namespace scripted
