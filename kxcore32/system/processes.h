// What the process exports share with the library's other parts and its tests.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>

#include "platform/process/process.h"

namespace kxcore32 {

// The part after the last "/" (or "\"); a separator in the first place does not count.
std::string FileTitleOf(std::string_view path);

// Polls the started program every 55 ms: 0 when it ended (its exit code stored), -1 once more
// than `limitMs` passed (looked at first after each poll), -9999 when `cancel` holds 2; a program
// given up on is ended.
int32_t WaitForProgram(platform::Process& program, uint32_t limitMs, uint32_t* exitCode, const int32_t* cancel);

}  // namespace kxcore32
