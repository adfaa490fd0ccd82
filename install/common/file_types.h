// The suite's file types as the installer offers them: each is a type of the suite's
// shared-mime-info package, opened by its program's menu entry, and made that entry's default for
// the installing user when chosen. In the order of the rows of the file types pages.
#pragma once

#include <stdint.h>

#include <stddef.h>

#include <string_view>

namespace kxinstall {

struct TFileType {
    uint8_t bit;                 // the association choice's bit
    const char* extension;       // with its dot
    const char* mimeType;        // empty: the type's program is outside the suite
    const char* entry;           // the menu entry of the program that opens it
    const char* description;     // built-in text
    const char* descriptionKey;
    const char* section;
};

inline constexpr size_t kFileTypeCount = 7;
extern const TFileType kFileTypes[kFileTypeCount];

inline constexpr uint8_t kAllFileTypes = 0x7F;

// Whether the row is offered: by the package's flags (the voice types with the voice functions,
// the script type not on a network client, the schedule and cover-page types not without the
// schedule) and whether the suite has a program that opens it.
bool FileTypeOffered(const TFileType& type, uint32_t versionCode, bool client);

}  // namespace kxinstall
