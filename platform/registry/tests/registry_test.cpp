/*
 * Checks the two-file lookup, the choice of files by environment variables and the default
 * folders. The tests work on files in a temporary folder and steer ForThisProcess and the free
 * functions through scoped environment variables. Order matters within a test, since later
 * expectations build on values written earlier.
 */
#include "platform/registry/registry.h"

#include "platform/ini/ini.h"
#include "platform/testing/test_env.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace platform {
namespace {

TEST(Registry, UserValueWinsOverTheSystemValueAndWritesStayWithTheUser) {
    testing::TempFolder folder;
    const std::string system = folder / "etc/registry.ini";
    const std::string user = folder / "config/movrafax/registry.ini";
    // Only the system file's folder is made here; the user's is left to WriteString.
    std::filesystem::create_directories(folder / "etc");
    ASSERT_TRUE(IniFile(system).WriteString("SOFTWARE\\Movra\\MovraFax", "Path", "/opt/movrafax"));
    ASSERT_TRUE(IniFile(system).WriteString("SOFTWARE\\Movra\\MovraFax", "DataPath", "/srv/fax"));
    Registry registry(system, user);

    // The user's file does not exist yet, so this value can only come from the system's.
    EXPECT_EQ(registry.ReadString(kMovraFaxKey, "Path"), "/opt/movrafax");
    ASSERT_TRUE(registry.WriteString(kMovraFaxKey, "DataPath", "/home/u/fax"));
    EXPECT_EQ(registry.ReadString("software\\movra\\movrafax", "datapath"), "/home/u/fax");
    // The fallback works value by value: the user's file now holds the key with DataPath, but Path
    // still comes from the system's file.
    EXPECT_EQ(registry.ReadString(kMovraFaxKey, "Path"), "/opt/movrafax");
    // Reads the system file directly, past the Registry, to show that the user's write did not
    // touch it.
    EXPECT_EQ(IniFile(system).ReadString("SOFTWARE\\Movra\\MovraFax", "DataPath", ""), "/srv/fax");

    // A value the user set empty still wins: it is present.
    ASSERT_TRUE(registry.WriteString(kMovraFaxKey, "Path", ""));
    EXPECT_EQ(registry.ReadString(kMovraFaxKey, "Path"), "");
    EXPECT_TRUE(registry.HasValue(kMovraFaxKey, "Path"));
    EXPECT_FALSE(registry.HasValue(kMovraFaxKey, "Missing"));
    EXPECT_EQ(registry.ReadString("SOFTWARE\\Other", "Path"), "");
}

TEST(Registry, EmptyValueNameIsRefused) {
    testing::TempFolder folder;
    Registry registry("", folder / "registry.ini");
    int error = 0;
    EXPECT_FALSE(registry.WriteString(kMovraFaxKey, "", "x", &error));
    EXPECT_EQ(error, EINVAL);
}

TEST(Registry, EnvironmentChoosesTheFiles) {
    testing::TempFolder folder;
    {
        // One file in place of both leaves the system name empty, so nothing under /etc is read.
        testing::ScopedEnv file("KX_REGISTRY_FILE", folder / "test-registry.ini");
        Registry registry = Registry::ForThisProcess();
        EXPECT_EQ(registry.systemFile(), "");
        ASSERT_TRUE(WriteRegString(kMovraFaxKey, "DataPath", "/tmp/data"));
        EXPECT_EQ(ReadRegString(kMovraFaxKey, "DataPath"), "/tmp/data");
        EXPECT_TRUE(std::filesystem::exists(folder / "test-registry.ini"));
    }
    // While this variable holds a name the XDG variables are not consulted, so it has to be out of
    // the way for the rest of the test.
    testing::ScopedEnv none("KX_REGISTRY_FILE", std::nullopt);
    {
        testing::ScopedEnv config("XDG_CONFIG_HOME", folder / "cfg");
        Registry registry = Registry::ForThisProcess();
        EXPECT_EQ(registry.systemFile(), "/etc/movrafax/registry.ini");
        EXPECT_EQ(registry.userFile(), folder / "cfg/movrafax/registry.ini");
        // The user's folder is made on the first write.
        ASSERT_TRUE(WriteRegString(kMovraFaxKey, "Path", "/opt/x"));
        EXPECT_EQ(ReadRegString(kMovraFaxKey, "Path"), "/opt/x");
    }
    // A relative XDG folder is passed over, and the path is built from HOME instead.
    testing::ScopedEnv relative("XDG_CONFIG_HOME", "relative/cfg");
    testing::ScopedEnv home("HOME", folder.path());
    EXPECT_EQ(Registry::ForThisProcess().userFile(), folder / ".config/movrafax/registry.ini");
}

TEST(Registry, FoldersFallBackToTheDefaults) {
    testing::TempFolder folder;
    // An own, still missing registry file means Path and DataPath are unset, whatever the machine
    // has configured.
    testing::ScopedEnv file("KX_REGISTRY_FILE", folder / "registry.ini");
    testing::ScopedEnv data("XDG_DATA_HOME", folder / "share");
    testing::ScopedEnv service("KX_SERVICE_DATA_DIR", std::nullopt);
    // The folder of the running program, wherever its prefix is.
    testing::ScopedEnv programs("KX_PROGRAM_DIR", std::nullopt);
    MovraFolders desktop = GetMovraFolders(false);
    // The link /proc/self/exe leads to the test program itself, whose folder is the default.
    EXPECT_EQ(desktop.program, std::filesystem::canonical("/proc/self/exe").parent_path().string());
    EXPECT_EQ(desktop.data, folder / "share/movrafax");
    EXPECT_EQ(GetMovraFolders(true).data, "/var/lib/movrafax");
    {
        testing::ScopedEnv moved("KX_SERVICE_DATA_DIR", folder / "service");
        EXPECT_EQ(GetMovraFolders(true).data, folder / "service");
    }

    ASSERT_TRUE(WriteRegString(kMovraFaxKey, "Path", "/opt/movrafax"));
    ASSERT_TRUE(WriteRegString(kMovraFaxKey, "DataPath", "/srv/fax"));
    // Stored values win over the defaults in service mode too.
    MovraFolders set = GetMovraFolders(true);
    EXPECT_EQ(set.program, "/opt/movrafax");
    EXPECT_EQ(set.data, "/srv/fax");
    // The desktop data folder was returned above but must not have been created by asking for it.
    EXPECT_FALSE(std::filesystem::exists(folder / "share"));
}

}  // namespace
}  // namespace platform
