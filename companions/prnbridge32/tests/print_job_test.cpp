// The converter program run as the fax printer runs it: spool files made at test time, the send
// folder and settings of a private data folder, and the hand-over to a stand-in main window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "companions/prnbridge32/tests/job_fixtures.h"
#include "platform/ini/ini.h"
#include "platform/process/process.h"
#include "platform/testing/test_env.h"

namespace prnbridge32 {
namespace {

namespace fs = std::filesystem;
using platform::testing::ScopedEnv;

// A folder that does not exist gives an empty list, since the error code form of the iterator does
// not throw. The names are sorted because a directory lists them in no fixed order, and the tests
// compare whole lists.
std::vector<std::string> Files(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Gives each test its own registry file, data, send and program folders, and points the converter
// to them through two environment variables that the child process inherits. A test changes
// settings, writes a spool file, calls Run and then looks at the exit code and the folders.
class Converter : public ::testing::Test {
protected:
    Converter() {
        // A program folder whose main program only records what it was given.
        fs::create_directories(programs);
        fs::create_symlink(std::string(KX_PROGRAM_DIR) + "/libkxcore32.so", programs + "libkxcore32.so");
        // The script appends its arguments, joined by spaces, to the file started. The temporary
        // stream is closed at the end of the statement, so the script is complete before it is
        // made executable and run.
        std::ofstream(programs + "movrafax") << "#!/bin/sh\necho \"$*\" >> " << programs << "started\n";
        fs::permissions(programs + "movrafax", fs::perms::owner_all);
        fs::create_directories(data + "Spool");
        fs::create_directories(send);
        platform::IniFile(registry).Update([&](platform::IniEditor& e) {
            e.WriteString("SOFTWARE\\Movra\\MovraFax", "DataPath", data);
        });
        Settings("SendPath", send);
    }
    // Takes effect at the next Run, since each run is a new process; a later call for the same key
    // replaces the value.
    void Settings(const std::string& key, const std::string& value) {
        platform::IniFile(data + "movrafax.ini").Update([&](platform::IniEditor& e) { e.WriteString("Send", key, value); });
    }
    // With the default name each call overwrites the spool file of the call before.
    std::string Spool(const std::string& bytes, const std::string& name = "job.spl") {
        const std::string path = data + "Spool/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Returns the converter's exit code, or -1000 when it could not be started. A converter that
    // outlasts the wait is ended, so it cannot hold up the tests.
    int Run(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv = {std::string(KX_BINARY_DIR) + "/bin/prnbridge32"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        platform::Process converter;
        if (converter.Start(argv) != 0) return -1000;
        int code = -1001;
        if (!converter.Wait(60000, &code)) converter.End();
        // The system passes on only the low 8 bits of an exit code, as 0 to 255; the cast makes
        // negative codes negative again, so 255 becomes -1.
        return static_cast<int8_t>(code);
    }
    std::string Job() const { return testing::BilevelStream({{testing::Row(0x0F), testing::Row(0)}}); }

    // Must come first: the paths below are built from its folder, and the two variables at the end
    // from those paths.
    platform::testing::IsolatedObjects objects;
    std::string data = objects.folder().path() + "/data/";
    std::string send = objects.folder().path() + "/send/";
    std::string registry = objects.folder().path() + "/registry.ini";
    std::string programs = objects.folder().path() + "/programs/";
    std::string programFolderText = objects.folder().path() + "/programs";
    ScopedEnv registryFile{"KX_REGISTRY_FILE", registry};
    ScopedEnv programFolder{"KX_PROGRAM_DIR", programFolderText};
};

// The output names the naming bits give, in a send folder that already holds some files.
TEST_F(Converter, OutputNamesFollowTheNamingBitsAndNeverReplaceAFile) {
    // The cases differ by single bits: 0x11 takes the whole title, 0x20 more keeps only its last
    // part, and 0x40 more cuts the extension. A title starting with "::" gives the name even with
    // format 0. Numbering goes on from the highest number present, so with "Invoice.tif" and
    // "Invoice (3).tif" the gap at 2 stays and 4 is next.
    struct Case {
        const char* name;
        int format;
        std::string title;
        std::vector<std::string> existing;
        std::string expected;
    } cases[] = {
        {"numbered after the highest", 0x11, "Invoice", {"Invoice.tif", "Invoice (3).tif"}, "Invoice (4).tif"},
        {"first number is 2", 0x11, "Invoice", {"Invoice.tif"}, "Invoice (2).tif"},
        {"last part inside quotes", 0x31, "Word - \"Letter.doc\"", {}, "Letter.doc.tif"},
        {"extension cut", 0x71, "Word - \"Letter.doc\"", {}, "Letter.tif"},
        {"last part after a dash", 0x31, "Microsoft Word - Report.odt", {}, "Report.odt.tif"},
        {"a title naming another folder stays here", 0x11, "../../etc/passwd", {}, ".._.._etc_passwd.tif"},
        {"plain title never overwrites", 0, "::Scan", {"Scan.tif"}, "Scan (2).tif"},
        {"characters a name cannot hold", 0x11, "a<b>c|d*e?f\"g", {}, "a_b_c_d_e_f'g.tif"},
    };
    for (const Case& c : cases) {
        fs::remove_all(send);
        fs::create_directories(send);
        for (const std::string& file : c.existing) std::ofstream(send + file) << "old";
        Settings("PrintFileNameFormat", std::to_string(c.format));
        EXPECT_EQ(Run({Spool(Job()), c.title}), 0) << c.name;
        // The old files and exactly one new one; a temporary file left behind would fail the
        // comparison as well.
        std::vector<std::string> expected = c.existing;
        expected.push_back(c.expected);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Files(send), expected) << c.name;
        for (const std::string& file : c.existing) {
            std::ifstream in(send + file);
            std::string text;
            in >> text;
            EXPECT_EQ(text, "old") << c.name << ": " << file;
        }
    }
}

TEST_F(Converter, StampNamedJobsOfOneSecondAreBothKept) {
    Settings("PrintFileNameFormat", "0");
    ASSERT_EQ(Run({Spool(Job()), "First"}), 0);
    ASSERT_EQ(Run({Spool(Job()), "Second"}), 0);
    const std::vector<std::string> names = Files(send);
    ASSERT_EQ(names.size(), 2u);
    // The name is a hexadecimal stamp and the titles do not appear in it. The " (2)" is optional
    // because the two runs may fall into different seconds, and then the stamps already differ.
    for (const std::string& name : names)
        EXPECT_TRUE(std::regex_match(name, std::regex("[0-9A-F]{1,8}( \\(2\\))?\\.tif"))) << name;
}

TEST_F(Converter, TheDatePartUsesTheDateFormatWithoutPathCharacters) {
    Settings("PrintFileNameFormat", "3");
    Settings("DateFormat", "dd/MM/yyyy");
    ASSERT_EQ(Run({Spool(Job()), "Ignored"}), 0);
    const std::vector<std::string> names = Files(send);
    ASSERT_EQ(names.size(), 1u);
    // The slashes of the format would split the name into folders; they come out as dashes, inside
    // braces.
    EXPECT_TRUE(std::regex_match(names[0], std::regex("\\{[0-9]{2}-[0-9]{2}-[0-9]{4}\\}\\.tif"))) << names[0];
}

// With a backslash as the first argument the document lands beside the spool file under the same
// base name, 00012.spl giving 00012.tif. The title and the send folder play no part, and the spool
// file stays even though the run succeeds.
TEST_F(Converter, BackslashModeNamesTheFileAfterTheSpoolAndKeepsIt) {
    const std::string spool = Spool(Job(), "00012.spl");
    ASSERT_EQ(Run({"\\", spool, "Letter"}), 0);
    EXPECT_TRUE(fs::exists(spool));
    std::string error;
    const std::vector<testing::TiffPage> pages = testing::ReadTiff(data + "Spool/00012.tif", &error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].rows[0], testing::Row(0x0F));
    EXPECT_TRUE(Files(send).empty());
}

TEST_F(Converter, BadJobsCreateNothingAndKeepTheSpool) {
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"41 bytes", "MovraFaxBegin\n" + std::string(27, '\f')},
        {"no magic", std::string(400, 'x')},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        const std::string spool = Spool(c.bytes);
        EXPECT_EQ(Run({spool, "Title"}), kExitFailed) << c.name;
        EXPECT_TRUE(fs::exists(spool)) << c.name;
        EXPECT_TRUE(Files(send).empty()) << c.name;
    }
    EXPECT_EQ(Run({data + "Spool/missing.spl", "Title"}), kExitFailed);
    EXPECT_TRUE(Files(send).empty());
}

TEST_F(Converter, AnEmptySendFolderSettingMeansTheDataFoldersOutNeverTheRoot) {
    Settings("SendPath", "");
    // 17 is 0x11, the format that names the file after the whole title.
    Settings("PrintFileNameFormat", "17");
    ASSERT_EQ(Run({Spool(Job()), "::Empty"}), 0);
    // The fixture does not create Out, so the converter has to.
    EXPECT_TRUE(fs::exists(data + "Out/Empty.tif"));
}

TEST_F(Converter, AFailedHandOverIsAFailureAndKeepsTheSpool) {
    // Rewriting an existing file keeps its permissions, so the script can still be run and now
    // fails with code 3.
    std::ofstream(programs + "movrafax") << "#!/bin/sh\nexit 3\n";
    Settings("PrintFileNameFormat", "17");
    const std::string spool = Spool(Job());
    EXPECT_EQ(Run({spool, "Memo"}), kExitFailed);
    EXPECT_TRUE(fs::exists(spool));
    EXPECT_TRUE(fs::exists(send + "Memo.tif")) << "the document stays for the user to send";
}

TEST_F(Converter, TheRecordedStartNamesTheDocument) {
    Settings("PrintFileNameFormat", "17");
    ASSERT_EQ(Run({Spool(Job()), "Memo"}), 0);
    // Read as soon as Run returns, so the started program must have written its line by then.
    std::ifstream in(programs + "started");
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "2 " + send + "Memo.tif");
}

TEST_F(Converter, TheDocumentIsHandedToTheRunningMainProgram) {
    // Replaces the fixture's program folder until the test ends. It stands before the child so
    // that both the window program and the converter inherit it.
    ScopedEnv realPrograms("KX_PROGRAM_DIR", KX_PROGRAM_DIR);
    platform::testing::Child window({std::string(KX_BINARY_DIR) + "/tests/prnbridge32_standin_window"});
    // Waiting for this line ensures that the lock and the window exist before the converter looks
    // for a running main program.
    ASSERT_EQ(window.ReadLine(), "ready");
    Settings("PrintFileNameFormat", "17");
    const std::string spool = Spool(Job());
    ASSERT_EQ(Run({spool, "Quarterly report"}), 0);
    // The same two items that a fresh start receives as its arguments.
    EXPECT_EQ(window.ReadLine(), "handover:2|" + send + "Quarterly report.tif");
    EXPECT_FALSE(fs::exists(spool)) << "the spool file goes once the main program has the document";
}

}  // namespace
}  // namespace prnbridge32
