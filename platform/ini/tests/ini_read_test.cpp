#include "platform/ini/ini.h"

#include "platform/codepage/codepage.h"
#include "platform/testing/test_env.h"

#include <gtest/gtest.h>

#include <fstream>

namespace platform {
namespace {

struct ReadCase {
    const char* what;
    std::string file;  // UTF-8; stored as 1251
    const char* section;
    const char* key;
    const char* fallback;
    const char* expected;
};

TEST(IniRead, StringsFollowTheProfileRules) {
    const ReadCase cases[] = {
        {"plain", "[Receive1]\nRings=3\n", "Receive1", "Rings", "x", "3"},
        {"names ignore case", "[RECEIVE1]\nrings=3\n", "receive1", "RINGS", "x", "3"},
        {"Cyrillic names ignore case", "[Голос]\nКлюч=да\n", "гОЛОС", "кЛЮЧ", "x", "да"},
        {"blanks around names and value", "  [ User ]  \n  Company  =  Movra Ltd  \n", "User", "Company", "x",
         "Movra Ltd"},
        {"CR LF lines", "[A]\r\nk=v\r\nj=w\r\n", "A", "j", "x", "w"},
        {"lone CR lines", "[A]\rk=v\rj=w", "A", "j", "x", "w"},
        {"no final line end", "[A]\nk=v", "A", "k", "x", "v"},
        {"double quotes stripped", "[A]\nk=\"  padded  \"\n", "A", "k", "x", "  padded  "},
        {"single quotes stripped", "[A]\nk='q'\n", "A", "k", "x", "q"},
        {"only one pair stripped", "[A]\nk=\"\"q\"\"\n", "A", "k", "x", "\"q\""},
        {"unmatched quotes stay", "[A]\nk=\"q'\n", "A", "k", "x", "\"q'"},
        {"lone quote stays", "[A]\nk=\"\n", "A", "k", "x", "\""},
        {"value keeps later equals signs", "[A]\nk==a=b\n", "A", "k", "x", "=a=b"},
        {"empty value is not the default", "[A]\nk=\n", "A", "k", "x", ""},
        {"first key wins", "[A]\nk=1\nK=2\n", "A", "k", "x", "1"},
        {"first section wins", "[A]\nj=1\n[B]\n[a]\nk=2\n", "A", "k", "x", "x"},
        {"key of another section", "[A]\n[B]\nk=1\n", "A", "k", "x", "x"},
        {"comment line", "[A]\n;k=1\n", "A", "k", "x", "x"},
        {"indented comment line", "[A]\n  ;k=1\n", "A", "k", "x", "x"},
        {"line without equals", "[A]\nk\n", "A", "k", "x", "x"},
        {"entry before any section", "k=1\n[A]\n", "A", "k", "x", "x"},
        {"comment after the header", "[A] ; engine\nk=1\n", "A", "k", "x", "1"},
        {"missing section", "[A]\nk=1\n", "B", "k", "dflt", "dflt"},
        {"default loses trailing spaces", "", "A", "k", "dflt  ", "dflt"},
        {"default keeps leading spaces", "", "A", "k", "  dflt", "  dflt"},
        {"semicolon inside a value stays", "[A]\nk=a;b\n", "A", "k", "x", "a;b"},
    };
    for (const ReadCase& c : cases) {
        auto snapshot = IniSnapshot::Parse(Utf8ToCp1251(c.file));
        EXPECT_EQ(snapshot->ReadString(c.section, c.key, c.fallback), c.expected) << c.what;
    }
}

TEST(IniRead, ValuesAreCutTo2047CharactersByDefault) {
    const std::string longValue(3000, 'z');
    auto snapshot = IniSnapshot::Parse("[A]\nk=" + longValue + "\nq=\"" + longValue + "\"\n");
    EXPECT_EQ(snapshot->ReadString("A", "k", "").size(), 2047u);
    EXPECT_EQ(snapshot->ReadString("A", "q", ""), std::string(2047, 'z'));
    EXPECT_EQ(snapshot->ReadString("A", "k", "", 21).size(), 21u);
    // Cyrillic counts characters, not UTF-8 bytes; so does the default.
    auto cyrillic = IniSnapshot::Parse(Utf8ToCp1251("[A]\nk=ёжик\n"));
    EXPECT_EQ(cyrillic->ReadString("A", "k", "", 3), "ёжи");
    EXPECT_EQ(cyrillic->ReadString("A", "missing", "ёжик", 2), "ёж");
}

TEST(IniRead, IntegersFollowGetPrivateProfileInt) {
    struct Case { const char* value; int expected; };
    const Case cases[] = {
        {"42", 42},           {"-5", -5},         {"+7", 7},         {"  12  ", 12},
        {"12abc", 12},        {"abc", 0},         {"0x10", 0},       {"\"99\"", 99},
        {"", -1},             {"- 5", 0},         {"65535", 65535},  {"4294967295", -1},
        {"2147483648", INT32_MIN},                {"4294967296", 0},
    };
    for (const Case& c : cases) {
        auto snapshot = IniSnapshot::Parse(std::string("[MovraDrv]\nLinesMask=") + c.value + "\n");
        EXPECT_EQ(snapshot->ReadInt("MovraDrv", "LinesMask", -1), c.expected) << c.value;
    }
    auto snapshot = IniSnapshot::Parse("[MovraDrv]\n");
    EXPECT_EQ(snapshot->ReadInt("MovraDrv", "FastIniRead", 1), 1);
}

TEST(IniRead, ListsSectionsKeysAndWholeSectionsOnceInFileOrder) {
    auto snapshot = IniSnapshot::Parse(Utf8ToCp1251(
        "[User]\nCompany=Movra\n[Voice1]\nAnswerMode=1\nAnswRepl=\"hello \"\n; note\nanswermode=9\nbare\n"
        "[USER]\nCountry=RU\n[Голос]\n"));
    EXPECT_EQ(snapshot->Sections(), (std::vector<std::string>{"User", "Voice1", "Голос"}));
    EXPECT_EQ(snapshot->Keys("voice1"), (std::vector<std::string>{"AnswerMode", "AnswRepl"}));
    using Entries = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(snapshot->ReadSection("Voice1"), (Entries{{"AnswerMode", "1"}, {"AnswRepl", "hello "}}));
    EXPECT_EQ(snapshot->ReadSection("User"), (Entries{{"Company", "Movra"}}));
    EXPECT_TRUE(snapshot->Keys("Missing").empty());
    EXPECT_TRUE(snapshot->HasKey("VOICE1", "answrepl"));
    EXPECT_FALSE(snapshot->HasKey("User", "Country"));
}

TEST(IniRead, MissingOrUnreadableFileGivesDefaults) {
    testing::TempFolder folder;
    IniFile missing(folder / "movrafax.ini");
    EXPECT_EQ(missing.ReadString("User", "Language", "Russian"), "Russian");
    EXPECT_EQ(missing.ReadInt("MovraDrv", "LinesMask", 65535), 65535);
    EXPECT_TRUE(missing.Snapshot()->Sections().empty());
    IniFile folderInstead(folder.path());
    EXPECT_EQ(folderInstead.ReadString("User", "Language", "Russian"), "Russian");
}

TEST(IniRead, FileBytesAre1251AndTheApiSpeaksUtf8) {
    testing::TempFolder folder;
    const std::string path = folder / "movrafax.ini";
    {
        std::ofstream out(path, std::ios::binary);
        out << "[TTS1]\r\n" << Utf8ToCp1251("nonumber=не определён") << "\r\n";
    }
    IniFile file(path);
    EXPECT_EQ(file.ReadString("TTS1", "nonumber", ""), "не определён");
    ASSERT_TRUE(file.WriteString("TTS1", "number", "номер"));
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, "[TTS1]\r\n" + Utf8ToCp1251("nonumber=не определён\r\nnumber=номер\r\n"));
}

TEST(IniRead, EveryReadSeesTheFileAsItStandsNow) {
    testing::TempFolder folder;
    const std::string path = folder / "movrafax.ini";
    IniFile file(path);
    auto write = [&](const std::string& text) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    };
    write("[A]\nk=1\n");
    EXPECT_EQ(file.ReadString("A", "k", ""), "1");
    // An edit in place by another program (same inode, new size).
    write("[A]\nk=22\n");
    EXPECT_EQ(file.ReadString("A", "k", ""), "22");
    // A snapshot taken earlier stays as it was.
    auto before = file.Snapshot();
    ASSERT_TRUE(IniFile(path).WriteString("A", "k", "3"));
    EXPECT_EQ(file.ReadString("A", "k", ""), "3");
    EXPECT_EQ(before->ReadString("A", "k", ""), "22");
}

}  // namespace
}  // namespace platform
