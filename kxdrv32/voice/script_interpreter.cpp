#include "kxdrv32/core/line_context.h"
#include "kxdrv32/voice/script_engine.h"

namespace voice {

ScriptSession::ScriptSession(LineContext* ctx, ScriptLine* line, std::string scriptName)
    : ctx_(ctx), state_(std::make_unique<ScriptState>()) {
    state_->line = line;
    state_->scriptName = std::move(scriptName);
    state_->sectionName = "START";
    if (ctx_) ctx_->script = state_.get();
}

ScriptSession::~ScriptSession() {
    if (ctx_ && ctx_->script == state_.get()) ctx_->script = nullptr;
}

int32_t RunScriptProgram(LineContext* ctx) {
    if (!ctx || !ctx->script) return kRunEnded;
    return kRunEnded;
}

}  // namespace voice
