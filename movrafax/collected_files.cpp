/*
 * Turns a list of files into one fax document over several calls, since printing finishes later.
 * TakeCommandLineFiles fills the list, Walk advances through it and stops at each print job, and
 * TakeConvertedFile puts the result into the list so that the next Walk can go on.
 */
#include "movrafax/collected_files.h"

#include "client/common/message_files.h"
#include "client/common/paths.h"

namespace movrafax {

bool TCommandLineFiles::TakeCommandLineFiles(const std::vector<std::string>& parameters) {
  // A leading "2" marks the print-job converter's hand-over, not a list of files.
  if (parameters.size() < 2 || parameters[0] == "2") return false;
  const size_t first = parameters[0] == "%1" ? 1 : 0;
  files_.clear();
  for (size_t i = first; i < parameters.size() && files_.size() < kSlots; ++i) {
    if (!kx::FileExists(parameters[i])) break;
    files_.push_back(parameters[i]);
  }
  if (files_.empty()) return false;
  processed_ = 0;
  collecting_ = true;
  // No print job is outstanding yet, so the first Walk may start at once.
  convertedArrived_ = true;
  return true;
}

bool TCommandLineFiles::TakeConvertedFile(const std::string& file) {
  if (!collecting_ || convertedArrived_ || processed_ == 0) return false;
  // Walk has already stepped past the file it printed, so its slot is processed_ - 1.
  files_[processed_ - 1] = file;
  convertedArrived_ = true;
  return true;
}

std::string TCommandLineFiles::Walk(const TPrintStep& print, const TJoinStep& join, const std::string& sendFolder) {
  while (collecting_ && convertedArrived_ && processed_ < files_.size()) {
    const std::string file = files_[processed_++];
    if (kx::IsMessageFile(file)) continue;
    const TPrintFileResult printed = print(file);
    if (printed == TPrintFileResult::Printing) {
      convertedArrived_ = false;
      return {};
    }
    // A file that cannot be printed (the user has been told) leaves the list rather than
    // stopping it for good.
    if (printed == TPrintFileResult::Failed) files_.erase(files_.begin() + static_cast<long>(--processed_));
  }
  if (!collecting_ || !convertedArrived_) return {};
  // Cleared before joining, so a failed join is not tried again on the next tick.
  collecting_ = false;
  if (files_.empty()) return {};
  const std::string document = sendFolder + WT_UniqueSendName(sendFolder) + ".tif";
  return join(document, files_) ? document : std::string();
}

std::string WT_UniqueSendName(const std::string& sendFolder) {
  std::string name;
  for (int i = 1; i <= 9999; ++i) {
    // Nothing is reserved: the name is taken only once the document is written.
    name = "mix_" + std::to_string(i);
    if (!kx::FileExists(sendFolder + name + ".tif")) break;
  }
  return name;
}

}  // namespace movrafax
