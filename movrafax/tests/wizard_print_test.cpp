// Pictures and office documents chosen in the send wizard go to the fax printer's queue of a
// print server of the test's own, named as such, and the default printer stays as it was.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>

#include "client/common/message_files.h"
#include "client/common/tests/private_cups.h"
#include "client/common/tests/tool_output.h"
#include "movrafax/send_wizard/send_dialog.h"
#include "movrafax/tests/main_window_fixture.h"

namespace movrafax {
namespace {

// GoogleTest builds a new fixture object per test, so each test has its own cups_ and sees only
// the queues it adds itself; two tests count on the fax printer's queue being absent.
class WizardPrinting : public testing::TMainWindowFixture {
 protected:
  // Presses F5 and runs `drive` on the wizard once it shows.
  template <class Drive>
  void OpenWizard(Drive drive) {
    PressAndDrive(Qt::Key_F5, Qt::NoModifier, [this] { return form_->SendDialog(); }, drive);
  }
  // The answer is compared as plain text before and after printing, so LC_ALL=C fixes its wording
  // and -h asks the private server. Error output is merged in, so a failing lpstat shows in the
  // string too.
  std::string DefaultPrinter() const { return kx::testing::ToolOutput("LC_ALL=C lpstat -h " + cups_.Server() + " -d 2>&1"); }

  // Base class members are built before this one and destroyed after it, so folder_ outlives
  // cups_.
  kx::testing::TPrivateCups cups_{folder_.path()};
};

TEST_F(WizardPrinting, APictureChosenInTheWizardIsPrintedOnTheFaxPrintersQueue) {
  ASSERT_TRUE(cups_.Running()) << cups_.Log();
  const std::string other = cups_.AddFileQueue("Office");
  const std::string job = cups_.AddFileQueue("MovraFax");
  const std::string before = DefaultPrinter();
  const std::string picture = data_ + "photo.png";
  QImage image(400, 300, QImage::Format_RGB32);
  image.fill(Qt::white);
  // The painter is a temporary that ends with this statement, so painting is finished before the
  // image is saved.
  QPainter(&image).fillRect(50, 50, 200, 100, Qt::black);
  ASSERT_TRUE(image.save(QString::fromStdString(picture)));
  // The hook is static and captures a local by reference, so it is cleared once the wizard is
  // done; left set, it would refer to a dead string.
  TSendDialog::OpenDocumentDialog = [&](const std::string&, int) { return picture; };
  OpenWizard([&](TSendDialog& w) {
    Click(w, "btnOpenFile");
    EXPECT_TRUE(w.isVisible()) << "the wizard waits for the converted document";
  });
  TSendDialog::OpenDocumentDialog = {};
  EXPECT_TRUE(boxes_.empty()) << ::testing::PrintToString(boxes_);
  EXPECT_TRUE(cups_.Idle());
  EXPECT_TRUE(std::filesystem::exists(job) && std::filesystem::file_size(job) > 0) << cups_.Log();
  EXPECT_FALSE(std::filesystem::exists(other));
  EXPECT_EQ(DefaultPrinter(), before);
}

// Without the fax printer's queue, PDF and text documents become fax pages through Ghostscript:
// A4 rows of 1728 dots at 204 x 196 dpi, one TIFF page per page of the document, as libtiff reads them.
TEST_F(WizardPrinting, WithoutTheFaxPrinterAPdfAndATextFileBecomeFaxPagesThroughGhostscript) {
  ASSERT_TRUE(cups_.Running()) << cups_.Log();
  // This queue must stay unused: its output file would appear if the conversion fell back on just
  // any printer.
  const std::string other = cups_.AddFileQueue("Office");
  const std::string pdf = data_ + "two pages.pdf";
  {
    // The painter is declared after the writer and is destroyed first; the closing brace thus
    // finishes the PDF before the wizard opens it.
    QPdfWriter writer(QString::fromStdString(pdf));
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    painter.fillRect(QRect(500, 500, 3000, 1000), Qt::black);
    writer.newPage();
    painter.fillRect(QRect(500, 3000, 2000, 2000), Qt::black);
  }
  const std::string text = data_ + "letter.txt";
  {
    std::ofstream out(text);
    for (int line = 1; line <= 90; ++line) out << "Строка " << line << " of the letter\n";
  }
  struct Case {
    std::string document;
    int pages;
  } cases[] = {{pdf, 2}, {text, 2}};
  for (const Case& c : cases) {
    // Without this the second pass would still hold the first pass's .tif name, and the wait below
    // would succeed at once.
    CurrentLineBlock.LastFileName.clear();
    TSendDialog::OpenDocumentDialog = [&](const std::string&, int) { return c.document; };
    OpenWizard([&](TSendDialog& w) {
      Click(w, "btnOpenFile");
      // The wait keeps the event loop running for up to two minutes, so the wizard can go on
      // working until the converted name arrives.
      QTRY_VERIFY_WITH_TIMEOUT(CurrentLineBlock.LastFileName.ends_with(".tif"), 120000);
      EXPECT_TRUE(w.isVisible());
    });
    TSendDialog::OpenDocumentDialog = {};
    EXPECT_TRUE(boxes_.empty()) << ::testing::PrintToString(boxes_);
    const std::string fax = CurrentLineBlock.LastFileName;
    // For a path ending in a slash parent_path() only drops the slash, so both sides name the same
    // directory when send_ ends in one.
    EXPECT_EQ(std::filesystem::path(fax).parent_path(), std::filesystem::path(send_).parent_path()) << fax;
    EXPECT_EQ(std::filesystem::path(fax).stem(), std::filesystem::path(c.document).stem());
    const std::string info = kx::testing::ToolOutput("tiffinfo '" + fax + "' 2>&1");
    size_t pages = 0;
    // Each match counts one page, and at + 1 moves the search past it; without that step the same
    // match would be found forever. Two headings give pages = 2, then npos ends the loop.
    for (size_t at = info.find("TIFF Directory"); at != std::string::npos; at = info.find("TIFF Directory", at + 1))
      ++pages;
    EXPECT_EQ(pages, static_cast<size_t>(c.pages)) << info;
    EXPECT_NE(info.find("Image Width: 1728"), std::string::npos) << info;
    EXPECT_NE(info.find("Resolution: 204, 196 pixels/inch"), std::string::npos) << info;
    EXPECT_NE(info.find("CCITT Group 3"), std::string::npos) << info;
    EXPECT_EQ(kx::GetFaxPageCount(fax), c.pages) << "the suite reads it as a fax document";
  }
  EXPECT_FALSE(std::filesystem::exists(other)) << "no other printer is used";
  for (const auto& entry : std::filesystem::directory_iterator(send_))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << "scratch file left: " << entry.path();
}

// With neither road, the box names the file and what is missing, and the earlier choice stays.
TEST_F(WizardPrinting, WithoutTheFaxPrinterAndGhostscriptTheBoxSaysWhichIsMissing) {
  ASSERT_TRUE(cups_.Running()) << cups_.Log();
  platform::testing::TempFolder empty;
  // PATH now names an empty folder, so programs looked up by bare name are not found. Locals are
  // destroyed in reverse order, so this one goes before the folder it points to.
  platform::testing::ScopedEnv path("PATH", empty.path());
  const std::string earlier = data_ + "earlier.tif";
  const std::string pdf = data_ + "scan.pdf";
  std::ofstream(pdf) << "%PDF-1.4\n";
  TSendDialog::OpenDocumentDialog = [&](const std::string&, int) { return pdf; };
  OpenWizard([&](TSendDialog& w) {
    w.SetChosenFile(earlier);
    Click(w, "btnOpenFile");
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(CurrentLineBlock.LastFileName, earlier);
  });
  TSendDialog::OpenDocumentDialog = {};
  // This has to be an ASSERT, because boxes_[0] below is out of range when no box was shown.
  ASSERT_EQ(boxes_.size(), 1u) << ::testing::PrintToString(boxes_);
  EXPECT_EQ(boxes_[0], "Невозможно преобразовать файл:" + pdf +
                           " (не установлен принтер факса MovraFax и не найден Ghostscript)");
}

// A TIFF that is empty, cut short or no TIFF at all is named in a box with what is wrong, and the
// document chosen before stays.
TEST_F(WizardPrinting, ABadTiffIsNamedAndTheEarlierChoiceStays) {
  const std::string valid = data_ + "valid.tif";
  kx::testing::ToolOutput("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=tiffg3 -r204x196 -sPAPERSIZE=a4 -sOutputFile='" +
                          valid + "' -c showpage 2>&1");
  const std::string bytes = kx::testing::ToolOutput("cat '" + valid + "'");
  // Stops the test if no usable TIFF was produced. With more than 100 bytes the cut copy below
  // keeps at least 50, so it is a truncated file and not a second empty one.
  ASSERT_GT(bytes.size(), 100u);
  const std::string damaged = " не читается как факс-документ: он повреждён или неполон";
  struct Case {
    std::string file, content, message;
  } cases[] = {
      {data_ + "empty.tif", "", "Файл " + data_ + "empty.tif пуст"},
      {data_ + "cut.tif", bytes.substr(0, bytes.size() / 2), "Файл " + data_ + "cut.tif" + damaged},
      {data_ + "garbage.tif", "no page here", "Файл " + data_ + "garbage.tif" + damaged},
  };
  for (const Case& c : cases) {
    // The temporary stream closes at the end of the statement, so the bytes are on file before the
    // wizard reads them; empty content still creates the file.
    std::ofstream(c.file, std::ios::binary) << c.content;
    // Boxes of the previous case would otherwise remain, and the comparison below checks the whole
    // list: exactly one box with exactly this text.
    boxes_.clear();
    TSendDialog::OpenDocumentDialog = [&](const std::string&, int) { return c.file; };
    OpenWizard([&](TSendDialog& w) {
      w.SetChosenFile(valid);
      Click(w, "btnOpenFile");
      EXPECT_TRUE(w.isVisible());
      EXPECT_EQ(CurrentLineBlock.LastFileName, valid) << c.file;
    });
    TSendDialog::OpenDocumentDialog = {};
    EXPECT_EQ(boxes_, std::vector<std::string>{c.message});
  }
}

}  // namespace
}  // namespace movrafax
