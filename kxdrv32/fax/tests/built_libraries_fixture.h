// The engine's client libraries as the build made them, loaded over a test's data folder (named
// through the registry stand-in, as the libraries find it).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kxdrv32/core/engine_libraries.h"
#include "kxdrv32/core/engine_state.h"
#include "platform/ini/ini.h"
#include "platform/testing/test_env.h"

namespace fax::test {

class BuiltLibraries {
public:
    // Loads them; `registryFile` is the registry stand-in written for them.
    void Load(const std::string& registryFile) {
        platform::IniFile(registryFile).WriteString("SOFTWARE\\Movra\\MovraFax", "Path", std::string(KX_PROGRAM_DIR) + "/");
        platform::IniFile(registryFile).WriteString("SOFTWARE\\Movra\\MovraFax", "DataPath", gEngine.dataFolder);
        registry_ = std::make_unique<platform::testing::ScopedEnv>("KX_REGISTRY_FILE", registryFile);
        gEngine.programFolder = std::string(KX_PROGRAM_DIR) + "/";
        std::string error;
        ASSERT_TRUE(LoadEngineLibraries(&error)) << error;
        ASSERT_NE(gLibraries.coverPageToHBitmap, nullptr);
    }
    ~BuiltLibraries() {
        if (registry_) UnloadEngineLibraries();
    }

private:
    std::unique_ptr<platform::testing::ScopedEnv> registry_;
};

}  // namespace fax::test
