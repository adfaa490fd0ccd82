// A message the engine hands to the user's mail client: Spool/<hex>.mso, one TMailSpoolHeader
// followed by `count` paths of 256 bytes (NUL-filled). The engine writes it, mailspool stores it
// in the mail client and removes it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#pragma pack(push, 1)
struct TMailSpoolHeader {
  uint32_t check;        // MailSpoolChecksum of bytes 4..431
  int32_t result;        // 0 when written; mailspool's error when it keeps the job
  int32_t count;         // attachment paths that follow
  int32_t options;       // bit 0: delete the attachments once stored (after the print program)
  char sender[256];      // Windows-1251 texts, NUL-terminated
  char phone[128];
  char faxId[32];
};
#pragma pack(pop)

static_assert(sizeof(TMailSpoolHeader) == 432);
static_assert(offsetof(TMailSpoolHeader, sender) == 16);
static_assert(offsetof(TMailSpoolHeader, phone) == 272);
static_assert(offsetof(TMailSpoolHeader, faxId) == 400);

inline constexpr size_t kMailSpoolPathSize = 256;

// a = rotl(a, 1) + (signed) byte over bytes 4..431; the check word is ~a.
inline uint32_t MailSpoolChecksum(const TMailSpoolHeader& header) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&header);
  uint32_t a = 0;
  for (size_t i = 4; i < sizeof header; ++i)
    a = ((a << 1) | (a >> 31)) + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(bytes[i])));
  return ~a;
}
