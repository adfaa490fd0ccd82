/*
 * Keeps the column layout of the logbook's journals: which columns show, in what order, how wide,
 * and in which two colours. LoadColumnSettings starts from DefaultColumns and overlays the values
 * stored under "Report", and BuildColumns turns that state into the list of shown columns. After
 * the user reorders columns, RebuildSlots folds the displayed order back into the slots, and the
 * save functions write the same keys that loading reads. A column id serves as bit number in
 * fieldFlags and as index into widths, while order maps a slot to an id.
 */
#include "logbook/columns.h"

#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/text_utils.h"

namespace logbook {

using kx::lsCommon;
using kx::lsLogBook;
using kx::lsMovraFax;

namespace {

// Indexed by column id, not by slot, so a width stays with its column when the order changes.
constexpr std::array<int, kColumnCount> kDefaultWidths = {84, 56, 42, 105, 84, 168, 35, 42, 63,
                                                         63, 63, 147, 168, 168, 168, 189, 189};
constexpr int kNetworkUserWidth = 98;

// Per-journal keys look like "Color3", and keys with an index like "SecW3_5". Loading and saving
// both build them here, so a change of pattern loses the stored layouts.
std::string JournalKey(const char* key, int journal) { return key + std::to_string(journal); }
std::string JournalKey(const char* key, int journal, int index) {
  return key + std::to_string(journal) + "_" + std::to_string(index);
}

}  // namespace

// An id without a case gives an empty caption.
std::string ColumnCaption(int id) {
  using kx::GetLangConst;
  switch (id) {
    case colDate: return GetLangConst("Дата", "cDate", lsCommon);
    case colTime: return GetLangConst("Время", "cTime", lsCommon);
    case colDuration: return GetLangConst("Длительность", "capTime", lsLogBook);
    case colFile: return GetLangConst("Файл", "cFile", lsCommon);
    case colPhone: return GetLangConst("Номер телефона", "cPhoneNumber", lsCommon);
    case colDestination: return GetLangConst("Куда/Откуда", "cToFrom", lsLogBook);
    case colResult: return GetLangConst("Результат", "capcbResult", lsLogBook);
    case colPages: return GetLangConst("Стр./Сек.", "secHF7", lsLogBook);
    case colSpeed: return GetLangConst("Скорость", "capcbSpeed", lsLogBook);
    case colResolution: return GetLangConst("Разр./Част.", "cQualityFreq", lsLogBook);
    case colAttributes: return GetLangConst("Атрибуты", "secHF10", lsLogBook);
    case colFaxId: return GetLangConst("Идентификатор факса", "cpdFaxID", lsMovraFax);
    case colDescription: return GetLangConst("Описание файла", "cFileDescr", lsCommon);
    case colAddressee: return GetLangConst("Кому/От кого", "cAttnFrom", lsLogBook);
    case colComment: return GetLangConst("Примечание", "cComment", lsCommon);
    case colSender: return GetLangConst("Отправитель", "csdSender", lsMovraFax);
    case colUser: return GetLangConst("Пользователь", "ctUser", lsCommon);
    default: return {};
  }
}

// The network mask sets bits 0 to 16, the other one bits 0 to 11, so columns from id 12 up start
// hidden outside network mode.
int32_t DefaultFieldFlags(bool network) { return network ? 0x1FFFF : 0xFFF; }

TColumnState DefaultColumns(bool network) {
  TColumnState state;
  state.fieldFlags = DefaultFieldFlags(network);
  state.widths = kDefaultWidths;
  // In network mode the last id moves to the front and the others shift by one: with 17 columns,
  // slot 0 holds id 16 and slot 1 holds id 0.
  for (int slot = 0; slot < kColumnCount; ++slot) state.order[slot] = network ? (slot + kColumnCount - 1) % kColumnCount : slot;
  if (network) state.widths[colUser] = kNetworkUserWidth;
  state.color = 0xFFFFFF;
  state.color2 = kx::DarkenColor(state.color);
  return state;
}

// The low byte is red, so 0xFFFFEF has red 239 with full green and blue.
uint32_t DefaultJournalColor(int journal) {
  switch (journal) {
    case 3:
    case 6: return 0xFFFFEF;  // RGB(239, 255, 255)
    case 4:
    case 7: return 0xEFFFFF;  // RGB(255, 255, 239)
    case 5: return 0xEFFFEF;  // RGB(239, 255, 239)
    default: return 0xFFFFFF;
  }
}

TBuiltColumns BuildColumns(const TColumnState& state) {
  TBuiltColumns built;
  // Captions are filled for hidden columns too, so ColumnIdOfCaption can find any id.
  for (int id = 0; id < kColumnCount; ++id) built.captions[id] = ColumnCaption(id);
  for (int id : state.order) {
    // Slots holding -1, which RebuildSlots can leave, or another id out of range are passed over
    // before the shift and the array access.
    if (id < 0 || id >= kColumnCount || !(state.fieldFlags & (1 << id))) continue;
    // The position counts shown columns: with two shown ahead of the file column it is 2, however
    // many hidden slots lie between.
    if (id == colFile) built.fileColumnPosition = static_cast<int>(built.shownIds.size());
    built.shownIds.push_back(id);
    built.widths.push_back(state.widths[id]);
  }
  return built;
}

TColumnState LoadColumnSettings(int journal, const TViewerMode& mode) {
  TColumnState state = DefaultColumns(mode.Network());
  int32_t flags = kx::ReadIniInteger("Report", JournalKey("FieldFlags", journal), state.fieldFlags);
  // Drops bits 15 and up, even if the stored flags have them set.
  if (!mode.Network()) flags &= 0x7FFF;
  // A client without the user-list right does not get the user column, whatever its settings say.
  if (mode.client && !(mode.Rights() & kRightsUserLists)) flags &= ~(1 << colUser);
  state.fieldFlags = flags;
  for (int id = 0; id < kColumnCount; ++id) {
    const int width = kx::ReadIniInteger("Report", JournalKey("SecW", journal, id), 0);
    // Zero means no stored width, and it or a negative value leaves the default in place.
    if (width > 0) state.widths[id] = width;
  }
  for (int slot = 0; slot < kColumnCount; ++slot)
    state.order[slot] = kx::ReadIniInteger("Report", JournalKey("Loc", journal, slot), state.order[slot]);
  state.color = static_cast<uint32_t>(kx::ReadIniInteger("Report", JournalKey("Color", journal),
                                                         static_cast<int32_t>(DefaultJournalColor(journal))));
  // Read after the first colour, since its default is the darkened form of the colour just loaded.
  state.color2 = static_cast<uint32_t>(kx::ReadIniInteger("Report", JournalKey("Color_", journal),
                                                          static_cast<int32_t>(kx::DarkenColor(state.color))));
  return state;
}

// Puts the displayed ids, in sequence, into the slots whose columns are shown, while hidden
// columns keep their slots. With order 0 1 2 3, column 1 hidden and 3 0 2 displayed, the result is
// 3 1 0 2.
std::array<int, kColumnCount> RebuildSlots(const std::array<int, kColumnCount>& order, int32_t fieldFlags,
                                           const std::vector<int>& displayedIds) {
  std::array<int, kColumnCount> rebuilt = order;
  size_t next = 0;
  for (int slot = 0; slot < kColumnCount; ++slot) {
    const int id = order[slot];
    if (id < 0 || id >= kColumnCount || !(fieldFlags & (1 << id))) continue;
    // When fewer ids are displayed than the flags allow, the remaining shown slots become -1.
    rebuilt[slot] = next < displayedIds.size() ? displayedIds[next++] : -1;
  }
  return rebuilt;
}

void SaveColumnLayout(int journal, const std::vector<std::pair<int, int>>& idWidths,
                      const std::array<int, kColumnCount>& order, int32_t fieldFlags) {
  // Widths are written for the ids passed in; a column left out keeps its stored width.
  for (const auto& [id, width] : idWidths) kx::WriteIniIntIfChanged("Report", JournalKey("SecW", journal, id), width);
  for (int slot = 0; slot < kColumnCount; ++slot)
    kx::WriteIniIntIfChanged("Report", JournalKey("Loc", journal, slot), order[slot]);
  kx::WriteIniIntIfChanged("Report", JournalKey("FieldFlags", journal), fieldFlags);
}

void SaveJournalLayout(int journal, const TColumnState& state) {
  std::vector<std::pair<int, int>> widths;
  for (int id = 0; id < kColumnCount; ++id) widths.emplace_back(id, state.widths[id]);
  SaveColumnLayout(journal, widths, state.order, state.fieldFlags);
  // The casts mirror those in LoadColumnSettings, so a colour survives the signed INI value
  // unchanged.
  kx::WriteIniIntIfChanged("Report", JournalKey("Color", journal), static_cast<int32_t>(state.color));
  kx::WriteIniIntIfChanged("Report", JournalKey("Color_", journal), static_cast<int32_t>(state.color2));
}

// Compares exact text, so the caption must come from the same build; if two captions are equal,
// the lower id wins.
int ColumnIdOfCaption(const TBuiltColumns& built, const std::string& caption) {
  for (int id = 0; id < kColumnCount; ++id)
    if (built.captions[id] == caption) return id;
  return -1;
}

}  // namespace logbook
