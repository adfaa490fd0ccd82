// The 16 x 16 pictures beside the controller's menu entries (the engine, the suite's programs,
// automatic answering), drawn in code.
#pragma once

#include <QIcon>

namespace kxaview {

// The picture of a menu command character; a null icon for an entry without one.
QIcon MenuIcon(char command);

}  // namespace kxaview
