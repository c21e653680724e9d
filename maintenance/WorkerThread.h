// A worker thread that hands its results to a GUI-thread object by queued
// calls. The owner's destructor, and the end of the application's event loop,
// stop the thread and wait for it, so no call is ever posted to an object that
// is gone and no thread outlives the program's windows.
#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace update {

class WorkerThread;

// The worker's side: the stop request and the way back to the GUI thread.
class Channel {
public:
    bool stopping() const { return stop_.load(); }
    const std::atomic<bool>& stopFlag() const { return stop_; }
    // Runs fn later on the receiver's thread; dropped once the receiver is detached.
    void post(std::function<void()> fn);

private:
    friend class WorkerThread;
    std::mutex mutex_;
    QObject* receiver_ = nullptr;
    std::atomic<bool> stop_{false};
    std::atomic<bool> done_{false};
};

class WorkerThread {
public:
    // receiver: the GUI-thread object that owns this worker and gets its calls.
    explicit WorkerThread(QObject* receiver);
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;
    ~WorkerThread();

    // Runs body on a new thread. A previous body must have returned (see busy()).
    void start(std::function<void(Channel&)> body);
    // The body has not returned yet.
    bool busy() const;
    // Asks the body to stop, drops its pending and later calls, and waits for it.
    void stop();
    // The same without waiting: the body ends by itself soon after; the next
    // start() or stop() waits for it. Calls it queued before this still
    // arrive: the owner tells them apart by its own count.
    void cancel();

private:
    QObject* receiver_;
    std::shared_ptr<Channel> channel_;
    std::thread thread_;
};

}  // namespace update
