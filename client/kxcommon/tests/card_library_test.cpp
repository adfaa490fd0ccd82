// The report card and version exports of libkxcommon.so, loaded and bound by name as kxlib and
// the main program bind them. No print server runs here: the card's way to the printer ends at the
// printer list, which the trace shows.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "client/kxcommon/kxcommon.h"
#include "platform/binder/binder.h"
#include "platform/ini/ini.h"
#include "platform/testing/test_env.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

class CardLibrary : public ::testing::Test {
 protected:
  CardLibrary()
      : registry_("KX_REGISTRY_FILE", folder_ / "registry.ini"),
        // A print server that is not there: CUPS answers with no printers at once.
        cups_("CUPS_SERVER", folder_ / "no-cups.sock") {
    data_ = folder_.path() + "/data/";
    fs::create_directories(data_);
    platform::IniFile(folder_ / "registry.ini").WriteString("SOFTWARE\\Movra\\MovraFax", "Path", std::string(KX_PROGRAM_DIR) + "/");
    platform::IniFile(folder_ / "registry.ini").WriteString("SOFTWARE\\Movra\\MovraFax", "DataPath", data_);
    platform::IniFile(data_ + "movrafax.ini").WriteString("Print", "PrintTo", "Office");
    std::string error;
    EXPECT_TRUE(kxcommon_.Load(platform::SharedLibraryFileName("kxcommon"), &error)) << error;
    printCard_ = kxcommon_.Bind<std::remove_pointer_t<PrintCardProc>>("PrintCard");
    getFileVersion_ = kxcommon_.Bind<std::remove_pointer_t<GetFileVersionProc>>("GetFileVersion");
    getProductVersion_ = kxcommon_.Bind<std::remove_pointer_t<GetProductVersionProc>>("GetProductVersion");
  }

  platform::testing::TempFolder folder_;
  platform::testing::ScopedEnv registry_;
  platform::testing::ScopedEnv cups_;
  std::string data_;
  platform::SharedLibrary kxcommon_;
  PrintCardProc printCard_ = nullptr;
  GetFileVersionProc getFileVersion_ = nullptr;
  GetProductVersionProc getProductVersion_ = nullptr;
};

TEST_F(CardLibrary, PrintCardTracesASentFaxAndLeavesVoiceMessagesAlone) {
  ASSERT_NE(printCard_, nullptr);
  TLogRecord record{};
  std::strcpy(record.FileName, (data_ + "voice.wav").c_str());
  EXPECT_EQ(printCard_(record), 0);
  EXPECT_FALSE(fs::exists(data_ + "Logs/print2.log"));
  std::strcpy(record.FileName, (data_ + "fax.kxf").c_str());
  EXPECT_EQ(printCard_(record), 0);
  std::ifstream trace(data_ + "Logs/print2.log", std::ios::binary);
  std::stringstream text;
  text << trace.rdbuf();
  EXPECT_EQ(text.str(), "Begin\r\n");
}

TEST_F(CardLibrary, VersionExportsWriteTheTextOverThePath) {
  ASSERT_NE(getFileVersion_, nullptr);
  ASSERT_NE(getProductVersion_, nullptr);
  char buffer[KX_VERSION_TEXT_BYTES + 200];
  std::strcpy(buffer, kxcommon_.path().c_str());
  EXPECT_EQ(getFileVersion_(buffer), -1);
  const std::string file = buffer;
  std::strcpy(buffer, kxcommon_.path().c_str());
  EXPECT_EQ(getProductVersion_(buffer), -1);
  EXPECT_EQ(file, std::string(buffer) + ".0");
  std::strcpy(buffer, "/bin/true");
  EXPECT_EQ(getFileVersion_(buffer), -1);
  EXPECT_STREQ(buffer, "0.0.0.0");
  const std::string missing = folder_ / "missing";
  std::strcpy(buffer, missing.c_str());
  EXPECT_EQ(getFileVersion_(buffer), 0);
  EXPECT_EQ(buffer, missing);
}

}  // namespace
}  // namespace kx
