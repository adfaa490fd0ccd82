/*
 * Joins the thread's message queue to Qt: readiness of its descriptor or expiry of its next timer
 * leads to Pump, which dispatches, rearms the timer and then reports a quit.
 */
#include "platform/msg/qt/message_pump.h"

#include "platform/msg/msg.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

namespace platform {

MessagePump::MessagePump(QObject* parent) : owner_(std::make_unique<QObject>(parent)) {
    onQuit_ = [](int exitCode) { QCoreApplication::exit(exitCode); };
    int fd = MessageQueueFd();
    if (fd < 0) return;
    notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, owner_.get());
    timer_ = new QTimer(owner_.get());
    timer_->setSingleShot(true);
    // The engine's 55 ms step must not drift by the coarse timer's 5 %.
    timer_->setTimerType(Qt::PreciseTimer);
    // The owner is the context object, so both connections end with it.
    QObject::connect(notifier_, &QSocketNotifier::activated, owner_.get(), [this] { Pump(); });
    QObject::connect(timer_, &QTimer::timeout, owner_.get(), [this] { Pump(); });
    ScheduleTimer();
}

MessagePump::~MessagePump() = default;

void MessagePump::Pump() {
    int exitCode = 0;
    bool quit = !DispatchPendingMessages(&exitCode);
    // The timer is single-shot and procedures may have changed the deadlines, so it is set anew
    // after each dispatch.
    if (timer_) ScheduleTimer();
    if (quit && onQuit_) onQuit_(exitCode);
}

void MessagePump::ScheduleTimer() {
    int timeoutMs = MessageQueueTimeoutMs();
    if (timeoutMs < 0) {
        timer_->stop();
    } else {
        timer_->start(timeoutMs);
    }
}

}  // namespace platform
