// The suite's program and data folders as the library's readers and writers build their paths.
#pragma once

#include <string>
#include <string_view>

namespace kxcore32 {

struct MovraPaths {
    std::string program;  // ends in "/"
    std::string data;     // ends in "/"
    bool fallback = false;  // the program folder is not registered
};

MovraPaths ReadMovraPaths();

// The program folder + name; the data folder + part 1 + part 2.
std::string MakeProgramFilePath(std::string_view name);
std::string MakeDataFilePath(std::string_view part1, std::string_view part2);

}  // namespace kxcore32
