// Pictures and office documents chosen in the send wizard go to the fax printer's queue of a
// print server of the test's own, named as such, and the default printer stays as it was.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <filesystem>

#include "client/common/tests/private_cups.h"
#include "client/common/tests/tool_output.h"
#include "movrafax/send_wizard/send_dialog.h"
#include "movrafax/tests/main_window_fixture.h"

namespace movrafax {
namespace {

class WizardPrinting : public testing::TMainWindowFixture {
 protected:
  // Presses F5 and runs `drive` on the wizard once it shows.
  template <class Drive>
  void OpenWizard(Drive drive) {
    PressAndDrive(Qt::Key_F5, Qt::NoModifier, [this] { return form_->SendDialog(); }, drive);
  }
  std::string DefaultPrinter() const { return kx::testing::ToolOutput("LC_ALL=C lpstat -h " + cups_.Server() + " -d 2>&1"); }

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
  QPainter(&image).fillRect(50, 50, 200, 100, Qt::black);
  ASSERT_TRUE(image.save(QString::fromStdString(picture)));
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

}  // namespace
}  // namespace movrafax
