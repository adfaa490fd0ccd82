// TWaitPrint: the small window that stays on top while a print job is made ready.
#pragma once

#include <QWidget>

#include <cstdint>

class QLabel;

namespace kxmanager {

class TWaitPrint : public QWidget {
 public:
  explicit TWaitPrint(QWidget* owner);
  // Shows the window with the job's print scale (percent).
  void ShowScale(int32_t scale);

  QLabel* lbComments;
  QLabel* lbPScale;

 private:
  int32_t scale_ = 100;
};

}  // namespace kxmanager
