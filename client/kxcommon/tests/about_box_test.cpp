// The About box by kind, with the versions of the programs' files, offscreen.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <fstream>

#include "client/common/lang_ini.h"
#include "client/common/tests/widgets_test_support.h"
#include "client/common/version_info.h"
#include "client/kxcommon/about_box.h"
#include "platform/testing/test_env.h"

namespace kx {
namespace {

// /bin/true carrying the version texts, as the suite's programs do.
std::string ProgramWithVersions(const platform::testing::TempFolder& folder, const std::string& name,
                                const std::string& file, const std::string& product) {
  // The version texts go to a scratch file next to the program, because objcopy takes a section's
  // content from a file.
  const std::string text = folder / (name + ".txt");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before objcopy reads it.
  std::ofstream(text, std::ios::binary) << "\\VarFileInfo\\Translation=041904E3\n\\StringFileInfo\\041904E3\\FileVersion="
                                        << file << "\n\\StringFileInfo\\041904E3\\ProductVersion=" << product << "\n";
  const std::string out = folder / name;
  // The section name is pasted in by literal concatenation, so KX_VERSION_SECTION has to be a
  // string literal. The quotes keep a path with blanks as one shell word.
  const std::string command = "objcopy --add-section " KX_VERSION_SECTION "='" + text + "' /bin/true '" + out + "'";
  // A non-zero status from the shell or objcopy becomes an empty path, which a test can check for.
  return std::system(command.c_str()) == 0 ? out : std::string();
}

class AboutBox : public ::testing::Test {
 protected:
  void SetUp() override {
    lang_.LoadLangFile("");
    // Runs before a test body builds its box, since Qt widgets need the application object first.
    testing::App();
  }
  TLangFile lang_ {TLangFile::Build::Programs};
  TProductState product_ {"MovraFax", "6.1", false, false, "https://movrafax.example", "support@movrafax.example"};
  platform::testing::TempFolder folder_;
};

// Kinds 2 to 6 have a name and description of their own. Kinds 1, 7 and 8 show the product name
// with the major version, so "6.1" gives 6. Kinds 0 and 9 lie outside the range and show the name
// without a number.
TEST_F(AboutBox, KindsShowTheirProgramsTextsAndOthersKeepTheDesign) {
  struct Case {
    int kind;
    const char* name;
    const char* description;
  } cases[] = {
      {2, "Телефонный справочник", "Программа работы со справочниками"},
      {3, "Журнал", "Программа просмотра журнала приема и передачи"},
      {4, "Менеджер сообщений", "Программа просмотра и прослушивания сообщений"},
      {5, "Редактор сценариев", "Программа создания сценариев дистанционного управления"},
      {6, "Расписание", "Программа работы с расписанием"},
      {1, "MovraFax 6", "Программа приема и передачи голосовых и факсимильных сообщений"},
      {7, "MovraFax 6", "Программа приема и передачи голосовых и факсимильных сообщений"},
      {8, "MovraFax 6", "Программа приема и передачи голосовых и факсимильных сообщений"},
      {0, "MovraFax", "Программа приема и передачи голосовых и факсимильных сообщений"},
      {9, "MovraFax", "Программа приема и передачи голосовых и факсимильных сообщений"},
  };
  for (const Case& c : cases) {
    TAboutBox box(c.kind, product_, lang_, "Sans", folder_.path() + "/", "/nonexistent");
    EXPECT_EQ(box.ProgramName->text().toStdString(), c.name) << c.kind;
    EXPECT_EQ(box.lbProgName->text().toStdString(), c.description) << c.kind;
    EXPECT_EQ(box.windowTitle(), "О программе");
  }
  // Kinds without texts yield no value, which is why the loop above finds the design's own labels
  // for 0 and 9.
  EXPECT_FALSE(AboutKindTexts(0, product_, lang_).has_value());
  EXPECT_FALSE(AboutKindTexts(9, product_, lang_).has_value());
}

TEST_F(AboutBox, NetworkTitlesPreferTheServer) {
  TProductState p = product_;
  p.version = "2.0";
  p.isClient = true;
  EXPECT_EQ(AboutProductTitle(p), "Movra4Net 2.0 Client");
  // isClient stays set here, so the title shows which flag wins when both are on.
  p.isServer = true;
  EXPECT_EQ(AboutProductTitle(p), "Movra4Net 2.0 Server");
  p = product_;
  p.version.clear();
  EXPECT_EQ(AboutProductTitle(p), "MovraFax");
}

TEST_F(AboutBox, VersionsComeFromTheMainProgramAndTheCaller) {
  ASSERT_FALSE(ProgramWithVersions(folder_, "movrafax", "6.1.0.12", "6.1").empty());
  const std::string caller = ProgramWithVersions(folder_, "kxphone", "6.1.3.4", "6.1");
  TAboutBox box(2, product_, lang_, "Sans", folder_.path() + "/", caller);
  EXPECT_EQ(box.lbVersion->text(), "Версия продукта: 6.1");
  EXPECT_EQ(box.lbFVersion->text(), "Версия файла: 6.1.3.4");
  // A caller without version texts, and no main program at all.
  TAboutBox bare(2, product_, lang_, "Sans", folder_.path() + "/missing/", "/bin/true");
  // Neither version can be found here, and each falls back to four zeros instead of an empty
  // label.
  EXPECT_EQ(bare.lbVersion->text(), "Версия продукта: 0.0.0.0");
  EXPECT_EQ(bare.lbFVersion->text(), "Версия файла: 0.0.0.0");
  EXPECT_EQ(bare.lbURL->text(), "https://movrafax.example");
  EXPECT_EQ(bare.lbMail->text(), "support@movrafax.example");
}

TEST_F(AboutBox, EscapeAndOkCloseTheBox) {
  for (bool escape : {true, false}) {
    TAboutBox box(8, product_, lang_, "Sans", folder_.path() + "/", "/bin/true");
    // Queued before exec(), which blocks: the timer fires inside the box's own event loop.
    // Capturing the box by reference works because it outlives exec().
    QTimer::singleShot(0, [&box, escape] {
      if (escape) {
        QTest::keyClick(&box, Qt::Key_Escape);
      } else {
        // The picture is taken while the box is still open. EXPECT rather than ASSERT matters:
        // ASSERT would leave the lambda before the click, and exec() would never return.
        EXPECT_FALSE(testing::SaveGrab(box, "TAboutBox").empty());
        box.OKBtn->click();
      }
    });
    box.exec();
    EXPECT_FALSE(box.isVisible());
  }
}

}  // namespace
}  // namespace kx
