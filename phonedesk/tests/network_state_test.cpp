// The network client's access level from its status record, tick by tick, the network server's
// count of ticks between checks, and a global book's view file.
#include "phonedesk/network_state.h"

#include <gtest/gtest.h>

#include "phonedesk/tests/book_fixture.h"

namespace phonedesk {
namespace {

using namespace testing;

TEST(ClientLink, TheLevelFollowsTheAccessFlagsWhileConnected) {
  EXPECT_EQ(AccessLevelOf(0x1000000 | 0x400000), 3);
  EXPECT_EQ(AccessLevelOf(0x400000), 2);
  EXPECT_EQ(AccessLevelOf(0x0FFFFF), 0);  // neither bit
  struct Step {
    bool connected;
    uint32_t flags;
    int level;
    bool changed, drop;
  } steps[] = {
      {false, 0x1000000, 0, false, false},  // flags count only while connected
      {true, 0x400000, 2, true, false},
      {true, 0x400000, 2, false, false},
      {true, 0x1400000, 3, true, false},
      {true, 0x0800, 0, true, true},        // connected without access
      {true, 0x1000000, 3, true, false},
      {false, 0x1000000, 0, true, true},    // the connection is lost
      {true, 0x1000000, 3, true, false},    // and comes back with the same flags
  };
  TClientLink link;
  for (const Step& s : steps) {
    const TLinkChange change = link.Tick(s.connected, s.flags);
    EXPECT_EQ(link.Level(), s.level) << s.connected << " " << s.flags;
    EXPECT_EQ(change.levelChanged, s.changed) << s.connected << " " << s.flags;
    EXPECT_EQ(change.rebuildTree, s.changed) << s.connected << " " << s.flags;
    EXPECT_EQ(change.dropGlobalLists, s.drop) << s.connected << " " << s.flags;
  }
}

TEST(ServerWatch, ChecksOnEveryThirteenthTickAndStartsOverWhenTold) {
  TServerWatch watch;
  std::string ticks;
  for (int i = 0; i < 26; ++i) ticks += watch.Tick() ? 'x' : '.';
  EXPECT_EQ(ticks, "............x............x");
  for (int i = 0; i < 10; ++i) watch.Tick();
  watch.Restart();
  ticks.clear();
  for (int i = 0; i < 13; ++i) ticks += watch.Tick() ? 'x' : '.';
  EXPECT_EQ(ticks, "............x");
}

TEST(GlobalView, TheViewFileHoldsTheHeaderWithTheGlobalMarkAndNoCheckString) {
  platform::testing::TempFolder folder;
  const std::string book = folder.path() + "/GlobalBooks/Общий.bkx";
  WriteBook(book, Subscribers({{"A"}}));
  TBookHeader header = HeaderWith(kx::MakePasswordCheck("pw"));
  header.ColumnWidths[2] = 222;
  EXPECT_FALSE(ReadGlobalView(book, header));
  ASSERT_TRUE(SaveGlobalView(book, header, nullptr));
  TBookHeader view {};
  ASSERT_TRUE(ReadGlobalView(book, view));
  EXPECT_EQ(fs::path(GlobalViewFile(book)).filename().string(), "Общий.cfg");
  EXPECT_EQ(view.ColumnWidths[2], 222);
  EXPECT_EQ(KX_TEXT(view.GlobalMark), "GLOBAL");
  EXPECT_EQ(view.PasswordCheck[0], 0);
  EXPECT_EQ(RecordsIn(book), 2);  // the book itself is not touched
  EXPECT_GT(BookStamp(book), 0);
  EXPECT_EQ(BookStamp(folder.path() + "/none.bkx"), -1);
}

}  // namespace
}  // namespace phonedesk
