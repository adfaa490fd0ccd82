/*
 * Replaces a fax document's description and then puts its old modification time back. A PDF goes
 * through a temporary TIFF and a new PDF that is renamed over the document, while other files are
 * changed in place by one call. The kxcore32 functions come in through TDescriptionCalls, and
 * failures are reported as a result code with an optional text.
 */
#include "client/common/document_description.h"

#include <filesystem>

#include "client/common/paths.h"
#include "client/common/record_file.h"
#include "client/common/text_utils.h"
#include "platform/codepage/codepage.h"

namespace kx {

namespace fs = std::filesystem;

TDescriptionWrite WriteDocumentDescription(const std::string& path, const std::string& text,
                                           const std::string& tempFolder, const TDescriptionCalls& calls,
                                           std::string* error) {
  std::error_code failure;
  // Read before anything is written, because the rewrite itself changes the time.
  const fs::file_time_type time = fs::last_write_time(path, failure);
  if (failure) return TDescriptionWrite::kNoTime;
  const std::string description = platform::Utf8CutToChars(text, kDescriptionChars);
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return TDescriptionWrite::kFailed;
  };
  if (LowerAscii(fs::path(path).extension().string()) != ".pdf") {
    const int32_t result = calls.setDescription(path.c_str(), description.c_str());
    if (result != 0) return fail("SetDescription " + std::to_string(result));
  } else {
    fs::create_directories(tempFolder, failure);
    const std::string work = CreateUniqueFolder(tempFolder, "." + ExtractFileNameNoExt(path) + "-");
    if (work.empty()) return fail("cannot create a folder in " + tempFolder);
    const std::string tiff = work + ExtractFileNameNoExt(path) + ".tif";
    // Made in the document's own folder, so the rename stays within one file system.
    const std::string pdf = CreateUniqueTemporary(ExtractFilePath(path), "." + ExtractFileNameNoExt(path) + "-", ".pdf");
    int32_t result = pdf.empty() ? -3 : calls.glue(tiff.c_str(), path.c_str(), description.c_str());
    std::string why;
    if (pdf.empty()) why = "cannot create a file beside " + path;
    else if ((result & 0xFFFF) != 0) why = "GlueFaxsExEx " + std::to_string(static_cast<int16_t>(result & 0xFFFF));
    else if ((result = calls.tiff2Pdf(pdf.c_str(), tiff.c_str(), description.c_str())) != 0)
      why = "Tiff2Pdf " + std::to_string(result);
    else {
      // The new file takes over the document's permissions before it takes its place.
      fs::permissions(pdf, fs::status(path, failure).permissions(), failure);
      if (!RenameOver(pdf, path, &why)) result = -1;
    }
    fs::remove_all(work, failure);
    // After a successful rename the temporary name is gone, so only a failure has a PDF to remove.
    if (!why.empty()) {
      if (!pdf.empty()) fs::remove(pdf, failure);
      return fail(why);
    }
  }
  fs::last_write_time(path, time, failure);
  return TDescriptionWrite::kWritten;
}

}  // namespace kx
