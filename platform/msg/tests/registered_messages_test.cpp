/*
 * Checks the numbers that RegisterWindowMessage gives to names: equal in every process, different
 * for different names, 0 for unusable names, and unharmed by a broken line in the table file. This
 * process registers names itself and compares its numbers with those a peer prints in its register
 * mode. Both sides work from the same runtime folder, which lasts for the whole test process, so
 * names registered by one test are still there in the next; each test therefore uses names of its
 * own.
 */
#include "platform/msg/tests/msg_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace platform {
namespace {

using namespace msg_test;

// The ids a peer process registered for `names`, in order.
std::vector<uint32_t> RegisteredByPeer(const std::vector<std::string>& names) {
    std::vector<std::string> args{"register"};
    args.insert(args.end(), names.begin(), names.end());
    Peer peer(args);
    std::vector<uint32_t> ids;
    for (size_t i = 0; i < names.size(); ++i) {
        std::string line = peer.ReadLine();
        // "id 12" gives 12. A missing or different line gives 0, which keeps the list as long as
        // `names` and lets the comparison in the test fail.
        ids.push_back(line.rfind("id ", 0) == 0 ? static_cast<uint32_t>(std::stoul(line.substr(3))) : 0);
    }
    EXPECT_EQ(peer.Wait(), 0);
    return ids;
}

TEST(RegisteredMessages, EveryProcessGetsTheSameNumberForAName) {
    const uint32_t closeAll = RegisterWindowMessage("KXCloseAllApplMes");
    std::vector<uint32_t> peer = RegisteredByPeer({"kxcloseallapplmes", "KXFillNewMessageListMes"});
    ASSERT_EQ(peer.size(), 2u);
    EXPECT_EQ(peer[0], closeAll);  // letter case aside
    // The first name was registered here before the peer asked, this one by the peer before this
    // process asks, so sharing is checked in both directions.
    EXPECT_EQ(RegisterWindowMessage("KXFillNewMessageListMes"), peer[1]);
    EXPECT_NE(peer[1], closeAll);
    for (uint32_t id : {closeAll, peer[1]}) {
        EXPECT_GE(id, kFirstRegisteredMessage);
        EXPECT_LE(id, kLastRegisteredMessage);
    }
}

TEST(RegisteredMessages, ProcessesRegisteringAtOnceAgree) {
    std::vector<std::string> names;
    for (int i = 0; i < 30; ++i) names.push_back("KXRace" + std::to_string(i));
    std::vector<std::string> reversed(names.rbegin(), names.rend());
    std::vector<std::unique_ptr<Peer>> peers;
    // All four peers are started before any output is read, so they run at the same time. Odd ones
    // go through the names backwards, so different processes get to be first for different names.
    for (int p = 0; p < 4; ++p) {
        std::vector<std::string> args{"register"};
        const std::vector<std::string>& order = p % 2 ? reversed : names;
        args.insert(args.end(), order.begin(), order.end());
        peers.push_back(std::make_unique<Peer>(args));
    }
    std::vector<std::map<std::string, uint32_t>> seen(peers.size());
    for (size_t p = 0; p < peers.size(); ++p) {
        // Must pick the same order as at the start, because the peer prints bare numbers and only
        // their position ties them to a name.
        const std::vector<std::string>& order = p % 2 ? reversed : names;
        for (const std::string& name : order) {
            std::string line = peers[p]->ReadLine();
            ASSERT_EQ(line.rfind("id ", 0), 0u) << line;
            seen[p][name] = static_cast<uint32_t>(std::stoul(line.substr(3)));
        }
    }
    std::set<uint32_t> distinct;
    for (const std::string& name : names) {
        for (size_t p = 1; p < peers.size(); ++p) EXPECT_EQ(seen[p][name], seen[0][name]) << name;
        EXPECT_EQ(RegisterWindowMessage(name), seen[0][name]);
        // Agreement alone would also hold if all names shared one number; 30 distinct values rule
        // that out.
        distinct.insert(seen[0][name]);
    }
    EXPECT_EQ(distinct.size(), names.size());
}

TEST(RegisteredMessages, NamesThatCannotBeRegisteredGiveZero) {
    // The explicit length 5 keeps the embedded NUL and the x after it. Without it the view would
    // end at "nul", an ordinary name.
    for (std::string_view bad : {std::string_view(""), std::string_view("two\nlines"), std::string_view("nul\0x", 5)}) {
        EXPECT_EQ(RegisterWindowMessage(bad), 0u);
        EXPECT_EQ(LastMessageError(), MessageError::kBadArgument);
    }
    // 255 characters is the longest name accepted.
    EXPECT_EQ(RegisterWindowMessage(std::string(256, 'x')), 0u);
    EXPECT_NE(RegisterWindowMessage(std::string(255, 'x')), 0u);
}

TEST(RegisteredMessages, ADamagedTableLineCostsNoOtherName) {
    // Registering first makes sure the table file and its folder exist before the stream appends
    // to them.
    const uint32_t before = RegisterWindowMessage("KXChangeSelectionsInTree");
    {
        std::ofstream table(gRuntimeFolder.path() + "/movrafax/windows/registered-messages", std::ios::app);
        // With no newline after "c0", whatever is appended next starts in the middle of this
        // broken line.
        table << "zzzz garbage\nc0";  // a line cut short by a crash, without its newline
    }
    std::vector<uint32_t> peer = RegisteredByPeer({"KXChangeSelectionsInTree", "KXCheckFileExist"});
    EXPECT_EQ(peer[0], before);
    // The new name must get a fresh, higher number, even though it is added after the damage.
    EXPECT_GT(peer[1], before);
    EXPECT_EQ(RegisterWindowMessage("KXCheckFileExist"), peer[1]);
}

}  // namespace
}  // namespace platform
