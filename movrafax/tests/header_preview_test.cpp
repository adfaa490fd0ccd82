// The header preview of the built libraries: a header template in Headers/ drawn with the
// sender's fields at half size.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <filesystem>

#include "client/common/page_image.h"
#include "client/common/tests/widgets_test_support.h"
#include "client/kxcovpg/tests/cover_template_fixture.h"
#include "movrafax/header_lists.h"
#include "movrafax/library_binding.h"
#include "movrafax/state_records.h"
#include "movrafax/tests/run_support.h"
#include "movrafax/tests/settings_fixture.h"
#include "platform/gdi/bitmap.h"

namespace movrafax {
namespace {

class HeaderPreviewTest : public testing::SettingsFixture {
 protected:
  HeaderPreviewTest() {
    kx::testing::App();
    testing::RegisterSuite(registry_, kx::DataPath);
  }
  // The cover-page library finds its kxcore32 through the suite's registry.
  std::string registry_ = kx::DataPath + "registry.ini";
  platform::testing::ScopedEnv registryFile_{"KX_REGISTRY_FILE", registry_};
  ~HeaderPreviewTest() override {
    WT_FreeLibraries();
    kx::ProgramPath = savedProgramPath_;
  }
  std::string savedProgramPath_ = kx::ProgramPath;
};

TEST_F(HeaderPreviewTest, TheChosenHeaderIsDrawnWithTheSendersFieldsAtHalfSize) {
  kx::ProgramPath = std::string(KX_PROGRAM_DIR) + "/";
  ASSERT_TRUE(WT_BindCore(kx::ProgramPath));
  ASSERT_TRUE(WT_BindLibraries(kx::ProgramPath));
  ASSERT_TRUE(CoverPreviewAvailable);
  const std::string header = kx::DataPath + "Headers/header2.kxc";
  std::filesystem::create_directories(kx::DataPath + "Headers");
  const kx::TCoverFields fields = {kx::testing::TemplateField(kx::cfkSender, "От:", 60, 20, 900, 50),
                                   kx::testing::TemplateField(kx::cfkOwnFaxId, "", 1000, 20, 600, 50)};
  ASSERT_EQ(kx::testing::WriteTemplate(header, fields, 600) & 0xFFFF, 0);
  CurrentLineBlock.Company = "ООО Ромашка";
  CurrentLineBlock.Phone = "+7 495 555-01-00";
  QWidget paintBox;
  paintBox.hide();
  HBITMAP bitmap = 0;
  ASSERT_TRUE(WT_DrawHeader(header, bitmap, &paintBox));
  EXPECT_TRUE(paintBox.isVisibleTo(nullptr) || !paintBox.isHidden());
  BITMAP shape{};
  ASSERT_TRUE(platform::GetBitmapObject(bitmap, &shape));
  EXPECT_EQ(shape.bmWidth, 1728 / 2);
  EXPECT_EQ(shape.bmHeight, 600 / 2);
  const QImage preview = kx::PageBitmapImage(bitmap).convertToFormat(QImage::Format_Grayscale8);
  preview.save(QString(KX_BINARY_DIR) + "/test-artifacts/movrafax_header_preview.png");
  // The frame of the page and the sender's text: dark pixels in the band of the fields.
  int dark = 0;
  for (int y = 5; y < 40; ++y)
    for (int x = 30; x < 800; ++x) dark += qGray(preview.pixel(x, y)) < 128;
  EXPECT_GT(dark, 200);
  // A second drawing frees the first picture.
  ASSERT_TRUE(WT_DrawHeader(header, bitmap, &paintBox));
  platform::DeleteBitmap(bitmap);
}

}  // namespace
}  // namespace movrafax
