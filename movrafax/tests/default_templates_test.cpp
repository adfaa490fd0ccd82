// A new user's first start finds the suite's header templates and cover pages in Headers/ and
// CoverPages/ of their data folder; the header preview draws each template with the sender's
// fields, and a cover page is drawn with the addressee's values filled in.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QWidget>

#include <filesystem>

#include "client/common/page_image.h"
#include "client/kxcovpg/kxcovpg.h"
#include "movrafax/header_lists.h"
#include "movrafax/send_wizard/send_dialog.h"
#include "movrafax/library_binding.h"
#include "movrafax/settings/param_dialog.h"
#include "client/common/lang_unit.h"
#include "movrafax/tests/main_window_fixture.h"
#include "platform/gdi/bitmap.h"

namespace movrafax {
namespace {

namespace fs = std::filesystem;

class DefaultTemplates : public testing::TMainWindowFixture {
 protected:
  // Dark pixels of `bitmap` in the band of rows [top, bottom) and columns [left, right).
  static int Dark(HBITMAP bitmap, int left, int top, int right, int bottom, const std::string& picture) {
    const QImage image = kx::PageBitmapImage(bitmap).convertToFormat(QImage::Format_Grayscale8);
    image.save(QString(KX_BINARY_DIR) + "/test-artifacts/" + QString::fromStdString(picture) + ".png");
    int dark = 0;
    for (int y = top; y < std::min(bottom, image.height()); ++y)
      for (int x = left; x < std::min(right, image.width()); ++x) dark += qGray(image.pixel(x, y)) < 128;
    return dark;
  }
};

const char* const kHeaders[] = {"header2",  "header1_1",  "header1_2",  "header1_3",
                                "header2e", "header1_1e", "header1_2e", "header1_3e"};

TEST_F(DefaultTemplates, TheFirstStartCopiesTheHeadersAndCoverPagesIntoTheUsersFolders) {
  for (const char* name : kHeaders) {
    const std::string file = data_ + "Headers/" + name + ".kxc";
    ASSERT_TRUE(fs::is_regular_file(file)) << file;
    EXPECT_EQ(fs::status(file).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    EXPECT_GT(Core.GetCoverTags(file.c_str(), 1, nullptr) & 0xFFFF, 2) << file << " holds its fields";
  }
  for (const char* name : {"cover.kxc", "covere.kxc"}) {
    const std::string file = data_ + "CoverPages/" + name;
    ASSERT_TRUE(fs::is_regular_file(file)) << file;
    EXPECT_GT(Core.GetCoverTags(file.c_str(), 1, nullptr) & 0xFFFF, 8) << file;
  }
  // The header list names each slot by its template, in no language of its own.
  QComboBox captions;
  std::vector<std::string> files;
  ASSERT_GE(WT_FillHeadersLists(&captions, files), 0);
  ASSERT_EQ(captions.count(), 8);
  for (int slot = 0; slot < 8; ++slot) {
    EXPECT_EQ(files[static_cast<size_t>(slot)], data_ + "Headers/" + kHeaders[slot] + ".kxc");
    EXPECT_TRUE(captions.itemText(slot).endsWith(kHeaders[slot])) << captions.itemText(slot).toStdString();
  }
  // Once the folders are the user's, what they removed stays removed.
  fs::remove(data_ + "Headers/header1_2.kxc");
  fs::remove(data_ + "CoverPages/covere.kxc");
  form_->close();
  form_.reset();
  form_ = std::make_unique<TKXForm1>();
  ASSERT_TRUE(form_->FormCreate({}));
  EXPECT_FALSE(fs::exists(data_ + "Headers/header1_2.kxc"));
  EXPECT_FALSE(fs::exists(data_ + "CoverPages/covere.kxc"));
}

TEST_F(DefaultTemplates, EachHeaderIsPreviewedWithTheSendersFields) {
  CurrentLineBlock.Company = "ООО Ромашка";
  CurrentLineBlock.Phone = "+7 495 555-01-00";
  QWidget paintBox;
  for (const char* name : kHeaders) {
    HBITMAP bitmap = 0;
    ASSERT_TRUE(WT_DrawHeader(data_ + "Headers/" + name + ".kxc", bitmap, &paintBox)) << name;
    BITMAP shape{};
    ASSERT_TRUE(platform::GetBitmapObject(bitmap, &shape));
    EXPECT_EQ(shape.bmWidth, 1728 / 2);
    // The sender's name stands where the template puts it, in the first line of the band.
    EXPECT_GT(Dark(bitmap, 205, 0, 480, 25, std::string("movrafax_default_") + name), 150) << name;
    platform::DeleteBitmap(bitmap);
  }
}

TEST_F(DefaultTemplates, TheCoverPageIsDrawnWithTheValuesFilledIn) {
  for (const char* name : {"cover", "covere"}) {
    const std::string file = data_ + "CoverPages/" + name + ".kxc";
    TCoverFieldValues values{};
    values.addressee = "Иван Петров";
    values.destination = "ООО Ромашка";
    values.sender = "Отдел снабжения";
    values.ownFaxId = "+7 495 555-01-00";
    values.pages = 3;
    ASSERT_NE(Client.CoverPageToHBITMAPExEx, nullptr);
    HBITMAP page = Client.CoverPageToHBITMAPExEx(file.c_str(), 1, &values, 0);
    ASSERT_NE(page, HBITMAP(0)) << file;
    // The addressee's row holds the label and the name; the rows between the fields stay white.
    const std::string picture = std::string("movrafax_default_") + name;
    EXPECT_GT(Dark(page, 160, 420, 1560, 480, picture), 1500) << file;
    EXPECT_EQ(Dark(page, 160, 485, 1560, 495, picture), 0) << file;
    platform::DeleteBitmap(page);
  }
}

// Chosen in the wizard, the default cover page is previewed with the recipient typed in.
TEST_F(DefaultTemplates, TheWizardPreviewsTheCoverPageFilledIn) {
  const std::string cover = data_ + "CoverPages/cover.kxc";
  PressAndDrive(Qt::Key_F5, Qt::NoModifier, [this] { return form_->SendDialog(); }, [&](TSendDialog& w) {
    auto* title = Find<QComboBox>(w, "cbTitle");
    auto* preview = Find<QWidget>(w, "pbPage");
    ASSERT_TRUE(title && preview);
    auto darkOf = [&](const char* picture) {
      const QImage image = preview->grab().toImage().convertToFormat(QImage::Format_Grayscale8);
      image.save(QString(KX_BINARY_DIR) + "/test-artifacts/" + picture + ".png");
      int dark = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 160;
      return dark;
    };
    title->setEditText("");
    w.SetChosenFile(cover);
    QApplication::processEvents();
    const int empty = darkOf("movrafax_wizard_cover_empty");
    title->setEditText("Иван Петрович Сидоров-Лебедев");
    w.SetChosenFile(cover);
    QApplication::processEvents();
    EXPECT_GT(darkOf("movrafax_wizard_cover_filled"), empty + 20) << "the name is drawn into the page";
  });
}

// The settings page of the header shows the chosen template with the sender's fields.
TEST_F(DefaultTemplates, TheHeaderPageShowsItsPreviewInBothLanguages) {
  CurrentLineBlock.Company = "ООО Ромашка";
  CurrentLineBlock.Phone = "+7 495 555-01-00";
  for (const char* language : {"Russian", "English"}) {
    kx::LanguageName = language;
    kx::SetLanguageFlags();
    if (std::string(language) == "English") kx::OpenLanguageFile(std::string(KX_PROGRAM_DIR) + "/English.lng");
    TParamDialog dialog(*form_);
    dialog.Prepare(0);
    dialog.resize(1000, 680);
    dialog.show();
    int node = -1;
    for (size_t i = 0; i < dialog.Nodes().size(); ++i)
      if (dialog.Nodes()[i].page == "shHeader2") node = static_cast<int>(i);
    ASSERT_GE(node, 0);
    dialog.SelectNode(node);
    QApplication::processEvents();
    auto* preview = dialog.findChild<QLabel*>("pbHeader2");
    ASSERT_NE(preview, nullptr);
    const QImage shown = preview->pixmap().toImage().convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(shown.isNull()) << language;
    int dark = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) dark += qGray(shown.pixel(x, y)) < 128;
    EXPECT_GT(dark, 300) << language;
    EXPECT_FALSE(kx::testing::SaveGrab(dialog, std::string("settings_header_default_") + language).empty());
    dialog.reject();
  }
  kx::LanguageName = "Russian";
  kx::SetLanguageFlags();
}

}  // namespace
}  // namespace movrafax
