// The pictures of the application tree's nodes and of its menu items, by the picture numbers the
// tree's table gives (folders, documents, the programs, the special lists of the phone book).
#pragma once

#include <QIcon>

namespace movrafax {

// Picture `index` of the tree (0-21); `selected` shows as the icon's selected mode.
QIcon TreePicture(int index, int selected);

}  // namespace movrafax
