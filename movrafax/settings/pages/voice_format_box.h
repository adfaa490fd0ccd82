// The modem's voice data formats offered in a box: the current chip's formats as kxcore32's chip
// profile lists them, the default marked "* ". A stored index outside the list chooses the default;
// without a profile the box stays empty and nothing is stored.
#pragma once

#include <stdint.h>

class QComboBox;

namespace movrafax {

class TVoiceFormatBox {
 public:
  explicit TVoiceFormatBox(QComboBox* box) : box_(box) {}

  // Fills the box for `chip` and chooses `stored` (or the default).
  void Load(int32_t chip, int32_t stored);
  // A chip chosen since the load: its formats, its default chosen.
  void FollowChip(int32_t chip);
  // The index chosen, or `loaded` when no item is.
  int32_t Value(int32_t loaded) const;

 private:
  QComboBox* box_;
  int32_t chip_ = -1;
  int defaultIndex_ = -1;
};

}  // namespace movrafax
