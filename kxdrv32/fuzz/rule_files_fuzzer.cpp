// The text files that make the engine act: message rules (any member of the service's group may
// write them; the engine compiles them before it refuses them) and .mix playlists. The first byte
// picks the reader; the rest is the file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kxcore32/documents/fuzz/fuzz_fixture_file.h"
#include "kxdrv32/core/rules/message_rules.h"
#include "kxdrv32/voice/mix_playlists.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1) {
        static const std::string path = kxcore32::fuzzing::FuzzFilePath(".mix");
        if (!kxcore32::fuzzing::WriteFuzzFile(path, data + 1, size - 1)) return 0;
        std::vector<voice::MixItem> items;
        voice::ReadMixPlaylist(path, items);
        return 0;
    }
    const RuleFile rules = ParseRuleText(text);
    for (const MessageRule& rule : rules.rules) {
        RuleCallerMatches(rule, "[5551234]");
        RuleTypeAndStationMatch(rule, (data[0] & 2) != 0, "REMOTE 1");
    }
    NumberPatternMatches(text, "5551234");
    RuleCallerNumber(text);
    return 0;
}
