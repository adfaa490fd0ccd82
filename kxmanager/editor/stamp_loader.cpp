/*
 * Scans a folder on a worker thread, makes small pictures and posts them to the receiver's event
 * loop. A shared stop flag is tested by the worker before each file and again by each posted call
 * before it uses the callbacks. The destructor sets the flag and then joins the thread.
 */
#include "kxmanager/editor/stamp_loader.h"

#include <QMetaObject>

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace kxmanager {

namespace fs = std::filesystem;

QImage StampThumbnail(const QImage& picture) {
  if (picture.isNull()) return {};
  return picture.scaled(kStampThumbSize, kStampThumbSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

TLoadAllStamps::TLoadAllStamps(const std::string& folder, QObject* receiver,
                               std::function<void(const std::string&, const QImage&)> added,
                               std::function<void()> done)
    : receiver_(receiver), added_(std::move(added)), done_(std::move(done)) {
  // Started in the body, when the flag and the callbacks that Execute() uses are already set up.
  thread_ = std::thread(&TLoadAllStamps::Execute, this, folder);
}

TLoadAllStamps::~TLoadAllStamps() {
  Stop();
  if (thread_.joinable()) thread_.join();
}

void TLoadAllStamps::Stop() { stopped_->store(true); }

void TLoadAllStamps::Execute(std::string folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  // A folder that cannot be opened gives no entries through `ec`, so just the done call follows.
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    std::string extension = entry.path().extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
    if (extension == ".bmp" && entry.is_regular_file(ec)) files.push_back(entry.path());
  }
  // Directory iteration has no defined order.
  std::sort(files.begin(), files.end());
  // The queued calls hold their own share of the flag: one may run after the loader is gone, and
  // must find the flag set before it touches `this`.
  const auto stopped = stopped_;
  // Each hand-over checks the flag again on the window's thread: a call queued before Stop()
  // does nothing after it.
  auto handOver = [&](std::function<void()> call) {
    if (!receiver_) return;
    QMetaObject::invokeMethod(
        receiver_.data(), [stopped, call = std::move(call)] {
          if (!stopped->load()) call();
        },
        Qt::QueuedConnection);
  };
  for (const fs::path& file : files) {
    if (stopped->load()) return;
    const QImage thumbnail = StampThumbnail(QImage(QString::fromStdString(file.string())));
    if (thumbnail.isNull()) continue;
    handOver([this, path = file.string(), thumbnail] { added_(path, thumbnail); });
    // Hurry is read after each picture, so a change takes effect during loading.
    if (!Hurry.load()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!stopped->load()) handOver([this] { done_(); });
}

}  // namespace kxmanager
