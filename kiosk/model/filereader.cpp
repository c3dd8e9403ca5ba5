/*
 * Runs file work on pool threads and gives each caller the result or a time-out. Both ways in,
 * startOrJoin with a callback and waitAny with a blocked thread, go through jobFor, which joins
 * running work or starts it. The worker stores the result, wakes blocked threads and posts
 * finished() to the reader's own thread; expire() answers a callback whose bound ran out first.
 * m_jobs and the waiter lists have no lock, so requests belong on that thread.
 */
#include "model/filereader.h"

#include "common/inistore.h"
#include "installationsettings.h"

#include <QRunnable>
#include <QThreadPool>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <mutex>

// Shared by the map, the worker and blocked callers, so it lives until the last lets go. The mutex
// guards done and result, but not waiters.
struct FileReader::Job
{
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    std::any result;
    QList<Waiter> waiters;
};

FileReader &FileReader::instance()
{
    // Never destroyed: a thread stuck on a share must not hold the program's end.
    static FileReader *reader = new FileReader;
    return *reader;
}

FileReader::FileReader() : m_pool(new QThreadPool), m_bound(InstallationSettings::FileBoundMs)
{
    // Distinct stuck files each hold one thread; requests beyond these wait in the queue
    // and run out their bound there.
    m_pool->setMaxThreadCount(8);
}

// Uses the same key and result type as requestIni, which is what lets the two share one read.
std::shared_ptr<const IniSnapshot> readIniWithinBound(const QString &path)
{
    return FileReader::instance()
        .wait<std::shared_ptr<const IniSnapshot>>(
            QStringLiteral("ini:") + path,
            [path] { return std::make_shared<const IniSnapshot>(path); })
        .value_or(nullptr);
}

void requestIni(const QString &path, QObject *context,
                std::function<void(std::shared_ptr<const IniSnapshot>)> done)
{
    using Snapshot = std::shared_ptr<const IniSnapshot>;
    FileReader::instance().request<Snapshot>(
        QStringLiteral("ini:") + path, [path] { return std::make_shared<const IniSnapshot>(path); },
        context,
        [done = std::move(done)](const std::optional<Snapshot> &file) {
            done(file.value_or(nullptr));
        });
}

void FileReader::setBound(int milliseconds)
{
    m_bound = milliseconds > 0 ? milliseconds : InstallationSettings::FileBoundMs;
}

std::shared_ptr<FileReader::Job> FileReader::jobFor(const QString &key,
                                                    std::function<std::any()> work)
{
    // Only work still running is joined: an answer already given is not handed out again.
    if (auto running = m_jobs.value(key)) {
        // done is set before the queued finished() removes the job, so the map can still hold
        // completed work here; it is then replaced.
        std::lock_guard lock(running->mutex);
        if (!running->done)
            return running;
    }
    auto job = std::make_shared<Job>();
    m_jobs.insert(key, job);
    ++m_busy;
    m_pool->start([this, key, job, work = std::move(work)] {
        std::any result = work();
        {
            std::lock_guard lock(job->mutex);
            job->result = std::move(result);
            job->done = true;
        }
        job->cv.notify_all();
        --m_busy;
        QMetaObject::invokeMethod(
            this, [this, key, job] { finished(key, job); }, Qt::QueuedConnection);
    });
    return job;
}

void FileReader::startOrJoin(const QString &key, std::function<std::any()> work, QObject *context,
                             std::function<void(const std::any *)> done)
{
    const auto job = jobFor(key, std::move(work));
    Waiter waiter;
    waiter.id = ++m_nextWaiter;
    waiter.context = context;
    waiter.hasContext = context != nullptr;
    waiter.done = std::move(done);
    job->waiters.append(std::move(waiter));
    // The bound counts from each request, so one that joins late still gets its full time.
    QTimer::singleShot(m_bound, this, [this, key, id = m_nextWaiter] { expire(key, id); });
}

std::any FileReader::waitAny(const QString &key, std::function<std::any()> work,
                             QDeadlineTimer deadline)
{
    const auto job = jobFor(key, std::move(work));
    // A forever deadline reports -1 remaining, which the clamp would turn into 0. With a bound of
    // 3000 ms, 1200 left waits 1200, and a passed deadline only checks done.
    const qint64 left = deadline.isForever()
        ? m_bound
        : std::min<qint64>(m_bound, std::max<qint64>(0, deadline.remainingTime()));
    std::unique_lock lock(job->mutex);
    if (!job->cv.wait_for(lock, std::chrono::milliseconds(left), [&] { return job->done; }))
        return {};
    return job->result;
}

void FileReader::finished(const QString &key, const std::shared_ptr<Job> &job)
{
    // A newer job may have taken the key meanwhile; it must stay.
    if (m_jobs.value(key) == job)
        m_jobs.remove(key);
    const QList<Waiter> waiters = std::exchange(job->waiters, {});
    for (const Waiter &w : waiters) {
        if (!w.hasContext || w.context)
            w.done(&job->result);
    }
}

void FileReader::expire(const QString &key, quint64 waiter)
{
    const auto job = m_jobs.value(key);
    if (!job)
        return;
    for (qsizetype i = 0; i < job->waiters.size(); ++i) {
        if (job->waiters.at(i).id != waiter)
            continue;
        // Taken out before the call, so finished() cannot answer it again. The job stays in the
        // map for later requests to join.
        const Waiter w = job->waiters.takeAt(i);
        if (!w.hasContext || w.context)
            w.done(nullptr);
        return;
    }
}
