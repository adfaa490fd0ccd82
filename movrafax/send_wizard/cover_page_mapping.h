// The cover-page field values of the document the send wizard prepares, published in the shared
// block TCoverPageMapping so that the message manager shows that document with its fields
// filled in. The wizard opens the block (or creates it when the log book viewer does not hold
// one), owner-only, zeroes it while it is open and leaves it when it closes. A reader takes the
// values only for the document named at offset 0.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>

#include "client/common/cover_page_block.h"
#include "platform/shm/shared_memory.h"

namespace movrafax {

using kx::kCoverPageMappingName;
using kx::CoverMappingIsFor;

// The values as the wizard's controls hold them (UTF-8).
struct TCoverFieldTexts {
  std::string addressee;
  std::string destination;
  std::string sender;
  std::string ownFaxNumber;
};

class TCoverPageBlock {
 public:
  // Opens or creates the block and zeroes it; false (and no view) when it cannot be had.
  bool Open();
  void Close();
  TCoverPageMapping* view() const { return static_cast<TCoverPageMapping*>(memory_.data()); }

  // The four texts, each cut to 128 characters.
  void FillTexts(const TCoverFieldTexts& texts);
  // The whole block for viewing `document`: path (255), texts, page count, now, remote number.
  void Fill(const std::string& document, const TCoverFieldTexts& texts, int32_t pageCount,
            const std::string& remoteNumber);

 private:
  platform::SharedMemory memory_;
};

// The local date and time as the block stores it.
HeaderTime CoverPageTimeNow();

}  // namespace movrafax
