// The test double of the libraries and plug-ins kxlib calls: kxcommon's print exports, the network
// server's notices and a plug-in's AfterSession. Each call appends one line to the file that
// KXLIB_PEER_TRACE names, and then the call takes KXLIB_PEER_LINGER_MS more milliseconds when that
// is set; AfterSession raises an exception when KXLIB_PEER_THROW is set.
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

#include "shared_records/session_record.h"
#include "platform/binder/exports.h"

namespace {

std::string Text(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

void Trace(const std::string& line) {
  if (const char* path = getenv("KXLIB_PEER_TRACE")) std::ofstream(path, std::ios::app) << line << "\n";
  if (const char* linger = getenv("KXLIB_PEER_LINGER_MS")) usleep(static_cast<useconds_t>(atoi(linger)) * 1000);
}

std::string Describe(const TLogRecord& record) {
  return std::to_string(record.Serial) + " " + Text(record.Phone, sizeof record.Phone) + " [" +
         Text(record.Description, sizeof record.Description) + "]";
}

}  // namespace

KX_EXPORT int32_t OpenPrintRecFax(TLogRecord record) {
  Trace("OpenPrintRecFax " + Describe(record));
  return -1;
}

#ifndef KXLIB_PEER_WITHOUT_CARD
KX_EXPORT int32_t PrintCard(TLogRecord record) {
  Trace("PrintCard " + Describe(record));
  return 0;
}
#endif

KX_EXPORT void AddUserIDToMapFile(int32_t userId, bool flag) {
  Trace("AddUserIDToMapFile " + std::to_string(userId) + " " + (flag ? "true" : "false"));
}

KX_EXPORT void AddErrorCodeToMapFile(uint16_t result, uint16_t line) {
  Trace("AddErrorCodeToMapFile " + std::to_string(result) + " " + std::to_string(line));
}

KX_EXPORT void AfterSession(TSessionRecord record) {
  if (getenv("KXLIB_PEER_THROW")) throw std::runtime_error("the plug-in failed");
  const char* comment = reinterpret_cast<const char*>(&record.Log.CommentLength);
  Trace("AfterSession " + Describe(record.Log) + " comment=" + Text(comment, 64) +
        " ref=" + std::to_string(record.EmailTaskRef));
}
