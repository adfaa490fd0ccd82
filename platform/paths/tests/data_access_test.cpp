/*
 * Each test starts from a small data folder with open modes, calls the access functions on it and
 * reads the modes back from disk. The fixture fixes the file creation mask as well, since both the
 * starting modes and the code under test depend on it. Expected modes follow from the bits taken
 * away: 077 for the user alone, 007 for the service's group, and 022 for what the group may only
 * read.
 */
#include "platform/paths/data_access.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/testing/test_env.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    // The mask 07777 keeps the setgid and sticky bits, so 02770 and 03770 can be told apart. A
    // missing entry gives 0, which no expectation here accepts.
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const std::string& path, const std::string& text, mode_t mode) {
    // The temporary stream closes at the end of this statement, so the text is on file before the
    // mode is set.
    std::ofstream(path, std::ios::binary) << text;
    chmod(path.c_str(), mode);
}

// Sets the file creation mask for one test.
class ScopedMask {
public:
    // umask returns the mask it replaces. The mask belongs to the whole process, so the destructor
    // must put it back, also after a test has changed it through UseDataAccess.
    explicit ScopedMask(mode_t mask) : old_(umask(mask)) {}
    ~ScopedMask() { umask(old_); }

private:
    mode_t old_;
};

// A data folder as an older build left it: everything open to every user.
class DataAccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(Data() + "In");
        fs::create_directories(Data() + "Service");
        // The modes are set outright because create_directories leaves them to the mask; "" stands
        // for the data folder itself.
        for (const char* folder : {"", "In", "Service"}) chmod((Data() + folder).c_str(), 0755);
        Write(Data() + "movrafax.ini", "[EMail]\r\nSMTPPassword=x\r\n", 0644);
        Write(Data() + "In/f0000001.tif", "II*\0fax", 0644);
        Write(Data() + "Service/logbook.mlg", "book", 0664);
        Write(Outside(), "not the suite's", 0644);
        // The link lies in a folder that is narrowed with all it holds, so following it would show
        // in the mode of the file outside.
        fs::create_symlink(Outside(), Data() + "In/link.tif");
        // A folder of the user's own that the suite does not make.
        fs::create_directories(Data() + "Holidays");
        Write(Data() + "Holidays/photo.jpg", "jpeg", 0644);
        chmod((Data() + "Holidays").c_str(), 0755);
    }
    std::string Data() const { return top_ / "data/"; }
    std::string Outside() const { return top_ / "outside.txt"; }

    testing::TempFolder top_;
    // Members are built before SetUp runs, so the mask already holds when the first folders are
    // made.
    ScopedMask mask_{022};
};

TEST_F(DataAccessTest, UsersOwnFolderIsNarrowedToTheUserAndKeepsItsContents) {
    // Six entries change: the data folder, In, Service and the one regular file in each. The link
    // and Holidays with its photo are not counted.
    EXPECT_EQ(NarrowDataAccess(Data(), DataAccess::kOwner), 6);
    for (const char* folder : {"", "In", "Service"}) EXPECT_EQ(ModeOf(Data() + folder), 0700u) << folder;
    EXPECT_EQ(ModeOf(Data() + "movrafax.ini"), 0600u);
    EXPECT_EQ(ModeOf(Data() + "In/f0000001.tif"), 0600u);
    EXPECT_EQ(ModeOf(Data() + "Service/logbook.mlg"), 0600u);
    EXPECT_EQ(Contents(Data() + "movrafax.ini"), "[EMail]\r\nSMTPPassword=x\r\n");
    EXPECT_EQ(Contents(Data() + "Service/logbook.mlg"), "book");
    // A link in the folder changes nothing where it points.
    EXPECT_EQ(ModeOf(Outside()), 0644u);
    EXPECT_EQ(ModeOf(Data() + "Holidays"), 0755u);
    EXPECT_EQ(ModeOf(Data() + "Holidays/photo.jpg"), 0644u);
    // No bit of 077 is left on these entries, so a second run finds nothing to change.
    EXPECT_EQ(NarrowDataAccess(Data(), DataAccess::kOwner), 0);
}

TEST_F(DataAccessTest, ServicesFolderKeepsItsGroupAndShutsOutOthers) {
    NarrowDataAccess(Data(), DataAccess::kServiceGroup);
    // Only the bits of 007 go: 0755 becomes 0750 and 0644 becomes 0640. Narrowing adds nothing, so
    // the group gains no write access and the folder no setgid bit.
    EXPECT_EQ(ModeOf(Data()), 0750u);
    EXPECT_EQ(ModeOf(Data() + "movrafax.ini"), 0640u);
    EXPECT_EQ(ModeOf(Data() + "Service/logbook.mlg"), 0660u);
    EXPECT_EQ(ModeOf(Outside()), 0644u);
}

TEST_F(DataAccessTest, EntriesOfOtherUsersAreLeftAsTheyAre) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    ASSERT_EQ(chown((Data() + "In/f0000001.tif").c_str(), 4242, 4242), 0);
    NarrowDataAccess(Data(), DataAccess::kOwner);
    // Root could change this file, so the unchanged mode shows that the owner is compared, not
    // that the change failed.
    EXPECT_EQ(ModeOf(Data() + "In/f0000001.tif"), 0644u);
    EXPECT_EQ(ModeOf(Data() + "movrafax.ini"), 0600u);
}

TEST_F(DataAccessTest, NewFoldersGetTheModeOfTheirAccessWhateverTheMask) {
    const struct {
        DataAccess access;
        mode_t folder;
    } cases[] = {{DataAccess::kOwner, 0700}, {DataAccess::kServiceGroup, 02770}};
    for (const auto& c : cases) {
        // Three levels are missing, and each must get the full mode. Under the mask 022 mkdir
        // alone would leave 0750 where 02770 is asked. The number in the name is decimal,
        // "made448" for 0700, and keeps the two cases apart.
        const std::string folder = top_ / ("made" + std::to_string(c.folder)) + "/Service/Logs";
        int error = 0;
        ASSERT_TRUE(MakeDataFolder(folder, c.access, &error)) << error;
        EXPECT_EQ(ModeOf(folder), c.folder);
        EXPECT_EQ(ModeOf(fs::path(folder).parent_path()), c.folder);
        // The trailing slash is dropped and the folder is already there, which must count as
        // success.
        EXPECT_TRUE(MakeDataFolder(folder + "/", c.access));
    }
    // A folder that is there already is narrowed, not opened wider.
    EXPECT_TRUE(MakeDataFolder(Data() + "In", DataAccess::kOwner));
    EXPECT_EQ(ModeOf(Data() + "In"), 0700u);
    // mkdir reports that the name exists, and the check that follows finds a file, not a folder.
    EXPECT_FALSE(MakeDataFolder(Data() + "movrafax.ini", DataAccess::kOwner));
}

TEST_F(DataAccessTest, FilesMadeAfterChoosingTheAccessHaveItsMode) {
    const struct {
        DataAccess access;
        mode_t file;
    } cases[] = {{DataAccess::kOwner, 0600}, {DataAccess::kServiceGroup, 0660}};
    for (const auto& c : cases) {
        // The second pass replaces the mask of the first, 077 by 007, so the order of the cases
        // does not matter.
        UseDataAccess(c.access);
        EXPECT_EQ(CreationMode(0666), c.file);
        const std::string file = top_ / ("new" + std::to_string(c.file));
        // The stream asks for 0666, so the mask alone decides: 0666 without 077 is 0600, without
        // 007 it is 0660.
        std::ofstream(file) << "x";
        EXPECT_EQ(ModeOf(file), c.file);
        EXPECT_EQ(ModeOf(file), DataFileMode(c.access));
    }
}

TEST_F(DataAccessTest, TheServicesSetgidFolderIsShared) {
    EXPECT_EQ(DataFolderAccess(Data()), DataAccess::kOwner);
    EXPECT_EQ(DataFolderAccess(top_ / "not-made"), DataAccess::kOwner);
    // The setgid bit is what tells a shared folder; 0770 without it would still be the user's own.
    chmod(Data().c_str(), 02770);
    EXPECT_EQ(DataFolderAccess(Data()), DataAccess::kServiceGroup);
}

// The service's folders of its own files are sticky and stay shared; the others are left alone.
TEST_F(DataAccessTest, TheServicesOwnFoldersAreMadeStickyAndStayShared) {
    // As the service's start leaves them; Logs/ is not made yet.
    for (const char* folder : {"", "In", "Service"}) chmod((Data() + folder).c_str(), 02770);
    ASSERT_TRUE(ProtectServiceFolders(Data()));
    for (const std::string& folder : {Data(), Data() + "Service", Data() + "Logs"}) {
        // 02770 with the sticky bit 01000 added is 03770.
        EXPECT_EQ(ModeOf(folder), 03770u) << folder;
        EXPECT_EQ(DataFolderAccess(folder), DataAccess::kServiceGroup) << folder;
    }
    EXPECT_EQ(ModeOf(Data() + "In"), 02770u) << "members remove the messages they read";
    // The sticky bit is there already, and making the folders again must not take it away.
    EXPECT_TRUE(ProtectServiceFolders(Data())) << "once more";
}

// A member cannot rewrite the settings or a protocol log in place: the group keeps reading them
// only. The log book and the schedule, which members write, and links, stay as they are.
TEST_F(DataAccessTest, TheServicesSettingsAndLogsAreTheGroupsToReadOnly) {
    chmod(Data().c_str(), 02770);
    // This first call makes Logs, which the files and the link below need; the call after them is
    // the one tested.
    ASSERT_TRUE(ProtectServiceFolders(Data()));
    struct Case {
        std::string file;
        mode_t mode;
    };
    // Each file starts at 0660; losing the write bits 022 leaves 0640 for the settings and
    // whatever lies in Logs, and nothing elsewhere changes.
    const Case cases[] = {{"movrafax.ini", 0640}, {"Logs/PROTCOM3.TXT", 0640}, {"Logs/LOG_01.OLD", 0640},
                          {"Service/logbook.mlg", 0660}, {"Service/shedule.kxs", 0660}, {"In/f0000001.tif", 0660}};
    for (const Case& c : cases) {
        std::ofstream(Data() + c.file) << "x";
        chmod((Data() + c.file).c_str(), 0660);
    }
    // The target is the last of the cases: had the link been followed, that file would end at 0640
    // instead of 0660.
    ASSERT_EQ(symlink((Data() + "In/f0000001.tif").c_str(), (Data() + "Logs/link.TXT").c_str()), 0);
    ASSERT_TRUE(ProtectServiceFolders(Data()));
    for (const Case& c : cases) EXPECT_EQ(ModeOf(Data() + c.file), c.mode) << c.file;
}

}  // namespace
}  // namespace platform
