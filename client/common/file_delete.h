// Deleting files the way the user chose: to the trash (freedesktop.org trash, where the file
// managers find it again) or for good.
#pragma once

#include <string>

namespace kx {

class TIniFile;

// Moves the file to the trash, asking first when `confirm`; false when it was not moved.
bool DeleteToRecycleBin(const std::string& file, bool confirm);
// [History] UseRecycleBin (default on) sends the file to the trash unless `force`; otherwise it is
// deleted for good, after the question "Удалить файл: %s?" when `confirm`.
bool DeleteFileEx(const std::string& file, bool confirm, bool force, const TIniFile* settings);

}  // namespace kx
