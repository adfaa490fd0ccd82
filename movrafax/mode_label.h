// The label at the foot of the main window that names a mode the window is in: automatic
// scheduling (/AS), sending into an established connection (/MS) or the demonstration.
#pragma once

#include <functional>
#include <string>

class QLabel;
class QWidget;

namespace movrafax {

struct TSwitchRequests;

class TModeLabel {
 public:
  explicit TModeLabel(QWidget* form);
  // Shows the caption the switches' modes and the demonstration ask for, once after each change
  // (the switches clear the change marks); `demoMode` is asked only then.
  void Serve(TSwitchRequests& requests, const std::function<bool()>& demoMode);
  // The caption and whether it shows, from the modes alone.
  static std::string Caption(bool autoSchedule, bool manualSend, bool* visible, bool demoMode);
  QLabel* Label() const { return label_; }
  // At the foot of the window, beside the application tree.
  void Place(int treeWidth);

 private:
  QWidget* form_;
  QLabel* label_;
};

}  // namespace movrafax
