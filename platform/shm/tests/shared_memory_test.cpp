#include "platform/shm/shared_memory.h"

#include "platform/lock/object_names.h"
#include "platform/testing/test_env.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cstring>

namespace platform {
namespace {

class SharedMemoryTest : public ::testing::Test {
protected:
    testing::IsolatedObjects objects_;

    static bool AllZero(const SharedMemory& block) {
        const auto* bytes = static_cast<const unsigned char*>(block.data());
        for (size_t i = 0; i < block.size(); ++i)
            if (bytes[i] != 0) return false;
        return true;
    }
    static mode_t ModeOf(std::string_view name) {
        ObjectPlace place;
        EXPECT_TRUE(ResolveObjectName(name, &place));
        struct stat st {};
        EXPECT_EQ(stat(("/dev/shm" + place.shmName).c_str(), &st), 0) << place.shmName;
        return st.st_mode & 0777;
    }
};

TEST_F(SharedMemoryTest, EverySystemNameIsCreatedZeroedAndOpenedWhole) {
    struct Case { const char* name; size_t size; };
    const Case cases[] = {{"MovraFax_MMF1", 4734},          {"Global\\MovraFax_MMF1", 4734},
                          {"MovraFax_View1", 70000},        {"Global\\MovraFax_MMFossil3", 16422},
                          {"MovraFax_mainMMF", 404},        {"CoverPageMappedFile3", 1177}};
    for (const Case& c : cases) {
        SharedMemory creator;
        ASSERT_TRUE(creator.Create(c.name, c.size)) << c.name;
        EXPECT_EQ(creator.size(), c.size);
        EXPECT_TRUE(AllZero(creator)) << c.name;
        std::memcpy(creator.data(), c.name, std::strlen(c.name));
        SharedMemory user;
        ASSERT_TRUE(user.Open(c.name)) << c.name;
        EXPECT_EQ(user.size(), c.size);
        EXPECT_EQ(std::memcmp(user.data(), c.name, std::strlen(c.name)), 0) << c.name;
        EXPECT_EQ(ModeOf(c.name), 0600u) << c.name;
    }
}

TEST_F(SharedMemoryTest, GlobalAndLocalNamesAreDifferentBlocks) {
    SharedMemory local;
    ASSERT_TRUE(local.Create("MovraFax_MMF1", 64));
    SharedMemory global;
    int error = 0;
    EXPECT_FALSE(global.Open("Global\\MovraFax_MMF1", &error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_TRUE(global.Create("Global\\MovraFax_MMF1", 64));
}

TEST_F(SharedMemoryTest, CreateFailsWhileTheBlockIsInUseAndOpenWhenThereIsNone) {
    int error = 0;
    SharedMemory missing;
    EXPECT_FALSE(missing.Open("MovraFax_MMF2", &error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_FALSE(missing.mapped());

    SharedMemory first;
    ASSERT_TRUE(first.Create("MovraFax_MMF2", 4734));
    SharedMemory second;
    EXPECT_FALSE(second.Create("MovraFax_MMF2", 4734, &error));
    EXPECT_EQ(error, EEXIST);
    EXPECT_FALSE(second.Create("MovraFax_MMF3", 0, &error));
    EXPECT_EQ(error, EINVAL);
}

TEST_F(SharedMemoryTest, OpenOrCreateCreatesOnceThenOpens) {
    SharedMemory engine;
    bool created = false;
    ASSERT_TRUE(engine.OpenOrCreate("MovraFax_MMF1", 4734, &created));
    EXPECT_TRUE(created);
    static_cast<char*>(engine.data())[980] = 'x';
    SharedMemory program;
    ASSERT_TRUE(program.OpenOrCreate("MovraFax_MMF1", 4734, &created));
    EXPECT_FALSE(created);
    EXPECT_EQ(static_cast<char*>(program.data())[980], 'x');
}

TEST_F(SharedMemoryTest, BlockLivesWhileAnyProcessMapsIt) {
    SharedMemory creator;
    ASSERT_TRUE(creator.Create("MovraFax_mainMMF", 404));
    SharedMemory user;
    ASSERT_TRUE(user.Open("MovraFax_mainMMF"));
    creator.Unmap();
    EXPECT_TRUE(SharedMemoryInUse("MovraFax_mainMMF"));
    SharedMemory again;
    EXPECT_TRUE(again.Open("MovraFax_mainMMF"));
    again.Unmap();
    user.Unmap();
    EXPECT_FALSE(SharedMemoryInUse("MovraFax_mainMMF"));
    int error = 0;
    EXPECT_FALSE(again.Open("MovraFax_mainMMF", &error));
    EXPECT_EQ(error, ENOENT);
    ObjectPlace place;
    ASSERT_TRUE(ResolveObjectName("MovraFax_mainMMF", &place));
    EXPECT_NE(access(("/dev/shm" + place.shmName).c_str(), F_OK), 0) << "the last unmap removes it";
}

TEST_F(SharedMemoryTest, BlockOfACrashedCreatorIsTakenForAbsentAndReplaced) {
    testing::Child creator({KX_SHM_HOLDER, "MovraFax_MMF1", "4734"});
    ASSERT_EQ(creator.ReadLine(), "ready");
    EXPECT_TRUE(SharedMemoryInUse("MovraFax_MMF1"));
    {
        SharedMemory peek;
        ASSERT_TRUE(peek.Open("MovraFax_MMF1"));
        EXPECT_EQ(std::memcmp(peek.data(), "alive", 5), 0);
    }
    creator.Kill(SIGKILL);
    creator.Wait();
    // The object itself is still in /dev/shm; nobody uses it any more.
    EXPECT_FALSE(SharedMemoryInUse("MovraFax_MMF1"));
    SharedMemory stale;
    int error = 0;
    EXPECT_FALSE(stale.Open("MovraFax_MMF1", &error));
    EXPECT_EQ(error, ENOENT);
    SharedMemory fresh;
    ASSERT_TRUE(fresh.Create("MovraFax_MMF1", 4734));
    EXPECT_TRUE(AllZero(fresh));
}

TEST_F(SharedMemoryTest, BlockSurvivesACrashedCreatorWhileOthersMapIt) {
    testing::Child creator({KX_SHM_HOLDER, "MovraFax_View1", "1000"});
    ASSERT_EQ(creator.ReadLine(), "ready");
    SharedMemory viewer;
    ASSERT_TRUE(viewer.Open("MovraFax_View1"));
    creator.Kill(SIGKILL);
    creator.Wait();
    EXPECT_TRUE(SharedMemoryInUse("MovraFax_View1"));
    SharedMemory second;
    ASSERT_TRUE(second.Open("MovraFax_View1"));
    EXPECT_EQ(std::memcmp(second.data(), "alive", 5), 0);
}

TEST_F(SharedMemoryTest, ObjectOpenToOthersIsNotOurs) {
    // Someone made the name in /dev/shm ahead of us, open to everyone.
    ObjectPlace place;
    ASSERT_TRUE(ResolveObjectName("MovraFax_MMF5", &place));
    const int fd = shm_open(place.shmName.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
    ASSERT_GE(fd, 0);
    fchmod(fd, 0666);
    ftruncate(fd, 4734);
    close(fd);
    SharedMemory block;
    int error = 0;
    // Taken for dead (nobody holds its lock) and replaced by one of our own.
    ASSERT_TRUE(block.OpenOrCreate("MovraFax_MMF5", 4734, nullptr, &error)) << error;
    EXPECT_EQ(ModeOf("MovraFax_MMF5"), 0600u);
    // While in use, an object whose mode others can reach is refused.
    const int again = shm_open(place.shmName.c_str(), O_RDWR, 0);
    fchmod(again, 0666);
    close(again);
    SharedMemory second;
    EXPECT_FALSE(second.Open("MovraFax_MMF5", &error));
    EXPECT_EQ(error, EACCES);
}

TEST_F(SharedMemoryTest, ServiceWideBlocksAreOpenToTheServiceGroup) {
    testing::TempFolder service;
    chmod(service.path().c_str(), 02770);
    testing::ScopedEnv env("KX_SERVICE_RUNTIME_DIR", service.path());
    SharedMemory block;
    ASSERT_TRUE(block.Create("Global\\MovraFax_MMF1", 4734));
    EXPECT_EQ(ModeOf("Global\\MovraFax_MMF1"), 0660u);
    SharedMemory user;
    EXPECT_TRUE(user.Open("Global\\MovraFax_MMF1"));
}

TEST_F(SharedMemoryTest, TwoNamespacesNeverMeet) {
    SharedMemory mine;
    ASSERT_TRUE(mine.Create("MovraFax_MMF1", 64));
    testing::ScopedEnv other("KX_NAMESPACE", "other" + std::to_string(getpid()));
    SharedMemory theirs;
    EXPECT_FALSE(theirs.Open("MovraFax_MMF1"));
    EXPECT_TRUE(theirs.Create("MovraFax_MMF1", 64));
}

}  // namespace
}  // namespace platform
