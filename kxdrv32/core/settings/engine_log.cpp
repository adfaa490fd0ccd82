#include "kxdrv32/core/settings/engine_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>

#include "kxdrv32/core/engine_clock.h"
#include "kxdrv32/core/engine_frame.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/settings/engine_paths.h"
#include "platform/paths/data_folders.h"

namespace {

constexpr int kDefaultRingItems = 700;
constexpr int kMinItemsPerMessage = 7;
constexpr int64_t kHundredthsPerDay = 8640000;

int64_t LogMaxBytes() {
  std::lock_guard lock(gEngineFrame.settingsLock);
  return int64_t{std::clamp(gEngineFrame.settings.engineLogMaxSize, 128, 32768)} * 1024;
}

void CloseLogFile(LogState& log) {
  if (log.file) std::fclose(log.file);
  log.file = nullptr;
  log.filePath.clear();
}

LogRingItem EmptyItem() {
  LogRingItem item;
  std::memset(&item, 0xFF, sizeof item);
  return item;
}

// The next item to fill. Every item is in the file already, so a full ring starts again.
LogRingItem& NextItem(LineContext* ctx) {
  LogState& log = ctx->log;
  if (log.writeIndex + 1 >= log.ringItems) {
    ClearLogRing(ctx);
  } else {
    ++log.writeIndex;
  }
  return log.ring[log.writeIndex];
}

// Texts from outside (a caller's name, a remote station's id, a modem's answer) may hold control
// characters: an escape sequence must not reach a terminal that shows the log, nor a line break
// split one entry into two. They are written as \xHH.
std::string_view EscapeControls(std::string_view text, std::string& escaped) {
  auto control = [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; };
  if (std::none_of(text.begin(), text.end(), control)) return text;
  escaped.clear();
  for (char c : text) {
    if (!control(c)) {
      escaped += c;
      continue;
    }
    char code[5];
    std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned char>(c));
    escaped += code;
  }
  return escaped;
}

bool ProtocolOn(LineContext* ctx) {
  std::lock_guard settings(ctx->settingsLock);
  return ctx->settings.protocol != 0;
}

// Opens the line's log for appending, rotating it to the old copy first when it is too large. A
// rotation that fails leaves the current log as it is and appends to it.
std::FILE* OpenLogFile(LineContext* ctx, const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  auto size = fs::file_size(path, ec);
  if (!ec && static_cast<int64_t>(size) > LogMaxBytes()) {
    // Beside the log, whichever spelling of the Logs folder holds it.
    fs::path old = fs::path(path).replace_filename(fs::path(LogFilePath(ctx, true)).filename());
    fs::rename(path, old, ec);  // replaces an older copy
  }
  // The group of the service's data folder reads the logs; no member writes them.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0640);
  std::FILE* file = fd >= 0 ? ::fdopen(fd, "ab") : nullptr;
  if (fd >= 0 && !file) ::close(fd);
  return file;
}

// Appends finished lines to the line's log file as they come, so that a session the engine does
// not live to end keeps its log. The file stays open between entries; it is opened again when its
// name changes (the line's port) or it has grown past the limit.
void WriteThrough(LineContext* ctx, std::string_view lines) {
  LogState& log = ctx->log;
  if (!ProtocolOn(ctx)) return;
  const std::string path = LogFilePath(ctx, false);
  if (log.file && (path != log.filePath || std::ftell(log.file) > LogMaxBytes())) CloseLogFile(log);
  if (!log.file) {
    log.file = OpenLogFile(ctx, path);
    log.filePath = path;
    if (!log.file) return;
  }
  std::fwrite(lines.data(), 1, lines.size(), log.file);
  std::fflush(log.file);
}

// Appends one message of `size` bytes: text, or binary bytes when `binary`.
void Append(LineContext* ctx, int kind, int level, const char* data, size_t size, bool binary) {
  LogState& log = ctx->log;
  if (log.suspended || log.ring.empty()) return;
  std::lock_guard lock(log.lock);
  std::string escaped;
  if (!binary) {
    std::string_view text = EscapeControls(std::string_view(data, size), escaped);
    data = text.data();
    size = text.size();
  }
  std::string masked;
  if (!log.secret.empty() && std::string_view(data, size).find(log.secret) != std::string_view::npos) {
    masked.assign(data, size);
    for (size_t at = masked.find(log.secret); at != std::string::npos; at = masked.find(log.secret, at + 4))
      masked.replace(at, log.secret.size(), "****");
    data = masked.data();
    size = masked.size();
  }
  const size_t piece = static_cast<size_t>(log.itemCapacity - 2);
  const int maxItems = std::max(log.maxItemsPerMessage, kMinItemsPerMessage);
  std::string lines;
  for (int n = 0; n < maxItems && (n == 0 || size > 0); ++n) {
    LogRingItem& item = NextItem(ctx);
    item.kind = static_cast<uint8_t>(kind);
    item.level = static_cast<uint8_t>(n == 0 ? level : kLogContinuation);
    item.tick = EngineTickMs();
    size_t take = size;
    if (binary) {
      take = size < piece + 1 ? size : piece;
      item.length = static_cast<int32_t>(take);
      std::memcpy(item.text, data, take);
    } else {
      if (size > piece) {
        // Cut between characters, so that no line of the file holds half a UTF-8 sequence.
        take = piece;
        while (take > 0 && (static_cast<unsigned char>(data[take]) & 0xC0) == 0x80) --take;
        if (take == 0) take = piece;
      }
      item.length = 0;
      std::memcpy(item.text, data, take);
      item.text[take] = '\0';
    }
    data += take;
    size -= take;
    lines += FormatLogItem(ctx, item);
    lines += "\r\n";
  }
  WriteThrough(ctx, lines);
  log.newEntries = 1;
}

const char* WindowsVersionText() { return "_Linux"; }

std::string MarkerLine(LineContext* ctx, int flags) {
  LocalTime t = EngineLocalTime();
  std::string os = WindowsVersionText();
  if (gEngineFrame.serviceMode) os += gEngineFrame.attachedToDesktop ? "@" : "*";
  char text[512];
  std::snprintf(text, sizeof text, "(%s(%dL)%s)%s Win%s. %s %s %02i.%02i.%02i %02i:%02i:%02i -",
                gEngineFrame.versionText.c_str(), gEngineFrame.lineSlots, gEngineFrame.buildText.c_str(),
                ctx->voiceFlag ? "Voice SU." : "NotVoice SU.", os.c_str(),
                gEngineFrame.kxcoreVersionText.c_str(),
                (flags & kFlushMarkProgram) ? ((flags & kFlushMarkStarted) ? "Program started" : "Program stopped")
                                            : ((flags & kFlushMarkStarted) ? "Session started" : "Session stopped"),
                t.day, t.month, t.year % 100, t.hour, t.minute, t.second);
  return text;
}

}  // namespace

void InitLogState(LineContext* ctx) {
  ctx->log.itemCapacity = kLogItemCapacity;
  ctx->log.maxItemsPerMessage = kLogMaxItemsPerMessage;
}

int AllocLogRing(LineContext* ctx) {
  int items;
  {
    std::lock_guard lock(ctx->settingsLock);
    items = ctx->settings.protocolSize;
  }
  if (items <= 0) items = kDefaultRingItems;
  {
    std::lock_guard lock(ctx->log.lock);
    try {
      ctx->log.ring.assign(static_cast<size_t>(items) + 1, EmptyItem());
    } catch (const std::bad_alloc&) {
      ctx->log.ring.clear();
      ctx->log.ringItems = 0;
      return 1;
    }
    ctx->log.ringItems = items;
  }
  ClearLogRing(ctx);
  return 0;
}

void SetLogSharedPortMode(LineContext* ctx, bool sharedPort) {
  std::lock_guard lock(ctx->log.lock);
  ctx->log.itemCapacity = sharedPort ? kLogSharedPortCapacity : kLogItemCapacity;
  ctx->log.maxItemsPerMessage = sharedPort ? kLogSharedPortMaxItems : kLogMaxItemsPerMessage;
}

void LogLine(LineContext* ctx, int kind, int level, int length, const void* text) {
  if (!ctx) return;
  const char* data = static_cast<const char*>(text);
  if (kind != kLogText && length > 0) {
    Append(ctx, kind, level, data, static_cast<size_t>(length), true);
  } else {
    Append(ctx, kind, level, data ? data : "", data ? std::strlen(data) : 0, false);
  }
}

void SetLogSecret(LineContext* ctx, std::string_view secret) {
  std::lock_guard lock(ctx->log.lock);
  ctx->log.secret = secret;
}

void LogText(LineContext* ctx, std::string_view text) {
  if (!ctx) return;
  Append(ctx, kLogText, kLogEngine, text.data(), text.size(), false);
}

void LogFileMessage(LineContext* ctx, std::string_view fileName, std::string_view message) {
  char text[401];
  int n = std::snprintf(text, sizeof text, "\"%.*s\"%.*s",
                        static_cast<int>(std::min<size_t>(fileName.size(), 260)), fileName.data(),
                        static_cast<int>(message.size()), message.data());
  if (n < 0) return;
  LogText(ctx, std::string_view(text, std::min<size_t>(static_cast<size_t>(n), 400)));
}

void ClearLogRing(LineContext* ctx) {
  std::lock_guard lock(ctx->log.lock);
  ctx->log.writeIndex = 0;
  std::fill(ctx->log.ring.begin(), ctx->log.ring.end(), EmptyItem());
  ctx->log.startTime = EngineLocalTime();
  ctx->log.startTick = EngineTickMs();
}

std::string FormatLogItem(const LineContext* ctx, const LogRingItem& item) {
  if (item.kind == kLogEmptySlot) return {};
  const LocalTime& start = ctx->log.startTime;
  int64_t startOfDay = ((int64_t{start.hour} * 60 + start.minute) * 60 + start.second) * 100 +
                       start.milliseconds / 10;
  // Unsigned difference: an item written after the tick counter wrapped still counts forward.
  int64_t hundredths = (startOfDay + (item.tick - ctx->log.startTick) / 10) % kHundredthsPerDay;
  char marker;
  switch (item.level) {
    case kLogFromModem: marker = '<'; break;
    case kLogToModem: marker = '>'; break;
    case kLogEngine: marker = '#'; break;
    default: marker = '+'; break;
  }
  char head[32];
  std::snprintf(head, sizeof head, "%02ld:%02ld:%02ld.%02i %c", static_cast<long>(hundredths / 360000),
                static_cast<long>(hundredths / 6000 % 60), static_cast<long>(hundredths / 100 % 60),
                static_cast<int>(hundredths % 100), marker);
  std::string line = head;
  if (item.kind == kLogText || item.length == 0) {
    line += ' ';
    line.append(item.text, strnlen(item.text, sizeof item.text));
    return line;
  }
  // A copy: the packed field is no place for a reference.
  const int32_t length = item.length;
  int count = std::clamp(length, 0, std::min<int>(ctx->log.itemCapacity, sizeof item.text));
  for (int i = 0; i < count; ++i) {
    char hex[4];
    std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned char>(item.text[i]));
    line += hex;
  }
  if (item.kind == kLogHexChars) {
    line += "  (";
    for (int i = 0; i < count; ++i) line += item.text[i] == '\0' ? ' ' : item.text[i];
    line += ')';
  }
  return line;
}

std::string LogFilePath(LineContext* ctx, bool oldCopy) {
  char name[32];
  const char* ext = oldCopy ? "OLD" : "TXT";
  if (!IsMultiLine()) {
    int port = ctx->comPortInUse;
    if (!port) {
      std::lock_guard lock(ctx->settingsLock);
      port = ctx->settings.comPort;
    }
    std::snprintf(name, sizeof name, "PROTCOM%d.%s", port, ext);
  } else if (ctx->lineNumber == 0) {
    std::snprintf(name, sizeof name, "LOG_C.%s", ext);
  } else {
    std::snprintf(name, sizeof name, "LOG_%02d.%s", ctx->lineNumber, ext);
  }
  return DataFilePath(platform::kLogsFolderName, name);
}

void FlushLog(LineContext* ctx, int flags) {
  if (!ctx) return;
  LogState& log = ctx->log;
  std::lock_guard lock(log.lock);
  const bool markerOnly = (flags & (kFlushMarkStarted | kFlushMarkProgram)) != 0;
  // The entries are in the file already; what is left is the marker.
  if (!(flags & kFlushNoMarker)) WriteThrough(ctx, MarkerLine(ctx, flags) + "\r\n");
  if (!markerOnly) ClearLogRing(ctx);
}

std::vector<std::string> LogRingLines(LineContext* ctx) {
  std::vector<std::string> lines;
  std::lock_guard lock(ctx->log.lock);
  for (int i = 1; i <= ctx->log.ringItems; ++i) {
    const LogRingItem& item = ctx->log.ring[(ctx->log.writeIndex + i) % ctx->log.ringItems];
    if (item.kind != kLogEmptySlot) lines.push_back(FormatLogItem(ctx, item));
  }
  return lines;
}
