#include "movrafax/settings/param_texts.h"

#include "client/common/lang_sections.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

// Object name, built-in text, language key, section.
const TControlText kTexts[] = {
    {"OKBtn", "OK", "cOK", lsCommon},
    {"CancelBtn", "Отмена", "cCancel", lsCommon},
    {"ApplyBtn", "Применить", "cApply", lsCommon},
};

}  // namespace

std::span<const TControlText> ControlTexts() { return kTexts; }

}  // namespace movrafax
