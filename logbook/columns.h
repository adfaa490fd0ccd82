// The columns of the record lists: seventeen column ids with their captions, the default layouts
// of a single workstation and of the network modes, each journal's layout in [Report] (FieldFlags,
// SecW, Loc, Color, Color_), and what the lists show of it.
#pragma once

#include <stdint.h>

#include <array>
#include <string>
#include <vector>

#include "logbook/viewer_mode.h"

namespace logbook {

inline constexpr int kColumnCount = 17;
enum TColumnId {
  colDate = 0, colTime, colDuration, colFile, colPhone, colDestination, colResult, colPages, colSpeed,
  colResolution, colAttributes, colFaxId, colDescription, colAddressee, colComment, colSender, colUser,
};
inline constexpr int kLeadingColumnWidth = 50;

std::string ColumnCaption(int id);

// A journal's layout: the shown columns by bit, 17 ids in display order, widths by id.
struct TColumnState {
  int32_t fieldFlags = 0xFFF;
  std::array<int, kColumnCount> order {};
  std::array<int, kColumnCount> widths {};
  uint32_t color = 0xFFFFFF;   // rows of shade 1
  uint32_t color2 = 0;         // rows of the other shade
};

// The layout a journal has before the user changes it.
TColumnState DefaultColumns(bool network);
int32_t DefaultFieldFlags(bool network);
uint32_t DefaultJournalColor(int journal);

// What the lists show: the shown ids in display order (after the leading column), their widths,
// the position of the file column among them (-1 when hidden), the captions of all 17 ids.
struct TBuiltColumns {
  std::vector<int> shownIds;
  std::vector<int> widths;
  int fileColumnPosition = -1;
  std::array<std::string, kColumnCount> captions;
};
TBuiltColumns BuildColumns(const TColumnState& state);

// The layout of journal `journal` from [Report].
TColumnState LoadColumnSettings(int journal, const TViewerMode& mode);
// The slot table after the user moved the shown columns: the slots of hidden ids keep them, the
// slots of shown ids, in slot order, take the shown ids as they are displayed now.
std::array<int, kColumnCount> RebuildSlots(const std::array<int, kColumnCount>& order, int32_t fieldFlags,
                                           const std::vector<int>& displayedIds);
// Writes the widths of the shown ids, the slot table and the shown mask of the journal, each key
// only when it changed.
void SaveColumnLayout(int journal, const std::vector<std::pair<int, int>>& idWidths,
                      const std::array<int, kColumnCount>& order, int32_t fieldFlags);
// The journal's whole layout as the settings dialog leaves it: shown mask, slot table, widths of
// every id and the two colours.
void SaveJournalLayout(int journal, const TColumnState& state);
// The id a caption stands for (the settings dialog finds columns by caption); -1 for none.
int ColumnIdOfCaption(const TBuiltColumns& built, const std::string& caption);

}  // namespace logbook
