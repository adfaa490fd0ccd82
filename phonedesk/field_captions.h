// The captions of a record's fields in the language in use, as the search, the text export's
// name line, the import's field mapping and the name parts of the settings show them.
#pragma once

#include <string>

namespace phonedesk {

enum TRecordField {
  rfTitle, rfLastName, rfFirstName, rfMiddleName, rfCompany, rfCountryCode, rfAreaCode, rfFax, rfPhone, rfNotes,
  kRecordFieldCount
};

// UTF-8; `builtIn` gives the built-in Russian caption whatever the language.
std::string FieldCaption(TRecordField field, bool builtIn = false);

}  // namespace phonedesk
