// Version texts of program files: the suite's own libraries, and files made at test time with
// objcopy carrying the version section in every shape a reader meets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "client/common/version_info.h"
#include "client/kxcommon/version_texts.h"
#include "platform/testing/test_env.h"

namespace kx {
namespace {

// /bin/true with a version section of the given text.
std::string WithVersionSection(const platform::testing::TempFolder& folder, const std::string& name,
                               const std::string& section) {
  const std::string text = folder / (name + ".txt");
  std::ofstream(text, std::ios::binary) << section;
  const std::string file = folder / name;
  const std::string command = "objcopy --add-section " KX_VERSION_SECTION "='" + text + "' /bin/true '" + file + "'";
  return std::system(command.c_str()) == 0 ? file : std::string();
}

TEST(VersionTexts, TheFirstTranslationsValueOrTheZeroVersion) {
  platform::testing::TempFolder folder;
  struct Case {
    const char* name;
    std::string section;
    const char* file;
    const char* product;
  };
  const Case cases[] = {
      {"full",
       "\\VarFileInfo\\Translation=040904B0\n\\StringFileInfo\\040904B0\\FileVersion=3.2.1.7\n"
       "\\StringFileInfo\\040904B0\\ProductVersion=3.2\n",
       "3.2.1.7", "3.2"},
      {"no translation", "\\StringFileInfo\\040904B0\\FileVersion=3.2.1.7\n", "0.0.0.0", "0.0.0.0"},
      {"short translation", "\\VarFileInfo\\Translation=0409\n\\StringFileInfo\\0409\\FileVersion=3.2.1.7\n", "0.0.0.0",
       "0.0.0.0"},
      {"other translation", "\\VarFileInfo\\Translation=041904E3\n\\StringFileInfo\\040904B0\\FileVersion=3.2.1.7\n",
       "0.0.0.0", "0.0.0.0"},
      {"one character", "\\VarFileInfo\\Translation=041904E3\n\\StringFileInfo\\041904E3\\FileVersion=7\n", "0.0.0.0",
       "0.0.0.0"},
      {"empty", "", "0.0.0.0", "0.0.0.0"},
  };
  for (const Case& c : cases) {
    const std::string file = WithVersionSection(folder, c.name, c.section);
    ASSERT_FALSE(file.empty()) << c.name;
    EXPECT_EQ(ReadVersionText(file, "FileVersion"), c.file) << c.name;
    EXPECT_EQ(ReadVersionText(file, "ProductVersion"), c.product) << c.name;
  }
  EXPECT_EQ(ReadVersionText("/bin/true", "FileVersion"), "0.0.0.0");
  const std::string text = folder / "notes.txt";
  std::ofstream(text) << "not a program";
  EXPECT_EQ(ReadVersionText(text, "FileVersion"), "0.0.0.0");
  EXPECT_EQ(ReadVersionText(folder / "missing", "FileVersion"), std::nullopt);
}

TEST(VersionTexts, TheSuitesLibrariesCarryTheirVersion) {
  for (const char* library : {"libkxcommon.so", "libkxcovpg.so"}) {
    const std::string path = std::string(KX_PROGRAM_DIR) + "/" + library;
    const auto file = ReadVersionText(path, "FileVersion");
    const auto product = ReadVersionText(path, "ProductVersion");
    ASSERT_TRUE(file && product) << library;
    EXPECT_NE(*file, "0.0.0.0") << library;
    EXPECT_EQ(*file, *product + ".0") << library;
  }
}

}  // namespace
}  // namespace kx
