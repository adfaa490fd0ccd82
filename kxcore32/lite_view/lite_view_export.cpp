// The viewer library's one export, which the fax document library's LiteFaxViewDlg binds: a
// viewer opened on the calling thread, which must be the thread of the process's Qt application.
#include <QApplication>
#include <QThread>

#include <memory>

#include "kxcore32/lite_view/lite_viewer.h"
#include "platform/msg/qt/message_pump.h"

#define KX_LVIEW_EXPORT __attribute__((visibility("default")))

extern "C" KX_LVIEW_EXPORT uint32_t KxLiteViewOpen(uint32_t owner, const char* command, uint32_t style,
                                                   uint32_t toolbarFlags) {
  QCoreApplication* application = QCoreApplication::instance();
  if (!qobject_cast<QApplication*>(application) || QThread::currentThread() != application->thread()) return 0;
  // The windows' messages come through the Qt event loop; one pump serves every viewer.
  static std::unique_ptr<platform::MessagePump> pump;
  if (!pump) pump = std::make_unique<platform::MessagePump>();
  constexpr uint32_t kChildStyle = 0x40000000;
  auto* viewer = new kxlview::TLiteViewer(nullptr, owner != 0, (style & kChildStyle) != 0,
                                          command ? command : "", toolbarFlags);
  if (!viewer->Valid()) {
    delete viewer;
    return 0;
  }
  viewer->show();
  return viewer->WindowId();
}
