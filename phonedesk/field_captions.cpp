/*
 * Maps each record field to its caption, either looked up in the language in use or taken from the
 * Russian text written here.
 */
#include "phonedesk/field_captions.h"

#include "client/common/lang_unit.h"

namespace phonedesk {

std::string FieldCaption(TRecordField field, bool builtIn) {
  using kx::lsCommon;
  // Takes the place of the kx function inside the switch, so that each case names its text once
  // and `builtIn` skips the lookup for all of them.
  const auto GetLangConst = [builtIn](std::string_view def, std::string_view key, int section) {
    return builtIn ? std::string(def) : kx::GetLangConst(def, key, section);
  };
  switch (field) {
    case rfTitle: return GetLangConst("Титул", "cTit", kx::lsPhoneBook);
    case rfLastName: return GetLangConst("Фамилия", "cLastname", lsCommon);
    case rfFirstName: return GetLangConst("Имя", "cFirstname", lsCommon);
    case rfMiddleName: return GetLangConst("Отчество", "cSecondname", lsCommon);
    case rfCompany: return GetLangConst("Организация", "cCompany", lsCommon);
    case rfCountryCode: return GetLangConst("Код страны", "cCountryCode", lsCommon);
    case rfAreaCode: return GetLangConst("Код города", "cCityCode", lsCommon);
    case rfFax: return GetLangConst("Факс", "cFax", lsCommon);
    case rfPhone: return GetLangConst("Телефон", "cPhone", lsCommon);
    case rfNotes: return GetLangConst("Примечание", "cComment", lsCommon);
    // A value outside the fields, such as kRecordFieldCount, gives an empty caption.
    default: return {};
  }
}

}  // namespace phonedesk
