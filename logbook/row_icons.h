// The small pictures of the log book window: a row's image (the message and what became of it)
// and state image (new, deleted file, remote control, ...), the journal tree's and the users
// tree's node images. Each is drawn once, 16 by 16, from a letter on a coloured mark.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace logbook {

// RecordIconIndex's images 0-19; an empty picture for other numbers.
QPixmap RecordImage(int index);
// RecordStateIcon's images 0-12.
QPixmap StateImage(int index);
// The leading column of a row: the state image, then the image (either may be -1, none).
QIcon RowIcon(int stateImage, int image);
// The trees' images: 1 journal, 2 open folder, 3 closed folder, 4 create new, 5 root, 6 incoming,
// 7 outgoing, 8 new messages, 9 deleted records; 10 online user, 11 group, 12 server, 13 own
// user, 14 offline user.
QIcon TreeImage(int index);
// The letter or sign a tree image shows; empty for other numbers.
const char* TreeImageMark(int index);

}  // namespace logbook
