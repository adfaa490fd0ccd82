// The script text control: positions that count a line break as one character, the lines list,
// finds, word breaks, masked formats and the document's undo.
#include <gtest/gtest.h>

#include <QTest>

#include <fstream>

#include "client/common/tests/widgets_test_support.h"
#include "platform/testing/test_env.h"
#include "scripted/rich_edit.h"
#include "scripted/word_breaks.h"

namespace scripted {
namespace {

class RichEdit : public ::testing::Test {
 protected:
  void SetUp() override { kx::testing::App(); }
  // Declared before edit_ because members are built in that order and a widget needs a running
  // QApplication. SetUp runs only after the fixture is built, too late for edit_.
  QApplication& app_ = kx::testing::App();
  TMyRichEdit edit_;
};

TEST_F(RichEdit, ALineBreakIsOnePositionAndTwoCharactersOfTheWholeText) {
  edit_.setPlainText("ab\ncd");
  EXPECT_EQ(edit_.TextLength(), 5);
  EXPECT_EQ(edit_.Text(), "ab\r\ncd");
  EXPECT_EQ(edit_.LineIndex(1), 3);
  EXPECT_EQ(edit_.LineFromChar(2), 0);
  EXPECT_EQ(edit_.LineFromChar(3), 1);
  EXPECT_EQ(edit_.LineIndex(2), -1);
  // A line number of -1 asks for the caret's line, while a number past the last line gives -1.
  edit_.SetSel(3, 3);
  EXPECT_EQ(edit_.LineIndex(-1), 3);
}

TEST_F(RichEdit, TheLinesListCountsAnEmptyLastLineOnlyAsALineOfTheControl) {
  edit_.setPlainText("abc\n");
  EXPECT_EQ(edit_.LinesCount(), 1);
  EXPECT_EQ(edit_.LineCount(), 2);
  // Setting the text as a list of lines ends the last one with a break too, which is why the
  // control then shows a third, empty line.
  edit_.SetLinesText("a\r\nb");
  EXPECT_EQ(edit_.PlainText(), "a\nb\n");
  EXPECT_EQ(edit_.LinesCount(), 2);
  EXPECT_EQ(edit_.LineCount(), 3);
}

TEST_F(RichEdit, InsertingALine) {
  struct Case {
    const char* text;
    int line;
    const char* expected;
  };
  const Case cases[] = {
      {"abc", 1, "abc\nx"},       // after a last line without its break
      {"", 1, ""},                // nothing: no line 0 with text to follow
      {"", 0, "x\n"},
      {"a\nb\n", 1, "a\nx\nb\n"},
      {"a\n\n", 5, "a\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    edit_.setPlainText(c.text);
    // A line can go in before an existing line or right after the last one; a number further on
    // changes nothing. After "abc" the missing break is put in first, and the new last line gets
    // none of its own.
    edit_.InsertLine(c.line, "x");
    EXPECT_EQ(edit_.PlainText().toStdString(), c.expected);
  }
  edit_.setPlainText("");
  edit_.AddLine("one");
  edit_.AddLine("two");
  EXPECT_EQ(edit_.PlainText(), "one\ntwo\n");
}

TEST_F(RichEdit, PuttingGettingAndDeletingLines) {
  edit_.setPlainText("one\ntwo\nthree");
  edit_.PutLine(1, "TWO");
  EXPECT_EQ(edit_.PlainText(), "one\nTWO\nthree");
  edit_.PutLine(7, "x");
  edit_.DeleteLine(0);
  EXPECT_EQ(edit_.PlainText(), "TWO\nthree");
  // Deleting the last line leaves the break before it, so the text ends in "\n".
  edit_.DeleteLine(1);
  EXPECT_EQ(edit_.PlainText(), "TWO\n");
  edit_.setPlainText(QString(5000, u'a'));
  // A line is read back up to 4096 characters, so 904 of the 5000 are cut off; a line that does
  // not exist reads as empty.
  EXPECT_EQ(edit_.GetLine(0).size(), 4096u);
  EXPECT_EQ(edit_.GetLine(3), "");
}

TEST_F(RichEdit, AFileLoadsWithEveryKindOfLineEndAsOneBreak) {
  platform::testing::TempFolder folder;
  const std::string file = folder / "s.kxa";
  std::ofstream(file, std::ios::binary) << "\xCF\xF0\xE8\xE2\xE5\xF2\r\nb\rc\nd";  // "Привет" in Windows-1251
  ASSERT_TRUE(edit_.LoadFromFile(file));
  EXPECT_EQ(edit_.PlainText().toStdString(), "Привет\nb\nc\nd");
  EXPECT_EQ(edit_.Text(), "Привет\r\nb\r\nc\r\nd");
  EXPECT_FALSE(edit_.LoadFromFile(folder / "none.kxa"));
  // Still the four lines loaded before: the failed load has not touched the text.
  EXPECT_EQ(edit_.LinesCount(), 4);
}

TEST_F(RichEdit, FindingText) {
  edit_.setPlainText("play x\nPLAY y\nplayback");
  using E = TMyRichEdit;
  // The words start at 0, 7 and 14. A search from 1 skips the first, finds PLAY at 7 when case is
  // ignored and playback at 14 when it counts. The end is exclusive, so "x" at 5 is missed with
  // end 5 and found with end 6; -1 searches to the end of the text.
  EXPECT_EQ(edit_.FindText(E::kFindForward, 1, -1, "play"), 7);
  EXPECT_EQ(edit_.FindText(E::kFindForward | E::kFindMatchCase, 1, -1, "play"), 14);
  EXPECT_EQ(edit_.FindText(E::kFindForward | E::kFindWholeWord, 8, -1, "play"), -1);
  EXPECT_EQ(edit_.FindText(E::kFindForward, 0, 5, "x"), -1);
  EXPECT_EQ(edit_.FindText(E::kFindForward, 0, 6, "x"), 5);
  EXPECT_EQ(edit_.FindText(E::kFindForward, 0, -1, "x\nPLAY"), 5);
}

TEST(WordBreaks, LettersDigitsAndPunctuationMakeWordsOfTheirOwn) {
  const QString text = "send_rep_in  =*1\n  play";
  std::vector<QString> words;
  for (int p = 0;;) {
    const int next = MoveWordRight(text, p);
    if (next == p) break;
    // LeftBreak gives the end of the word without the blanks after it: from 9 the next word starts
    // at 13 but "in" ends at 11. Where that end is not past p, as for the two blanks that open the
    // second line, the whole stretch is taken.
    const int left = LeftBreak(text, next);
    words.push_back(text.mid(p, (left > p ? left : next) - p));
    p = next;
  }
  EXPECT_EQ(words, (std::vector<QString>{"send", "_", "rep", "_", "in", "=*", "1", "\n", "  ", "play"}));
}

TEST_F(RichEdit, AFormatSetsOnlyTheAttributesOfItsMask) {
  edit_.setPlainText("abcdef");
  TextClassFormat bold = DefaultTextClass(tcCommand);
  edit_.ApplyFormat(0, 6, bold);
  EXPECT_EQ(edit_.FormatAt(2).fontWeight(), QFont::Bold);
  // The test run's marks leave weight and slant as they were.
  edit_.ApplyFormat(2, 4, DefaultTextClass(tcCurrentSection));
  EXPECT_EQ(edit_.FormatAt(2).fontWeight(), QFont::Bold);
  EXPECT_EQ(edit_.FormatAt(2).background().color(), QColor(255, 0, 0));
  EXPECT_EQ(edit_.FormatAt(2).foreground().color(), QColor(255, 255, 255));
  EXPECT_EQ(edit_.FormatAt(4).background().color(), QColor(255, 255, 255));
  EXPECT_EQ(edit_.FormatAt(0).fontPointSize(), 10.0);
  EXPECT_EQ(edit_.FormatAt(0).fontFamilies().toStringList(), QStringList{"Courier New"});
}

TEST_F(RichEdit, AKeyAndTheColouringAfterItAreOneUndoStep) {
  edit_.setPlainText("ab");
  edit_.document()->clearUndoRedoStacks();
  // Colours the text as part of the change that the key made, so the one undo() below must take
  // back both the letter and the colour.
  edit_.OnChange = [&] {
    edit_.BeginFormatting(true);
    edit_.ApplyFormat(0, edit_.TextLength(), DefaultTextClass(tcOperation));
    edit_.EndFormatting();
  };
  edit_.SetSel(2, 2);
  QTest::keyClick(&edit_, Qt::Key_C);
  EXPECT_EQ(edit_.PlainText(), "abc");
  EXPECT_EQ(edit_.FormatAt(0).foreground().color(), QColor(0, 0, 255));
  // Taken off before undo() so that the handler cannot colour the text again; the formats checked
  // next are then what undo and redo restored themselves.
  edit_.OnChange = nullptr;
  edit_.undo();
  EXPECT_EQ(edit_.PlainText(), "ab");
  EXPECT_NE(edit_.FormatAt(0).foreground().color(), QColor(0, 0, 255));
  edit_.redo();
  EXPECT_EQ(edit_.PlainText(), "abc");
  EXPECT_EQ(edit_.FormatAt(0).foreground().color(), QColor(0, 0, 255));
}

}  // namespace
}  // namespace scripted
