// Printing fax pages: the job's arithmetic as tables, and the manager's print command on a raw
// file queue of a private CUPS, its jobs read back with pdfinfo and pdftoppm: the job's name, the
// page range, copies with and without collation, a long page split into sheets, and the default
// printer left as it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QPrinter>
#include <QTest>
#include <QTimer>


#include "client/common/desktop_app.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/tests/private_cups.h"
#include "client/common/tests/tool_output.h"
#include "kxmanager/manager_main_form.h"
#include "kxmanager/page_printing.h"
#include "kxmanager/set_size_dialog.h"
#include "kxmanager/wait_print_form.h"
#include "kxmanager/tests/manager_fixture.h"
#include "kxmanager/tests/qt_app.h"
#include "kxmanager/tests/window_fixture.h"

namespace kxmanager {
namespace {

using namespace testing;

TEST(PrintArithmetic, OrderCapacityBandsAndTheTurnBack) {
  EXPECT_EQ(PrintOrder(1, 3, 2, false), (std::vector<int32_t>{1, 1, 2, 2, 3, 3}));
  EXPECT_EQ(PrintOrder(1, 3, 2, true), (std::vector<int32_t>{1, 2, 3, 1, 2, 3}));
  EXPECT_EQ(PrintOrder(2, 2, 0, true), (std::vector<int32_t>{2}));
  struct {
    double mm;
    int32_t dpi, scale, fits;
  } capacity[] = {{297, 196, 100, 2291}, {297, 196, 50, 4583}, {210, 204, 100, 1686}, {297, 98, 100, 1145}};
  for (const auto& c : capacity) EXPECT_EQ(SheetCapacity(c.mm, c.dpi, c.scale), c.fits) << c.mm << " " << c.scale;
  using Bands = std::vector<std::pair<int32_t, int32_t>>;
  EXPECT_EQ(SplitBands(4000, 2291), (Bands{{0, 2291}, {2291, 1709}}));
  EXPECT_EQ(SplitBands(4582, 2291), (Bands{{0, 2291}, {2291, 2291}}));
  EXPECT_EQ(SplitBands(2200, 2291), (Bands{{0, 2200}}));
  EXPECT_EQ(SplitBands(0, 2291), Bands{});
  const int32_t w = 1728, h = 2200;
  const TPrintRect shown{10, 20, 30, 40};
  EXPECT_EQ(TurnBack(shown, 0, w, h), shown);
  EXPECT_EQ(TurnBack(shown, 1, w, h), (TPrintRect{20, h - 30, 40, h - 10}));
  EXPECT_EQ(TurnBack(shown, 2, w, h), (TPrintRect{w - 30, h - 40, w - 10, h - 20}));
  EXPECT_EQ(TurnBack(shown, 3, w, h), (TPrintRect{w - 40, 10, w - 20, 30}));
  // A block drawn on the screen in page pixels: either corner first, scrolled, scaled.
  struct {
    TPrintRect screen;
    int32_t scrollX, scrollY;
    double scale;
    TPrintRect page;
  } fragments[] = {{{10, 20, 30, 40}, 0, 0, 100, {10, 20, 30, 40}},
                   {{30, 40, 10, 20}, 0, 0, 100, {10, 20, 30, 40}},
                   {{10, 20, 30, 40}, 100, 50, 50, {220, 140, 260, 180}},
                   {{1, 1, 2, 2}, 0, 0, 33, {3, 3, 6, 6}}};
  for (const auto& f : fragments) {
    EXPECT_EQ(FragmentInPage(f.screen, f.scrollX, f.scrollY, f.scale), f.page) << f.scale;
    const TPrintRect back = FragmentOnScreen(f.page, f.scrollX, f.scrollY, f.scale);
    EXPECT_NEAR(back.left, std::min(f.screen.left, f.screen.right), 1);
    EXPECT_NEAR(back.bottom, std::max(f.screen.top, f.screen.bottom), 1);
  }
  EXPECT_FALSE(UsableFragment({0, 10, 7, 20}));
  EXPECT_FALSE(UsableFragment({0, 10, 8, 10}));
  EXPECT_TRUE(UsableFragment({0, 10, 8, 11}));
  EXPECT_EQ(PrintJobName("f0000001.tif", 1, 3), "Movra Fax & Voice - f0000001.tif Стр. 1-3");
  EXPECT_EQ(PrintJobName("f0000001.tif", 2, 2), "Movra Fax & Voice - f0000001.tif Стр. 2");
}

// The rows of the dark square on each sheet of a printed PDF, at 20 dpi.
std::vector<int> SquareRows(const std::string& pdf, const std::string& folder) {
  kx::testing::ToolOutput("pdftoppm -r 20 -gray '" + pdf + "' '" + folder + "sheet' 2>&1");
  std::vector<std::string> sheets;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().starts_with("sheet")) sheets.push_back(entry.path().string());
  std::sort(sheets.begin(), sheets.end());
  std::vector<int> rows;
  for (const std::string& file : sheets) {
    const QImage sheet(QString::fromStdString(file));
    long sum = 0, count = 0;
    for (int y = 0; y < sheet.height(); ++y)
      for (int x = 0; x < sheet.width(); ++x)
        if (qGray(sheet.pixel(x, y)) < 100) sum += y, ++count;
    rows.push_back(count ? static_cast<int>(sum / count) : -1);
    fs::remove(file);
  }
  return rows;
}

class PrintWindow : public FormWindowSuite {
 protected:
  void SetUp() override {
    FormWindowSuite::SetUp();
    answer = kx::mrOk;
  }
  // Prints through the form's command with the printer set as a user would in the dialog; the
  // job's file once the queue has written it.
  std::string Print(kx::testing::TPrivateCups& cups, const std::string& queue, int from, int to, int copies, bool collate) {
    const std::string out = cups.AddFileQueue(queue);
    form->ChoosePrinter = [&](QPrinter& printer) {
      printer.setPrinterName(QString::fromStdString(queue));
      printer.setPrintRange(QPrinter::PageRange);
      printer.setFromTo(from, to);
      printer.setCopyCount(copies);
      printer.setCollateCopies(collate);
      return true;
    };
    form->ActionPrintExecute();
    EXPECT_TRUE(cups.Idle()) << cups.Log();
    EXPECT_TRUE(WaitFor([&] { return fs::exists(out) && fs::file_size(out) > 0; }, std::chrono::seconds(30))) << cups.Log();
    return out;
  }
};

// The print dialog opens folded, its range out of sight: its title names the page it prints.
TEST_F(PrintWindow, TheFoldedPrintDialogNamesThePageItPrints) {
  const std::string fax = Inbox() + "f0000001.tif";
  ASSERT_TRUE(WriteFaxTiff(fax, 3, 1100, false, TSquare{100, 100, 80}));
  Start(fax);
  form->ShowDocument(fax, 2);
  QString title;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_TRUE(dialog);
    title = dialog->windowTitle();
    SaveGrab(dialog, "manager-print-dialog-ru");
    dialog->reject();
  });
  form->ActionPrintExecute();
  EXPECT_EQ(title.toStdString(), "Печать - " + form->Viewer.PageLabelText());
  EXPECT_NE(title.toStdString().find("Стр. 2 из"), std::string::npos) << title.toStdString();
}

TEST_F(PrintWindow, ARangeAndItsCopiesPrintInOrderUnderTheJobsName) {
  kx::testing::TPrivateCups cups(objects_.folder().path());
  ASSERT_TRUE(cups.Running()) << cups.Log();
  const std::string defaultBefore = kx::testing::ToolOutput("lpstat -h " + cups.Server() + " -d 2>&1");
  // A fax page (215 mm) is wider than A4: printed as it is, without asking.
  platform::IniFile(data_ + "movrafax.ini").Update([&](platform::IniEditor& e) { e.WriteString("Print", "UseInManager", "1"); });
  const std::string fax = Inbox() + "f0000001.tif";
  ASSERT_TRUE(WriteFaxTiff(fax, 4, 2200, true, TSquare{700, 300, 200}));
  Start(fax);

  const std::string plain = Print(cups, "Fax", 1, 3, 1, false);
  EXPECT_EQ(kx::testing::PdfPageCount(plain), 3);
  const std::vector<int> rows = SquareRows(plain, data_);
  ASSERT_EQ(rows.size(), 3u);
  // The square moves down 100 rows a page: about 10 sheet rows at 20 dpi.
  EXPECT_NEAR(rows[1] - rows[0], 100 * 20 / 196.0, 2);
  EXPECT_NEAR(rows[2] - rows[1], 100 * 20 / 196.0, 2);
  // The job's name as the service keeps it with the job.
  std::ifstream pageLog(objects_.folder().path() + "/cups/log/page_log");
  const std::string logged((std::istreambuf_iterator<char>(pageLog)), {});
  EXPECT_NE(logged.find("Movra Fax & Voice - f0000001.tif Стр. 1-3"), std::string::npos) << logged;

  const std::vector<int> uncollated = SquareRows(Print(cups, "Copies", 1, 3, 2, false), data_);
  ASSERT_EQ(uncollated.size(), 6u);
  EXPECT_EQ(uncollated[0], uncollated[1]);
  EXPECT_EQ(uncollated[2], uncollated[3]);
  EXPECT_EQ(uncollated[4], uncollated[5]);
  EXPECT_EQ(uncollated[2], rows[1]);
  const std::vector<int> collated = SquareRows(Print(cups, "Collated", 1, 3, 2, true), data_);
  EXPECT_EQ(collated, (std::vector<int>{rows[0], rows[1], rows[2], rows[0], rows[1], rows[2]}));
  EXPECT_EQ(kx::testing::ToolOutput("lpstat -h " + cups.Server() + " -d 2>&1"), defaultBefore);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(PrintWindow, ALongPageIsSplitIntoWholeSheets) {
  kx::testing::TPrivateCups cups(objects_.folder().path());
  ASSERT_TRUE(cups.Running()) << cups.Log();
  platform::IniFile(data_ + "movrafax.ini").Update([&](platform::IniEditor& e) {
    e.WriteString("Print", "UseInManager", "1");
    e.WriteString("Print", "AutoPrint", "2");
  });
  ASSERT_TRUE(WriteFaxTiff(Inbox() + "long.tif", 1, 4000, true, TSquare{700, 3000, 200}));
  ASSERT_TRUE(WriteFaxTiff(Inbox() + "twice.tif", 1, 4582, true, TSquare{700, 300, 200}));
  Start(Inbox() + "long.tif");
  const std::string longJob = Print(cups, "Long", 1, 1, 1, false);
  EXPECT_EQ(kx::testing::PdfPageCount(longJob), 2);
  // Row 3000 lies on the second sheet, 709 rows below its top.
  const std::vector<int> rows = SquareRows(longJob, data_);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], -1);
  EXPECT_NEAR(rows[1], (3000 - 2291 + 100) * 20 / 196.0, 3);
  form->ShowDocument(Inbox() + "twice.tif", 1);
  EXPECT_EQ(kx::testing::PdfPageCount(Print(cups, "Twice", 1, 1, 1, false)), 2);
}

TEST_F(PrintWindow, AFragmentPrintsItsBlockOfEveryPageWhileTheWaitingWindowShows) {
  kx::testing::TPrivateCups cups(objects_.folder().path());
  ASSERT_TRUE(cups.Running()) << cups.Log();
  const std::string fax = Inbox() + "f0000001.tif";
  ASSERT_TRUE(WriteFaxTiff(fax, 2, 2200, true, TSquare{700, 300, 200}));
  Start(fax);
  form->resize(900, 700);
  form->SetScaleIndex(2);
  auto* screen = form->findChild<QWidget*>("pbScreen");
  // Nothing drawn yet: refused, no job.
  form->SetFragmentMode(true);
  form->ChoosePrinter = [](QPrinter&) { return true; };
  form->ActionPrintExecute();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Выделенный блок слишком мал");
  boxes.clear();
  // At 50 % the screen block 300..500 x 100..300 is page block 600..1000 x 200..600: the
  // square (rows 300..500 on page 1, 400..600 on page 2) lies 100 and 200 rows into it.
  DragOn(screen, {300, 100}, {500, 300});
  const std::string out = cups.AddFileQueue("Block");
  form->ChoosePrinter = [&](QPrinter& printer) {
    EXPECT_EQ(printer.printRange(), QPrinter::Selection);
    printer.setPrinterName("Block");
    printer.setPrintRange(QPrinter::AllPages);
    return true;
  };
  form->ActionPrintExecute();
  // The waiting window was made for the job and is gone with it.
  auto* waiting = form->findChild<QWidget*>("WaitPrint");
  ASSERT_TRUE(waiting);
  EXPECT_TRUE(waiting->isHidden());
  EXPECT_TRUE(cups.Idle()) << cups.Log();
  ASSERT_TRUE(WaitFor([&] { return fs::exists(out) && fs::file_size(out) > 0; }, std::chrono::seconds(30))) << cups.Log();
  EXPECT_EQ(kx::testing::PdfPageCount(out), 2);
  const std::vector<int> rows = SquareRows(out, data_);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NEAR(rows[0], 200 * 20 / 196.0, 2);
  EXPECT_NEAR(rows[1], 300 * 20 / 196.0, 2);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(PrintWindow, TheWaitingWindowTellsTheScale) {
  Start("");
  for (const char* language : {"", "English"}) {
    if (*language) {
      kx::MainIni->WriteString("User", "Language", language);
      form->WMLanguageChanged();
    }
    TWaitPrint waiting(form.get());
    waiting.ShowScale(50);
    EXPECT_EQ(waiting.lbPScale->text(), *language ? "Scale : 50%" : "Масштаб : 50%");
    EXPECT_EQ(waiting.windowTitle(), *language ? "Print" : "Печать");
    SaveGrab(&waiting, std::string("manager-wait-print") + (*language ? "-en" : "-ru"));
  }
}

TEST_F(PrintWindow, TheFitDialogAsksOnlyForTheSideThatOverflows) {
  Start("");
  for (const char* language : {"", "English"}) {
    if (*language) {
      kx::MainIni->WriteString("User", "Language", language);
      form->WMLanguageChanged();
    }
    TSetSizeDlg dialog(form.get(), true, false);
    dialog.show();
    EXPECT_TRUE(dialog.rbMultiPage->isChecked());
    EXPECT_FALSE(dialog.rbAuto->isEnabled());
    const std::string folder = std::string(KX_BINARY_DIR) + "/tests/kxmanager-grabs/";
    fs::create_directories(folder);
    dialog.grab().save(QString::fromStdString(folder + "manager-print-fit" + (*language ? "-en" : "-ru") + ".png"));
    dialog.rbTruncPage->click();
    // The width's shrink still keeps the proportions open.
    EXPECT_TRUE(dialog.cbProportional->isEnabled());
    EXPECT_EQ(dialog.Fit().height, hmCut);
    EXPECT_EQ(dialog.Fit().width, wmNone);
    dialog.rbMultiPage->click();
  }
}

}  // namespace
}  // namespace kxmanager
