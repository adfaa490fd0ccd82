// Runs the calling thread's window messages from the Qt event loop, for programs with visible
// windows: the queue's descriptor is watched by a socket notifier and its next timer by a
// QTimer, and whatever waits is dispatched from there.
#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;
class QTimer;

namespace platform {

class MessagePump {
public:
    // On the thread whose windows it runs (the GUI thread), after QCoreApplication exists.
    explicit MessagePump(QObject* parent = nullptr);
    ~MessagePump();
    MessagePump(const MessagePump&) = delete;
    MessagePump& operator=(const MessagePump&) = delete;

    // False when the thread's queue could not be opened (see LastMessageError).
    bool IsRunning() const { return notifier_ != nullptr; }

    // What a WM_QUIT does; by default the Qt event loop ends with its exit code.
    void SetQuitHandler(std::function<void(int exitCode)> onQuit) { onQuit_ = std::move(onQuit); }

    // Delivers what waits now; the notifier and the timer call it, and so may a caller that has
    // just changed a timer from outside a message.
    void Pump();

private:
    void ScheduleTimer();

    std::unique_ptr<QObject> owner_;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* timer_ = nullptr;
    std::function<void(int)> onQuit_;
};

}  // namespace platform
