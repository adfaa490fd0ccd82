// Small interface helpers the forms of every program share: choosing a folder, remembering which
// branches of a tree were open, placing a form on a point, and the text colour of skinned forms.
#pragma once

#include <stdint.h>

#include <string>

class QTreeWidget;
class QWidget;

namespace kx {

// The folder dialog (folders of the file system only), starting in `startFolder` when it is
// given. On a choice `folder` gets it with a trailing delimiter and the result is true; cancelled
// gives false and an empty `folder`.
bool BrowseForFolder(QWidget* owner, const std::string& startFolder, std::string& folder);

// The section whose branches all start open when nothing was stored.
inline constexpr const char* kLogBookTreeSection = "LogBookTree";
// Numbers the items that have children, in tree order, from 0. Saving writes [section]
// Expand<n> (whether open) to MainIni where it changed; restoring opens or closes each from it,
// by default only the first open (all of them in LogBookTree). The tree does not repaint meanwhile.
void SaveRestoreTreeState(QTreeWidget* tree, bool save, const std::string& section);

// Places the form's centre on (x, y), moved so that it lies inside the screen's available area.
void CentreFormAt(QWidget* form, int x, int y);
// The left and top of a form of the given size centred on (x, y) inside an area (the pure rule).
void CentredPosition(int width, int height, int x, int y, int areaLeft, int areaTop, int areaWidth, int areaHeight,
                     int& left, int& top);

// The window-text colour of the desktop's palette, as COLORREF (red in the low byte).
uint32_t GetTextColor();

}  // namespace kx
