// RasEntryName: one entry of a dial-up entry list (EnumRasEntries mode 0), 264 bytes: its size
// word (264) and the entry's name.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define RAS_ENTRY_NAME_BYTES 264

typedef struct RasEntryName {
    uint32_t size;      // RAS_ENTRY_NAME_BYTES
    char name[257];
    uint8_t reserved261[3];
} RasEntryName;

// EnumRasEntries modes.
#define RAS_LIST_ENTRIES 0
#define RAS_SCRAMBLE 1     // plain text 2 into text 1, at least 133 characters of room
#define RAS_UNSCRAMBLE 2   // scrambled text 1 into text 2, at least 64 characters of room
#define RAS_SCRAMBLED_CHARS 132
#define RAS_PLAIN_MAX_CHARS 63

#ifdef __cplusplus
}  // extern "C"
static_assert(sizeof(RasEntryName) == RAS_ENTRY_NAME_BYTES);
static_assert(offsetof(RasEntryName, name) == 4);
#endif
