#include "maintenance/WorkerThread.h"

#include <QCoreApplication>

namespace update {

void Channel::post(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The receiver cannot be destroyed while the lock is held: its owner
    // detaches it under the same lock first.
    if (receiver_) QMetaObject::invokeMethod(receiver_, std::move(fn), Qt::QueuedConnection);
}

WorkerThread::WorkerThread(QObject* receiver) : receiver_(receiver) {
    // The program's end never waits on a window that is still alive: stop at
    // the end of the event loop, before any window is destroyed.
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, receiver, [this] { stop(); });
}

WorkerThread::~WorkerThread() { stop(); }

void WorkerThread::start(std::function<void(Channel&)> body) {
    if (thread_.joinable()) thread_.join();  // the previous body has returned
    channel_ = std::make_shared<Channel>();
    channel_->receiver_ = receiver_;
    std::shared_ptr<Channel> ch = channel_;
    thread_ = std::thread([ch, body = std::move(body)] {
        body(*ch);
        ch->done_ = true;
    });
}

bool WorkerThread::busy() const { return channel_ && !channel_->done_.load(); }

void WorkerThread::cancel() {
    if (!channel_) return;
    channel_->stop_ = true;
    std::lock_guard<std::mutex> lock(channel_->mutex_);
    channel_->receiver_ = nullptr;
}

void WorkerThread::stop() {
    cancel();
    if (thread_.joinable()) thread_.join();
}

}  // namespace update
