// EmailTaskRecord: an e-mail the engine hands to the mailer (a script's SEND_EMAIL). 5148 bytes;
// texts are Windows-1251 and NUL-terminated in their fields.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct EmailTaskRecord {
    char attachments[2048];  // full paths separated by ';'
    char text[2048];
    char toAddress[256];
    char subject[256];
    char fromAddress[256];
    char fromName[256];
    uint8_t reserved[4];
    int32_t inWork;     // 1 while handed to the mailer
    int32_t result;     // 0 sent; the SMTP reply or the mailer's code; kEmailNoAnswer before it answered
    int32_t attempts;   // failed attempts so far
    int32_t logSerial;  // serial of the message's log book record
    uint8_t reserved2[8];
};
#pragma pack(pop)

inline constexpr int32_t kEmailNoAnswer = 0x55555555;

static_assert(sizeof(EmailTaskRecord) == 5148);
static_assert(offsetof(EmailTaskRecord, inWork) == 5124);
static_assert(offsetof(EmailTaskRecord, logSerial) == 5136);
static_assert(offsetof(EmailTaskRecord, text) == 2048);
static_assert(offsetof(EmailTaskRecord, toAddress) == 4096);
static_assert(offsetof(EmailTaskRecord, subject) == 4352);
static_assert(offsetof(EmailTaskRecord, fromAddress) == 4608);
static_assert(offsetof(EmailTaskRecord, fromName) == 4864);
