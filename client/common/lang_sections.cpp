/*
 * Maps section numbers to names for the two numberings. Both tables are indexed directly by
 * number, so the order of their entries is part of the interface.
 */
#include "client/common/lang_sections.h"

#include <array>

namespace kx {

namespace {

// Positions equal the LanguageSection values; the null at 6 keeps ScriptEd at 7 and must be tested
// before use.
constexpr std::array<const char*, 10> kProgramSections = {
    "COMMON", "MOVRAFAX", "MANAGER", "LOGBOOK", "PHONEBOOK", "DLL", nullptr, "ScriptEd", "Server", "Setup"};

constexpr std::array<const char*, 11> kKxOpenHeaders = {
    "[common]", "[movrafax]", "[manager]", "[logbook]", "[phonebook]", "[dll]",
    "[scripted]", "[server]", "[setup]", "[uninstall]", "[movradrv]"};

// Changes ASCII letters only, which is enough for the table's names.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

std::string LanguageSectionName(int section) {
  if (section >= 0 && section < static_cast<int>(kProgramSections.size()) && kProgramSections[section])
    return kProgramSections[section];
  return "Not defined section (" + std::to_string(section) + ")";
}

// Number 7 is "[scripted]" for Programs but "[server]" for KxOpen, whose "[scripted]" is 6.
std::string LangSectionHeader(LangNumbering numbering, int section) {
  if (numbering == LangNumbering::KxOpen) {
    if (section >= 0 && section < static_cast<int>(kKxOpenHeaders.size())) return kKxOpenHeaders[section];
    return {};
  }
  if (section >= 0 && section < static_cast<int>(kProgramSections.size()) && kProgramSections[section])
    return "[" + Lower(kProgramSections[section]) + "]";
  return {};
}

}  // namespace kx
