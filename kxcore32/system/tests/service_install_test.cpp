// The engine's service as a systemd unit (systemctl is a stand-in that records what it is asked,
// the unit folder the test's own), and the dial-up entries with the password obfuscation.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kxcore32/kxcore32.h"
#include "platform/process/run_command.h"
#include "platform/testing/test_env.h"

namespace {

using platform::testing::ScopedEnv;
using platform::testing::TempFolder;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ServiceInstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(units_);
        // A program folder with a blank in its name, so the unit's command must be quoted.
        std::filesystem::create_directories(programs_);
        std::filesystem::create_symlink("/bin/true", programs_ + "/kxdrv32");
        std::ofstream(registry_) << "[SOFTWARE\\Movra\\MovraFax]\nPath=" << programs_ << "\nDataPath=" << folder_.path()
                                 << "\n";
        platform::SetCommandRunner([this](const std::vector<std::string>& argv, platform::CommandOutput*) {
            std::string line;
            for (const std::string& a : argv) line += (line.empty() ? "" : " ") + a;
            commands_.push_back(line);
            return argv.size() > 1 && argv[1] == refused_ ? 1 : 0;
        });
    }
    void TearDown() override { platform::SetCommandRunner(nullptr); }
    std::string Unit() const { return ReadFile(units_ + "/KxDrv32.service"); }
    bool UnitExists() const { return std::filesystem::exists(units_ + "/KxDrv32.service"); }

    TempFolder folder_;
    std::string units_ = folder_ / "units";
    std::string programs_ = folder_ / "Movra Fax";
    std::string registry_ = folder_ / "registry.ini";
    ScopedEnv unitFolder_{"KX_SYSTEMD_UNIT_DIR", units_};
    ScopedEnv registryFile_{"KX_REGISTRY_FILE", registry_};
    std::vector<std::string> commands_;
    std::string refused_;
};

TEST_F(ServiceInstallTest, MissingServiceIsCreatedAndStartedAnExistingOneOnlyStarted) {
    EXPECT_EQ(InstallKXService("1"), -1);
    ASSERT_TRUE(UnitExists());
    const std::string unit = Unit();
    EXPECT_NE(unit.find("Description=MovraFax Engine\n"), std::string::npos);
    EXPECT_NE(unit.find("ExecStart=\"" + programs_ + "/kxdrv32\" \"/&service\"\n"), std::string::npos) << unit;
    EXPECT_NE(unit.find("Type=notify\n"), std::string::npos) << unit;
    EXPECT_EQ(commands_, (std::vector<std::string>{"systemctl daemon-reload", "systemctl enable KxDrv32.service",
                                                   "systemctl start KxDrv32.service"}));
    commands_.clear();
    EXPECT_EQ(InstallKXService("1"), 0);
    EXPECT_EQ(commands_, (std::vector<std::string>{"systemctl start KxDrv32.service"}));
}

TEST_F(ServiceInstallTest, ServiceRunsAsItsOwnUserWithTheModemDevicesGroup) {
    ASSERT_EQ(InstallKXService("0"), -1);
    const std::string unit = Unit();
    for (const char* line : {"User=movrafax\n", "Group=movrafax\n", "SupplementaryGroups=dialout\n",
                             "NoNewPrivileges=yes\n", "StateDirectoryMode=3770\n", "UMask=0007\n"})
        EXPECT_NE(unit.find(line), std::string::npos) << line << unit;
    EXPECT_EQ(unit.find("User=root"), std::string::npos) << unit;
}

TEST_F(ServiceInstallTest, OnDemandServiceIsNotEnabledAndARefusedStartIsReported) {
    refused_ = "start";
    EXPECT_EQ(InstallKXService("0"), -4);
    EXPECT_TRUE(UnitExists());
    EXPECT_EQ(std::count(commands_.begin(), commands_.end(), "systemctl enable KxDrv32.service"), 0);
}

TEST_F(ServiceInstallTest, WithoutTheRightToManageServicesNothingIsTouched) {
    ScopedEnv elsewhere("KX_SYSTEMD_UNIT_DIR", folder_ / "no-such-folder");
    EXPECT_EQ(InstallKXService("1"), -2);
    EXPECT_EQ(RemoveService("KxDrv32"), -1);
    EXPECT_EQ(ChangeKXServiceConfig("KxDrv32", 2, 0, 0, 0), -1);
    EXPECT_TRUE(commands_.empty());
}

TEST_F(ServiceInstallTest, RemovingStopsAndDeletesOnlyTheSuitesService) {
    ASSERT_EQ(InstallKXService("1"), -1);
    commands_.clear();
    EXPECT_EQ(RemoveService("sshd"), 0) << "another service is not ours to delete";
    EXPECT_TRUE(commands_.empty());
    EXPECT_EQ(RemoveService("kxdrv32"), 1);
    EXPECT_FALSE(UnitExists());
    EXPECT_EQ(commands_, (std::vector<std::string>{"systemctl stop KxDrv32.service",
                                                   "systemctl disable KxDrv32.service", "systemctl daemon-reload"}));
    EXPECT_EQ(RemoveService("KxDrv32"), 0) << "gone already";
}

TEST_F(ServiceInstallTest, StartTypeChangesAndNothingElse) {
    ASSERT_EQ(InstallKXService("0"), -1);
    const std::string before = Unit();
    commands_.clear();
    EXPECT_EQ(ChangeKXServiceConfig("KxDrv32", 4, 1, 2, 3), 0);
    EXPECT_NE(Unit().find("[Unit]\nRefuseManualStart=yes\n"), std::string::npos) << "disabled: refuses to start";
    EXPECT_EQ(commands_.back(), "systemctl disable KxDrv32.service");
    EXPECT_EQ(ChangeKXServiceConfig("KxDrv32", 2, 0, 0, 0), 0);
    EXPECT_EQ(Unit(), before);
    EXPECT_EQ(commands_.back(), "systemctl enable KxDrv32.service");
    EXPECT_EQ(ChangeKXServiceConfig("KxDrv32", 7, 0, 0, 0), -1);
    EXPECT_EQ(ChangeKXServiceConfig("cron", 3, 0, 0, 0), -1);
}

TEST_F(ServiceInstallTest, GeneratedUnitPassesSystemdsOwnCheck) {
    ASSERT_EQ(InstallKXService("1"), -1);
    ASSERT_EQ(ChangeKXServiceConfig("KxDrv32", 4, 0, 0, 0), 0);
    platform::SetCommandRunner(nullptr);
    if (!std::filesystem::exists("/usr/bin/systemd-analyze")) GTEST_SKIP() << "no systemd-analyze here";
    platform::CommandOutput output;
    EXPECT_EQ(platform::RunCommand({"systemd-analyze", "verify", units_ + "/KxDrv32.service"}, &output, 120000), 0)
        << output.err << "\n" << Unit();
    EXPECT_EQ(output.err.find(units_), std::string::npos) << output.err;
}

TEST(DialUpEntries, ThereAreNoDialUpEntriesHere) {
    HGLOBAL block = 1;
    EXPECT_EQ(EnumRasEntries(RAS_LIST_ENTRIES, &block, nullptr, nullptr), 0);
    EXPECT_EQ(block, 0u);
    EXPECT_EQ(EnumRasEntries(7, &block, nullptr, nullptr), 0);
}

TEST(DialUpEntries, StoredPasswordsComeBackAndLookAlwaysTheSame) {
    std::mt19937 random(11);
    for (size_t length = 0; length <= 70; ++length) {
        std::string plain;
        for (size_t i = 0; i < length; ++i) plain += static_cast<char>(random() % 255 + 1);
        char stored[200] = "untouched";
        ASSERT_EQ(EnumRasEntries(RAS_SCRAMBLE, nullptr, stored, plain.data()), 0);
        char back[100] = "untouched";
        ASSERT_EQ(EnumRasEntries(RAS_UNSCRAMBLE, nullptr, stored, back), 0);
        EXPECT_EQ(std::string(back), plain.substr(0, 63)) << length;
        if (length == 0) {
            EXPECT_STREQ(stored, "") << "an empty password stays empty";
            continue;
        }
        ASSERT_EQ(std::strlen(stored), 132u) << length;
        for (size_t i = 0; i < 132; ++i) ASSERT_TRUE(stored[i] >= '0' && stored[i] <= '?') << length;
    }
    // A damaged stored form gives an empty password, never bytes of the buffer.
    char back[100] = "untouched";
    EXPECT_EQ(EnumRasEntries(RAS_UNSCRAMBLE, nullptr, const_cast<char*>("0123zz"), back), 0);
    EXPECT_STREQ(back, "");
}

TEST(DialUpEntries, StoringAPasswordKeepsTheSettingsFileToItsOwner) {
    TempFolder folder;
    ScopedEnv registry("KX_REGISTRY_FILE", folder / "registry.ini");
    std::ofstream(folder / "registry.ini") << "[SOFTWARE\\Movra\\MovraFax]\nDataPath=" << folder.path() << "\n";
    std::ofstream(folder / "movrafax.ini") << "[EMail]\nSMTPPassword=\n";
    chmod((folder / "movrafax.ini").c_str(), 0644);
    char stored[200];
    ASSERT_EQ(EnumRasEntries(RAS_SCRAMBLE, nullptr, stored, const_cast<char*>("secret")), 0);
    struct stat st {};
    ASSERT_EQ(stat((folder / "movrafax.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
