// The book tree as data: its nodes for a data folder, the name a new book gets, and the book a
// list shows when the one it showed goes.
#include "phonedesk/book_tree.h"

#include <gtest/gtest.h>

#include "phonedesk/tests/book_fixture.h"

namespace phonedesk {
namespace {

using namespace testing;

class BookTree : public ::testing::Test {
 protected:
  BookTree() {
    inputs_.folders = BookFoldersOf(top_.path() + "/");
    fs::create_directories(inputs_.folders.serviceBooks);
  }
  // Builds the tree anew from the disk and inputs_ on each call, so a test can change a setting or
  // a file and compare again. One dash stands for each level.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const TTreeNode& node : BuildBookTreeNodes(inputs_))
      texts.push_back(std::string(static_cast<size_t>(node.level), '-') + node.text + (node.locked ? " [lock]" : ""));
    return texts;
  }
  platform::testing::TempFolder top_;
  TTreeInputs inputs_;
};

// The one-touch list appears without a count, while the other lists show their records less the
// header. The red list is on disk from the start but appears only once useRedList is set. A
// network client loses the special group, which moves the first local book up to position 1.
TEST_F(BookTree, ShowsTheSpecialListsThatExistTheLocalBooksWithCountsAndLocks) {
  const TBookFolders& f = inputs_.folders;
  WriteBook(f.oneTouch, std::vector<TAbonRecord>(8, RecordOf({})));
  WriteBook(f.blackList, Subscribers({{"Spam"}, {"Spam2"}}));
  WriteBook(f.whiteList, {});
  WriteBook(f.redList, Subscribers({{"Red"}}));
  WriteBook(f.books + "Клиенты.bkx", Subscribers({{"A"}, {"B"}, {"C"}}));
  WriteBook(f.books + "Личный.bkx", Subscribers({{"A"}}), HeaderWith(kx::MakePasswordCheck("pw")));
  WriteBook(f.books + "$temp$.bkx", Subscribers({{"A"}}));
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Справочники", "-Специальные", "--Быстрый набор", "--Черный список (2)",
                                                "--Белый список (0)", "-Клиенты (3)", "-Личный (1) [lock]",
                                                "-Создать новый"}));
  inputs_.useRedList = true;
  EXPECT_EQ(Texts()[5], "--Красный список (1)");
  inputs_.networkClient = true;
  EXPECT_EQ(Texts()[1], "-Клиенты (3)");
}

// Network mode alone does not show the global books; globalGroup has to be set as well, and the
// local books then move one level down into a group of their own.
TEST_F(BookTree, GlobalBooksGoUnderTheirGroupBeforeTheLocalOnes) {
  const TBookFolders& f = inputs_.folders;
  WriteBook(f.globalBooks + "Общий.bkx", Subscribers({{"A"}, {"B"}}));
  WriteBook(f.books + "Клиенты.bkx", Subscribers({{"A"}}));
  inputs_.networkMode = true;
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Справочники", "-Специальные", "-Клиенты (1)", "-Создать новый"}));
  inputs_.globalGroup = true;
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Справочники", "-Специальные", "-Общие", "--Общий (2)", "-Персональные",
                                                "--Клиенты (1)", "-Создать новый"}));
  const std::vector<TTreeNode> nodes = BuildBookTreeNodes(inputs_);
  EXPECT_EQ(nodes[3].data.IsGlobal, 1);
  EXPECT_EQ(nodes[5].data.IsGlobal, 0);
  EXPECT_FALSE(nodes[2].hasData);  // groups cannot be chosen
  // Only groups and the root stand before node 3, so the search turns to the nodes after it,
  // passes the group at 4 and takes the local book at 5.
  EXPECT_EQ(NeighbourBook(nodes, 3, f), f.books + "Клиенты.bkx");
}

// The free number is found from the index and not from the disk, as no book is written here.
// Number 1 is taken by a local book and 2 by a global one, which leaves 3.
TEST_F(BookTree, NewBookTakesTheFirstFreeNumberAcrossLocalAndGlobalBooks) {
  const TBookFolders& f = inputs_.folders;
  const std::vector<std::string> index = {"Справочники", f.books + "Справочник 1.bkx", f.globalBooks + "Справочник 2.bkx", "new"};
  EXPECT_EQ(ProposeNewBookName(index, f, "Справочник"), "Справочник 3");
  EXPECT_EQ(ProposeNewBookName({"Справочники"}, f, "Справочник"), "Справочник 1");
}

// For a.bkx the one-touch list stands earlier in the tree, yet b.bkx is chosen: a service list
// does not count as a neighbour and serves only when no other book is left.
TEST_F(BookTree, ADeletedBooksListShowsTheBookBeforeItElseAfterItElseTheOneTouchList) {
  const TBookFolders& f = inputs_.folders;
  WriteBook(f.oneTouch, {});
  WriteBook(f.books + "a.bkx", {});
  WriteBook(f.books + "b.bkx", {});
  WriteBook(f.books + "c.bkx", {});
  const std::vector<TTreeNode> nodes = BuildBookTreeNodes(inputs_);
  const std::vector<std::string> index = TreeIndexList(nodes);
  EXPECT_EQ(NeighbourBook(nodes, FindTreeIndex(index, f.books + "b.bkx"), f), f.books + "a.bkx");
  EXPECT_EQ(NeighbourBook(nodes, FindTreeIndex(index, f.books + "a.bkx"), f), f.books + "b.bkx");
  fs::remove(f.books + "b.bkx");
  fs::remove(f.books + "c.bkx");
  // The nodes are a snapshot, so the tree has to be built again after the files are removed, and
  // the position looked up in the new one.
  const std::vector<TTreeNode> alone = BuildBookTreeNodes(inputs_);
  EXPECT_EQ(NeighbourBook(alone, FindTreeIndex(TreeIndexList(alone), f.books + "a.bkx"), f), f.oneTouch);
}

}  // namespace
}  // namespace phonedesk
