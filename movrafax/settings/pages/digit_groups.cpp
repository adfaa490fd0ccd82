#include "movrafax/settings/pages/digit_groups.h"

#include <array>
#include <cstring>

#include "kxcore32/system/tapi_records.h"
#include "movrafax/phone_numbers.h"

namespace movrafax {

std::string DefaultLocalGroups(int length) {
  static constexpr std::array<const char*, 7> kGroups = {"1", "2", "3", "22", "122", "222", "322"};
  if (length < 1 || length > 7) return "";
  return kGroups[static_cast<size_t>(length - 1)];
}

int GroupedDigits(std::string_view groups) {
  int sum = 0;
  for (char c : groups)
    if (c >= '0' && c <= '9') sum += c - '0';
  return sum;
}

std::string CityCodeTail(std::string_view cityCode, int count) {
  if (count <= 0) return "";
  if (cityCode.size() <= static_cast<size_t>(count)) return std::string(cityCode);
  return std::string(cityCode.substr(cityCode.size() - static_cast<size_t>(count)));
}

std::string CurrentCityCode() {
  if (!TapiCapsRecord || TapiCapsRecord->locationCount == 0) return "";
  const TapiLocationEntry& location = TapiCapsLocations(TapiCapsRecord)[WT_CurrentLocationIndex()];
  return std::string(location.cityCode, strnlen(location.cityCode, sizeof location.cityCode));
}

}  // namespace movrafax
