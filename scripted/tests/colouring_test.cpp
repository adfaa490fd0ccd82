// The colouring walk on a script in the text control, read back character by character, and the
// section tree it builds with the upkeep that follows it.
#include <gtest/gtest.h>

#include <QTextDocument>

#include "client/common/tests/widgets_test_support.h"
#include "scripted/script_colouring.h"
#include "scripted/tree_upkeep.h"

namespace scripted {
namespace {

// The class whose colours and style a character carries; -1 for none of the five.
int ClassAt(const TMyRichEdit& edit, int position) {
  const QTextCharFormat f = edit.FormatAt(position);
  const TTextClasses& classes = TextClasses();
  for (int c = tcMainText; c <= tcSections; ++c) {
    const QTextCharFormat expected = CharFormatOf(classes[c]);
    if (f.foreground() == expected.foreground() && f.background() == expected.background() &&
        f.fontWeight() == expected.fontWeight() && f.fontItalic() == expected.fontItalic())
      return c;
  }
  return -1;
}

// One letter per character: m main, c command, o operation, ; comment, s section; a line break
// as '|'.
std::string Classes(const TMyRichEdit& edit) {
  static const char kLetters[] = "mco;s";
  std::string out;
  const QString text = edit.PlainText();
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == u'\n') {
      out += '|';
      continue;
    }
    const int c = ClassAt(edit, i);
    out += c < 0 ? '?' : kLetters[c];
  }
  return out;
}

class Colouring : public ::testing::Test {
 protected:
  void SetUp() override {
    kx::testing::App();
    SetDefaultTextClasses(TextClasses());
  }
  void Colour(bool highlight = true) {
    TColouring how;
    how.highlight = highlight;
    ColourScript(edit_, &tree_, 0, edit_.TextLength(), TextClasses(), how);
    CheckTreeNodes(edit_, tree_, false);
  }
  std::vector<std::string> Nodes() const {
    std::vector<std::string> nodes;
    for (int i = 0; i < tree_.Count(); ++i)
      nodes.push_back((tree_.IsSection(i) ? "" : "  ") + tree_.Item(i).name + "@" + std::to_string(tree_.Item(i).line));
    return nodes;
  }
  QApplication& app_ = kx::testing::App();
  TMyRichEdit edit_;
  TScriptTree tree_;
};

TEST_F(Colouring, EachPartOfTheScriptCarriesItsClass) {
  edit_.setPlainText(
      "; play \"a.wav\"\n"
      "[Start]\n"
      "=mode 1\n"
      "=1\n"
      "send_rep_in 5\n"
      "send_rep_x 5\n"
      "playbackagain1 x\n"
      "play \"say.wav\"");
  Colour();
  const std::vector<std::string> expected = {
      ";;;;;;;;;;;;;;",   // the comment, its operation word and file name too
      "sssssss",          // the header
      "mccccmm",          // "=", the command word, its value
      "mc",
      "ooooooooooomm",    // one operation over its whole sequence
      "mmmmmmmmmmmm",     // broken off: main text
      "mmmmmmmmmmmmmmmm", // 13 letters and more: main text though it begins like an operation
      "oooommooommmmm",   // "play", and "say" inside the file name, as the walk reads words
  };
  std::string all;
  for (const std::string& line : expected) all += (all.empty() ? "" : "|") + line;
  EXPECT_EQ(Classes(edit_), all);
  EXPECT_EQ(Nodes(), (std::vector<std::string>{"Start@1", "  1@3"}));
  // The operations under command 1, by their lines.
  EXPECT_EQ(tree_.Item(1).operationLines, (std::vector<int32_t>{4, 7, 7}));
}

TEST_F(Colouring, TheModeCommandGivesItsSectionItsKind) {
  struct Case {
    const char* mode;
    int variable, length, end;
  };
  const Case cases[] = {{"5", 0, 5, 0}, {"25", 0, 20, 0}, {"#", 1, 20, '#'}, {"x", 1, 20, 0}, {"B", 1, 20, 'b'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    tree_.Clear();
    edit_.setPlainText(QString(";\n[Menu]\n=mode %1\n").arg(c.mode));
    Colour();
    ASSERT_EQ(tree_.Count(), 1);
    EXPECT_EQ(tree_.Item(0).variableLength, c.variable);
    EXPECT_EQ(tree_.Item(0).codeLength, c.length);
    EXPECT_EQ(tree_.Item(0).endCharacter, c.end);
  }
}

TEST_F(Colouring, EditsInPlaceRenameTheirNodes) {
  edit_.setPlainText(";\n[Start]\n=mode 1\n=1\nhandoff\n[Menu]\n=mode 1\n=2\n");
  Colour();
  EXPECT_EQ(Nodes(), (std::vector<std::string>{"Start@1", "  1@3", "Menu@5", "  2@7"}));
  edit_.PutLine(3, "=7");
  edit_.PutLine(5, "[Main menu]");
  Colour();
  EXPECT_EQ(Nodes(), (std::vector<std::string>{"Start@1", "  7@3", "Main menu@5", "  2@7"}));
  // A header that loses its bracket loses its node, and its commands with it.
  edit_.PutLine(5, "[Main menu");
  Colour();
  EXPECT_EQ(Nodes(), (std::vector<std::string>{"Start@1", "  7@3"}));
  EXPECT_EQ(ClassAt(edit_, edit_.LineIndex(5)), tcMainText);
}

TEST_F(Colouring, ASectionNodeFollowsTheFirstLineItsHeaderBeginsInAnyCase) {
  edit_.setPlainText("[Start]\n; [Menu] in a comment\n=1\n[MENU] again\n=2\n[menu]\n[Gone\n");
  TSMenuItem start;
  start.name = "Start";
  start.kind = kNodeSection;
  tree_.AddSection(start);
  TSMenuItem menu;
  menu.name = "Menu";
  menu.kind = kNodeSection;
  tree_.AddSection(menu);
  TSMenuItem gone;
  gone.name = "Gone";
  gone.kind = kNodeSection;
  tree_.AddSection(gone);
  CheckTreeNodes(edit_, tree_, false);
  EXPECT_EQ(Nodes(), (std::vector<std::string>{"Start@0", "Menu@3"}));
}

TEST_F(Colouring, TheSameCodeInTwoSectionsKeepsTwoNodes) {
  edit_.setPlainText("[Start]\n=mode 1\n=1\n[Other]\n=mode 1\n=1\n");
  Colour();
  EXPECT_EQ(Nodes(), (std::vector<std::string>{"Start@0", "  1@2", "Other@3", "  1@5"}));
}

TEST_F(Colouring, WithoutHighlightingTheTextIsMainTextAndTheTreeStillGrows) {
  edit_.setPlainText("; x\n[Start]\n=mode #\n=12\nplay \"a\"");
  Colour(false);
  for (char c : Classes(edit_)) EXPECT_TRUE(c == 'm' || c == '|') << Classes(edit_);
  EXPECT_EQ(Nodes(), (std::vector<std::string>{"Start@1", "  12@3"}));
}

TEST_F(Colouring, APartialWalkRecoloursOnlyItsLines) {
  edit_.setPlainText("play\nplay\nplay");
  Colour();
  edit_.ApplyFormat(0, edit_.TextLength(), TextClasses()[tcMainText]);
  ColourScript(edit_, &tree_, edit_.LineIndex(1), edit_.LineIndex(2) - 1, TextClasses(), TColouring{});
  EXPECT_EQ(Classes(edit_), "mmmm|oooo|mmmm");
}

TEST_F(Colouring, TheWalkChangesNoCharacter) {
  const QString text = ";x\n[A]\n=mode 2\n=12\nsend_email \"a\" 5\n";
  edit_.setPlainText(text);
  Colour();
  EXPECT_EQ(edit_.PlainText(), text);
}

TEST_F(Colouring, DuringATestRunTheLinesOfTheNodesArePaddedInTheView) {
  edit_.setPlainText("[Start]\n=mode 1\n=1\nhandoff\n");
  Colour();
  CheckTreeNodes(edit_, tree_, true);
  EXPECT_EQ(edit_.GetLine(0), "[Start]" + std::string(94, ' '));
  EXPECT_EQ(edit_.GetLine(2), "=1" + std::string(98, ' '));
  EXPECT_EQ(edit_.GetLine(1), "=mode 1");
}

}  // namespace
}  // namespace scripted
