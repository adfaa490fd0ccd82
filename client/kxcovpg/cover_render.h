// Drawing a page's cover fields onto its image with the platform's drawing contexts, so that the
// engine renders cover pages without a display. Everything a rendering needs comes in per call:
// the values, the date and time pictures and the placeholder texts.
#pragma once

#include <stdint.h>

#include <array>
#include <string>

#include "client/common/date_time.h"
#include "client/kxcovpg/cover_fields.h"
#include "kxcore32/imaging/header_params.h"
#include "platform/gdi/gdi_types.h"

namespace kx {

class TLangFile;

// A memory context has the screen's logical resolution; the platform has no screen, so it is the
// system's default.
inline constexpr int32_t kContextLogPixelsY = 96;

// The placeholders of the value kinds, bracketed, from the language file.
struct TCoverPlaceholders {
  std::string addressee, destination, sender, ownFaxId, pageCount, pageNumber, faxNumber;
};
TCoverPlaceholders CoverPlaceholders(const TLangFile& lang);

// The text each kind contributes; kinds without a value have none.
class TCoverValueTexts {
 public:
  // From the values (null texts empty), or with `values` null from the placeholders and the
  // current date and time `now`, each date and time in the given pictures.
  TCoverValueTexts(const TCoverFieldValues* values, const TCoverPlaceholders& placeholders,
                   const TFormatSettings& formats, TDateTime now);
  bool HasValue(uint32_t kind) const { return kind < texts_.size() && has_[kind]; }
  const std::string& Value(uint32_t kind) const;

 private:
  std::array<std::string, 12> texts_;
  std::array<bool, 12> has_{};
};

// What a field shows: its own text, a space and the value; the value alone without an own text;
// the own text and a space for kinds without a value.
std::string CoverFieldText(const TCoverField& field, const TCoverValueTexts& values);

// True when the date and time form a moment that exists.
bool IsValidCoverTime(const HeaderTime& time);
HeaderTime CoverTimeOf(TDateTime value);
TDateTime CoverTimeValue(const HeaderTime& time);

// Draws the fields in order onto the page bitmap; `pageResolutionY` (dots per inch) sizes the
// fonts of fields whose size counts in page points. False when no context could be made.
bool DrawCoverFields(HBITMAP page, int32_t pageResolutionY, const TCoverFields& fields,
                     const TCoverValueTexts& values);

// The system's MulDiv: a x b / c rounded half away from zero.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

}  // namespace kx
