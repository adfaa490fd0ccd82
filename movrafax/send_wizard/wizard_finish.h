// The end of a wizard run: the choices of every sheet stored for the next run and for the
// caller's action, by the result the form closed with.
#pragma once

#include <string>

namespace movrafax {

// A voice file (.wav, .mix, .txt) goes only on a line with voice functions, and with dialling
// only while the line recognises its signals in software; false (the user told why) otherwise.
bool CanSendVoiceMessage(const std::string& file, bool withDialling);

}  // namespace movrafax
