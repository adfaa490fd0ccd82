// The lists the send wizard and the settings show for a job's timing and its header line: the
// time-table graphs of kxttable (this suite's kxttable has none, so the list stays empty and the
// controls that need a graph stay off) and the eight header templates with their captions, the
// default slot and a preview of the chosen one.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi/gdi_types.h"

class QComboBox;
class QWidget;

namespace movrafax {

// kxttable's editor for `graph`, centred on `form`; false when cancelled (-1) or not bound. The
// schedule program is told of a change.
bool WT_EditTimeTable(QWidget* form, int graph);
// The graphs with a name into `list`, each with its position in kxttable's list as its data;
// true when kxttable reported any.
bool WT_FillGraph(QComboBox* list);
// The item of `graph`, else the first.
void WT_SelectGraph(QComboBox* list, int graph);

// The template's description, " - " and its name without folder and extension.
std::string WT_HeaderCaption(const std::string& file);
// The default header slot (0-based): ShortHeader's two low bits, plus 4 with [User] HeaderLanguage.
int DefaultHeaderSlot(int shortHeader, bool secondLanguage);
// Slots 1 to 8 into `files` and their captions into `captions`, the default slot selected; the
// selected index, -1 after an error (shown).
int WT_FillHeadersLists(QComboBox* captions, std::vector<std::string>& files);
// The template's first page with the sender's fields, at half size into `bitmap` (a previous one
// is freed); `paintBox` shown and repainted, or hidden when there is nothing to show.
bool WT_DrawHeader(const std::string& file, HBITMAP& bitmap, QWidget* paintBox);

}  // namespace movrafax
