/*
 * Paints the small pictures of the log book's rows and tree at run time, each a letter or sign on
 * a coloured shape. One of three tables turns an index into a TGlyph, Draw paints it and Cached
 * keeps the result, so a picture is painted once, at first use. RowIcon joins a state picture and
 * a message picture into one icon. The caches are function statics without a lock, and pixmaps
 * need a running GUI application, so call these functions from the GUI thread.
 */
#include "logbook/row_icons.h"

#include <QFont>
#include <QPainter>

#include <map>

#include "logbook/list_items.h"

namespace logbook {

namespace {

constexpr int kSize = 16;

struct TGlyph {
  QColor background;
  QColor ink;
  // UTF-8, held as a bare pointer that TreeImageMark hands on after the glyph is gone; it must
  // outlive the glyph, as a string literal does.
  const char* text;
  bool round;
};

QPixmap Draw(const TGlyph& glyph) {
  QPixmap picture(kSize, kSize);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(glyph.ink.darker(130));
  painter.setBrush(glyph.background);
  // The shape is smaller than the picture because the outline pen reaches beyond its rectangle; at
  // full size the edge would be cut off.
  if (glyph.round) painter.drawEllipse(1, 1, kSize - 3, kSize - 3);
  else painter.drawRoundedRect(1, 1, kSize - 3, kSize - 3, 2, 2);
  QFont font;
  font.setPixelSize(9);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(glyph.ink);
  painter.drawText(QRect(0, 0, kSize - 1, kSize - 1), Qt::AlignCenter, QString::fromUtf8(glyph.text));
  return picture;
}

const QColor kPage(0xFF, 0xFF, 0xFF), kVoice(0xE8, 0xF0, 0xFF);
const QColor kFaxInk(0x20, 0x20, 0x20), kVoiceInk(0x10, 0x40, 0xA0);

// The message mark: a page for a fax, a disc for a voice message, with what became of it.
TGlyph RecordGlyph(int index) {
  // Odd indexes are the voice forms, matching the step of one in RecordIconIndex. 19 is kept out
  // because the service mark has a single look.
  const bool voice = index % 2 == 1 && index != 19;
  const QColor background = voice ? kVoice : kPage;
  const QColor ink = voice ? kVoiceInk : kFaxInk;
  // Halving gives the kind: 13 is kind 6 in voice form, an amber ">" on a disc. Green stands for
  // the done flag and amber for the same action not done, so 10 and 12 differ only in ink.
  switch (index / 2) {
    case 0: return {background, ink, voice ? "V" : "F", voice};
    case 1: return {background, QColor(0x00, 0x80, 0x00), "@", voice};
    case 2: return {background, QColor(0x00, 0x80, 0x00), "M", voice};
    case 3: return {background, QColor(0xA0, 0x60, 0x00), "@", voice};
    case 4: return {background, QColor(0xA0, 0x60, 0x00), "M", voice};
    case 5: return {background, QColor(0x00, 0x80, 0x00), ">", voice};
    case 6: return {background, QColor(0xA0, 0x60, 0x00), ">", voice};
    case 7: return {background, QColor(0x40, 0x40, 0xC0), "»", voice};
    case 8: return {background, QColor(0x80, 0x40, 0x80), "→", voice};
    default: return {QColor(0xE0, 0xE0, 0xE0), QColor(0x60, 0x60, 0x60), "S", false};
  }
}

TGlyph StateGlyph(int index) {
  switch (index) {
    // 0 and 5 share the "!" and differ in strength of colour, 5 being the index for another
    // owner's record or the archive. 12 sets the "×" of 1 on the yellow of 0, for a record both
    // new and without its file.
    case 0: return {QColor(0xFF, 0xD0, 0x20), QColor(0x80, 0x00, 0x00), "!", true};
    case 1: return {QColor(0xFF, 0xFF, 0xFF), QColor(0xC0, 0x00, 0x00), "×", false};
    case 2: return {QColor(0xE0, 0xE0, 0xE0), QColor(0x40, 0x40, 0x40), "S", false};
    case 3: return {QColor(0xD0, 0xF0, 0xD0), QColor(0x00, 0x60, 0x00), "H", false};
    case 4: return {QColor(0xD0, 0xE0, 0xFF), QColor(0x00, 0x30, 0x90), "R", false};
    case 5: return {QColor(0xFF, 0xF0, 0xB0), QColor(0x80, 0x60, 0x00), "!", true};
    case 6: return {QColor(0xFF, 0xD0, 0xD0), QColor(0x90, 0x00, 0x00), "D", false};
    case 7: return {QColor(0xF0, 0xF0, 0xF0), QColor(0x30, 0x30, 0x30), "C", true};
    case 10: return {QColor(0xFF, 0xFF, 0xFF), QColor(0x60, 0x60, 0x60), "?", true};
    case 11: return {QColor(0xFF, 0xFF, 0xFF), QColor(0x00, 0x60, 0xA0), "~", true};
    case 12: return {QColor(0xFF, 0xD0, 0x20), QColor(0xC0, 0x00, 0x00), "×", true};
    // Indexes without a case, such as 8 and 9, come out as a fully transparent picture, not as a
    // null one.
    default: return {Qt::transparent, Qt::transparent, "", false};
  }
}

TGlyph TreeGlyph(int index) {
  switch (index) {
    case 1: return {QColor(0xFF, 0xFF, 0xFF), kFaxInk, "≡", false};
    case 2: return {QColor(0xFF, 0xE0, 0x90), QColor(0x80, 0x50, 0x00), "▾", false};
    case 3: return {QColor(0xFF, 0xE0, 0x90), QColor(0x80, 0x50, 0x00), "▸", false};
    case 4: return {QColor(0xD0, 0xF0, 0xD0), QColor(0x00, 0x70, 0x00), "+", false};
    case 5: return {QColor(0xC0, 0xD8, 0xF0), QColor(0x10, 0x30, 0x70), "J", false};
    // The sign comes from DirectionMark, so a change there changes the tree as well.
    case 6: return {QColor(0xFF, 0xFF, 0xFF), QColor(0x00, 0x60, 0x00), DirectionMark(false), false};
    case 7: return {QColor(0xFF, 0xFF, 0xFF), QColor(0x00, 0x30, 0x90), DirectionMark(true), false};
    case 8: return {QColor(0xFF, 0xD0, 0x20), QColor(0x80, 0x00, 0x00), "!", false};
    case 9: return {QColor(0xFF, 0xD0, 0xD0), QColor(0x90, 0x00, 0x00), "D", false};
    case 10: return {QColor(0xB0, 0xF0, 0xB0), QColor(0x00, 0x60, 0x00), "U", true};
    case 11: return {QColor(0xE0, 0xE0, 0xFF), QColor(0x30, 0x30, 0x80), "G", true};
    case 12: return {QColor(0xE0, 0xE0, 0xE0), QColor(0x30, 0x30, 0x30), "S", false};
    case 13: return {QColor(0xFF, 0xE0, 0x90), QColor(0x80, 0x40, 0x00), "U", true};
    case 14: return {QColor(0xE8, 0xE8, 0xE8), QColor(0x70, 0x70, 0x70), "U", true};
    default: return {Qt::transparent, Qt::transparent, "", false};
  }
}

template <typename Make>
QPixmap Cached(std::map<int, QPixmap>& cache, int index, Make make) {
  auto it = cache.find(index);
  // The glyph is made and painted only on a miss. Each caller brings its own map, because the same
  // index means a different picture in each table.
  if (it == cache.end()) it = cache.emplace(index, Draw(make(index))).first;
  return it->second;
}

}  // namespace

QPixmap RecordImage(int index) {
  static std::map<int, QPixmap> cache;
  // -1 stands for no image. Turning it away here gives a null pixmap and keeps such indexes out of
  // the cache.
  if (index < 0 || index > 19) return {};
  return Cached(cache, index, RecordGlyph);
}

QPixmap StateImage(int index) {
  static std::map<int, QPixmap> cache;
  if (index < 0 || index > 12) return {};
  return Cached(cache, index, StateGlyph);
}

QIcon RowIcon(int stateImage, int image) {
  static std::map<int, QIcon> cache;
  // Adding 1 makes room for -1, and 32 exceeds the largest image + 1, which is 20, so no two pairs
  // share a key: state 5 with image 13 gives 6 * 32 + 14 = 206. Image indexes must stay below 31
  // for this to hold.
  const int key = (stateImage + 1) * 32 + image + 1;
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  // Two 16-pixel pictures with a gap of 2 make 34 pixels, the second starting at 18. A missing
  // state leaves its half blank, so message images stay aligned from row to row.
  QPixmap both(2 * kSize + 2, kSize);
  both.fill(Qt::transparent);
  QPainter painter(&both);
  if (stateImage >= 0) painter.drawPixmap(0, 0, StateImage(stateImage));
  if (image >= 0) painter.drawPixmap(kSize + 2, 0, RecordImage(image));
  // Painting is ended before the pixmap is copied into the icon.
  painter.end();
  return cache.emplace(key, QIcon(both)).first->second;
}

// Gives the sign alone, for instance "J" for 5, and an empty string rather than null outside 1 to
// 14.
const char* TreeImageMark(int index) { return index >= 1 && index <= 14 ? TreeGlyph(index).text : ""; }

QIcon TreeImage(int index) {
  static std::map<int, QPixmap> cache;
  // Tree indexes start at 1, so 0 also means no picture and gives an empty icon.
  if (index < 1 || index > 14) return {};
  return QIcon(Cached(cache, index, TreeGlyph));
}

}  // namespace logbook
