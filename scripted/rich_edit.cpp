/*
 * Wraps Qt's plain-text document in a control addressed by line numbers and character positions,
 * in which a line break counts as one. Line edits go through one replace routine that makes each a
 * single undo step, while loading replaces the whole document. Formatting runs between a begin and
 * an end call that keep a nesting count; while it is above zero, document changes are not reported
 * to the owner as text changes. Text crosses the interface as UTF-8 or QString, and files are read
 * as Windows-1251.
 */
#include "scripted/rich_edit.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include "client/common/record_file.h"
#include "platform/codepage/codepage.h"
#include "scripted/word_breaks.h"

namespace scripted {

namespace {

// Counts QString characters, so the UTF-8 string GetLine returns can be longer in bytes.
constexpr int kLineChars = 4096;

QColor ColorOf(uint32_t colorRef) { return QColor(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF); }

// The lines of a text ended by CR, LF or CR LF.
QStringList SplitLines(const QString& text) {
  // CR LF has to go first: replacing lone CRs before it would turn "a\r\nb" into three lines. A
  // text ending in a break yields a final empty string, and an empty text yields one.
  QString normal = text;
  normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return normal.split(QLatin1Char('\n'));
}

bool IsWordCharacter(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

}  // namespace

// Attributes outside the mask stay unset, so merging the result leaves the text's own values for
// them. Heights are twentieths of a point, 210 giving 10.5; zero or less sets no size.
QTextCharFormat CharFormatOf(const TextClassFormat& f) {
  QTextCharFormat format;
  if (f.dwMask & kMaskBold) format.setFontWeight(f.dwEffects & kMaskBold ? QFont::Bold : QFont::Normal);
  if (f.dwMask & kMaskItalic) format.setFontItalic(f.dwEffects & kMaskItalic);
  if (f.dwMask & kMaskUnderline) format.setFontUnderline(f.dwEffects & kMaskUnderline);
  if (f.dwMask & kMaskStrikeOut) format.setFontStrikeOut(f.dwEffects & kMaskStrikeOut);
  if (f.dwMask & kMaskBackColor) format.setBackground(ColorOf(f.crBackColor));
  if (f.dwMask & kMaskColor) format.setForeground(ColorOf(f.crTextColor));
  if (f.dwMask & kMaskFace) format.setFontFamilies({QString::fromStdString(FaceName(f))});
  if ((f.dwMask & kMaskSize) && f.yHeight > 0) format.setFontPointSize(f.yHeight / 20.0);
  return format;
}

TMyRichEdit::TMyRichEdit(QWidget* owner) : QPlainTextEdit(owner) {
  setObjectName("TMyRichEdit");
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setTabChangesFocus(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The document sends this signal for format changes as well; the formatting_ count tells them
  // from edits of the text.
  connect(document(), &QTextDocument::contentsChange, this, [this](int, int, int) {
    if (formatting_ == 0 && eventsAttached_ && OnChange) OnChange();
  });
  connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
    if (eventsAttached_ && OnSelectionChange) OnSelectionChange();
  });
  connect(this, &QPlainTextEdit::selectionChanged, this, [this] {
    if (eventsAttached_ && OnSelectionChange) OnSelectionChange();
  });
}

QString TMyRichEdit::PlainText() const { return document()->toPlainText(); }

// The document counts a closing paragraph separator that is no part of the text, so an empty
// control has length 0.
int TMyRichEdit::TextLength() const { return document()->characterCount() - 1; }

std::string TMyRichEdit::Text() const {
  QString text = PlainText();
  text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  return text.toStdString();
}

int TMyRichEdit::LinesCount() const {
  const int blocks = document()->blockCount();
  // A block's length includes its separator, so an empty one measures 1. "a\nb\n" has three blocks
  // and counts as 2 lines; an empty control counts as 0.
  return document()->lastBlock().length() <= 1 ? blocks - 1 : blocks;
}

std::string TMyRichEdit::GetLine(int i) const {
  const QTextBlock block = document()->findBlockByNumber(i);
  if (i < 0 || !block.isValid()) return {};
  return block.text().left(kLineChars).toStdString();
}

void TMyRichEdit::ReplaceRange(int start, int end, const QString& text) {
  // A cursor of its own leaves the user's selection out of the edit. Equal start and end insert,
  // and empty text deletes.
  QTextCursor cursor(document());
  cursor.beginEditBlock();
  cursor.setPosition(start);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  cursor.insertText(text);
  cursor.endEditBlock();
}

void TMyRichEdit::PutLine(int i, const std::string& text) {
  const QTextBlock block = document()->findBlockByNumber(i);
  if (i < 0 || !block.isValid()) return;
  // The last character of the block is its break, left out here so that the next line does not
  // join this one.
  ReplaceRange(block.position(), block.position() + block.length() - 1, QString::fromStdString(text));
}

void TMyRichEdit::InsertLine(int i, const std::string& text) {
  if (i < 0) return;
  QString s = QString::fromStdString(text);
  s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  // For AddLine, "a\n" has an empty block 1, so adding "s" gives "a\ns\n". Plain "a" has no block
  // 1, so the second branch gives "a\ns".
  const QTextBlock block = document()->findBlockByNumber(i);
  if (block.isValid()) {
    ReplaceRange(block.position(), block.position(), s + QLatin1Char('\n'));
    return;
  }
  const QTextBlock previous = document()->findBlockByNumber(i - 1);
  if (previous.isValid() && previous.length() > 1) {
    const int end = previous.position() + previous.length() - 1;
    ReplaceRange(end, end, QLatin1Char('\n') + s);
  }
}

void TMyRichEdit::DeleteLine(int i) {
  const QTextBlock block = document()->findBlockByNumber(i);
  if (i < 0 || !block.isValid()) return;
  const int start = block.position();
  const bool last = !block.next().isValid();
  ReplaceRange(start, last ? start + block.length() - 1 : start + block.length(), QString());
}

void TMyRichEdit::ClearLines() {
  clear();
  document()->setModified(false);
}

void TMyRichEdit::SetLinesText(const std::string& text) {
  QStringList lines = SplitLines(QString::fromStdString(text));
  // Drops the empty piece after a closing break, so "a" and "a\r\n" both become "a\n", and an
  // empty text stays empty.
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  setPlainText(lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

bool TMyRichEdit::LoadFromFile(const std::string& path) {
  std::string bytes;
  if (!kx::ReadWholeFile(path, bytes)) return false;
  // Unlike SetLinesText, this adds no closing break: a file whose last line has none is shown that
  // way.
  setPlainText(SplitLines(QString::fromStdString(platform::Cp1251ToUtf8(bytes))).join(QLatin1Char('\n')));
  return true;
}

int TMyRichEdit::LineFromChar(int position) const {
  const QTextBlock block = document()->findBlock(std::clamp(position, 0, TextLength()));
  return block.isValid() ? block.blockNumber() : 0;
}

int TMyRichEdit::LineIndex(int line) const {
  if (line < 0) return textCursor().block().position();
  const QTextBlock block = document()->findBlockByNumber(line);
  return block.isValid() ? block.position() : -1;
}

int TMyRichEdit::LineCount() const { return document()->blockCount(); }

int TMyRichEdit::FirstVisibleLine() const { return firstVisibleBlock().blockNumber(); }

void TMyRichEdit::LineScroll(int lines) { verticalScrollBar()->setValue(verticalScrollBar()->value() + lines); }

void TMyRichEdit::SetSel(int start, int end) {
  const int length = TextLength();
  QTextCursor cursor = textCursor();
  cursor.setPosition(std::clamp(start, 0, length));
  // The anchor is at start and the caret at end, so (0, -1) selects everything with the caret at
  // the end. Clamping matters because Qt refuses positions outside the document.
  cursor.setPosition(std::clamp(end < 0 ? length : end, 0, length), QTextCursor::KeepAnchor);
  setTextCursor(cursor);
}

void TMyRichEdit::GetSel(int& start, int& end) const {
  start = textCursor().selectionStart();
  end = textCursor().selectionEnd();
}

QString TMyRichEdit::SelText() const {
  QString text = textCursor().selectedText();
  // Qt separates selected lines with U+2029; turning it into '\n' makes the result comparable with
  // PlainText() and usable in FindText.
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  return text;
}

int TMyRichEdit::FindText(int flags, int start, int end, const QString& text) const {
  if (text.isEmpty()) return -1;
  const QString all = PlainText();
  const int limit = end < 0 ? static_cast<int>(all.size()) : std::min<int>(end, static_cast<int>(all.size()));
  const Qt::CaseSensitivity cs = flags & kFindMatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
  for (int at = static_cast<int>(all.indexOf(text, std::max(start, 0), cs)); at >= 0 && at + text.size() <= limit;
       at = static_cast<int>(all.indexOf(text, at + 1, cs))) {
    // A rejected hit moves the search on by one character. Looking for "cat" in "concat cat", the
    // hit at 3 fails because 'n' precedes it, and 7 is returned. Neighbours are checked even
    // beyond the limit.
    if (flags & kFindWholeWord) {
      const int after = at + static_cast<int>(text.size());
      if ((at > 0 && IsWordCharacter(all[at - 1])) || (after < all.size() && IsWordCharacter(all[after]))) continue;
    }
    return at;
  }
  return -1;
}

int TMyRichEdit::FindWordBreak(int kind, int position) const {
  const QString text = PlainText();
  return kind == kWordMoveRight ? MoveWordRight(text, position) : LeftBreak(text, position);
}

void TMyRichEdit::BeginFormatting(bool joinEdit) {
  // Only the outermost call opens the edit block, so joinEdit has no effect in a nested one.
  if (formatting_++ > 0) return;
  formatCursor_ = QTextCursor(document());
  if (joinEdit)
    formatCursor_.joinPreviousEditBlock();
  else
    formatCursor_.beginEditBlock();
}

void TMyRichEdit::EndFormatting() {
  // The block is closed before the count drops, because the document reports its changes at that
  // moment and they must still count as formatting. A surplus call does nothing.
  if (formatting_ == 1) formatCursor_.endEditBlock();
  if (formatting_ > 0) --formatting_;
}

void TMyRichEdit::ApplyFormat(int start, int end, const TextClassFormat& format) {
  const int length = TextLength();
  start = std::clamp(start, 0, length);
  end = std::clamp(end, 0, length);
  if (end <= start) return;
  // Outside an open step, each call becomes an undo step of its own; callers colouring many ranges
  // should open one step around them.
  const bool own = formatting_ == 0;
  if (own) BeginFormatting(false);
  formatCursor_.setPosition(start);
  formatCursor_.setPosition(end, QTextCursor::KeepAnchor);
  formatCursor_.mergeCharFormat(CharFormatOf(format));
  if (own) EndFormatting();
}

QTextCharFormat TMyRichEdit::FormatAt(int position) const {
  QTextCursor cursor(document());
  // A cursor reports the format of the character before it, hence the + 1.
  cursor.setPosition(std::clamp(position + 1, 0, TextLength()));
  return cursor.charFormat();
}

void TMyRichEdit::SetRedraw(bool on) {
  // A plain switch, not a count: the first call with true ends the pause, however many calls with
  // false came before.
  viewport()->setUpdatesEnabled(on);
  if (on) viewport()->update();
}

bool TMyRichEdit::Modified() const { return document()->isModified(); }

void TMyRichEdit::SetModified(bool modified) { document()->setModified(modified); }

void TMyRichEdit::keyPressEvent(QKeyEvent* event) {
  if (eventsAttached_ && OnKeyDown && OnKeyDown(event)) return;
  // A key's change of the text is one edit step, which its colouring joins.
  QTextCursor block(document());
  block.beginEditBlock();
  QPlainTextEdit::keyPressEvent(event);
  // The document reports the change when its outermost block closes, so OnChange runs here, after
  // the key has been fully handled.
  block.endEditBlock();
}

void TMyRichEdit::keyReleaseEvent(QKeyEvent* event) {
  // The control goes first here, the reverse of a key press, so the owner sees the state after the
  // release.
  QPlainTextEdit::keyReleaseEvent(event);
  if (eventsAttached_ && OnKeyUp) OnKeyUp(event);
}

}  // namespace scripted
