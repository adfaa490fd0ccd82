// The mail-client helpers: what the desktop's mail composer is handed (a stand-in composer first
// in PATH records its arguments), and the Maildir profiles offered.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kxcore32/kxcore32.h"
#include "platform/testing/test_env.h"

namespace {

using platform::testing::ScopedEnv;
using platform::testing::TempFolder;
using namespace std::chrono_literals;

// Every test starts from one temporary folder that holds the composer script, its log and the
// settings. The members are built in declaration order: folder_ comes first because the paths are
// made from it, and the environment variables are set from those paths before SetUp writes the
// files.
class MailClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Records each argument on a line of its own, then ends.
        std::ofstream(composer_) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " << log_
                                 << ".part\nmv " << log_ << ".part " << log_ << "\n";
        // A file made by ofstream has no execute permission, and a PATH search passes over such a
        // file. The stream is a temporary, so the script is already written out and closed here.
        chmod(composer_.c_str(), 0755);
        std::ofstream(registry_) << "[SOFTWARE\\Movra\\MovraFax]\nDataPath=" << folder_.path() << "\n";
    }
    // Waits up to 30 s for the composer's log and returns its lines. The script writes a ".part"
    // file and renames it, so a log that exists is complete. An argument with a line break comes
    // back as two entries. Removing the log makes the next call wait for the next composer run. If
    // none came, the list is empty.
    std::vector<std::string> Handed() {
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (!std::filesystem::exists(log_) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(10ms);
        std::ifstream in(log_);
        std::vector<std::string> args;
        for (std::string line; std::getline(in, line);) args.push_back(line);
        std::filesystem::remove(log_);
        return args;
    }
    void MakeMaildir(const std::string& folder) {
        for (const char* part : {"/cur", "/new", "/tmp"}) std::filesystem::create_directories(folder + part);
    }

    TempFolder folder_;
    std::string composer_ = folder_ / "xdg-email";
    std::string log_ = folder_ / "handed";
    std::string registry_ = folder_ / "registry.ini";
    // The folder stands first so that its xdg-email is found before an installed one. The system
    // folders stay because the script itself needs mv.
    ScopedEnv path_{"PATH", folder_.path() + ":/usr/bin:/bin"};
    ScopedEnv registryFile_{"KX_REGISTRY_FILE", registry_};
    ScopedEnv home_{"HOME", folder_.path()};
};

TEST_F(MailClientTest, MessageReachesTheComposerAsSeparateArgumentsThatNoTextCanTurnIntoACommand) {
    const std::string attachment = folder_ / "fax 1.pdf";
    std::ofstream(attachment) << "%PDF";
    const int32_t pid = SendMailOutlookDialog(0, "boss@example.com?cc=all@example.com", "The Boss",
                                              "Fax from \"Acme\"; $(reboot)", "Page 1 of 2\n`id`", attachment.c_str());
    ASSERT_GT(pid, 0);
    // The "?" and "=" of the address arrive as %3F and %3D, so "cc" stays part of the address. The
    // body takes two entries because of its line break, and the display name is not handed on.
    const std::vector<std::string> expected = {"--utf8",
                                               "--subject",
                                               "Fax from \"Acme\"; $(reboot)",
                                               "--body",
                                               "Page 1 of 2",
                                               "`id`",
                                               "--attach",
                                               attachment,
                                               "mailto:boss@example.com%3Fcc%3Dall@example.com"};
    EXPECT_EQ(Handed(), expected) << "an address cannot add header fields";
}

TEST_F(MailClientTest, AbsentPartsAreLeftOutForTheUserToFillIn) {
    struct Case {
        const char* address;
        const char* subject;
        const char* text;
        const char* attachment;
        std::vector<std::string> handed;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, nullptr, {"--utf8"}},
        {"", "", "", "", {"--utf8"}},
        {"a@b.c", "Hi", nullptr, "", {"--utf8", "--subject", "Hi", "mailto:a@b.c"}},
        {"-x@b.c", nullptr, nullptr, nullptr, {"--utf8", "mailto:-x@b.c"}},
    };
    for (const Case& c : cases) {
        ASSERT_GT(SendMailOutlookDialog(0, c.address, "name", c.subject, c.text, c.attachment), 0);
        EXPECT_EQ(Handed(), c.handed);
    }
    const std::string longSubject(300, 's');
    ASSERT_GT(SendMailOutlookDialog(0, nullptr, nullptr, longSubject.c_str(), nullptr, nullptr), 0);
    const std::vector<std::string> handed = Handed();
    ASSERT_EQ(handed.size(), 3u);
    // Entries 0 and 1 are "--utf8" and "--subject"; entry 2 is the text, cut from 300 to 259
    // characters.
    EXPECT_EQ(handed[2].size(), 259u) << "cut to the request's field";
}

TEST_F(MailClientTest, WithoutAComposerTheRequestFails) {
    // Replaces the fixture's PATH by a folder that does not exist, so neither the script nor an
    // installed composer is found.
    ScopedEnv path("PATH", folder_ / "nothing-here");
    EXPECT_EQ(SendMailOutlookDialog(0, "a@b.c", nullptr, "s", "t", nullptr), -1);
}

TEST_F(MailClientTest, ProfilesAreTheMaildirsOfTheSettings) {
    const std::string chosen = folder_ / "mail/fax", other = folder_ / "mail/office", notMaildir = folder_ / "plain";
    MakeMaildir(chosen);
    MakeMaildir(other);
    MakeMaildir(folder_ / "Maildir");
    std::filesystem::create_directories(notMaildir);
    // Of five candidates three remain: "Plain" lacks the Maildir subfolders, and "Again" repeats
    // the chosen profile, which is listed once although the first entry ends in a slash.
    std::ofstream(folder_ / "movrafax.ini") << "[EMail]\nEMailProfileName=" << chosen << "/\n"
                                            << "[MailProfiles]\nOffice=" << other << "\nPlain=" << notMaildir
                                            << "\nAgain=" << chosen << "\n";
    char names[4 * 256];
    // Each name has 256 bytes. The filling of "x" makes a missing end of string show up in the
    // comparisons.
    std::memset(names, 'x', sizeof names);
    ASSERT_EQ(GetMapiProfiles(4, names), 3);
    EXPECT_STREQ(names, chosen.c_str());
    EXPECT_STREQ(names + 256, other.c_str());
    EXPECT_STREQ(names + 512, (folder_ / "Maildir").c_str());
    EXPECT_EQ(GetMapiProfiles(1, names), 1) << "no more than the room given";
    EXPECT_EQ(GetMapiProfiles(0, names), 0);
}

}  // namespace
