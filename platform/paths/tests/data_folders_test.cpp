/*
 * Lays out real folders under a temporary root and compares the paths the lookups return with
 * those expected on disk. Make builds each layout from a list of names. Several layouts hold
 * "Service" and "service" side by side, so the tests need a file system that tells case apart.
 */
#include "platform/paths/data_folders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace platform {
namespace {

namespace fs = std::filesystem;

class DataFoldersTest : public ::testing::Test {
protected:
    DataFoldersTest() {
        // The process number keeps test programs running at once apart; what an earlier process of
        // the same number left is removed first.
        root_ = fs::temp_directory_path() / ("kx-data-folders-" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    ~DataFoldersTest() override { fs::remove_all(root_); }

    // "name/" makes a folder, anything else a file with its folders.
    void Make(const std::vector<std::string>& entries) const {
        for (const std::string& entry : entries) {
            // back() needs a name that is not empty.
            if (entry.back() == '/') {
                fs::create_directories(root_ / entry);
            } else {
                fs::create_directories((root_ / entry).parent_path());
                std::ofstream(root_ / entry) << "x";
            }
        }
    }
    std::string Data() const { return root_.string() + "/"; }

    fs::path root_;
};

// A data folder as the user has it: the result, relative to it.
TEST_F(DataFoldersTest, FileIsFoundUnderEitherSpellingAndNewOnesGoWhereTheFolderIs) {
    const struct {
        const char* name;
        std::vector<std::string> entries;
        const char* folder;  // SubfolderPath(data, "Service")
        const char* file;    // SubfolderFilePath(data, "Service", "movfax3.kxs")
    } cases[] = {
        {"nothing yet", {}, "Service/", "Service/movfax3.kxs"},
        {"the one spelling", {"Service/movfax3.kxs"}, "Service/", "Service/movfax3.kxs"},
        {"only another spelling", {"service/movfax3.kxs"}, "service/", "service/movfax3.kxs"},
        {"an empty folder of another spelling", {"SERVICE/"}, "SERVICE/", "SERVICE/movfax3.kxs"},
        {"both, the file in the other", {"Service/logbook.mlg", "service/movfax3.kxs"}, "Service/",
         "service/movfax3.kxs"},
        {"both, the file in each", {"Service/movfax3.kxs", "service/movfax3.kxs"}, "Service/", "Service/movfax3.kxs"},
        {"both, the file in neither", {"Service/", "service/"}, "Service/", "Service/movfax3.kxs"},
        {"two other spellings: the first by name", {"service/", "SERVICE/"}, "SERVICE/", "SERVICE/movfax3.kxs"},
        {"a file of the name is no folder", {"service"}, "Service/", "Service/movfax3.kxs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty root, or spellings left by the one before would be found
        // too.
        fs::remove_all(root_);
        fs::create_directories(root_);
        Make(c.entries);
        // The folder is chosen without regard to the file: in "both, the file in the other" this
        // gives Service/, while the file is found in service/.
        EXPECT_EQ(SubfolderPath(Data(), kServiceFolderName), Data() + c.folder);
        // A parent without its trailing slash must give the same path.
        EXPECT_EQ(SubfolderPath(root_.string(), kServiceFolderName), Data() + c.folder);
        EXPECT_EQ(SubfolderFilePath(Data(), kServiceFolderName, "movfax3.kxs"), Data() + c.file);
    }
}

TEST_F(DataFoldersTest, NestedFoldersResolveTheSameWay) {
    // Both levels are spelt differently from the constants, so each lookup has to match its own
    // level.
    Make({"PHONEBOOKS/globalbooks/office.bkx"});
    const std::string books = SubfolderPath(Data(), kPhoneBooksFolderName);
    EXPECT_EQ(books, Data() + "PHONEBOOKS/");
    EXPECT_EQ(SubfolderFilePath(books, kGlobalBooksFolderName, "office.bkx"), books + "globalbooks/office.bkx");
    // No spelling of Service exists in this folder, so the path keeps the one given, and the
    // folder is not made.
    EXPECT_EQ(SubfolderFilePath(books, kServiceFolderName, "onetouch.bkx"), books + "Service/onetouch.bkx");
}

}  // namespace
}  // namespace platform
