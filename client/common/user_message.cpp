/*
 * Reaches the user through two process-wide function pointers, one for messages and one for
 * questions, swapped and read atomically so that any thread may report while another installs a
 * sink.
 */
#include "client/common/user_message.h"

#include <atomic>
#include <cstdio>

namespace kx {

namespace {

void WriteToStandardError(std::string_view caption, std::string_view text) {
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
               static_cast<int>(text.size()), text.data());
}

std::atomic<TUserMessageSink> sink{nullptr};
std::atomic<TUserQuestionSink> questionSink{nullptr};

}  // namespace

TUserMessageSink SetUserMessageSink(TUserMessageSink newSink) { return sink.exchange(newSink); }

void ShowUserError(std::string_view caption, std::string_view text) {
  // Read once into a local: a sink removed meanwhile on another thread cannot turn null between
  // the test and the call.
  TUserMessageSink current = sink.load();
  (current ? current : WriteToStandardError)(caption, text);
}

TUserQuestionSink SetUserQuestionSink(TUserQuestionSink newSink) { return questionSink.exchange(newSink); }

bool AskUserYesNo(std::string_view text) {
  TUserQuestionSink current = questionSink.load();
  return current && current(text);
}

}  // namespace kx
