// Answering scripts (.kxa): any member of the service's group may write one, and the engine and
// the script editor's checker read it. The file goes through the checker (which compiles every
// operation line and follows the section headers, IFs and GOTOs); each of its lines is compiled
// alone too, as the engine compiles a block's lines.
#include <cstdint>
#include <string>
#include <string_view>

#include "kxcore32/documents/fuzz/fuzz_fixture_file.h"
#include "kxdrv32/voice/script_engine.h"
#include "kxdrv32/voice/script_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = kxcore32::fuzzing::FuzzFilePath(".kxa");
    if (!kxcore32::fuzzing::WriteFuzzFile(path, data, size)) return 0;
    std::string why;
    voice::CheckScriptFile(path, &why);

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    int number = 0;
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        voice::ScriptOp op{};
        voice::CompileScriptLine(nullptr, line.substr(0, voice::kScriptLineChars), ++number, op);
        size_t pos = 0;
        voice::ReadScriptOperand(line, pos);
        start = end + 1;
    }
    return 0;
}
