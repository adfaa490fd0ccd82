// Tool-bar pictures the style has none for, drawn at 24 pixels in the palette's button text
// colour, so that the desktop programs' picture buttons look alike.
#pragma once

#include <QIcon>
#include <QPalette>

namespace kx {

enum class TToolPicture { Send, ZoomIn, ZoomOut, Edit, Find, Replace, NewRecord, Cut, Copy, Paste, Check };

QIcon ToolPicture(TToolPicture kind, const QPalette& palette);

}  // namespace kx
