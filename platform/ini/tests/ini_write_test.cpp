#include "platform/ini/ini.h"

#include "platform/lock/file_lock.h"
#include "platform/testing/test_env.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace platform {
namespace {

class IniWriteTest : public ::testing::Test {
protected:
    testing::TempFolder folder_;
    std::string path_ = folder_ / "movrafax.ini";
    IniFile file_{path_};

    void Store(const std::string& text) {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out << text;
    }
    std::string Bytes() const {
        std::ifstream in(path_, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

struct EditCase {
    const char* what;
    std::string before;
    std::function<void(IniEditor&)> edit;
    std::string after;
};

TEST_F(IniWriteTest, EditsKeepEveryLineTheyDoNotTouch) {
    const EditCase cases[] = {
        {"new file", "", [](IniEditor& e) { e.WriteString("Receive1", "AutoReceive", "1"); },
         "[Receive1]\nAutoReceive=1\n"},
        {"value replaced in place, key keeps its spelling", "; settings\n[Receive1]\n  autoreceive = 0 \nRings=3\n",
         [](IniEditor& e) { e.WriteString("RECEIVE1", "AutoReceive", "1"); },
         "; settings\n[Receive1]\nautoreceive=1\nRings=3\n"},
        {"new key after the section's last key", "[A]\nk=1\n\n[B]\nj=2\n",
         [](IniEditor& e) { e.WriteString("A", "n", "x"); }, "[A]\nk=1\nn=x\n\n[B]\nj=2\n"},
        {"new key into an empty section", "[A]\n[B]\n", [](IniEditor& e) { e.WriteString("A", "n", "x"); },
         "[A]\nn=x\n[B]\n"},
        {"new section after a blank line", "[A]\nk=1", [](IniEditor& e) { e.WriteString("B", "n", "x"); },
         "[A]\nk=1\n\n[B]\nn=x\n"},
        {"CR LF file stays CR LF", "[A]\r\nk=1\r\n", [](IniEditor& e) { e.WriteString("A", "n", "x"); },
         "[A]\r\nk=1\r\nn=x\r\n"},
        {"only the first of duplicate keys changes", "[A]\nk=1\nk=2\n",
         [](IniEditor& e) { e.WriteString("A", "K", "3"); }, "[A]\nk=3\nk=2\n"},
        {"only the first of duplicate sections changes", "[A]\nk=1\n[a]\nk=2\n",
         [](IniEditor& e) { e.WriteString("a", "k", "3"); }, "[A]\nk=3\n[a]\nk=2\n"},
        {"key deleted", "[A]\nk=1\nj=2\n", [](IniEditor& e) { e.DeleteKey("a", "K"); }, "[A]\nj=2\n"},
        {"section deleted with its lines", "[A]\nk=1\n\n[B]\nj=2\n", [](IniEditor& e) { e.DeleteSection("a"); },
         "[B]\nj=2\n"},
        {"last section deleted with the blank before it", "[A]\nk=1\n\n[B]\nj=2\n",
         [](IniEditor& e) { e.DeleteSection("B"); }, "[A]\nk=1\n"},
        {"several changes at once", "[A]\nk=1\n",
         [](IniEditor& e) {
             e.WriteString("A", "k", "2");
             e.WriteString("A", "j", std::to_string(e.ReadInt("A", "k", 0) + 1));
             e.DeleteKey("A", "missing");
         },
         "[A]\nk=2\nj=3\n"},
        {"value written verbatim", "", [](IniEditor& e) { e.WriteString("A", "k", " \"q\" "); }, "[A]\nk= \"q\" \n"},
    };
    for (const EditCase& c : cases) {
        Store(c.before);
        if (c.before.empty()) std::filesystem::remove(path_);
        ASSERT_TRUE(file_.Update(c.edit)) << c.what;
        EXPECT_EQ(Bytes(), c.after) << c.what;
    }
}

TEST_F(IniWriteTest, WrittenValuesReadBackThroughTheSameFile) {
    ASSERT_TRUE(file_.WriteString("Voice1", "AnswRepl", "привет.wav"));
    ASSERT_TRUE(file_.WriteString("voice1", "ANSWERMODE", "5"));
    EXPECT_EQ(file_.ReadString("VOICE1", "answrepl", ""), "привет.wav");
    EXPECT_EQ(file_.ReadInt("Voice1", "AnswerMode", 0), 5);
    ASSERT_TRUE(file_.DeleteKey("Voice1", "AnswRepl"));
    EXPECT_EQ(file_.ReadString("Voice1", "AnswRepl", "none"), "none");
    ASSERT_TRUE(file_.DeleteSection("VOICE1"));
    EXPECT_TRUE(file_.Snapshot()->Sections().empty());
    // Deleting what is not there succeeds and leaves the file alone.
    EXPECT_TRUE(file_.DeleteKey("Nowhere", "x"));
    EXPECT_TRUE(file_.DeleteSection("Nowhere"));
}

TEST_F(IniWriteTest, NamesAndValuesThatWouldBreakTheFileAreRefused) {
    Store("[A]\nk=1\n");
    struct Case { const char* section; const char* key; const char* value; };
    const Case cases[] = {
        {"A", "k", "1\n[Evil]\nx=1"}, {"A", "k", "1\r2"}, {"A]", "k", "1"},  {"A\n", "k", "1"},
        {"", "k", "1"},               {" A", "k", "1"},   {"A", "k=v", "1"}, {"A", "[k", "1"},
        {"A", ";k", "1"},             {"A", "", "1"},     {"A", "k ", "1"},
    };
    for (const Case& c : cases) {
        int error = 0;
        EXPECT_FALSE(file_.WriteString(c.section, c.key, c.value, &error)) << c.section << "/" << c.key;
        EXPECT_EQ(error, EINVAL);
    }
    // A refused change spoils the whole update.
    int error = 0;
    EXPECT_FALSE(file_.Update([](IniEditor& e) {
        e.WriteString("A", "good", "1");
        e.WriteString("A", "bad", "x\ny");
    }, &error));
    EXPECT_EQ(Bytes(), "[A]\nk=1\n");
}

TEST_F(IniWriteTest, CharactersWithout1251TwinAreWrittenAsQuestionMarks) {
    ASSERT_TRUE(file_.WriteString("User", "Company", "Movra 日本"));
    EXPECT_EQ(file_.ReadString("User", "Company", ""), "Movra ??");
}

TEST_F(IniWriteTest, ReplacedFileKeepsItsPermissionsAndLinks) {
    Store("[A]\nk=1\n");
    chmod(path_.c_str(), 0640);
    ASSERT_TRUE(file_.WriteString("A", "k", "2"));
    struct stat st {};
    ASSERT_EQ(stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    const std::string link = folder_ / "link.ini";
    std::filesystem::create_symlink(path_, link);
    ASSERT_TRUE(IniFile(link).WriteString("A", "k", "3"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(file_.ReadString("A", "k", ""), "3");
}

TEST_F(IniWriteTest, FailedWriteLeavesTheFileAndNoTemporaryBehind) {
    Store("[A]\nk=1\n");
    IniFile missingFolder(folder_ / "no/such/folder/x.ini");
    int error = 0;
    EXPECT_FALSE(missingFolder.WriteString("A", "k", "1", &error));
    EXPECT_EQ(error, ENOENT);

    if (geteuid() != 0) {  // root writes anywhere
        chmod(folder_.path().c_str(), 0500);
        EXPECT_FALSE(file_.WriteString("A", "k", "2", &error));
        chmod(folder_.path().c_str(), 0700);
        EXPECT_EQ(Bytes(), "[A]\nk=1\n");
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

TEST_F(IniWriteTest, WriterThatDiedLeavesNoTemporaryForLong) {
    Store("[A]\nk=1\n");
    // What a writer killed between writing and renaming leaves: its temporary and a held mark.
    const std::string left = folder_ / ".movrafax.ini.tmp-99999-0";
    std::ofstream(left) << "half";
    std::ofstream(folder_ / ".movrafax.ini.lock") << "1";
    ASSERT_TRUE(file_.WriteString("A", "k", "2"));
    EXPECT_FALSE(std::filesystem::exists(left));
    EXPECT_EQ(Bytes(), "[A]\nk=2\n");
}

TEST_F(IniWriteTest, ReadsGoOnWhileAWriterHoldsTheLock) {
    Store("[A]\nk=1\n");
    FileLock holder;
    ASSERT_EQ(holder.Acquire(folder_ / ".movrafax.ini.lock", 0), LockResult::kAcquired);
    // Reads take no lock and go on.
    EXPECT_EQ(file_.ReadString("A", "k", ""), "1");
    holder.Release();
    EXPECT_TRUE(file_.WriteString("A", "k", "2"));
}

}  // namespace
}  // namespace platform
