// A page of a TIFF document copied into a one-page TIFF of its own with its coded data as it
// stands, so that a rewrite of the document passes the pages it does not change through the
// joiner without decoding and coding them again (a JPEG page keeps its exact data).
#pragma once

#include <cstdint>
#include <string>

namespace kxmanager {

// False when `source` is no TIFF, the page is missing, or `target` cannot be written; the caller
// then takes the page through a bitmap. `target` must not exist.
bool CopyCodedPage(const std::string& source, int32_t page, const std::string& target);

}  // namespace kxmanager
