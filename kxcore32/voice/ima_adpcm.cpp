// IMA/DVI ADPCM: the 4-bit coder of IMA ADPCM wave files and of several voice modems, and the
// 3-bit decoder of modem format 275.
#include "kxcore32/kxcore32.h"

#include <algorithm>

#include "kxcore32/voice/ima_adpcm_steps.h"

namespace {

// The state as the steps hold it, and back.
ima::Steps Take(const ImaAdpcmState* state) { return {state->predictor, state->stepIndex}; }
void Give(ImaAdpcmState* state, const ima::Steps& s) {
    state->predictor = static_cast<int16_t>(s.predictor);
    state->stepIndex = static_cast<uint8_t>(s.index);
}

}  // namespace

void ImaAdpcmInit(ImaAdpcmState* state, int stepIndex, int predictor) {
    state->predictor = static_cast<int16_t>(std::clamp(predictor, -32768, 32767));
    state->stepIndex = static_cast<uint8_t>(std::clamp(stepIndex, 0, ima::kMaxStepIndex));
    state->spare = 0;
}

int16_t ImaAdpcmDecode4(ImaAdpcmState* state, int code) {
    ima::Steps s = Take(state);
    const int16_t sample = ima::Decode4(s, code);
    Give(state, s);
    return sample;
}

int16_t ImaAdpcmDecode3(ImaAdpcmState* state, int code) {
    ima::Steps s = Take(state);
    const int16_t sample = ima::Decode3(s, code);
    Give(state, s);
    return sample;
}

int ImaAdpcmEncode4(ImaAdpcmState* state, int16_t sample) {
    ima::Steps s = Take(state);
    const int code = ima::Encode4(s, sample);
    Give(state, s);
    return code;
}
