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
    uint8_t reserved[28];
};
#pragma pack(pop)

static_assert(sizeof(EmailTaskRecord) == 5148);
static_assert(offsetof(EmailTaskRecord, text) == 2048);
static_assert(offsetof(EmailTaskRecord, toAddress) == 4096);
static_assert(offsetof(EmailTaskRecord, subject) == 4352);
static_assert(offsetof(EmailTaskRecord, fromAddress) == 4608);
static_assert(offsetof(EmailTaskRecord, fromName) == 4864);
