// The main settings file of a program (movrafax.ini in the data folder) and the helpers that read
// it and write it only when a value really changes.
#pragma once

#include <stdint.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/common/ini_file.h"
#include "client/common/lang_sections.h"

namespace kx {

// Opened by the program at start-up.
extern std::unique_ptr<TIniFile> MainIni;

// The default when there is no MainIni, the key is missing or not of its kind.
int32_t ReadIniInteger(std::string_view section, std::string_view key, int32_t def);
bool ReadIniBool(std::string_view section, std::string_view key, bool def);
std::string ReadIniString(std::string_view section, std::string_view key, std::string_view def);

// Each writes only when the stored value differs (a missing key always counts as different) and
// says whether it wrote.
bool WriteIniBoolIfChanged(std::string_view section, std::string_view key, bool value);
bool WriteIniIntIfChanged(std::string_view section, std::string_view key, int32_t value);
bool WriteIniStringIfChanged(std::string_view section, std::string_view key, std::string_view text);
// The same on a given file.
bool WriteIniBoolIfChanged(TIniFile& ini, std::string_view section, std::string_view key, bool value);
bool WriteIniIntIfChanged(TIniFile& ini, std::string_view section, std::string_view key, int32_t value);
bool WriteIniStringIfChanged(TIniFile& ini, std::string_view section, std::string_view key, std::string_view text);

// The header template (cover-page header of outgoing faxes) of slot 1 to 8: the file the slot's
// [User] key names, or the slot's default in Headers/ of the message folder when that file is
// gone (the key then names the default). Empty for other slots.
std::string GetCoverHeaderFile(TIniFile& settings, const std::string& messagePath, int slot);

// Text files are sent as speech when some line's [TTSn] Options has bit 1 and UseTTS4TestFiles.
bool IsTTSTestOn(const TIniFile* settings);

// The language text of service list 0 to 3 (one-touch, black, white, red); empty otherwise.
std::string GetServiceListName(int number);
std::vector<TLangKey> ServiceListTextKeys();

}  // namespace kx
