/*
 * Copies the cover page values out of shared memory into an object the renderer can read from.
 * Read opens the block, checks its size and document, and converts the texts; Values then hands
 * out one structure with the page number filled in. That structure points into the object's own
 * strings, so its pointers hold until the next Read or the object's end.
 */
#include "client/common/cover_page_block.h"

#include "client/common/short_string.h"
#include "client/common/text_utils.h"
#include "platform/codepage/codepage.h"
#include "platform/shm/shared_memory.h"

namespace kx {

bool CoverMappingIsFor(const TCoverPageMapping& block, std::string_view document) {
  return SameText(platform::Cp1251ToUtf8(FieldText(block.documentPath)), document);
}

bool TCoverFieldsFromBlock::Read(std::string_view document) {
  // Cleared first, so a failed Read also withdraws the values of an earlier one.
  found_ = false;
  platform::SharedMemory memory;
  if (!memory.Open(kCoverPageMappingName) || memory.size() < sizeof(TCoverPageMapping)) return false;
  const auto& block = *static_cast<const TCoverPageMapping*>(memory.data());
  if (!CoverMappingIsFor(block, document)) return false;
  addressee_ = platform::Cp1251ToUtf8(FieldText(block.addressee));
  destination_ = platform::Cp1251ToUtf8(FieldText(block.destination));
  sender_ = platform::Cp1251ToUtf8(FieldText(block.sender));
  ownFaxNumber_ = platform::Cp1251ToUtf8(FieldText(block.ownFaxNumber));
  remoteFaxNumber_ = platform::Cp1251ToUtf8(FieldText(block.remoteFaxNumber));
  // The pointers are taken only after all strings are assigned, since an assignment may move a
  // string's buffer.
  values_ = TCoverFieldValues{};
  values_.addressee = addressee_.c_str();
  values_.destination = destination_.c_str();
  values_.sender = sender_.c_str();
  values_.ownFaxId = ownFaxNumber_.c_str();
  values_.pages = static_cast<uint16_t>(block.pageCount & 0xFFFF);
  values_.time = block.time;
  values_.remoteNumber = remoteFaxNumber_.c_str();
  found_ = true;
  return true;
}

const TCoverFieldValues* TCoverFieldsFromBlock::Values(int32_t page) {
  if (!found_) return nullptr;
  // The same structure is returned for each page, so a call also changes the page seen through an
  // earlier pointer.
  values_.currentPage = static_cast<uint16_t>(page);
  return &values_;
}

}  // namespace kx
