// Page and document operations through the manager's commands on real files, read back with
// tiffinfo, pdfinfo and qpdf: deleting, reordering, turning, cutting and joining pages, cutting
// the document in two and appending another; the file's time kept where it must be.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QWheelEvent>

#include <regex>

#include "client/common/desktop_app.h"
#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "client/common/message_dialogs.h"
#include "kxmanager/manager_libraries.h"
#include "kxmanager/manager_main_form.h"
#include "kxmanager/page_writer.h"
#include "kxmanager/pages_form.h"
#include "kxmanager/tests/manager_fixture.h"
#include "kxmanager/tests/qt_app.h"
#include "kxmanager/tests/window_fixture.h"

namespace kxmanager {
namespace {

using namespace testing;

// Drives the manager's form against TIFF and PDF files made for each test and judges the outcome
// mainly from the files themselves. Fixture tests write a fax, open it with Start, pick a page
// with ShowDocument and then run an action; callbacks such as ChooseSplitTarget stand in for the
// dialogs, and boxes gathers the messages raised. Shell runs the outside tools and PageHeights
// turns tiffinfo's output into one number per page, so a rewritten file can be compared as a list.
// The two plain tests check page lists and preview sizes without a window. An action works on the
// page last shown, so the order of calls matters.
std::string Shell(const std::string& command) {
  std::string out;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// The heights of the pages of a TIFF, by tiffinfo.
std::vector<int> PageHeights(const std::string& tiff) {
  std::vector<int> heights;
  // The single quotes keep a path with spaces as one argument. If tiffinfo can't read the file,
  // its message matches nothing and the list comes back empty.
  const std::string info = Shell("tiffinfo '" + tiff + "'");
  const std::regex length("Image Length: ([0-9]+)");
  for (auto it = std::sregex_iterator(info.begin(), info.end(), length); it != std::sregex_iterator(); ++it)
    heights.push_back(std::stoi((*it)[1]));
  return heights;
}

TEST(PageLists, ACoverPageStaysFirstAndSplitRowsKeepSixteenRows) {
  auto pages = [](const std::vector<TPageSource>& list) {
    std::vector<int32_t> numbers;
    for (const TPageSource& p : list) numbers.push_back(p.page);
    return numbers;
  };
  // With a cover page the chosen order names only the other pages, and page 1 is put in front: {3,
  // 2, 4} becomes {1, 3, 2, 4}. Without one the order is taken as given.
  EXPECT_EQ(pages(ReorderedPages({3, 2, 4}, true)), (std::vector<int32_t>{1, 3, 2, 4}));
  EXPECT_EQ(pages(ReorderedPages({3, 1, 2}, false)), (std::vector<int32_t>{3, 1, 2}));
  EXPECT_EQ(pages(WithoutPage(3, 3)), (std::vector<int32_t>{1, 2}));
  struct {
    int32_t row;
    bool allowed;
  } rows[] = {{15, false}, {16, true}, {2184, true}, {2185, false}, {0, false}};
  // Both halves need 16 rows. Of 2200, a cut at 2184 leaves 16 below and passes, while 2185 leaves
  // 15 and is refused.
  for (const auto& c : rows) EXPECT_EQ(SplitRowAllowed(c.row, 2200), c.allowed) << c.row;
}

// Adds nothing to the shared fixture and only gives these tests their own suite name.
class PageOperations : public FormWindowSuite {};

TEST_F(PageOperations, DeletingReorderingJoiningAndCuttingRewriteThePages) {
  const std::string fax = Inbox() + "f0000001.tif";
  ASSERT_TRUE(WriteFaxTiff(fax, 3, 2200, true, TSquare{100, 100, 80}));
  Start(fax);
  form->ShowDocument(fax, 3);
  form->ActionDelPageExecute();
  EXPECT_EQ(PageHeights(fax), (std::vector<int>{2200, 2200}));
  EXPECT_EQ(form->Viewer.DocInfo.PageCount, 2);
  // Page 3 was the last one, so after its deletion the view falls back to the new last page, 2.
  EXPECT_EQ(form->Viewer.DocInfo.CurrentPage, 2);

  // Cut at row 15: refused; at row 16: 16 and 2184 rows, the bottom half shown.
  form->ShowDocument(fax, 1);
  EXPECT_FALSE(form->SplitCurrentPage(15));
  // The deletion above raised the first box; the refusal adds the second.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes.back().text, "Выделенный блок слишком мал");
  EXPECT_TRUE(form->SplitCurrentPage(16));
  EXPECT_EQ(PageHeights(fax), (std::vector<int>{16, 2184, 2200}));
  EXPECT_EQ(form->Viewer.DocInfo.CurrentPage, 2);

  // Joined again: the current page and the next one as one page.
  form->ShowDocument(fax, 1);
  // The 16 and 2184 rows of the two halves add up to the 2200 of the page before the cut.
  form->ActionMergePageExecute();
  EXPECT_EQ(PageHeights(fax), (std::vector<int>{2200, 2200}));

  // Reordered with a page dropped.
  ASSERT_TRUE(WriteFaxTiff(fax, 4, 1000 , true, TSquare{100, 100, 80}));
  form->ShowDocument(fax, 1);
  // Takes the place of the reorder dialog; returning true accepts the order. The numbers are the
  // old page numbers counted from 1, and page 3 is dropped by being left out.
  form->ChoosePageOrder = [](bool cover, std::vector<int32_t>& order) {
    EXPECT_FALSE(cover);
    order = {4, 2, 1};
    return true;
  };
  form->ActionMovePagesExecute();
  EXPECT_EQ(PageHeights(fax).size(), 3u);
  // Nothing left in the folder but the document.
  int files = 0;
  // Each regular file adds one, so a temporary file left behind by any of the rewrites above would
  // raise the count.
  for (const auto& entry : fs::directory_iterator(Inbox())) files += entry.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST_F(PageOperations, TurningAllPagesKeepsTheTimeAndAPdfStaysAPdf) {
  const std::string fax = Inbox() + "f0000002.tif";
  ASSERT_TRUE(WriteFaxTiff(fax, 2, 1100, false, TSquare{100, 100, 80}));
  const auto past = fs::last_write_time(fax) - std::chrono::hours(30);
  // Set after the file is written, since writing renews the time. Thirty hours back can't be
  // mistaken for the time of a rewrite during the test.
  fs::last_write_time(fax, past);
  Start(fax);
  const std::string before = Shell("md5sum < '" + fax + "'");
  form->ActionRotateAllPagesExecute();
  // Proves that the contents did change; otherwise the unchanged time below would also hold for a
  // command that did nothing.
  EXPECT_NE(Shell("md5sum < '" + fax + "'"), before);
  EXPECT_EQ(fs::last_write_time(fax), past);
  // A quarter turn would swap width and height, so equal heights show that the pages were not laid
  // on their side.
  EXPECT_EQ(PageHeights(fax), (std::vector<int>{1100, 1100}));

  const std::string pdf = Inbox() + "f0000003.pdf";
  // Made from the two turned pages, so deleting page 2 must leave exactly one.
  ASSERT_EQ(Exports.Tiff2Pdf(pdf.c_str(), fax.c_str(), "", 0, 0), 0);
  form->ShowDocument(pdf, 2);
  ASSERT_FALSE(form->Viewer.DocInfo.LoadError);
  form->ActionDelPageExecute();
  EXPECT_TRUE(std::regex_search(Shell("pdfinfo '" + pdf + "'"), std::regex("Pages: +1\n")));
  EXPECT_NE(Shell("qpdf --check '" + pdf + "'").find("No syntax or stream encoding errors"), std::string::npos);
  // The count covers the whole test: turning all pages raised no box, and the deletion raised one.
  EXPECT_TRUE(boxes.size() == 1u) << boxes.size();  // the question
}

TEST_F(PageOperations, TheDocumentIsCutInTwoAndAnotherAppended) {
  const std::string fax = Inbox() + "f0000004.tif", other = Inbox() + "f0000005.tif";
  ASSERT_TRUE(WriteFaxTiff(fax, 5, 1200, true, TSquare{100, 100, 80}));
  ASSERT_TRUE(WriteFaxTiff(other, 2, 900, true, TSquare{100, 100, 80}));
  Start(fax);
  form->ShowDocument(fax, 3);
  // Offers the document's own name as the target. It must be refused before anything is written,
  // hence the check below that all five pages are still there.
  form->ChooseSplitTarget = [&](std::string& file) {
    file = fax;
    return true;
  };
  form->ActionSplitDocExecute();
  EXPECT_EQ(boxes.back().text, "Имя файла совпадает с исходным");
  EXPECT_EQ(PageHeights(fax).size(), 5u);
  form->ChooseSplitTarget = [&](std::string& file) {
    // Given without an extension; the tail is then looked for as tail.tif.
    file = Inbox() + "tail";
    return true;
  };
  form->ActionSplitDocExecute();
  // The cut falls before the shown page: with page 3 of 5 shown, pages 3 to 5 move to the new file
  // and 1 and 2 stay.
  EXPECT_EQ(PageHeights(Inbox() + "tail.tif").size(), 3u);
  EXPECT_EQ(PageHeights(fax).size(), 2u);
  EXPECT_EQ(form->Viewer.DocInfo.CurrentFile, Inbox() + "tail.tif");

  // The cut left the tail on the screen, so the first file has to be shown again before anything
  // is appended to it.
  form->ShowDocument(fax, 1);
  form->ChooseAppended = [&](std::string& file) {
    file = other;
    return true;
  };
  form->ActionMergeDocExecute();
  EXPECT_EQ(PageHeights(fax), (std::vector<int>{1200, 1200, 900, 900}));
}

TEST(PagePreview, ReducedByWholeStepsKeepingProportions) {
  struct {
    int32_t pageWidth, pageHeight, width, height;
  } sizes[] = {{1728, 2200, 108, 137}, {1728, 4000, 64, 145}, {1728, 1100, 108, 68}, {50, 50, 108, 50}};
  // For 1728 x 2200 a step of 16 gives 108 and 137, the fraction dropped. The 4000-row page needs
  // a coarser step: 1728 / 27 is 64, with the height expected at 145.
  for (const auto& c : sizes) {
    int32_t width = 0, height = 0;
    PreviewSize(c.pageWidth, c.pageHeight, width, height);
    EXPECT_EQ(width, c.width) << c.pageWidth << "x" << c.pageHeight;
    EXPECT_EQ(height, c.height) << c.pageWidth << "x" << c.pageHeight;
  }
}

TEST_F(PageOperations, AClickInSplitModeCutsThePageAtItsRow) {
  const std::string fax = Inbox() + "f0000007.tif";
  ASSERT_TRUE(WriteFaxTiff(fax, 1, 2200, true, TSquare{100, 100, 80}));
  Start(fax);
  form->resize(900, 700);
  // At this scale one screen row is one page row, so the mouse positions below can be read as page
  // rows.
  form->SetScaleIndex(0);
  auto* screen = form->findChild<QWidget*>("pbScreen");
  ASSERT_TRUE(screen);
  auto* action = form->findChild<QAction*>("ActionSplitPage");
  ASSERT_TRUE(action);
  action->trigger();
  ASSERT_TRUE(form->SplitMode());
  // The film strip shows the single page while a cut is chosen.
  EXPECT_TRUE(form->findChild<QWidget*>("FilmPanel")->isVisible());
  // The line follows the mouse; a row of 15 leaves too small a page.
  QTest::mouseMove(screen, QPoint(200, 150));
  SaveGrab(form.get(), "manager-split-line");
  const QImage shown = screen->grab().toImage().convertToFormat(QImage::Format_Grayscale8);
  // Column 400 is clear of the test square, which covers columns 100 to 179, so a dark pixel here
  // can only be the line. Two rows lower the paper is white again, which keeps the line thin.
  EXPECT_LT(qGray(shown.pixel(400, 150)), 50) << "the line across the page";
  EXPECT_GT(qGray(shown.pixel(400, 152)), 200);
  QTest::mouseMove(screen, QPoint(200, 15));
  QTest::mouseClick(screen, Qt::LeftButton, Qt::NoModifier, QPoint(200, 15));
  // A single box: the refusal comes without the question whether to cut.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Выделенный блок слишком мал");
  EXPECT_EQ(PageHeights(fax), (std::vector<int>{2200}));
  // Scrolled down by 100 rows, a click at screen row 16 cuts at page row 116.
  form->Viewer.DocInfo.ScrollY = 100;
  QTest::mouseClick(screen, Qt::LeftButton, Qt::NoModifier, QPoint(200, 16));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, "Разрезать страницу на две?");
  // Row 16 alone would also be a valid cut, so 116 shows that the scroll offset was added.
  EXPECT_EQ(PageHeights(fax), (std::vector<int>{116, 2084}));
  EXPECT_EQ(form->Viewer.DocInfo.CurrentPage, 2);
  // The new page shown ends the mode.
  EXPECT_FALSE(form->SplitMode());
  EXPECT_FALSE(action->isChecked());
  // Half turned, the rows count from the other edge; a quarter turn allows no cut.
  form->SetRotationIndex(2);
  action->trigger();
  ASSERT_TRUE(form->SplitMode());
  form->Viewer.DocInfo.ScrollY = 0;
  QTest::mouseClick(screen, Qt::LeftButton, Qt::NoModifier, QPoint(200, 84));
  // The second page has 2084 rows. Seen upside down, row 84 from the top is row 2084 - 84 = 2000
  // of the stored page, which gives 2000 and 84.
  EXPECT_EQ(PageHeights(fax), (std::vector<int>{116, 2000, 84}));
  form->SetRotationIndex(1);
  action->trigger();
  EXPECT_FALSE(form->SplitMode());
}

TEST_F(PageOperations, TheSplitLineIsMarkedOnThePageInTheFilmStrip) {
  const std::string fax = Inbox() + "f0000008.tif";
  ASSERT_TRUE(WriteFaxTiff(fax, 2, 2200, true, TSquare{100, 100, 80}));
  Start(fax);
  form->resize(900, 700);
  form->SetScaleIndex(0);
  // Waits for both pages to load, so that a thumbnail arriving late doesn't show up as a
  // difference between the grabs below.
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->Viewer.DocInfo.PagesLoaded == 2; }, 10000));
  auto* screen = form->findChild<QWidget*>("pbScreen");
  auto* film = form->findChild<QWidget*>("pbFilm");
  ASSERT_TRUE(screen && film);
  const QImage plain = film->grab().toImage();
  form->findChild<QAction*>("ActionSplitPage")->trigger();
  ASSERT_TRUE(form->SplitMode());
  // Page row 440 of 2200 falls on row 18 of the 91-row thumbnail, whose cell starts at row 1.
  QTest::mouseMove(screen, QPoint(200, 440));
  SaveGrab(film, "manager-split-film-mark");
  const QImage marked = film->grab().toImage();
  auto rowChanged = [&](const QImage& a, const QImage& b, int row) {
    int changed = 0;
    // Compares 72 columns, so more than 60 changed pixels means a mark across nearly the whole
    // thumbnail.
    for (int x = 2; x < 74; ++x) changed += a.pixel(x, row) != b.pixel(x, row);
    return changed;
  };
  EXPECT_GT(rowChanged(plain, marked, 19), 60);
  // The rows on either side must stay as they were: the mark is one row thick.
  for (int row : {17, 18, 20, 21}) EXPECT_EQ(rowChanged(plain, marked, row), 0) << row;
  // Scrolled by the wheel, the mark follows the page row under the line.
  QWheelEvent down(QPointF(200, 440), screen->mapToGlobal(QPointF(200, 440)), QPoint(), QPoint(0, -240), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(screen, &down);
  ASSERT_EQ(form->Viewer.DocInfo.ScrollY, 240);
  const QImage scrolled = film->grab().toImage();
  EXPECT_EQ(rowChanged(plain, scrolled, 19), 0);
  // The line still stands at screen row 440, now over page row 440 + 240 = 680. 680 * 91 / 2200 is
  // 28, and the cell's offset makes it row 29.
  EXPECT_GT(rowChanged(plain, scrolled, 1 + 680 * 91 / 2200), 60);
  // Leaving the mode takes the mark away.
  form->findChild<QAction*>("ActionSplitPage")->trigger();
  ASSERT_FALSE(form->SplitMode());
  // Compares the whole strip, so a trace of the mark at either position would fail.
  EXPECT_EQ(film->grab().toImage(), plain);
}

TEST_F(PageOperations, ThePageLabelFollowsAChangeOfLanguage) {
  const std::string fax = Inbox() + "f0000009.tif";
  ASSERT_TRUE(WriteFaxTiff(fax, 2, 500, true, TSquare{100, 100, 80}));
  Start(fax);
  auto* label = form->findChild<QLabel*>("lbPage");
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), "Стр. 1 из 2");
  for (auto [language, text] : {std::pair{"English", "Page 1 of 2"}, {"Russian", "Стр. 1 из 2"}}) {
    platform::IniFile(data_ + "movrafax.ini").Update([&](platform::IniEditor& e) { e.WriteString("User", "Language", language); });
    // The handler is given no language, so the setting has to be written before it is called.
    form->WMLanguageChanged();
    EXPECT_EQ(label->text(), text) << language;
  }
}

TEST_F(PageOperations, TheReorderDialogListsThePagesAfterACoverPage) {
  const std::string fax = Inbox() + "f0000006.tif";
  ASSERT_TRUE(WriteFaxTiff(fax, 4, 500, true, TSquare{100, 100, 80}));
  Start(fax);
  // The empty string keeps the language the fixture starts with, Russian; the second pass switches
  // to English.
  for (const char* language : {"", "English"}) {
    if (*language) {
      platform::IniFile(data_ + "movrafax.ini").Update([&](platform::IniEditor& e) { e.WriteString("User", "Language", language); });
      kx::InitLanguage(*kx::MainIni, kx::DataPath);
    }
    TPagesForm pages(form.get(), 4, 3, true, fax);
    // Page 1 is the cover page and isn't offered, so list row 0 is page 2 and row 1 is page 3.
    EXPECT_EQ(pages.Order(), (std::vector<int32_t>{2, 3, 4}));
    // The selected page shown reduced: 1728 x 500 by whole steps of 16.
    ASSERT_FALSE(pages.Image->pixmap().isNull());
    EXPECT_EQ(pages.Image->pixmap().size(), QSize(108, 500 / 16));
    const QImage page3 = pages.Image->pixmap().toImage();
    pages.lbPages->setCurrentRow(0);
    EXPECT_NE(pages.Image->pixmap().toImage(), page3) << "the square stands lower on page 3";
    pages.lbPages->setCurrentRow(1);
    // Going back to row 1 brings the first picture again, which shows that the dialog opened with
    // page 3 selected.
    EXPECT_EQ(pages.Image->pixmap().toImage(), page3);
    pages.MoveSelected(-1);
    EXPECT_EQ(pages.Order(), (std::vector<int32_t>{3, 2, 4}));
    // The selection moved up together with page 3, so page 3 is dropped and not page 2, which took
    // its old row.
    pages.DropSelected();
    EXPECT_EQ(pages.Order(), (std::vector<int32_t>{2, 4}));
    pages.show();
    const std::string folder = std::string(KX_BINARY_DIR) + "/tests/kxmanager-grabs/";
    fs::create_directories(folder);
    pages.grab().save(QString::fromStdString(folder + "manager-reorder" + (*language ? "-en" : "-ru") + ".png"));
  }
}

}  // namespace
}  // namespace kxmanager
