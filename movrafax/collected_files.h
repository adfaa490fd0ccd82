// A start with a list of files (the file manager's "send to"): every file that is not a fax
// document yet is printed on the fax printer in turn, its fax document taking its place when the
// print job comes back, and then all of them are joined into one document to send.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "movrafax/document_printing.h"

namespace movrafax {

class TCommandLineFiles {
 public:
  static constexpr size_t kSlots = 10;
  using TPrintStep = std::function<TPrintFileResult(const std::string& file)>;
  // Joins the files into the document; false when it could not be made.
  using TJoinStep = std::function<bool(const std::string& document, const std::vector<std::string>& files)>;

  // True when the program's parameters are a list of two or more files ("%1" first is skipped;
  // the list ends at the first parameter that names no file; ten at most).
  bool TakeCommandLineFiles(const std::vector<std::string>& parameters);
  bool Collecting() const { return collecting_; }
  // A print job came back as `file` while a printed file of the list waits for it: it takes that
  // file's place. False when nothing waits.
  bool TakeConvertedFile(const std::string& file);
  // One step on the tick: prints the next file that needs it, and once every file is a fax
  // document joins them into mix_<n>.tif in `sendFolder`. The joined document when that happened,
  // else empty.
  std::string Walk(const TPrintStep& print, const TJoinStep& join, const std::string& sendFolder);

  const std::vector<std::string>& Files() const { return files_; }

 private:
  std::vector<std::string> files_;
  size_t processed_ = 0;
  bool collecting_ = false;
  bool convertedArrived_ = false;
};

// "mix_<n>" for the first n from 1 to 9999 whose "<sendFolder>mix_<n>.tif" does not exist (the
// last one tried after 9999).
std::string WT_UniqueSendName(const std::string& sendFolder);

}  // namespace movrafax
