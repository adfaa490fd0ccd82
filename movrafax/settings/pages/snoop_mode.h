// The packed SnoopMode word of the call registration pages: each page adds the bits of its own
// controls; the general page stores the word. Bits no page shows (accepting a fax, 0x800000)
// are never written back.
#pragma once

#include <stdint.h>

#include <functional>
#include <vector>

namespace movrafax {

class TSnoopMode {
 public:
  uint32_t loaded = 0x101000;
  void AddPart(std::function<uint32_t()> part) { parts_.push_back(std::move(part)); }
  uint32_t Current() const {
    uint32_t word = 0;
    for (const auto& part : parts_) word |= part();
    return word;
  }

 private:
  std::vector<std::function<uint32_t()>> parts_;
};

}  // namespace movrafax
