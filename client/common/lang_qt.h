// Language texts for Qt captions.
#pragma once

#include <QString>

#include <string_view>

#include "client/common/lang_unit.h"

namespace kx {

inline QString LangText(std::string_view def, std::string_view key, int section) {
  return QString::fromStdString(GetLangConst(def, key, section));
}

}  // namespace kx
