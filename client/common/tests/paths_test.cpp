#include "client/common/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "client/common/file_kinds.h"
#include "platform/ini/ini.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/kxpaths-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~TempFolder() { fs::remove_all(path_); }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

void Touch(const std::string& path) { std::ofstream(path) << "x"; }

TEST(Paths, TrailingDelimiterIsAddedOnceAndRemovedOnce) {
  struct Case {
    const char* in;
    const char* included;
    const char* excluded;
  } cases[] = {
      {"", "", ""},
      {"/data", "/data/", "/data"},
      {"/data/", "/data/", "/data"},
      {"/", "/", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IncludeTrailingBackslash(c.in), c.included) << c.in;
    EXPECT_EQ(ExcludeTrailingBackslash(c.in), c.excluded) << c.in;
  }
}

TEST(Paths, ShortenPathDropsLeadingFoldersIntoEllipsis) {
  struct Case {
    const char* path;
    size_t maximum;
    const char* shortened;
  } cases[] = {
      {"file.tif", 3, "file.tif"},
      {"/home/user/fax/file.tif", 100, "/home/user/fax/file.tif"},
      {"/home/user/fax/file.tif", 20, "/home/user/.../file.tif"},
      {"/home/user/fax/file.tif", 15, "/home/.../file.tif"},
      {"/home/user/fax/", 100, "/home/user/fax"},
      {"/home/user/fax/file.tif", 5, ".../file.tif"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShortenPath(c.path, c.maximum), c.shortened) << c.path << " " << c.maximum;
}

TEST(Paths, MakeUniqueFileNameSkipsNamesThatExist) {
  TempFolder folder;
  EXPECT_EQ(MakeUniqueFileName(folder / "Fax.tif"), folder / "Fax.tif");
  Touch(folder / "Fax.tif");
  Touch(folder / "Fax (2).tif");
  EXPECT_EQ(MakeUniqueFileName(folder / "Fax.tif"), folder / "Fax (3).tif");
  Touch(folder / "noext");
  EXPECT_EQ(MakeUniqueFileName(folder / "noext"), folder / "noext (2)");
}

TEST(Paths, FileNamePartsAndSizes) {
  TempFolder folder;
  Touch(folder / "a.b.wav");
  EXPECT_EQ(ExtractFileNameNoExt(folder / "a.b.wav"), "a.b");
  EXPECT_EQ(ChangeFileExt("/x.y/book", ".bak"), "/x.y/book.bak");
  EXPECT_EQ(ChangeFileExt("/x/book.bkx", ".bak"), "/x/book.bak");
  EXPECT_EQ(GetFileSizeByName(folder / "a.b.wav"), 1);
  EXPECT_EQ(GetFileSizeByName(folder / "missing"), 0);
  EXPECT_TRUE(IsDirectory(folder.path()));
  EXPECT_FALSE(IsDirectory(folder / "a.b.wav"));
}

TEST(Paths, ResolvePathNoCaseFindsFoldersSpelledOtherwise) {
  TempFolder folder;
  fs::create_directory(folder / "PHONEBOOKS");
  EXPECT_EQ(ResolvePathNoCase(folder.path(), "PhoneBooks"), folder / "PHONEBOOKS");
  EXPECT_EQ(ResolvePathNoCase(folder.path(), "Service"), folder / "Service");
}

TEST(Paths, UiFontFollowsTheVersionClass) {
  EXPECT_EQ(GetUIFontName(3), "MS Sans Serif");
  EXPECT_EQ(GetUIFontName(4), "Tahoma");
  EXPECT_EQ(GetUIFontName(6), "Segoe UI");
}

TEST(FileKinds, ExtensionsCompareWithoutCaseAndWhole) {
  struct Case {
    const char* name;
    bool wave, mix, script, text, textOrMix, fax;
  } cases[] = {
      {"/in/msg.Mix", true, true, false, false, true, false},
      {"/in/msg.WAV", true, false, false, false, false, false},
      {"/in/msg.wave", false, false, false, false, false, false},
      {"/s/answer.KXA", false, false, true, false, false, false},
      {"/t/note.txt", false, false, false, true, true, false},
      {"/f/fax.Tif", false, false, false, false, false, true},
      {"/f/fax.pdf", false, false, false, false, false, true},
      {"/f.wav/fax", false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsWaveFile(c.name), c.wave) << c.name;
    EXPECT_EQ(IsMixFile(c.name), c.mix) << c.name;
    EXPECT_EQ(IsScriptFile(c.name), c.script) << c.name;
    EXPECT_EQ(IsTextFile(c.name), c.text) << c.name;
    EXPECT_EQ(IsTextOrMixFile(c.name), c.textOrMix) << c.name;
    EXPECT_EQ(IsFaxDocumentFile(c.name), c.fax) << c.name;
  }
}

TEST(Paths, SuiteFoldersComeFromTheRegistryOrTheDefaults) {
  TempFolder folder;
  setenv("KX_REGISTRY_FILE", (folder / "registry.ini").c_str(), 1);
  setenv("XDG_DATA_HOME", (folder / "share").c_str(), 1);
  InitSuitePaths();
  EXPECT_EQ(DataPath, folder / "share/movrafax/");
  EXPECT_EQ(MessagePath, DataPath);
  EXPECT_EQ(ProgramPath.back(), '/');
  platform::IniFile(folder / "registry.ini").WriteString("SOFTWARE\\Movra\\MovraFax", "DataPath", folder / "data");
  platform::IniFile(folder / "registry.ini").WriteString("SOFTWARE\\Movra\\MovraFax", "Path", folder / "bin");
  InitSuitePaths();
  EXPECT_EQ(DataPath, folder / "data/");
  EXPECT_EQ(ProgramPath, folder / "bin/");
  EXPECT_TRUE(WriteRegString(kSuiteRegistryKey, "DataPath", folder / "other"));
  EXPECT_EQ(GetDataPath(), folder / "other/");
  unsetenv("KX_REGISTRY_FILE");
}

}  // namespace
}  // namespace kx
