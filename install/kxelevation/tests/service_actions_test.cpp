// The privileged helper's service actions, run as the engine runs them (through its argument
// alone), with a unit folder of the test's own and a systemctl that writes down what it is asked.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "install/common/tests/install_test_support.h"
#include "platform/process/process.h"
#include "platform/testing/test_env.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::ScopedEnv;
using platform::testing::TempFolder;

using kxinstall::testing::Read;

int RunHelper(const std::string& action, const std::vector<std::string>& arguments = {}) {
    platform::Process helper;
    std::vector<std::string> argv = {std::string(KX_PROGRAM_DIR) + "/kxelevation", action};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    if (helper.Start(argv) != 0) return -1;
    int code = -1;
    return helper.Wait(30000, &code) ? code : -1;
}

// A unit folder of the test's own and a systemctl on PATH that writes down what it is asked.
class ElevatedServiceActions : public ::testing::Test {
protected:
    ElevatedServiceActions() {
        fs::create_directories(units);
        fs::create_directories(bin);
        std::ofstream(bin + "/systemctl") << "#!/bin/sh\necho \"$@\" >> '" << calls << "'\n";
        chmod((bin + "/systemctl").c_str(), 0755);
    }
    TempFolder top;
    const std::string units = top / "units";
    const std::string bin = top / "bin";
    const std::string calls = top / "systemctl.log";
    ScopedEnv unitDir{"KX_SYSTEMD_UNIT_DIR", units};
    ScopedEnv path{"PATH", bin + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")};
    ScopedEnv registry{"KX_REGISTRY_FILE", top / "registry.ini"};
};

TEST_F(ElevatedServiceActions, InstallWritesTheNotifyingUnitAndStartsItRemoveTakesItAway) {

    EXPECT_EQ(RunHelper("service-install-auto"), 0);
    const std::string unit = Read(units + "/KxDrv32.service");
    EXPECT_NE(unit.find("Type=notify\n"), std::string::npos) << unit;
    EXPECT_NE(unit.find("/kxdrv32\" \"/&service\"\n"), std::string::npos) << unit;
    EXPECT_NE(Read(calls).find("enable KxDrv32.service\nstart KxDrv32.service\n"), std::string::npos) << Read(calls);

    EXPECT_EQ(RunHelper("service-remove"), 0);
    EXPECT_FALSE(fs::exists(units + "/KxDrv32.service"));
    EXPECT_NE(Read(calls).find("stop KxDrv32.service"), std::string::npos);
    EXPECT_EQ(RunHelper("service-remove"), 0) << "nothing left to remove is done too";
    EXPECT_EQ(RunHelper("service-frobnicate"), 2);
}

// The start type is one of two fixed words; anything else is refused before anything runs.
TEST_F(ElevatedServiceActions, TheStartTypeTakesAutoOrDemandAndRefusesAnythingElse) {

    EXPECT_EQ(RunHelper("service-start-type", {"auto"}), 1) << "no unit yet: nothing to change";
    ASSERT_EQ(RunHelper("service-install"), 0);
    const std::string installed = Read(calls);
    const struct {
        std::vector<std::string> arguments;
        int exit;
    } refused[] = {
        {{"2"}, 3}, {{"AUTO"}, 3}, {{"../../tmp/lib"}, 3}, {{""}, 3}, {{}, 2}, {{"auto", "now"}, 2},
    };
    for (const auto& c : refused)
        EXPECT_EQ(RunHelper("service-start-type", c.arguments), c.exit) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(Read(calls), installed) << "a refused run asks systemctl nothing";

    EXPECT_EQ(RunHelper("service-start-type", {"auto"}), 0);
    const std::string atBoot = Read(calls);
    EXPECT_EQ(atBoot.substr(installed.size()), "enable KxDrv32.service\n");
    EXPECT_EQ(RunHelper("service-start-type", {"demand"}), 0);
    EXPECT_EQ(Read(calls).substr(atBoot.size()), "disable KxDrv32.service\n");
    EXPECT_EQ(RunHelper("service-remove"), 0);
}

}  // namespace
