/*
 * Publishes the field values of the wizard's document in a shared memory block and supplies the
 * local time stored there. Open has to succeed first: both fill methods ask view() for the block
 * and return quietly when there is none. Texts arrive as UTF-8 and are stored in code page 1251.
 */
#include "movrafax/send_wizard/cover_page_mapping.h"

#include <cstring>
#include <ctime>

#include "client/common/short_string.h"
#include "client/common/text_utils.h"
#include "platform/codepage/codepage.h"

namespace movrafax {

namespace {

// N is deduced from the array itself, so the field's declared size reaches SetFieldText without a
// caller passing a length.
template <size_t N>
void PutText(char (&field)[N], const std::string& utf8) {
  kx::SetFieldText(field, platform::Utf8ToCp1251(utf8));
}

}  // namespace

bool TCoverPageBlock::Open() {
  // The log book viewer may hold a block of the same name: it is taken over, never refused.
  if (!memory_.OpenOrCreate(kCoverPageMappingName, sizeof(TCoverPageMapping)) ||
      memory_.size() < sizeof(TCoverPageMapping)) {
    memory_.Unmap();
    return false;
  }
  // A block that already existed still carries earlier values, and zeroing removes them before the
  // first fill.
  std::memset(memory_.data(), 0, sizeof(TCoverPageMapping));
  return true;
}

void TCoverPageBlock::Close() { memory_.Unmap(); }

void TCoverPageBlock::FillTexts(const TCoverFieldTexts& texts) {
  TCoverPageMapping* block = view();
  if (!block) return;
  PutText(block->destination, texts.destination);
  PutText(block->addressee, texts.addressee);
  PutText(block->sender, texts.sender);
  PutText(block->ownFaxNumber, texts.ownFaxNumber);
}

void TCoverPageBlock::Fill(const std::string& document, const TCoverFieldTexts& texts, int32_t pageCount,
                           const std::string& remoteNumber) {
  TCoverPageMapping* block = view();
  if (!block) return;
  PutText(block->documentPath, document);
  FillTexts(texts);
  block->pageCount = pageCount;
  block->time = CoverPageTimeNow();
  PutText(block->remoteFaxNumber, remoteNumber);
}

HeaderTime CoverPageTimeNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  // The C library counts years from 1900 and months from 0, so tm_year 124 and tm_mon 0 become
  // 2024 and 1; 250000000 ns become 250 ms.
  return HeaderTime{static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint16_t>(local.tm_mon + 1),
                              static_cast<uint16_t>(local.tm_wday),        static_cast<uint16_t>(local.tm_mday),
                              static_cast<uint16_t>(local.tm_hour),        static_cast<uint16_t>(local.tm_min),
                              static_cast<uint16_t>(local.tm_sec),         static_cast<uint16_t>(now.tv_nsec / 1000000)};
}

}  // namespace movrafax
