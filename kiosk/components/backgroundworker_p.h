#pragma once

#include <QCoreApplication>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace Pictures::Internal {

// One background thread, owned by an object of the user-interface thread to which it hands
// its results as queued calls. The object is a child of the application object: destroying
// it stops the thread and waits for the work in hand, so nothing runs on once the
// application is gone. A subclass stops the thread first thing in its destructor.
class BackgroundWorker : public QObject
{
public:
    BackgroundWorker(const QString &name, QThread::Priority priority, QObject *parent)
        : QObject(parent), m_priority(priority)
    {
        setObjectName(name);
    }

    ~BackgroundWorker() override { stopThread(); }

protected:
    // Changes what the thread is to do (under the lock) and wakes it; it starts with the
    // first work.
    template<typename F>
    void post(F &&change)
    {
        locked(std::forward<F>(change));
        if (!m_thread) {
            m_thread = QThread::create([this] { run(); });
            m_thread->setObjectName(objectName());
            m_thread->start(m_priority);
        }
        m_wake.notify_one();
    }

    template<typename F>
    void locked(F &&change)
    {
        std::lock_guard lock(m_mutex);
        change();
    }

    // On the thread: waits for ready() (called under the lock), then takes the work with
    // take() under the lock. False when the thread is to end instead.
    template<typename Ready, typename Take>
    bool waitFor(Ready &&ready, Take &&take)
    {
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [&] { return m_stop || ready(); });
        if (m_stop)
            return false;
        take();
        return true;
    }

    bool stopping() const { return m_stop; }

    // The thread's priority from its next start: a thread waiting for work ends here, and the
    // next work starts it anew. Only between works.
    void restartAt(QThread::Priority priority)
    {
        stopThread();
        m_stop = false;
        m_priority = priority;
    }

    void stopThread()
    {
        locked([this] { m_stop = true; });
        m_wake.notify_all();
        if (m_thread) {
            m_thread->wait();
            delete m_thread;
            m_thread = nullptr;
        }
    }

    // Calls f on the user-interface thread.
    template<typename F>
    void deliver(F &&f)
    {
        QMetaObject::invokeMethod(this, std::forward<F>(f), Qt::QueuedConnection);
    }

    virtual void run() = 0;

private:
    QThread::Priority m_priority;
    QThread *m_thread = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::atomic<bool> m_stop { false }; // set under m_mutex, so the wait cannot miss it
};

enum class Create { IfMissing, No };

// The one worker of its kind, a child of the application object; made on first use when
// asked to. It ends before the application object takes Qt's shared thread pool down,
// which its scaling may still be using; the application's children go only after that.
template<typename Worker>
Worker *worker(Create create)
{
    static QPointer<Worker> instance;
    if (!instance && create == Create::IfMissing && QCoreApplication::instance()) {
        instance = new Worker(QCoreApplication::instance());
        qAddPostRoutine([] { delete instance.data(); });
    }
    return instance;
}

// The store filling's priority from its next request on (QThread::IdlePriority, the idle class
// on Linux, unless changed). Tests on a loaded machine ask for QThread::NormalPriority, which
// the busy cores cannot starve. False, and nothing changed, while tiles are being stored.
bool setStoringPriority(QThread::Priority priority);
// Tiles the prefetch decoded before now are no longer wanted.
void forgetPrefetched();
// Tiles decoded elsewhere, written to the store in the background before any other filling.
void writeTilesInBackground(const QString &store, const QList<QPair<QString, QImage>> &tiles);

} // namespace Pictures::Internal
