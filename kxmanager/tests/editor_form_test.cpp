// The manager's edit mode driven as a user drives it, on fax files written by libtiff: F4 opens
// the page, the mouse draws, Ctrl+S writes the document, which libtiff and tiffdump read back;
// the save question, a failed save, saving under another name, fields of page 1 kept while page
// 2 is edited, the clipboard both ways; grabs in Russian and English.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QRadioButton>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

#include "client/common/desktop_app.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "kxcore32/documents/tests/fax_fixtures.h"
#include "kxcore32/kxcore32.h"
#include "kxmanager/editor/edit_frame.h"
#include "kxmanager/editor/font_form.h"
#include "kxmanager/editor/new_fax_form.h"
#include "kxmanager/editor/rotate_flip_form.h"
#include "kxmanager/editor/stretch_form.h"
#include "client/common/page_image.h"
#include "kxmanager/manager_libraries.h"
#include "kxmanager/manager_main_form.h"
#include "platform/gdi/bitmap.h"
#include "kxmanager/tests/manager_fixture.h"
#include "kxmanager/tests/qt_app.h"
#include "kxmanager/tests/window_fixture.h"
#include "platform/ini/ini.h"

namespace kxmanager {
namespace {

using namespace testing;

// The arguments are left, top and side: black columns 200 to 399 and rows 300 to 499, so 200 * 200
// = 40000 black pixels. The drawings in these tests keep clear of that area, which lets a pixel
// count be the sum of the square and the drawn shape.
constexpr TSquare kSquare{200, 300, 200};

// Reads in binary so that two calls can be compared byte for byte. A file that cannot be opened
// gives an empty string, not an error.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Grey values below 128 count as black. The expected counts in the tests add 2 * (w + h) - 4 for a
// one-pixel outline of w by h, since each corner lies on two sides: 100 by 80 gives 356, and with
// the 40000 of the square 40356.
int BlackCount(const TGreyPage& page) {
  int n = 0;
  for (uint8_t v : page.pixels) n += v < 128;
  return n;
}

// Collects standard output alone and drops the exit status, so callers that want a tool's error
// text in the failure message add 2>&1 to the command. If the shell cannot be started the result
// is empty and the caller's search of it fails.
std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

// Drives one main form per test through real key and mouse events. Message boxes never open: they
// are recorded in boxes and answered from answers. The usual order is to write the document, then
// Start, Enter, Tool and Drag, because Start sets the frame pointer the other helpers use.
class EditorFormTest : public ::testing::Test, public PrivateSuite {
 protected:
  void SetUp() override {
    Units();
    // Every message box ends here. The request is stored first, then the front of the answers
    // queue is taken and removed; an empty queue answers OK. So a test that expects a question
    // followed by an error box needs to queue just the first answer.
    previous_ = kx::SetMessageBoxDouble([this](const kx::TMessageBoxRequest& box) {
      boxes.push_back(box);
      if (answers.empty()) return kx::mrOk;
      const int answer = answers.front();
      answers.erase(answers.begin());
      return answer;
    });
    // The trailing slash is part of the value, as the tests append bare file names to it.
    docs_ = objects_.folder().path() + "/docs/";
    fs::create_directories(docs_);
  }
  // The form goes first: a box raised while it is being destroyed still reaches the double, whose
  // lambda uses this fixture's members. Restoring the previous double before that would send such
  // a box elsewhere.
  void TearDown() override {
    form.reset();
    kx::SetMessageBoxDouble(previous_);
  }
  // The arguments are those of the program's command line, such as a document, or a document with
  // a page number. Settings the form reads at start, the language for one, have to be in the ini
  // file before this call. The function returns void because ASSERT macros need that; a failed one
  // leaves this function, not the calling test.
  void Start(const std::vector<std::string>& arguments) {
    form = std::make_unique<TManagerMainForm>();
    ASSERT_TRUE(form->FormCreate(arguments));
    form->resize(1000, 760);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // FirstTick is cleared from the event loop after the window is up, so the wait runs events for
    // up to five seconds. Keys sent earlier would reach a form that has not finished starting.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->FirstTick; }, 5000));
    // The frame belongs to the form; the pointer is good until form is reset, and a second Start
    // sets it anew.
    frame = form->EditFrame;
  }
  // F4 goes to the form because the editor's image is not on show yet. If the editor does not
  // open, the text of the last message box, where there is one, becomes the failure message.
  void Enter() {
    QTest::keyClick(form.get(), Qt::Key_F4);
    ASSERT_TRUE(frame->EditMode) << (boxes.empty() ? "" : boxes.back().text);
    ASSERT_TRUE(frame->isVisible());
  }
  // The name is the button's Qt object name, the same in each language, so the lookup does not
  // depend on the caption.
  void Tool(const char* name) {
    auto* button = frame->findChild<QToolButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
  }
  // Points are display pixels of the edit image, which equal page pixels until a test changes the
  // zoom. The move through the midpoint gives the tool an intermediate position, as a real drag
  // does, so shapes redrawn on the way are exercised too. A rectangle dragged to (900, 380) ends
  // at column 899 and row 379.
  void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers keys = {}) {
    QWidget* image = frame->EditImage;
    QTest::mousePress(image, Qt::LeftButton, keys, from);
    QTest::mouseMove(image, (from + to) / 2);
    QTest::mouseMove(image, to);
    QTest::mouseRelease(image, Qt::LeftButton, keys, to);
  }
  // A new cover-page template, its form accepted as it comes.
  void NewTemplate() {
    // This hook takes the place of showing the dialog: it gets the filled form, may change its
    // controls, and returns true for accepted or false for cancelled. It stays set for later
    // openings until another one is assigned.
    frame->RunNewFaxForm = [](TNewFaxForm& dialog) {
      dialog.accept();
      return true;
    };
    frame->ActionNewCoverPage->trigger();
    ASSERT_TRUE(frame->EditMode);
  }
  // The untitled template saved under `name` (in the documents' folder): its path.
  std::string SaveTemplate(const std::string& name) {
    frame->AskSaveAsName = [&](std::string& typed) {
      typed = docs_ + name;
      return true;
    };
    frame->ActionSaveFax->trigger();
    // The name is typed without an extension and the save adds the one for templates, so "letter"
    // is found as letter.kxc. No check is made here, since a function that returns a value cannot
    // use ASSERT; callers test that the file exists.
    return docs_ + name + ".kxc";
  }
  // The cover-field records kxcovpg reads from page 1 (room for `room`).
  static std::vector<CoverTagRecord> CoverRecords(const std::string& path, uint32_t room) {
    // The block is a header followed by a variable number of records, so it is laid over a zeroed
    // byte buffer sized for room records.
    std::vector<uint8_t> block(COVER_TAG_BLOCK_BYTES(room), 0);
    auto* tags = reinterpret_cast<CoverTagBlock*>(block.data());
    // On the way in count says how many records fit; the number found comes back as the return
    // value. Zero or a negative result is turned into an empty list below.
    tags->count = room;
    const int32_t n = Exports.GetOldCPIFD(path.c_str(), 1, tags);
    return n > 0 ? std::vector<CoverTagRecord>(tags->records, tags->records + n) : std::vector<CoverTagRecord>{};
  }
  std::unique_ptr<TManagerMainForm> form;
  // Not owned, and null until Start has run.
  TEditFrame* frame = nullptr;
  // Grows over the whole test, so the expected sizes are running totals unless the test clears it.
  std::vector<kx::TMessageBoxRequest> boxes;
  // Used up from the front, one per box; a test refills it before each step that asks again.
  std::vector<int> answers;
  kx::TMessageBoxDouble previous_;
  std::string docs_;
};

// The round trip in full: a two-page fax is opened, a rectangle is drawn on page 1 and saved, and
// the result is read by libtiff and its tools rather than by the program's own loader. Page 2 and
// the empty description must come through as they were.
TEST_F(EditorFormTest, ARectangleDrawnWithTheMouseIsSavedIntoTheFaxAsLibtiffReadsIt) {
  const std::string fax = docs_ + "two.tif";
  ASSERT_TRUE(WriteFaxTiff(fax, 2, 2200, true, kSquare));
  // Decoded before the editor starts, as the reference for the page that is not edited.
  const TGreyPage page2 = DecodeWithLibtiff(fax, 2);
  Start({fax});
  ASSERT_TRUE(Exports.SetDescription);
  // The description is set to empty up front, so the later check shows that saving adds no text of
  // its own.
  Exports.SetDescription(fax.c_str(), "");
  Enter();
  Tool("sbRect");
  Drag({800, 300}, {900, 380});
  SaveGrab(form.get(), "editor-picture-tools");
  EXPECT_TRUE(frame->ActionUndo->isEnabled());
  QTest::keyClick(frame->EditImage, Qt::Key_S, Qt::ControlModifier);
  // The text after the operator is evaluated only when the check fails, which is why front() can
  // be used on a list that is expected to be empty.
  EXPECT_TRUE(boxes.empty()) << boxes.front().text;
  EXPECT_TRUE(frame->Editor.EditSaved);

  const TGreyPage saved = DecodeWithLibtiff(fax, 1);
  ASSERT_EQ(saved.width, 1728);
  ASSERT_EQ(saved.height, 2200);
  // 40000 for the square and 2 * (100 + 80) - 4 = 356 for the outline make 40356. An exact count
  // also catches stray pixels that the point checks below would miss.
  EXPECT_EQ(BlackCount(saved), 200 * 200 + 2 * (100 + 80) - 4);
  // Both grey values have to be 0 for the sum to stay under 1, so the top row 300 and the bottom
  // row 379 are checked together at each column.
  for (int x = 800; x < 900; ++x) EXPECT_LT(saved.at(x, 300) + saved.at(x, 379), 1) << x;
  EXPECT_EQ(saved.at(850, 340), 255) << "inside the outline";
  EXPECT_EQ(saved.at(899, 340), 0);
  EXPECT_EQ(saved.at(900, 340), 255) << "past the right edge";
  EXPECT_EQ(DecodeWithLibtiff(fax, 2).pixels, page2.pixels) << "page 2 changed";
  EXPECT_EQ(DocumentDescription(fax), "") << "no description the user never typed";
  const std::string info = Shell("tiffinfo '" + fax + "' 2>&1");
  EXPECT_NE(info.find("CCITT Group 3"), std::string::npos) << info;
  EXPECT_NE(info.find("Resolution: 204, 196"), std::string::npos) << info;
  // tifftopnm decodes the page the same way.
  const std::string pbm = Shell("tifftopnm '" + fax + "' 2>/dev/null | head -c 20");
  // The raw PBM header starts with the magic P4 and the size; "P4", a line break and "1728 2200"
  // are 12 characters.
  EXPECT_EQ(pbm.substr(0, 12), "P4\n1728 2200");

  // Nothing unsaved: leaving asks nothing and the view shows the new page.
  QTest::keyClick(frame->EditImage, Qt::Key_F3);
  EXPECT_FALSE(frame->EditMode);
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(frame->isVisible());
}

// Three ways out of the editor: after an undo back to the start nothing is asked, Cancel stays in
// the editor with the edit, and No leaves with the file byte for byte as it was.
TEST_F(EditorFormTest, LeavingAsksOnlyWhileThereAreUnsavedEditsAndNoKeepsTheFile) {
  const std::string fax = docs_ + "one.tif";
  ASSERT_TRUE(WriteFaxTiff(fax, 1, 2200, true, kSquare));
  const std::string before = Bytes(fax);
  Start({fax});
  Enter();
  Tool("sbLine");
  Drag({600, 600}, {700, 700});
  QTest::keyClick(frame->EditImage, Qt::Key_Z, Qt::ControlModifier);
  // Undo has to restore the saved state as well as the pixels; with the mark left as changed, the
  // F3 below would ask about a page that equals the file.
  EXPECT_TRUE(frame->Editor.EditSaved);
  QTest::keyClick(frame->EditImage, Qt::Key_F3);
  EXPECT_FALSE(frame->EditMode);
  EXPECT_TRUE(boxes.empty()) << "undo back to the entry state still asked";

  Enter();
  Drag({600, 600}, {700, 700});
  answers = {kx::mrCancel};
  QTest::keyClick(frame->EditImage, Qt::Key_F3);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Редактируемый файл не сохранен. Сохранить?");
  EXPECT_TRUE(frame->EditMode) << "cancel left the editor";
  // The Cancel above was used up by its box, so the second question needs an answer of its own.
  answers = {kx::mrNo};
  QTest::keyClick(frame->EditImage, Qt::Key_F3);
  EXPECT_FALSE(frame->EditMode);
  EXPECT_EQ(Bytes(fax), before);
}

TEST_F(EditorFormTest, AFailedSaveIsShownTheDocumentStaysAndLeavingStillAsks) {
  const std::string folder = docs_ + "gone/";
  fs::create_directories(folder);
  const std::string fax = folder + "one.tif";
  ASSERT_TRUE(WriteFaxTiff(fax, 1, 2200, true, kSquare));
  Start({fax});
  Enter();
  Tool("sbRect");
  Drag({600, 600}, {700, 700});
  // The folder goes away under the editor (a read-only folder does not stop the root user the
  // tests may run as).
  fs::rename(folder, docs_ + "moved");
  // With no answer queued the error box is answered with OK.
  frame->ActionSaveFax->trigger();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("one.tif"), std::string::npos) << boxes[0].text;
  EXPECT_FALSE(frame->Editor.EditSaved);
  // Yes with a save that fails again keeps the user in the editor with the drawing.
  answers = {kx::mrYes};
  QTest::keyClick(frame->EditImage, Qt::Key_F3);
  // A running total: the error of the first save, the save question answered with Yes, and the
  // error of the second save, which finds the queue empty and gets OK.
  EXPECT_EQ(boxes.size(), 3u);
  EXPECT_TRUE(frame->EditMode);
  EXPECT_TRUE(frame->Editor.CanUndo());
  // With the folder back under its old name the same document can be saved from the same editing
  // session, which shows that the failed attempts lost neither the drawing nor the target path.
  fs::rename(docs_ + "moved", folder);
  answers = {kx::mrYes};
  QTest::keyClick(frame->EditImage, Qt::Key_F3);
  EXPECT_FALSE(frame->EditMode);
  EXPECT_EQ(BlackCount(DecodeWithLibtiff(fax, 1)), 200 * 200 + 2 * (100 + 100) - 4);
}

TEST_F(EditorFormTest, SavingUnderAnotherNameWritesTheNewFileAndLeavesTheOriginal) {
  const std::string fax = docs_ + "original.tif";
  ASSERT_TRUE(WriteFaxTiff(fax, 2, 2200, true, kSquare));
  const std::string before = Bytes(fax);
  Start({fax});
  Enter();
  Tool("sbRect");
  Drag({600, 600}, {700, 700});
  frame->AskSaveAsName = [&](std::string& path) {
    // Typed without an extension; the save adds .tif, as the check on copy.tif expects.
    path = docs_ + "copy";
    return true;
  };
  frame->ActionSaveAs->trigger();
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(Bytes(fax), before);
  const std::string copy = docs_ + "copy.tif";
  ASSERT_TRUE(fs::exists(copy));
  EXPECT_EQ(BlackCount(DecodeWithLibtiff(copy, 1)), 200 * 200 + 2 * (100 + 100) - 4);
  // Page 2 was never opened in the editor and still has to be in the copy, with the bare square
  // and no outline.
  EXPECT_EQ(BlackCount(DecodeWithLibtiff(copy, 2)), 200 * 200);
  // After saving under another name the viewer is on the new file, so later saves go there and not
  // to the original.
  EXPECT_EQ(form->Viewer.DocInfo.CurrentFile, copy);
}

// Cover fields are stored with page 1. Rewriting the file for an edit of page 2 has to carry them
// over unchanged and must not put them on the edited page.
TEST_F(EditorFormTest, FieldsOfPageOneStayWhenOnlyPageTwoIsEditedAndSaved) {
  const std::string plain = docs_ + "plain.tif";
  ASSERT_TRUE(WriteFaxTiff(plain, 2, 2200, true, kSquare));
  std::vector<uint8_t> block(COVER_TAG_BLOCK_BYTES(2), 0);
  auto* tags = reinterpret_cast<CoverTagBlock*>(block.data());
  tags->count = 2;
  for (int i = 0; i < 2; ++i) {
    CoverTagRecord& r = tags->records[i];
    r.kind = i ? kCoverDate : kCoverAddressee;
    // The two fields lie one above the other, at rows 100 and 300, each 600 by 80.
    r.left = 100, r.top = 100 + 200 * i, r.width = 600, r.height = 80;
    std::strcpy(r.faceName, "Arial");
    r.pointSize = 14;
  }
  const std::string fax = docs_ + "fields.tif";
  const char* inputs[] = {plain.c_str(), nullptr};
  // Writes the document with the two fields attached. The low 16 bits of the result carry the
  // code, 0 for success, hence the mask.
  ASSERT_EQ(GlueFaxsExEx(fax.c_str(), inputs, "", nullptr, nullptr, nullptr, 0, GLUE_COVER_TAGS, tags) & 0xFFFF, 0);
  // With a null block the call reports the number of fields in its low 16 bits and copies nothing,
  // which confirms the starting state before the edit.
  ASSERT_EQ(GetCoverTags(fax.c_str(), 1, nullptr) & 0xFFFF, 2);
  Start({fax, "0", "2"});
  ASSERT_EQ(form->Viewer.DocInfo.CurrentPage, 2);
  Enter();
  Tool("sbRect");
  Drag({900, 900}, {1000, 1000});
  frame->ActionSaveFax->trigger();
  EXPECT_TRUE(boxes.empty());
  std::vector<uint8_t> read(COVER_TAG_BLOCK_BYTES(4), 0);
  EXPECT_EQ(GetCoverTags(fax.c_str(), 1, reinterpret_cast<CoverTagBlock*>(read.data())) & 0xFFFF, 2);
  EXPECT_EQ(reinterpret_cast<CoverTagBlock*>(read.data())->records[1].kind, kCoverDate);
  const std::string dump = Shell("tiffdump '" + fax + "' 2>&1");
  size_t tagLines = 0;
  // Counts how often the number occurs in the dump of both pages. Each search starts one character
  // after the last hit, so the loop ends when find runs out. One hit in all means the entry was
  // neither lost nor repeated in the other page's directory.
  for (size_t at = dump.find("36000"); at != std::string::npos; at = dump.find("36000", at + 1)) ++tagLines;
  EXPECT_EQ(tagLines, 1u) << dump;
  EXPECT_EQ(BlackCount(DecodeWithLibtiff(fax, 2)), 200 * 200 + 2 * (100 + 100) - 4);
}

// Covers both directions of the clipboard and then the rotate form on a selection. The page is
// black and white, so what is pasted has to be reduced to black and white before it floats.
TEST_F(EditorFormTest, TheClipboardFeedsPasteAndACopyGoesOutAsAPicture) {
  const std::string fax = docs_ + "clip.tif";
  ASSERT_TRUE(WriteFaxTiff(fax, 1, 2200, true, kSquare));
  Start({fax});
  Enter();
  QApplication::clipboard()->clear();
  EXPECT_FALSE(frame->ActionImagePast->isEnabled());
  // Another program puts a picture there: red on white.
  QImage picture(120, 60, QImage::Format_RGB32);
  picture.fill(Qt::white);
  // A red line at row 30 from column 10 to 109. Its grey value is about 75, dark enough to become
  // black, while the white around it stays white.
  for (int x = 10; x < 110; ++x) picture.setPixel(x, 30, qRgb(220, 0, 0));
  QApplication::clipboard()->setImage(picture);
  // The clipboard's change reaches the action through the event loop, so the test waits for it
  // instead of checking at once.
  ASSERT_TRUE(QTest::qWaitFor([&] { return frame->ActionImagePast->isEnabled(); }, 2000));
  QTest::keyClick(frame->EditImage, Qt::Key_V, Qt::ControlModifier);
  ASSERT_TRUE(frame->Editor.Selection.Visible);
  EXPECT_EQ(frame->Editor.Selection.Content.pixel(50, 30), qRgb(0, 0, 0)) << "not made black and white";
  EXPECT_EQ(frame->Editor.Selection.Content.pixel(50, 10), qRgb(255, 255, 255));
  // The pasted picture is still floating; it is dropped so that the next drag marks a new area of
  // the page.
  frame->Editor.DropSelection();

  Tool("sbSelection");
  // The area is 220 by 220 and begins 10 pixels left of and above the square. In the copy (100,
  // 100) is page point (290, 390), inside the square, and (5, 5) is (195, 295), outside it.
  Drag({190, 290}, {410, 510});
  ASSERT_TRUE(frame->ActionImageCopy->isEnabled());
  QTest::keyClick(frame->EditImage, Qt::Key_C, Qt::ControlModifier);
  const QImage copied = QApplication::clipboard()->image();
  EXPECT_EQ(copied.size(), QSize(220, 220));
  EXPECT_EQ(qGray(copied.pixel(100, 100)), 0);
  EXPECT_EQ(qGray(copied.pixel(5, 5)), 255);

  // The selection turned by the rotate form: 220 x 220 stays, a wide one stands up.
  frame->Editor.DropSelection();
  Drag({190, 290}, {490, 390});
  // Triggering the action blocks in the dialog's own event loop, so the work on the dialog has to
  // be queued beforehand; the timer then fires inside that loop. If no dialog of this type is
  // active the lambda returns without turning anything, and the size check at the end fails.
  QTimer::singleShot(0, [&] {
    auto* dialog = dynamic_cast<TRotateFlipFrom*>(QApplication::activeModalWidget());
    if (!dialog) return;
    // The choices of angle are available only after the rotation option itself is chosen.
    EXPECT_FALSE(dialog->rb90->isEnabled());
    dialog->rbAngle->setChecked(true);
    EXPECT_TRUE(dialog->rb90->isEnabled());
    SaveGrab(dialog, "editor-rotate-form");
    dialog->accept();
  });
  frame->ActionRotate->trigger();
  // The area dragged was 300 wide and 100 high; a quarter turn swaps the two.
  EXPECT_EQ(frame->Editor.Selection.Content.size(), QSize(100, 300));
}

// A new document lives under the name untitled until it is saved. The test goes through the save
// paths in turn: the name dialog cancelled, a name refused, and a name accepted, with the same
// drawing kept throughout.
TEST_F(EditorFormTest, ANewFaxIsOneEmptyPageAndItsNameDialogCancelledKeepsTheDrawing) {
  const std::string fax = docs_ + "shown.tif";
  ASSERT_TRUE(WriteFaxTiff(fax, 1, 2200, true, kSquare));
  Start({fax});
  frame->RunNewFaxForm = [&](TNewFaxForm& dialog) {
    dialog.MetricCBx->setCurrentIndex(2);
    dialog.HeightEdit->setText("100");
    dialog.DocNameEdit->setText("Письмо");
    SaveGrab(&dialog, "editor-new-document-form");
    dialog.accept();
    return true;
  };
  QTest::keyClick(form.get(), Qt::Key_N, Qt::ControlModifier);
  ASSERT_TRUE(frame->EditMode);
  // The height of 100 was entered in the unit at index 2 and gives 772 rows, which fits
  // millimetres at 196 lines per inch: 100 / 25.4 * 196 = 771.65, rounded up. The width stays the
  // fax width of 1728.
  EXPECT_EQ(frame->Editor.PageSizePx(), QSize(1728, 772));
  EXPECT_EQ(form->Viewer.DocInfo.CurrentFileName, "untitled.tif");
  Tool("sbRect");
  Drag({100, 100}, {300, 200});
  // Leaving: Yes, then the name dialog cancelled: nothing written, still editing the drawing.
  int asked = 0;
  frame->AskSaveAsName = [&](std::string&) {
    ++asked;
    return false;
  };
  answers = {kx::mrYes};
  QTest::keyClick(frame->EditImage, Qt::Key_F3);
  // The name dialog was opened exactly once; cancelling it cancels the leaving too, so the
  // question is not repeated.
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(frame->EditMode);
  EXPECT_FALSE(fs::exists(docs_ + "untitled.tif"));
  EXPECT_EQ(frame->Editor.Selection.Visible, false);
  // A name with a folder climb is refused; one with another extension becomes a fax.
  frame->AskSaveAsName = [&](std::string& name) {
    name = "../escape";
    return true;
  };
  // The question about leaving is removed from the list, so the single box counted below is the
  // refusal of the name.
  boxes.clear();
  frame->ActionSaveFax->trigger();
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_FALSE(fs::exists(objects_.folder().path() + "/escape.tif"));
  frame->AskSaveAsName = [&](std::string& name) {
    name = docs_ + "fresh.bmp";
    return true;
  };
  frame->ActionSaveFax->trigger();
  ASSERT_TRUE(fs::exists(docs_ + "fresh.tif"));
  const TGreyPage saved = DecodeWithLibtiff(docs_ + "fresh.tif", 1);
  EXPECT_EQ(saved.height, 772);
  // A new page has no square, so the outline of the 200 by 100 rectangle is all there is: 2 * 300
  // - 4 = 596 pixels.
  EXPECT_EQ(BlackCount(saved), 2 * (200 + 100) - 4);
  // The name entered in the new-document form ends up as the description in the saved file.
  EXPECT_EQ(DocumentDescription(docs_ + "fresh.tif"), "Письмо");
  QTest::keyClick(frame->EditImage, Qt::Key_F3);
  EXPECT_FALSE(frame->EditMode);
  EXPECT_EQ(form->Viewer.DocInfo.CurrentFile, docs_ + "fresh.tif");
}

// A new document that was never written has no file to return to, so answering No has to bring
// back the document that was open before, not an empty view.
TEST_F(EditorFormTest, LeavingAnUnwrittenNewFaxWithNoGoesBackToTheDocumentShownBefore) {
  const std::string fax = docs_ + "shown.tif";
  ASSERT_TRUE(WriteFaxTiff(fax, 1, 2200, true, kSquare));
  Start({fax});
  frame->RunNewFaxForm = [&](TNewFaxForm& dialog) {
    dialog.ColorRB->setChecked(true);
    dialog.accept();
    return true;
  };
  frame->ActionNewFax->trigger();
  ASSERT_TRUE(frame->EditMode);
  EXPECT_TRUE(frame->Editor.ColorPage);
  EXPECT_EQ(frame->Editor.PageSizePx(), QSize(1728, 2338));
  answers = {kx::mrNo};
  QTest::keyClick(frame->EditImage, Qt::Key_F3);
  EXPECT_FALSE(frame->EditMode);
  EXPECT_EQ(form->Viewer.DocInfo.CurrentFile, fax);
}

// Every key the manager looks up on the way through the editor and its forms is in English.lng:
// a missing one would show as "?key" and be written to English.new in the data folder.
TEST_F(EditorFormTest, EveryKeyOfTheEditorAndItsFormsIsInEnglishLng) {
  const std::string fax = docs_ + "keys.tif";
  ASSERT_TRUE(WriteFaxTiff(fax, 1, 2200, true, kSquare));
  // Written before Start, because the form builds its texts from the language set in this file.
  platform::IniFile(data_ + "movrafax.ini").WriteString("User", "Language", "English");
  Start({fax});
  Enter();
  Tool("sbSelection");
  Drag({190, 290}, {410, 510});
  std::vector<std::string> questioned;
  // Walks the whole widget tree below root and notes the texts of buttons and labels that begin
  // with a question mark, together with the object name, so a failure points at the control.
  const auto collect = [&](QWidget* root) {
    for (QWidget* w : root->findChildren<QWidget*>()) {
      QString text;
      if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
      else if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
      if (text.startsWith('?')) questioned.push_back(w->objectName().toStdString() + " " + text.toStdString());
    }
  };
  const auto openForm = [&](QAction* action, const char* grab) {
    // Queued before the trigger for the same reason as in the rotate test: the dialog runs its own
    // event loop. The grab name is captured by value, the rest by reference, which holds because
    // the lambda runs while openForm is still on the stack.
    QTimer::singleShot(0, [&, grab] {
      QWidget* dialog = QApplication::activeModalWidget();
      if (!dialog) return;
      collect(dialog);
      SaveGrab(dialog, grab);
      // Rejected so that the selection stays as it is for the next form.
      static_cast<QDialog*>(dialog)->reject();
    });
    action->trigger();
  };
  openForm(frame->ActionStretch, "editor-stretch-form-en");
  openForm(frame->ActionRotate, "editor-rotate-form-en");
  frame->RunNewFaxForm = [&](TNewFaxForm& dialog) {
    collect(&dialog);
    SaveGrab(&dialog, "editor-new-document-form-en");
    // False stands for a cancelled dialog: the form is built and inspected, and no new document
    // replaces the current one.
    return false;
  };
  frame->ActionNewFax->trigger();
  frame->RunFontForm = [&](TFontForm& font) {
    collect(&font);
    SaveGrab(&font, "editor-font-form-en");
    return false;
  };
  frame->sbFontClick();
  collect(form.get());
  // Actions are not widgets, so collect does not see them; menu texts need this separate pass.
  for (QAction* a : form->findChildren<QAction*>())
    if (a->text().startsWith('?')) questioned.push_back(a->objectName().toStdString() + " " + a->text().toStdString());
  EXPECT_TRUE(questioned.empty()) << questioned.front();
  EXPECT_FALSE(fs::exists(data_ + "English.new")) << Bytes(data_ + "English.new");
}

// The label is typed in a live text box over the page, and Ctrl+Enter draws it into the bitmap.
// The check counts ink inside the label's box and demands none elsewhere, since the exact glyph
// pixels depend on the font.
TEST_F(EditorFormTest, ATextLabelCommittedWithCtrlEnterIsBlackInTheSavedPage) {
  const std::string fax = docs_ + "label.tif";
  ASSERT_TRUE(WriteFaxTiff(fax, 1, 2200, true, kSquare));
  Start({fax});
  Enter();
  Tool("sbText");
  QTest::mouseClick(frame->EditImage, Qt::LeftButton, {}, QPoint(500, 560));
  ASSERT_TRUE(frame->TextLabel->isVisible());
  // QTest types ASCII keys only: the Cyrillic part comes as an input method would put it.
  frame->TextLabel->insertPlainText("Привет ");
  QTest::keyClicks(frame->TextLabel, "MovraFax");
  SaveGrab(form.get(), "editor-text-label");
  QTest::keyClick(frame->TextLabel, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_FALSE(frame->TextLabel->isVisible());
  frame->ActionSaveFax->trigger();
  EXPECT_TRUE(boxes.empty());
  const TGreyPage saved = DecodeWithLibtiff(fax, 1);
  int inside = 0, outside = 0;
  for (int y = 0; y < saved.height; ++y)
    for (int x = 0; x < saved.width; ++x) {
      if (saved.at(x, y) >= 128) continue;
      const bool square = x >= 200 && x < 400 && y >= 300 && y < 500;
      // The label's box starts at the click point (500, 560) and is 600 by 120, so columns 500 to
      // 1099 and rows 560 to 679.
      const bool label = x >= 500 && x < 1100 && y >= 560 && y < 680;
      if (label) ++inside;
      else if (!square) ++outside;
    }
  EXPECT_GT(inside, 200) << "the label's text is not on the page";
  // Covers the frame and caret of the text box too: neither may end up on the page.
  EXPECT_EQ(outside, 0);
}

// A stamp picture of the stamps folder: a black bar across a white 640 x 320 picture.
TEST_F(EditorFormTest, ATextLabelIsPlacedAsTheFontWindowSaysAndTheChoiceIsKept) {
  const std::string fax = docs_ + "placed-label.tif";
  // A square with side 0 leaves the page white, so all ink found later belongs to the label.
  ASSERT_TRUE(WriteFaxTiff(fax, 1, 2200, true, {0, 0, 0}));
  Start({fax});
  Enter();
  Tool("sbText");
  frame->RunFontForm = [&](TFontForm& font) {
    // Index 2 is right in this box and bottom in the next one, as the position of the ink below
    // shows.
    font.HAlignCBx->setCurrentIndex(2);
    font.VAlignCBx->setCurrentIndex(2);
    return true;
  };
  QTest::mouseClick(frame->findChild<QToolButton*>("sbFont"), Qt::LeftButton);
  EXPECT_EQ(kx::ReadIniInteger("View", "HAlignCBxFontDlg", 0), 2);
  EXPECT_EQ(kx::ReadIniInteger("View", "VAlignCBxFontDlg", 0), 2);
  // The default passed in is false, so true can only come from a stored value: accepting the font
  // window writes the wrap setting along with the two alignments.
  EXPECT_TRUE(kx::ReadIniBool("View", "WordWrap", false));
  QTest::mouseClick(frame->EditImage, Qt::LeftButton, {}, QPoint(200, 300));
  ASSERT_TRUE(frame->TextLabel->isVisible());
  QTest::keyClicks(frame->TextLabel, "MovraFax");
  // The live text box has to show the chosen alignment while typing. The mask removes the vertical
  // bits, which would otherwise spoil the comparison.
  EXPECT_EQ(frame->TextLabel->document()->defaultTextOption().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  SaveGrab(form.get(), "editor-text-label-right");
  QTest::keyClick(frame->TextLabel, Qt::Key_Return, Qt::ControlModifier);
  frame->ActionSaveFax->trigger();
  EXPECT_TRUE(boxes.empty());
  // Drawn by the fields' routine at the bottom right of the label's 600 x 120 box.
  const TGreyPage saved = DecodeWithLibtiff(fax, 1);
  // Starts as a null rectangle; uniting it with a first pixel gives that pixel, so after the loops
  // it is the tight bounds of the ink, or still empty if nothing was drawn.
  QRect ink;
  for (int y = 0; y < saved.height; ++y)
    for (int x = 0; x < saved.width; ++x)
      if (saved.at(x, y) < 128) ink |= QRect(x, y, 1, 1);
  ASSERT_FALSE(ink.isEmpty());
  // The click at (200, 300) puts the box on columns 200 to 799 and rows 300 to 419. Right-aligned
  // ink begins beyond the middle and ends within the last 20 columns; bottom-aligned ink lies
  // below row 340. Left or top placement would break these bounds.
  EXPECT_GT(ink.left(), 500);
  EXPECT_GT(ink.right(), 780);
  EXPECT_LT(ink.right(), 800);
  EXPECT_GT(ink.top(), 340);
  EXPECT_LT(ink.bottom(), 420);
}

// The bar covers columns 20 to 619 and rows 150 to 169, 600 * 20 = 12000 pixels. Its dark blue has
// a grey value of about 18, so on a black-and-white page the whole bar turns black.
void WriteStamp(const std::string& path) {
  QImage stamp(640, 320, QImage::Format_RGB32);
  stamp.fill(Qt::white);
  for (int y = 150; y < 170; ++y)
    for (int x = 20; x < 620; ++x) stamp.setPixel(x, y, qRgb(0, 0, 120));
  ASSERT_TRUE(stamp.save(QString::fromStdString(path), "BMP"));
}

// Ctrl draws the floating stamp into the page and leaves it floating, so one stamp can be placed
// several times. Escape then discards the floating copy without drawing it.
TEST_F(EditorFormTest, AStampPlacedWithCtrlStaysFloatingAndIsPlacedAgain) {
  fs::create_directories(data_ + "Stamps");
  WriteStamp(data_ + "Stamps/seal.bmp");
  const std::string fax = docs_ + "stamped.tif";
  ASSERT_TRUE(WriteFaxTiff(fax, 1, 2200, true, kSquare));
  Start({fax});
  Enter();
  Tool("sbStamp");
  EXPECT_TRUE(frame->StampsScroller->isVisible());
  // The thumbnails are loaded in the background after the bar is shown, so the buttons appear
  // later and the test waits for the first one.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->StampBar->findChildren<QToolButton*>().empty(); }, 3000));
  QToolButton* stampButton = frame->StampBar->findChildren<QToolButton*>().front();
  EXPECT_TRUE(stampButton->isVisible());
  // The thumbnail keeps the proportions of the picture: 640 by 320 is reduced ten times to 64 by
  // 32.
  EXPECT_EQ(stampButton->property("thumbnailSize").toSize(), QSize(64, 32));
  EXPECT_EQ(stampButton->toolTip(), "seal.bmp");
  QTest::mouseClick(stampButton, Qt::LeftButton);
  ASSERT_TRUE(frame->Editor.Selection.Visible);
  EXPECT_EQ(frame->Editor.Selection.Content.size(), QSize(640, 320));
  SaveGrab(form.get(), "editor-stamp");
  // Dragged to (500, 700) and stamped with Ctrl; dragged on and stamped again.
  Drag({100, 100}, {600, 800});
  // Pressing and releasing Ctrl on its own is the gesture that places the stamp; no mouse click
  // belongs to it.
  QTest::keyPress(frame->EditImage, Qt::Key_Control, Qt::ControlModifier);
  QTest::keyRelease(frame->EditImage, Qt::Key_Control);
  EXPECT_TRUE(frame->Editor.Selection.Visible);
  // The press at (600, 800) is inside the stamp, which now covers 640 by 320 pixels from (500,
  // 700), so the drag moves it and does not start something new. It goes 400 rows down, to row
  // 1100.
  Drag({600, 800}, {600, 1200});
  QTest::keyPress(frame->EditImage, Qt::Key_Control, Qt::ControlModifier);
  QTest::keyRelease(frame->EditImage, Qt::Key_Control);
  QTest::keyClick(frame->EditImage, Qt::Key_Escape);
  EXPECT_FALSE(frame->Editor.Selection.Visible) << "Escape keeps the floating stamp";
  EXPECT_EQ(kx::ReadIniInteger("View", "StampY", -1), 1100) << "the next stamp's place";
  frame->ActionSaveFax->trigger();
  const TGreyPage saved = DecodeWithLibtiff(fax, 1);
  // Two placements of the 12000-pixel bar and the square: 64000. A third bar would mean that
  // Escape had drawn the floating stamp.
  EXPECT_EQ(BlackCount(saved), 200 * 200 + 2 * 600 * 20);
  // The bar starts at row 150 of the stamp, so the placements at rows 700 and 1100 put it at rows
  // 850 and 1250.
  EXPECT_EQ(saved.at(700, 850), 0);
  EXPECT_EQ(saved.at(700, 1250), 0);
  QTest::keyClick(frame->EditImage, Qt::Key_F3);
  EXPECT_FALSE(frame->StampsLoading());
}

TEST_F(EditorFormTest, StartedToStampAPageTheEditorOpensWithTheNamedStampFloating) {
  fs::create_directories(data_ + "Stamps");
  WriteStamp(data_ + "Stamps/seal.bmp");
  WriteStamp(data_ + "Stamps/other.bmp");
  const std::string fax = docs_ + "page2.tif";
  ASSERT_TRUE(WriteFaxTiff(fax, 2, 2200, true, kSquare));
  // The arguments ask for page 2 and name the stamp as SEAL.tif while the folder holds seal.bmp
  // and other.bmp. A stamp has to float although the letter case and the extension differ from the
  // file's.
  Start({fax, "/t", "2", "SEAL.tif"});
  ASSERT_TRUE(frame->EditMode);
  EXPECT_EQ(form->Viewer.DocInfo.CurrentPage, 2);
  EXPECT_EQ(frame->Editor.DrawingTool, dtStamp);
  // The stamp floats only once its file has been loaded, some time after edit mode has begun,
  // hence the wait.
  EXPECT_TRUE(QTest::qWaitFor([&] { return frame->Editor.Selection.Visible; }, 3000));
}

// The full life of a template: fields are added, moved by key and mouse, given text and font,
// saved, read back as records and finally filled with values by the exported routine. Field 0 is
// the addressee and field 1 the memo.
TEST_F(EditorFormTest, ANewTemplateWithFieldsIsFilledByKxcovpgAtTheFieldsPlaces) {
  Start({});
  NewTemplate();
  EXPECT_EQ(form->Viewer.DocInfo.CurrentFileName, "untitled.kxc");
  ASSERT_TRUE(frame->FiledsPanel->isVisible());
  QTest::mouseClick(frame->findChild<QToolButton*>("sbToName"), Qt::LeftButton);
  // Field keys: held down, the right arrow moves by 1, 3, 5 pixels.
  QTest::keyPress(frame->EditImage, Qt::Key_Right);
  EXPECT_EQ(frame->Layout.Fields[0].attributes.left, 1);
  QTest::keyPress(frame->EditImage, Qt::Key_Right);
  QTest::keyPress(frame->EditImage, Qt::Key_Right);
  QTest::keyRelease(frame->EditImage, Qt::Key_Right);
  // The steps add up to 1 + 3 + 5 = 9. The release ends the run and resets the pace.
  EXPECT_EQ(frame->Layout.Fields[0].attributes.left, 9);
  // A click is a press with a release, so the step never grows: ten clicks are ten pixels.
  for (int i = 0; i < 10; ++i) QTest::keyClick(frame->EditImage, Qt::Key_Down);
  EXPECT_EQ(frame->Layout.Fields[0].attributes.top, 10);
  QTest::mouseClick(frame->findChild<QToolButton*>("sbComment"), Qt::LeftButton);
  // The memo dragged down to (400, 1000) and given a text of 600 characters.
  Drag({150, 25}, {550, 1025});
  // The new memo sat at the page's corner and was gripped in its middle, so it moves by the
  // difference of the two points, (400, 1000).
  EXPECT_EQ(frame->Layout.Fields[1].attributes.left, 400);
  EXPECT_EQ(frame->Layout.Fields[1].attributes.top, 1000);
  // Tab steps through the fields, Shift+Tab back, wrapping at both ends.
  QTest::keyClick(frame->EditImage, Qt::Key_Tab);
  EXPECT_EQ(frame->Layout.Selected, 0);
  QTest::keyClick(frame->EditImage, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(frame->Layout.Selected, 1);
  std::string memo;
  // The alphabet repeats every 26 characters and 255 is no multiple of 26, so the stored pieces
  // begin with different letters, a, v and q. Pieces joined in the wrong order would therefore not
  // equal the memo.
  for (int i = 0; i < 600; ++i) memo += static_cast<char>('a' + i % 26);
  frame->FieldText->setFocus();
  frame->FieldText->setPlainText(QString::fromStdString(memo));
  frame->RunFontForm = [&](TFontForm& font) {
    EXPECT_EQ(font.Family(), "Arial");
    EXPECT_GT(font.FontNameCBx->count(), 1) << "no fontconfig families listed";
    SaveGrab(&font, "editor-font-form");
    font.FontSizeEdit->setValue(18);
    font.cbBold->setChecked(true);
    return true;
  };
  QTest::mouseClick(frame->findChild<QToolButton*>("sbFont"), Qt::LeftButton);
  EXPECT_EQ(frame->Layout.Fields[1].attributes.fontSize, 18);
  EXPECT_EQ(frame->Layout.Fields[1].attributes.fontStyle, 1u);
  SaveGrab(form.get(), "editor-fields");
  const std::string saved = SaveTemplate("letter");
  ASSERT_TRUE(fs::exists(saved)) << (boxes.empty() ? "" : boxes.back().text);
  // kxcovpg reads the 600 characters back in 255 + 255 + 90 records.
  const std::vector<CoverTagRecord> records = CoverRecords(saved, 8);
  // One record for the addressee and three for the memo's text.
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(std::strlen(records[3].text), 90u);
  // Joins the continuation records to the field they belong to, so four records become two fields
  // again.
  const kx::TCoverFields fields = kx::JoinCoverTags(records, 8);
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[1].text, memo);
  // Filled as the wizard fills it: the addressee's value beside its name at the field's place.
  TCoverFieldValues values{};
  values.addressee = "Ivanov";
  const HBITMAP filled = Exports.CoverPageToHBITMAPExEx(saved.c_str(), 1, &values, 0);
  ASSERT_NE(filled, 0u);
  const QImage page = kx::PageBitmapImage(filled);
  page.save(QString::fromStdString(std::string(KX_BINARY_DIR) + "/tests/kxmanager-grabs/editor-fields-filled.png"));
  // Ink is sorted by the place it falls on: the two fields at their stored positions, each 300 by
  // 50, and everything else. The memo at 18 points is far too long for its box, so zero elsewhere
  // also shows that the text is cut at the field's edge.
  int inFirst = 0, inMemo = 0, elsewhere = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      if (qGray(page.pixel(x, y)) >= 128) continue;
      if (QRect(9, 10, 300, 50).contains(x, y)) ++inFirst;
      else if (QRect(400, 1000, 300, 50).contains(x, y)) ++inMemo;
      else ++elsewhere;
    }
  EXPECT_GT(inFirst, 100);
  EXPECT_GT(inMemo, 100);
  EXPECT_EQ(elsewhere, 0);
  platform::DeleteBitmap(filled);
}

// Changing the page options converts the page under edit: first to colour, so that a red outline
// can be drawn, then back to black and white with 138 more rows. The conversion counts as an edit
// and can be undone.
TEST_F(EditorFormTest, ThePageOptionsMakeAColourPageBlackAndWhiteAndTaller) {
  const std::string fax = docs_ + "options.tif";
  ASSERT_TRUE(WriteFaxTiff(fax, 1, 2200, true, kSquare));
  Start({fax});
  Enter();
  frame->RunNewFaxForm = [&](TNewFaxForm& dialog) {
    EXPECT_EQ(dialog.HeightEdit->text().toStdString(), "2200");  // unit dots from [View] Metric
    dialog.ColorRB->setChecked(true);
    dialog.accept();
    return true;
  };
  platform::IniFile(data_ + "movrafax.ini").WriteString("View", "Metric", "0");
  kx::MainIni->WriteString("View", "Metric", "0");
  frame->ActionFaxOptions->trigger();
  EXPECT_TRUE(frame->Editor.ColorPage);
  // Red with a grey value of about 68, dark enough to turn black when the page goes back to black
  // and white.
  frame->Editor.Style.penColor = qRgb(200, 0, 0);
  Tool("sbRect");
  Drag({800, 800}, {900, 900});
  frame->RunNewFaxForm = [&](TNewFaxForm& dialog) {
    dialog.MonohromeRB->setChecked(true);
    dialog.HeightEdit->setText("2338");
    dialog.accept();
    return true;
  };
  frame->ActionFaxOptions->trigger();
  EXPECT_FALSE(frame->Editor.ColorPage);
  EXPECT_EQ(frame->Editor.PageSizePx(), QSize(1728, 2338));
  frame->ActionSaveFax->trigger();
  const TGreyPage saved = DecodeWithLibtiff(fax, 1);
  EXPECT_EQ(saved.height, 2338);
  EXPECT_EQ(saved.at(800, 850), 0) << "the red outline is not black on the black-and-white page";
  // The exact count shows that the added rows are white and that the conversion left no dither
  // pixels around the square.
  EXPECT_EQ(BlackCount(saved), 200 * 200 + 2 * (100 + 100) - 4);
  // One undo brings back the colour page, so the change of depth and the change of height are a
  // single step.
  frame->ActionUndo->trigger();
  EXPECT_TRUE(frame->Editor.ColorPage) << "undo of the options";
}

TEST_F(EditorFormTest, TheKeysMoveCommitAndDeleteTheSelection) {
  const std::string fax = docs_ + "keys2.tif";
  ASSERT_TRUE(WriteFaxTiff(fax, 1, 2200, true, kSquare));
  Start({fax});
  Enter();
  Tool("sbSelection");
  // The selection fits the square exactly, 200 by 200 from (200, 300).
  Drag({200, 300}, {400, 500});
  ASSERT_TRUE(frame->Editor.Selection.Visible);
  // Held down, the arrow moves by 1, 3, 5 display pixels; the first move lifts the source.
  for (int i = 0; i < 3; ++i) QTest::keyPress(frame->EditImage, Qt::Key_Right);
  QTest::keyRelease(frame->EditImage, Qt::Key_Right);
  // 200 + 1 + 3 + 5 = 209; the square now covers columns 209 to 408.
  EXPECT_EQ(frame->Editor.Selection.PageX, 209);
  QTest::keyClick(frame->EditImage, Qt::Key_Return);
  EXPECT_FALSE(frame->Editor.Selection.Visible);
  TGreyPage page;
  frame->ActionSaveFax->trigger();
  page = DecodeWithLibtiff(fax, 1);
  // Column 200 was the square's left edge and has to be white now, as the move took the source
  // along; column 408 is the new right edge.
  EXPECT_EQ(page.at(200, 350), 255);
  EXPECT_EQ(page.at(408, 350), 0);
  // Delete with the selection tool removes the selected area from the page.
  Drag({205, 295}, {415, 505});
  QTest::keyClick(frame->EditImage, Qt::Key_Delete);
  EXPECT_FALSE(frame->Editor.Selection.Visible);
  EXPECT_TRUE(frame->isVisible()) << "Delete reached the message list";
  frame->ActionSaveFax->trigger();
  // The area deleted, columns 205 to 414 and rows 295 to 504, contains the whole moved square, so
  // nothing black may be left.
  EXPECT_EQ(BlackCount(DecodeWithLibtiff(fax, 1)), 0);
  EXPECT_TRUE(fs::exists(fax));
}

// The coded bytes of a page's single strip as libtiff reads them.
std::string RawStrip(const std::string& path, int page, uint16_t* compression = nullptr) {
  std::string data;
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (!tif) return data;
  // Libtiff counts directories from 0 and the tests count pages from 1. A page with more than one
  // strip gives an empty result, since a single strip could not stand for the whole page.
  if (TIFFSetDirectory(tif, static_cast<tdir_t>(page - 1)) && TIFFNumberOfStrips(tif) == 1) {
    if (compression) TIFFGetField(tif, TIFFTAG_COMPRESSION, compression);
    data.resize(static_cast<size_t>(TIFFRawStripSize(tif, 0)));
    // A short or failed read is turned into an empty string, so partial data is never compared as
    // if it were the page.
    if (TIFFReadRawStrip(tif, 0, data.data(), static_cast<tmsize_t>(data.size())) != static_cast<tmsize_t>(data.size()))
      data.clear();
  }
  TIFFClose(tif);
  return data;
}

// The JPEG quality the page loader estimates for a page.
int QualityOf(const std::string& path, int page) {
  HBITMAP bitmap = 0;
  const int64_t loaded = HBitmapFaxPageLoad(path.c_str(), &bitmap, page, 0);
  if (bitmap) platform::DeleteBitmap(bitmap);
  // The quality is in bits 40 to 47 of the 64-bit result. The value is made unsigned before the
  // shift so that no sign bits are carried in. The bitmap itself is not needed and has been
  // deleted already.
  return static_cast<int>((static_cast<uint64_t>(loaded) >> 40) & 0xFF);
}

// JPEG loses detail each time a page is coded, so saving must code only the edited page again and
// copy the others as raw bytes. Comparing the coded strips, not the decoded pictures, is what
// proves that.
TEST_F(EditorFormTest, SavingAnEditedPagePassesTheOthersThroughAndKeepsTheJpegQuality) {
  // Three JPEG pages, the first with two cover-page fields.
  const std::string plain = docs_ + "plain-colour.tif";
  ASSERT_TRUE(WriteJpegTiff(plain, 3, 40));
  std::vector<uint8_t> block(COVER_TAG_BLOCK_BYTES(2), 0);
  auto* tags = reinterpret_cast<CoverTagBlock*>(block.data());
  tags->count = 2;
  for (int i = 0; i < 2; ++i) {
    tags->records[i].kind = i ? kCoverDate : kCoverAddressee;
    tags->records[i].left = 100, tags->records[i].top = 100 + 200 * i;
    tags->records[i].width = 600, tags->records[i].height = 80;
  }
  const std::string fax = docs_ + "colour.tif";
  const char* inputs[] = {plain.c_str(), nullptr};
  ASSERT_EQ(GlueFaxsExEx(fax.c_str(), inputs, "", nullptr, nullptr, nullptr, 0, GLUE_COVER_TAGS, tags) & 0xFFFF, 0);
  // Taken after the fields are attached and before the editor opens, so any difference later comes
  // from the save.
  const std::string page1 = RawStrip(fax, 1), page3 = RawStrip(fax, 3);
  ASSERT_FALSE(page1.empty());
  const int quality = QualityOf(fax, 2);
  // Makes sure a real estimate was found; a missing one of 0 would make the later comparison
  // meaningless.
  ASSERT_GT(quality, 20);
  Start({fax, "0", "2"});
  Enter();
  ASSERT_TRUE(frame->Editor.ColorPage);
  Tool("sbRect");
  Drag({800, 600}, {900, 700});
  QTest::keyClick(frame->EditImage, Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(boxes.empty()) << boxes.front().text;
  // The pages not edited carry the very bytes they had; the edited one is coded again as JPEG at
  // about its own quality.
  EXPECT_TRUE(RawStrip(fax, 1) == page1) << "page 1 was coded anew";
  EXPECT_EQ(CoverRecords(fax, 4).size(), 2u) << "page 1 lost its fields";
  EXPECT_TRUE(RawStrip(fax, 3) == page3) << "page 3 was coded anew";
  uint16_t compression = 0;
  EXPECT_NE(RawStrip(fax, 2, &compression), "");
  EXPECT_EQ(compression, COMPRESSION_JPEG);
  // The quality is an estimate from the coded data, so a difference of up to 10 is accepted.
  EXPECT_NEAR(QualityOf(fax, 2), quality, 10);
  const TGreyPage saved = DecodeWithLibtiff(fax, 2);
  // JPEG blurs a one-pixel line, so the checks use limits of 80 and 200 in place of the exact 0
  // and 255 of the fax tests.
  EXPECT_LT(saved.at(850, 600), 80) << "the rectangle's outline";
  EXPECT_GT(saved.at(850, 650), 200) << "inside the outline";
}

TEST_F(EditorFormTest, AnEditedPageOfAPdfDocumentIsSavedBackAsPdf) {
  const std::string fax = docs_ + "pages.tif";
  ASSERT_TRUE(WriteFaxTiff(fax, 2, 2200, true, kSquare));
  const std::string pdf = docs_ + "pages.pdf";
  // The PDF under test is made from the fax fixture, so its pages hold the known square.
  ASSERT_EQ(Tiff2Pdf(pdf.c_str(), fax.c_str(), "", 0, 0), 0);
  Start({pdf});
  Enter();
  Tool("sbRect");
  Drag({800, 300}, {900, 380});
  QTest::keyClick(frame->EditImage, Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(boxes.empty()) << boxes.front().text;
  EXPECT_EQ(Bytes(pdf).substr(0, 5), "%PDF-");
  const std::string info = Shell("pdfinfo '" + pdf + "' 2>&1");
  EXPECT_TRUE(std::regex_search(info, std::regex("Pages: +2\n"))) << info;
  HBITMAP page = 0;
  ASSERT_GT(static_cast<int32_t>(HBitmapFaxPageLoad(pdf.c_str(), &page, 1, 0)), 0);
  // The bitmap is deleted straight after this, while the image is still read below: the image has
  // its own pixels.
  const QImage image = kx::PageBitmapImage(page);
  platform::DeleteBitmap(page);
  int black = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) black += qGray(image.pixel(x, y)) < 128;
  // The exact count holds through the PDF, so the page is stored there without loss.
  EXPECT_EQ(black, 200 * 200 + 2 * (100 + 80) - 4);
  // Under another name it stays a PDF document.
  frame->AskSaveAsName = [&](std::string& path) {
    // The name asks for .tif, yet the document keeps its kind and the extension is replaced: the
    // file is copy.pdf.
    path = docs_ + "copy.tif";
    return true;
  };
  Drag({600, 600}, {700, 700});
  frame->ActionSaveAs->trigger();
  EXPECT_EQ(Bytes(docs_ + "copy.pdf").substr(0, 5), "%PDF-");
}

TEST_F(EditorFormTest, AnEditedKxfPageIsNotWrittenIntoItAsTiffAndGoesOutUnderAnotherName) {
  using namespace kxcore32::testing;
  // A page of 1100 rows with a black block of 100 rows by 200 columns, 20000 pixels in all.
  Raster square = BlankRaster(1100);
  for (int row = 150; row < 250; ++row)
    for (int x = 200; x < 400; ++x) square.Set(row, x);
  const std::string kxf = docs_ + "received.kxf";
  WriteFile(kxf, MakeKxf({{CodePage(square), 1100}}, false));
  const std::string before = Bytes(kxf);
  Start({kxf});
  Enter();
  Tool("sbRect");
  Drag({800, 300}, {900, 380});
  // The engine's own format cannot hold the result: the save is refused and the file stays.
  frame->ActionSaveFax->trigger();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(Bytes(kxf), before);
  // After the refusal the drawing still counts as unsaved, so it can be written elsewhere or asked
  // about on leaving.
  EXPECT_FALSE(frame->Editor.EditSaved);
  frame->AskSaveAsName = [&](std::string& path) {
    path = docs_ + "received-copy";
    return true;
  };
  frame->ActionSaveAs->trigger();
  const std::string copy = docs_ + "received-copy.tif";
  ASSERT_TRUE(fs::exists(copy)) << boxes.back().text;
  // Still the one box of the refused save: writing the copy raised none.
  EXPECT_EQ(boxes.size(), 1u);
  const TGreyPage saved = DecodeWithLibtiff(copy, 1);
  // Only a lower bound: the copy has the 20000 pixels of the block and the outline on top of them.
  EXPECT_GT(BlackCount(saved), 200 * 100);
  EXPECT_EQ(Bytes(kxf), before);
}

TEST_F(EditorFormTest, TheFontWindowsPlacementAndWrapAreStoredAndKxcovpgDrawsByThem) {
  Start({});
  NewTemplate();
  QTest::mouseClick(frame->findChild<QToolButton*>("sbToName"), Qt::LeftButton);
  // The field is made taller by its bottom edge, pulled with the mouse, to 200 rows.
  Drag({150, 48}, {150, 200});
  // The edge was gripped at row 48 of a 50-row field, and the bottom follows the pointer to row
  // 200. The extra height is what makes bottom placement visible.
  ASSERT_EQ(frame->Layout.Fields[0].attributes.height, 200);
  frame->RunFontForm = [&](TFontForm& font) {
    EXPECT_TRUE(font.WordBreakCBx->isChecked()) << "new fields wrap";
    font.HAlignCBx->setCurrentIndex(1);
    font.VAlignCBx->setCurrentIndex(2);
    font.WordBreakCBx->setChecked(false);
    SaveGrab(&font, "editor-font-form-align");
    return true;
  };
  QTest::mouseClick(frame->findChild<QToolButton*>("sbFont"), Qt::LeftButton);
  // The value is a sum of the Windows text flags: 1 for centred and 8 for bottom. The word-break
  // flag 16 is absent because the box was unchecked.
  EXPECT_EQ(frame->Layout.Fields[0].attributes.format, 1u + 8u);
  EXPECT_EQ(frame->FieldText->lineWrapMode(), QPlainTextEdit::NoWrap) << "the memo wraps as the field";
  EXPECT_EQ(kx::ReadIniInteger("View", "CPAlign", 16), 9) << "the default of new fields";
  SaveGrab(form.get(), "editor-field-bottom-centre");
  const std::string saved = SaveTemplate("placed");
  ASSERT_TRUE(fs::exists(saved)) << (boxes.empty() ? "" : boxes.back().text);
  const std::vector<CoverTagRecord> records = CoverRecords(saved, 2);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].format, 9u);
  // The editor shows the field as kxcovpg fills it with its placeholders, pixel for pixel.
  {
    // With no values given, the routine draws each field's placeholder, which is what the editor
    // shows as well.
    const HBITMAP placeholders = Exports.CoverPageToHBITMAPExEx(saved.c_str(), 1, nullptr, 0);
    ASSERT_NE(placeholders, 0u);
    const QImage filled = kx::PageBitmapImage(placeholders);
    platform::DeleteBitmap(placeholders);
    const QImage shown = frame->EditImage->grab().toImage();
    int same = 0, inked = 0, shownInk = 0;
    // The two outer pixels of the 300 by 200 box are left out, because the editor draws the
    // field's frame there and the filled page has none.
    for (int y = 2; y < 198; ++y)
      for (int x = 2; x < 298; ++x) {
        const bool a = qGray(filled.pixel(x, y)) < 128, b = qGray(shown.pixel(x, y)) < 128;
        inked += a;
        shownInk += b;
        same += a && b;
      }
    // Guards the comparison: two blank areas would agree perfectly.
    EXPECT_GT(inked, 500);
    // Tested both ways: shared ink must be 98 per cent of what the routine drew and 98 per cent of
    // what the editor shows. One test alone would let the other picture have extra ink.
    EXPECT_GE(same, inked * 98 / 100);
    EXPECT_GE(same, shownInk * 98 / 100);
  }
  // Filled by kxcovpg the text sits at the bottom of the 300 x 200 box, in its middle across.
  TCoverFieldValues values{};
  values.addressee = "Ivanov";
  const HBITMAP filled = Exports.CoverPageToHBITMAPExEx(saved.c_str(), 1, &values, 0);
  ASSERT_NE(filled, 0u);
  const QImage page = kx::PageBitmapImage(filled);
  platform::DeleteBitmap(filled);
  QRect ink;
  for (int y = 0; y < 260; ++y)
    for (int x = 0; x < 400; ++x)
      if (qGray(page.pixel(x, y)) < 128) ink |= QRect(x, y, 1, 1);
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_GT(ink.top(), 140) << "not at the bottom";
  EXPECT_LT(ink.bottom(), 200);
  // The middle of a 300-pixel box is 150; 8 pixels either way allow for the shape of the letters.
  EXPECT_NEAR((ink.left() + ink.right()) / 2.0, 150, 8) << "not centred across";
}

TEST_F(EditorFormTest, TheFieldsCharsetAndTransparencyAreStoredKeptAndTheFontWindowComesBackInPlace) {
  // The order matters. The Russian run starts from the built-in defaults and leaves its choices in
  // the settings file; the English run has to find them there.
  for (const char* language : {"Russian", "English"}) {
    SCOPED_TRACE(language);
    const bool russian = language[0] == 'R';
    platform::IniFile(data_ + "movrafax.ini").WriteString("User", "Language", language);
    Start({});
    NewTemplate();
    auto* transparent = frame->findChild<QToolButton*>("sbFieldTransp");
    auto* opaque = frame->findChild<QToolButton*>("sbFieldNotTransp");
    ASSERT_TRUE(transparent && opaque);
    QTest::mouseClick(frame->findChild<QToolButton*>("sbToName"), Qt::LeftButton);
    // Refers to the field itself, so the checks below see each change at once. It is not used
    // after the second field has been added.
    const auto& first = frame->Layout.Fields[0].attributes;
    if (russian) {
      // New fields start transparent, in Cyrillic with the built-in Russian texts.
      EXPECT_TRUE(transparent->isChecked());
      EXPECT_NE(first.transparent, 0u);
      EXPECT_EQ(first.charset, 204u);
      // Set by hand so that the click below has to clear it: changing the transparency counts as
      // an edit of the document.
      frame->Editor.EditSaved = true;
      QTest::mouseClick(opaque, Qt::LeftButton);
      EXPECT_EQ(first.transparent, 0u);
      EXPECT_FALSE(frame->Editor.EditSaved);
    } else {
      // What the Russian run chose is now the default of new fields.
      EXPECT_TRUE(opaque->isChecked());
      EXPECT_EQ(first.transparent, 0u);
      EXPECT_EQ(first.charset, 0u);
    }
    bool shown = false;
    frame->RunFontForm = [&](TFontForm& font) {
      shown = true;
      auto* charsets = font.findChild<QComboBox*>("CharsetsComboBox");
      EXPECT_EQ(charsets, font.CharsetsComboBox);
      std::set<uint32_t> offered;
      for (int i = 0; i < charsets->count(); ++i) offered.insert(charsets->itemData(i).toUInt());
      EXPECT_TRUE(offered.count(0) && offered.count(204)) << "Arial's stand-in covers Latin and Cyrillic";
      EXPECT_EQ(font.Charset(), russian ? 204u : 0u);
      // The first run has no stored position yet, so only the second one can check it.
      if (!russian) {
        EXPECT_EQ(font.pos(), QPoint(140, 90)) << "the window comes back where it was left";
      }
      SaveGrab(&font, std::string("editor-font-form-charset-") + (russian ? "ru" : "en"));
      // The Russian run goes from 204 to 0 and the English run from 0 to 161, so in both the
      // choice differs from what the window opened with and a stored default cannot pass for it.
      charsets->setCurrentIndex(charsets->findData(russian ? 0 : 161));
      font.move(140, 90);
      return true;
    };
    frame->sbFontClick();
    ASSERT_TRUE(shown);
    EXPECT_EQ(first.charset, russian ? 0u : 161u);
    // A second field below takes the defaults; pressing on the first shows its transparency.
    QTest::mouseClick(frame->findChild<QToolButton*>("sbDate"), Qt::LeftButton);
    // A hundred single-pixel steps put the second field at rows 100 to 149, clear of the first
    // one, so the click at (150, 25) further down hits only the first.
    for (int i = 0; i < 100; ++i) QTest::keyClick(frame->EditImage, Qt::Key_Down);
    const auto& second = frame->Layout.Fields[1].attributes;
    EXPECT_EQ(second.charset, russian ? 0u : 161u);
    EXPECT_EQ(second.transparent, 0u);
    QTest::mouseClick(transparent, Qt::LeftButton);
    EXPECT_NE(second.transparent, 0u);
    QTest::mouseClick(frame->EditImage, Qt::LeftButton, {}, {150, 25});
    ASSERT_EQ(frame->Layout.Selected, 0);
    // The buttons follow the selected field, not the last click: the second field has just been
    // made transparent, the first is opaque.
    EXPECT_TRUE(opaque->isChecked());
    // The last choice becomes the default of new fields. Choosing opaque once more puts it back
    // after the click on transparent, and both the next run and the CPTransp check rely on that.
    QTest::mouseClick(opaque, Qt::LeftButton);
    SaveGrab(form.get(), std::string("editor-field-transparency-") + (russian ? "ru" : "en"));
    const std::string saved = SaveTemplate(std::string("charsets-") + language);
    const std::vector<CoverTagRecord> records = CoverRecords(saved, 4);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].transparent, 0);
    EXPECT_EQ(records[0].charSet, russian ? 0 : 161);
    EXPECT_NE(records[1].transparent, 0);
    form->close();
    // Opened after the form is closed, so it reads what the form has left in the file.
    platform::IniFile settings(data_ + "movrafax.ini");
    EXPECT_EQ(settings.ReadString("View", "CPCharSet", ""), russian ? "0" : "161");
    EXPECT_EQ(settings.ReadString("View", "CPTransp", ""), "0");
    EXPECT_EQ(settings.ReadString("View", "FontFormLeft", ""), "140");
    EXPECT_EQ(settings.ReadString("View", "FontFormTop", ""), "90");
    // Destroyed before the next round starts a new form with the other language.
    form.reset();
  }
}

// A hint has two parts: the short one is the tool tip, the longer one goes to the status bar. Both
// are checked against the Russian texts, so the language is set explicitly first.
TEST_F(EditorFormTest, TheFieldButtonsAndTheControlBarCarryTheirCaptionsAndTwoPartHints) {
  platform::IniFile(data_ + "movrafax.ini").WriteString("User", "Language", "Russian");
  Start({});
  auto* clear = form->findChild<QComboBox*>("ecbClear");
  ASSERT_NE(clear, nullptr);
  EXPECT_EQ(clear->itemText(3), "Максимальная");
  EXPECT_EQ(clear->toolTip(), "Очистка");
  EXPECT_EQ(form->findChild<QComboBox*>("ecbCorr")->statusTip(), "Коррекция сбойных строк");
  NewTemplate();
  const struct {
    const char* button;
    const char* caption;
    const char* tip;
  } buttons[] = {{"sbFromFax", "Ид. факса", "Поле <Идентификатор факса>"},
                 {"sbPageNum", "Страницы", "Поле <Число страниц>"},
                 {"sbPageCur", "Страница", "Поле <Текущая страница> (только для заголовка факса)"},
                 {"sbComment", "Прим.", "Поле <Примечание>"},
                 {"sbToName", "Кому", "Поле <Кому>"}};
  for (const auto& b : buttons) {
    auto* button = frame->findChild<QToolButton*>(b.button);
    ASSERT_NE(button, nullptr) << b.button;
    EXPECT_EQ(button->text().toStdString(), b.caption);
    EXPECT_EQ(button->toolTip().toStdString(), b.tip);
  }
  EXPECT_EQ(frame->findChild<QToolButton*>("sbPageCur")->statusTip(),
            "Добавить поле <Текущая страница> (только для заголовка факса)");
}

// The steps build on each other: each expected rectangle is the start of the next drag, so a
// changed point early in the test moves all that follow.
TEST_F(EditorFormTest, AFieldIsResizedByTheZonesOfItsFrame) {
  Start({});
  NewTemplate();
  QTest::mouseClick(frame->findChild<QToolButton*>("sbToName"), Qt::LeftButton);
  // Refers to the field itself, so each comparison reads its present place and size.
  const auto& a = frame->Layout.Fields[0].attributes;
  for (int i = 0; i < 100; ++i) QTest::keyClick(frame->EditImage, Qt::Key_Right);
  for (int i = 0; i < 100; ++i) QTest::keyClick(frame->EditImage, Qt::Key_Down);
  ASSERT_EQ(QRect(a.left, a.top, a.width, a.height), QRect(100, 100, 300, 50));
  // The pointer over the frame shows what a press pulls.
  const struct {
    // The field covers columns 100 to 399 and rows 100 to 149. The points lie one to three pixels
    // inside its border, where a press pulls a side or a corner; the first is in the middle, where
    // it moves the field.
    QPoint at;
    Qt::CursorShape cursor;
  } hovers[] = {{{250, 125}, Qt::ArrowCursor},     {{102, 125}, Qt::SizeHorCursor},  {{397, 125}, Qt::SizeHorCursor},
                {{250, 102}, Qt::SizeVerCursor},   {{250, 148}, Qt::SizeVerCursor},  {{101, 101}, Qt::SizeFDiagCursor},
                {{398, 148}, Qt::SizeFDiagCursor}, {{398, 101}, Qt::SizeBDiagCursor}, {{101, 148}, Qt::SizeBDiagCursor}};
  for (const auto& h : hovers) {
    QTest::mouseMove(frame->EditImage, h.at);
    EXPECT_EQ(frame->EditImage->cursor().shape(), h.cursor) << h.at.x() << "," << h.at.y();
  }
  // The right edge goes to the pointer; a left edge or a corner keeps the pointer where it was
  // pressed inside the frame.
  Drag({398, 125}, {448, 125});
  // The right edge lands on the pointer: 448 - 100 = 348.
  EXPECT_EQ(QRect(a.left, a.top, a.width, a.height), QRect(100, 100, 348, 50));
  Drag({102, 125}, {142, 125});
  // The pointer went 40 to the right, so the left edge goes from 100 to 140 and the width loses
  // 40; the right end stays at 448.
  EXPECT_EQ(QRect(a.left, a.top, a.width, a.height), QRect(140, 100, 308, 50));
  Drag({142, 102}, {122, 82});
  // The corner moves 20 up and 20 left. The opposite corner stays, so both width and height grow
  // by 20.
  EXPECT_EQ(QRect(a.left, a.top, a.width, a.height), QRect(120, 80, 328, 70));
  // Below 11 pixels a side stays as it is; the other still follows.
  QTest::mousePress(frame->EditImage, Qt::LeftButton, {}, {446, 148});
  QTest::mouseMove(frame->EditImage, {130, 138});
  QTest::mouseRelease(frame->EditImage, Qt::LeftButton, {}, {130, 138});
  // The pointer at column 130 would leave a width of 130 - 120 = 10, too small, so 328 is kept;
  // the height follows to 138 - 80 = 58.
  EXPECT_EQ(QRect(a.left, a.top, a.width, a.height), QRect(120, 80, 328, 58));
  EXPECT_FALSE(frame->Editor.EditSaved);
  // At 50 % a display pixel pulls two page pixels and the sides not pulled stay.
  frame->SetZoomIndex(1);
  const QRect shown = frame->Editor.ToDisplay(QRect(a.left, a.top, a.width, a.height));
  // One pixel inside the right edge, so that the press falls into the zone that pulls it.
  const QPoint right(shown.right() - 1, shown.center().y());
  Drag(right, right + QPoint(25, 0));
  // At half size the field is shown from column 60 and 164 wide, so the press is at column 222 and
  // the release at 247. Doubled that is page column 494, and 494 - 120 gives a width of 374.
  EXPECT_EQ(QRect(a.left, a.top, a.width, a.height), QRect(120, 80, (right.x() + 25) * 2 - 120, 58));
}

TEST_F(EditorFormTest, ThePaletteLabelOpensTheColourDialogOnAColourPageOnly) {
  const std::string fax = docs_ + "palette.tif";
  ASSERT_TRUE(WriteJpegTiff(fax, 1, 75));
  const std::string mono = docs_ + "mono.tif";
  ASSERT_TRUE(WriteFaxTiff(mono, 1, 2200, true, kSquare));
  Start({mono});
  Enter();
  int asked = 0;
  // Stands for the colour dialog: it counts its openings and returns red the first time and blue
  // after that, so the two clicks below can be told apart.
  frame->RunColorDialog = [&](QColor& colour) {
    ++asked;
    colour = asked == 1 ? QColor(200, 0, 0) : QColor(0, 0, 180);
    return true;
  };
  QWidget* label = frame->findChild<QWidget*>("Label1");
  ASSERT_NE(label, nullptr);
  QTest::mouseClick(label, Qt::LeftButton);
  EXPECT_EQ(asked, 0) << "a black-and-white page has no colour dialog";
  answers = {kx::mrNo};
  QTest::keyClick(frame->EditImage, Qt::Key_F3);
  form->ShowDocument(fax, 1);
  Enter();
  ASSERT_TRUE(frame->Editor.ColorPage);
  QTest::mouseClick(label, Qt::LeftButton);
  // The left button sets the pen colour and the right button the brush colour.
  QTest::mouseClick(label, Qt::RightButton);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(frame->Editor.Style.penColor, qRgb(200, 0, 0));
  EXPECT_EQ(frame->Editor.Style.brushColor, qRgb(0, 0, 180));
}

TEST_F(EditorFormTest, EditModeShowsItsOwnCommandsAndLeavingGivesTheViewItsOwnBack) {
  const std::string fax = docs_ + "menus.tif";
  ASSERT_TRUE(WriteFaxTiff(fax, 1, 2200, true, kSquare));
  Start({fax});
  auto action = [&](const char* name) { return form->findChild<QAction*>(name); };
  // A menu's place in the menu bar is controlled by its menu action, so that is what shows or
  // hides it.
  auto menu = [&](const char* name) { return form->findChild<QMenu*>(name)->menuAction(); };
  ASSERT_NE(action("ActionPrint"), nullptr);
  EXPECT_FALSE(action("ActionUndo")->isVisible());
  EXPECT_FALSE(menu("MMImage")->isVisible());
  ASSERT_FALSE(action("ActionDelPage")->isEnabled()) << "a single page cannot be deleted";
  // Remembered rather than assumed: the test asks for the same state after leaving the editor,
  // whatever it was.
  const bool printEnabled = action("ActionPrint")->isEnabled();
  Enter();
  for (const char* shown : {"ActionUndo", "ActionRedo", "ActionSaveFax", "ActionImageCut", "ActionEndEdit"})
    EXPECT_TRUE(action(shown)->isVisible()) << shown;
  EXPECT_TRUE(menu("MMImage")->isVisible());
  EXPECT_FALSE(menu("MMView")->isVisible());
  for (const char* hidden : {"ActionPrint", "ActionCopy", "ActionMove", "ActionErase", "ActionDelPage", "ActionSplitDoc",
                             "ActionShowProperties", "ActionSwitchToEdit"})
    EXPECT_FALSE(action(hidden)->isVisible()) << hidden;
  // Beyond being hidden, these have to be disabled, as a disabled action does not answer to its
  // shortcut either.
  for (const char* disabled : {"ActionPrint", "ActionMovePages", "ActionShowFiler", "ActionMulti"})
    EXPECT_FALSE(action(disabled)->isEnabled()) << disabled;
  // Del in edit mode never reaches the message list.
  QTest::keyClick(frame->EditImage, Qt::Key_Delete);
  EXPECT_TRUE(fs::exists(fax));
  QTest::keyClick(frame->EditImage, Qt::Key_F3);
  ASSERT_FALSE(frame->EditMode);
  EXPECT_FALSE(action("ActionUndo")->isVisible());
  EXPECT_FALSE(menu("MMImage")->isVisible());
  EXPECT_TRUE(menu("MMView")->isVisible());
  EXPECT_TRUE(action("ActionPrint")->isVisible());
  EXPECT_EQ(action("ActionPrint")->isEnabled(), printEnabled);
  // The command was disabled before edit mode. Enabling everything on the way out would pass the
  // checks on the other commands but fail here.
  EXPECT_FALSE(action("ActionDelPage")->isEnabled()) << "the view's own state came back";
  EXPECT_TRUE(action("ActionShowFiler")->isEnabled());
}

TEST_F(EditorFormTest, TheEditorShowsItsTextsInEnglish) {
  const std::string fax = docs_ + "english.tif";
  ASSERT_TRUE(WriteFaxTiff(fax, 1, 2200, true, kSquare));
  Start({fax});
  // The language is changed while the program runs: the setting is written first and the form then
  // told to read its texts again.
  kx::MainIni->WriteString("User", "Language", "English");
  form->WMLanguageChanged();
  Enter();
  EXPECT_EQ(frame->findChild<QToolButton*>("sbPen")->text(), "Pen");
  EXPECT_EQ(frame->ActionUndo->text(), "Undo");
  frame->SetZoomIndex(2);
  // Zoom index 2 shows the page at a quarter: 1728 / 4 = 432 and 2200 / 4 = 550.
  EXPECT_EQ(frame->EditImage->size(), QSize(432, 550));
  Tool("sbRound");
  Drag({50, 50}, {150, 120});
  SaveGrab(form.get(), "editor-picture-tools-en");
  // The ellipse drawn above is unsaved, so starting a new template raises the save question; No
  // lets it go on.
  answers = {kx::mrNo};
  NewTemplate();
  QTest::mouseClick(frame->findChild<QToolButton*>("sbToName"), Qt::LeftButton);
  EXPECT_EQ(frame->findChild<QToolButton*>("sbFields")->text(), "Fields");
  SaveGrab(form.get(), "editor-fields-en");
  kx::MainIni->WriteString("User", "Language", "Russian");
  form->WMLanguageChanged();
  // The change back is made with the editor open, so the texts of an editor already on show have
  // to follow as well.
  EXPECT_EQ(frame->findChild<QToolButton*>("sbPen")->text(), "Карандаш");
}

}  // namespace
}  // namespace kxmanager
