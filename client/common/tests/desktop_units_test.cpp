#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "client/common/file_delete.h"
#include "client/common/ini_file.h"
#include "client/common/printers.h"
#include "client/common/tests/lang_test_support.h"
#include "client/common/user_message.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

bool answer = false;
std::string asked;
bool Answer(std::string_view text) {
  asked = text;
  return answer;
}

class DesktopUnits : public ::testing::Test {
 protected:
  DesktopUnits() : settings_(folder_.path() + "movrafax.ini") {
    setenv("XDG_DATA_HOME", (folder_.path() + "share").c_str(), 1);
    setenv("HOME", folder_.path().c_str(), 1);
    previous_ = SetUserQuestionSink(Answer);
  }
  ~DesktopUnits() override { SetUserQuestionSink(previous_); }

  std::string Touch(const std::string& name) {
    std::string path = folder_.path() + name;
    std::ofstream(path) << "x";
    return path;
  }

  testing::LangFolder folder_;
  TIniFile settings_;
  TUserQuestionSink previous_ = nullptr;
};

TEST_F(DesktopUnits, DeletedFilesGoToTheTrashUnlessForced) {
  std::string a = Touch("a.tif");
  EXPECT_TRUE(DeleteFileEx(a, false, false, &settings_));
  EXPECT_FALSE(fs::exists(a));
  EXPECT_TRUE(fs::exists(folder_.path() + "share/Trash/files/a.tif"));
  EXPECT_TRUE(fs::exists(folder_.path() + "share/Trash/info/a.tif.trashinfo"));

  std::string b = Touch("b.tif");
  EXPECT_TRUE(DeleteFileEx(b, false, true, &settings_));
  EXPECT_FALSE(fs::exists(b));
  EXPECT_FALSE(fs::exists(folder_.path() + "share/Trash/files/b.tif"));
}

TEST_F(DesktopUnits, ConfirmedDeletionAsksFirstAndKeepsTheFileOnNo) {
  settings_.WriteBool("History", "UseRecycleBin", false);
  std::string c = Touch("c.tif");
  answer = false;
  EXPECT_FALSE(DeleteFileEx(c, true, false, &settings_));
  EXPECT_TRUE(fs::exists(c));
  EXPECT_EQ(asked, "Удалить файл: " + c + "?");
  answer = true;
  EXPECT_TRUE(DeleteFileEx(c, true, false, &settings_));
  EXPECT_FALSE(fs::exists(c));
}

TEST_F(DesktopUnits, PrintersComeFromThePrintServer) {
  setenv("CUPS_SERVER", (folder_.path() + "no-cupsd.sock").c_str(), 1);
  std::vector<std::string> printers, ports;
  ListPrinters(printers);
  ListPrinterPorts(ports);
  EXPECT_TRUE(printers.empty());
  EXPECT_TRUE(ports.empty());
  std::string name;
  unsetenv("LPDEST");
  setenv("PRINTER", "Office", 1);
  EXPECT_TRUE(GetDefaultPrinterName(name));
  EXPECT_EQ(name, "Office");
}

}  // namespace
}  // namespace kx
