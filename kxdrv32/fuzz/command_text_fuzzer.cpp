// The command texts that the desktop programs, and any member of the service's group, leave in a
// line record: the parser, the switch splitter and the line number reader.
#include <cstdint>
#include <string_view>

#include "kxdrv32/core/command_text.h"
#include "shared_records/line_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ParseCommandText(text);
    CommandSwitches(text);
    LineCommandNumber(text);
    std::string argument;
    for (size_t at = 0; at < size && at < 8; ++at) {
        ParseQuotedArgument(text, at, &argument);
        ParseDelimitedArgument(text, at, &argument, 64, ' ');
    }
    return 0;
}
