/*
 * Builds the full path of a received message. The parts picked by the format bits are joined,
 * characters unfit for a file name become '-', and the receive folder is scanned for names already
 * numbered in brackets. The number added at the end comes from a running counter, kept in the
 * engine and in the settings file, or, without that bit, is added only when a match is found.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/session/session_end.h"
#include "kxdrv32/core/settings/file_helpers.h"
#include "kxdrv32/core/settings/engine_settings.h"
#include "kxdrv32/core/settings/settings_file.h"
#include "platform/clock/clock.h"
#include "platform/codepage/codepage.h"

namespace {

constexpr uint32_t kNameDate = 0x02, kNameDigits = 0x08, kNameStation = 0x10, kNameLine = 0x20;
constexpr uint32_t kNameCounter = 0x40, kNameVoiceCounter = 0x80;
constexpr size_t kStationMax = 32;

// The number in brackets of a name "... (n).ext": the digits after its last '('.
uint32_t NumberInBrackets(const std::string& name) {
  // strtoul stops at the closing bracket, so "L2 (14).kxf" gives 14; no bracket or no digits after
  // it gives 0.
  size_t open = name.rfind('(');
  if (open == std::string::npos) return 0;
  return static_cast<uint32_t>(std::strtoul(name.c_str() + open + 1, nullptr, 10));
}

bool SameExtension(const std::string& name, std::string_view extension) {
  if (name.size() < extension.size()) return false;
  std::string_view tail = std::string_view(name).substr(name.size() - extension.size());
  for (size_t i = 0; i < tail.size(); ++i)
    if (platform::Cp1251Lower(tail[i]) != platform::Cp1251Lower(extension[i])) return false;
  return true;
}

}  // namespace

void MakeMessageFileName(LineContext* ctx, std::string* out, int fileKind, uint32_t formatBits) {
  std::string folder = ReadSetting(ctx, [](const LineSettings& s) { return s.recPath; });
  // A path without a final slash is cut back to its last one: "/a/b" gives "/a/". Without any
  // slash npos + 1 is 0, which leaves the folder empty.
  if (!folder.empty() && folder.back() != '/') folder = folder.substr(0, folder.rfind('/') + 1);
  const char* extension = fileKind == 0 ? ".kxf" : fileKind == 1 ? ".qfx" : fileKind == 2 ? ".tif" : ".wav";
  const bool faxKind = fileKind >= 0 && fileKind <= 2;

  std::string number = ctx->session.dialNumber;
  if (number.empty()) {
    std::lock_guard lock(ctx->textsLock);
    number = ctx->callerId.number;
  }
  std::string digits;
  for (char c : number)
    if ((c >= '0' && c <= '9') || c == 'x') digits += c;
  std::string station;
  std::string remote(ctx->faxSession.RemoteId, strnlen(ctx->faxSession.RemoteId, kStationMax));
  // The cast keeps bytes above 0x7F, which a signed char would make negative and drop with the
  // blanks.
  for (char c : remote)
    if (static_cast<unsigned char>(c) > ' ' && std::string_view(":<>/\\|*?\"").find(c) == std::string_view::npos)
      station += c;

  std::string name;
  char part[96];
  if (formatBits & kNameLine) {
    std::snprintf(part, sizeof part, "L%d ", ctx->lineNumber);
    name += part;
  }
  if ((formatBits & kNameDigits) && !digits.empty()) name += "[" + digits + "] ";
  if ((formatBits & kNameStation) && faxKind && !station.empty()) name += "#" + station + " ";
  if (formatBits & kNameDate) {
    std::string format;
    {
      std::lock_guard lock(gEngine.settingsLock);
      format = gEngine.settings.dateFormat;
    }
    if (format.empty()) format = "dd-MM-yyyy";
    name += "{" + ReplaceChars(platform::FormatDatePicture(format, EngineLocalTime()), "\\/:><*?|\"'", '-') + "}";
  }
  name = ReplaceChars(name, "><*?|\"'", '-');
  // Each part but the date ends in a blank, so "L2 " must become "L2" before the number adds its
  // own.
  if (!name.empty() && name.front() == ' ') name.erase(0, 1);
  if (!name.empty() && name.back() == ' ') name.pop_back();
  std::string base = folder + name;

  // A taken bare name counts as number 1, so the next file becomes "(2)".
  uint32_t maximum = FileExists(base + extension) || (fileKind == 2 && FileExists(base + ".pdf")) ? 1 : 0;
  const bool endsInFolder = name.empty();
  // The common counter numbers files of all kinds together; otherwise only files with the same
  // extension count.
  const bool anyExtension = (formatBits & kNameCounter) && !(formatBits & kNameVoiceCounter);
  ForEachMatchingFile(base + (endsInFolder ? "(*.*" : " (*.*"), [&](const std::filesystem::directory_entry& entry) {
    std::string found = entry.path().filename().string();
    if (anyExtension || SameExtension(found, extension)) maximum = std::max(maximum, NumberInBrackets(found));
    return true;
  });

  uint32_t suffix = 0;
  if (formatBits & kNameCounter) {
    const bool voiceCounter = !faxKind && (formatBits & kNameVoiceCounter);
    std::atomic<uint32_t>& counter = voiceCounter ? gEngine.wavRecordNumber : gEngine.recordNumber;
    // The larger of the two wins: with the counter at 7 and "(12)" in the folder the file gets 13,
    // and the counter moves on to 13 as well.
    suffix = std::max(counter.load(), maximum) + 1;
    counter = suffix;
    ProfileWrite(SettingsFilePath(), "Receive", voiceCounter ? "WavRecordNumber" : "RecordNumber", std::to_string(suffix));
  } else if (maximum >= 1) {
    suffix = maximum + 1;
  }
  if (suffix) {
    std::snprintf(part, sizeof part, endsInFolder ? "(%u)" : " (%u)", suffix);
    base += part;
  }
  *out = base + extension;
}
