// The pictures of the phone book window, drawn at start: the book tree's image list, the small
// pictures of the record lists and the title lines' marks.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace phonedesk {

// A picture of the tree's image list by its index (TTreePicture), with the lock drawn over it
// when `locked`.
QIcon TreePicture(int index, bool locked = false);
// The lists' small pictures: 0 the record's file exists, 1 it is missing, 2 sorted ascending,
// 3 descending, 5 a mobile number.
QIcon ListPicture(int index);
// The title line's marks: a book of another user's network, a book this user may not write.
QPixmap GlobePicture();
QPixmap ReadOnlyPicture();

}  // namespace phonedesk
