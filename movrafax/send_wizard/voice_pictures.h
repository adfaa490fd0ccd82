// The pictures of the voice dialog: the computer, the modem and the sound card of its connection
// diagrams, and the line, handset, microphone and headphones a recording comes from or a play
// goes to. Drawn here, so that they follow the size asked for.
#pragma once

#include <QPixmap>

class QPainter;
class QRectF;

namespace movrafax {

enum class TVoicePicture { Computer, Modem, SoundCard, Line, Handset, Microphone, Headphones, File };

// Draws the picture into `box`; `active` pictures are drawn in the colour of a connection in use.
void DrawVoicePicture(QPainter& painter, const QRectF& box, TVoicePicture picture, bool active);
QPixmap VoicePicture(TVoicePicture picture, int size, bool active = false);

}  // namespace movrafax
