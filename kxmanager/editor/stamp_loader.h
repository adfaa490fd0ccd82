// TLoadAllStamps: makes the thumbnails of the stamp pictures (*.bmp) of the stamps folder on a
// thread of its own and hands each one to the window's thread by a queued call, in the folder's
// order. Stop() asks it to end; nothing it hands over arrives after Stop(), and it never waits
// for the window, so the window can stop it at any time without a deadlock.
#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace kxmanager {

inline constexpr int kStampThumbSize = 64;

// The thumbnail of a stamp: the picture scaled to fit 64 x 64, its proportions kept.
QImage StampThumbnail(const QImage& picture);

class TLoadAllStamps {
 public:
  // `added` (the stamp's path and thumbnail) and `done` run on `receiver`'s thread.
  TLoadAllStamps(const std::string& folder, QObject* receiver,
                 std::function<void(const std::string& path, const QImage& thumbnail)> added, std::function<void()> done);
  ~TLoadAllStamps();
  TLoadAllStamps(const TLoadAllStamps&) = delete;
  TLoadAllStamps& operator=(const TLoadAllStamps&) = delete;
  void Stop();
  // The stamp tool is active: the loader does not pause between pictures.
  std::atomic<bool> Hurry{false};

 private:
  void Execute(std::string folder);
  std::shared_ptr<std::atomic<bool>> stopped_ = std::make_shared<std::atomic<bool>>(false);
  QPointer<QObject> receiver_;
  std::function<void(const std::string&, const QImage&)> added_;
  std::function<void()> done_;
  std::thread thread_;
};

}  // namespace kxmanager
