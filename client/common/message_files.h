// What kind of message a file is and how many pages it has, through kxcore32's document readers,
// which the program binds at start-up; without them the answers are "no" and empty.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>

#include "kxcore32/kxcore32.h"

namespace platform {
class SharedLibrary;
}

namespace kx {

class TIniFile;

struct TDocumentExports {
  decltype(&::GetDescription) GetDescription = nullptr;
  decltype(&::GetFaxInfo) GetFaxInfo = nullptr;
};
// The program's bindings.
extern TDocumentExports DocumentExports;
// Binds what the loaded kxcore32 has; true when all were bound.
bool BindDocumentExports(const platform::SharedLibrary& kxcore32);

// The message file extensions, in the order the test takes them.
inline constexpr std::string_view kMessageExtensions[] = {"kxf", "qfx", "tif", "kxc", "wav", "mix", "kxa", "pdf"};

// The document's description; empty when there is none or it cannot be read.
std::string GetFileDescription(const std::string& file);
// The high word of the document's packed information (page count in its low byte, attributes in
// its high byte); false when the document cannot be read.
bool GetFaxPageCountEx(const std::string& file, uint16_t& info);
int GetFaxPageCount(const std::string& file);
// The name holds "." and a message extension (the first found decides); a .tif or .pdf must also
// be readable as a fax document.
bool IsMessageFile(const std::string& file);
// A message file, or a text file while text files are sent as speech.
bool IsSendableFile(const std::string& file, const TIniFile* settings);

}  // namespace kx
