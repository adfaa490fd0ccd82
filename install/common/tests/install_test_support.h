// What the installer's tests share: files read and written, running a tool with its output, and a
// CUPS scheduler of a test's own whose server bin folder, below its own, takes the test's filter
// and backend links.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "client/common/tests/private_cups.h"
#include "platform/process/run_command.h"

namespace kxinstall::testing {

struct TCommand {
    int code;
    std::string out;  // the standard output, then the standard error
};

inline TCommand Exec(const std::vector<std::string>& argv, int limitMs = 240000) {
    platform::CommandOutput output;
    const int code = platform::RunCommand(argv, &output, limitMs);
    return {code, output.out + output.err};
}

inline std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes `text` as the file, making the folders above it.
inline void Write(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The scheduler below `folder` (ending in "/"). Made, its server bin folder holds the system's
// filters but the suite's and CUPS's own programs, for a test to add its links; Start runs it.
class TPrivateCups : public kx::testing::TCupsScheduler {
public:
    explicit TPrivateCups(const std::string& folder) : TCupsScheduler(folder, folder + "serverbin") {
        namespace fs = std::filesystem;
        for (const char* sub : {"filter", "backend"}) fs::create_directories(serverBin() + "/" + sub);
        for (const char* sub : {"daemon", "notifier", "cgi-bin", "monitor"})
            if (fs::exists(std::string("/usr/lib/cups/") + sub))
                fs::create_directory_symlink(std::string("/usr/lib/cups/") + sub, serverBin() + "/" + sub);
        // The suite's own filter, where an installed package left it, is the test's to link.
        for (const auto& entry : fs::directory_iterator("/usr/lib/cups/filter"))
            if (entry.path().filename() != "rastertomovrafax")
                fs::create_symlink(entry.path(), serverBin() + "/filter/" + entry.path().filename().string());
    }
};

}  // namespace kxinstall::testing
