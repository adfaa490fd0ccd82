/*
 * Drives one list of command line files from the moment it is taken to the joined result, with
 * recording lambdas in place of the real print and join steps. Walk stops with an empty string
 * while a printed file is awaited, TakeConvertedFile hands in its fax document, and the next Walk
 * goes on from there. The last Walk joins everything and returns the path of the new file.
 */
#include "movrafax/collected_files.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/testing/test_env.h"

namespace movrafax {
namespace {

// A fax document the message-file test accepts: a .kxf by its name.
class CollectedFiles : public ::testing::Test {
 protected:
  // One byte is enough, since the print and join steps here don't read the files.
  std::string Make(const std::string& name) {
    std::ofstream(folder / name) << "x";
    return folder / name;
  }
  platform::testing::TempFolder folder;
  std::vector<std::string> printed;
  std::vector<std::string> joined;
  std::string joinedInto;
  TCommandLineFiles list;
  TCommandLineFiles::TPrintStep Print(TPrintFileResult result) {
    return [this, result](const std::string& file) {
      printed.push_back(file);
      return result;
    };
  }
  TCommandLineFiles::TJoinStep Join() {
    return [this](const std::string& document, const std::vector<std::string>& files) {
      joinedInto = document;
      joined = files;
      return true;
    };
  }
};

TEST_F(CollectedFiles, OnlyListsOfFilesAreCollected) {
  EXPECT_FALSE(list.TakeCommandLineFiles({Make("a.kxf")})) << "one file is an ordinary start";
  EXPECT_FALSE(list.TakeCommandLineFiles({"2", Make("b.kxf")})) << "a print job that came back";
  EXPECT_FALSE(list.TakeCommandLineFiles({"/S2", Make("b.kxf")}));
  // Neither the "%1" in front, nor the switch, nor c.kxf behind it gets into the list.
  EXPECT_TRUE(list.TakeCommandLineFiles({"%1", Make("a.kxf"), Make("b.kxf"), "/S2", Make("c.kxf")}));
  EXPECT_EQ(list.Files(), (std::vector<std::string>{folder / "a.kxf", folder / "b.kxf"}));
}

TEST_F(CollectedFiles, PrintedFilesAreReplacedByTheirFaxDocumentsAndAllAreJoined) {
  const std::string letter = Make("letter.odt"), fax = Make("fax.kxf"), memo = Make("memo.txt");
  ASSERT_TRUE(list.TakeCommandLineFiles({letter, fax, memo}));
  // With mix_1.tif already taken, the joined file has to get the next free number, mix_2.tif.
  Make("mix_1.tif");
  EXPECT_EQ(list.Walk(Print(TPrintFileResult::Printing), Join(), folder.path() + "/"), "");
  EXPECT_EQ(printed, std::vector<std::string>{letter});
  EXPECT_EQ(list.Walk(Print(TPrintFileResult::Printing), Join(), folder.path() + "/"), "") << "waits for the job";
  EXPECT_FALSE(list.TakeCommandLineFiles({"2", folder / "x.tif"}));
  ASSERT_TRUE(list.TakeConvertedFile(folder / "letter.tif"));
  EXPECT_FALSE(list.TakeConvertedFile(folder / "other.tif")) << "nothing else waits";
  EXPECT_EQ(list.Walk(Print(TPrintFileResult::Printing), Join(), folder.path() + "/"), "");
  EXPECT_EQ(printed, (std::vector<std::string>{letter, memo}));
  ASSERT_TRUE(list.TakeConvertedFile(folder / "memo.tif"));
  EXPECT_EQ(list.Walk(Print(TPrintFileResult::Printing), Join(), folder.path() + "/"), folder / "mix_2.tif");
  // The joined order is that of the command line: fax.kxf keeps its middle place although it was
  // never printed.
  EXPECT_EQ(joined, (std::vector<std::string>{folder / "letter.tif", fax, folder / "memo.tif"}));
  EXPECT_FALSE(list.Collecting());
}

TEST_F(CollectedFiles, AFileThatCannotBePrintedLeavesTheList) {
  const std::string broken = Make("broken.odt"), fax = Make("fax.kxf"), second = Make("second.kxf");
  ASSERT_TRUE(list.TakeCommandLineFiles({broken, fax, second}));
  // A failed print leaves nothing to wait for, so a single Walk drops broken.odt and joins the
  // other two.
  EXPECT_EQ(list.Walk(Print(TPrintFileResult::Failed), Join(), folder.path() + "/"), folder / "mix_1.tif");
  EXPECT_EQ(joined, (std::vector<std::string>{fax, second}));
}

}  // namespace
}  // namespace movrafax
