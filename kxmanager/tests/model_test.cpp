// The manager's plain rules: the command line, the message list's filter and order, the folder
// tree of the settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "client/common/ini_file.h"
#include "client/common/lang_unit.h"
#include "kxmanager/command_line.h"
#include "kxmanager/folder_tree.h"
#include "kxmanager/message_list.h"
#include "platform/lock/write_mark.h"
#include "platform/testing/test_env.h"

namespace kxmanager {
namespace {

namespace fs = std::filesystem;

// Stands in for the file-existence check that ParseCommandLine takes as its second argument.
// Denying every path keeps the table below independent of the disk and forces quoted names through
// the quote rules.
bool NoFile(const std::string&) { return false; }

TEST(ManagerCommandLine, SwitchesQuotesAndCallerWindowFollowTheirRules) {
  struct Case {
    std::vector<std::string> arguments;
    std::string file;
    int32_t page;
    bool viewOnly, stamp, edit, play;
    uint32_t caller;
  };
  // A number after the name is the caller window and the next one the page: "1234", "3" gives
  // caller 1234 and page 3, while "x" in the page position leaves page 1. After "/t" the number is
  // the page, so the caller stays 0. The last row has no closing quote: the arguments are still
  // joined with a space, but the opening quote stays in the name.
  const Case cases[] = {
      {{}, "", 1, false, false, false, false, 0},
      {{"/d/a.kxf"}, "/d/a.kxf", 1, false, false, false, false, 0},
      {{"/d/a.kxf", "/v"}, "/d/a.kxf", 1, true, false, false, false, 0},
      {{"/d/a.kxf", "1234"}, "/d/a.kxf", 1, false, false, false, false, 1234},
      {{"/d/a.kxf", "1234", "3"}, "/d/a.kxf", 3, false, false, false, false, 1234},
      {{"/d/a.kxf", "1234", "x"}, "/d/a.kxf", 1, false, false, false, false, 1234},
      {{"/d/a.kxf", "/t", "2", "/d/s.bmp"}, "/d/a.kxf", 2, false, true, false, false, 0},
      {{"/d/a.kxf", "/e"}, "/d/a.kxf", 1, false, false, true, false, 0},
      // "/s" plays a voice file and closes; CallerWindow stays 0 then.
      {{"/d/m.wav", "/s"}, "/d/m.wav", 1, false, false, false, true, 0},
      {{"/d/m.WAV", "1234", "/s"}, "/d/m.WAV", 1, false, false, false, true, 0},
      {{"/d/a.kxf", "/s"}, "/d/a.kxf", 1, false, false, false, false, 0},
      // A name in quotes spread over arguments; the switch is the argument after it.
      {{"'/My Faxes/a.kxf'", "/v"}, "/My Faxes/a.kxf", 1, true, false, false, false, 0},
      {{"'/My", "Faxes/a.kxf'", "/v"}, "/My Faxes/a.kxf", 1, true, false, false, false, 0},
      {{"\"/My", "Faxes/a.kxf\"", "77"}, "/My Faxes/a.kxf", 1, false, false, false, false, 77},
      {{"'/My", "Faxes/a.kxf"}, "'/My Faxes/a.kxf", 1, false, false, false, false, 0},
  };
  for (const Case& c : cases) {
    const TStartArguments start = ParseCommandLine(c.arguments, NoFile);
    std::string text;
    // The brackets keep the argument borders visible in a failure message; without them a name
    // split over two arguments would look like one holding a space.
    for (const std::string& a : c.arguments) text += "[" + a + "]";
    EXPECT_EQ(start.file, c.file) << text;
    EXPECT_EQ(start.page, c.page) << text;
    EXPECT_EQ(start.viewOnlyStart, c.viewOnly) << text;
    EXPECT_EQ(start.stampStart, c.stamp) << text;
    EXPECT_EQ(start.editStart, c.edit) << text;
    EXPECT_EQ(start.playOnStart, c.play) << text;
    // Compared with the same column as playOnStart, because the two flags must change together:
    // "/s" sets both for a voice file and neither for a.kxf.
    EXPECT_EQ(start.closeAfterPlay, c.play) << text;
    EXPECT_EQ(start.callerWindow, c.caller) << text;
  }
  EXPECT_EQ(ParseCommandLine({"/d/a.kxf", "/t", "2", "/d/s.bmp"}, NoFile).stampFile, "/d/s.bmp");
}

TEST(ManagerCommandLine, AnExistingFileWhoseNameBeginsWithAQuoteIsTakenWhole) {
  // The predicate knows just this one name. Existence has to be tested before the quote rules, or
  // the unclosed quote would pull "/v" into the name and the switch would be lost.
  const TStartArguments start =
      ParseCommandLine({"'odd.kxf", "/v"}, [](const std::string& path) { return path == "'odd.kxf"; });
  EXPECT_EQ(start.file, "'odd.kxf");
  EXPECT_TRUE(start.viewOnlyStart);
}

TEST(MessageListFilter, TheRealExtensionDecidesNotASubstringOfTheMask) {
  struct Case {
    const char* name;
    std::string mask;
    bool listed;
  };
  // The rows sit on the borders of the rule: no extension ("c"), a mere beginning of one ("d.t"),
  // two extensions where the last counts ("e.tif.wav" is voice, not fax), another letter case
  // ("a.TIF"), and a name that is nothing but an extension (".tif").
  const Case cases[] = {
      {"a.TIF", FilterMask(fkFax), true},      {"b.wav", FilterMask(fkFax), false},
      {"c", FilterMask(fkFax), false},         {"d.t", FilterMask(fkFax), false},
      {"e.tif.wav", FilterMask(fkFax), false}, {"e.tif.wav", FilterMask(fkVoice), true},
      {"f.pdf", FilterMask(fkPdf), true},      {"g.kxc", FilterMask(fkCoverPages), true},
      {"h.kxf", FilterMask(fkCoverPages), false}, {"i.mix", FilterMask(fkAllMessages), true},
      {"j.bmp", FilterMask(fkStamps), true},   {".tif", FilterMask(fkFax), true},
  };
  for (const Case& c : cases) EXPECT_EQ(MaskMatches(c.mask, c.name), c.listed) << c.name << " in " << c.mask;
  // An unknown kind falls back to the fax mask, so a bad number still gives a usable filter.
  EXPECT_EQ(FilterMask(42), std::string(kFaxFileMask));
  EXPECT_EQ(FilterBoxKinds(false), (std::vector<int32_t>{fkFax, fkVoice, fkCoverPages, fkPdf, fkAllMessages}));
  EXPECT_EQ(FilterBoxKinds(true), (std::vector<int32_t>{fkStamps}));
  EXPECT_EQ(FilterKindForExtension("x.KXF"), fkFax);
  EXPECT_EQ(FilterKindForExtension("x.mix"), fkVoice);
  // Stamps are missing from the ordinary filter box, so a .bmp selects the kind that covers all
  // messages instead of one the box could not show.
  EXPECT_EQ(FilterKindForExtension("x.bmp"), fkAllMessages);
}

TEST(MessageListFilter, FileKindIsTheRealExtension) {
  EXPECT_EQ(FileKindOf("x.tif.wav"), 6);
  // The dot in the folder name must not count: the kind comes from note.kxf, not from "/box.tif".
  // A name without an extension gives -1.
  EXPECT_EQ(FileKindOf("/box.tif/note.kxf"), 1);
  EXPECT_EQ(FileKindOf("report"), -1);
  EXPECT_EQ(FileKindOf("A.PDF"), 8);
  EXPECT_EQ(FileKindOf("s.bmp"), 5);
}

TEST(MessageListing, ListsTheMaskedFilesWithTheirDetailsAndLeavesOutOneBeingWritten) {
  platform::testing::TempFolder folder;
  auto write = [&](const std::string& name, size_t bytes) {
    std::ofstream(folder / name, std::ios::binary) << std::string(bytes, 'x');
  };
  // The sizes sit on the borders of the KB text: 0 and 1023 bytes both show as 1KB, 2048 bytes as
  // 2KB. An empty file is therefore not shown as 0KB.
  write("a.TIF", 0);
  write("b.wav", 10);
  write("c", 10);
  write("d.kxf", 1023);
  write("e.tif", 2048);
  write("f0000001.tif", 5000);
  // A folder whose name fits the mask; it must stay out of the list both before and after the mark
  // is released.
  fs::create_directory(folder / "sub.tif");
  // Marks f0000001.tif as still being written. While the mark is held the file is left out
  // although its name fits the mask, so a half-received fax cannot be opened from the list.
  platform::FileWriteMark arriving;
  ASSERT_TRUE(arriving.Hold(folder / "f0000001.tif"));

  std::vector<TShellItem> items = EnumerateFolder(folder.path(), FilterMask(fkFax));
  // Sorted by name, ascending, so that the indexes used in the size checks below are fixed
  // whatever order the folder was read in.
  SortShellItems(items, 0, 1);
  std::vector<std::string> names;
  for (const TShellItem& item : items) names.push_back(item.FileName);
  EXPECT_EQ(names, (std::vector<std::string>{"a.TIF", "d.kxf", "e.tif"}));
  EXPECT_EQ(SizeText(items[0]), "1KB");
  EXPECT_EQ(SizeText(items[1]), "1KB");
  EXPECT_EQ(SizeText(items[2]), "2KB");
  EXPECT_EQ(items[0].TypeName, ".TIF");

  arriving.Release();
  // Four are the three names above plus the released file; sub.tif is still not among them.
  EXPECT_EQ(EnumerateFolder(folder.path(), FilterMask(fkFax)).size(), 4u) << "a finished fax is listed";
}

TEST(MessageListing, SortsByNameByteWiseByTypeSizeAndTimeInEitherDirection) {
  std::vector<TShellItem> items(3);
  items[0].FileName = "a.kxf", items[0].TypeName = ".kxf", items[0].SizeKB = 5, items[0].Modified = 300;
  items[1].FileName = "B.kxf", items[1].TypeName = ".kxf", items[1].SizeKB = 1, items[1].Modified = 100;
  items[2].FileName = "c.tif", items[2].TypeName = ".tif", items[2].SizeKB = 3, items[2].Modified = 200;
  // Sorts a fresh copy on every call, so no result depends on the order left by an earlier one,
  // and returns the first letters: "Bac" means B.kxf, a.kxf, c.tif.
  auto order = [&](int type, int direction) {
    std::vector<TShellItem> sorted = items;
    SortShellItems(sorted, type, direction);
    std::string text;
    for (const TShellItem& item : sorted) text += item.FileName.substr(0, 1);
    return text;
  };
  // Byte order puts capital B (0x42) before small a (0x61). An order that ignores case would give
  // "aBc".
  EXPECT_EQ(order(0, 1), "Bac");
  EXPECT_EQ(order(0, -1), "caB");
  // Column 1 is the size (1, 3, 5 KB) and column 2 the time (300, 200, 100 when descending).
  EXPECT_EQ(order(1, 1), "Bca");
  EXPECT_EQ(order(2, -1), "acB");
  // Column 3 is the type. The two .kxf files tie there, so just the leading .tif is checked and
  // their mutual order is left open.
  EXPECT_EQ(order(3, -1).substr(0, 1), "c");
  // An unknown column makes two different items compare as equal, so it puts nothing in front of
  // anything else.
  EXPECT_EQ(CompareShellItems(items[0], items[1], 9, 1), 0);
  // The search ignores case although the sort does not. The result is an index into the list as it
  // stands, here the unsorted one.
  EXPECT_EQ(FindShellItem(items, "b.KXF"), 1);
}

class FolderTreeTest : public ::testing::Test {
 protected:
  FolderTreeTest() { kx::InitLanguage(settings, folder.path() + "/"); }
  platform::testing::TempFolder folder;
  // Must stay declared after folder: members are built in declaration order and the path of the
  // INI file is taken from folder. The constructor body, which reads the settings for the
  // language, runs after both.
  kx::TIniFile settings{folder / "movrafax.ini"};
  TTreeSettings Tree(int lines) {
    TTreeSettings tree;
    tree.DataFolder = folder.path() + "/";
    tree.LineCount = lines;
    return tree;
  }
  static std::vector<std::string> Texts(const std::vector<TFolderNode>& nodes) {
    std::vector<std::string> texts;
    for (const TFolderNode& node : nodes) texts.push_back(node.Text);
    return texts;
  }
};

TEST_F(FolderTreeTest, HoldsTheLocalFoldersInOrderWithTheirFolders) {
  settings.WriteString("Receive2", "RecPath", "/srv/fax/line2");
  settings.WriteString("LineName", "2", "Офис");
  settings.WriteString("Folders", "User1", "Zeta");
  settings.WriteString("Folders", "Folder1", "/srv/zeta");
  settings.WriteString("Folders", "User2", "alpha");
  settings.WriteString("Folders", "Folder2", "/srv/alpha/");
  settings.WriteString("Folders", "User3", "no folder");
  // User4 does not exist, so reading stops there and User5 is not listed. User3 has a name but no
  // folder, which skips that entry without ending the reading.
  settings.WriteString("Folders", "User5", "after the gap");
  settings.WriteString("Folders", "Folder5", "/srv/gap");
  fs::create_directory(folder / "Stamps");

  const std::vector<TFolderNode> nodes = BuildFolderTree(settings, Tree(2));
  EXPECT_EQ(Texts(nodes), (std::vector<std::string>{"Папки", "Входящие (Линия 1)", "Входящие (Офис)", "Исходящие",
                                                    "Служебные", "Шаблоны титульных листов", "Печати",
                                                    "Пользовательские", "alpha", "Zeta", "Добавить"}));
  const std::string data = folder.path() + "/";
  EXPECT_EQ(nodes[1].Info.Folder, data + "In/");
  EXPECT_EQ(nodes[2].Info.Folder, "/srv/fax/line2/");
  EXPECT_EQ(nodes[3].Info.Folder, data + "Out/");
  EXPECT_EQ(nodes[6].Info.Kind, NodeStamps);
  EXPECT_EQ(nodes[8].Info.Kind, NodeUserFolder);
  // User folders are sorted by name for display, ignoring case, but the node keeps the number of
  // its INI keys: alpha comes first and is still User2. Deletion works by that number, not by the
  // position in the tree.
  EXPECT_EQ(nodes[8].Info.FolderNumber, 2);
  EXPECT_EQ(nodes[9].Info.Folder, "/srv/zeta/");
  EXPECT_EQ(nodes[10].Info.Kind, NodeAdd);
  EXPECT_EQ(nodes[8].Parent, 7);
  // The search ignores case and a missing closing slash; the stored folder is "/srv/fax/line2/".
  EXPECT_EQ(FindFolderNode(nodes, "/SRV/FAX/LINE2"), 2);
  EXPECT_EQ(FindFolderNode(nodes, "/nowhere/"), -1);
}

TEST_F(FolderTreeTest, OneIncomingNodeWhenCollapsedAndNoStampsWithoutTheirFolder) {
  settings.WriteString("View", "CollapseIn", "1");
  // Three lines would give three incoming nodes; CollapseIn turns them into one without a line
  // name. No Stamps folder was created here, so the stamps node is absent too.
  const std::vector<TFolderNode> nodes = BuildFolderTree(settings, Tree(3));
  EXPECT_EQ(Texts(nodes), (std::vector<std::string>{"Папки", "Входящие", "Исходящие", "Служебные",
                                                    "Шаблоны титульных листов", "Пользовательские", "Добавить"}));
}

TEST_F(FolderTreeTest, UserFoldersAreAddedAfterTheLastKeyAndRemovedWithTheOthersMovingDown) {
  settings.WriteString("Folders", "User1", "one");
  settings.WriteString("Folders", "Folder1", "/srv/one/");
  settings.WriteString("Folders", "User2", "no folder");  // skipped when listed, kept as it is
  settings.WriteString("Folders", "User3", "three");
  settings.WriteString("Folders", "Folder3", "/srv/three/");
  // The new number follows the last User key in use, not the number of listed folders: two are
  // listed but three keys exist, so 4 is taken. Counting the listed ones would overwrite User3.
  // The name is the last part of the path.
  const TUserFolder added = AddUserFolder(settings, "/srv/Новая папка");
  EXPECT_EQ(added.Number, 4) << "a kept folder's keys were taken";
  EXPECT_EQ(added.Name, "Новая папка");
  EXPECT_EQ(settings.ReadString("Folders", "Folder4", ""), "/srv/Новая папка/");
  EXPECT_EQ(settings.ReadString("Folders", "User3", ""), "three");
  // The root has no last part to serve as a name, so the path itself becomes the name. This entry
  // takes number 5.
  EXPECT_EQ(AddUserFolder(settings, "/").Name, "/");

  // Removing number 1 moves the keys 2..5 down to 1..4. The entry without a folder moves as well,
  // to User1, and is again skipped when listed, so the three listed folders have the numbers 2, 3
  // and 4.
  ASSERT_TRUE(DeleteUserFolder(settings, 1));
  const std::vector<TUserFolder> left = LoadUserFolders(settings, false);
  ASSERT_EQ(left.size(), 3u);
  EXPECT_EQ(left[0].Name, "three");
  EXPECT_EQ(left[0].Number, 2);
  EXPECT_EQ(left[1].Name, "Новая папка");
  EXPECT_EQ(left[1].Number, 3);
  EXPECT_EQ(settings.ReadString("Folders", "User1", ""), "no folder");
  // The keys left over at the old end must go, otherwise the last folder would be listed twice, as
  // 4 and as 5.
  EXPECT_FALSE(settings.ValueExists("Folders", "User5"));
  EXPECT_FALSE(settings.ValueExists("Folders", "Folder5"));
  EXPECT_FALSE(DeleteUserFolder(settings, 9));
}

TEST(FolderTreeSelection, ContainersNeverAndTheAddNodeOnlyWithoutADrag) {
  struct Case {
    int32_t kind;
    bool server, drag, allowed;
  };
  // The columns are kind, server, drag and the expected answer. A group can be selected just as
  // the target of a drag, the add node just outside one, and a server user when the server flag is
  // set; a container is refused even with both flags on.
  const Case cases[] = {
      {NodeContainer, false, false, false}, {NodeContainer, true, true, false}, {NodeFolder, false, false, true},
      {NodeUserFolder, false, false, true}, {NodeStamps, false, false, true},   {NodeAdd, false, false, true},
      {NodeAdd, false, true, false},        {NodeGroup, false, false, false},   {NodeGroup, false, true, true},
      {NodeServerUser, false, false, false}, {NodeServerUser, true, false, true},
  };
  for (const Case& c : cases) {
    TTreeNodeInfo info;
    info.Kind = c.kind;
    EXPECT_EQ(AllowChangeSelection(info, c.server, c.drag), c.allowed) << c.kind << c.server << c.drag;
  }
}

}  // namespace
}  // namespace kxmanager
