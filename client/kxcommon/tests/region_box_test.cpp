// The area code chooser over area code files made at test time (Windows-1251, as shipped).
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>

#include "client/common/lang_ini.h"
#include "client/common/tests/widgets_test_support.h"
#include "client/kxcommon/region_box.h"
#include "platform/codepage/codepage.h"
#include "platform/testing/test_env.h"

namespace kx {
namespace {

class RegionBox : public ::testing::Test {
 protected:
  void SetUp() override {
    lang_.LoadLangFile("");
    testing::App();
    std::filesystem::create_directories(folder_ / "PhoneBooks/Areas");
  }
  void Cod(const std::string& name, const std::string& utf8) const {
    std::ofstream(folder_ / ("PhoneBooks/Areas/" + name), std::ios::binary) << platform::Utf8ToCp1251(utf8);
  }
  std::string Data() const { return folder_.path() + "/"; }
  static QTreeWidgetItem* Find(TRegionBox& box, const QString& text) {
    const auto found = box.TreeView1->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
  }
  static void Choose(TRegionBox& box, QTreeWidgetItem* item) {
    box.TreeView1->setCurrentItem(item);
    box.TreeView1Click();
  }
  TLangFile lang_ {TLangFile::Build::Programs};
  platform::testing::TempFolder folder_;
};

TEST_F(RegionBox, CountryCodesComeFromTheFileName) {
  struct Case {
    const char* name;
    int32_t code;
  } cases[] = {{"7.cod", 7}, {"7-2.cod", 7}, {"380.cod", 380}, {"x.cod", 0}, {"/a/b/49-1.x.cod", 49}, {"-1.cod", 0}};
  for (const Case& c : cases) EXPECT_EQ(CountryCodeFromFileName(c.name), c.code) << c.name;
}

TEST_F(RegionBox, LinesBecomeRegionsAndPlacesWithTheirCodes) {
  Cod("7.cod",
      "Россия\r\n$Москва;495\r\nМОСКОВСКАЯ ОБЛ.;\r\nЛЕНИНГРАДСКАЯ (ОБЛ);812\r\nвыборг;8 1378\r\nбез кода;\r\n\r\n;5\r\n"
      "нет точки с запятой\r\nЧЕЛЯБИНСК (Z);351\r\nкопейск (ю);035139\r\n");
  TAreaFile file;
  ASSERT_TRUE(ReadAreaFile(folder_ / "PhoneBooks/Areas/7.cod", 7, file));
  EXPECT_EQ(file.country, "Россия");
  ASSERT_EQ(file.entries.size(), 5u);
  EXPECT_EQ(file.entries[0].name, "Москва");
  EXPECT_FALSE(file.entries[0].region);
  EXPECT_EQ(file.entries[0].value, kAreaNodeBit | 495u);
  EXPECT_EQ(file.entries[1].name, "ЛЕНИНГРАДСКАЯ (ОБЛ)");
  EXPECT_TRUE(file.entries[1].region);  // classified by the letter before ")"
  EXPECT_EQ(file.entries[2].value, kAreaNodeBit | 81378u);
  EXPECT_FALSE(file.entries[2].region);
  EXPECT_TRUE(file.entries[3].region);
  EXPECT_FALSE(file.entries[4].region);
  EXPECT_EQ(file.entries[4].value, kAreaNodeBit | kLeadingZero | 35139u);

  TRegionBox box(Data(), 7, lang_, "Sans");
  ASSERT_EQ(box.TreeView1->topLevelItemCount(), 1);
  QTreeWidgetItem* root = box.TreeView1->topLevelItem(0);
  EXPECT_TRUE(root->isExpanded());
  ASSERT_EQ(root->childCount(), 3);  // Москва before any region, and the two regions
  EXPECT_EQ(root->child(0)->text(0), "Москва");
  EXPECT_EQ(root->child(1)->child(0)->text(0), "выборг");
  QTreeWidgetItem* kopeysk = Find(box, "копейск (ю)");
  ASSERT_NE(kopeysk, nullptr);
  Choose(box, kopeysk);
  EXPECT_EQ(box.Country(), 7);  // the grandparent is the country
  EXPECT_EQ(box.Area(), static_cast<int32_t>(kLeadingZero | 35139u));
  EXPECT_EQ(box.lbCodeVal->text(), "035139");
  EXPECT_EQ(box.lbCityVal->text(), "копейск (ю)");
  EXPECT_EQ(box.lbCountryVal->text(), "Россия");
}

TEST_F(RegionBox, PlaceWithEmptyRegionBeforeItSitsUnderTheCountry) {
  Cod("380.cod", "Украина\nКИЕВСКАЯ ОБЛ;\nкиев;044\n");
  TRegionBox box(Data(), 380, lang_, "Sans");
  ASSERT_EQ(box.TreeView1->topLevelItemCount(), 1);
  QTreeWidgetItem* root = box.TreeView1->topLevelItem(0);
  ASSERT_EQ(root->childCount(), 1);
  Choose(box, root->child(0));
  EXPECT_TRUE(box.HasCountry());
  EXPECT_EQ(box.Country(), 380);
  EXPECT_EQ(box.Area(), static_cast<int32_t>(kLeadingZero | 44u));
  EXPECT_EQ(box.lbCodeVal->text(), "044");
  // The country node itself: only the country.
  Choose(box, root);
  EXPECT_EQ(box.Country(), 380);
  EXPECT_FALSE(box.HasArea());
  EXPECT_TRUE(box.lbCityVal->text().isEmpty());
  EXPECT_TRUE(box.lbCodeVal->text().isEmpty());
}

TEST_F(RegionBox, AllCountriesAreSortedAndOneCodeMayHaveSeveralFiles) {
  Cod("7.cod", "Россия\nмосква;495\n");
  Cod("7-2.cod", "россия (часть 2)\nсочи;862\n");
  Cod("380.cod", "Украина\nкиев;044\n");
  Cod("1.cod", "\nempty name;1\n");  // no country name: left out
  Cod("readme.txt", "Ignored\n");
  TRegionBox box(Data(), 0, lang_, "Sans");
  ASSERT_EQ(box.TreeView1->topLevelItemCount(), 3);
  EXPECT_EQ(box.TreeView1->topLevelItem(0)->text(0), "Россия");
  EXPECT_EQ(box.TreeView1->topLevelItem(1)->text(0), "россия (часть 2)");
  EXPECT_EQ(box.TreeView1->topLevelItem(2)->text(0), "Украина");
  EXPECT_FALSE(box.TreeView1->topLevelItem(0)->isExpanded());
  Choose(box, box.TreeView1->topLevelItem(1)->child(0));
  EXPECT_EQ(box.Country(), 7);
  EXPECT_EQ(box.Area(), 862);

  // One country shown first, then all of them.
  TRegionBox one(Data(), 380, lang_, "Sans");
  EXPECT_EQ(one.TreeView1->topLevelItemCount(), 1);
  one.BitBtn1->click();
  EXPECT_EQ(one.TreeView1->topLevelItemCount(), 3);
}

TEST_F(RegionBox, SearchIgnoresCaseAndSelectsTheMatch) {
  Cod("7.cod", "Россия\nМОСКОВСКАЯ ОБЛ;\nСЕВЕРНЫЙ РАЙОН;1\nМосковский;49645\nподмосковье;496\n");
  TRegionBox box(Data(), 7, lang_, "Sans");
  box.edSearch->setText("москов");
  ASSERT_EQ(box.lbxSearch->count(), 2);
  EXPECT_EQ(box.lbxSearch->item(0)->text(), "Московский");
  EXPECT_EQ(box.lbxSearch->item(1)->text(), "подмосковье");
  box.lbxSearch->setCurrentRow(1);
  box.lbxSearchClick();
  EXPECT_EQ(box.TreeView1->currentItem()->text(0), "подмосковье");
  EXPECT_EQ(box.Area(), 496);
  EXPECT_EQ(box.lbCityVal->text(), "подмосковье");
  box.edSearch->clear();
  EXPECT_EQ(box.lbxSearch->count(), 0);
}

TEST_F(RegionBox, NoAreaFilesGiveAnEmptyTreeAndOkStillConfirms) {
  std::filesystem::remove_all(folder_ / "PhoneBooks");
  TRegionBox box(Data(), 7, lang_, "Sans");
  EXPECT_EQ(box.TreeView1->topLevelItemCount(), 0);
  QTimer::singleShot(0, [&box] { box.OKBtn->click(); });
  EXPECT_EQ(box.exec(), QDialog::Accepted);
  EXPECT_FALSE(box.HasCountry());
  EXPECT_FALSE(box.HasArea());
}

TEST_F(RegionBox, DoubleClickConfirmsAndCancelRefuses) {
  Cod("7.cod", "Россия\nМОСКОВСКАЯ ОБЛ;496\nподольск;4967\n");
  TRegionBox box(Data(), 7, lang_, "Sans");
  box.TreeView1->expandAll();
  QTimer::singleShot(0, [&box, this] {
    Choose(box, Find(box, "подольск"));
    box.edSearch->setText("о");
    EXPECT_FALSE(testing::SaveGrab(box, "TRegionBox").empty());
    emit box.TreeView1->itemDoubleClicked(box.TreeView1->currentItem(), 0);
  });
  EXPECT_EQ(box.exec(), QDialog::Accepted);
  EXPECT_EQ(box.Area(), 4967);
  QTimer::singleShot(0, [&box] { box.CancelBtn->click(); });
  EXPECT_EQ(box.exec(), QDialog::Rejected);
}

}  // namespace
}  // namespace kx
