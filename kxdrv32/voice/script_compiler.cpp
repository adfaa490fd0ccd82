#include "kxdrv32/core/line_context.h"
#include "kxdrv32/voice/script_engine.h"

namespace voice {

int32_t CompileScriptCommand(LineContext* ctx, int keyed) {
    (void)keyed;
    if (!ctx || !ctx->script) return kCompileNothing;
    return kCompileNothing;
}

}  // namespace voice

namespace voice {

int PollScriptCommand(LineContext*) { return 0; }
int CompileTypedKeys(LineContext*, std::string_view, std::string*) { return kCompileNothing; }
std::string ExpandScriptVariables(LineContext*, std::string_view text, size_t outLength) {
    return std::string(text.substr(0, outLength ? outLength - 1 : 0));
}
int CheckScriptFile(const std::string&, std::string*) { return 0; }
std::string ScriptFilePath(std::string_view scriptName) { return std::string(scriptName); }
int32_t StartScriptSession(LineContext*) { return kCompileNothing; }
int32_t EnterScriptSection(LineContext*, std::string_view) { return 0; }

}  // namespace voice
