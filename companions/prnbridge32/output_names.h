// Where a converted print job goes: the [Send] settings of movrafax.ini, the output name made
// from the job title, the date and the time stamp, and its exclusive creation in the send folder.
#pragma once

#include <stdint.h>

#include <string>

namespace kx {
class TIniFile;
}

namespace prnbridge32 {

// PrintFileNameFormat bits.
enum : int32_t {
    kNameNumbered = 0x01,
    kNameDate = 0x02,
    kNameTitle = 0x10,
    kNameTitleLastPart = 0x20,
    kNameCutExtension = 0x40,
};

struct SendSettings {
    std::string sendPath;  // with its trailing "/"
    bool fullPage = true;
    int32_t nameFormat = 0;
    std::string nameSubstrs;
    std::string dateFormat = "dd-MM-yyyy";
};

// [Send] of the settings file. An empty SendPath is never the root folder: the data folder's Out/
// stands in for it.
SendSettings ReadSendSettings(const kx::TIniFile& settings, const std::string& dataFolder);

// The title as the naming bits make it (substrings removed, last part, extension cut, characters
// a file name cannot hold replaced); empty without kNameTitle.
std::string CleanTitle(std::string title, const SendSettings& settings);

// The name of the output file in the send folder, without ".tif": the cleaned title, the date
// part "{date}" and the stamp in hexadecimal as the bits choose.
std::string OutputBaseName(const std::string& cleanTitle, const SendSettings& settings, const std::string& dateText,
                           uint32_t stamp);

// The time stamp as a name: upper-case hexadecimal without leading zeros.
std::string StampName(uint32_t stamp);

// The number for "base (N).tif": one more than the largest such number in the folder, 2 when none.
long NextFileNumber(const std::string& folder, const std::string& base);

// Gives the finished temporary file `temporary` (in `folder`) its name: base.tif, or with a number
// when that exists; never over an existing file. The final path, or empty with `error` set.
std::string PublishOutputFile(const std::string& temporary, const std::string& folder, const std::string& base,
                              bool numbered, std::string* error);

}  // namespace prnbridge32
