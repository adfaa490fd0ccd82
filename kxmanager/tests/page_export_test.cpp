// Export of pages through the manager's save-as command, the results read by independent tools:
// tiffinfo (pages, compression, resolution), qpdf and pdfinfo, pdftoppm, jpegtopnm and pngtopnm,
// Qt's BMP reader; and the names and column rounding of the export as tables.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QSpinBox>
#include <QComboBox>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QRadioButton>
#include <QTest>

#include <regex>
#include <sstream>

#include "client/common/cover_page_block.h"
#include "client/common/cover_page_mapping.h"
#include "client/common/desktop_app.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/short_string.h"
#include "client/kxcovpg/tests/cover_template_fixture.h"
#include "kxmanager/export_property_forms.h"
#include "kxmanager/manager_libraries.h"
#include "kxmanager/page_screen.h"
#include "kxmanager/manager_main_form.h"
#include "kxmanager/page_export.h"
#include "kxmanager/save_as_dialog.h"
#include "kxmanager/tests/manager_fixture.h"
#include "kxmanager/tests/qt_app.h"
#include "kxmanager/tests/window_fixture.h"
#include "platform/codepage/codepage.h"
#include "platform/shm/shared_memory.h"

namespace kxmanager {
namespace {

using namespace testing;

// Runs a command and returns its output with the error stream mixed in, since warnings of the
// tools arrive there. In a pipeline the redirect binds to the last command. If the pipe cannot be
// opened the text is empty and status stays untouched, which is why callers start it at -1.
std::string Shell(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  // Appends by length rather than as a C string, so zero bytes in the output of a tool do not cut
  // it short.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int rc = pclose(pipe);
  if (status) *status = WEXITSTATUS(rc);
  return out;
}

// Counts occurrences of a text. The search goes on one character after the last hit, so
// overlapping hits count too: "aa" occurs twice in "aaa".
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(ExportNames, PageFilesExtensionsAndPictureColumns) {
  EXPECT_EQ(PageFileName("/x/N.bmp", 2, etBMP), "/x/N (page 2).bmp");
  EXPECT_EQ(PageFileName("/x/Счёт.tif", 12, etTIF), "/x/Счёт (page 12).tif");
  struct {
    const char* name;
    int32_t type;
    // An extension that already fits the type is kept in whatever case it was typed; another one
    // is not replaced but followed by the right one, so "a.txt" saved as PDF becomes "a.txt.pdf".
    const char* result;
  } names[] = {{"a", etTIF, "a.tif"}, {"a.TIF", etTIF, "a.TIF"}, {"a.txt", etPDF, "a.txt.pdf"}, {"b.pdf", etPNG, "b.pdf.png"}};
  for (const auto& c : names) EXPECT_EQ(WithTypeExtension(c.name, c.type), c.result);
  struct {
    int32_t left, right;
    bool ok;
    // The left edge is rounded down and the right edge up to a multiple of 8: 9..30 becomes 8..32,
    // so x is 8 and the width 24. For 0..12 the width is 16, which is refused as too small.
    int32_t x, width;
  } columns[] = {{0, 12, false, 0, 16}, {5, 50, true, 0, 56}, {0, 1728, true, 0, 1728}, {9, 30, true, 8, 24}};
  for (const auto& c : columns) {
    // Starting from -1 shows that both results are written even when the block is refused.
    int32_t x = -1, width = -1;
    EXPECT_EQ(ExportColumns(c.left, c.right, x, width), c.ok) << c.left << ".." << c.right;
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(width, c.width);
  }
}

// Runs a real manager window on a private data folder. Message boxes are recorded and answered
// instead of shown, and the choice of the save dialog is supplied by the test, so an export runs
// from the menu command to the finished file without waiting for a user.
class ExportWindow : public ::testing::Test, public PrivateSuite {
 protected:
  void SetUp() override {
    Units();
    // Answers yes to every question, so an export that asks about an existing file goes on. The
    // recorded boxes let a test check what was asked, or that nothing was.
    previous_ = kx::SetMessageBoxDouble([this](const kx::TMessageBoxRequest& box) {
      boxes.push_back(box);
      return kx::mrYes;
    });
    out_ = data_ + "Export/";
    fs::create_directories(out_);
  }
  // The window goes first, while the message box double is still in place, so a box raised during
  // its destruction is not shown for real. The double holds a pointer to this fixture and has to
  // be taken out before the fixture ends.
  void TearDown() override {
    form.reset();
    kx::SetMessageBoxDouble(previous_);
  }
  void Start(const std::string& file, const std::string& language = "") {
    if (!language.empty())
      platform::IniFile(data_ + "movrafax.ini").Update([&](platform::IniEditor& e) { e.WriteString("User", "Language", language); });
    form = std::make_unique<TManagerMainForm>();
    ASSERT_TRUE(form->FormCreate({file}));
    form->resize(900, 600);
    form->show();
    // Waits until the first timer tick has been handled, for at most 5 seconds. A failed ASSERT in
    // this helper leaves the helper, not the test that called it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->FirstTick; }, 5000));
  }
  // Puts the given choice in place of the dialog's answer and runs the save-as command itself. The
  // choice is captured by copy because the hook stays in the form after this call returns.
  void Export(const TSaveAsChoice& choice) {
    form->ChooseSaveAs = [choice](TSaveAsChoice& c) {
      c = choice;
      return true;
    };
    form->ActionSaveAsExecute();
  }
  // The name is simply appended to the export folder, so "../In/x.tif" leads back to the inbox.
  // Fields not set here keep the defaults of TSaveAsChoice.
  TSaveAsChoice Choice(const std::string& name, int32_t type, int32_t first, int32_t last) const {
    TSaveAsChoice c;
    c.FileName = out_ + name;
    c.Type = type;
    c.FirstPage = first;
    c.LastPage = last;
    return c;
  }
  std::unique_ptr<TManagerMainForm> form;
  std::vector<kx::TMessageBoxRequest> boxes;
  kx::TMessageBoxDouble previous_;
  std::string out_;
};

TEST_F(ExportWindow, PagesAsBmpTiffAndPdfReadBackByTheirOwnTools) {
  const std::string fax = Inbox() + "f0000001.tif";
  // Five fine pages of 2200 rows, each with a black square, so that an exported page can be told
  // by its size and content.
  ASSERT_TRUE(WriteFaxTiff(fax, 5, 2200, true, TSquare{100, 100, 80}));
  Start(fax);

  // A BMP holds one page, so the range 2..4 gives three files whose names carry the page numbers
  // of the source, not 1..3.
  Export(Choice("N", etBMP, 2, 4));
  for (int page = 2; page <= 4; ++page) {
    const std::string file = out_ + "N (page " + std::to_string(page) + ").bmp";
    QImageReader reader(QString::fromStdString(file));
    EXPECT_EQ(reader.size(), QSize(1728, 2200)) << file;
  }
  EXPECT_FALSE(fs::exists(out_ + "N (page 1).bmp"));
  EXPECT_FALSE(fs::exists(out_ + "N (page 5).bmp"));

  Export(Choice("one", etTIF, 2, 4));
  const std::string info = Shell("tiffinfo '" + out_ + "one.tif'");
  EXPECT_EQ(Count(info, "TIFF Directory"), 3) << info;
  EXPECT_EQ(Count(info, "Compression Scheme: LZW"), 3) << info;
  EXPECT_EQ(Count(info, "Resolution: 204, 196"), 3) << info;

  TSaveAsChoice perPage = Choice("each", etTIF, 2, 4);
  // The same range as before, but now as three TIFF files with one directory each instead of one
  // file with three.
  perPage.OnePerPage = true;
  Export(perPage);
  for (int page = 2; page <= 4; ++page) {
    const std::string each = Shell("tiffinfo '" + out_ + "each (page " + std::to_string(page) + ").tif'");
    EXPECT_EQ(Count(each, "TIFF Directory"), 1) << each;
    EXPECT_EQ(Count(each, "Image Width: 1728 Image Length: 2200"), 1) << each;
  }

  Export(Choice("all.txt", etPDF, 1, 5));
  int status = -1;
  const std::string check = Shell("qpdf --check '" + out_ + "all.txt.pdf'", &status);
  EXPECT_EQ(status, 0) << check;
  const std::string pdf = Shell("pdfinfo '" + out_ + "all.txt.pdf'");
  EXPECT_TRUE(std::regex_search(pdf, std::regex("Pages: +5\n"))) << pdf;
  // Nothing of the temporary TIFF stays.
  EXPECT_TRUE(fs::is_empty(data_ + "temp"));

  Export(Choice("pic", etJPG, 1, 1));
  // The tool writes a PNM picture whose second header line is the width and height. The first 20
  // bytes are enough to hold that line, and the pixels need not pass through the pipe.
  EXPECT_EQ(Shell("jpegtopnm '" + out_ + "pic.jpg' | head -c 20 | head -2 | tail -1"), "1728 2200\n");
  Export(Choice("pic", etPNG, 3, 3));
  EXPECT_EQ(Shell("pngtopnm '" + out_ + "pic.png' | head -c 20 | head -2 | tail -1"), "1728 2200\n");
  Export(Choice("pic", etGIF, 2, 2));
  EXPECT_EQ(Shell("giftopnm '" + out_ + "pic.gif' | head -c 20 | head -2 | tail -1"), "1728 2200\n");
  // The square of page 2 (rows 200..280) is black in the GIF, the paper around it white.
  const QImage gif = QImage(QString::fromStdString(out_ + "pic.gif")).convertToFormat(QImage::Format_Grayscale8);
  ASSERT_EQ(gif.size(), QSize(1728, 2200));
  // Column 140 lies inside the square and row 240 within its rows, while row 40 is above it. The
  // wide limits 50 and 200 test black against white without asking for exact values.
  EXPECT_LT(qGray(gif.pixel(140, 240)), 50);
  EXPECT_GT(qGray(gif.pixel(140, 40)), 200);
  // boxes.front() is evaluated only when the check fails, that is when there is a box; on success
  // the empty vector is not touched.
  EXPECT_TRUE(boxes.empty()) << boxes.front().text;

  // The source itself is refused, by any spelling of its path.
  const std::string before = Shell("md5sum < '" + fax + "'");
  // From Export/ this path leads back to the source in the inbox. Comparing the names as plain
  // text would miss it, and the fax would be overwritten while it is being read.
  Export(Choice("../In/f0000001.tif", etTIF, 1, 1));
  TSaveAsChoice itself = Choice("", etTIF, 1, 1);
  itself.FileName = fax;
  Export(itself);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Имя файла совпадает с исходным");
  EXPECT_EQ(boxes[1].text, "Имя файла совпадает с исходным");
  // A refusal must come before the target is opened, so the content is compared and not just the
  // message.
  EXPECT_EQ(Shell("md5sum < '" + fax + "'"), before);
}

TEST_F(ExportWindow, ConvertToFineTurnsNormalPagesFineAndAnExistingTargetIsAskedFor) {
  const std::string fax = Inbox() + "f0000002.tif";
  // Normal resolution: 1100 rows at 98 lines per inch. Turning the pages fine doubles both
  // numbers, to 2200 rows at 196, and the page keeps its height on paper.
  ASSERT_TRUE(WriteFaxTiff(fax, 2, 1100, false, TSquare{100, 100, 80}));
  Start(fax);
  Export(Choice("normal", etTIF, 1, 2));
  EXPECT_EQ(Count(Shell("tiffinfo '" + out_ + "normal.tif'"), "Resolution: 204, 98"), 2);
  TSaveAsChoice fine = Choice("fine", etTIF, 1, 2);
  fine.ConvertToFine = true;
  Export(fine);
  const std::string info = Shell("tiffinfo '" + out_ + "fine.tif'");
  EXPECT_EQ(Count(info, "Resolution: 204, 196"), 2) << info;
  EXPECT_EQ(Count(info, "Image Length: 2200"), 2) << info;
  // Again onto the same name: asked, and the old file went to the trash.
  Export(fine);
  // One box in total: neither the export as normal.tif nor the first one as fine.tif asked
  // anything, because their targets did not exist.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(fs::exists(TrashFiles() + "fine.tif"));
  // Two directories, not four: the new pages replace the old file instead of being appended to it.
  EXPECT_EQ(Count(Shell("tiffinfo '" + out_ + "fine.tif'"), "TIFF Directory"), 2);
}

// libtiff checks that a directory's tags ascend; every TIFF the manager writes passes silently:
// fax pages normal and fine, a picture page and a cover page with its field records.
TEST_F(ExportWindow, EveryWrittenTiffHasItsTagsInAscendingOrder) {
  const std::string fax = Inbox() + "f0000003.tif";
  ASSERT_TRUE(WriteFaxTiff(fax, 2, 1100, false, TSquare{100, 100, 80}));
  Start(fax);
  TSaveAsChoice fine = Choice("fine", etTIF, 1, 2);
  fine.ConvertToFine = true;
  Export(Choice("normal", etTIF, 1, 2));
  Export(fine);
  // The first window is destroyed before the second start. Start builds the new form before the
  // pointer drops the old one, so without this two windows would exist at the same time.
  form->close();
  form.reset();
  const std::string cover = Inbox() + "offer.kxc";
  ASSERT_GT(kx::testing::WriteTemplate(cover, kx::testing::SessionValueFields()), 0);
  Start(cover);
  Export(Choice("cover", etTIF, 1, 1));
  for (const char* name : {"normal.tif", "fine.tif", "cover.tif"}) {
    int status = -1;
    const std::string dump = Shell("tiffdump '" + out_ + name + "'", &status);
    EXPECT_EQ(status, 0) << dump;
    const std::string info = Shell("tiffinfo '" + out_ + name + "'");
    // The cover page's field records are a private tag libtiff does not know; nothing else warns.
    std::string warnings;
    std::istringstream lines(info);
    for (std::string line; std::getline(lines, line);)
      if (line.find("Warning") != std::string::npos && line.find("Unknown field with tag 36000") == std::string::npos)
        warnings += line + "\n";
    EXPECT_EQ(warnings, "") << name << ":\n" << info;
    EXPECT_EQ(info.find("not sorted"), std::string::npos) << name << ":\n" << info;
    // Guards the two checks above: a missing or unreadable file without a warning line would
    // otherwise pass them.
    EXPECT_GE(Count(info, "TIFF Directory"), 1) << info;
  }
}

TEST_F(ExportWindow, AFilledCoverPageKeepsItsFieldsInTiffAndShowsItsValuesInPdf) {
  const std::string cover = Inbox() + "offer.kxc";
  ASSERT_GT(kx::testing::WriteTemplate(cover, kx::testing::SessionValueFields()), 0);
  Start(cover);
  Export(Choice("cover", etTIF, 1, 1));
  // The function is reached through a pointer, so it is tested before the calls below use it.
  ASSERT_TRUE(Exports.GetOldCPIFDCount);
  EXPECT_EQ(Exports.GetOldCPIFDCount((out_ + "cover.tif").c_str(), 1), Exports.GetOldCPIFDCount(cover.c_str(), 1));
  // Equal counts alone would also hold if both files had no fields, so the count must be above
  // zero.
  EXPECT_GT(Exports.GetOldCPIFDCount((out_ + "cover.tif").c_str(), 1), 0);
  // Has to be exported before the shared memory is created; it is the picture of the page without
  // values that the second PDF is compared with.
  Export(Choice("blank", etPDF, 1, 1));

  // Plays the part of the program that supplies the values of a cover page. The mapping exists as
  // long as this object does, so it must outlive the export of filled.pdf.
  platform::SharedMemory memory;
  ASSERT_TRUE(memory.Create(kx::kCoverPageMappingName, sizeof(TCoverPageMapping)));
  auto& block = *static_cast<TCoverPageMapping*>(memory.data());
  // The block names the document its values belong to. The texts in it are in code page 1251,
  // hence the conversion of the path as well.
  kx::SetFieldText(block.documentPath, platform::Utf8ToCp1251(cover));
  kx::SetFieldText(block.addressee, platform::Utf8ToCp1251("Иванову И. И."));
  kx::SetFieldText(block.destination, platform::Utf8ToCp1251("ООО Север"));
  block.pageCount = 1;
  Export(Choice("filled", etPDF, 1, 1));
  // Compares the painted pages, not the bytes of the two PDF files, which may differ for reasons
  // that have nothing to do with what is seen on the page.
  const std::string blank = Shell("pdftoppm -r 50 -gray '" + out_ + "blank.pdf' | md5sum");
  const std::string filled = Shell("pdftoppm -r 50 -gray '" + out_ + "filled.pdf' | md5sum");
  EXPECT_NE(blank, filled) << "the values are painted into the page";
  EXPECT_TRUE(boxes.empty());
}

// Before any export the save dialog opens in the user's home, not in the folder the program was
// started in; afterwards in the folder of the last export.
TEST_F(ExportWindow, TheSaveDialogStartsInTheHomeFolderThenInTheLastExportsFolder) {
  const std::string fax = Inbox() + "f0000001.tif";
  ASSERT_TRUE(WriteFaxTiff(fax, 1, 1100, false, TSquare{100, 100, 80}));
  Start(fax);
  const QString started = QDir::currentPath();
  // The current folder is moved to the inbox, away from the home folder, so a dialog that merely
  // opened in the current folder would fail the check.
  ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(Inbox())));
  {
    // The inner block ends the first dialog before the second one is made, so the second can learn
    // the folder just from what Confirm stored.
    TSaveAsDlg dialog(form.get(), 1, "f0000001", 1, 1);
    EXPECT_EQ(QDir(dialog.FileDialog->directory()).canonicalPath(), QDir(QDir::homePath()).canonicalPath());
    dialog.Confirm(out_ + "x");
  }
  TSaveAsDlg again(form.get(), 1, "f0000001", 1, 1);
  EXPECT_EQ(QDir(again.FileDialog->directory()).canonicalPath(), QDir(QString::fromStdString(out_)).canonicalPath());
  // The current folder belongs to the whole process and would otherwise stay changed for the tests
  // that follow.
  QDir::setCurrent(started);
}

TEST_F(ExportWindow, TheSaveDialogOffersThePageRangeAndItsTypes) {
  const std::string fax = Inbox() + "f0000001.tif";
  ASSERT_TRUE(WriteFaxTiff(fax, 5, 1100, false, TSquare{100, 100, 80}));
  for (const char* language : {"", "English"}) {
    if (*language) kx::MainIni->WriteString("User", "Language", language);
    if (!form) Start(fax);
    else form->WMLanguageChanged();
    // Five pages with page 2 as the current one. The second pass uses the same window after a
    // language change, so it also sees what the first pass stored.
    TSaveAsDlg dialog(form.get(), 1, "f0000001", 5, 2);
    EXPECT_EQ(dialog.Types(), (std::vector<int32_t>{etTIF, etKXC, etPDF, etBMP, etPCX, etJPG, etGIF, etPNG}));
    // The last type chosen comes first the next time.
    EXPECT_EQ(dialog.SelectedType(), *language ? etBMP : etPDF);
    dialog.show();
    SaveGrab(&dialog, std::string("manager-save-dialog") + (*language ? "-en" : "-ru"));
    dialog.rbSelected->setChecked(true);
    dialog.seTo->setValue(4);
    // Raising the start above the end pulls the end along: 4 becomes 5, and the range cannot run
    // backwards.
    dialog.seFrom->setValue(5);
    EXPECT_EQ(dialog.seTo->value(), 5);
    dialog.seFrom->setValue(2);
    dialog.seTo->setValue(4);
    dialog.SelectType(etTIF);
    EXPECT_TRUE(dialog.cbExtractPage->isEnabled());
    dialog.SelectType(etKXC);
    // A cover page is saved as a single page, so choosing etKXC goes back to the current page and
    // disables the choice of all pages.
    EXPECT_TRUE(dialog.rbCurrent->isChecked());
    EXPECT_FALSE(dialog.rbAll->isEnabled());
    dialog.SelectType(etBMP);
    dialog.rbSelected->setChecked(true);
    dialog.Confirm(out_ + "x");
    EXPECT_EQ(dialog.Choice.FileName, out_ + "x.bmp");
    EXPECT_EQ(dialog.Choice.Type, etBMP);
    EXPECT_EQ(dialog.Choice.FirstPage, 2);
    // The 2..4 entered earlier does not come back after the visit to etKXC: the selected range is
    // now the current page alone, 2..2.
    EXPECT_EQ(dialog.Choice.LastPage, 2);
  }
  EXPECT_EQ(kx::ReadIniInteger("View", "LastType", 0), etBMP);
}

TEST_F(ExportWindow, TheOptionsSetTheCompressionAndQualityOfTheTypeChosen) {
  const std::string fax = Inbox() + "f0000001.tif";
  ASSERT_TRUE(WriteFaxTiff(fax, 3, 1100, false, TSquare{100, 100, 80}));
  Start(fax);
  TSaveAsDlg dialog(form.get(), 1, "f0000001", 3, 1);
  // Set by hand because the dialog is opened here without the save-as command: a black-and-white
  // document of normal resolution, for which converting to fine makes sense.
  dialog.DepthFlags = 1;
  dialog.FineDocument = false;
  dialog.show();
  dialog.SelectType(etBMP);
  EXPECT_FALSE(dialog.btnOptions->isVisible());
  dialog.SelectType(etTIF);
  EXPECT_TRUE(dialog.btnOptions->isVisible());

  // PDF pages have no CIELab; a cancelled form changes nothing but the convert box.
  dialog.SelectType(etPDF);
  bool seen = false;
  // OptionsClick blocks in the modal form, so the steps are queued beforehand and run inside the
  // form's own event loop. The flag seen proves that the form was found and the checks in here
  // really ran.
  QTimer::singleShot(0, [&] {
    auto* options = dynamic_cast<TTIFFPropertyForm*>(QApplication::activeModalWidget());
    if (!options) return;
    seen = true;
    EXPECT_EQ(options->FormatCLCmb->count(), 3);
    EXPECT_EQ(options->FormatBWCmb->currentText(), "PACKBITS");
    EXPECT_FALSE(options->DemCBx->isChecked());
    options->FormatBWCmb->setCurrentIndex(3);
    QTest::mouseClick(options->CancelBtn, Qt::LeftButton);
  });
  dialog.OptionsClick();
  EXPECT_TRUE(seen);
  EXPECT_EQ(kx::ReadIniInteger("View", "PDFCompBWFormat", 0x1000), 0x1000);
  // The default passed is true, so reading false shows that the convert box was stored although
  // the form was cancelled. The compression picked before cancelling was not.
  EXPECT_FALSE(kx::ReadIniBool("View", "ConvertToFine", true));

  // JPEG: only digits change the quality.
  dialog.SelectType(etJPG);
  EXPECT_TRUE(dialog.btnOptions->isVisible());
  seen = false;
  QTimer::singleShot(0, [&] {
    auto* options = dynamic_cast<TJPEGPropertyForm*>(QApplication::activeModalWidget());
    if (!options) return;
    seen = true;
    EXPECT_EQ(options->TrackBar->value(), 75);
    QLineEdit* edit = options->QualityEdit->findChild<QLineEdit*>();
    edit->selectAll();
    // The letter x and the 5 with Shift are dropped, so 4, x, Shift+5, 0 leaves 40. The track bar
    // must follow the edit field.
    QTest::keyClicks(edit, "4x");
    QTest::keyClick(edit, Qt::Key_5, Qt::ShiftModifier);
    QTest::keyClicks(edit, "0");
    EXPECT_EQ(options->TrackBar->value(), 40);
    SaveGrab(options, "manager-jpeg-options-ru");
    // Enter still takes the form's default button.
    QTest::keyClick(edit, Qt::Key_Return);
  });
  dialog.OptionsClick();
  EXPECT_TRUE(seen);
  EXPECT_EQ(kx::ReadIniInteger("View", "JPEGQuality", 0), 40);

  dialog.SelectType(etTIF);
  seen = false;
  QTimer::singleShot(0, [&] {
    auto* options = dynamic_cast<TTIFFPropertyForm*>(QApplication::activeModalWidget());
    if (!options) return;
    seen = true;
    // A black-and-white document: the colour list is off; TIFF offers both JPEG kinds.
    EXPECT_TRUE(options->FormatBWCmb->isEnabled());
    EXPECT_FALSE(options->FormatCLCmb->isEnabled());
    EXPECT_EQ(options->FormatCLCmb->count(), 4);
    EXPECT_EQ(options->FormatBWCmb->currentText(), "LZW");
    EXPECT_TRUE(options->DemCBx->isEnabled());
    options->FormatBWCmb->setCurrentIndex(2);
    // The box starts unchecked, so one click turns it on; the check of ConvertToFine after the
    // form closes relies on that.
    QTest::mouseClick(options->DemCBx, Qt::LeftButton);
    SaveGrab(options, "manager-tiff-options-ru");
    QTest::mouseClick(options->OkBtn, Qt::LeftButton);
  });
  dialog.OptionsClick();
  EXPECT_TRUE(seen);
  // Entry 2 of the list is stored as 0x3000. Confirm hands the same value on in BWBits, and the
  // finished file shows it as Group 3.
  EXPECT_EQ(kx::ReadIniInteger("View", "TIFFCompBWFormat", 0), 0x3000);
  EXPECT_TRUE(kx::ReadIniBool("View", "ConvertToFine", false));

  // The TIFF options chosen above make the file: Group 3 pages turned fine.
  dialog.SelectType(etTIF);
  dialog.rbAll->setChecked(true);
  dialog.Confirm(out_ + "options");
  EXPECT_EQ(dialog.Choice.BWBits, 0x3000);
  EXPECT_TRUE(dialog.Choice.ConvertToFine);
  // Passes on the choice made by the real dialog, so the path from the options form through the
  // settings to the pages in the file is tested as a whole.
  Export(dialog.Choice);
  const std::string info = Shell("tiffinfo '" + out_ + "options.tif'");
  EXPECT_EQ(Count(info, "Compression Scheme: CCITT Group 3"), 3) << info;
  EXPECT_EQ(Count(info, "Resolution: 204, 196"), 3) << info;
  EXPECT_TRUE(boxes.empty());

  // Both forms in English, a colour document in PDF mode.
  kx::MainIni->WriteString("User", "Language", "English");
  form->WMLanguageChanged();
  TTIFFPropertyForm tiff(form.get());
  // Both properties are set before show. With PageKinds 3 the colour list is enabled, unlike for
  // the black-and-white document above.
  tiff.PageKinds = 3;
  tiff.PdfMode = true;
  tiff.show();
  EXPECT_TRUE(tiff.FormatCLCmb->isEnabled());
  EXPECT_EQ(tiff.windowTitle(), "TIFF properties");
  SaveGrab(&tiff, "manager-tiff-options-en");
  TJPEGPropertyForm jpeg(form.get());
  jpeg.show();
  SaveGrab(&jpeg, "manager-jpeg-options-en");
}

TEST(QualityKeys, OnlyDigitsBackspaceAndDeleteWithoutShift) {
  struct {
    int key;
    Qt::KeyboardModifiers modifiers;
    // Digits of the numeric keypad arrive with KeypadModifier and must pass, so the rule may not
    // simply demand that no modifier is set. Shift is refused because with it a digit key can type
    // another character.
    bool allowed;
  } keys[] = {{Qt::Key_0, Qt::NoModifier, true},         {Qt::Key_9, Qt::KeypadModifier, true},
              {Qt::Key_Backspace, Qt::NoModifier, true}, {Qt::Key_Delete, Qt::NoModifier, true},
              {Qt::Key_5, Qt::ShiftModifier, false},     {Qt::Key_A, Qt::NoModifier, false},
              {Qt::Key_Minus, Qt::NoModifier, false}};
  for (const auto& k : keys) EXPECT_EQ(QualityKeyAllowed(k.key, k.modifiers), k.allowed) << k.key;
}

TEST_F(ExportWindow, AFragmentGoesOutAsAPictureOfItsBlock) {
  const std::string fax = Inbox() + "f0000003.tif";
  ASSERT_TRUE(WriteFaxTiff(fax, 2, 2200, true, TSquare{100, 100, 80}));
  fs::create_directories(data_ + "Stamps");
  Start(fax);
  // At this scale a point on the screen widget is a pixel of the page, so the drag positions below
  // can be read as page coordinates.
  form->SetScaleIndex(0);
  auto* screen = form->findChild<TPageScreen*>("pbScreen");
  ASSERT_TRUE(screen);
  // Switches the mode on before every drag, since saving a fragment ends it.
  auto drawn = [&](QPoint from, QPoint to) {
    form->SetFragmentMode(true);
    DragOn(screen, from, to);
  };
  // Columns 0..12 round to 16: too small.
  drawn({0, 10}, {12, 60});
  Export(Choice("small", etBMP, 1, 1));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Выделенный блок слишком мал");
  EXPECT_FALSE(fs::exists(out_ + "small.bmp"));
  boxes.clear();
  // Columns 5..50 go out as 0..56; the mode ends with the saving.
  drawn({50, 60}, {5, 10});
  // Dragged from the lower right to the upper left corner; the stored rectangle has its corners in
  // order all the same.
  EXPECT_EQ(screen->Fragment(), (TPrintRect{5, 10, 50, 60}));
  Export(Choice("block", etBMP, 1, 2));
  // Just the columns are widened to multiples of 8, the rows stay exact: 0..56 gives 56 and 10..60
  // gives 50.
  EXPECT_EQ(QImageReader(QString::fromStdString(out_ + "block.bmp")).size(), QSize(56, 50));
  // A fragment belongs to the page on display, so the range 1..2 in the choice does not make a
  // second file.
  EXPECT_FALSE(fs::exists(out_ + "block (page 2).bmp"));
  EXPECT_FALSE(form->FragmentMode());
  // TIFF of a block is uncompressed.
  drawn({96, 96}, {184, 184});
  Export(Choice("block", etTIF, 1, 1));
  const std::string info = Shell("tiffinfo '" + out_ + "block.tif'");
  EXPECT_EQ(Count(info, "Compression Scheme: None"), 1) << info;
  // 96 and 184 are already multiples of 8, so this block goes out unchanged as 88 by 88.
  EXPECT_EQ(Count(info, "Image Width: 88 Image Length: 88"), 1) << info;
  // The block shows inverted on the page.
  drawn({60, 60}, {260, 160});
  SaveGrab(form.get(), "manager-fragment-ru");
  const QImage shown = screen->grab().toImage().convertToFormat(QImage::Format_Grayscale8);
  // The block covers columns 60..260 and rows 60..160. Point 140,120 is in the block and the
  // square, 80,80 in the block beside the square, and 120,190 below both.
  EXPECT_GT(qGray(shown.pixel(140, 120)), 200) << "the black square shows white";
  EXPECT_LT(qGray(shown.pixel(80, 80)), 50) << "the paper in the block shows black";
  EXPECT_GT(qGray(shown.pixel(120, 190)), 200) << "the paper outside the block stays white";
  form->SetFragmentMode(false);
  // A stamp: the square itself, black inside.
  drawn({100, 100}, {180, 180});
  // Replaces the hook left by Export, because a stamp goes to the Stamps folder. Just the name is
  // changed; the type stays as the command offered it, and the file gets .bmp.
  form->ChooseSaveAs = [&](TSaveAsChoice& c) {
    c.FileName = data_ + "Stamps/square";
    return true;
  };
  form->findChild<QAction*>("ActionSaveAsStamp")->trigger();
  const QImage stamp(QString::fromStdString(data_ + "Stamps/square.bmp"));
  // Columns 100..180 widen to 96..184, which makes 88, while the 80 rows stay. Pixel 40,40 is
  // therefore column 136, row 140 of the page, inside the square.
  ASSERT_EQ(stamp.size(), QSize(88, 80));
  EXPECT_LT(qGray(stamp.pixel(40, 40)), 50);
  // In a turned view the block is taken back onto the page: 90 degrees, view rows 10..60 are
  // page columns 10..60, view columns 5..50 page rows 2200-50..2200-5.
  form->SetRotationIndex(1);
  drawn({5, 10}, {50, 60});
  Export(Choice("turned", etBMP, 1, 1));
  // Page columns 10..60 widen to 8..64, which gives 56; the 45 rows come from the view columns
  // 5..50. Widening before turning the block back would round the wrong side.
  EXPECT_EQ(QImageReader(QString::fromStdString(out_ + "turned.bmp")).size(), QSize(56, 45));
  EXPECT_TRUE(boxes.empty());
  kx::MainIni->WriteString("User", "Language", "English");
  // The language is changed while the window is open, so the captions of existing actions must be
  // renewed and not just those of forms made later.
  form->WMLanguageChanged();
  drawn({40, 40}, {300, 200});
  SaveGrab(form.get(), "manager-fragment-en");
  EXPECT_EQ(form->findChild<QAction*>("ActionCut")->text(), "Select a fragment");
}

}  // namespace
}  // namespace kxmanager
