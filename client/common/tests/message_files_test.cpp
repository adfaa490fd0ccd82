#include "client/common/message_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "client/common/ini_file.h"
#include "client/common/tests/lang_test_support.h"

namespace kx {
namespace {

// A document reader that knows "good" files: 3 pages, attributes 0x40.
int32_t FakeGetFaxInfo(const char* path) {
  return std::strstr(path, "good") ? static_cast<int32_t>((0x43u << 16) | 1728u) : -1;
}

int32_t FakeGetDescription(const char* path, char* out) {
  std::strcpy(out, std::strstr(path, "good") ? "Счёт 12" : "");
  return 0;
}

class MessageFiles : public ::testing::Test {
 protected:
  MessageFiles() { DocumentExports = {FakeGetDescription, FakeGetFaxInfo}; }
  ~MessageFiles() override { DocumentExports = {}; }
  testing::LangFolder folder_;
};

TEST_F(MessageFiles, MessageKindsByTheirNamesAndTheDocumentReader) {
  struct Case {
    const char* name;
    bool message;
  } cases[] = {
      {"/in/voice.WAV", true},   {"/in/list.mix", true},   {"/s/answer.kxa", true},
      {"/in/good.tif", true},    {"/in/bad.tif", false},   {"/in/good.pdf", true},
      {"/in/report.tif.txt", false},                       // ".tif" decides, and the reader says no
      {"/in/good.tif.txt", true}, {"/in/notes.txt", false}, {"/in/picture.png", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsMessageFile(c.name), c.message) << c.name;
  DocumentExports = {};
  EXPECT_FALSE(IsMessageFile("/in/good.tif"));
  EXPECT_TRUE(IsMessageFile("/in/good.kxf"));
}

TEST_F(MessageFiles, PageCountsAndDescriptions) {
  uint16_t info = 0;
  EXPECT_TRUE(GetFaxPageCountEx("good.kxf", info));
  EXPECT_EQ(info, 0x43);
  EXPECT_EQ(GetFaxPageCount("good.kxf"), 0x43);
  EXPECT_EQ(GetFaxPageCount("bad.kxf"), 0);
  std::string good = folder_.path() + "good.kxf";
  std::ofstream(good) << "x";
  EXPECT_EQ(GetFileDescription(good), "Счёт 12");
  EXPECT_EQ(GetFileDescription(folder_.path() + "missing good.kxf"), "");
}

TEST_F(MessageFiles, TextFilesAreSendableOnlyAsSpeech) {
  TIniFile settings(folder_.path() + "movrafax.ini");
  EXPECT_FALSE(IsSendableFile("/t/a.txt", &settings));
  settings.WriteInteger("TTS1", "Options", 2);
  settings.WriteBool("TTS1", "UseTTS4TestFiles", true);
  EXPECT_TRUE(IsSendableFile("/t/a.txt", &settings));
  EXPECT_TRUE(IsSendableFile("/t/a.wav", nullptr));
}

}  // namespace
}  // namespace kx
