/*
 * Fills a combo box with a chip's formats, where the item's index is itself the stored number, and
 * remembers the chip so that the list is rebuilt only for a different one.
 */
#include "movrafax/settings/pages/voice_format_box.h"

#include <QComboBox>

#include <vector>

#include "movrafax/modem_list.h"

namespace movrafax {

void TVoiceFormatBox::Load(int32_t chip, int32_t stored) {
  std::vector<TVoiceFormatItem> formats;
  defaultIndex_ = WT_FillVoiceFormats(formats, chip);
  chip_ = chip;
  box_->clear();
  for (const TVoiceFormatItem& format : formats) box_->addItem(QString::fromStdString(format.text));
  const int count = box_->count();
  if (stored >= 0 && stored < count) box_->setCurrentIndex(stored);
  else box_->setCurrentIndex(defaultIndex_ >= 0 && defaultIndex_ < count ? defaultIndex_ : -1);
}

void TVoiceFormatBox::FollowChip(int32_t chip) {
  // Passing -1 discards the old index, which meant a place in the former chip's list, and so
  // selects the new default.
  if (chip != chip_) Load(chip, -1);
}

int32_t TVoiceFormatBox::Value(int32_t loaded) const {
  return box_->currentIndex() >= 0 ? box_->currentIndex() : loaded;
}

}  // namespace movrafax
