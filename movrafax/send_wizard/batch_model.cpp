/*
 * Names and writes the file that a batch becomes. The first entry decides between voice and fax,
 * and that one flag then selects the [History] keys, the extension and the way of writing: a
 * playlist text for voice, a call to the core library for fax. The functions keep no state of
 * their own, so the caller passes the same flag to naming and writing.
 */
#include "movrafax/send_wizard/batch_model.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "client/common/date_time.h"
#include "client/common/file_kinds.h"
#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "client/common/text_utils.h"
#include "movrafax/library_binding.h"
#include "movrafax/send_wizard/voice_record_model.h"
#include "platform/codepage/codepage.h"

namespace movrafax {

namespace {

std::string Extension(bool voice) { return voice ? ".mix" : ".tif"; }

}  // namespace

bool IsVoiceBatch(const std::vector<std::string>& entries) {
  if (entries.empty()) return false;
  const std::string& first = entries.front();
  return first.starts_with(kToneEntry) || kx::IsWaveFile(first);
}

// The keys are composed from the kind, such as "UseFaxBatchName" and "FaxBatchDateMode". The date
// is also added when the stem is empty, whatever its key says, so the name is never a bare
// extension. If "Пакет.tif" is taken, "Пакет (2).tif" is tried next. No file is created here, so
// the name is not reserved.
std::string MakeBatchFileName(const std::string& sendPath, bool voice) {
  const char* kind = voice ? "Voice" : "Fax";
  std::string stem;
  if (kx::ReadIniBool("History", std::string("Use") + kind + "BatchName", true))
    stem = kx::ReadIniString("History", std::string(kind) + "BatchName",
                             voice ? kx::GetLangConst("Голосовой пакет", "cVoiceBatch", kx::lsMovraFax)
                                   : kx::GetLangConst("Пакет", "cBatch", kx::lsMovraFax));
  if (kx::ReadIniBool("History", std::string("Use") + kind + "BatchDate", true) || stem.empty())
    stem = kx::AddDateToName(stem, kx::ReadIniInteger("History", std::string(kind) + "BatchDateMode", 0) == 0 ? 1 : 2);
  const std::string folder = kx::IncludeTrailingBackslash(sendPath);
  for (int n = 1;; ++n) {
    const std::string name = folder + stem + (n > 1 ? " (" + std::to_string(n) + ")" : "") + Extension(voice);
    if (!kx::FileExists(name)) return name;
  }
}

// For a fax batch "a" becomes "a.tif" and "a.tif" stays; the other kind's extension is not
// replaced, so "a.tif" typed for a voice batch gives "a.tif.mix".
std::string BatchTargetName(const std::string& sendPath, std::string_view typed, bool voice) {
  if (typed.empty() || !IsSafeVoiceName(typed)) return {};
  std::string name = kx::IncludeTrailingBackslash(sendPath) + std::string(typed);
  if (!kx::HasExtension(name, Extension(voice))) name += Extension(voice);
  return name;
}

// "DTMF: 12#" becomes "&12#"; other entries keep their path.
std::string PlaylistText(const std::vector<std::string>& entries) {
  std::string text;
  for (const std::string& entry : entries)
    text += platform::Utf8ToCp1251(entry.starts_with(kToneEntry) ? "&" + entry.substr(kToneEntry.size()) : entry) +
            "\r\n";
  return text;
}

// Three documents starting with "a.tif" give "a [3].tif" beside the first one.
std::string MakeJoinedFileName(const std::string& first, size_t count) {
  const std::filesystem::path path(first);
  return kx::MakeUniqueFileName(
      (path.parent_path() / (path.stem().string() + " [" + std::to_string(count) + "]" + path.extension().string())).string());
}

bool WriteBatchFile(const std::string& target, const std::vector<std::string>& entries, bool voice, bool fourToOne,
                    std::string* error) {
  // The temporary file lies in the target's own folder, so the rename stays on one file system. As
  // the target is replaced last, it may itself be one of the entries.
  const std::string temporary = kx::ExtractFilePath(target) + ".writing-" + kx::ExtractFileName(target);
  std::error_code ignored;
  bool written = false;
  if (voice) {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << PlaylistText(entries);
    // Buffered text may fail to reach the disk only on closing, so the stream is tested before and
    // after.
    written = out.good();
    out.close();
    written = written && out.good();
  } else if (Core.GlueFaxs) {
    std::vector<const char*> list;
    for (const std::string& entry : entries) list.push_back(entry.c_str());
    // The library gets no count: the null pointer ends the list.
    list.push_back(nullptr);
    // Only the low 16 bits are the result code; zero counts as success only if the file is there
    // too.
    const int result = Core.GlueFaxs(temporary.c_str(), list.data(), fourToOne ? kGlueFourOnOne : 0) & 0xFFFF;
    written = result == 0 && kx::FileExists(temporary);
    if (!written && error) *error = std::to_string(result);
  }
  if (written && std::rename(temporary.c_str(), target.c_str()) == 0) return true;
  std::filesystem::remove(temporary, ignored);
  // A code from the join is kept; other failures report the target's name, provided the caller
  // passed in an empty string.
  if (error && error->empty()) *error = target;
  return false;
}

}  // namespace movrafax
