/*
 * Checks how ResolveObjectName turns a name into a folder, a file name, a shared-memory name and a
 * mode, and which names it refuses. The environment is read anew on each call, so a test can
 * change a variable or the service folder's mode and see the effect on the next call.
 */
#include "platform/lock/object_names.h"

#include "platform/testing/test_env.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace platform {
namespace {

class ObjectNamesTest : public ::testing::Test {
protected:
    testing::IsolatedObjects objects_;
    // Initialised from objects_, so it must stay declared after it.
    std::string ns_ = objects_.objectNamespace();
};

TEST_F(ObjectNamesTest, NamesMapToTheirNamespaceAndNeverMeet) {
    struct Case { const char* name; std::string file; std::string shm; bool global; };
    // In the last case the first dot leads the name and becomes %2E, the second stays, "/" becomes
    // %2F and the space %20.
    const Case cases[] = {
        {"MovraFax_MMF1", "MovraFax_MMF1", "/movrafax." + ns_ + ".MovraFax_MMF1", false},
        {"Local\\MovraFax_MMF1", "MovraFax_MMF1", "/movrafax." + ns_ + ".MovraFax_MMF1", false},
        {"Global\\MovraFax_MMF1", "MovraFax_MMF1", "/movrafax." + ns_ + "+global.MovraFax_MMF1", true},
        {"GLOBAL\\MovraFax_MMFossil3", "MovraFax_MMFossil3", "/movrafax." + ns_ + "+global.MovraFax_MMFossil3", true},
        // A name that looks like the global space stays in the user's own.
        {"global.MovraFax_MMF1", "global.MovraFax_MMF1", "/movrafax." + ns_ + ".global.MovraFax_MMF1", false},
        {"../x y/z", "%2E.%2Fx%20y%2Fz", "/movrafax." + ns_ + ".%2E.%2Fx%20y%2Fz", false},
    };
    for (const Case& c : cases) {
        ObjectPlace place;
        ASSERT_TRUE(ResolveObjectName(c.name, &place)) << c.name;
        EXPECT_EQ(place.fileName, c.file) << c.name;
        EXPECT_EQ(place.shmName, c.shm) << c.name;
        EXPECT_EQ(place.mode, 0600u) << c.name;
        // Holds for the "Global\" cases too: with no usable service folder they fall back to the
        // user's own "global" subfolder.
        EXPECT_FALSE(place.serviceWide) << c.name;
        const std::string runtime = objects_.folder() / "movrafax";
        EXPECT_EQ(place.folder, c.global ? runtime + "/global" : runtime) << c.name;
    }
}

TEST_F(ObjectNamesTest, WithoutTestNamespaceTheUserIdSeparatesUsers) {
    // Without the variable the user part is "u" and the effective user id, for example
    // "/movrafax.u1000.MovraFax_mainMMF" for id 1000.
    testing::ScopedEnv env("KX_NAMESPACE", std::nullopt);
    ObjectPlace place;
    ASSERT_TRUE(ResolveObjectName("MovraFax_mainMMF", &place));
    EXPECT_EQ(place.shmName, "/movrafax.u" + std::to_string(geteuid()) + ".MovraFax_mainMMF");
}

TEST_F(ObjectNamesTest, GlobalNamesUseTheServiceFolderWhenItExists) {
    testing::TempFolder service;
    chmod(service.path().c_str(), 02770);
    testing::ScopedEnv env("KX_SERVICE_RUNTIME_DIR", service.path());
    ObjectPlace place;
    ASSERT_TRUE(ResolveObjectName("Global\\CoverPageMappedFile3", &place));
    EXPECT_EQ(place.folder, service.path());
    EXPECT_EQ(place.mode, 0660u);
    EXPECT_TRUE(place.serviceWide);
    // "+service." appears because KX_NAMESPACE is set; without it the name would start with
    // "/movrafax.global.".
    EXPECT_EQ(place.shmName, "/movrafax." + ns_ + "+service.CoverPageMappedFile3");

    // A folder everyone may write into is no place to share objects.
    chmod(service.path().c_str(), 0777);
    // The same place can be used again, as a successful call overwrites all its fields.
    ASSERT_TRUE(ResolveObjectName("Global\\CoverPageMappedFile3", &place));
    EXPECT_FALSE(place.serviceWide);
    EXPECT_EQ(place.mode, 0600u);
}

TEST_F(ObjectNamesTest, BadNamesAndNamespacesAreRefused) {
    // Only one prefix is stripped, so the last name is left as "a\b" and its backslash is refused.
    for (const char* name : {"", "Global\\", "Local\\", "Global\\a\\b"}) {
        ObjectPlace place;
        int error = 0;
        EXPECT_FALSE(ResolveObjectName(name, &place, &error)) << name;
        EXPECT_EQ(error, EINVAL) << name;
    }
    // "global" would give user objects the "/movrafax.global." names of the service-wide space,
    // and a dot would blur where the user part ends.
    for (const char* ns : {"a/b", "global", "a.b"}) {
        testing::ScopedEnv env("KX_NAMESPACE", ns);
        ObjectPlace place;
        EXPECT_FALSE(ResolveObjectName("MovraFax_MMF1", &place)) << ns;
    }
}

}  // namespace
}  // namespace platform
